// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Diet & weight page: daily calories for the ideal weight, and one meal
// built from the food lists (or typed in) and checked against the per-meal
// target (the sums are core/diet.h's).

#include "core/diet.h"
#include "core/food.h"
#include "pages/page.h"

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
class QVBoxLayout;


class DietPage : public Page {
    Q_OBJECT
public:
    explicit DietPage(records::Model& model, QWidget* parent = nullptr);

    void reload() override;

    // The meal being built and the foods the lists are made from.
    const QList<diet::MealComponent>& components() const { return components_; }
    const QList<FoodEntry>& working_foods() const { return foods_; }

private:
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
    // Asks for the change to the meal food by food, not only of a food that
    // gives most of its calories.
    QCheckBox* per_food = nullptr;
    QPushButton* save_button = nullptr;
    QLabel* saved_line = nullptr;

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
    void _build();
    void _calories_card(QVBoxLayout* column);
    void _meal_card(QVBoxLayout* column);
    void _build_meals_per_day(QVBoxLayout* lay);
    void _build_food_pickers(QVBoxLayout* lay);
    void _build_food_form(QVBoxLayout* lay);
    void _build_meal_list(QVBoxLayout* lay);
    void _build_diet_save(QVBoxLayout* lay);
    QComboBox* _make_food_combo(const QString& placeholder);
    void _clear_picks();

    QList<diet::MealComponent> components_;
    QString picked_name_;
    QString remove_target_;
    QList<FoodEntry> foods_;
};
