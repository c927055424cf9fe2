// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When the next insulin dose is due, worked out from the profile's feed and
// injection times, and worded for the header chip and the Home page; and the
// arithmetic on the vet's dose for one injection after a part-eaten meal.

#include "core/storage.h"

#include <QDateTime>
#include <QPair>
#include <QString>
#include <QTime>
#include <optional>

namespace dosing {

// True when the frequency text, lower-cased, contains "twice".
bool is_twice(const QString& frequency);

std::optional<QDateTime> next_dose_dt(const storage::Profile& profile,
                                      const std::optional<QDateTime>& now = std::nullopt);

// (time text, relative text), e.g. ("19:30", "in 2h 5m") or ("tomorrow 07:30", "in 10h 12m").
std::optional<QPair<QString, QString>> parts(const storage::Profile& profile,
                                             const std::optional<QDateTime>& now = std::nullopt);

QString chip_text(const storage::Profile& profile,
                  const std::optional<QDateTime>& now = std::nullopt);

// One injection after a part-eaten meal, worked out from the vet's dose for
// the part of the meal eaten. The vet's dose itself is never changed.
struct PartMealDose {
    // dose x fraction exactly, never rounded (half of 1.5 is 0.75).
    double share = 0.0;
    // What can be drawn up or dialled in: the share rounded down to the
    // device's step (half a unit on a syringe or a VetPen 8, a whole unit on
    // a VetPen 16); never rounded up. 0 means less than one step, too little
    // to measure.
    double give = 0.0;
    // True when `give` is less than the exact dose x fraction.
    bool rounded_down = false;
};

// A fraction of 1 or more gives the vet's dose exactly as set; a dose of 0
// or less gives nothing. `step` is the device's smallest measure in units.
PartMealDose part_meal_dose(double dose, double fraction, double step = 0.5);

} // namespace dosing
