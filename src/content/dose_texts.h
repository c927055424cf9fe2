// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words of the dose day: the rule for a missed dose, and a reminder's
// words at injection times.

#include "core/injections.h"

#include <QDateTime>
#include <QString>

namespace dose_texts {

// The missed-dose rule, as the vet and the insulin makers give it.
extern const QString MISSED_DOSE_RULE;
// Added to a reminder once its dose is more than LATE_RULE_MS late.
extern const QString LATE_RULE;
inline constexpr qint64 LATE_RULE_MS = 2LL * 3600 * 1000;

// A reminder's words: "Pip's morning injection is due at 07:30" and a line
// under it; once the dose is more than two hours late, the line ends with
// the rule for a missed dose.
struct Words {
    QString summary;
    QString body;
};
Words reminder_words(const storage::Profile& profile, const injections::DaySlot& slot, const QDateTime& now);

} // namespace dose_texts
