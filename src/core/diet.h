// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The diet sums: daily energy for an ideal weight, the per-meal target, a
// meal's total against it, and the fat figure of a food.

#include "core/food.h"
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

// The moisture a food is planned and judged with: its own below 100 %, else
// (none, or one that leaves nothing to measure against) the usual moisture
// of its kind.
double moisture_of(const FoodEntry& food);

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

// True when a fat figure is over the fat rule: what the meal flags "(high)"
// and what "Hide foods known to be high in fat" hides.
bool too_fatty(const std::optional<FatFigure>& figure);

// Warning colour of a fat figure: red above 18, amber above 13, otherwise
// empty (the normal text colour).
QString fat_colour(const std::optional<FatFigure>& figure);

// "{name} — {grams} g — {kcal} kcal", with the fat figure when there is one.
QString component_line(const MealComponent& c);

// The calories of one meal: the daily target shared over the meals, 0
// without a target.
double per_meal_target(double daily, int meals);

// A meal's total against the per-meal target: on it within 5 % (at least
// 5 kcal either way), under or over it by `off` kcal, or no target to aim at.
enum class Aim { NoTarget, OnTarget, Under, Over };
// Grams more (a meal under its target) or less (over it) of one food.
struct FoodChange {
    long long grams = 0;
    QString name;
};
struct MealCheck {
    double total = 0;
    double per_meal = 0;
    Aim aim = Aim::NoTarget;
    double off = 0;
    QList<FoodChange> changes;
};
MealCheck check_meal(double total_kcal, double per_meal);

// The check of a whole meal, with the amount that brings it to the target
// when it is off: the grams of the one food that gives at least DOMINANT of
// the calories, or, when the owner asks (`per_food`), every food's share of
// the change, each in proportion to the calories it gives. A food added more
// than once counts as one; foods whose change rounds to no whole gram are
// left out. The words are content/diet_texts.h.
inline constexpr double DOMINANT = 2.0 / 3.0;
MealCheck check_meal(const QList<MealComponent>& meal, double per_meal, bool per_food = false);

// "Saved: 2 foods, on 5 Mar 2025." or "No diet saved yet."
QString saved_diet_line(const storage::SavedDiet& saved);

} // namespace diet
