// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Glucose readings (glucose_readings.csv), spot checks and the readings of
// whole-day curves, and the walks marked on a curve (curve_exercise.csv).

#include "core/storage/records.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace storage {

QList<Record> load_readings();
void add_reading(const QString& date_text, const QString& time_text, double value,
                 const QString& unit, const QString& context, const QString& note = QString(),
                 const QString& curve = QString());
QList<Record> spot_readings();
QList<Record> curve_readings(const QString& curve_date);
// What a view of the readings shows, from one read of the file: the
// readings of one curve in stored order (none for an empty date), and the newest `spot_count` spot
// checks, newest first by date and then time text (readings of the same
// moment in stored order).
struct ReadingsShown {
    QList<Record> curve;
    QList<Record> spots;
};
ReadingsShown readings_shown(const QString& curve_date, qsizetype spot_count);
// The readings of the days `from` to `to`: every reading dated in them and
// every reading of a curve of one of them (whatever its own day), in stored
// order. Only the parts of the file that can hold them are read.
QList<Record> readings_of_period(const QDate& from, const QDate& to);
// Every curve date in the readings, each once, newest first.
QStringList curve_dates();
// True when two rows hold the same text in every field either has (a
// missing field counting as empty).
bool same_row(const Record& a, const Record& b);

// Removes the stored row equal to `record` in every field; of several
// identical rows, the `occurrence`-th (from 0) in file order. The file is
// rewritten whether or not such a row was found.
void delete_reading(const Record& record, int occurrence = 0);
// Adds, in one rewrite, each row (READING_FIELDS) unless a reading with the
// same curve, time, value and unit is stored already or was added before it.
// Returns how many were added; nothing is written when that is none.
qsizetype add_new_readings(const QList<Record>& rows);

// Walks: the exercise bands marked on a curve
QList<Record> load_exercise(const QString& curve_date);
// The walks marked on the curves of the days `from` to `to`, in stored order.
QList<Record> walks_of_period(const QDate& from, const QDate& to);
void add_exercise(const QString& curve_date, const QString& start, const QString& end);
// As delete_reading, for a walk.
void delete_exercise(const Record& record, int occurrence = 0);

} // namespace storage
