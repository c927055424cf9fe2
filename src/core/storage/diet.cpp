// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/diet.h"

#include "core/dates.h"
#include "core/numbers.h"
#include "core/present.h"
#include "core/records/settings.h"
#include "core/storage/csv.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/file_set.h"
#include "core/storage/key_values.h"
#include "core/storage/row_files.h"
#include "core/storage/shared_rows.h"

namespace storage {

using namespace detail;

namespace {

QString name_key(const QString& name)
{
    return name.trimmed().toLower();
}

} // namespace

void save_diet(double daily_target, double meals_per_day, const QList<DietComponent>& components,
               const std::optional<QDate>& today)
{
    QList<Record> rows;
    auto optional_number = [](const std::optional<double>& v) {
        return v ? num::shortest_min1(*v) : QString();
    };
    for (const DietComponent& c : components) {
        rows << Record{{"name", c.name},
                       {"grams", num::fixed(c.grams.value_or(0.0), 0)},
                       {"kcal", num::fixed(c.kcal.value_or(0.0), 0)},
                       {"fat", optional_number(c.fat)},
                       {"moist", optional_number(c.moist)}};
    }
    // The meal and its targets are saved together or not at all.
    const QString diet_path = data_path(DIET_FILE);
    ensure_readable(diet_path);
    const QList<QStringList> settings = key_values_for_rewrite(data_path(SETTINGS_FILE), false);
    QString settings_text;
    for (const QStringList& rec : settings_with(
             settings,
             {{records::key(records::Setting::DietDailyTarget), num::fixed(daily_target, 0)},
              {records::key(records::Setting::DietMealsPerDay),
               QString::number(static_cast<long long>(meals_per_day))},
              {records::key(records::Setting::DietSavedDate),
               dates::iso(today.value_or(present::today()))}}))
        append_record(settings_text, rec);
    QString diet_text;
    QStringList fields = DIET_FIELDS;
    _mark_rows(DIET_FILE, fields, rows);
    append_rows(diet_text, fields, rows);
    _write_files(records_dir(), {{DIET_FILE, diet_text.toUtf8()},
                              {SETTINGS_FILE, settings_text.toUtf8()}});
}

SavedDiet load_diet()
{
    SavedDiet diet;
    const records::Settings settings(load_settings());
    diet.daily_target = settings.text(records::Setting::DietDailyTarget);
    diet.meals_per_day = settings.text(records::Setting::DietMealsPerDay);
    diet.saved_date = settings.text(records::Setting::DietSavedDate);
    diet.components = _load_rows(DIET_FILE);
    return diet;
}

QList<FoodEntry> load_user_foods()
{
    QList<FoodEntry> foods;
    for (const Record& row : _load_rows(USER_FOODS_FILE)) {
        FoodEntry f;
        f.name = row.value(QStringLiteral("name"));
        f.type = row.contains(QStringLiteral("type")) ? row.value(QStringLiteral("type"))
                                                      : QStringLiteral("Dry");
        f.cals_per_g = num::parse(row.value(QStringLiteral("cals_per_g"))).value_or(0.0);
        f.fat = num::parse(row.value(QStringLiteral("fat")));
        f.moist = num::parse(row.value(QStringLiteral("moist")));
        f.source = QStringLiteral("Your own entry");
        foods << f;
    }
    return foods;
}

void save_user_food(const QString& name, const QString& ftype, double cals_per_g,
                    std::optional<double> fat, std::optional<double> moist)
{
    RowsToRewrite file = rows_for_rewrite(USER_FOODS_FILE, USER_FOODS_FIELDS);
    QList<Record>& rows = file.rows;
    const QString key = name_key(name);
    for (const Record& row : rows)
        if (name_key(row.value(QStringLiteral("name"))) == key)
            return;
    rows << Record{{"name", name},
                   {"type", ftype},
                   {"cals_per_g", num::fixed(cals_per_g, 3)},
                   {"fat", fat ? num::shortest_min1(*fat) : QString()},
                   {"moist", moist ? num::shortest_min1(*moist) : QString()}};
    rewrite_path(data_path(USER_FOODS_FILE), file.fields, rows);
}

void delete_user_food(const QString& name)
{
    const QString key = name_key(name);
    const RowsToRewrite file = rows_for_rewrite(USER_FOODS_FILE, USER_FOODS_FIELDS);
    QList<Record> kept;
    for (const Record& row : file.rows)
        if (name_key(row.value(QStringLiteral("name"))) != key)
            kept << row;
    rewrite_path(data_path(USER_FOODS_FILE), file.fields, kept);
}

} // namespace storage
