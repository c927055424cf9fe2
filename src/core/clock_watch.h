// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Notices when the computer's wall clock is set forward or back while the
// program runs, so that the double-dose guard measures how long ago a dose
// really was, not what the clock now says.
//
// It compares the wall clock (present::now()) with a clock that no one can
// set and that runs on while the computer sleeps: the difference between the
// two stays put until someone moves the wall clock. Each move of more than
// two minutes starts a new era with its own difference. A wall-clock moment
// written during an era is read back into the first era's reckoning, so two
// moments written on either side of a move compare by the time that really
// passed between them.
//
// What happened while the program was closed can't be known: a moment from
// before the program started is read as it stands.

#include <QDateTime>
#include <QtGlobal>

namespace clock_watch {

// Milliseconds on the clock no one can set (since the computer started).
qint64 steady_ms();
// Pins the steady clock (tests); a negative value lets it run again.
void pin_steady(qint64 ms);

// Compares the wall clock's reading `wall_ms` with this clock now, noting a
// move of the wall clock. Cheap: present::now() calls it at every reading,
// so a move is noted the first time the program looks at the clock after
// it. Does nothing while a test pins the wall clock but not this one.
void note(qint64 wall_ms);
// Reads the present, noting a move.
void observe();
// Forgets every era (tests).
void reset();

// The wall-clock moment `wall_ms` (ms since the epoch, as the clock read at
// the time) in the reckoning the wall clock had when it was first observed.
qint64 unjumped_ms(qint64 wall_ms);
// How far the wall clock was moved, in all, since `wall_ms` was written: 0
// when it wasn't moved (or `wall_ms` is from before the program started and
// nothing was moved since).
qint64 moved_since_ms(qint64 wall_ms);

// "1 day", "3 hours", "1 hour 20 minutes", "5 minutes": a span for a warning.
QString span_text(qint64 ms);

} // namespace clock_watch
