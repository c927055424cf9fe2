// SPDX-License-Identifier: GPL-3.0-or-later
// The injection log: its rows read, indexed by date and kept until the file
// changes, and the record of a slot.
#include "core/injections.h"
#include "core/injections_parts.h"

#include "core/dates.h"
#include "core/dose_clock.h"
#include "core/times.h"
#include "core/utf8.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace injections {

using namespace parts;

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

} // namespace injections
