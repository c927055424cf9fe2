// SPDX-License-Identifier: GPL-3.0-or-later
// The Diet & weight page.

#include "pages/diet_page.h"

#include "content/diet_texts.h"
#include "content/foods.h"
#include "core/diet.h"
#include "core/numbers.h"
#include "core/palette.h"
#include "widgets/inputs.h"
#include "widgets/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>


using namespace diet;

namespace {

const QString DRY_PLACEHOLDER = QStringLiteral("— choose a dry food (or type its first letters) —");
const QString WET_PLACEHOLDER = QStringLiteral("— choose a wet / fresh / topper —");

EasySpin* spin(double lo, double hi, int decimals, double step, const QString& suffix)
{
    auto* box = new EasySpin;
    box->setRange(lo, hi);
    box->setDecimals(decimals);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    return box;
}

QLabel* rich(const QString& role)
{
    QLabel* label = ui::label(QString(), role, true);
    label->setTextFormat(Qt::RichText);
    return label;
}

} // namespace

DietPage::DietPage(records::Model& model, QWidget* parent) : Page(model, parent)
{
    QList<FoodEntry> own;
    ui::guarded(this, ui::Op::Read, [&] { own = model.user_foods(); });
    foods_ = foods::working_list(own);
    _build();
    reload();
    // The ideal weight and the saved meal, changed from here or elsewhere.
    follow({records::Kind::Profile, records::Kind::Diet, records::Kind::Settings});
}

void DietPage::_build()
{
    QVBoxLayout* column = ui::scroll_page(this);
    column->addWidget(ui::label(QStringLiteral("Diet & weight"), QStringLiteral("pageTitle")));
    column->addWidget(ui::label(
        QStringLiteral("Work out the daily calories for the ideal weight, turn that into a meal "
                       "plan, and check a food's true fat. The golden rule: the same suitable "
                       "food, weighed to the gram, at the same times."),
        QStringLiteral("pageDesc"), true));
    // Each card is put in the page before it is filled: a card moved into
    // the page once filled styles every widget in it a second time.
    _calories_card(column);
    _meal_card(column);
    column->addStretch(1);
    ui::set_handles({{ideal, "ideal"}, {activity, "activity"}, {result, "result"}, {target, "target"},
                     {meal_target, "meal_target"}, {meals, "meals"}, {dry_pick, "dry_pick"},
                     {wet_pick, "wet_pick"}, {hide_fatty, "hide_fatty"}, {remove_food, "remove_food"},
                     {food_name, "food_name"}, {calories, "calories"}, {grams, "grams"},
                     {food_type, "food_type"}, {fat, "fat"}, {moisture, "moisture"},
                     {add_button, "add_button"}, {meal_list, "meal_list"},
                     {remove_component, "remove_component"}, {total, "total"}, {per_food, "per_food"},
                     {save_button, "save_button"}, {saved_line, "saved_line"}});
}

void DietPage::_calories_card(QVBoxLayout* column)
{
    QVBoxLayout* lay = nullptr;
    column->addWidget(ui::card(QStringLiteral("Daily calories"), &lay));

    QFormLayout* form = ui::form(10);
    ideal = spin(0.0, 120.0, 1, 0.1, QStringLiteral(" kg"));
    activity = new QComboBox;
    for (const Activity& a : ACTIVITY)
        activity->addItem(a.label);
    activity->setCurrentIndex(0);
    form->addRow(QStringLiteral("Ideal weight"), ideal);
    form->addRow(QStringLiteral("Activity"), activity);
    lay->addLayout(form);
    connect(ideal, &QDoubleSpinBox::valueChanged, this, [this] { _recalc(); });
    connect(activity, &QComboBox::currentIndexChanged, this, [this] { _recalc(); });

    result = rich(QStringLiteral("pageDesc"));
    lay->addWidget(result);

    auto* row = new QHBoxLayout;
    target = spin(0, 6000, 0, 10, QStringLiteral(" kcal"));
    QLabel* target_label = ui::label(QStringLiteral("Daily calorie target:"));
    target_label->setBuddy(target);
    row->addWidget(target_label);
    row->addWidget(target);
    row->addStretch(1);
    lay->addLayout(row);
    connect(target, &QDoubleSpinBox::valueChanged, this, [this] { _refresh_meal(); });

    lay->addWidget(ui::label(
        QStringLiteral("Starts from the suggestion above — change it for an older or less active "
                       "dog, or to match your vet. The meal plan uses this number."),
        QStringLiteral("fieldHint"), true));
    lay->addWidget(ui::label(
        QStringLiteral("It's for the IDEAL (not current) weight — confirm with your vet. "
                       "Overfeeding raises glucose, so accuracy matters."),
        QStringLiteral("fieldHint"), true));
}

QComboBox* DietPage::_make_food_combo(const QString& placeholder)
{
    QComboBox* box = ui::fitted_combo();
    box->setObjectName(QStringLiteral("foodpick"));
    box->setEditable(false);
    box->setMinimumWidth(380);
    box->setAccessibleName(placeholder);
    box->addItem(placeholder, -1);
    connect(box, &QComboBox::currentIndexChanged, this, [this, box] { _pick_food(box); });
    return box;
}

// The meal card's number of meals a day, with what it sets.
void DietPage::_build_meals_per_day(QVBoxLayout* lay)
{
    auto* meals_row = new QHBoxLayout;
    meals = spin(1, 6, 0, 1, QString());
    meals->setValue(2);
    QLabel* meals_label = ui::label(QStringLiteral("Meals per day:"));
    meals_label->setBuddy(meals);
    meals_row->addWidget(meals_label);
    meals_row->addWidget(meals);
    meals_row->addStretch(1);
    lay->addLayout(meals_row);
    connect(meals, &QDoubleSpinBox::valueChanged, this, [this] { _refresh_meal(); });

    lay->addWidget(ui::label(
        QStringLiteral("How many times a day you feed. You build ONE meal below (enter the grams "
                       "for a single meal); this just sets the per-meal calorie target."),
        QStringLiteral("fieldHint"), true));
}

// The meal card's lists of dry and wet foods, the high-fat filter and the
// button that removes one of the owner's own foods.
void DietPage::_build_food_pickers(QVBoxLayout* lay)
{
    lay->addWidget(ui::label(
        QStringLiteral("Pick a food — click a list and type the first letters to jump to it "
                       "(e.g. “W” for Wagg), or just scroll the list:"),
        QString(), true));

    dry_pick = _make_food_combo(DRY_PLACEHOLDER);
    wet_pick = _make_food_combo(WET_PLACEHOLDER);
    // Both labels as wide as the wider one, so the two lists line up.
    QLabel* dry_label = ui::label(QStringLiteral("Dry foods:"));
    QLabel* wet_label = ui::label(QStringLiteral("Wet / other:"));
    const int label_width = std::max({84, dry_label->sizeHint().width(), wet_label->sizeHint().width()});
    const auto picker_row = [&](QLabel* label, QComboBox* picker) {
        auto* row = new QHBoxLayout;
        label->setFixedWidth(label_width);
        label->setBuddy(picker);
        row->addWidget(label);
        row->addWidget(picker, 1);
        row->addStretch(0);
        lay->addLayout(row);
    };
    picker_row(dry_label, dry_pick);
    picker_row(wet_label, wet_pick);

    hide_fatty = new QCheckBox(QStringLiteral("Hide foods known to be high in fat"));
    hide_fatty->setChecked(true);
    lay->addWidget(hide_fatty);
    connect(hide_fatty, &QCheckBox::toggled, this, [this] { _populate_foods(); });

    auto* remove_row = new QHBoxLayout;
    remove_food = ui::button(QString(), QStringLiteral("danger"));
    remove_food->hide();
    remove_row->addWidget(remove_food);
    remove_row->addStretch(1);
    lay->addLayout(remove_row);
    connect(remove_food, &QPushButton::clicked, this, [this] { _remove_user_food(); });
}

// The meal card's form for one food of the meal, with its Add button.
void DietPage::_build_food_form(QVBoxLayout* lay)
{
    QFormLayout* form = ui::form(8);
    food_name = new QLineEdit;
    food_name->setPlaceholderText(QStringLiteral("Not in the lists above? Type your own food here"));
    calories = spin(0, 1500, 0, 1, QStringLiteral(" kcal/100g"));
    grams = spin(0, 2000, 0, 1, QStringLiteral(" g"));
    food_type = new QComboBox;
    food_type->addItems({DRY_FOOD, WET_FOOD, FRESH_FOOD});
    food_type->setCurrentIndex(0);
    fat = spin(0, 100, 1, 0.1, QStringLiteral(" %"));
    moisture = spin(0, 99, 1, 0.1, QStringLiteral(" %"));
    form->addRow(QStringLiteral("Food"), food_name);
    form->addRow(QStringLiteral("Calories (per 100 g)"), calories);
    form->addRow(QStringLiteral("Grams fed (this meal)"), grams);
    form->addRow(QStringLiteral("Type"), food_type);
    form->addRow(QStringLiteral("Fat (g per 100 g = %)"), fat);
    form->addRow(QStringLiteral("Moisture % (auto; edit if on label)"), moisture);
    lay->addLayout(form);
    connect(food_type, &QComboBox::currentIndexChanged, this, [this] { _on_type(); });
    _on_type();

    add_button = ui::button(QStringLiteral("Add to meal"), QStringLiteral("action"));
    lay->addLayout(ui::right_row({add_button}));
    connect(add_button, &QPushButton::clicked, this, [this] { _add_component(); });
}

// The meal card's list of the foods in the meal and its total.
void DietPage::_build_meal_list(QVBoxLayout* lay)
{
    meal_list = new QListWidget;
    meal_list->setMinimumHeight(78);
    meal_list->setMaximumHeight(140);
    meal_list->setAccessibleName(QStringLiteral("This meal"));
    lay->addWidget(meal_list);

    remove_component = ui::button(QStringLiteral("Remove selected"), QStringLiteral("danger"));
    lay->addLayout(ui::right_row({remove_component}));
    connect(remove_component, &QPushButton::clicked, this, [this] { _remove_component(); });

    total = rich(QString());
    lay->addWidget(total);
    per_food = new QCheckBox(QStringLiteral("Give the amount to change for each food"));
    lay->addWidget(per_food);
    connect(per_food, &QCheckBox::toggled, this, [this] { _refresh_meal(); });
}

// The meal card's Save, with what saving does and how to fill in a food.
void DietPage::_build_diet_save(QVBoxLayout* lay)
{
    auto* save_row = new QHBoxLayout;
    save_button = ui::button(QStringLiteral("Save this diet"), QStringLiteral("cta"));
    saved_line = ui::label(QString(), QStringLiteral("fieldHint"), true);
    save_row->addWidget(save_button);
    save_row->addWidget(saved_line, 1);
    lay->addLayout(save_row);
    connect(save_button, &QPushButton::clicked, this, [this] { _save_diet(); });

    lay->addWidget(ui::label(
        QStringLiteral("Saving keeps this meal plan inside the app for the vet report — there's no "
                       "separate file to save. It's your record and an estimate to confirm with "
                       "your vet, not a prescription."),
        QStringLiteral("fieldHint"), true));
    lay->addWidget(ui::label(
        QStringLiteral("When you choose a food above, its calories, type and fat fill in — then "
                       "just set the grams. Or type your own: calories and fat are on the pack "
                       "'per 100 g' (fat in g per 100 g is the same as the %); pick Dry, Wet or "
                       "Fresh/cooked so the moisture and true fat come out right. Aim under about "
                       "12–13% true fat; weigh each food to the gram."),
        QStringLiteral("fieldHint"), true));
}

void DietPage::_meal_card(QVBoxLayout* column)
{
    QVBoxLayout* lay = nullptr;
    column->addWidget(ui::card(QStringLiteral("Meal plan"), &lay));

    meal_target = rich(QStringLiteral("pageDesc"));
    lay->addWidget(meal_target);

    _build_meals_per_day(lay);
    _build_food_pickers(lay);
    _build_food_form(lay);
    _build_meal_list(lay);
    _build_diet_save(lay);

    _populate_foods();
}

// ---- Daily calories ----------------------------------------------------------------

void DietPage::reload()
{
    ui::guarded(this, ui::Op::Read, [&] {
        const double kg = num::parse(model().profile().value(QStringLiteral("weight_ideal")))
                              .value_or(0);
        if (kg > 0 && ideal->value() == 0) {
            const QSignalBlocker block(ideal);
            ideal->setValue(kg);
        }
    });
    _recalc();
    _show_saved_diet();
}

double DietPage::_der() const
{
    const int row = std::max(0, activity->currentIndex());
    return diet::_der(ideal->value(), ACTIVITY[row].factor);
}

void DietPage::_recalc()
{
    const double energy = _der();
    if (energy <= 0)
        result->setText(QStringLiteral("Enter the ideal weight above to see a suggestion (or set "
                                       "it in My dog → Weight)."));
    else
        result->setText(QStringLiteral("Suggested daily calories ≈ <b>%1 kcal</b>.")
                            .arg(num::fixed(energy, 0)));
    {
        const QSignalBlocker block(target);
        target->setValue(std::clamp(std::nearbyint(energy), 0.0, 6000.0));
    }
    _refresh_meal();
}

void DietPage::_on_type()
{
    moisture->setValue(default_moisture(food_type->currentText()));
}

// ---- Food lists --------------------------------------------------------------------

void DietPage::_populate_foods()
{
    const bool hide = hide_fatty->isChecked();
    const auto fill = [&](QComboBox* picker, const QString& placeholder, const QStringList& group) {
        const QSignalBlocker block(picker);
        picker->clear();
        picker->addItem(placeholder, -1);
        for (int i = 0; i < foods_.size(); ++i) {
            const FoodEntry& food = foods_[i];
            if (!group.contains(food.type))
                continue;
            if (hide && foods::_suitable(food) == foods::Suitability::TooFatty)
                continue;
            picker->addItem(foods::food_label(food), i);
        }
        picker->setCurrentIndex(0);
    };
    fill(dry_pick, DRY_PLACEHOLDER, foods::DRY_TYPES);
    fill(wet_pick, WET_PLACEHOLDER, foods::WET_TYPES);
}

void DietPage::_clear_picks()
{
    for (QComboBox* picker : {dry_pick, wet_pick}) {
        const QSignalBlocker block(picker);
        picker->setCurrentIndex(0);
    }
}

void DietPage::_pick_food(QComboBox* picker)
{
    const int at = picker->currentData().toInt();
    if (at < 0 || at >= foods_.size()) {
        _set_remove_target(QString());
        return;
    }
    const FoodEntry food = foods_[at];
    picked_name_ = food.name;
    _set_remove_target(food.source == foods::OWN_ENTRY ? food.name : QString());

    calories->setValue(food.cals_per_g ? std::nearbyint(*food.cals_per_g * 100) : 0);
    {
        const QSignalBlocker block(food_type);
        food_type->setCurrentText(type_choice(food.type));
    }
    moisture->setValue(moisture_of(food));
    fat->setValue(food.fat.value_or(0));

    QComboBox* other = picker == dry_pick ? wet_pick : dry_pick;
    const QSignalBlocker block(other);
    other->setCurrentIndex(0);
}

void DietPage::_set_remove_target(const QString& name)
{
    remove_target_ = name;
    if (name.isEmpty()) {
        remove_food->hide();
        return;
    }
    remove_food->setText(QStringLiteral("Remove “%1” from your foods").arg(name));
    remove_food->show();
}

void DietPage::_remove_user_food()
{
    if (remove_target_.isEmpty())
        return;
    const QString name = remove_target_;
    if (!ui::ask_yes_no(this, QStringLiteral("Remove food"),
                        QStringLiteral("Remove “%1” from your saved foods?\n\nThis only removes it "
                                       "from the lists — it won't change any meal or diet you've "
                                       "already saved.")
                            .arg(name)))
        return;
    if (!ui::guarded(this, ui::Op::Save, [&] { model().delete_user_food(name); }))
        return;
    foods_.removeIf([&](const FoodEntry& f) { return f.name == name; });
    _set_remove_target(QString());
    _populate_foods();
}

// ---- The meal ----------------------------------------------------------------------

void DietPage::_add_component()
{
    if (calories->value() == 0 || grams->value() == 0) {
        ui::info(this, QStringLiteral("A bit more needed"),
                 QStringLiteral("Enter the food's calories per 100 g and the grams fed before adding it."));
        return;
    }
    const QString typed = food_name->text().trimmed();
    QString name = typed.isEmpty() ? picked_name_ : typed;
    if (name.isEmpty())
        name = QStringLiteral("Food");

    MealComponent c;
    c.name = name;
    c.grams = int(grams->value());
    c.kcal = grams->value() * calories->value() / 100.0;
    c.fat = fat->value();
    c.moist = moisture->value();
    components_.append(c);

    if (!typed.isEmpty())
        _maybe_save_user_food(typed);

    _clear_picks();
    _set_remove_target(QString());
    picked_name_.clear();
    food_name->clear();
    calories->setValue(0);
    grams->setValue(0);
    fat->setValue(0);
    _on_type();
    _refresh_meal();
}

void DietPage::_maybe_save_user_food(const QString& name)
{
    for (const FoodEntry& f : foods_)
        if (same_food_name(f.name, name))
            return;
    FoodEntry food{name, stored_type(food_type->currentText()), calories->value() / 100.0,
                   fat->value(), moisture->value(), foods::OWN_ENTRY};
    if (!ui::guarded(this, ui::Op::Save, [&] {
            model().save_user_food(food.name, food.type, *food.cals_per_g, food.fat, food.moist);
        }))
        return;
    foods_.append(food);
    _populate_foods();
}

void DietPage::_remove_component()
{
    const int row = meal_list->currentRow();
    if (row < 0 || row >= components_.size() || !meal_list->item(row)->isSelected())
        return;
    components_.removeAt(row);
    _refresh_meal();
}

void DietPage::_refresh_meal()
{
    meal_list->clear();
    for (const MealComponent& c : components_) {
        auto* item = new QListWidgetItem(component_line(c), meal_list);
        const QString colour = fat_colour(fat_figure(c.fat, c.moist));
        if (!colour.isEmpty())
            item->setForeground(QColor(colour));
    }

    const double daily = target->value();
    const int per_day = std::max(1, int(meals->value()));
    meal_target->setText(diet_texts::target_line(daily, per_day));

    if (components_.isEmpty()) {
        total->clear();
        return;
    }
    const diet_texts::MealVerdict verdict =
        diet_texts::meal_verdict(components_, per_meal_target(daily, per_day), per_food->isChecked());
    total->setText(verdict.html);
    total->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(verdict.colour));
}

void DietPage::_save_diet()
{
    if (components_.isEmpty()) {
        ui::info(this, QStringLiteral("Nothing to save yet"),
                 QStringLiteral("Build the meal first — add at least one food — then save it."));
        return;
    }
    QList<storage::DietComponent> rows;
    for (const MealComponent& c : components_)
        rows.append({c.name, double(c.grams), c.kcal, c.fat, c.moist});
    const bool saved = ui::guarded(this, ui::Op::Save, [&] {
        model().save_diet(target->value(), meals->value(), rows);
    });
    // Show what is stored: the meal and its targets, saved together or not at all.
    _show_saved_diet();
    if (saved)
        ui::info(this, QStringLiteral("Diet saved"),
                 QStringLiteral("This diet has been saved to your vet report."));
}

void DietPage::_show_saved_diet()
{
    ui::guarded(this, ui::Op::Read, [&] { saved_line->setText(saved_diet_line(model().diet())); });
}
