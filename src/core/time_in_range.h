// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Time in range of one day's glucose curve: the share of the day's time
// within the targets, below the low one and above the high one, worked out
// between consecutive readings by straight-line interpolation. Two readings
// more than three hours apart are not joined: that stretch counts as unknown
// and is left out of the shares.

#include <QList>
#include <QString>

namespace tir {

// A reading of the curve: minute of the day and value.
struct Sample {
    double minute = 0;
    double value = 0;
    // False for a sensor's "LO" or "HI", whose value only stands in: it
    // counts in the shares of time, not in the average.
    bool measured = true;
};

// Longest stretch between two readings that is still joined, in minutes.
inline constexpr double MAX_GAP = 180;

struct Result {
    int readings = 0;
    double known_minutes = 0;  // time covered by joined readings
    bool gaps = false;         // some stretch was longer than MAX_GAP
    // Shares of the known time, 0 to 1; all 0 when no time is known.
    double in_range = 0;
    double below = 0;
    double above = 0;
    double average = 0;  // mean of the measured readings
    int unmeasured = 0;  // readings beyond a sensor's range
};

// Readings in any order; low and high in the readings' unit. A reading on
// a target counts as in range.
Result time_in_range(QList<Sample> samples, double low, double high);

// The line shown under the curve and in the report, e.g.
// "In range 72 % · below 5 % · above 23 % · mean of the 7 readings: 9.8 mmol/L".
// `decimals` is the number of digits of the mean.
QString summary(const Result& r, const QString& unit, int decimals);

} // namespace tir
