// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/injections.h"

#include "core/clock_watch.h"
#include "core/dates.h"
#include "core/dose_clock.h"
#include "core/dosing.h"
#include "core/insulin_setup.h"
#include "core/numbers.h"
#include "core/present.h"
#include "core/times.h"
#include "core/utf8.h"


#include <algorithm>
#include <cstdlib>
#include <mutex>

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

template <typename E, size_t N> std::optional<E> from_key(const Named<E> (&table)[N], QStringView key)
{
    const QStringView word = key.trimmed();
    for (const Named<E>& n : table)
        if (word.compare(QLatin1String(n.key), Qt::CaseInsensitive) == 0)
            return n.value;
    return std::nullopt;
}

QString hhmm(const QTime& t)
{
    return t.toString(QStringLiteral("HH:mm"));
}

// Every slot of the days from `from` to `to`, in time order (each due
// moment worked out once).
QList<DaySlot> slots_between(const QList<SlotTime>& times, const QDate& from, const QDate& to)
{
    QList<QPair<qint64, DaySlot>> due;
    for (QDate d = from; d <= to; d = d.addDays(1))
        for (const SlotTime& t : times) {
            const DaySlot s{d, t.slot, t.time};
            due.append({s.due_ms(), s});
        }
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<DaySlot> out;
    out.reserve(due.size());
    for (const auto& [ms, s] : due)
        out.append(s);
    return out;
}

QList<DaySlot> slots_between(const storage::Profile& profile, const QDate& from, const QDate& to)
{
    return slots_between(day_slots(profile), from, to);
}

// Of the slots (in time order) the one nearest `at`, the earlier of two as near.
std::optional<DaySlot> nearest_of(const QList<DaySlot>& candidates, qint64 at)
{
    std::optional<DaySlot> best;
    qint64 best_gap = 0;
    for (const DaySlot& s : candidates) {
        const qint64 gap = std::llabs(s.due_ms() - at);
        if (!best || gap < best_gap) {
            best = s;
            best_gap = gap;
        }
    }
    return best;
}

std::optional<DaySlot> slot_for_ms(const QList<SlotTime>& times, Slot slot, const QDate& day, qint64 at)
{
    QList<SlotTime> kind;
    for (const SlotTime& t : times)
        if (t.slot == slot)
            kind.append(t);
    return nearest_of(slots_between(kind, day.addDays(-1), day.addDays(1)), at);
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


QString slot_key(Slot slot)
{
    return key_of(SLOT_KEYS, slot);
}

std::optional<Slot> slot_from_key(QStringView key)
{
    return from_key(SLOT_KEYS, key);
}

QString outcome_key(Outcome outcome)
{
    return key_of(OUTCOME_KEYS, outcome);
}

std::optional<Outcome> outcome_from_key(QStringView key)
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

qint64 DaySlot::due_ms() const
{
    return dose_clock::ms_at(day, time);
}

QDateTime DaySlot::due() const
{
    return dose_clock::from_ms(due_ms());
}

std::optional<DaySlot> slot_for(const storage::Profile& profile, Slot slot, const QDateTime& at)
{
    const QDateTime local = dose_clock::local(at);
    return slot_for_ms(day_slots(profile), slot, local.date(), local.toMSecsSinceEpoch());
}

std::optional<DaySlot> nearest_slot(const storage::Profile& profile, const QDateTime& at)
{
    const QDateTime local = dose_clock::local(at);
    return nearest_of(slots_between(profile, local.date().addDays(-1), local.date().addDays(1)),
                      local.toMSecsSinceEpoch());
}

std::optional<DaySlot> slot_after(const storage::Profile& profile, const QDateTime& after)
{
    const QDateTime local = dose_clock::local(after);
    const qint64 ms = local.toMSecsSinceEpoch();
    for (const DaySlot& s : slots_between(profile, local.date().addDays(-1), local.date().addDays(2)))
        if (s.due_ms() > ms)
            return s;
    return std::nullopt;
}

QList<DaySlot> recordable_slots(const storage::Profile& profile, const QDateTime& now)
{
    const QDateTime local = dose_clock::local(now);
    const qint64 ms = local.toMSecsSinceEpoch();
    const std::optional<DaySlot> current = nearest_slot(profile, local);
    if (!current)
        return {};
    QList<DaySlot> out{*current};
    const QList<DaySlot> all = slots_between(profile, local.date().addDays(-2), local.date());
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (it->due_ms() <= ms && ms - it->due_ms() <= 36LL * 3600 * 1000 && !(*it == *current))
            out.append(*it);
    return out;
}

QDateTime moment_for(const DaySlot& slot, const QTime& time)
{
    const qint64 due = slot.due_ms();
    qint64 best = dose_clock::ms_at(slot.day, time);
    for (const int days : {-1, 1}) {
        const qint64 other = dose_clock::ms_at(slot.day.addDays(days), time);
        if (std::llabs(other - due) < std::llabs(best - due))
            best = other;
    }
    return dose_clock::from_ms(best);
}

qint64 Injection::at_ms() const
{
    return dose_clock::ms_at(date, time);
}

QDateTime Injection::at() const
{
    return dose_clock::from_ms(at_ms());
}

QList<Injection> readable(const QList<storage::Record>& rows)
{
    static const QStringList FIELDS = {storage::field::DATE, storage::field::TIME,
                                       QStringLiteral("slot"), QStringLiteral("outcome"),
                                       QStringLiteral("units"), QStringLiteral("by"),
                                       storage::field::NOTE};
    QList<Injection> out;
    out.reserve(rows.size());
    // Where each field is, worked out once for the rows of one layout.
    const QString* layout = nullptr;
    qsizetype column[7] = {};
    RepeatedFieldText units, by, notes;
    for (const storage::Record& row : rows) {
        if (row.names().constData() != layout) {
            layout = row.names().constData();
            for (qsizetype f = 0; f < FIELDS.size(); ++f)
                column[f] = row.names().indexOf(FIELDS.at(f));
        }
        const auto field = [&](int f) {
            const qsizetype c = column[f];
            return c >= 0 && c < row.size() ? row.at(c) : QByteArrayView();
        };
        const auto date =
            with_field_text(field(0), [](QStringView t) { return dates::parse_iso(t.trimmed()); });
        const auto time = times::time_of_day_utf8(field(1));
        const auto slot = with_field_text(field(2), slot_from_key);
        const auto outcome = with_field_text(field(3), outcome_from_key);
        if (!date || !time || !slot || !outcome)
            continue;
        Injection i{*date, *time, *slot, *outcome, units.trimmed(field(4)), by.trimmed(field(5)),
                    QString(), QString(), row};
        if (*outcome == Outcome::Skipped) {
            const QString note_text = utf8_field_text(field(6));
            const QStringView note = note_text;
            const qsizetype line = note.indexOf(QLatin1Char('\n'));
            i.reason = (line < 0 ? note : note.left(line)).trimmed().toString();
            i.note = line < 0 ? QString() : note.mid(line + 1).trimmed().toString();
        } else {
            i.note = notes.trimmed(field(6));
        }
        out.append(std::move(i));
    }
    return out;
}

QString note_column(Outcome outcome, const QString& reason, const QString& note)
{
    if (outcome != Outcome::Skipped || note.trimmed().isEmpty())
        return outcome == Outcome::Skipped ? reason.trimmed() : note.trimmed();
    return reason.trimmed() + QLatin1Char('\n') + note.trimmed();
}

Log::Log(const storage::Profile& profile, const QList<storage::Record>& rows)
    : Log(profile, readable(rows))
{
}

Log::Log(const storage::Profile& profile, QList<Injection> rows) : rows_(std::move(rows))
{
    const QList<SlotTime> times = day_slots(profile);
    belongs_.reserve(rows_.size());
    by_date_.reserve(rows_.size());
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        const Injection& r = rows_.at(i);
        // The nearest of the row's own date's slot of its kind and the ones
        // the day before and after; of two as near, the earlier.
        std::optional<DaySlot> best;
        for (const SlotTime& t : times) {
            if (t.slot != r.slot)
                continue;
            const qint64 at = r.at_ms();
            qint64 best_gap = 0;
            for (const int days : {-1, 0, 1}) {
                const DaySlot s{r.date.addDays(days), t.slot, t.time};
                const qint64 gap = std::llabs(s.due_ms() - at);
                if (!best || gap < best_gap) {
                    best = s;
                    best_gap = gap;
                }
            }
        }
        belongs_.append(best);
        by_date_.append(i);
    }
    const auto by_date = [this](qsizetype a, qsizetype b) { return rows_.at(a).date < rows_.at(b).date; };
    // A log kept in the order it was recorded is nearly always in date order already.
    if (!std::is_sorted(by_date_.cbegin(), by_date_.cend(), by_date))
        std::stable_sort(by_date_.begin(), by_date_.end(), by_date);
}

QList<qsizetype> Log::dated(const QDate& from, const QDate& to) const
{
    const auto lo = std::lower_bound(by_date_.cbegin(), by_date_.cend(), from,
                                     [this](qsizetype i, const QDate& d) { return rows_.at(i).date < d; });
    QList<qsizetype> out;
    for (auto it = lo; it != by_date_.cend() && rows_.at(*it).date <= to; ++it)
        out.append(*it);
    std::sort(out.begin(), out.end());
    return out;
}

QList<Injection> Log::records_of(const DaySlot& slot) const
{
    QList<Injection> out;
    // A record belongs to a slot of its own date, the day before or after.
    for (const qsizetype i : dated(slot.day.addDays(-1), slot.day.addDays(1))) {
        const std::optional<DaySlot>& b = belongs_.at(i);
        if (b && b->slot == slot.slot && b->day == slot.day)
            out.append(rows_.at(i));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Injection& a, const Injection& b) { return a.at_ms() < b.at_ms(); });
    return out;
}

namespace {

// The log read whole (no days) or for some days, with what it was read
// against: the file's stamp and the profile's dose times.
struct Kept {
    storage::FileStamp stamp;
    QList<SlotTime> times;
    std::optional<QDate> from, to;  // the rows' dates it holds; none: every row
    std::shared_ptr<const Log> log;
    bool holds(const std::optional<QDate>& first, const std::optional<QDate>& last) const
    {
        return !from || (first && last && *from <= *first && *to >= *last);
    }
};

bool same_times(const QList<SlotTime>& a, const QList<SlotTime>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.at(i).slot != b.at(i).slot || a.at(i).time != b.at(i).time)
            return false;
    return true;
}

// The rows dated from `first` to `last` (none: every row), from a log kept
// for the same file and dose times that holds them, or read. A few reads
// are kept: the whole log and the days a page or the dose day last asked for.
std::shared_ptr<const Log> kept_log(const storage::Profile& profile, const std::optional<QDate>& first,
                                    const std::optional<QDate>& last)
{
    constexpr qsizetype KEPT = 4;
    static std::mutex lock;
    static QList<Kept> kept;  // the latest first
    const storage::FileStamp stamp = storage::file_stamp(storage::INJECTIONS_FILE);
    const QList<SlotTime> times = day_slots(profile);
    // A file changed within the last second is read afresh each time.
    const bool settled = stamp.settled(QDateTime::currentMSecsSinceEpoch());
    if (settled) {
        const std::lock_guard<std::mutex> hold(lock);
        for (const Kept& k : std::as_const(kept))
            if (k.stamp == stamp && same_times(k.times, times) && k.holds(first, last))
                return k.log;
    }
    auto log = std::make_shared<const Log>(
        profile, first ? storage::injections_between(*first, *last) : storage::load_injections());
    // The stamp taken before the read: a change made meanwhile reads again.
    const std::lock_guard<std::mutex> hold(lock);
    kept.removeIf([&](const Kept& k) { return !(k.stamp == stamp) || !same_times(k.times, times) || !first; });
    if (settled) {
        kept.prepend(Kept{stamp, times, first, last, log});
        if (kept.size() > KEPT)
            kept.resize(KEPT);
    }
    return log;
}

} // namespace

std::shared_ptr<const Log> stored_log(const storage::Profile& profile)
{
    return kept_log(profile, std::nullopt, std::nullopt);
}

std::shared_ptr<const Log> log_for_days(const storage::Profile& profile, const QDate& first,
                                        const std::optional<QDate>& last)
{
    // A slot's records are dated its own day or the day either side.
    return kept_log(profile, first.addDays(-1), last ? last->addDays(1) : QDate(9999, 12, 31));
}

std::shared_ptr<const Log> log_near(const storage::Profile& profile, const QDateTime& now)
{
    // The slot nearest now may be yesterday's, and the reminders look from
    // yesterday on; a day more serves a slot of the last 36 hours that a
    // reminder came for. A date still to come, typed by hand, counts as it
    // does in the whole log.
    return log_for_days(profile, dose_clock::local(now).date().addDays(-2), std::nullopt);
}

std::optional<Injection> record_for(const Log& log, const DaySlot& slot)
{
    const QList<Injection> all = log.records_of(slot);
    for (const Injection& i : all)
        if (i.counts_as_dose())
            return i;
    return all.isEmpty() ? std::nullopt : std::optional<Injection>(all.last());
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

int SlotState::second_doses() const
{
    int doses = record && record->counts_as_dose() ? 1 : 0;
    for (const Injection& i : more)
        doses += i.counts_as_dose() ? 1 : 0;
    return std::max(0, doses - 1);
}

SlotState slot_state(const Log& log, const DaySlot& slot, const QDateTime& now)
{
    SlotState state;
    state.slot = slot;
    QList<Injection> all = log.records_of(slot);
    state.record = record_for(log, slot);
    if (state.record)
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all.at(i).row == state.record->row) {
                all.removeAt(i);
                break;
            }
    state.more = all;
    state.passed = slot.due_ms() <= dose_clock::ms(now);
    return state;
}

DayState day_state(const storage::Profile& profile, const Log& log,
                   const std::optional<QDateTime>& now_arg)
{
    const QDateTime now = dose_clock::local(now_arg.value_or(present::now()));
    DayState out;
    const std::optional<DaySlot> current = nearest_slot(profile, now);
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
        if (const auto next = slot_after(profile, current->due()))
            out.chip += SEP + QStringLiteral("next ") + when_text(*next, now.date());
    } else if (cur->passed) {
        out.kind = ChipKind::Late;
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
    const QList<SlotTime> times = day_slots(profile);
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
    const qint64 apart = r.at_ms() - slot.due_ms();
    if (!r.counts_as_dose() || std::llabs(apart) < AWAY_MS)
        return QString();
    return QStringLiteral(" (") + times::span_words(std::llabs(apart) / 60000)
        + (apart > 0 ? QStringLiteral(" after the time)") : QStringLiteral(" before the time)"));
}

// "given 07:34, 4.5 units, Sam", "skipped 19:40, Alex — not eating (note: …)",
// "given 21:12 (1 h 42 m after the time), 4.5 units, Sam".
QString report_words(const Injection& r, const DaySlot& slot)
{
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

QDateTime curve_injection(const storage::Profile& profile, const Log& log, const QDate& day)
{
    if (const std::optional<Injection> r = morning_dose(profile, log, day))
        return r->at();
    for (const DaySlot& s : slots_between(profile, day, day))
        if (s.slot != Slot::Evening)
            return s.due();
    return dose_clock::at(day, QTime(12, 0));
}

QList<QPair<int, QString>> curve_marks(const storage::Profile& profile, const Log& log,
                                       const QDate& day)
{
    QList<QPair<int, QString>> marks;
    for (const DaySlot& s : slots_between(profile, day, day)) {
        const std::optional<Injection> r = record_for(log, s);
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
    const qint64 at_real = clock_watch::unjumped_ms(at);
    std::optional<Injection> stop;
    qint64 stop_gap = 0;
    bool skipped_replaced = false;  // the replaced row counts once only
    // Only rows dated within a day or two of the record can be in its slot
    // or within the window (half a day at most).
    const QDate day = dose_clock::from_ms(at).date();
    const QDate from = std::min(day, slot.day).addDays(-2);
    const QDate to = std::max(day, slot.day).addDays(2);
    for (qsizetype n = 0; n < log.rows().size(); ++n) {
        const Injection& i = log.rows().at(n);
        if (i.date < from || i.date > to)
            continue;
        if (replacing && !skipped_replaced && i.row == *replacing) {
            skipped_replaced = true;
            continue;
        }
        if (!i.counts_as_dose())
            continue;
        const qint64 gap = std::llabs(clock_watch::unjumped_ms(i.at_ms()) - at_real);
        const auto belongs = log.slot_of(n);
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
    text += QLatin1Char('.');
    const qint64 moved = clock_watch::moved_since_ms(earlier.at_ms());
    if (moved != 0) {
        const qint64 ago = clock_watch::unjumped_ms(present::now().toMSecsSinceEpoch())
                           - clock_watch::unjumped_ms(earlier.at_ms());
        text += QStringLiteral(" The computer's clock has been set %1 %2 since then: that dose was "
                               "given %3 ago.")
                    .arg(moved > 0 ? QStringLiteral("forward") : QStringLiteral("back"),
                         clock_watch::span_text(moved), clock_watch::span_text(std::max<qint64>(ago, 0)));
    }
    return text + QString::fromUtf8(" Giving insulin twice can cause a dangerous low. If you're "
                                    "not sure, don't inject — phone your vet.");
}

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
