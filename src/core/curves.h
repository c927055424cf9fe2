// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A glucose curve on one continuous time axis. A curve is named by the day it
// was begun (the readings' `curve` column) and each of its readings keeps the
// date it was really taken, so a 24-hour curve runs on past midnight: its
// readings are placed in minutes from the start of the curve's day (00:30 the
// next day is minute 1470), drawn, joined and measured in that order.

#include "core/glucose.h"
#include "core/injections.h"
#include "core/storage/records.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace curves {

inline constexpr int DAY_MINUTES = 24 * 60;

// Where a reading of the curve begun on `curve_day` lies: the days from the
// curve's day to the reading's own date, in minutes, plus its time. A
// reading without a readable date counts as taken on the curve's day;
// nothing for a time that is not one.
std::optional<double> minute_of(const storage::Record& reading, const QDate& curve_day);

// The date of a reading typed at `minute` of the day for the curve begun on
// `curve_day`, whose readings stored so far are `stored`: the curve's day,
// unless the time is before the curve's first reading on that day, when it
// is the next day — but never a moment still to come at `now`.
QDate reading_day(const QDate& curve_day, const QList<storage::Record>& stored, int minute,
                  const QDateTime& now);


// The clock text of a minute on the axis ("03:30" for 1650).
QString clock(double minute);

// The date of a minute on the axis.
QDate day_of(const QDate& curve_day, double minute);

// Marks of the axis (minute, label) from the marks of each day: those of the
// curve's day as they are, those of the days after it moved on a day each,
// for as many days as the readings reach.
QList<QPair<int, QString>> marks_across(const QList<QList<QPair<int, QString>>>& marks_by_day);

// How many days a curve's readings reach into, from its first: 1 for a curve
// within its own day, 2 for one that runs past midnight.
int days_reached(const QList<double>& minutes);

// A walk stored by its clock times for a curve whose readings run from
// `first` to `last`: on the curve's day, or the next day when it starts
// before the first reading and the curve reaches that far.
QPair<double, double> walk_minutes(int start, int end, double first, double last);

// The injection a curve follows: the latest of the marks (minute, label)
// at or before its first reading give or take two hours (a reading taken
// just before the injection begins a curve), else the first mark. The
// label says whether it was recorded ("injected 07:34") or is the set time
// ("fed 07:30").
std::optional<QPair<int, QString>> injection_of(const QList<QPair<int, QString>>& marks, double first);

// The nadir's place in words: "at 03:30 on 6 Mar 2026, 20 h after the
// injection at 07:30". The injection part is left out when none is known;
// "the set injection time" stands for an injection not recorded.
// Brief, for a line that begins with the curve's day: "at 03:30 on 6 Mar,
// 20 h after injection", the day only when it is not the curve's.
QString nadir_when(const QDate& curve_day, double nadir_minute,
                   const std::optional<QPair<int, QString>>& injection, bool brief = false);

// A curve's readings as points on its axis, in `unit`: those with a readable
// time and value, in the order of the axis (readings of one moment in stored
// order), each with its clock time.
QList<CurvePoint> points(const QList<storage::Record>& readings, const QDate& curve_day,
                         const QString& unit);

// The lowest point, the earliest of equal ones; none without points.
std::optional<CurvePoint> nadir(const QList<CurvePoint>& points);

// The marks of feed and injection of `days` days from the curve's
// (injections::curve_marks of each day, on the curve's axis).
QList<QPair<int, QString>> day_marks(const storage::Profile& profile,
                                     const injections::Log& log, const QDate& curve_day,
                                     int days);
// The same for as many days as the points reach.
QList<QPair<int, QString>> day_marks(const storage::Profile& profile,
                                     const injections::Log& log, const QDate& curve_day,
                                     const QList<CurvePoint>& points);

// "Nadir (lowest): 3.0 mmol/L at 03:30 on 6 Mar 2026, 20 h after the
// injection at 07:30." for the points (in `unit`) and the marks of
// day_marks; empty without points.
QString nadir_sentence(const QList<CurvePoint>& points, const QDate& curve_day, const QString& unit,
                       const QList<QPair<int, QString>>& marks);

} // namespace curves
