// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The history of the vet's dose and injection times: a row is added to
// dose_history.csv each time the profile is saved with a dose, frequency or
// injection time that differs from before, so a past day can be read with
// the dose that was in force on it.

#include "core/storage/records.h"

#include <QDate>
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
    bool known = true;  // false for a day before anything is known
};

// The rows to add to the history when the profile `before` is saved as
// `after` on `today`: none when the dose, frequency and both times read the
// same; otherwise a row dated today with the new values, preceded, when the
// history is still empty and `before` had a dose, by an undated row keeping
// the old values as the dose in force until then.
QList<storage::Record> changes(const storage::Profile& before, const storage::Profile& after,
                               const QDate& today, const QList<storage::Record>& history);
// The same knowing only whether the history is still empty.
QList<storage::Record> changes_knowing(const storage::Profile& before, const storage::Profile& after,
                               const QDate& today, bool history_empty);

// The dose in force on `day`: the last change dated on or before it (of one
// day, the last stored), else the undated row kept from before the first
// change; with no history at all, the profile's own. A day before the first
// change, with nothing kept from before it, is not known.
InForce in_force(const QList<storage::Record>& history, const storage::Profile& profile,
                 const QDate& day);

// The changes dated from `from` to `to`, oldest first.
QList<InForce> changes_between(const QList<storage::Record>& history, const QDate& from,
                               const QDate& to);

// "4.5 units, twice daily (07:30 and 19:30)"; "not recorded" without a dose.
QString describe(const InForce& dose);

} // namespace dose_history
