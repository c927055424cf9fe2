// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/clock_watch.h"

#include "core/present.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <cstdlib>
#include <ctime>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace clock_watch {

namespace {

// A move smaller than this is the clock being trimmed, not set.
constexpr qint64 MOVE_MS = 2 * 60 * 1000;
// How many eras are kept; the oldest after the first are dropped.
constexpr qsizetype KEPT_ERAS = 32;

struct Era {
    qint64 from_steady;  // steady time the era was first seen
    qint64 skew;         // wall ms minus steady ms during the era
};

struct State {
    QMutex mutex;
    qint64 pinned = -1;
    QList<Era> eras;  // oldest first; empty until first observed
};

State& state()
{
    static State s;
    return s;
}

qint64 raw_steady(const State& s)
{
    if (s.pinned >= 0)
        return s.pinned;
#ifdef Q_OS_WIN
    return qint64(GetTickCount64());
#else
    timespec t{};
#ifdef CLOCK_BOOTTIME
    clock_gettime(CLOCK_BOOTTIME, &t);  // runs on while the computer sleeps
#else
    clock_gettime(CLOCK_MONOTONIC, &t);
#endif
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
#endif
}

void note_locked(State& s, qint64 wall_ms)
{
    // A test that pins the wall clock moves it at will; unless it pins this
    // clock too, there is nothing to compare.
    if (present::pinned() && s.pinned < 0)
        return;
    const qint64 steady = raw_steady(s);
    const qint64 skew = wall_ms - steady;
    if (s.eras.isEmpty() || std::llabs(skew - s.eras.last().skew) > MOVE_MS) {
        s.eras.append({steady, skew});
        if (s.eras.size() > KEPT_ERAS)
            s.eras.remove(1);
    }
}

// The era a wall moment belongs to: the newest era whose clock showed it,
// else the first era whose clock went past it (a moment typed in the hours a
// move skipped, or written before the program started), else the last.
qsizetype era_of(const State& s, qint64 wall_ms)
{
    const qint64 now = raw_steady(s);
    const auto until = [&](qsizetype k) {
        return (k + 1 < s.eras.size() ? s.eras.at(k + 1).from_steady : now) + s.eras.at(k).skew;
    };
    for (qsizetype k = s.eras.size() - 1; k >= 0; --k) {
        const qint64 from = s.eras.at(k).from_steady + s.eras.at(k).skew;
        if (wall_ms >= from - MOVE_MS && wall_ms <= until(k) + MOVE_MS)
            return k;
    }
    for (qsizetype k = 0; k < s.eras.size(); ++k)
        if (wall_ms <= until(k))
            return k;
    return s.eras.size() - 1;
}

} // namespace

qint64 steady_ms()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return raw_steady(s);
}

void pin_steady(qint64 ms)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.pinned = ms;
}

void note(qint64 wall_ms)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    note_locked(s, wall_ms);
}

void observe()
{
    // Reading the present notes it.
    (void)present::now();
}

void reset()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.eras.clear();
}

qint64 unjumped_ms(qint64 wall_ms)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.eras.size() < 2)
        return wall_ms;
    return wall_ms - (s.eras.at(era_of(s, wall_ms)).skew - s.eras.first().skew);
}

qint64 moved_since_ms(qint64 wall_ms)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.eras.size() < 2)
        return 0;
    return s.eras.last().skew - s.eras.at(era_of(s, wall_ms)).skew;
}

QString span_text(qint64 ms)
{
    const qint64 minutes = (std::llabs(ms) + 30000) / 60000;
    const auto part = [](qint64 n, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    constexpr qint64 DAY = 24 * 60;
    const qint64 off_day = minutes % DAY;
    if (minutes >= DAY && (off_day <= 30 || off_day >= DAY - 30))
        return part((minutes + 30) / DAY, "day", "days");
    if (minutes >= 60) {
        QString text = part(minutes / 60, "hour", "hours");
        if (minutes % 60)
            text += QLatin1Char(' ') + part(minutes % 60, "minute", "minutes");
        return text;
    }
    return part(minutes, "minute", "minutes");
}

} // namespace clock_watch
