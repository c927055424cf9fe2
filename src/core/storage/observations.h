// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The daily checks (observations.csv): one record a day.

#include "core/storage/records.h"

#include <QList>
#include <QString>
#include <optional>

namespace storage {

QList<Record> load_observations();
// The `count` newest daily records, as load_observations orders them.
QList<Record> newest_observations(qsizetype count);
std::optional<Record> load_observation(const QString& date_text);
void save_observation(const QString& date_text, const Record& fields);

} // namespace storage
