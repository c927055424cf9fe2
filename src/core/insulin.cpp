// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/insulin.h"

#include "core/dosing.h"
#include "core/html.h"
#include "core/insulin_setup.h"
#include "core/numbers.h"
#include "core/palette.h"

namespace insulin {

const QList<MealOption> MEAL_OPTIONS = {
    {QStringLiteral("A full meal"), 1.0},
    {QStringLiteral("About three-quarters"), 0.75},
    {QStringLiteral("About half"), 0.5},
    {QStringLiteral("About a quarter"), 0.25},
    {QStringLiteral("Hardly any / refused"), std::nullopt},
};

const QList<PartMealRuleOption> PART_MEAL_RULES = {
    {PartMealRule::FullDose, QStringLiteral("full dose"), QStringLiteral("Give the full dose")},
    {PartMealRule::Share, QStringLiteral("share"),
     QStringLiteral("Give a share of the dose, for the share eaten")},
    {PartMealRule::HalfIfUnderHalf, QStringLiteral("half if under half"),
     QStringLiteral("Give half if less than half is eaten")},
    {PartMealRule::SkipAndPhone, QStringLiteral("skip and phone"),
     QStringLiteral("Skip the dose and phone")},
    {PartMealRule::NotToldYet, QString(), QString::fromUtf8("Not told yet — ask your vet")},
};

PartMealRule part_meal_rule_of(const QString& stored)
{
    const QString key = stored.trimmed();
    for (const PartMealRuleOption& option : PART_MEAL_RULES)
        if (!key.isEmpty() && option.key == key)
            return option.rule;
    return PartMealRule::NotToldYet;
}

int part_meal_rule_index(PartMealRule rule)
{
    for (int i = 0; i < PART_MEAL_RULES.size(); ++i)
        if (PART_MEAL_RULES[i].rule == rule)
            return i;
    return int(PART_MEAL_RULES.size()) - 1;
}

QString _fraction_words(double fraction)
{
    if (fraction == 0.75)
        return QStringLiteral("three-quarters");
    if (fraction == 0.5)
        return QStringLiteral("half");
    if (fraction == 0.25)
        return QStringLiteral("a quarter");
    return num::general(fraction);
}

double profile_dose(const storage::Profile& profile)
{
    return num::parse_or(profile.value(QStringLiteral("dose")), 0.0);
}

QString dose_line(const storage::Profile& profile)
{
    const double dose = profile_dose(profile);
    if (!(dose > 0))
        return QStringLiteral("No dose set yet. Add your dog's dose in <b>My dog</b> and it will appear here.");

    const QString stored_name = profile.value(QStringLiteral("name")).trimmed();
    const QString name = stored_name.isEmpty() ? QStringLiteral("Your dog") : stored_name;
    const Setup setup = setup_of(profile);
    const QString device = device_words(setup);
    const QString what = insulin_words(setup);
    const QString frequency = profile.value(QStringLiteral("frequency"));

    QString bold = html::esc(name) + QStringLiteral("'s dose: ") + units_text(dose);
    if (!device.isEmpty())
        bold += QStringLiteral(" with ") + device;
    QString line = QStringLiteral("<b>") + bold + QStringLiteral("</b>");
    QStringList after;
    if (!what.isEmpty())
        after << html::esc(what);
    if (!frequency.isEmpty())
        after << html::esc(frequency);
    if (!after.isEmpty())
        line += QStringLiteral(" — ") + after.join(QStringLiteral(", "));

    QStringList times;
    const QString am = profile.value(QStringLiteral("time_am"));
    const QString pm = profile.value(QStringLiteral("time_pm"));
    if (!am.isEmpty())
        times << html::esc(am);
    if (!pm.isEmpty() && dosing::is_twice(frequency))
        times << html::esc(pm);
    if (!times.isEmpty())
        line += QStringLiteral(" at ") + times.join(QStringLiteral(" and "));
    return line + QStringLiteral(".");
}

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

} // namespace insulin
