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
    // dose x fraction to the nearest tenth, exact halves to the even digit:
    // the share as the owner reads it (three-quarters of 4.5 is 3.4).
    double share = 0.0;
    // What can be drawn up: dose x fraction rounded down to a whole or half
    // unit, the marks of U-40 and U-100 syringes; never rounded up. 0 means
    // less than half a unit, too little to measure.
    double give = 0.0;
    // True when `give` is less than the exact dose x fraction.
    bool rounded_down = false;
};

// A fraction of 1 or more gives the vet's dose exactly as set; a dose of 0
// or less gives nothing.
PartMealDose part_meal_dose(double dose, double fraction);

} // namespace dosing
