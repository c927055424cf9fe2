// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The injection log worked out against the profile's dose times: the slots
// of a day, which slot an injection belongs to, the state of the day for the
// header chip and the Home card, and the guard against a second dose.
//
// Slot times are wall-clock times on their day; every duration (how late,
// how long until, how long since) is real time, so a clock change moves no
// dose and makes no count an hour wrong.

#include "core/storage.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QTime>
#include <optional>

namespace injections {

enum class Slot { Morning, Evening, Daily };
enum class Outcome { Given, Part, Skipped };

// The stored words: "morning", "evening", "daily"; "given", "part", "skipped".
QString slot_key(Slot slot);
std::optional<Slot> slot_from_key(const QString& key);
QString outcome_key(Outcome outcome);
std::optional<Outcome> outcome_from_key(const QString& key);
// "Morning", "Evening", "Daily".
QString slot_label(Slot slot);

// The missed-dose rule, as the vet and the insulin makers give it.
extern const QString MISSED_DOSE_RULE;

// A slot's time of day from the profile: twice daily the morning (time_am)
// and evening (time_pm) slots, once daily the one slot at time_am (time_pm
// when time_am can't be read). Unreadable times give no slot.
struct SlotTime {
    Slot slot;
    QTime time;
};
QList<SlotTime> day_slots(const storage::Profile& profile);

// One slot on one day.
struct DaySlot {
    QDate day;
    Slot slot = Slot::Morning;
    QTime time;
    // The local moment the slot is due.
    QDateTime due() const;
    bool operator==(const DaySlot& other) const = default;
};

// The day a record of `slot` made at `at` belongs to: the day, of the one
// before `at`, its own and the one after, whose time for that slot is nearest
// `at` (an evening dose given at 00:20 is the previous day's evening). Absent
// when the profile has no such slot.
std::optional<DaySlot> slot_for(const storage::Profile& profile, Slot slot, const QDateTime& at);
// The slot of any kind nearest `at`; of two equally near, the earlier.
std::optional<DaySlot> nearest_slot(const storage::Profile& profile, const QDateTime& at);
// The first slot due strictly after `after`.
std::optional<DaySlot> slot_after(const storage::Profile& profile, const QDateTime& after);

// One row of injections.csv that could be read: a date, an "H:M" time, a slot
// and an outcome the program knows. `row` is the row as stored.
struct Injection {
    QDate date;
    QTime time;
    Slot slot = Slot::Morning;
    Outcome outcome = Outcome::Given;
    QString units, by, note;
    storage::Record row;
    QDateTime at() const;
    bool counts_as_dose() const { return outcome != Outcome::Skipped; }
};
// The rows that can be read, in stored order; the others are left out.
QList<Injection> readable(const QList<storage::Record>& rows);
// The record of a slot: the last stored row that belongs to it.
std::optional<Injection> record_for(const storage::Profile& profile,
                                    const QList<Injection>& log, const DaySlot& slot);

// "4.5 units", "1 unit"; the text as stored when it isn't a number.
QString units_text(const QString& units);
// "2h 5m", "35m", "0m" for a count of whole minutes.
QString minutes_text(qint64 minutes);

// The state of the dose day: the day of the slot nearest now, its slots in
// time order with their records, and the chip's words for it.
struct SlotState {
    DaySlot slot;
    std::optional<Injection> record;
    bool passed = false;   // its time has come
    bool current = false;  // the slot nearest now
};
enum class ChipKind { NoTimes, Upcoming, Late, Recorded };
struct DayState {
    QDate day;
    QList<SlotState> entries;
    ChipKind kind = ChipKind::NoTimes;
    QString chip;
};
DayState day_state(const storage::Profile& profile, const QList<Injection>& log,
                   const std::optional<QDateTime>& now = std::nullopt);
// The Home card's line for a slot, e.g. "Morning · 07:30 — given at 07:34 by
// Sam, 4.5 units", at the moment `now`.
QString slot_line(const SlotState& state, const QDateTime& now);

// The log of each day from `from` to `to` for the vet report: its slots with
// their records. A slot not yet due at `now` is neither recorded nor missed.
struct DayLog {
    QDate day;
    QList<SlotState> entries;
};
QList<DayLog> log_days(const storage::Profile& profile, const QList<Injection>& log,
                       const QDate& from, const QDate& to, const QDateTime& now);
// A slot as the report lists it: "Morning: given 07:34, 4.5 units, Sam",
// "Evening: skipped 19:40, Alex — not eating", "Evening: not recorded",
// "Evening: not due yet".
QString report_entry(const SlotState& state);
// How many slots of those days were given, given in part, skipped, and
// passed with no record (slots not yet due are left out).
struct Tally {
    int given = 0, part = 0, skipped = 0, not_recorded = 0;
    bool operator==(const Tally&) const = default;
};
Tally tally(const QList<DayLog>& days);
// How the slots of those days went: "26 given, 1 part dose, 1 skipped, 0 not
// recorded" (slots not yet due are left out).
QString tally_text(const QList<DayLog>& days);
// The dose given in the morning (or once-daily) slot of `day`, if one was.
std::optional<Injection> morning_dose(const storage::Profile& profile, const QList<Injection>& log,
                                      const QDate& day);

// A curve day's marks of feed and injection, (minute of the day, label): a
// slot's recorded injection that day where there is one ("injected 07:34"),
// the profile's time otherwise ("fed 07:30").
QList<QPair<int, QString>> curve_marks(const storage::Profile& profile, const QList<Injection>& log,
                                       const QDate& day);

// The guard against a second dose. A record of "given" or "part" at `at`
// for `slot` is stopped by an earlier given or part record of the same slot,
// or by one less than half the time between the two dose times away (six
// hours for twelve hours apart; twelve hours once daily). `replacing` is the
// stored row the new record replaces, which doesn't count. Returns the
// record that stops it, the nearest in time.
std::optional<Injection> second_dose(const storage::Profile& profile, const QList<Injection>& log,
                                     const DaySlot& slot, Outcome outcome, const QDateTime& at,
                                     const std::optional<storage::Record>& replacing);
// Half the time between the dose times, in milliseconds.
qint64 guard_window_ms(const storage::Profile& profile);
// The warning for that record, its day worded from `today`: "Already given
// today at 07:34 by Sam (4.5 units). Giving insulin twice …".
QString second_dose_warning(const Injection& earlier, const QDate& today);

// Milliseconds from `now` to the start of the next minute of the clock.
int msecs_to_next_minute(const QDateTime& now);

} // namespace injections
