// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Diet & weight page says of the meal being built: the per-meal
// aim, and the meal's total against it with the change that would bring it
// there.

#include "core/diet.h"

#include <QList>
#include <QString>

namespace diet_texts {

// The line over the meal plan telling the per-meal aim.
QString target_line(double daily, int meals);

// The meal's total against the per-meal target: rich text and its colour.
struct MealVerdict {
    QString html;
    QString colour;
};
// "This meal: <b>350 kcal</b> — about 50 kcal over the 300 kcal target.",
// then, when the check names foods to change, " — about 14 g more of
// {food}" or every food's share ("about 9 g more of A, 3 g more of B").
MealVerdict meal_verdict(const diet::MealCheck& check);
MealVerdict meal_verdict(double total_kcal, double per_meal);
MealVerdict meal_verdict(const QList<diet::MealComponent>& meal, double per_meal, bool per_food = false);

} // namespace diet_texts
