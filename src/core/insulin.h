// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The everyday dose as the vet set it, and the arithmetic for one injection
// after a part-eaten meal (never a new dose).

#include "core/storage.h"

#include <QList>
#include <QString>
#include <optional>

namespace insulin {

// What the dog ate, and the part of the dose that goes with it; no fraction
// means no dose is worked out.
struct MealOption {
    QString label;
    std::optional<double> fraction;
};
extern const QList<MealOption> MEAL_OPTIONS;


// "three-quarters", "half", "a quarter".
QString _fraction_words(double fraction);

// The profile's dose in units: 0 when absent, empty or not a number.
double profile_dose(const storage::Profile& profile);

// The rich-text dose line for a profile: the dose, what it is given with,
// the insulin and its strength, how often and when.
QString dose_line(const storage::Profile& profile);

// The part-meal result: its rich text and the label's style. An empty text
// (no dose set) comes with an empty style, meaning "leave the style alone".
// A part dose is the figure that can be drawn up (dosing::part_meal_dose)
// with a device of the given step, beside the exact share; under one step
// the owner is told not to inject.
struct MealResult {
    QString text;
    QString style;
};
MealResult meal_result(double dose, const MealOption& option, double step = 0.5);

} // namespace insulin
