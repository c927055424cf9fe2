// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/dose_texts.h"

namespace dose_texts {

const QString MISSED_DOSE_RULE = QString::fromUtf8(
    "If a dose is missed, don't give it late or double the next one unless your vet has told "
    "you to — phone them for advice.");
const QString LATE_RULE =
    QStringLiteral("If it wasn't given, don't give it now without asking your vet.");

Words reminder_words(const storage::Profile& profile, const injections::DaySlot& slot, const QDateTime& now)
{
    QString name = profile.value(QStringLiteral("name")).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Your dog");
    const QString which = slot.slot == injections::Slot::Daily
        ? QString()
        : injections::slot_label(slot.slot).toLower() + QLatin1Char(' ');
    const QString time = slot.time.toString(QStringLiteral("HH:mm"));
    const qint64 ms = now.msecsTo(slot.due());
    Words w;
    if (ms >= -60 * 1000) {
        w.summary = QStringLiteral("%1's %2injection is due at %3").arg(name, which, time);
        const qint64 minutes = (ms + 59999) / 60000;
        w.body = minutes >= 1
            ? QStringLiteral("In %1 minute%2. Record it in Quillaby once it's given.")
                  .arg(minutes)
                  .arg(minutes == 1 ? QString() : QStringLiteral("s"))
            : QStringLiteral("Record it in Quillaby once it's given.");
    } else {
        w.summary = QStringLiteral("%1's %2injection was due at %3").arg(name, which, time);
        w.body = QStringLiteral("Not recorded yet, %1 late. Record it in Quillaby (given, part "
                                "dose or skipped) and the reminders stop.")
                     .arg(injections::minutes_text(-ms / 60000));
        if (-ms > LATE_RULE_MS)
            w.body += QLatin1Char(' ') + LATE_RULE;
    }
    return w;
}

} // namespace dose_texts
