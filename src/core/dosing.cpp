#include "core/dosing.h"

#include "core/numbers.h"
#include "core/present.h"
#include "core/times.h"

#include <QList>

#include <cmath>

namespace dosing {

namespace {
// Dose times are wall-clock times: count as a plain local clock without a
// time zone, so a clock change does not shift or remove a dose.
QDateTime wall_clock(const std::optional<QDateTime>& now)
{
    const QDateTime t = now.value_or(present::now());
    return QDateTime(t.date(), t.time(), Qt::UTC);
}
} // namespace

bool is_twice(const QString& frequency)
{
    return frequency.toLower().contains(QStringLiteral("twice"));
}

std::optional<QDateTime> next_dose_dt(const storage::Profile& profile,
                                      const std::optional<QDateTime>& now_arg)
{
    const QDateTime now = wall_clock(now_arg);
    const auto am = times::time_of_day(profile.value(QStringLiteral("time_am")));
    const auto pm = times::time_of_day(profile.value(QStringLiteral("time_pm")));
    const bool twice = is_twice(profile.value(QStringLiteral("frequency")));

    QList<QTime> times;
    if (am)
        times << *am;
    if (pm && (twice || !am))
        times << *pm;
    if (times.isEmpty())
        return std::nullopt;

    std::optional<QDateTime> best;
    for (int day = 0; day < 2; ++day) {
        const QDate date = now.date().addDays(day);
        for (const QTime& t : times) {
            const QDateTime candidate(date, t, Qt::UTC);
            if (candidate > now && (!best || candidate < *best))
                best = candidate;
        }
    }
    return best;
}

std::optional<QPair<QString, QString>> parts(const storage::Profile& profile,
                                             const std::optional<QDateTime>& now_arg)
{
    const QDateTime now = wall_clock(now_arg);
    const auto next = next_dose_dt(profile, now);
    if (!next)
        return std::nullopt;
    const qint64 minutes = std::max<qint64>(0, now.msecsTo(*next) / 60000);
    const qint64 h = minutes / 60;
    const qint64 m = minutes % 60;
    const QString rel = h >= 1 ? QStringLiteral("in %1h %2m").arg(h).arg(m)
                               : QStringLiteral("in %1m").arg(m);
    QString when = next->time().toString(QStringLiteral("HH:mm"));
    if (next->date() > now.date())
        when = QStringLiteral("tomorrow ") + when;
    return QPair<QString, QString>(when, rel);
}

QString chip_text(const storage::Profile& profile, const std::optional<QDateTime>& now)
{
    const auto p = parts(profile, now);
    if (!p)
        return QStringLiteral("Set dose times in My dog");
    return QStringLiteral("Next dose ") + p->first + QString::fromUtf8("  ·  ") + p->second;
}

PartMealDose part_meal_dose(double dose, double fraction, double step)
{
    if (!(dose > 0) || !(fraction > 0))
        return {};
    if (fraction >= 1.0)
        return {dose, dose, false};
    if (!(step > 0))
        step = 0.5;
    const double exact = dose * fraction;
    // A product that lands on a mark can come out a hair below it in binary
    // (never by anything near a measurable amount): let it count as the mark.
    const double give = std::floor(exact / step + 1e-9) * step;
    return {exact, give, give < exact - 1e-9};
}

} // namespace dosing
