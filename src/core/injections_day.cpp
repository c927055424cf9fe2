// SPDX-License-Identifier: GPL-3.0-or-later
// The dose day in words: each slot's state and line, the next dose, the
// days of a period for the report, and the curve's marks.
#include "core/injections.h"
#include "core/injections_parts.h"

#include "core/dose_clock.h"
#include "core/dosing.h"
#include "core/insulin_setup.h"
#include "core/numbers.h"
#include "core/present.h"
#include "core/times.h"

#include <algorithm>
#include <cstdlib>

namespace injections {

using namespace parts;

// Turns the profile's dose times and the log's rows into wording for the screen and the report.
// slot_state is the base: it pairs one slot with its main record, its other rows and whether its
// time has passed. day_state, slot_line, log_days, report_entry and tally work from that pairing,
// while next_dose and the curve functions ask record_for directly. Nothing is kept between calls,
// and slots are judged against one `now`, which must be the same through a call chain for the
// answers to agree. Units that don't parse as a number are shown just as they were typed.
QString units_text(const QString& units)
{
    // The owner's number is kept as written; shown, it takes the one dose form.
    const std::optional<double> n = num::parse(units);
    return n ? insulin::units_text(*n) : units;
}

QString minutes_text(qint64 minutes)
{
    // A moment still ahead gives a negative count, which is shown as "0m" and not as a negative
    // time; 102 gives "1h 42m".
    minutes = std::max<qint64>(0, minutes);
    const qint64 h = minutes / 60;
    const qint64 m = minutes % 60;
    return h >= 1 ? QStringLiteral("%1h %2m").arg(h).arg(m) : QStringLiteral("%1m").arg(m);
}

QString late_text(qint64 minutes)
{
    minutes = std::max<qint64>(0, minutes);
    const qint64 h = minutes / 60;
    const qint64 m = minutes % 60;
    return h >= 1 ? QStringLiteral("%1 h %2 min").arg(h).arg(m) : QStringLiteral("%1 min").arg(m);
}

QString who_text(const Injection& record)
{
    return record.by.isEmpty() ? QStringLiteral("who: not said") : record.by;
}

// Counts doses beyond the first, whichever row holds them: a given record with one given and one
// skipped row in `more` makes 2 - 1 = 1. A slot with only skipped rows would make -1, hence the
// floor at 0.
int SlotState::second_doses() const
{
    int doses = record && record->counts_as_dose() ? 1 : 0;
    for (const Injection& i : more)
        doses += i.counts_as_dose() ? 1 : 0;
    return std::max(0, doses - 1);
}

// record_for picks the slot's first dose, or its last row if none counts as a dose, so `record`
// needn't be the earliest row. `more` keeps the rest in time order and may hold a skip from before
// the dose.
SlotState slot_state(const Log& log, const DaySlot& slot, const QDateTime& now)
{
    SlotState state;
    state.slot = slot;
    QList<Injection> all = log.records_of(slot);
    state.record = record_for(log, slot);
    if (state.record)
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all.at(i).row == state.record->row) {
                // Stops after one match, so if the log holds the same row twice the second copy
                // stays in `more` and still counts as a second dose.
                all.removeAt(i);
                break;
            }
    state.more = all;
    // The due moment itself counts as passed.
    state.passed = slot.due_ms() <= dose_clock::ms(now);
    return state;
}

// The day shown is that of the slot nearest now, which need not be today's date: soon after
// midnight it can still be yesterday's. The chip then depends on that slot alone: recorded, late
// or upcoming.
DayState day_state(const storage::Profile& profile, const Log& log,
                   const std::optional<QDateTime>& now_arg)
{
    const QDateTime now = dose_clock::local(now_arg.value_or(present::now()));
    DayState out;
    const std::optional<DaySlot> current = nearest_slot(profile, now);
    // Without dose times there is no slot to describe, so the chip asks for them and the entries
    // stay empty.
    if (!current) {
        out.chip = QStringLiteral("Set dose times in My dog");
        return out;
    }
    out.day = current->day;
    std::optional<SlotState> cur;
    for (const DaySlot& s : slots_between(profile, out.day, out.day)) {
        SlotState state = slot_state(log, s, now);
        state.current = s == *current;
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
        // Searched from the slot's due moment and not from now: when a 19:30 dose is recorded at
        // 19:10, a search from now would find 19:30 again as the next one.
        if (const auto next = slot_after(profile, current->due()))
            out.chip += SEP + QStringLiteral("next ") + when_text(*next, now.date());
    } else if (cur->passed) {
        out.kind = ChipKind::Late;
        // Whole minutes, rounded down, so for the first 59 seconds after the due moment the chip
        // says "due now" and not "0m late".
        const qint64 late = (dose_clock::ms(now) - current->due_ms()) / 60000;
        out.chip = late < 1 ? QStringLiteral("%1 dose due now").arg(label)
                            : QStringLiteral("%1 dose not recorded").arg(label) + SEP
                + minutes_text(late) + QStringLiteral(" late");
    } else {
        out.kind = ChipKind::Upcoming;
        out.chip = dosing::chip_text(profile, now);  // the slot nearest is the next one
    }
    return out;
}

namespace {

// "given at 07:34 by Sam, 4.5 units", "skipped at 19:40 by Alex: not eating".
QString done_line(const Injection& r)
{
    QString text = done_words(r.outcome) + QStringLiteral(" at ") + hhmm(r.time)
        + (r.by.isEmpty() ? QStringLiteral(" (") + who_text(r) + QLatin1Char(')') : QStringLiteral(" by ") + r.by);
    // A skip shows its reason and note but no units. The note of a dose is left out of this line;
    // report_words is where it appears.
    if (r.outcome == Outcome::Skipped) {
        if (!r.reason.isEmpty())
            text += QStringLiteral(": ") + r.reason;
        if (!r.note.isEmpty())
            text += QString::fromUtf8(" — ") + r.note;
    } else if (!r.units.isEmpty()) {
        text += QStringLiteral(", ") + units_text(r.units);
    }
    return text;
}

// The slot's other rows as the Home line adds them.
QString more_lines(const SlotState& state)
{
    QString text;
    // Set once a dose has been seen, so a row is called a second dose only when it and an earlier
    // one both count. With a record given at 07:30, a skip at 07:40 reads "Also" and a dose at
    // 08:00 reads "Second dose".
    bool dosed = state.record && state.record->counts_as_dose();
    for (const Injection& i : state.more) {
        const bool second = dosed && i.counts_as_dose();
        dosed = dosed || i.counts_as_dose();
        text += QLatin1Char('\n') + (second ? QStringLiteral("Second dose ") : QStringLiteral("Also "))
            + done_line(i);
    }
    return text;
}

} // namespace

QString slot_line(const SlotState& state, const QDateTime& now)
{
    const QString head = slot_label(state.slot.slot) + QString::fromUtf8(" · ")
        + hhmm(state.slot.time) + QString::fromUtf8(" — ");
    // Lateness is told only for the current slot. An older one without a record says just "not
    // recorded", since a growing count of hours would tell nothing of use there.
    if (!state.record) {
        if (!state.passed)
            return head + QStringLiteral("not recorded yet");
        const qint64 late = (dose_clock::ms(now) - state.slot.due_ms()) / 60000;
        if (state.current && late < 1)
            return head + QStringLiteral("due now");
        if (state.current)
            return head + QStringLiteral("not recorded") + SEP + minutes_text(late) + QStringLiteral(" late");
        return head + QStringLiteral("not recorded");
    }
    return head + done_line(*state.record) + more_lines(state);
}

// Normally describes the slot after now. If the nearest slot is due and has no record, that one
// takes the main line and the next moves to the smaller one. Empty when the profile yields no next
// slot.
std::optional<NextDose> next_dose(const storage::Profile& profile, const Log& log, const QDateTime& now_arg)
{
    const QDateTime now = dose_clock::local(now_arg);
    const qint64 ms = dose_clock::ms(now);
    const auto next = slot_after(profile, now);
    if (!next)
        return std::nullopt;
    const QString next_when = when_text(*next, now.date());
    const QString next_in = QStringLiteral("in ") + minutes_text((next->due_ms() - ms) / 60000);
    NextDose out{next_when, next_in, false};
    const std::optional<DaySlot> current = nearest_slot(profile, now);
    // A row of whatever outcome settles the slot, so a skipped dose is not reported as late.
    if (current && current->due_ms() <= ms && !record_for(log, *current)) {
        const qint64 late = (ms - current->due_ms()) / 60000;
        const QString head = slot_label(current->slot) + QLatin1Char(' ') + hhmm(current->time)
            + QString::fromUtf8(" — ");
        out.value = late < 1 ? head + QStringLiteral("due now")
                             : head + late_text(late) + QStringLiteral(" late, not recorded");
        out.sub = QStringLiteral("Then ") + next_when + SEP + next_in;
        out.late = true;
    }
    return out;
}

QList<DayLog> log_days(const storage::Profile& profile, const Log& log, const QDate& from,
                       const QDate& to, const QDateTime& now)
{
    QList<DayLog> out;
    // The profile's times are worked out once and reused for each day of the period.
    const QList<SlotTime> times = day_slots(profile);
    // Both ends are included, and a day without slots still gets its entry. A `from` later than
    // `to` gives an empty list.
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        DayLog day{d, {}};
        for (const DaySlot& s : slots_between(times, d, d))
            day.entries.append(slot_state(log, s, now));
        out.append(day);
    }
    return out;
}

namespace {

// A dose given well away from its time says how far: " (1 h 42 m after the time)".
constexpr qint64 AWAY_MS = 30LL * 60 * 1000;
QString away_words(const Injection& r, const DaySlot& slot)
{
    // Signed, so that the wording can tell before from after. For a 19:30 slot, a dose at 21:12 is
    // 102 minutes on: "1 h 42 m after the time".
    const qint64 apart = r.at_ms() - slot.due_ms();
    // Exactly 30 minutes is already far enough to be told. A skip has no such words, as no insulin
    // was given at that moment.
    if (!r.counts_as_dose() || std::llabs(apart) < AWAY_MS)
        return QString();
    return QStringLiteral(" (") + times::span_words(std::llabs(apart) / 60000)
        + (apart > 0 ? QStringLiteral(" after the time)") : QStringLiteral(" before the time)"));
}

// "given 07:34, 4.5 units, Sam", "skipped 19:40, Alex — not eating (note: …)",
// "given 21:12 (1 h 42 m after the time), 4.5 units, Sam".
QString report_words(const Injection& r, const DaySlot& slot)
{
    // The timing goes inside the first part, so the join doesn't put a comma between the time and
    // its distance from the slot.
    QStringList parts{done_words(r.outcome) + QLatin1Char(' ') + hhmm(r.time) + away_words(r, slot)};
    if (r.outcome != Outcome::Skipped && !r.units.isEmpty())
        parts << units_text(r.units);
    parts << who_text(r);
    QString text = parts.join(QStringLiteral(", "));
    if (r.outcome == Outcome::Skipped && !r.reason.isEmpty())
        text += QString::fromUtf8(" — ") + r.reason;
    if (!r.note.isEmpty())
        text += QStringLiteral(" (note: ") + r.note + QLatin1Char(')');
    return text;
}

} // namespace

QString report_entry(const SlotState& state)
{
    const QString head = slot_label(state.slot.slot) + QStringLiteral(": ");
    // A slot still ahead is kept apart from a missed one, so a report that includes today doesn't
    // show this evening's dose as missing.
    if (!state.record)
        return head + (state.passed ? QStringLiteral("not recorded") : QStringLiteral("not due yet"));
    QString text = head + report_words(*state.record, state.slot);
    bool dosed = state.record->counts_as_dose();
    for (const Injection& i : state.more) {
        const bool second = dosed && i.counts_as_dose();
        dosed = dosed || i.counts_as_dose();
        text += (second ? QStringLiteral("; second dose ") : QStringLiteral("; also ")) + report_words(i, state.slot);
    }
    return text;
}

// Each slot adds to at most one of the four main counts, by its main record. A slot without a
// record whose time hasn't come adds to none, so the counts can total less than the number of
// slots.
Tally tally(const QList<DayLog>& days)
{
    Tally t;
    for (const DayLog& d : days)
        for (const SlotState& e : d.entries) {
            // The conditional chain yields the counter itself, not a copy, so the increment lands
            // in `t`.
            if (e.record)
                ++(e.record->outcome == Outcome::Given  ? t.given
                   : e.record->outcome == Outcome::Part ? t.part
                                                        : t.skipped);
            else if (e.passed)
                ++t.not_recorded;
            // Counted on top of the slot's outcome: doses at 07:30 and 08:00 in one slot make 1
            // given and 1 second.
            t.second += e.second_doses();
        }
    return t;
}

QString tally_text(const QList<DayLog>& days)
{
    const Tally t = tally(days);
    QString text = QStringLiteral("%1 given, %2 part dose%3, %4 skipped, %5 not recorded")
                       .arg(t.given)
                       .arg(t.part)
                       .arg(t.part == 1 ? QString() : QStringLiteral("s"))
                       .arg(t.skipped)
                       .arg(t.not_recorded);
    if (t.second > 0)
        text += QStringLiteral(", %1 second dose%2").arg(t.second).arg(t.second == 1 ? QString() : QStringLiteral("s"));
    return text;
}

// Looks only at the day's first slot that isn't the evening one, so a once-a-day slot serves as
// the morning. If that slot was skipped or has no record the answer is empty; later slots aren't
// tried.
std::optional<Injection> morning_dose(const storage::Profile& profile, const Log& log,
                                      const QDate& day)
{
    for (const DaySlot& s : slots_between(profile, day, day)) {
        if (s.slot == Slot::Evening)
            continue;
        const std::optional<Injection> r = record_for(log, s);
        return r && r->counts_as_dose() ? r : std::nullopt;
    }
    return std::nullopt;
}

// Falls back in steps so the curve has a start: the real time of the morning dose, then the due
// time of the first slot that isn't the evening one, then noon.
QDateTime curve_injection(const storage::Profile& profile, const Log& log, const QDate& day)
{
    if (const std::optional<Injection> r = morning_dose(profile, log, day))
        return r->at();
    for (const DaySlot& s : slots_between(profile, day, day))
        if (s.slot != Slot::Evening)
            return s.due();
    return dose_clock::at(day, QTime(12, 0));
}

// Each mark is a minute of the day with its words: a dose at 07:34 is placed at 7 * 60 + 34 = 454.
QList<QPair<int, QString>> curve_marks(const storage::Profile& profile, const Log& log,
                                       const QDate& day)
{
    QList<QPair<int, QString>> marks;
    for (const DaySlot& s : slots_between(profile, day, day)) {
        const std::optional<Injection> r = record_for(log, s);
        // A slot's record can be dated the day after. A 23:30 dose given at 00:10 would land at
        // minute 10, the wrong end of this day's curve, so such a slot is marked at its own time,
        // as one without a dose is.
        if (r && r->counts_as_dose() && r->date == day)
            marks.append({r->time.hour() * 60 + r->time.minute(), QStringLiteral("injected ") + hhmm(r->time)});
        else
            marks.append({s.time.hour() * 60 + s.time.minute(), QStringLiteral("fed ") + hhmm(s.time)});
    }
    return marks;
}

} // namespace injections
