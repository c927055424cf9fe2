// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Body condition: the nine-point score table and the rough ideal weight it
// suggests.

#include <QList>
#include <QString>

namespace body_condition {

// One row of the nine-point body condition score table.
struct BcsRow {
    int score;
    QString name;
    QString description;
    QString level;  // "good", "warn" or "bad"
};

// Scores 1 to 9, in order (BCS[score - 1]).
extern const QList<BcsRow> BCS;

// Text colour of a level: green, amber or red.
QString level_colour(const QString& level);

// Rough ideal weight from the current weight and the score: each point away
// from 5 counts as about 10 % of body weight, 4 and 5 count as about right.
double estimate_ideal(double current, int bcs);

} // namespace body_condition
