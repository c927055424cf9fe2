// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/part_meal_texts.h"

#include "core/dosing.h"
#include "core/insulin_setup.h"
#include "core/palette.h"

namespace part_meal_texts {

using namespace insulin;

MealResult meal_result(double dose, const MealOption& option, double step)
{
    if (!(dose > 0))
        return {};
    const QString amber = QStringLiteral("color:%1; font-size:16px;").arg(palette::AMBER_TEXT);
    if (!option.fraction)
        return {QStringLiteral("Don't guess the insulin — phone your vet before giving a dose."),
                amber};
    const QString style = QStringLiteral("color:#16293b; font-size:16px;");
    const double fraction = *option.fraction;
    if (fraction >= 1.0)
        return {QStringLiteral("Give the usual dose this time: <b>%1</b>.").arg(units_text(dose)), style};

    const dosing::PartMealDose part = dosing::part_meal_dose(dose, fraction, step);
    const QString share = _fraction_words(fraction) + QStringLiteral(" of ") + units_number(dose);
    if (part.give <= 0) {
        const QString smallest = step == 0.5 ? QStringLiteral("half a unit")
            : step == 1.0                   ? QStringLiteral("one unit")
                                            : units_text(step);
        return {QStringLiteral("For this injection: %1 is less than %2 — too little to measure. "
                               "Don't inject; phone your vet for advice.")
                    .arg(share, smallest),
                amber};
    }
    QString text = QStringLiteral("For this injection: %1 is %2 — give <b>%3</b>")
                       .arg(share, units_number(part.share), units_text(part.give));
    text += part.rounded_down ? QStringLiteral(", rounding down to the nearest mark.")
                              : QStringLiteral(".");
    return {text, style};
}

MealResult rule_result(PartMealRule rule, double dose)
{
    const QString ink = QStringLiteral("color:#16293b; font-size:16px;");
    const QString amber = QStringLiteral("color:%1; font-size:16px;").arg(palette::AMBER_TEXT);
    switch (rule) {
    case PartMealRule::Share:
        break;
    case PartMealRule::FullDose:
        if (dose > 0)
            return {QStringLiteral("Your vet's rule: give the usual dose, <b>%1</b>, after a part-eaten meal.")
                        .arg(units_text(dose)),
                    ink};
        break;
    case PartMealRule::HalfIfUnderHalf:
        if (dose > 0)
            return {QStringLiteral("Your vet's rule: if less than half the meal is eaten, give half the usual "
                                   "dose; otherwise give the usual dose, <b>%1</b>.")
                        .arg(units_text(dose)),
                    ink};
        break;
    case PartMealRule::SkipAndPhone:
        return {QString::fromUtf8("Your vet's rule: don't inject after a part-eaten meal — phone your vet."),
                amber};
    case PartMealRule::NotToldYet:
        return {QStringLiteral("Ask your vet what to do when your dog eats only part of a meal, and pick "
                               "it here. Until you know, phone your vet before giving insulin after a "
                               "part-eaten meal."),
                amber};
    }
    return {};
}

} // namespace part_meal_texts
