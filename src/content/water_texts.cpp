// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/water_texts.h"

#include "core/dates.h"
#include "core/numbers.h"

namespace water_texts {

using namespace report_summary;

QString water_level_note(double ml_per_kg)
{
    if (ml_per_kg > WATER_TOO_MUCH)
        return QString::fromUtf8(" — clearly increased");
    if (ml_per_kg > WATER_GOOD_CONTROL)
        return QString::fromUtf8(" — above what a well-controlled diabetic dog usually drinks");
    return {};
}

QString per_kg_text(const WaterDay& day)
{
    if (!day.ml_per_kg)
        return {};
    QString text = num::fixed(*day.ml_per_kg, 0) + QStringLiteral(" ml/kg/day");
    if (day.weighed.isValid() && qAbs(day.weighed.daysTo(day.date)) > WEIGH_IN_FAR_DAYS)
        text += QStringLiteral(", by the weigh-in of ") + dates::format(day.weighed, QStringLiteral("d MMM yyyy"));
    return text + water_level_note(*day.ml_per_kg);
}

QString water_level_text()
{
    return QString::fromUtf8("a healthy dog drinks about %1–%2 ml/kg/day and over %3 is clearly increased; "
                             "in a diabetic dog, under %4 usually indicates good control")
        .arg(WATER_USUAL_LOW)
        .arg(WATER_USUAL_HIGH)
        .arg(WATER_TOO_MUCH)
        .arg(WATER_GOOD_CONTROL);
}

} // namespace water_texts
