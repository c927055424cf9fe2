// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/diet_texts.h"

#include "core/html.h"
#include "core/numbers.h"
#include "core/palette.h"

#include <QStringList>

#include <algorithm>

namespace diet_texts {

namespace {
QString whole(double x)
{
    return num::fixed(x, 0);
}
} // namespace

QString target_line(double daily, int meals)
{
    meals = std::max(1, meals);
    const double per_meal = diet::per_meal_target(daily, meals);
    if (per_meal <= 0)
        return QStringLiteral("Set the ideal weight / daily target above first.");
    return QStringLiteral("Aim for about <b>%1 kcal per meal</b> (%2× daily, from a %3 kcal/day target).")
        .arg(whole(per_meal), QString::number(meals), whole(daily));
}

MealVerdict meal_verdict(const diet::MealCheck& check)
{
    MealVerdict v{QStringLiteral("This meal: <b>%1 kcal</b>").arg(whole(check.total)), palette::INK};
    switch (check.aim) {
    case diet::Aim::NoTarget:
        return v;
    case diet::Aim::OnTarget:
        v.html += QStringLiteral(" — on target.");
        v.colour = palette::GOOD;
        return v;
    case diet::Aim::Under:
        v.html += QStringLiteral(" — about %1 kcal under the %2 kcal target.").arg(whole(check.off), whole(check.per_meal));
        v.colour = palette::AMBER_TEXT;
        break;
    case diet::Aim::Over:
        v.html += QStringLiteral(" — about %1 kcal over the %2 kcal target.").arg(whole(check.off), whole(check.per_meal));
        v.colour = palette::DANGER;
        break;
    }
    if (check.changes.isEmpty())
        return v;
    const QString way = check.aim == diet::Aim::Under ? QStringLiteral("more") : QStringLiteral("less");
    QStringList changes;
    for (const diet::FoodChange& change : check.changes)
        changes << QStringLiteral("%1 g %2 of %3").arg(num::whole(change.grams), way, html::esc(change.name));
    v.html.chop(1);  // the full stop
    v.html += QStringLiteral(" — about ") + changes.join(QStringLiteral(", ")) + QLatin1Char('.');
    return v;
}

MealVerdict meal_verdict(double total_kcal, double per_meal)
{
    return meal_verdict(diet::check_meal(total_kcal, per_meal));
}

MealVerdict meal_verdict(const QList<diet::MealComponent>& meal, double per_meal, bool per_food)
{
    return meal_verdict(diet::check_meal(meal, per_meal, per_food));
}

} // namespace diet_texts
