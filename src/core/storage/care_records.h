// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small records of the dog's care beyond the daily figures, one row file
// each: hypo episodes (hypo_episodes.csv: when, the signs seen, what was
// given, what happened after), other medicines (other_medicines.csv: name,
// dose, from and to) and, for an entire bitch, her seasons (seasons.csv:
// from and to).

#include "core/storage/records.h"

#include <QList>

namespace storage {

inline const QString HYPO_FILE = QStringLiteral("hypo_episodes.csv");
inline const QString MEDICINES_FILE = QStringLiteral("other_medicines.csv");
inline const QString SEASONS_FILE = QStringLiteral("seasons.csv");

inline const QStringList HYPO_FIELDS = {field::DATE, field::TIME, "signs", "given", "after"};
inline const QStringList MEDICINE_FIELDS = {"name", "dose", "from", "to", field::NOTE};
inline const QStringList SEASON_FIELDS = {"from", "to", field::NOTE};

// Every row, in stored order; none when the file doesn't exist yet.
QList<Record> load_hypos();
QList<Record> load_medicines();
QList<Record> load_seasons();

// Adds one row (fields as HYPO_FIELDS, MEDICINE_FIELDS, SEASON_FIELDS)
// after those stored.
void add_hypo(const Record& row);
void add_medicine(const Record& row);
void add_season(const Record& row);

} // namespace storage
