// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/times.h"

#include "core/numbers.h"
#include "core/utf8.h"

#include <QStringList>
#include <limits>

namespace times {

std::optional<std::pair<long long, long long>> hours_minutes(const QString& text)
{
    const QStringList pieces = text.split(QLatin1Char(':'));
    if (pieces.size() != 2)
        return std::nullopt;
    const std::optional<long long> h = num::parse_int(pieces.at(0));
    const std::optional<long long> m = num::parse_int(pieces.at(1));
    if (!h || !m)
        return std::nullopt;
    return std::pair{*h, *m};
}

std::optional<int> minutes(const QString& text)
{
    const auto hm = hours_minutes(text);
    if (!hm)
        return std::nullopt;
    // Checked before multiplying: a hand-edited hour can be any size.
    constexpr long long most = std::numeric_limits<int>::max();
    constexpr long long least = std::numeric_limits<int>::min();
    const auto [h, m] = *hm;
    if (h > most / 60 || h < least / 60 || m > most || m < least)
        return std::nullopt;
    const long long total = h * 60 + m;
    if (total > most || total < least)
        return std::nullopt;
    return int(total);
}

namespace {

// A time of day in the form every file holds, "07:30", read without
// splitting; `plain` is false for a text of any other form.
template <typename Text>
std::optional<QTime> plain_time(const Text& text, qsizetype size, bool& plain)
{
    const auto digit = [&](qsizetype i) { return int(text[i]) - '0'; };
    const auto is_digit = [&](qsizetype i) { return text[i] >= '0' && text[i] <= '9'; };
    plain = size == 5 && text[2] == ':' && is_digit(0) && is_digit(1) && is_digit(3) && is_digit(4);
    if (!plain)
        return std::nullopt;
    const int h = digit(0) * 10 + digit(1), m = digit(3) * 10 + digit(4);
    if (h > 23 || m > 59)
        return std::nullopt;
    return QTime(h, m);
}

} // namespace

std::optional<QTime> time_of_day(const QString& text)
{
    bool plain = false;
    if (const std::optional<QTime> t = plain_time(text.utf16(), text.size(), plain); plain)
        return t;
    const auto hm = hours_minutes(text);
    if (!hm)
        return std::nullopt;
    const auto [h, m] = *hm;
    if (h < 0 || h > 23 || m < 0 || m > 59)
        return std::nullopt;
    return QTime(int(h), int(m));
}

std::optional<QTime> time_of_day_utf8(QByteArrayView utf8)
{
    // Every byte of a multi-byte character is outside the ASCII range.
    bool plain = false;
    if (const std::optional<QTime> t = plain_time(utf8.data(), utf8.size(), plain); plain)
        return t;
    return time_of_day(utf8_field_text(utf8));
}

QTime typed(const QString& raw)
{
    const QTime midnight(0, 0);
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return midnight;

    long long hour = 0;
    long long minute = 0;
    if (text.contains(QLatin1Char(':'))) {
        const QStringList pieces = text.split(QLatin1Char(':'));
        const auto h = num::parse_int(pieces.at(0));
        if (!h)
            return midnight;
        hour = *h;
        if (!pieces.at(1).isEmpty()) {  // only a piece with nothing in it means 0
            const auto m = num::parse_int(pieces.at(1));
            if (!m)
                return midnight;
            minute = *m;
        }
    } else {
        QString digits;
        for (const QChar c : text)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits += c;
        if (digits.isEmpty())
            return midnight;
        bool ok = true;
        if (digits.size() <= 2) {
            hour = digits.toLongLong(&ok);
        } else {
            hour = digits.left(digits.size() - 2).toLongLong(&ok);
            minute = digits.right(2).toLongLong();
        }
        if (!ok)
            return midnight;  // far too many digits for an hour
    }
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return midnight;
    return QTime(static_cast<int>(hour), static_cast<int>(minute));
}

QString span_words(long long minutes)
{
    const long long h = minutes / 60, m = minutes % 60;
    if (h == 0)
        return QStringLiteral("%1 m").arg(m);
    return m == 0 ? QStringLiteral("%1 h").arg(h) : QStringLiteral("%1 h %2 m").arg(h).arg(m);
}

} // namespace times
