// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/daily_check.h"

#include "core/palette.h"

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

namespace {

struct Level {
    QString colour;
    QString text;
};

// Answer index -> colour and status text: good, warn, bad.
const Level LEVEL[] = {
    {palette::GOOD, QStringLiteral("All normal today — lovely. Keep to the routine.")},
    {palette::AMBER_TEXT,
     QStringLiteral("Something's a little off. Keep a close eye today, and if it carries on, test if "
                    "you can and consider a word with the vet.")},
    {palette::DANGER,
     QStringLiteral("You've noted something worse. Test if you can, watch closely, and contact your "
                    "vet for advice.")},
};

} // namespace

Status status_for(int worst_index)
{
    const Level& level = LEVEL[std::clamp(worst_index, 0, 2)];
    return {level.colour, level.text};
}

Status status_for(const QList<int>& answers)
{
    int worst = 0;
    for (int answer : answers)
        worst = std::max(worst, answer);
    for (int i = 0; i < std::min<qsizetype>(answers.size(), OBS_ITEMS.size()); ++i)
        if (OBS_ITEMS[i].key == QStringLiteral("eating") && answers[i] >= 2)
            return {palette::DANGER,
                    QStringLiteral("You've noted that eating is worse. Don't inject until you've asked "
                                   "your vet, and check your dog's urine for ketones.")};
    return status_for(worst);
}

} // namespace home
