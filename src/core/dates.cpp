#include "core/dates.h"

namespace dates {

const QLocale& english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

std::optional<QDate> parse_iso(const QString& text)
{
    // Exactly four, two and two ASCII digits between two hyphens.
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return std::nullopt;
    int part[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k) {
        for (int i = starts[k]; i < starts[k] + lengths[k]; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            part[k] = part[k] * 10 + (c - u'0');
        }
    }
    const QDate d(part[0], part[1], part[2]);
    if (!d.isValid())
        return std::nullopt;
    return d;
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

QString iso(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace dates
