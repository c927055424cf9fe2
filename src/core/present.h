// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The present moment, read in one place: the local clock, or the moment a
// test pinned. Everything that depends on "now" or "today" asks here.

#include <QDate>
#include <QDateTime>

namespace present {

// The present moment: the local clock, or the pinned moment.
QDateTime now();
// Today's date by the same clock.
QDate today();
// Pins now() to `moment` (tests); an invalid moment lets the clock run again.
void pin(const QDateTime& moment);
// True while a test has the clock pinned.
bool pinned();

} // namespace present
