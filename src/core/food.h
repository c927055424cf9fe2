#pragma once
// A food entry: the six-field food record shared by the built-in food list,
// the owner's own foods and the meal plan.

#include <QString>
#include <optional>

struct FoodEntry {
    QString name;
    QString type;                       // "Dry", "Wet", "Topper", "Treat" or "Fresh"
    std::optional<double> cals_per_g;   // kcal per gram as fed
    std::optional<double> fat;          // fat % as fed
    std::optional<double> moist;        // moisture % as fed
    QString source;                     // where the figures come from; never shown
};
