// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The injection log worked out against the profile's dose times: the slots
// of a day, which slot an injection belongs to, the state of the day for the
// header chip and the Home card, and the guard against a second dose.
//
// Slot times are wall-clock times on their day, turned into moments by the
// dose clock (core/dose_clock.h); every duration (how late, how long until,
// how long since) is real time, so a clock change moves no dose and makes no
// count an hour wrong.
//
// Every row is a record of its own: a dose recorded twice for one slot stays
// two rows, and the day shows the second as a second dose. Only a
// correction, which names the row it changes, replaces a row.

#include "core/storage.h"
#include "core/sync/presence.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QTime>
#include <memory>
#include <optional>

namespace injections {

enum class Slot { Morning, Evening, Daily };
enum class Outcome { Given, Part, Skipped };

// The stored words: "morning", "evening", "daily"; "given", "part", "skipped".
QString slot_key(Slot slot);
std::optional<Slot> slot_from_key(QStringView key);
QString outcome_key(Outcome outcome);
std::optional<Outcome> outcome_from_key(QStringView key);
// "Morning", "Evening", "Daily".
QString slot_label(Slot slot);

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
    // The moment the slot is due, by the dose clock.
    qint64 due_ms() const;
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
// The slots a dose can be recorded for at `now`: the slot nearest now first,
// then every other slot due in the 36 hours before now, the latest first.
QList<DaySlot> recordable_slots(const storage::Profile& profile, const QDateTime& now);
// The moment a time typed for `slot` stands for: that time on the slot's day,
// or on the day before or after when that is nearer the slot's due moment
// (an evening dose given at 00:20 is the next day's 00:20).
QDateTime moment_for(const DaySlot& slot, const QTime& time);

// One row of injections.csv that could be read: a date, an "H:M" time, a slot
// and an outcome the program knows. `row` is the row as stored. A skipped
// dose keeps its reason on the first line of the note column and the owner's
// note on the lines after it.
struct Injection {
    QDate date;
    QTime time;
    Slot slot = Slot::Morning;
    Outcome outcome = Outcome::Given;
    QString units, by, note;
    QString reason;  // why a dose was skipped
    storage::Record row;
    qint64 at_ms() const;
    QDateTime at() const;
    bool counts_as_dose() const { return outcome != Outcome::Skipped; }
};
// The rows that can be read, in stored order; the others are left out.
QList<Injection> readable(const QList<storage::Record>& rows);
// The note column of a row: for a skipped dose its reason, then the note on
// a line of its own when there is one.
QString note_column(Outcome outcome, const QString& reason, const QString& note);

// The log read once, against the profile's dose times: its readable rows in
// stored order, each with the slot it belongs to, and an index by date so a
// slot's records are found among the rows of its own day and the days either
// side.
class Log {
public:
    Log() = default;
    Log(const storage::Profile& profile, const QList<storage::Record>& rows);
    Log(const storage::Profile& profile, QList<Injection> rows);

    const QList<Injection>& rows() const { return rows_; }
    bool isEmpty() const { return rows_.isEmpty(); }
    // Every record of a slot, in time order (stored order for one moment).
    QList<Injection> records_of(const DaySlot& slot) const;
    // The slot a row belongs to (the index of rows()).
    std::optional<DaySlot> slot_of(qsizetype index) const { return belongs_.value(index); }

private:
    // The rows with a date from `from` to `to`, as indexes into rows_.
    QList<qsizetype> dated(const QDate& from, const QDate& to) const;
    QList<Injection> rows_;
    QList<std::optional<DaySlot>> belongs_;  // the slot of each row
    QList<qsizetype> by_date_;                // rows_ indexes in date order
};

// The log in the data folder, read once and kept until the file changes on
// disk or the profile's dose times do. Throws storage::StorageError as a load
// does.
std::shared_ptr<const Log> stored_log(const storage::Profile& profile);
// The log as far as the slots of the days from `first` to `last` (absent: to
// any day to come) need it: the rows dated from the day before `first` to
// the day after `last`, wherever they stand in the file, and only they made
// into rows. Every question about those slots (records_of, record_for,
// slot_state, curve_marks) has the answer the whole log gives; its rows()
// are those rows only, so the guard (second_dose) and what looks over
// rows() take the whole log. A kept whole log serves as it is. Throws
// storage::StorageError as a load does.
std::shared_ptr<const Log> log_for_days(const storage::Profile& profile, const QDate& first,
                                        const std::optional<QDate>& last);
// The log as far as the dose day at `now` needs it: the chip, Home's dose
// card and day (day_state, next_dose) and the reminders (next_reminder) give
// with it what they give with the whole log.
std::shared_ptr<const Log> log_near(const storage::Profile& profile, const QDateTime& now);

// The record of a slot: its first given or part dose, else its last row.
std::optional<Injection> record_for(const Log& log, const DaySlot& slot);

// "4.5 units", "1 unit"; the text as stored when it isn't a number.
QString units_text(const QString& units);
// "2h 5m", "35m", "0m" for a count of whole minutes.
QString minutes_text(qint64 minutes);
// "25 min", "1 h 42 min" for a count of whole minutes.
QString late_text(qint64 minutes);
// Who gave it, as shown: the name, or "who: not said" for a blank.
QString who_text(const Injection& record);

// The state of the dose day: the day of the slot nearest now, its slots in
// time order with their records, and the chip's words for it.
struct SlotState {
    DaySlot slot;
    std::optional<Injection> record;  // record_for the slot
    QList<Injection> more;            // the slot's other rows, in time order
    bool passed = false;   // its time has come
    bool current = false;  // the slot nearest now
    // Doses given (in full or in part) beyond the first.
    int second_doses() const;
};
enum class ChipKind { NoTimes, Upcoming, Late, Recorded };
struct DayState {
    QDate day;
    QList<SlotState> entries;
    ChipKind kind = ChipKind::NoTimes;
    QString chip;
};
DayState day_state(const storage::Profile& profile, const Log& log,
                   const std::optional<QDateTime>& now = std::nullopt);
// The state of one slot at `now`.
SlotState slot_state(const Log& log, const DaySlot& slot, const QDateTime& now);
// The Home card's line for a slot, e.g. "Morning · 07:30 — given at 07:34 by
// Sam, 4.5 units", at the moment `now`; a second dose on a line of its own.
QString slot_line(const SlotState& state, const QDateTime& now);

// The "Next dose due" card: the dose due now or overdue first ("Evening
// 19:30 — due now", "Evening 19:30 — 25 min late, not recorded") with the
// next one under it, else the next dose and how long until it.
struct NextDose {
    QString value;
    QString sub;
    bool late = false;  // a dose is due now or overdue
};
std::optional<NextDose> next_dose(const storage::Profile& profile, const Log& log,
                                  const QDateTime& now);

// The log of each day from `from` to `to` for the vet report: its slots with
// their records. A slot not yet due at `now` is neither recorded nor missed.
struct DayLog {
    QDate day;
    QList<SlotState> entries;
};
QList<DayLog> log_days(const storage::Profile& profile, const Log& log, const QDate& from,
                       const QDate& to, const QDateTime& now);
// A slot as the report lists it: "Morning: given 07:34, 4.5 units, Sam",
// "Evening: skipped 19:40, Alex — not eating", "Evening: not recorded",
// "Evening: not due yet"; a dose given half an hour or more from its time
// says how far ("given 21:12 (1 h 42 m after the time)"); a second dose
// after it ("; second dose given 19:36, 4.5 units, Tom").
QString report_entry(const SlotState& state);
// How many slots of those days were given, given in part, skipped, and
// passed with no record (slots not yet due are left out), and how many doses
// were recorded for a slot that already had one.
struct Tally {
    int given = 0, part = 0, skipped = 0, not_recorded = 0, second = 0;
    bool operator==(const Tally&) const = default;
};
Tally tally(const QList<DayLog>& days);
// How the slots of those days went: "26 given, 1 part dose, 1 skipped, 0 not
// recorded" (slots not yet due are left out), and ", 1 second dose" when a
// slot was given twice.
QString tally_text(const QList<DayLog>& days);
// The dose given in the morning (or once-daily) slot of `day`, if one was.
std::optional<Injection> morning_dose(const storage::Profile& profile, const Log& log,
                                      const QDate& day);

// The moment of a curve day's injection: the morning (or once-daily) dose
// given that day, else that slot's time, else midday.
QDateTime curve_injection(const storage::Profile& profile, const Log& log, const QDate& day);

// A curve day's marks of feed and injection, (minute of the day, label): a
// slot's recorded injection that day where there is one ("injected 07:34"),
// the profile's time otherwise ("fed 07:30").
QList<QPair<int, QString>> curve_marks(const storage::Profile& profile, const Log& log,
                                       const QDate& day);

// The guard against a second dose. A record of "given" or "part" at `at`
// for `slot` is stopped by an earlier given or part record of the same slot,
// or by one less than half the time between the two dose times away (six
// hours for twelve hours apart; twelve hours once daily). `replacing` is the
// stored row a correction replaces, which doesn't count. Returns the record
// that stops it, the nearest in time.
std::optional<Injection> second_dose(const storage::Profile& profile, const Log& log,
                                     const DaySlot& slot, Outcome outcome, const QDateTime& at,
                                     const std::optional<storage::Record>& replacing);
// Half the time between the dose times, in milliseconds.
qint64 guard_window_ms(const storage::Profile& profile);
// The warning for that record, its day worded from `today`: "Already given
// today at 07:34 by Sam (4.5 units). Giving insulin twice …".
QString second_dose_warning(const Injection& earlier, const QDate& today);
// What the guard hears from the other computers sharing the folder
// (shared_care::others_now()):
// - the first, open and heard from within shared_care::RECENT_SECONDS, whose
//   injection dialog is recording `slot` (the same slot of the same day);
std::optional<shared_care::Seen> recording_elsewhere(const QList<shared_care::Seen>& others,
                                                     const DaySlot& slot);
// - those whose last word was "open" but is older than the sync allowance
//   (shared_care::SYNC_ALLOWANCE_SECONDS) and no older than NOT_HEARD_MATTERS_S:
//   a dose may have been recorded there that hasn't arrived yet.
inline constexpr qint64 NOT_HEARD_MATTERS_S = 12LL * 3600;
QList<shared_care::Seen> not_heard_from(const QList<shared_care::Seen>& others);
// "The evening dose is being recorded on laptop-A (started at 19:34). Check
// with whoever is there before giving." Times are local, worded from `now`'s
// day ("4 Jan 23:58" for another day).
QString recording_elsewhere_warning(const shared_care::Seen& other, const QDateTime& now);
// "Not heard from laptop-A since 19:20 — check with whoever is there before giving"
QString not_heard_warning(const shared_care::Seen& other, const QDateTime& now);
// Everything the guard says before a record of `outcome` for `slot`: the
// earlier dose that stops it (second_dose, unless the owner was told of it
// already), the dose being recorded on another computer, and the computers
// not heard from, in one box with the advice once; nothing for a skip, or
// when there is nothing to say.
struct GuardWords {
    QString title;
    QString text;
};
std::optional<GuardWords> guard_words(const std::optional<Injection>& earlier,
                                      const QList<shared_care::Seen>& others, const DaySlot& slot,
                                      Outcome outcome, const QDateTime& now);
// Said before the dialog opens for a slot that has a record already: "The
// evening dose was recorded at 19:34 by Mrs Patel."
QString already_recorded(const SlotState& state);
// The title of a correction: "Change the record of 19:34 by Mrs Patel".
QString correction_title(const Injection& record);

// Milliseconds from `now` to the start of the next minute of the clock.
int msecs_to_next_minute(const QDateTime& now);

} // namespace injections
