// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The daily check: four observations, each answered on a three-step scale,
// and how much their answers call for.

#include <QList>
#include <QString>
#include <QStringList>

namespace home {

// The four daily observations: field name of the observation file and label.
struct ObsItem {
    QString key;
    QString label;
};
extern const QList<ObsItem> OBS_ITEMS;

// The answers, index 0 (best) to 2 (worst).
extern const QStringList OBS_OPTIONS;

// The words each answer of an observation is offered with, index for
// index with OBS_OPTIONS (which the file keeps): for drinking and weeing
// they say which way ("More than usual", "Much more than usual").
QStringList option_words(const QString& key);
// The words shown for a stored answer; an answer the program doesn't know
// as it is.
QString answer_words(const QString& key, const QString& stored);

// How much the answers shown call for, index per OBS_ITEMS entry: their
// worst answer (an index out of the scale counts as the nearest end of it),
// except that eating "Worse" is a concern of its own, since no injection is
// given until the vet has been asked. Its words are content/daily_check_texts.h.
enum class Concern { AllNormal = 0, LittleOff = 1, Worse = 2, EatingWorse };
Concern concern_of(const QList<int>& answers);

} // namespace home
