// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/insulin.h"

#include "core/dosing.h"
#include "core/html.h"
#include "core/insulin_setup.h"
#include "core/numbers.h"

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

} // namespace insulin
