// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The daily check: four observations, each answered on a three-step scale,
// and the status line their worst answer gives.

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

// The status line for the worst answer index shown: its colour and text.
struct Status {
    QString colour;
    QString text;
};
Status status_for(int worst_index);
// The status line for the answers shown, index per OBS_ITEMS entry: as for
// the worst of them, except that eating "Worse" says not to inject until the
// vet has been asked, and to check the urine for ketones.
Status status_for(const QList<int>& answers);

} // namespace home
