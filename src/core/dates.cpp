// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/dates.h"

#include <QRegularExpression>

namespace dates {

const QLocale& english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

namespace {
struct Parts {
    int year, month, day;
};

// The day of a strict ISO date in text[0] to text[size - 1]: exactly four,
// two and two ASCII digits between two hyphens, naming a real calendar day.
template <typename Text>
std::optional<Parts> iso_parts(const Text& text, qsizetype size)
{
    if (size != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int part[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k) {
        for (int i = starts[k]; i < starts[k] + lengths[k]; ++i) {
            const char16_t c = text[i];
            if (c < u'0' || c > u'9')
                return std::nullopt;
            part[k] = part[k] * 10 + (c - u'0');
        }
    }
    const auto [y, m, d] = part;
    // The Gregorian calendar, as QDate keeps it (it has no year 0).
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > days[m - 1] + (m == 2 && leap))
        return std::nullopt;
    return Parts{y, m, d};
}

std::optional<QDate> date_of(const std::optional<Parts>& parts)
{
    if (!parts)
        return std::nullopt;
    return QDate(parts->year, parts->month, parts->day);
}
} // namespace

std::optional<QDate> parse_iso(const QString& text)
{
    return date_of(iso_parts(text.utf16(), text.size()));
}

std::optional<QDate> parse_iso(QStringView text)
{
    return date_of(iso_parts(text.utf16(), text.size()));
}

// Every byte of a multi-byte character is outside the ASCII range.
std::optional<QDate> parse_iso_utf8(QByteArrayView utf8)
{
    return date_of(iso_parts(utf8.data(), utf8.size()));
}

bool is_iso_utf8(QByteArrayView utf8)
{
    return iso_parts(utf8.data(), utf8.size()).has_value();
}

QString format(const QDate& d, const QString& pattern)
{
    // The two patterns that label lists and charts of years of records are
    // put together by hand: the locale reads the pattern anew on every call.
    static const QStringList months = [] {
        QStringList names;
        for (int m = 1; m <= 12; ++m)
            names << english().monthName(m, QLocale::ShortFormat);
        return names;
    }();
    if (d.isValid() && d.year() >= 1000 && d.year() <= 9999) {
        if (pattern == QLatin1String("d MMM yyyy"))
            return QString::number(d.day()) + QLatin1Char(' ') + months.at(d.month() - 1)
                   + QLatin1Char(' ') + QString::number(d.year());
        if (pattern == QLatin1String("d MMM"))
            return QString::number(d.day()) + QLatin1Char(' ') + months.at(d.month() - 1);
    }
    return english().toString(d, pattern);
}

QString day_month(const QString& iso_text)
{
    const std::optional<QDate> d = parse_iso(iso_text);
    return d ? format(*d, QStringLiteral("d MMM")) : iso_text;
}

QString day_month_year(const QString& iso_text)
{
    const std::optional<QDate> d = parse_iso(iso_text);
    return d ? format(*d, QStringLiteral("d MMM yyyy")) : iso_text;
}

QString span(const QDate& first, const QDate& last)
{
    const QString a = format(first, QStringLiteral("d MMM yyyy"));
    return first == last ? a : a + QStringLiteral(" to ") + format(last, QStringLiteral("d MMM yyyy"));
}

QString iso(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace dates

namespace dates {

std::optional<QDate> typed(const QString& text)
{
    static const QRegularExpression numeric(
        QStringLiteral("^\\s*(\\d{1,2})\\s*([/.\\-])\\s*(\\d{1,2})\\s*\\2\\s*(\\d{2}|\\d{4})\\s*$"));
    static const QRegularExpression named(
        QStringLiteral("^\\s*(\\d{1,2})\\s+([A-Za-z]{3,9})\\.?,?\\s+(\\d{4})\\s*$"));
    int day = 0;
    int month = 0;
    int year = 0;
    if (const QRegularExpressionMatch m = numeric.match(text); m.hasMatch()) {
        day = m.captured(1).toInt();
        month = m.captured(3).toInt();
        year = m.captured(4).toInt();
        if (m.captured(4).size() == 2)
            year += 2000;
    } else if (const QRegularExpressionMatch n = named.match(text); n.hasMatch()) {
        const QString name = n.captured(2).toLower();
        const QLocale english = dates::english();
        for (int i = 1; i <= 12 && month == 0; ++i) {
            const QString full = english.monthName(i, QLocale::LongFormat).toLower();
            if (name == full || (name.size() >= 3 && full.startsWith(name))
                || name == english.monthName(i, QLocale::ShortFormat).toLower())
                month = i;
        }
        if (month == 0)
            return std::nullopt;
        day = n.captured(1).toInt();
        year = n.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    const QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

} // namespace dates
