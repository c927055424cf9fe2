// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The saved meal (diet_plan.csv with its targets in the settings) and the
// owner's own foods (my_foods.csv).

#include "core/food.h"
#include "core/storage/records.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace storage {

// The meal. A component holds name, grams, kcal, fat, moist; grams and kcal are
// numbers (absent counts as 0), fat and moist optional numbers.
struct DietComponent {
    QString name;
    std::optional<double> grams;
    std::optional<double> kcal;
    std::optional<double> fat;
    std::optional<double> moist;
};
struct SavedDiet {
    QString daily_target;
    QString meals_per_day;
    QString saved_date;
    QList<Record> components;
};
void save_diet(double daily_target, double meals_per_day, const QList<DietComponent>& components,
               const std::optional<QDate>& today = std::nullopt);
SavedDiet load_diet();

// The owner's own foods
QList<FoodEntry> load_user_foods();
void save_user_food(const QString& name, const QString& ftype, double cals_per_g,
                    std::optional<double> fat, std::optional<double> moist);
void delete_user_food(const QString& name);

} // namespace storage
