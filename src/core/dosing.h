#pragma once
// When the next insulin dose is due, worked out from the profile's feed and
// injection times, and worded for the header chip and the Home page.

#include "core/storage.h"

#include <QDateTime>
#include <QPair>
#include <QString>
#include <QTime>
#include <optional>

namespace dosing {

// "H:M" with exactly two whole-number pieces forming a real time; absent otherwise.
std::optional<QTime> _parse(const QString& text);

// True when the frequency text, lower-cased, contains "twice".
bool is_twice(const QString& frequency);

std::optional<QDateTime> next_dose_dt(const storage::Profile& profile,
                                      const std::optional<QDateTime>& now = std::nullopt);

// (time text, relative text), e.g. ("19:30", "in 2h 5m") or ("tomorrow 07:30", "in 10h 12m").
std::optional<QPair<QString, QString>> parts(const storage::Profile& profile,
                                             const std::optional<QDateTime>& now = std::nullopt);

QString chip_text(const storage::Profile& profile,
                  const std::optional<QDateTime>& now = std::nullopt);

} // namespace dosing
