// SPDX-License-Identifier: GPL-3.0-or-later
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

// The fat rule, one for every place that judges a food, whatever list it
// comes from: a dry-matter fat is within `limit` when it is no more than the
// limit, judged on the figure itself, not on a rounding of it (13.04 % is
// over a 13 % rule, though it is shown as 13.0 %).
inline constexpr double FAT_RULE = 13.0;
bool fat_within(double dry_matter, double limit = FAT_RULE);

} // namespace foods
