// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reminders at injection times: the owner's reminder settings, the one
// moment the next reminder is due (its words are content/dose_texts.h). Pure functions over the
// settings, the profile's dose times, the injection log and the moment now
// (wall-clock local time), so the program keeps one timer to that moment.
//
// A slot is reminded of from its time less the lead minutes; unrecorded, it
// is reminded of again every 15 minutes (when the owner wants that) for as
// long as it is the slot nearest now, which is as long as the header chip
// calls it late. A slot recorded given, in part or skipped is never reminded
// of again. However long the computer slept, an overdue reminder is due once,
// at once, never once per repeat it missed.

#include "core/injections.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace records {
class Settings;
}

namespace reminders {

// The settings' keys in the settings store ("1" on, "0" off; the lead in
// whole minutes).
extern const QString KEY_ON;         // remind me at injection times
extern const QString KEY_LEAD;       // minutes before: 0, 5, 10 or 15
extern const QString KEY_REPEAT;     // every 15 minutes until recorded
extern const QString KEY_TRAY;       // keep running in the tray
extern const QString KEY_AUTOSTART;  // start when I log in
extern const QString KEY_TRAY_TOLD;  // the owner was told once that it keeps running
// The lead choices, in minutes.
extern const QList<int> LEADS;
// Between repeats, and how far "Remind me in 15 minutes" puts one off.
inline constexpr qint64 REPEAT_MS = 15 * 60 * 1000;

struct Settings {
    bool on = true;
    int lead_minutes = 0;
    bool repeat = true;
    bool tray = true;
    bool autostart = false;
};
// The settings as stored; a missing or unreadable value takes its default
// (on, 0 minutes, repeating, in the tray, not at login).
Settings read_settings();
// The same from the settings kept in memory.
Settings settings_of(const records::Settings& stored);
// The settings from stored texts (absent: not stored), as read_settings reads them.
Settings settings_from(const std::optional<QString>& on, const std::optional<QString>& lead,
                       const std::optional<QString>& repeat, const std::optional<QString>& tray,
                       const std::optional<QString>& autostart);

// What this run of the program has shown or been asked about one slot.
struct Shown {
    injections::DaySlot slot;
    QDateTime last;                     // when its reminder was last shown
    std::optional<QDateTime> put_off;   // "Remind me in 15 minutes": not before then
};
// Remembers that `slot` was shown at `at` (and forgets slots long past).
void mark_shown(QList<Shown>& shown, const injections::DaySlot& slot, const QDateTime& at);
// Remembers that the owner put `slot` off at `at` by REPEAT_MS.
void mark_put_off(QList<Shown>& shown, const injections::DaySlot& slot, const QDateTime& at);

// The next reminder: the slot and the moment it is due (at or before now:
// due now).
struct Next {
    injections::DaySlot slot;
    QDateTime at;
};
std::optional<Next> next_reminder(const Settings& settings, const storage::Profile& profile,
                                  const injections::Log& log,
                                  const QList<Shown>& shown, const QDateTime& now);

// Milliseconds from `now` to `next` for a timer, 0 when it is due; never more
// than a timer can hold.
int msecs_until(const Next& next, const QDateTime& now);

// The moment `slot` stops being the slot nearest now: half way to the next
// slot, when the chip moves on. Its reminder is withdrawn then.
QDateTime slot_passes(const storage::Profile& profile, const injections::DaySlot& slot);

} // namespace reminders
