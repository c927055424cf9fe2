// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The history of the vet's dose and injection times: a row is added to
// dose_history.csv each time the profile is saved with a dose, frequency or
// injection time that differs from before, so a past day can be read with
// the dose that was in force on it.

#include "core/storage/records.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace dose_history {

// The dose in force on a day: the stored texts, and since when (absent when
// that isn't known: the dose before the first recorded change, or the
// profile's own when nothing has been recorded yet).
struct InForce {
    QString dose;
    QString frequency;
    QString time_am;
    QString time_pm;
    std::optional<QDate> since;
    std::optional<QTime> since_time;  // absent for a row stored before changes kept their time
    bool known = true;  // false for a day before anything is known
};

// The history's optional column: the time of day a change was saved. A row
// without it (stored before the column was kept) is in force from the start
// of its day.
inline const QString& TIME_FIELD = storage::DOSE_HISTORY_TIME_FIELD;

// The rows to add to the history when the profile `before` is saved as
// `after` at the moment `now`: none when the dose, frequency and both times
// read the same; otherwise a row dated and timed `now` with the new values,
// preceded, when the history is still empty and `before` had a dose, by an
// undated row keeping the old values as the dose in force until then.
QList<storage::Record> changes(const storage::Profile& before, const storage::Profile& after,
                               const QDateTime& now, const QList<storage::Record>& history);
// The same knowing only whether the history is still empty.
QList<storage::Record> changes_knowing(const storage::Profile& before, const storage::Profile& after,
                                       const QDateTime& now, bool history_empty);

// The dose in force at `moment`: the last change made at or before it (of
// one moment, the last stored), else the undated row kept from before the
// first change; with no history at all, the profile's own. A moment before
// the first change, with nothing kept from before it, is not known.
InForce in_force(const QList<storage::Record>& history, const storage::Profile& profile,
                 const QDateTime& moment);
// The dose in force by the end of `day` (a change made that day counts).
InForce in_force(const QList<storage::Record>& history, const storage::Profile& profile,
                 const QDate& day);

// The changes dated from `from` to `to`, oldest first.
QList<InForce> changes_between(const QList<storage::Record>& history, const QDate& from,
                               const QDate& to);

// "4.5 units, twice daily (07:30 and 19:30)"; "not recorded" without a dose.
QString describe(const InForce& dose);

} // namespace dose_history
