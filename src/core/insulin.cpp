#include "core/insulin.h"

#include "core/dosing.h"
#include "core/html.h"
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
    const QString syringe = profile.value(QStringLiteral("syringe"));
    const QString frequency = profile.value(QStringLiteral("frequency"));

    QString bold = html::esc(name) + QStringLiteral("'s dose: ") + num::general(dose);
    if (!syringe.isEmpty())
        bold += QStringLiteral(" on a ") + html::esc(syringe) + QStringLiteral(" syringe");
    QString line = QStringLiteral("<b>") + bold + QStringLiteral("</b>");
    if (!frequency.isEmpty())
        line += QStringLiteral(", ") + html::esc(frequency);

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

MealResult meal_result(double dose, const MealOption& option)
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
        return {QStringLiteral("Give the usual dose this time: <b>%1</b>.").arg(num::general(dose)), style};

    const dosing::PartMealDose part = dosing::part_meal_dose(dose, fraction);
    const QString share = _fraction_words(fraction) + QStringLiteral(" of ") + num::general(dose);
    if (part.give <= 0)
        return {QStringLiteral("For this injection: %1 is less than half a unit — too little to "
                               "measure. Don't inject; phone your vet for advice.")
                    .arg(share),
                amber};
    QString text = QStringLiteral("For this injection: %1 is %2 — give <b>%3</b> %4")
                       .arg(share, num::general(part.share), num::general(part.give),
                            part.give == 1.0 ? QStringLiteral("unit") : QStringLiteral("units"));
    text += part.rounded_down ? QStringLiteral(", rounding down to the nearest mark.")
                              : QStringLiteral(".");
    return {text, style};
}

} // namespace insulin
