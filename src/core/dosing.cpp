// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/dosing.h"

#include "core/injections.h"
#include "core/numbers.h"
#include "core/present.h"
#include "core/times.h"

#include <QList>

#include <cmath>

namespace dosing {

bool is_twice(const QString& frequency)
{
    return frequency.toLower().contains(QStringLiteral("twice"));
}

std::optional<QDateTime> next_dose_dt(const storage::Profile& profile,
                                      const std::optional<QDateTime>& now)
{
    // Dose times are wall-clock times on their day, so a clock change moves
    // no dose; the time until one is counted in real time.
    if (const auto next = injections::slot_after(profile, now.value_or(present::now())))
        return next->due();
    return std::nullopt;
}

std::optional<QPair<QString, QString>> parts(const storage::Profile& profile,
                                             const std::optional<QDateTime>& now_arg)
{
    const QDateTime now = now_arg.value_or(present::now());
    const auto next = next_dose_dt(profile, now);
    if (!next)
        return std::nullopt;
    QString when = next->time().toString(QStringLiteral("HH:mm"));
    if (next->date() > now.date())
        when = QStringLiteral("tomorrow ") + when;
    return QPair<QString, QString>(when,
                                   QStringLiteral("in ") + injections::minutes_text(now.msecsTo(*next) / 60000));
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
