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
    return english().toString(d, pattern);
}

QString iso(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace dates
