// SPDX-License-Identifier: GPL-3.0-or-later
// The dose day's slots: their stored words, their times and due moments.
#include "core/injections.h"
#include "core/injections_parts.h"

#include "core/dose_clock.h"
#include "core/dosing.h"
#include "core/times.h"

#include <algorithm>
#include <cstdlib>

namespace injections {

namespace parts {

const QString SEP = QString::fromUtf8("  ·  ");

QString hhmm(const QTime& t)
{
    return t.toString(QStringLiteral("HH:mm"));
}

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

} // namespace parts

using namespace parts;

namespace {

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

} // namespace injections
