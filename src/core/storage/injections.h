// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The injection log (injections.csv): one row per injection given, given in
// part or skipped.

#include "core/storage/records.h"

#include <QDate>
#include <QList>
#include <optional>

namespace storage {

// Every row, in stored order; none when the file doesn't exist yet.
QList<Record> load_injections();
// The rows dated from `from` to `to`, in stored order, wherever they stand in
// the file (a log out of date order or edited by hand included), a date read
// as the log reads it: a curve's days or the dose day, without making years
// of the log into records.
QList<Record> injections_between(const QDate& from, const QDate& to);
// Adds `row` (INJECTION_FIELDS); with `replacing`, the first stored row equal
// to it in every field is taken out in the same rewrite, so a changed record
// stays one row.
void save_injection(const Record& row, const std::optional<Record>& replacing = std::nullopt);

} // namespace storage
