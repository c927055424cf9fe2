// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dose clock: the one place that turns a wall-clock date and time into a
// moment and back. Dose times are wall-clock times on their day, and every
// duration (how late, how long until, how long since) is real time.
//
// The two clock changes, on purpose:
// - Spring (the clocks go forward from 01:00 to 02:00 in the UK): a wall
//   time that the day skips is read with the offset in force before the
//   change, so a 01:30 dose on that day is due at 02:30 by the new clock,
//   one real hour after 00:30 as on any other night.
// - Autumn (the clocks go back from 02:00 to 01:00): a wall time that the
//   day has twice is the first of the two, so a 01:30 dose is due at the
//   first 01:30 (summer time), and a record typed as 01:30 is that one.
//
// The local time zone is taken once, the first time it is needed, and each
// day's offsets are worked out once; nothing else builds a local QDateTime
// from a date and a time of day.

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace dose_clock {

// Milliseconds since the epoch of the wall-clock `time` on `day`, as above.
qint64 ms_at(const QDate& day, const QTime& time);
// The same moment as a date-time in the local zone.
QDateTime at(const QDate& day, const QTime& time);
// A moment from milliseconds since the epoch, in the local zone.
QDateTime from_ms(qint64 ms);
// `moment` in the local zone (one conversion, so the date-times compared
// against the dose clock's carry no system time conversion each).
QDateTime local(const QDateTime& moment);
// Milliseconds since the epoch of `moment`.
qint64 ms(const QDateTime& moment);
// The present moment (the clock tests can pin), in the local zone.
QDateTime now();

} // namespace dose_clock
