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

namespace foods {

// Dry-matter ("true") fat of a food: fat / (100 - moisture) * 100, both as
// fed. Absent when the moisture is 100 or more, where nothing would be left
// to measure against.
std::optional<double> dry_matter_fat(double fat, double moist);

} // namespace foods
