// SPDX-License-Identifier: GPL-3.0-or-later
// The guard against a second dose, and its words.
#include "core/injections.h"
#include "core/injections_parts.h"

#include "core/clock_watch.h"
#include "core/dates.h"
#include "core/dose_clock.h"
#include "core/present.h"

#include <algorithm>
#include <cstdlib>

namespace injections {

using namespace parts;

namespace {
// Finds an earlier dose that a new record might repeat, and words the warnings to show before
// giving. The caller passes what second_dose finds to guard_words, which adds what other computers
// last reported: a record in progress for the same slot, or a silence that may hide one. These
// functions only return findings and text, so acting on them is up to the caller. A skipped
// outcome brings no warning, as it gives no insulin. The closing helpers word existing records and
// time the next minute.
const QString ADVICE = QString::fromUtf8(
    "Giving insulin twice can cause a dangerous low. If you're not sure, don't inject — phone your "
    "vet.");
} // namespace

// Half the shorter way round the clock between the first two dose times, so two doses given on
// time never fall within it. Times of 08:00 and 18:00 are 10 h apart one way and 14 h the other,
// giving 5 h.
qint64 guard_window_ms(const storage::Profile& profile)
{
    constexpr qint64 DAY = 24LL * 3600 * 1000;
    const QList<SlotTime> times = day_slots(profile);
    // With one dose time or none there is no gap to measure, so half a day is used.
    if (times.size() < 2)
        return DAY / 2;
    const qint64 apart = std::llabs(qint64(times.at(0).time.msecsTo(times.at(1).time)));
    return std::min(apart, DAY - apart) / 2;
}

// Returns the counted dose nearest in time to the new one that either belongs to the same slot or
// lies inside the window; empty when there is none. `replacing` is the row being corrected, which
// must not be held against its own new version.
std::optional<Injection> second_dose(const storage::Profile& profile, const Log& log,
                                     const DaySlot& slot, Outcome outcome, const QDateTime& at_arg,
                                     const std::optional<storage::Record>& replacing)
{
    if (outcome == Outcome::Skipped)
        return std::nullopt;
    const qint64 window = guard_window_ms(profile);
    const qint64 at = dose_clock::ms(at_arg);
    // Measured by the time that really passed, should the clock have been moved.
    clock_watch::observe();
    // Both ends of every gap go through unjumped_ms; mixing a converted time with a plain one
    // would add the clock's shift to the gap.
    const qint64 at_real = clock_watch::unjumped_ms(at);
    std::optional<Injection> stop;
    qint64 stop_gap = 0;
    bool skipped_replaced = false;  // the replaced row counts once only
    // Only rows dated within a day or two of the record can be in its slot
    // or within the window (half a day at most).
    const QDate day = dose_clock::from_ms(at).date();
    // Spans both the record's date and the slot's day, which can differ: a record on 5 Jan for a
    // slot of 4 Jan looks from 2 Jan to 7 Jan.
    const QDate from = std::min(day, slot.day).addDays(-2);
    const QDate to = std::max(day, slot.day).addDays(2);
    for (qsizetype n = 0; n < log.rows().size(); ++n) {
        const Injection& i = log.rows().at(n);
        if (i.date < from || i.date > to)
            continue;
        // Only the first matching row is passed over. If the log holds an identical copy, that one
        // still counts as an earlier dose.
        if (replacing && !skipped_replaced && i.row == *replacing) {
            skipped_replaced = true;
            continue;
        }
        if (!i.counts_as_dose())
            continue;
        const qint64 gap = std::llabs(clock_watch::unjumped_ms(i.at_ms()) - at_real);
        // Looked up by the row's position in the log, which is why the loop runs by index. It is
        // empty when the profile has no slot of the row's kind, and then only the window can catch
        // the row.
        const auto belongs = log.slot_of(n);
        const bool same_slot = i.slot == slot.slot && belongs && belongs->day == slot.day;
        // The same slot counts however long the gap. With a 6 h window, doses at 07:30 and 13:30
        // don't meet by time, but do if both belong to the morning. On equal gaps the row first in
        // the log stays.
        if ((same_slot || gap < window) && (!stop || gap < stop_gap)) {
            stop = i;
            stop_gap = gap;
        }
    }
    return stop;
}

// Ends with the advice itself, which guard_words relies on so as not to add it twice.
QString second_dose_warning(const Injection& earlier, const QDate& today)
{
    QString day;
    if (earlier.date == today)
        day = QStringLiteral("today");
    else if (earlier.date == today.addDays(-1))
        day = QStringLiteral("yesterday");
    else
        day = QStringLiteral("on ") + dates::format(earlier.date, QStringLiteral("d MMM"));
    QString text = QStringLiteral("Already given %1 at %2").arg(day, hhmm(earlier.time));
    if (!earlier.by.isEmpty())
        text += QStringLiteral(" by ") + earlier.by;
    if (!earlier.units.isEmpty())
        text += QStringLiteral(" (") + units_text(earlier.units) + QStringLiteral(")");
    text += QLatin1Char('.');
    // Without a clock change the time of day above is enough. After one it would mislead, so the
    // time that really passed is added, held at zero or more.
    const qint64 moved = clock_watch::moved_since_ms(earlier.at_ms());
    if (moved != 0) {
        const qint64 ago = clock_watch::unjumped_ms(present::now().toMSecsSinceEpoch())
                           - clock_watch::unjumped_ms(earlier.at_ms());
        text += QStringLiteral(" The computer's clock has been set %1 %2 since then: that dose was "
                               "given %3 ago.")
                    .arg(moved > 0 ? QStringLiteral("forward") : QStringLiteral("back"),
                         clock_watch::span_text(moved), clock_watch::span_text(std::max<qint64>(ago, 0)));
    }
    return text + QLatin1Char(' ') + ADVICE;
}

namespace {

// "19:20" for a moment of `now`'s day, "4 Jan 23:58" for another.
QString local_when(const QDateTime& moment, const QDateTime& now)
{
    // Both moments are put on the dose clock before their dates are compared; otherwise the date
    // could be left out for another day.
    const QDateTime at = dose_clock::local(moment);
    const QString time = hhmm(at.time());
    if (at.date() == dose_clock::local(now).date())
        return time;
    return dates::format(at.date(), QStringLiteral("d MMM")) + QLatin1Char(' ') + time;
}

QString name_of(const shared_care::Seen& other)
{
    return other.beat.name.isEmpty() ? QStringLiteral("another computer") : other.beat.name;
}

} // namespace

std::optional<shared_care::Seen> recording_elsewhere(const QList<shared_care::Seen>& others,
                                                     const DaySlot& slot)
{
    for (const shared_care::Seen& other : others) {
        const auto& r = other.beat.recording;
        // The other computer must have been heard from recently as well as name this day and slot,
        // so an old, abandoned entry doesn't keep warning. The first match is enough.
        if (other.open_within(shared_care::RECENT_SECONDS) && r && r->day == slot.day
            && r->slot == slot_key(slot.slot))
            return other;
    }
    return std::nullopt;
}

QList<shared_care::Seen> not_heard_from(const QList<shared_care::Seen>& others)
{
    QList<shared_care::Seen> quiet;
    for (const shared_care::Seen& other : others)
        if (other.beat.open && other.age_seconds > shared_care::SYNC_ALLOWANCE_SECONDS
            && other.age_seconds <= NOT_HEARD_MATTERS_S)
            quiet << other;
    return quiet;
}

QString recording_elsewhere_warning(const shared_care::Seen& other, const QDateTime& now)
{
    const auto& r = other.beat.recording;
    const std::optional<Slot> slot = r ? slot_from_key(r->slot) : std::nullopt;
    // A missing or unknown slot key falls back to "The dose", as does the once-a-day slot, so the
    // warning is still given.
    const QString which = !slot || *slot == Slot::Daily
                              ? QStringLiteral("The dose")
                              : QStringLiteral("The %1 dose").arg(slot_key(*slot));
    QString text = which + QStringLiteral(" is being recorded on ") + name_of(other);
    if (r)
        text += QStringLiteral(" (started at %1)").arg(local_when(r->since, now));
    return text + QStringLiteral(". Check with whoever is there before giving.");
}

QString not_heard_warning(const shared_care::Seen& other, const QDateTime& now)
{
    // Both values go in by a single arg call, so a computer name that happens to contain "%2"
    // isn't filled in by mistake.
    return QString::fromUtf8("Not heard from %1 since %2 — check with whoever is there before giving")
        .arg(name_of(other), local_when(other.beat.written, now));
}

// Gathers up to three findings, each a paragraph of its own. The title comes from the first one
// found, so an earlier dose outranks a record in progress, and that outranks silence.
std::optional<GuardWords> guard_words(const std::optional<Injection>& earlier,
                                      const QList<shared_care::Seen>& others, const DaySlot& slot,
                                      Outcome outcome, const QDateTime& now)
{
    if (outcome == Outcome::Skipped)
        return std::nullopt;
    GuardWords words;
    QStringList said;
    if (earlier) {
        words.title = QStringLiteral("Already given");
        said << second_dose_warning(*earlier, dose_clock::local(now).date());
    }
    if (const auto busy = recording_elsewhere(others, slot)) {
        if (words.title.isEmpty())
            words.title = QStringLiteral("Being recorded on another computer");
        said << recording_elsewhere_warning(*busy, now);
    }
    const QList<shared_care::Seen> quiet = not_heard_from(others);
    if (!quiet.isEmpty()) {
        if (words.title.isEmpty())
            words.title = QStringLiteral("Not heard from another computer");
        QStringList lines;
        for (const shared_care::Seen& other : quiet)
            lines << not_heard_warning(other, now);
        lines << (quiet.size() == 1
                      ? QStringLiteral("A dose recorded there may not have reached this computer yet.")
                      : QStringLiteral("A dose recorded on one of them may not have reached this "
                                       "computer yet."));
        said << lines.join(QLatin1Char('\n'));
    }
    // Nothing found means no words at all, so the advice never appears alone.
    if (said.isEmpty())
        return std::nullopt;
    // The advice once, after everything: the second dose's warning has it.
    words.text = said.join(QStringLiteral("\n\n"));
    if (!earlier)
        words.text += QLatin1Char(' ') + ADVICE;
    return words;
}

// Empty when the slot has no record. Only the main record is described, not the slot's other rows.
QString already_recorded(const SlotState& state)
{
    if (!state.record)
        return QString();
    const Injection& r = *state.record;
    const QString which = state.slot.slot == Slot::Daily ? QStringLiteral("The dose")
                                                         : QStringLiteral("The %1 dose").arg(slot_key(state.slot.slot));
    QString how = QStringLiteral("recorded at ");
    if (r.outcome == Outcome::Skipped)
        how = QStringLiteral("recorded as skipped at ");
    else if (r.outcome == Outcome::Part)
        how = QStringLiteral("recorded as a part dose at ");
    QString text = which + QStringLiteral(" was ") + how + hhmm(r.time);
    if (!r.by.isEmpty())
        text += QStringLiteral(" by ") + r.by;
    return text + QLatin1Char('.');
}

QString correction_title(const Injection& record)
{
    QString text = QStringLiteral("Change the record of ") + hhmm(record.time);
    if (!record.by.isEmpty())
        text += QStringLiteral(" by ") + record.by;
    return text;
}

int msecs_to_next_minute(const QDateTime& now)
{
    const QTime t = now.time();
    return 60000 - (t.second() * 1000 + t.msec());
}

} // namespace injections
