// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/daily_check.h"

#include <algorithm>

namespace home {

const QList<ObsItem> OBS_ITEMS = {
    {QStringLiteral("eating"), QStringLiteral("Eating")},
    {QStringLiteral("drinking"), QStringLiteral("Drinking")},
    {QStringLiteral("weeing"), QStringLiteral("Weeing / toilet")},
    {QStringLiteral("energy"), QStringLiteral("Energy & mood")},
};

const QStringList OBS_OPTIONS = {QStringLiteral("Normal"), QStringLiteral("A bit off"),
                                 QStringLiteral("Worse")};

QStringList option_words(const QString& key)
{
    if (key == QLatin1String("drinking") || key == QLatin1String("weeing"))
        return {QStringLiteral("Normal"), QStringLiteral("More than usual"), QStringLiteral("Much more than usual")};
    return OBS_OPTIONS;
}

QString answer_words(const QString& key, const QString& stored)
{
    const qsizetype i = OBS_OPTIONS.indexOf(stored);
    return i < 0 ? stored : option_words(key).at(i);
}

Concern concern_of(const QList<int>& answers)
{
    int worst = 0;
    for (int answer : answers)
        worst = std::max(worst, answer);
    for (int i = 0; i < std::min<qsizetype>(answers.size(), OBS_ITEMS.size()); ++i)
        if (OBS_ITEMS[i].key == QStringLiteral("eating") && answers[i] >= 2)
            return Concern::EatingWorse;
    return Concern(std::clamp(worst, 0, 2));
}

} // namespace home
