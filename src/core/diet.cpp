// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/diet.h"

#include "core/dates.h"
#include "core/food.h"
#include "core/numbers.h"
#include "core/palette.h"

#include <algorithm>
#include <cmath>

namespace diet {

const QList<Activity> ACTIVITY = {
    {QStringLiteral("Inactive (typical diabetic)"), 90},
    {QStringLiteral("Typical"), 110},
    {QStringLiteral("Active"), 125},
    {QStringLiteral("Highly active"), 175},
    {QStringLiteral("Senior"), 90},
    {QStringLiteral("Neutered"), 90},
};

namespace {
const QString& AMBER = palette::AMBER_TEXT;  // every amber here is text
const QString& RED = palette::DANGER;

QString whole(double x)
{
    return num::fixed(x, 0);
}
} // namespace

double _der(double kg, double factor)
{
    if (kg <= 0)
        return 0;
    return factor * std::pow(kg, 0.75);
}

double default_moisture(const QString& type_choice)
{
    if (type_choice == DRY_FOOD)
        return 8;
    if (type_choice == WET_FOOD)
        return 78;
    return 65;
}

QString type_choice(const QString& type)
{
    if (type == QLatin1String("Wet") || type == QLatin1String("Topper"))
        return WET_FOOD;
    if (type == QLatin1String("Fresh"))
        return FRESH_FOOD;
    return DRY_FOOD;
}

double moisture_of(const FoodEntry& food)
{
    if (food.moist && *food.moist < 100)
        return std::max(*food.moist, 0.0);
    return default_moisture(type_choice(food.type));
}

QString stored_type(const QString& choice)
{
    if (choice == WET_FOOD)
        return QStringLiteral("Wet");
    if (choice == FRESH_FOOD)
        return QStringLiteral("Fresh");
    return QStringLiteral("Dry");
}

bool same_food_name(const QString& a, const QString& b)
{
    return a.trimmed().toLower() == b.trimmed().toLower();
}

std::optional<FatFigure> fat_figure(double fat, double moist)
{
    if (fat <= 0)
        return std::nullopt;
    if (moist > 0 && moist < 100)
        return FatFigure{*foods::dry_matter_fat(fat, moist), true};
    return FatFigure{fat, false};
}

namespace {
// 0 for a fat figure that is fine, 1 above 13 %, 2 above 18 %, by the one fat rule.
int fat_level(const std::optional<FatFigure>& figure)
{
    if (!figure || foods::fat_within(figure->value))
        return 0;
    return foods::fat_within(figure->value, 18.0) ? 1 : 2;
}
} // namespace

bool too_fatty(const std::optional<FatFigure>& figure)
{
    return fat_level(figure) > 0;
}

QString fat_colour(const std::optional<FatFigure>& figure)
{
    const int level = fat_level(figure);
    return level == 0 ? QString() : level == 2 ? RED : AMBER;
}

QString component_line(const MealComponent& c)
{
    QString line = QStringLiteral("%1 — %2 g — %3 kcal").arg(c.name, whole(c.grams), whole(c.kcal));
    if (const auto figure = fat_figure(c.fat, c.moist))
        line += QStringLiteral(" — %1 %2%")
                    .arg(figure->true_fat ? QStringLiteral("true fat") : QStringLiteral("fat"),
                         num::fixed(figure->value, 1));
    // Said in words as well as in colour.
    const int level = fat_level(fat_figure(c.fat, c.moist));
    if (level == 1)
        line += QStringLiteral(" (high)");
    else if (level == 2)
        line += QStringLiteral(" (very high)");
    return line;
}

double per_meal_target(double daily, int meals)
{
    return daily > 0 ? daily / std::max(1, meals) : 0;
}

MealCheck check_meal(double total_kcal, double per_meal)
{
    MealCheck check;
    check.total = total_kcal;
    check.per_meal = per_meal;
    if (per_meal <= 0)
        return check;
    const double diff = total_kcal - per_meal;
    const double tolerance = std::max(0.05 * per_meal, 5.0);
    if (std::abs(diff) <= tolerance) {
        check.aim = Aim::OnTarget;
    } else if (diff < 0) {
        check.aim = Aim::Under;
        check.off = -diff;
    } else {
        check.aim = Aim::Over;
        check.off = diff;
    }
    return check;
}

MealCheck check_meal(const QList<MealComponent>& components, double per_meal, bool per_food)
{
    // A food added twice is one food of the meal.
    QList<MealComponent> meal;
    double total = 0;
    for (const MealComponent& c : components) {
        total += c.kcal;
        auto same = std::find_if(meal.begin(), meal.end(),
                                 [&](const MealComponent& m) { return same_food_name(m.name, c.name); });
        if (same == meal.end()) {
            meal.append(c);
        } else {
            same->grams += c.grams;
            same->kcal += c.kcal;
        }
    }
    MealCheck check = check_meal(total, per_meal);
    if (check.aim != Aim::Under && check.aim != Aim::Over)
        return check;  // on target, or no target to reach
    const double diff = per_meal - total;  // calories to add (negative: to take away)
    // The grams of a food that carry `kcal` of its calories.
    const auto grams_for = [](const MealComponent& c, double kcal) {
        return c.grams > 0 && c.kcal > 0 ? std::abs(kcal) * c.grams / c.kcal : 0.0;
    };
    if (per_food && total > 0) {
        for (const MealComponent& c : meal) {
            const long long g = std::llround(grams_for(c, diff * c.kcal / total));
            if (g > 0)
                check.changes << FoodChange{g, c.name};
        }
    } else {
        for (const MealComponent& c : meal) {
            if (total <= 0 || c.kcal < DOMINANT * total)
                continue;
            // The food changes alone; less of it than the meal holds can't be taken away.
            const double g = std::min(grams_for(c, diff), diff < 0 ? double(c.grams) : 1e9);
            if (const long long shown = std::llround(g); shown > 0)
                check.changes << FoodChange{shown, c.name};
            break;
        }
    }
    return check;
}

QString saved_diet_line(const storage::SavedDiet& saved)
{
    if (saved.components.isEmpty())
        return QStringLiteral("No diet saved yet.");
    QString line = QStringLiteral("Saved: ") + num::counted(saved.components.size(), QStringLiteral("food"));
    line += saved.saved_date.isEmpty() ? QStringLiteral(".")
                                       : QStringLiteral(", on %1.").arg(dates::day_month_year(saved.saved_date));
    return line;
}

} // namespace diet
