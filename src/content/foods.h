// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The built-in food list, the two drop-down groups it is split into, the
// suitability rule (a diabetic dog needs a low dry-matter fat) and the text a
// food is listed under.

#include "core/food.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace foods {

// Source texts. The community list's label always holds its marker word.
inline const QString COMMUNITY_MARK = QStringLiteral("Hollowmere");
extern const QString COMMUNITY_SOURCE;
inline const QString STANDARD_SOURCE = QStringLiteral("Standard nutrition data");
inline const QString OWN_ENTRY = QStringLiteral("Your own entry");

// The 166 built-in foods: Dry, Wet, Topper, Treat, then Fresh; names in
// alphabetical order (ignoring letter case) within each of the first four.
// Figures are as fed; absent where the maker does not publish them, or
// where the published calories are more than the food's nutrients could hold.
extern const QList<FoodEntry> FOODS;

// The types of the dry-food drop-down and of the wet / other drop-down. A
// food of any other type is listed in neither.
extern const QStringList DRY_TYPES;
extern const QStringList WET_TYPES;

enum class Suitability { Suitable, TooFatty, Undetermined };

// Every food with a fat figure is judged by the one fat rule, as the meal
// plan judges it once picked (diet::too_fatty on its fat and the moisture
// the plan fills in, its own or its kind's usual one): suitable up to 13 %
// dry-matter fat, too fatty above it. Without a fat figure a food from the
// community list is suitable and any other is undetermined.
Suitability _suitable(const FoodEntry& food);

// The text a food is listed under in the drop-downs.
QString food_label(const FoodEntry& food);

// The list the Diet page works from: every built-in food, then the owner's
// own foods in their stored order.
QList<FoodEntry> working_list(const QList<FoodEntry>& user_foods);

} // namespace foods
