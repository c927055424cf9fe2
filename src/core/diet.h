// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The diet sums: daily energy for an ideal weight, the per-meal target, a
// meal's total against it, and the fat figure of a food.

#include "core/storage.h"

#include <QList>
#include <QString>
#include <optional>

namespace diet {

struct Activity {
    QString label;
    double factor;   // kcal per day per kg of metabolic body weight
};
// The Activity choices, in the order offered.
extern const QList<Activity> ACTIVITY;

// Daily energy for an ideal weight: factor x kg^0.75, unrounded; 0 without a weight.
double _der(double kg, double factor);

// The three kinds of food of the meal form and their usual moisture.
inline const QString DRY_FOOD = QStringLiteral("Dry food");
inline const QString WET_FOOD = QStringLiteral("Wet food");
inline const QString FRESH_FOOD = QStringLiteral("Fresh / cooked");
double default_moisture(const QString& type_choice);

// The meal form's Type choice for a food of the list ("Wet" and "Topper" are
// wet food, "Fresh" fresh or cooked, anything else dry).
QString type_choice(const QString& type);

// The stored type of a food typed into the meal form.
QString stored_type(const QString& choice);

// Two food names are the same name whatever their letter case and the
// blanks around them.
bool same_food_name(const QString& a, const QString& b);

// One food of the meal being built.
struct MealComponent {
    QString name;
    int grams = 0;
    double kcal = 0;    // grams x kcal per 100 g / 100, unrounded
    double fat = 0;     // % as fed
    double moist = 0;   // % as fed
};

// The fat figure shown for a component: the dry-matter ("true") fat when the
// moisture is known, otherwise the fat as fed. None without fat.
struct FatFigure {
    double value;
    bool true_fat;
};
std::optional<FatFigure> fat_figure(double fat, double moist);

// Warning colour of a fat figure: red above 18, amber above 13, otherwise
// empty (the normal text colour).
QString fat_colour(const std::optional<FatFigure>& figure);

// "{name} — {grams} g — {kcal} kcal", with the fat figure when there is one.
QString component_line(const MealComponent& c);

// The calories of one meal: the daily target shared over the meals, 0
// without a target.
double per_meal_target(double daily, int meals);

// The line over the meal plan telling the per-meal aim.
QString target_line(double daily, int meals);

// The meal's total against the per-meal target: rich text and its colour.
struct MealVerdict {
    QString html;
    QString colour;
};
MealVerdict meal_verdict(double total_kcal, double per_meal);

// "Saved: 2 food(s), on 2025-03-05." or "No diet saved yet."
QString saved_diet_line(const storage::SavedDiet& saved);

} // namespace diet
