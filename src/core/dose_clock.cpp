// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/dose_clock.h"

#include "core/present.h"

#include <QHash>
#include <QTimeZone>

#include <mutex>

namespace dose_clock {

namespace {

constexpr qint64 DAY_MS = 24LL * 3600 * 1000;
// The Julian day of 1970-01-01.
constexpr qint64 EPOCH_DAY = 2440588;

// Milliseconds since the epoch of `day` at `time` read as UTC.
qint64 as_utc(const QDate& day, const QTime& time)
{
    return (day.toJulianDay() - EPOCH_DAY) * DAY_MS + time.msecsSinceStartOfDay();
}

const QTimeZone& zone()
{
    static const QTimeZone z = QTimeZone::systemTimeZone();
    return z;
}

int offset_at(qint64 utc_ms)
{
    return zone().offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utc_ms, Qt::UTC));
}

// A day's offsets from UTC (seconds): in force a day before it starts and
// a day after it ends. Equal on every day but those near a clock change.
struct DayOffsets {
    int before = 0;
    int after = 0;
};
DayOffsets offsets_known(const QDate& day);

DayOffsets offsets_of(const QDate& day)
{
    // Calls come for a few days at a time: a small table of the latest
    // days answers them without the lock.
    struct Entry {
        qint64 key = 0;
        DayOffsets offsets;
    };
    thread_local Entry recent[16];
    const qint64 key = day.toJulianDay();
    Entry& e = recent[quint64(key) % 16];
    if (e.key != key || key == 0) {
        e.offsets = offsets_known(day);
        e.key = key;
    }
    return e.offsets;
}

DayOffsets offsets_known(const QDate& day)
{
    static std::mutex lock;
    static QHash<qint64, DayOffsets> known;
    const qint64 key = day.toJulianDay();
    {
        const std::lock_guard<std::mutex> hold(lock);
        const auto it = known.constFind(key);
        if (it != known.constEnd())
            return *it;
    }
    const qint64 start = as_utc(day, QTime(0, 0));
    const DayOffsets found{offset_at(start - DAY_MS), offset_at(start + 2 * DAY_MS)};
    const std::lock_guard<std::mutex> hold(lock);
    known.insert(key, found);
    return found;
}

} // namespace

qint64 ms_at(const QDate& day, const QTime& time)
{
    // The wall-clock reading as if it were UTC, then taken back by the
    // offset that makes it a real moment of the local zone.
    const qint64 wall = as_utc(day, time);
    const DayOffsets o = offsets_of(day);
    if (o.before == o.after)
        return wall - qint64(o.before) * 1000;
    const qint64 first = wall - qint64(o.before) * 1000;
    const qint64 second = wall - qint64(o.after) * 1000;
    const bool first_real = offset_at(first) == o.before;
    const bool second_real = offset_at(second) == o.after;
    if (first_real && second_real)
        return std::min(first, second);  // twice on the day: the first
    if (first_real)
        return first;
    if (second_real)
        return second;
    return first;  // skipped by the day: read with the offset before the change
}

QDateTime at(const QDate& day, const QTime& time)
{
    return from_ms(ms_at(day, time));
}

QDateTime from_ms(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, zone());
}

QDateTime local(const QDateTime& moment)
{
    return moment.toTimeZone(zone());
}

qint64 ms(const QDateTime& moment)
{
    return moment.toMSecsSinceEpoch();
}

QDateTime now()
{
    return local(present::now());
}

} // namespace dose_clock
