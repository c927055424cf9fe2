// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/clock.h"

#include <QDateTime>
#include <algorithm>

namespace shared_care {

namespace {

// Clamping keeps the time between 0 and MAX_CLOCK_MS, so it fits the 15 digits to_text pads to; a
// longer number would shift the dashes that is_clock_text looks for.
qint64 wall_clock(std::optional<qint64> now_ms)
{
    return std::clamp<qint64>(now_ms ? *now_ms : QDateTime::currentMSecsSinceEpoch(), 0,
                              MAX_CLOCK_MS);
}

// The value after (ms, counter): one more on the counter, or the next
// millisecond when the counter is full.
ClockValue after(qint64 ms, int counter, const QString& computer)
{
    if (counter < MAX_COUNTER)
        return {ms, counter + 1, computer};
    return {std::min(ms + 1, MAX_CLOCK_MS), 0, computer};
}

// Wider than is_computer_id, which stops at f: any lower-case letter passes here, but no capitals.
bool is_id_char(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// Compares with ASCII digits, since QChar::isDigit would also take digits of other scripts. An
// empty view passes, so callers hand in slices of fixed width.
bool all_digits(QStringView s)
{
    return std::all_of(s.begin(), s.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// With 15 and 4 digits the counter starts at 16 and the computer at 21.
constexpr qsizetype COUNTER_AT = CLOCK_MS_DIGITS + 1;
constexpr qsizetype COMPUTER_AT = COUNTER_AT + CLOCK_COUNTER_DIGITS + 1;

} // namespace

bool clock_before(const ClockValue& a, const ClockValue& b)
{
    if (a.ms != b.ms)
        return a.ms < b.ms;
    if (a.counter != b.counter)
        return a.counter < b.counter;
    // Two computers can reach the same time and counter; comparing ids still puts their changes in
    // one order everywhere.
    return a.computer < b.computer;
}

bool operator==(const ClockValue& a, const ClockValue& b)
{
    return a.ms == b.ms && a.counter == b.counter && a.computer == b.computer;
}

QString to_text(const ClockValue& v)
{
    // The zero padding is what lets texts compare as values do: unpadded, "10" would sort before
    // "9".
    return QStringLiteral("%1-%2-%3")
        .arg(v.ms, CLOCK_MS_DIGITS, 10, QLatin1Char('0'))
        .arg(v.counter, CLOCK_COUNTER_DIGITS, 10, QLatin1Char('0'))
        .arg(v.computer);
}

bool is_clock_text(QStringView text)
{
    // The size is tested first, so both at() calls stay inside the text; it also demands at least
    // one character of computer id.
    if (text.size() <= COMPUTER_AT || text.at(CLOCK_MS_DIGITS) != QLatin1Char('-')
        || text.at(COMPUTER_AT - 1) != QLatin1Char('-'))
        return false;
    const QStringView computer = text.mid(COMPUTER_AT);
    return all_digits(text.first(CLOCK_MS_DIGITS))
        && all_digits(text.mid(COUNTER_AT, CLOCK_COUNTER_DIGITS))
        && std::all_of(computer.begin(), computer.end(), is_id_char);
}

bool is_clock_text(QByteArrayView text)
{
    // The stored form is ASCII: any other byte makes it no clock text.
    if (text.size() <= COMPUTER_AT || text.size() > 64)
        return false;
    // A buffer on the stack spares an allocation for each value checked; the limit of 64 above
    // keeps the loop inside it.
    QChar chars[64];
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (uchar(text[i]) >= 0x80)
            return false;
        chars[i] = QLatin1Char(text[i]);
    }
    return is_clock_text(QStringView(chars, text.size()));
}

std::optional<ClockValue> clock_from_text(QStringView text)
{
    if (!is_clock_text(text))
        return std::nullopt;
    // Neither conversion can fail after the check: 15 digits fit a qint64 and 4 fit an int.
    return ClockValue{text.first(CLOCK_MS_DIGITS).toLongLong(),
                      text.mid(COUNTER_AT, CLOCK_COUNTER_DIGITS).toInt(),
                      text.mid(COMPUTER_AT).toString()};
}

ClockValue clock_tick(const ClockValue& last, const QString& computer, std::optional<qint64> now_ms)
{
    const qint64 now = wall_clock(now_ms);
    // Only a strictly later time restarts the counter. After {1000, 3}, a clock at 1001 gives
    // {1001, 0}, while 1000 or 990 gives {1000, 4}.
    if (now > last.ms)
        return {now, 0, computer};
    return after(last.ms, last.counter, computer);
}

ClockValue clock_receive(const ClockValue& last, const ClockValue& seen, const QString& computer,
                         std::optional<qint64> now_ms)
{
    const qint64 now = wall_clock(now_ms);
    const qint64 ms = std::max({last.ms, seen.ms, now});
    if (ms == now && ms > last.ms && ms > seen.ms)
        return {ms, 0, computer};
    // The -1 never reaches after(): from here on, ms equals last.ms, seen.ms or both. On a tie the
    // higher counter counts: last {1000, 3} and seen {1000, 7} with the clock at 990 give {1000,
    // 8}.
    int counter = -1;
    if (ms == last.ms)
        counter = last.counter;
    if (ms == seen.ms)
        counter = std::max(counter, seen.counter);
    return after(ms, counter, computer);
}

} // namespace shared_care
