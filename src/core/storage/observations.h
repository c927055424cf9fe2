// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The daily checks (observations.csv): one record a day.

#include "core/storage/records.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace storage {

QList<Record> load_observations();
// The daily records dated from `from` to `to`, as load_observations orders
// them; only the part of the file that can hold them is read.
QList<Record> observations_of_period(const QDate& from, const QDate& to);
// The `count` newest daily records, as load_observations orders them.
QList<Record> newest_observations(qsizetype count);
std::optional<Record> load_observation(const QString& date_text);
void save_observation(const QString& date_text, const Record& fields);

} // namespace storage
