#pragma once
// The Diet & weight page: daily calories for the ideal weight, and one meal
// built from the food lists (or typed in) and checked against the per-meal
// target. The calculations are free functions so they test without a widget.

#include "pages/page.h"
#include "core/food.h"
#include "core/storage.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class EasySpin;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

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

// Warning colour of a fat figure: red above 18, amber above 13, otherwise
// empty (the normal text colour).
QString fat_colour(const std::optional<FatFigure>& figure);

// "{name} — {grams} g — {kcal} kcal", with the fat figure when there is one.
QString component_line(const MealComponent& c);

// The calories of one meal: the daily target shared over the meals, 0
// without a target.
double per_meal_target(double daily, int meals);

// The line over the meal plan telling the per-meal aim.
QString target_line(double daily, int meals);

// The meal's total against the per-meal target: rich text and its colour.
struct MealVerdict {
    QString html;
    QString colour;
};
MealVerdict meal_verdict(double total_kcal, double per_meal);

// "Saved: 2 food(s), on 2025-03-05." or "No diet saved yet."
QString saved_diet_line(const storage::SavedDiet& saved);

} // namespace diet

class DietPage : public Page {
    Q_OBJECT
public:
    explicit DietPage(QWidget* parent = nullptr);

    void reload() override;

    // The page's widgets, public so that tests can drive the page.
    EasySpin* ideal = nullptr;
    QComboBox* activity = nullptr;
    QLabel* result = nullptr;
    EasySpin* target = nullptr;

    QLabel* meal_target = nullptr;
    EasySpin* meals = nullptr;
    QComboBox* dry_pick = nullptr;
    QComboBox* wet_pick = nullptr;
    QCheckBox* hide_fatty = nullptr;
    QPushButton* remove_food = nullptr;
    QLineEdit* food_name = nullptr;
    EasySpin* calories = nullptr;
    EasySpin* grams = nullptr;
    QComboBox* food_type = nullptr;
    EasySpin* fat = nullptr;
    EasySpin* moisture = nullptr;
    QPushButton* add_button = nullptr;
    QListWidget* meal_list = nullptr;
    QPushButton* remove_component = nullptr;
    QLabel* total = nullptr;
    QPushButton* save_button = nullptr;
    QLabel* saved_line = nullptr;

    // The meal being built and the foods the lists are made from.
    const QList<diet::MealComponent>& components() const { return components_; }
    const QList<FoodEntry>& working_foods() const { return foods_; }

    double _der() const;
    void _recalc();
    void _on_type();
    void _populate_foods();
    void _pick_food(QComboBox* picker);
    void _set_remove_target(const QString& name);
    void _remove_user_food();
    void _add_component();
    void _maybe_save_user_food(const QString& name);
    void _remove_component();
    void _refresh_meal();
    void _save_diet();
    void _show_saved_diet();

private:
    void _build();
    QWidget* _calories_card();
    QWidget* _meal_card();
    QComboBox* _make_food_combo(const QString& placeholder);
    void _clear_picks();

    QList<diet::MealComponent> components_;
    QString picked_name_;
    QString remove_target_;
    QList<FoodEntry> foods_;
};
