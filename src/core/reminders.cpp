// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reminders.h"

#include "core/dose_clock.h"

#include "core/records/settings.h"
#include "core/storage.h"

#include <algorithm>
#include <climits>

namespace reminders {

using records::Setting;

const QString KEY_ON = records::key(Setting::RemindOn);
const QString KEY_LEAD = records::key(Setting::RemindLead);
const QString KEY_REPEAT = records::key(Setting::RemindRepeat);
const QString KEY_TRAY = records::key(Setting::RunInTray);
const QString KEY_AUTOSTART = records::key(Setting::StartAtLogin);
const QString KEY_TRAY_TOLD = records::key(Setting::TrayTold);
const QList<int> LEADS = {0, 5, 10, 15};

namespace {

bool flag(const std::optional<QString>& text, bool dflt)
{
    if (!text)
        return dflt;
    const QString t = text->trimmed();
    if (t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("0"))
        return false;
    return dflt;
}

const Shown* find(const QList<Shown>& shown, const injections::DaySlot& slot)
{
    for (const Shown& s : shown)
        if (s.slot == slot)
            return &s;
    return nullptr;
}

Shown& entry(QList<Shown>& shown, const injections::DaySlot& slot, const QDateTime& at)
{
    // Slots more than two days old are of no further use.
    shown.erase(std::remove_if(shown.begin(), shown.end(),
                               [&](const Shown& s) { return s.slot.due().daysTo(at) > 2; }),
                shown.end());
    for (Shown& s : shown)
        if (s.slot == slot)
            return s;
    shown.append({slot, QDateTime(), std::nullopt});
    return shown.last();
}

} // namespace

Settings settings_from(const std::optional<QString>& on, const std::optional<QString>& lead,
                       const std::optional<QString>& repeat, const std::optional<QString>& tray,
                       const std::optional<QString>& autostart)
{
    Settings s;
    s.on = flag(on, true);
    bool ok = false;
    const int minutes = lead ? lead->trimmed().toInt(&ok) : 0;
    s.lead_minutes = ok && LEADS.contains(minutes) ? minutes : 0;
    s.repeat = flag(repeat, true);
    s.tray = flag(tray, true);
    s.autostart = flag(autostart, false);
    return s;
}

Settings read_settings()
{
    return settings_from(storage::get_setting(KEY_ON), storage::get_setting(KEY_LEAD),
                         storage::get_setting(KEY_REPEAT), storage::get_setting(KEY_TRAY),
                         storage::get_setting(KEY_AUTOSTART));
}

Settings settings_of(const records::Settings& stored)
{
    return settings_from(stored.stored(Setting::RemindOn), stored.stored(Setting::RemindLead),
                         stored.stored(Setting::RemindRepeat), stored.stored(Setting::RunInTray),
                         stored.stored(Setting::StartAtLogin));
}

void mark_shown(QList<Shown>& shown, const injections::DaySlot& slot, const QDateTime& at)
{
    Shown& s = entry(shown, slot, at);
    s.last = at;
    s.put_off.reset();
}

void mark_put_off(QList<Shown>& shown, const injections::DaySlot& slot, const QDateTime& at)
{
    Shown& s = entry(shown, slot, at);
    if (!s.last.isValid())
        s.last = at;
    s.put_off = at.addMSecs(REPEAT_MS);
}

std::optional<Next> next_reminder(const Settings& settings, const storage::Profile& profile,
                                  const injections::Log& log,
                                  const QList<Shown>& shown, const QDateTime& now)
{
    if (!settings.on)
        return std::nullopt;
    std::optional<Next> best;
    const qint64 lead_ms = qint64(settings.lead_minutes) * 60 * 1000;
    // Yesterday's evening slot can still be the one nearest now; the day
    // after tomorrow's first is the furthest a reminder can be away.
    QDateTime from = dose_clock::at(dose_clock::local(now).date().addDays(-1), QTime(0, 0));
    for (int i = 0; i < 8; ++i) {
        const auto slot = injections::slot_after(profile, from);
        if (!slot)
            break;
        from = slot->due();
        const QDateTime end = slot_passes(profile, *slot);
        if (end <= now || injections::record_for(log, *slot))
            continue;
        QDateTime at;
        if (const Shown* s = find(shown, *slot)) {
            if (s->put_off)
                at = *s->put_off;
            else if (settings.repeat && s->last.isValid())
                at = s->last.addMSecs(REPEAT_MS);
            else if (s->last.isValid())
                continue;
            else
                at = slot->due().addMSecs(-lead_ms);
            if (at >= end)
                continue;
        } else {
            at = slot->due().addMSecs(-lead_ms);
        }
        if (!best || at < best->at)
            best = Next{*slot, at};
    }
    return best;
}

QDateTime slot_passes(const storage::Profile& profile, const injections::DaySlot& slot)
{
    const auto next = injections::slot_after(profile, slot.due());
    if (!next)
        return slot.due().addDays(1);
    return slot.due().addMSecs(slot.due().msecsTo(next->due()) / 2);
}

int msecs_until(const Next& next, const QDateTime& now)
{
    return int(std::clamp<qint64>(now.msecsTo(next.at), 0, INT_MAX));
}

} // namespace reminders
