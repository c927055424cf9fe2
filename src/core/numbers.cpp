// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/numbers.h"

#include "core/utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace num {

namespace {

QString chars(const char* first, const char* last)
{
    return QString::fromLatin1(first, static_cast<qsizetype>(last - first));
}

// "-0", "-0.0" and the like read as 0 to an owner.
QString drop_negative_zero(QString text)
{
    if (text.startsWith(QLatin1Char('-'))) {
        bool all_zero = true;
        for (qsizetype i = 1; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c != QLatin1Char('0') && c != QLatin1Char('.')) {
                all_zero = false;
                break;
            }
        }
        if (all_zero)
            text.remove(0, 1);
    }
    return text;
}

} // namespace

QString fixed(double x, int decimals)
{
    if (!std::isfinite(x))
        return QString::number(x);
    char buf[512];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    if (res.ec != std::errc())
        return QString::number(x, 'f', decimals);
    return drop_negative_zero(chars(buf, res.ptr));
}

QString shortest(double x)
{
    if (!std::isfinite(x))
        return QString::number(x);
    if (x == 0.0)
        return QStringLiteral("0");
    char buf[64];
    // Plain decimal notation, never an exponent, as a spreadsheet expects.
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    if (res.ec != std::errc())
        return QString::number(x, 'g', 17);
    return chars(buf, res.ptr);
}

QString shortest_min1(double x)
{
    QString text = shortest(x);
    if (std::isfinite(x) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString general(double x)
{
    if (!std::isfinite(x))
        return QString::number(x);
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 6);
    if (res.ec != std::errc())
        return QString::number(x, 'g', 6);
    return drop_negative_zero(chars(buf, res.ptr));
}

namespace {
// The number of a trimmed text of single bytes: "+" allowed first, finite.
std::optional<double> parse_trimmed(const char* first, const char* last)
{
    if (first == last)
        return std::nullopt;
    if (*first == '+')
        ++first;
    double value = 0;
    const auto res = std::from_chars(first, last, value);
    if (res.ec != std::errc() || res.ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}
} // namespace

std::optional<double> parse(const QString& text)
{
    const QString t = text.trimmed();
    const QByteArray bytes = t.toLatin1();
    if (bytes.size() != t.size())
        return std::nullopt;  // not plain ASCII digits
    return parse_trimmed(bytes.constData(), bytes.constData() + bytes.size());
}

std::optional<double> parse_utf8(QByteArrayView utf8)
{
    const char* first = utf8.data();
    const char* last = first + utf8.size();
    if (std::any_of(first, last, [](char c) { return uchar(c) >= 0x80; })) {
        // Other scripts' blanks are trimmed too; a U+FEFF at the start stays.
        return parse(utf8_field_text(utf8));
    }
    // The blanks trimmed off an ASCII text.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (first < last && blank(*first))
        ++first;
    while (last > first && blank(last[-1]))
        --last;
    return parse_trimmed(first, last);
}

double parse_or(const QString& text, double fallback)
{
    return parse(text).value_or(fallback);
}

std::optional<long long> parse_int(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QByteArray bytes = t.toLatin1();
    if (bytes.size() != t.size())
        return std::nullopt;
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    if (*first == '+')
        ++first;
    long long value = 0;
    const auto res = std::from_chars(first, last, value);
    if (res.ec != std::errc() || res.ptr != last)
        return std::nullopt;
    return value;
}

QString whole(long long n)
{
    QString digits = QString::number(n < 0 ? -(unsigned long long)(n) : (unsigned long long)(n));
    if (digits.size() > 4)
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

QString counted(long long n, const QString& one, const QString& many)
{
    const QString noun = n == 1 ? one : many.isEmpty() ? one + QLatin1Char('s') : many;
    return whole(n) + QLatin1Char(' ') + noun;
}

} // namespace num
