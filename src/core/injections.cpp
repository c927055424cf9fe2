// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/injections.h"

#include "core/dates.h"
#include "core/dosing.h"
#include "core/insulin_setup.h"
#include "core/numbers.h"
#include "core/present.h"
#include "core/times.h"

#include <algorithm>
#include <cstdlib>

namespace injections {

namespace {

const QString SEP = QString::fromUtf8("  ·  ");

// The stored word of each slot and outcome. A hand-edited "Morning" or
// " given" reads too.
template <typename E> struct Named {
    E value;
    const char* key;
};
constexpr Named<Slot> SLOT_KEYS[] = {
    {Slot::Morning, "morning"}, {Slot::Evening, "evening"}, {Slot::Daily, "daily"}};
constexpr Named<Outcome> OUTCOME_KEYS[] = {
    {Outcome::Given, "given"}, {Outcome::Part, "part"}, {Outcome::Skipped, "skipped"}};

template <typename E, size_t N> QString key_of(const Named<E> (&table)[N], E value)
{
    for (const Named<E>& n : table)
        if (n.value == value)
            return QString::fromLatin1(n.key);
    return QString();
}

template <typename E, size_t N> std::optional<E> from_key(const Named<E> (&table)[N], const QString& key)
{
    const QString word = key.trimmed().toLower();
    for (const Named<E>& n : table)
        if (word == QLatin1String(n.key))
            return n.value;
    return std::nullopt;
}

QString hhmm(const QTime& t)
{
    return t.toString(QStringLiteral("HH:mm"));
}

// Every slot of the days from `from` to `to`, in time order.
QList<DaySlot> slots_between(const storage::Profile& profile, const QDate& from, const QDate& to)
{
    const QList<SlotTime> times = day_slots(profile);
    QList<DaySlot> out;
    for (QDate d = from; d <= to; d = d.addDays(1))
        for (const SlotTime& t : times)
            out.append({d, t.slot, t.time});
    std::stable_sort(out.begin(), out.end(), [](const DaySlot& a, const DaySlot& b) {
        return a.due() < b.due();
    });
    return out;
}

// Of the slots (in time order) the one nearest `at`, the earlier of two as near.
std::optional<DaySlot> nearest_of(const QList<DaySlot>& candidates, const QDateTime& at)
{
    std::optional<DaySlot> best;
    qint64 best_gap = 0;
    for (const DaySlot& s : candidates) {
        const qint64 gap = std::llabs(at.msecsTo(s.due()));
        if (!best || gap < best_gap) {
            best = s;
            best_gap = gap;
        }
    }
    return best;
}

// "07:30", or "tomorrow 07:30" when the slot falls after today.
QString when_text(const DaySlot& slot, const QDate& today)
{
    return slot.day > today ? QStringLiteral("tomorrow ") + hhmm(slot.time) : hhmm(slot.time);
}

QString done_words(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Given:
        return QStringLiteral("given");
    case Outcome::Part:
        return QStringLiteral("part dose");
    case Outcome::Skipped:
        return QStringLiteral("skipped");
    }
    return QString();
}

} // namespace

const QString MISSED_DOSE_RULE = QString::fromUtf8(
    "If a dose is missed, don't give it late or double the next one unless your vet has told "
    "you to — phone them for advice.");

QString slot_key(Slot slot)
{
    return key_of(SLOT_KEYS, slot);
}

std::optional<Slot> slot_from_key(const QString& key)
{
    return from_key(SLOT_KEYS, key);
}

QString outcome_key(Outcome outcome)
{
    return key_of(OUTCOME_KEYS, outcome);
}

std::optional<Outcome> outcome_from_key(const QString& key)
{
    return from_key(OUTCOME_KEYS, key);
}

QString slot_label(Slot slot)
{
    const QString key = slot_key(slot);
    return key.left(1).toUpper() + key.mid(1);
}

QList<SlotTime> day_slots(const storage::Profile& profile)
{
    const auto am = times::time_of_day(profile.value(QStringLiteral("time_am")));
    const auto pm = times::time_of_day(profile.value(QStringLiteral("time_pm")));
    QList<SlotTime> out;
    if (dosing::is_twice(profile.value(QStringLiteral("frequency")))) {
        if (am)
            out.append({Slot::Morning, *am});
        if (pm)
            out.append({Slot::Evening, *pm});
    } else if (am || pm) {
        out.append({Slot::Daily, am ? *am : *pm});
    }
    return out;
}

QDateTime DaySlot::due() const
{
    return QDateTime(day, time);
}

std::optional<DaySlot> slot_for(const storage::Profile& profile, Slot slot, const QDateTime& at)
{
    QList<DaySlot> kind;
    for (const DaySlot& s : slots_between(profile, at.date().addDays(-1), at.date().addDays(1)))
        if (s.slot == slot)
            kind.append(s);
    return nearest_of(kind, at);
}

std::optional<DaySlot> nearest_slot(const storage::Profile& profile, const QDateTime& at)
{
    return nearest_of(slots_between(profile, at.date().addDays(-1), at.date().addDays(1)), at);
}

std::optional<DaySlot> slot_after(const storage::Profile& profile, const QDateTime& after)
{
    for (const DaySlot& s : slots_between(profile, after.date(), after.date().addDays(2)))
        if (s.due() > after)
            return s;
    return std::nullopt;
}

QDateTime Injection::at() const
{
    return QDateTime(date, time);
}

QList<Injection> readable(const QList<storage::Record>& rows)
{
    QList<Injection> out;
    for (const storage::Record& row : rows) {
        const auto date = dates::parse_iso(row.value(QStringLiteral("date")).trimmed());
        const auto time = times::time_of_day(row.value(QStringLiteral("time")));
        const auto slot = slot_from_key(row.value(QStringLiteral("slot")));
        const auto outcome = outcome_from_key(row.value(QStringLiteral("outcome")));
        if (!date || !time || !slot || !outcome)
            continue;
        out.append({*date, *time, *slot, *outcome, row.value(QStringLiteral("units")).trimmed(),
                    row.value(QStringLiteral("by")).trimmed(),
                    row.value(QStringLiteral("note")).trimmed(), row});
    }
    return out;
}

std::optional<Injection> record_for(const storage::Profile& profile,
                                    const QList<Injection>& log, const DaySlot& slot)
{
    std::optional<Injection> found;
    for (const Injection& i : log) {
        if (i.slot != slot.slot)
            continue;
        const auto belongs = slot_for(profile, i.slot, i.at());
        if (belongs && belongs->day == slot.day)
            found = i;
    }
    return found;
}

QString units_text(const QString& units)
{
    // The owner's number is kept as written; shown, it takes the one dose form.
    const std::optional<double> n = num::parse(units);
    return n ? insulin::units_text(*n) : units;
}

QString minutes_text(qint64 minutes)
{
    minutes = std::max<qint64>(0, minutes);
    const qint64 h = minutes / 60;
    const qint64 m = minutes % 60;
    return h >= 1 ? QStringLiteral("%1h %2m").arg(h).arg(m) : QStringLiteral("%1m").arg(m);
}

DayState day_state(const storage::Profile& profile, const QList<Injection>& log,
                   const std::optional<QDateTime>& now_arg)
{
    const QDateTime now = now_arg.value_or(present::now());
    DayState out;
    const std::optional<DaySlot> current = nearest_slot(profile, now);
    if (!current) {
        out.chip = QStringLiteral("Set dose times in My dog");
        return out;
    }
    out.day = current->day;
    std::optional<SlotState> cur;
    for (const DaySlot& s : slots_between(profile, out.day, out.day)) {
        SlotState state{s, record_for(profile, log, s), s.due() <= now, s == *current};
        if (state.current)
            cur = state;
        out.entries.append(state);
    }
    const QString label = slot_label(current->slot);
    if (cur->record) {
        out.kind = ChipKind::Recorded;
        const Injection& r = *cur->record;
        const QString done = r.outcome == Outcome::Part ? QStringLiteral("part dose given")
                                                        : QStringLiteral("dose ") + done_words(r.outcome);
        out.chip = QStringLiteral("%1 %2 %3").arg(label, done, hhmm(r.time));
        if (const auto next = slot_after(profile, current->due()))
            out.chip += SEP + QStringLiteral("next ") + when_text(*next, now.date());
    } else if (cur->passed) {
        out.kind = ChipKind::Late;
        out.chip = QStringLiteral("%1 dose not recorded").arg(label) + SEP
            + minutes_text(current->due().msecsTo(now) / 60000) + QStringLiteral(" late");
    } else {
        out.kind = ChipKind::Upcoming;
        out.chip = dosing::chip_text(profile, now);  // the slot nearest is the next one
    }
    return out;
}

QString slot_line(const SlotState& state, const QDateTime& now)
{
    const QString head = slot_label(state.slot.slot) + QString::fromUtf8(" · ")
        + hhmm(state.slot.time) + QString::fromUtf8(" — ");
    if (!state.record) {
        if (!state.passed)
            return head + QStringLiteral("not recorded yet");
        if (state.current)
            return head + QStringLiteral("not recorded") + SEP
                + minutes_text(state.slot.due().msecsTo(now) / 60000) + QStringLiteral(" late");
        return head + QStringLiteral("not recorded");
    }
    const Injection& r = *state.record;
    QString text = head + done_words(r.outcome) + QStringLiteral(" at ") + hhmm(r.time);
    if (!r.by.isEmpty())
        text += QStringLiteral(" by ") + r.by;
    if (r.outcome == Outcome::Skipped) {
        if (!r.note.isEmpty())
            text += QStringLiteral(": ") + r.note;
    } else if (!r.units.isEmpty()) {
        text += QStringLiteral(", ") + units_text(r.units);
    }
    return text;
}

QList<DayLog> log_days(const storage::Profile& profile, const QList<Injection>& log,
                       const QDate& from, const QDate& to, const QDateTime& now)
{
    QList<DayLog> out;
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        DayLog day{d, {}};
        for (const DaySlot& s : slots_between(profile, d, d))
            day.entries.append({s, record_for(profile, log, s), s.due() <= now, false});
        out.append(day);
    }
    return out;
}

QString report_entry(const SlotState& state)
{
    const QString head = slot_label(state.slot.slot) + QStringLiteral(": ");
    if (!state.record)
        return head + (state.passed ? QStringLiteral("not recorded") : QStringLiteral("not due yet"));
    const Injection& r = *state.record;
    QStringList parts{done_words(r.outcome) + QLatin1Char(' ') + hhmm(r.time)};
    if (r.outcome != Outcome::Skipped && !r.units.isEmpty())
        parts << units_text(r.units);
    if (!r.by.isEmpty())
        parts << r.by;
    QString text = head + parts.join(QStringLiteral(", "));
    if (r.outcome == Outcome::Skipped && !r.note.isEmpty())
        text += QString::fromUtf8(" — ") + r.note;
    return text;
}

Tally tally(const QList<DayLog>& days)
{
    Tally t;
    for (const DayLog& d : days)
        for (const SlotState& e : d.entries) {
            if (e.record)
                ++(e.record->outcome == Outcome::Given  ? t.given
                   : e.record->outcome == Outcome::Part ? t.part
                                                        : t.skipped);
            else if (e.passed)
                ++t.not_recorded;
        }
    return t;
}

QString tally_text(const QList<DayLog>& days)
{
    const Tally t = tally(days);
    return QStringLiteral("%1 given, %2 part dose%3, %4 skipped, %5 not recorded")
        .arg(t.given)
        .arg(t.part)
        .arg(t.part == 1 ? QString() : QStringLiteral("s"))
        .arg(t.skipped)
        .arg(t.not_recorded);
}

std::optional<Injection> morning_dose(const storage::Profile& profile, const QList<Injection>& log,
                                      const QDate& day)
{
    for (const DaySlot& s : slots_between(profile, day, day)) {
        if (s.slot == Slot::Evening)
            continue;
        const std::optional<Injection> r = record_for(profile, log, s);
        return r && r->counts_as_dose() ? r : std::nullopt;
    }
    return std::nullopt;
}

QList<QPair<int, QString>> curve_marks(const storage::Profile& profile, const QList<Injection>& log,
                                       const QDate& day)
{
    QList<QPair<int, QString>> marks;
    for (const DaySlot& s : slots_between(profile, day, day)) {
        const std::optional<Injection> r = record_for(profile, log, s);
        if (r && r->counts_as_dose() && r->date == day)
            marks.append({r->time.hour() * 60 + r->time.minute(), QStringLiteral("injected ") + hhmm(r->time)});
        else
            marks.append({s.time.hour() * 60 + s.time.minute(), QStringLiteral("fed ") + hhmm(s.time)});
    }
    return marks;
}

qint64 guard_window_ms(const storage::Profile& profile)
{
    constexpr qint64 DAY = 24LL * 3600 * 1000;
    const QList<SlotTime> times = day_slots(profile);
    if (times.size() < 2)
        return DAY / 2;
    const qint64 apart = std::llabs(qint64(times.at(0).time.msecsTo(times.at(1).time)));
    return std::min(apart, DAY - apart) / 2;
}

std::optional<Injection> second_dose(const storage::Profile& profile, const QList<Injection>& log,
                                     const DaySlot& slot, Outcome outcome, const QDateTime& at,
                                     const std::optional<storage::Record>& replacing)
{
    if (outcome == Outcome::Skipped)
        return std::nullopt;
    const qint64 window = guard_window_ms(profile);
    std::optional<Injection> stop;
    qint64 stop_gap = 0;
    bool skipped_replaced = false;  // the replaced row counts once only
    for (const Injection& i : log) {
        if (replacing && !skipped_replaced && i.row == *replacing) {
            skipped_replaced = true;
            continue;
        }
        if (!i.counts_as_dose())
            continue;
        const qint64 gap = std::llabs(i.at().msecsTo(at));
        const auto belongs = slot_for(profile, i.slot, i.at());
        const bool same_slot = i.slot == slot.slot && belongs && belongs->day == slot.day;
        if ((same_slot || gap < window) && (!stop || gap < stop_gap)) {
            stop = i;
            stop_gap = gap;
        }
    }
    return stop;
}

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
    return text + QString::fromUtf8(". Giving insulin twice can cause a dangerous low. If you're "
                                    "not sure, don't inject — phone your vet.");
}

int msecs_to_next_minute(const QDateTime& now)
{
    const QTime t = now.time();
    return 60000 - (t.second() * 1000 + t.msec());
}

} // namespace injections
