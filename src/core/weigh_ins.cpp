// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/weigh_ins.h"

#include "core/dates.h"
#include "core/numbers.h"

#include <algorithm>

namespace weigh_ins {

QList<QPair<QDate, double>> dated(const QList<QPair<QString, double>>& stored)
{
    QList<QPair<QDate, double>> out;
    for (const auto& [text, kg] : stored)
        if (const std::optional<QDate> d = dates::parse_iso(text))
            out.append({*d, kg});
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

std::optional<QDate> range_cutoff(const QString& choice, const QDate& today)
{
    if (choice == QLatin1String("Last 12 months"))
        return today.addMonths(-12);
    if (choice == QLatin1String("Last 6 months"))
        return today.addMonths(-6);
    if (choice == QLatin1String("Last 3 months"))
        return today.addMonths(-3);
    return std::nullopt;
}

QPair<QString, QString> latest_text(const std::optional<QPair<QDate, double>>& newest,
                                    const QString& profile_weight)
{
    if (newest)
        return {num::fixed(newest->second, 1) + QStringLiteral(" kg"),
                dates::format(newest->first, QStringLiteral("dd MMM"))};
    if (const std::optional<double> kg = num::parse(profile_weight.trimmed()); kg && *kg > 0)
        return {num::fixed(*kg, 1) + QStringLiteral(" kg"), QStringLiteral("(from the profile)")};
    return {QStringLiteral("—"), QStringLiteral("no weigh-ins yet")};
}

} // namespace weigh_ins
