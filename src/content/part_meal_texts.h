// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What Insulin & doses says after a part-eaten meal: the share of the dose
// worked out for the part eaten, or the vet's rule in words.

#include "core/insulin.h"

#include <QString>

namespace part_meal_texts {

// The part-meal result: its rich text and the label's style. An empty text
// (no dose set) comes with an empty style, meaning "leave the style alone".
// A part dose is the figure that can be drawn up (dosing::part_meal_dose)
// with a device of the given step, beside the exact share; under one step
// the owner is told not to inject.
struct MealResult {
    QString text;
    QString style;
};
MealResult meal_result(double dose, const insulin::MealOption& option, double step = 0.5);
// What the card says for the vet's rule when it is not a share of the dose
// (no arithmetic); for the share rule, and for a dose or half-dose rule
// with no dose set, empty.
MealResult rule_result(insulin::PartMealRule rule, double dose);

} // namespace part_meal_texts
