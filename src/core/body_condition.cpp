// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/body_condition.h"

#include "core/palette.h"

namespace body_condition {

const QList<BcsRow> BCS = {
    {1, QStringLiteral("Emaciated"),
     QStringLiteral("Ribs, spine and hip bones obvious from a distance. No fat. Muscle loss."),
     QStringLiteral("bad")},
    {2, QStringLiteral("Very thin"),
     QStringLiteral("Ribs and spine easily seen. Very little fat anywhere."), QStringLiteral("bad")},
    {3, QStringLiteral("Thin"),
     QStringLiteral("Ribs easily felt and may show. Top of the spine visible. Obvious waist."),
     QStringLiteral("warn")},
    {4, QStringLiteral("Lean (ideal)"),
     QStringLiteral("Ribs easily felt with little fat. Clear waist from above, tummy tucked up."),
     QStringLiteral("good")},
    {5, QStringLiteral("Ideal"),
     QStringLiteral(
         "Ribs felt without pressing. Waist visible from above, tummy tucked from the side."),
     QStringLiteral("good")},
    {6, QStringLiteral("Slightly overweight"),
     QStringLiteral("Ribs felt under a little extra. Waist becoming less clear."),
     QStringLiteral("warn")},
    {7, QStringLiteral("Overweight"),
     QStringLiteral("Ribs hard to feel under fat. Waist barely there. Fat at the tail base."),
     QStringLiteral("warn")},
    {8, QStringLiteral("Obese"),
     QStringLiteral("Ribs not felt without firm pressure. No waist. Tummy may sag."),
     QStringLiteral("bad")},
    {9, QStringLiteral("Severely obese"),
     QStringLiteral("Heavy fat all over. No waist, sagging tummy, fat over back and limbs."),
     QStringLiteral("bad")},
};

QString level_colour(const QString& level)
{
    if (level == QLatin1String("good"))
        return palette::GOOD;
    if (level == QLatin1String("warn"))
        return palette::AMBER_TEXT;  // a text colour: the body-condition line
    return palette::DANGER;
}

double estimate_ideal(double current, int bcs)
{
    if (current <= 0)
        return 0;
    if (bcs == 4 || bcs == 5)
        return current;
    return current / (1 + (bcs - 5) * 0.1);
}

} // namespace body_condition
