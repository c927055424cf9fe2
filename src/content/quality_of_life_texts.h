// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The quality-of-life check's words on the Support page: its items with
// their questions, and a gentle summary of the scores.

#include <QList>
#include <QPair>
#include <QString>

namespace quality_of_life_texts {

// The quality-of-life items: a name and its question, in the order shown.
extern const QList<QPair<QString, QString>> ITEMS;

// The check's summary for a set of scores: the rich text and its colour.
struct Summary {
    QString text;
    QString colour;
};
Summary summary(const QList<int>& scores);

} // namespace quality_of_life_texts
