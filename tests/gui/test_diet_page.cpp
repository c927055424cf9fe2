// SPDX-License-Identifier: GPL-3.0-or-later
// The Diet & weight page: the calculations on their own, then the page driven
// as an owner uses it, with the files it leaves behind.

#include "widgets/ui.h"
#include "widgets/inputs.h"
#include "content/diet_texts.h"
#include "content/foods.h"
#include "core/dates.h"
#include "core/storage.h"
#include "pages/diet_page.h"
#include "gui_testing.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QtTest>

namespace {

// The result includes the placeholder at index 0, so a caller after the foods alone drops it with
// mid(1) or allows one extra in a count.
QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QStringList lines(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Chooses the item listed under exactly this text, as a click in the list
// would; false when the list has no such item.
bool choose(QComboBox* box, const QString& label)
{
    // The match covers the whole label, with any suffix such as "  (your food)", because that
    // suffix is part of the item text.
    const int at = box->findText(label, Qt::MatchExactly);
    // findText gives -1 for a missing label. Index 0 is refused as well, because in the food
    // pickers that is the placeholder and not a food.
    if (at <= 0)
        return false;
    box->setCurrentIndex(at);
    return true;
}

// An empty title matches any title. The count covers everything still held in ui::shown(), not
// just the latest message, so a test that cares about one action clears the log or compares sizes
// first.
int count_kind(const QString& kind, const QString& title = QString())
{
    int n = 0;
    for (const ui::Shown& s : ui::shown())
        if (s.kind == kind && (title.isEmpty() || s.title == title))
            ++n;
    return n;
}

// Types a food into the form, as the owner does, and presses "Add to meal".
// The Diet page's controls, by the handles the page gives them.
struct DietControls {
    explicit DietControls(const QWidget* page) : page_(page) {}

private:
    // Members are initialised in the order they are declared, so page_ has to stay above the
    // control pointers: their initialisers search it by handle.
    const QWidget* page_;

public:
    // The pointers are looked up once, when the struct is built, and own nothing, so a
    // DietControls must not outlive its page. A const DietControls fixes the pointers but still
    // lets a test change the widgets.
    EasySpin* ideal = testing::control<EasySpin>(page_, "ideal");
    QComboBox* activity = testing::control<QComboBox>(page_, "activity");
    QLabel* result = testing::control<QLabel>(page_, "result");
    EasySpin* target = testing::control<EasySpin>(page_, "target");
    QLabel* meal_target = testing::control<QLabel>(page_, "meal_target");
    EasySpin* meals = testing::control<EasySpin>(page_, "meals");
    QComboBox* dry_pick = testing::control<QComboBox>(page_, "dry_pick");
    QComboBox* wet_pick = testing::control<QComboBox>(page_, "wet_pick");
    QCheckBox* hide_fatty = testing::control<QCheckBox>(page_, "hide_fatty");
    QPushButton* remove_food = testing::control<QPushButton>(page_, "remove_food");
    QLineEdit* food_name = testing::control<QLineEdit>(page_, "food_name");
    EasySpin* calories = testing::control<EasySpin>(page_, "calories");
    EasySpin* grams = testing::control<EasySpin>(page_, "grams");
    QComboBox* food_type = testing::control<QComboBox>(page_, "food_type");
    EasySpin* fat = testing::control<EasySpin>(page_, "fat");
    EasySpin* moisture = testing::control<EasySpin>(page_, "moisture");
    QPushButton* add_button = testing::control<QPushButton>(page_, "add_button");
    QListWidget* meal_list = testing::control<QListWidget>(page_, "meal_list");
    QPushButton* remove_component = testing::control<QPushButton>(page_, "remove_component");
    QLabel* total = testing::control<QLabel>(page_, "total");
    QCheckBox* per_food = testing::control<QCheckBox>(page_, "per_food");
    QPushButton* save_button = testing::control<QPushButton>(page_, "save_button");
    QLabel* saved_line = testing::control<QLabel>(page_, "saved_line");
};

// Food type, fat and moisture are left as the form has them, so a test that needs particular
// values sets them before calling this. The page refuses the food when calories or grams are 0,
// and nothing here reports that; the caller has to check the meal.
void type_and_add(DietPage& page, const QString& name, double kcal_per_100g, double grams)
{
    const DietControls c(&page);
    c.food_name->setText(name);
    c.calories->setValue(kcal_per_100g);
    c.grams->setValue(grams);
    QTest::mouseClick(c.add_button, Qt::LeftButton);
}

// Reads the diet back from storage instead of asking the page, so the checks cover what was really
// written.
QList<storage::Record> saved_rows()
{
    return storage::load_diet().components;
}

} // namespace

// Qt Test runs the private slots one by one. A test that needs a page makes its own AppDir first
// and the page second: the page reads stored data while it is built, and C++ destroys the two in
// reverse order, so the page goes before the directory object.
class TestDietPage : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name, once, before the first test function.
    void initTestCase() { testing::setup_app(); }

    // ---- Calculations ----
    void daily_energy_data();
    // Qt Test pairs a test with the slot of the same name plus "_data" and runs it once per row.
    // Renaming one of the two without the other leaves QFETCH without its columns.
    void daily_energy();
    void fat_figure_and_colour_data();
    void fat_figure_and_colour();
    void shown_foods_are_never_flagged();
    void meal_amount_data();
    void meal_amount();
    void meal_amount_on_the_page();
    void meal_verdict_data();
    void meal_verdict();
    void target_line();

    // ---- Daily calories card ----
    void suggestion_follows_weight_and_activity_data();
    void suggestion_follows_weight_and_activity();
    void target_is_set_back_on_every_recalculation();
    void reload_fills_only_an_empty_weight_box();

    // ---- Meal plan card ----
    void pick_add_and_save();
    void keyboard_search_picks_a_food();
    void type_choice_sets_the_usual_moisture();
    void typed_food_is_remembered_once();
    void typed_name_already_listed_saves_no_food();
    void filter_hides_only_too_fatty_foods();
    void own_foods_in_the_lists();
    void removing_an_own_food_asks_first();
    void missing_calories_or_grams_add_nothing_data();
    void missing_calories_or_grams_add_nothing();
    void remove_selected_component();
    void component_colours_follow_the_fat_figure();
    void saving_rounds_halves_to_even();
    void nothing_to_save();
    void failed_save_is_not_reported_as_saved();
    void two_food_meal_as_the_owner_sees_it();
    void pickers_show_every_name_whole();
};

// ---- Calculations ---------------------------------------------------------------

void TestDietPage::daily_energy_data()
{
    QTest::addColumn<double>("kg");
    QTest::addColumn<QString>("activity");
    QTest::addColumn<double>("kcal");

    // The expected figures follow factor × kg^0.75. For 10 kg the power is 5.623, so a factor of
    // 110 gives 618.6, 90 gives 506.1 and 175 gives 984.1.
    QTest::newRow("10 kg typical") << 10.0 << "Typical" << 618.6;
    QTest::newRow("5.5 kg inactive") << 5.5 << "Inactive (typical diabetic)" << 323.2;
    QTest::newRow("10 kg senior") << 10.0 << "Senior" << 506.1;
    QTest::newRow("10 kg highly active") << 10.0 << "Highly active" << 984.1;
    // Zero and negative weights must give 0. A negative number raised to 0.75 is not a number, so
    // the formula cannot be applied to it directly.
    QTest::newRow("no weight") << 0.0 << "Typical" << 0.0;
    QTest::newRow("negative weight") << -3.0 << "Active" << 0.0;
}

void TestDietPage::daily_energy()
{
    QFETCH(double, kg);
    QFETCH(QString, activity);
    QFETCH(double, kcal);
    // Stays at -1 when no activity carries the label, so a renamed label fails at the check below
    // instead of passing with a wrong factor.
    double factor = -1;
    for (const diet::Activity& a : diet::ACTIVITY)
        if (a.label == activity)
            factor = a.factor;
    QVERIFY(factor > 0);
    // The rows give one decimal, so half of that last place is the tolerance. A result that is not
    // a number fails too, since a comparison with it is false.
    QVERIFY2(std::abs(diet::_der(kg, factor) - kcal) < 0.05,
             qPrintable(QString::number(diet::_der(kg, factor))));
}

void TestDietPage::fat_figure_and_colour_data()
{
    QTest::addColumn<double>("fat");
    QTest::addColumn<double>("moist");
    QTest::addColumn<QString>("part");     // the line's fat part, empty when none
    QTest::addColumn<QString>("colour");   // empty for the normal text colour

    // True fat is the fat as a share of what is left without the water: 11.5 / (100 - 8) = 12.5 %.
    // Up to 13 the line has no remark and the normal colour.
    QTest::newRow("12.5 true fat") << 11.5 << 8.0 << " — true fat 12.5%" << "";
    // A figure in amber or red says so in words too; the amber is the darker one for text.
    QTest::newRow("13.04 reads 13.0 but is amber") << 12.0 << 8.0 << " — true fat 13.0% (high)" << "#8f5b06";
    // 3.5 / 22 = 15.9 %. Wet food shows why moisture counts: a small figure as fed becomes a high
    // one once 78 % water is taken out.
    QTest::newRow("wet 15.9 amber") << 3.5 << 78.0 << " — true fat 15.9% (high)" << "#8f5b06";
    QTest::newRow("wet 23.6 red") << 5.2 << 78.0 << " — true fat 23.6% (very high)" << "#c0392b";
    // 16.2 / 90 = 18 %, the upper edge of amber. The limit belongs to amber, so red needs more
    // than 18.
    QTest::newRow("exactly 18 stays amber") << 16.2 << 10.0 << " — true fat 18.0% (high)" << "#8f5b06";
    // With moisture 0 there is nothing to correct for, so the figure is used as it stands and
    // called "fat" instead of "true fat". The same colour limits apply.
    QTest::newRow("no moisture: fat as fed") << 16.0 << 0.0 << " — fat 16.0% (high)" << "#8f5b06";
    // Fat 0 counts as not given: the line leaves the fat part out and the colour stays normal,
    // instead of praising a food with 0 %.
    QTest::newRow("fat 0: no figure") << 0.0 << 8.0 << "" << "";
}

void TestDietPage::fat_figure_and_colour()
{
    QFETCH(double, fat);
    QFETCH(double, moist);
    QFETCH(QString, part);
    QFETCH(QString, colour);
    // The fields are name, grams, kcal, fat and moisture. The kcal are for the whole portion, here
    // 170 for 50 g, not per 100 g.
    const diet::MealComponent c{"Kibble", 50, 170.0, fat, moist};
    QCOMPARE(diet::component_line(c), "Kibble — 50 g — 170 kcal" + part);
    // The colour is chosen from the unrounded figure: 12 / 92 is 13.04, which prints as 13.0 yet
    // is already above the limit.
    QCOMPARE(diet::fat_colour(diet::fat_figure(fat, moist)), colour);
}

void TestDietPage::meal_verdict_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("per_meal");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("colour");

    // 600 kcal a day over 2 meals: 300 a meal, 15 kcal either way is on target.
    QTest::newRow("350 over") << 350.0 << 300.0
                              << "This meal: <b>350 kcal</b> — about 50 kcal over the 300 kcal target."
                              << "#c0392b";
    // The upper edge of the leeway, 300 + 15, still counts as on target; the next row but one
    // checks that leaving the band at the lower side changes the wording.
    QTest::newRow("315 on target") << 315.0 << 300.0 << "This meal: <b>315 kcal</b> — on target."
                                   << "#1f7a4d";
    QTest::newRow("285 on target") << 285.0 << 300.0 << "This meal: <b>285 kcal</b> — on target."
                                   << "#1f7a4d";
    QTest::newRow("280 under") << 280.0 << 300.0
                               << "This meal: <b>280 kcal</b> — about 20 kcal under the 300 kcal target."
                               << "#8f5b06";
    // Small meals keep 5 kcal of leeway.
    QTest::newRow("60 target, 65") << 65.0 << 60.0 << "This meal: <b>65 kcal</b> — on target."
                                   << "#1f7a4d";
    // 5 % of 60 is only 3 kcal, so the 5 kcal minimum applies: 65 is still on target, while 66 is
    // 6 over.
    QTest::newRow("60 target, 66") << 66.0 << 60.0
                                   << "This meal: <b>66 kcal</b> — about 6 kcal over the 60 kcal target."
                                   << "#c0392b";
    // A per-meal target of 0 means none is set. The total is then shown without a verdict and in a
    // neutral colour.
    QTest::newRow("no target") << 120.0 << 0.0 << "This meal: <b>120 kcal</b>" << "#16293b";
}

// The change that brings a meal to its target: in grams of the food that
// gives most of its calories, or of every food when the owner asks.
void TestDietPage::meal_amount_data()
{
    QTest::addColumn<QList<diet::MealComponent>>("meal");
    QTest::addColumn<bool>("per_food");
    QTest::addColumn<QString>("html");
    // The kcal are written as grams × kcal per gram, so the expected grams can be followed: 72 ×
    // 3.57 = 257.
    const diet::MealComponent dry{"Kibble", 72, 72 * 3.57, 8, 8};
    const diet::MealComponent topper{"Broth", 20, 20 * 0.45, 1, 95};
    const diet::MealComponent half_dry{"Kibble", 40, 40 * 3.57, 8, 8};
    const diet::MealComponent wet{"Tins & pouches", 150, 150 * 0.84, 3, 75};
    // %1 is the meal's total and %2 the gap to 308. The text has no full stop, because a row ends
    // it either there or after the advice in grams.
    const QString under = "This meal: <b>%1 kcal</b> — about %2 kcal under the 308 kcal target";
    // 257 kcal: 51 kcal, 14 g of a 3.57 kcal/g food, short.
    QTest::newRow("one food") << QList{dry} << false << under.arg(257).arg(51) + " — about 14 g more of Kibble.";
    // Kibble gives 257 of 266 kcal, far above two thirds, so the whole gap is put on it: 42 / 3.57
    // is about 12 g.
    QTest::newRow("one food dominates") << QList{dry, topper} << false
                                        << under.arg(266).arg(42) + " — about 12 g more of Kibble.";
    // Kibble gives 142.8 of 268.8 kcal, about 53 %, so no food stands out and the line stops after
    // the gap.
    QTest::newRow("none dominates") << QList{half_dry, wet} << false << under.arg(269).arg(39) + ".";
    // 39 kcal shared as the calories are: 21 kcal of kibble, 18 of the tins.
    QTest::newRow("asked per food") << QList{half_dry, wet} << true
                                    << under.arg(269).arg(39) +
                                           " — about 6 g more of Kibble, 22 g more of Tins &amp; pouches.";
    // The same sum works downwards: 49 kcal too many / 3.57 kcal per gram is about 14 g less.
    QTest::newRow("over") << QList{diet::MealComponent{"Kibble", 100, 357, 8, 8}} << false
                          << "This meal: <b>357 kcal</b> — about 49 kcal over the 308 kcal target — about "
                             "14 g less of Kibble.";
    // 303 is within 5 % of 308, so no amounts are given even though per_food is true: advice in
    // grams comes only with a gap.
    QTest::newRow("on target") << QList{diet::MealComponent{"Kibble", 85, 85 * 3.57, 8, 8}} << true
                               << "This meal: <b>303 kcal</b> — on target.";
}

void TestDietPage::meal_amount()
{
    QFETCH(QList<diet::MealComponent>, meal);
    QFETCH(bool, per_food);
    // This overload takes the components, which it needs to work out grams; the one checked in
    // meal_verdict takes a bare total. The target is fixed at 308 because the rows have that
    // number in their text.
    QTEST(diet_texts::meal_verdict(meal, 308, per_food).html, "html");
}

// On the page: the grams of the food that gives most of the meal, and of
// each food once the owner ticks the box.
void TestDietPage::meal_amount_on_the_page()
{
    testing::AppDir dir;
    DietPage page(testing::model());
    const DietControls c(&page);
    // 616 over 2 meals gives the 308 kcal target of the table above. The ideal weight is left
    // alone, since changing it would recalculate and overwrite this target.
    c.target->setValue(616);
    c.meals->setValue(2);
    type_and_add(page, "Kibble", 357, 40);
    type_and_add(page, "Tins", 84, 150);
    // 142.8 + 126 = 269 kcal against 308: neither food gives two thirds.
    QCOMPARE(c.total->text(), QString("This meal: <b>269 kcal</b> — about 39 kcal under the 308 kcal target."));
    // Ticking the box rewrites the total line at once; no food has to be added or changed first.
    c.per_food->setChecked(true);
    QCOMPARE(c.total->text(), QString("This meal: <b>269 kcal</b> — about 39 kcal under the 308 kcal target — "
                                         "about 6 g more of Kibble, 22 g more of Tins."));
    page.resize(1100, 700);
    page.show();
    // The picture is a by-product here. Where no window can be exposed it is skipped and the
    // checks after it still run.
    if (QTest::qWaitForWindowExposed(&page)) {
        if (auto* scroll = page.findChild<QScrollArea*>())
            scroll->ensureWidgetVisible(c.per_food);
        testing::save_png(&page, "meal_amount_per_food");
    }
    c.per_food->setChecked(false);
    // Portions of the same name are taken together: 100 g of Kibble gives 357 of 483 kcal, about
    // 74 %. Taken alone, neither portion would reach two thirds and no amount would be advised.
    type_and_add(page, "Kibble", 357, 60);
    // 483 kcal, 175 over: 3.57 kcal a gram of the 100 g of kibble, 49 g.
    QVERIFY2(c.total->text().endsWith("over the 308 kcal target — about 49 g less of Kibble."),
             qPrintable(c.total->text()));
}

void TestDietPage::meal_verdict()
{
    QFETCH(double, total);
    QFETCH(double, per_meal);
    const diet_texts::MealVerdict v = diet_texts::meal_verdict(total, per_meal);
    QTEST(v.html, "html");
    QTEST(v.colour, "colour");
}

void TestDietPage::target_line()
{
    // 619 / 3 = 206.3, shown as 206.
    QCOMPARE(diet_texts::target_line(619, 3),
             QString("Aim for about <b>206 kcal per meal</b> (3× daily, from a 619 kcal/day target)."));
    // A daily target of 0 stands for not set, so the line asks for one instead of aiming for 0
    // kcal per meal.
    QCOMPARE(diet_texts::target_line(0, 2), QString("Set the ideal weight / daily target above first."));
}

// ---- Daily calories card ----------------------------------------------------------

void TestDietPage::suggestion_follows_weight_and_activity_data()
{
    QTest::addColumn<double>("kg");
    // This is the position in the activity box, not a label: 1, 3, 4 and 5 go with the factors
    // 110, 175, 90 and 90. A change in the order of that list changes the expected figures here.
    QTest::addColumn<int>("activity");
    QTest::addColumn<QString>("result");
    QTest::addColumn<double>("target");

    QTest::newRow("no weight") << 0.0 << 1
                               << "Enter the ideal weight above to see a suggestion (or set it in My dog → Weight)."
                               << 0.0;
    QTest::newRow("10 kg typical") << 10.0 << 1 << "Suggested daily calories ≈ <b>619 kcal</b>." << 619.0;
    QTest::newRow("10 kg senior") << 10.0 << 4 << "Suggested daily calories ≈ <b>506 kcal</b>." << 506.0;
    QTest::newRow("10 kg neutered") << 10.0 << 5 << "Suggested daily calories ≈ <b>506 kcal</b>." << 506.0;
    // 175 × 120^0.75 is about 6345. The text gives the full suggestion while the target box stops
    // at 6000, so the two are meant to differ here.
    QTest::newRow("120 kg highly active stays in range")
        << 120.0 << 3 << "Suggested daily calories ≈ <b>6345 kcal</b>." << 6000.0;
}

void TestDietPage::suggestion_follows_weight_and_activity()
{
    QFETCH(double, kg);
    QFETCH(int, activity);
    testing::AppDir dir;
    DietPage page(testing::model());
    const DietControls c(&page);
    c.activity->setCurrentIndex(activity);
    c.ideal->setValue(kg);
    QTEST(c.result->text(), "result");
    QTEST(c.target->value(), "target");
    // The text carries <b> tags, so the label is set to rich text outright instead of leaving Qt
    // to guess the format from the content.
    QCOMPARE(c.result->textFormat(), Qt::RichText);
}

void TestDietPage::target_is_set_back_on_every_recalculation()
{
    testing::AppDir dir;
    DietPage page(testing::model());
    const DietControls c(&page);
    c.activity->setCurrentIndex(1);
    c.ideal->setValue(10.0);
    // The meal share is taken from the rounded daily target: 619 / 2 = 309.5 reads 310. The
    // unrounded 618.6 would have given 309.
    QCOMPARE(c.meal_target->text(),
             QString("Aim for about <b>310 kcal per meal</b> (2× daily, from a 619 kcal/day target)."));

    // The owner's own target drives the meal plan ...
    c.target->setValue(700);
    // 700 / 2 = 350: typing a target updates the meal line without touching weight or activity.
    QVERIFY(c.meal_target->text().contains("<b>350 kcal per meal</b>"));
    // ... until the suggestion is worked out again.
    c.activity->setCurrentIndex(4);
    QCOMPARE(c.target->value(), 506.0);
    QVERIFY(c.meal_target->text().contains("<b>253 kcal per meal</b>"));
    c.target->setValue(700);
    // A reload recalculates as well, so it replaces the typed 700 although weight and activity are
    // the same as before.
    page.reload();
    QCOMPARE(c.target->value(), 506.0);
}

void TestDietPage::reload_fills_only_an_empty_weight_box()
{
    testing::AppDir dir;
    DietPage page(testing::model());
    const DietControls c(&page);
    // With no stored profile the box starts at 0, which the page treats as empty.
    QCOMPARE(c.ideal->value(), 0.0);

    storage::Profile profile;
    profile.set("weight_ideal", "12.5");
    storage::save_profile(profile);
    // The box still holds 0, so the reload takes the stored 12.5 and works out a suggestion from
    // it.
    page.reload();
    QCOMPARE(c.ideal->value(), 12.5);
    QVERIFY(c.result->text().contains("<b>"));

    // A weight the owner typed wins over the stored 12.5: a reload must not overwrite a box that
    // is already filled.
    c.ideal->setValue(11.0);
    page.reload();
    QCOMPARE(c.ideal->value(), 11.0);

    // A page built on a stored ideal weight starts from it.
    DietPage fresh(testing::model());
    const DietControls c_fresh(&fresh);
    QCOMPARE(c_fresh.ideal->value(), 12.5);
    // 90 is the factor of the activity a new page starts with. nearbyint rounds halves to even by
    // default, the same rule the saved calories follow.
    QCOMPARE(c_fresh.target->value(), std::nearbyint(diet::_der(12.5, 90)));
}

// ---- Meal plan card -------------------------------------------------------------------

void TestDietPage::pick_add_and_save()
{
    testing::AppDir dir;
    DietPage page(testing::model());
    const DietControls c(&page);
    c.ideal->setValue(10.0);   // 90 kcal factor: 506 a day, 253 a meal
    QCOMPARE(c.saved_line->text(), QString("No diet saved yet."));

    // Picking fills the form from the food's own data. Grams stay for the owner to enter, as they
    // depend on the bowl and not on the food.
    QVERIFY(choose(c.dry_pick, "Burns Organic Dry"));
    QCOMPARE(c.calories->value(), 328.0);
    QCOMPARE(c.food_type->currentText(), QString("Dry food"));
    QCOMPARE(c.fat->value(), 7.5);
    QCOMPARE(c.moisture->value(), 8.0);
    // The name box is for typed foods only. A picked food's name is kept by the page itself, and
    // the box stays empty.
    QVERIFY(c.food_name->text().isEmpty());
    // isHidden() asks whether the button itself was hidden. The page is never shown in this test,
    // so isVisible() would be false whatever the button's state.
    QVERIFY(c.remove_food->isHidden());

    c.grams->setValue(75);
    QTest::mouseClick(c.add_button, Qt::LeftButton);
    // 75 g × 3.28 = 246 kcal, and 7.5 / 92 = 8.2 % true fat.
    QCOMPARE(lines(c.meal_list),
             QStringList({"Burns Organic Dry — 75 g — 246 kcal — true fat 8.2%"}));
    // 7 kcal under a 253 kcal meal is inside its 5 % leeway.
    QCOMPARE(c.total->text(), QString("This meal: <b>246 kcal</b> — on target."));
    QVERIFY(c.total->styleSheet().contains("#1f7a4d"));

    // The form is ready for the next food.
    QCOMPARE(c.dry_pick->currentIndex(), 0);
    QCOMPARE(c.calories->value(), 0.0);
    QCOMPARE(c.grams->value(), 0.0);
    QCOMPARE(c.fat->value(), 0.0);
    // Moisture goes back to the usual value of the chosen type, 8 for dry food, and not to 0 like
    // the other numbers.
    QCOMPARE(c.moisture->value(), 8.0);

    QTest::mouseClick(c.save_button, Qt::LeftButton);
    QCOMPARE(count_kind("info", "Diet saved"), 1);
    const QString today = dates::format(QDate::currentDate(), "d MMM yyyy");
    QCOMPARE(c.saved_line->text(), QString("Saved: 1 food, on %1.").arg(today));
    const QList<storage::Record> rows = saved_rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("name"), QString("Burns Organic Dry"));
    // Rows hold text: grams and kcal as whole numbers here, fat and moisture with one decimal, so
    // the moisture 8 is stored as "8.0".
    QCOMPARE(rows[0].value("grams"), QString("75"));
    QCOMPARE(rows[0].value("kcal"), QString("246"));
    QCOMPARE(rows[0].value("fat"), QString("7.5"));
    QCOMPARE(rows[0].value("moist"), QString("8.0"));
    // Saving also stores the daily target and the number of meals as settings, next to the diet
    // rows.
    QCOMPARE(storage::get_setting_or("diet_daily_target", ""), QString("506"));
    QCOMPARE(storage::get_setting_or("diet_meals_per_day", ""), QString("2"));
    // The meal stays on screen after saving.
    QCOMPARE(c.meal_list->count(), 1);
}

void TestDietPage::keyboard_search_picks_a_food()
{
    testing::AppDir dir;
    DietPage page(testing::model());
    const DietControls c(&page);
    page.show();
    // Key presses go to the picker, which needs the focus for its own search by first letter. The
    // placeholder starts with a dash, so no letter finds it.
    c.dry_pick->setFocus();
    QTest::keyClicks(c.dry_pick, "W");
    QCOMPARE(c.dry_pick->currentText(), QString("Wagg Active Goodness Complete with Chicken & Veg"));
    // A choice made by keyboard has to fill the form just as one made in the list does.
    QCOMPARE(c.calories->value(), 345.0);
    QCOMPARE(c.fat->value(), 9.0);
}

void TestDietPage::type_choice_sets_the_usual_moisture()
{
    testing::AppDir dir;
    DietPage page(testing::model());
    const DietControls c(&page);
    QCOMPARE(c.moisture->value(), 8.0);
    // Changing the type by hand overwrites the moisture with that type's usual value: 78 wet, 65
    // fresh, 8 dry.
    c.food_type->setCurrentText("Wet food");
    QCOMPARE(c.moisture->value(), 78.0);
    c.food_type->setCurrentText("Fresh / cooked");
    QCOMPARE(c.moisture->value(), 65.0);
    c.food_type->setCurrentText("Dry food");
    QCOMPARE(c.moisture->value(), 8.0);

    // Picking a food sets its type without that default overriding its own moisture.
    QVERIFY(choose(c.wet_pick, "Calibra Gastrointestinal & Pancreas Low Fat"));
    QCOMPARE(c.food_type->currentText(), QString("Wet food"));
    QCOMPARE(c.moisture->value(), 78.0);
    // 79 is the food's own moisture and differs from the 65 usual for fresh food, so this shows
    // that the type's default is not applied last.
    QVERIFY(choose(c.wet_pick, "Fat-free plain cottage cheese"));
    QCOMPARE(c.food_type->currentText(), QString("Fresh / cooked"));
    QCOMPARE(c.moisture->value(), 79.0);
    QCOMPARE(c.calories->value(), 72.0);
    // A treat stands in the wet picker but is typed as dry food: the type comes from the food, not
    // from the list it was picked in.
    QVERIFY(choose(c.wet_pick, "Royal Canin Satiety Treats"));
    QCOMPARE(c.food_type->currentText(), QString("Dry food"));
    QCOMPARE(c.moisture->value(), 18.0);
    // A food without figures leaves the type's default and 0 fat.
    c.fat->setValue(4);
    QVERIFY(choose(c.dry_pick, "Arden Grange Light"));
    QCOMPARE(c.moisture->value(), 8.0);
    QCOMPARE(c.fat->value(), 0.0);
    // Choosing in one picker puts the other back to its placeholder, so the two never show
    // different foods for the same form.
    QCOMPARE(c.wet_pick->currentIndex(), 0);
}

void TestDietPage::typed_food_is_remembered_once()
{
    testing::AppDir dir;
    DietPage page(testing::model());
    const DietControls c(&page);
    const int foods_before = page.working_foods().size();

    // The spaces around the name are there to be trimmed, both for the meal line and for the saved
    // food.
    c.food_name->setText("  Tripe Mix ");
    c.calories->setValue(95);
    c.grams->setValue(150);
    // The moisture is not typed: choosing the type sets it to 78, which the true fat of 3 / 22 =
    // 13.6 % relies on.
    c.food_type->setCurrentText("Wet food");
    c.fat->setValue(3.0);
    QTest::mouseClick(c.add_button, Qt::LeftButton);

    // 150 g × 0.95 = 142.5 kcal, shown as 142 because halves go to the even number.
    QCOMPARE(lines(c.meal_list),
             QStringList({"Tripe Mix — 150 g — 142 kcal — true fat 13.6% (high)"}));
    QCOMPARE(c.food_name->text(), QString());
    QCOMPARE(c.food_type->currentText(), QString("Wet food"));   // the type stays
    QCOMPARE(c.moisture->value(), 78.0);

    const QList<FoodEntry> mine = storage::load_user_foods();
    // The size is checked first: a failing QCOMPARE leaves the test, so the lines below do not
    // index an empty list.
    QCOMPARE(mine.size(), 1);
    QCOMPARE(mine[0].name, QString("Tripe Mix"));
    QCOMPARE(mine[0].type, QString("Wet"));
    // The form takes calories per 100 g but the file keeps them per gram: 95 becomes 0.95. The
    // figures are optional values, hence the dereference.
    QCOMPARE(*mine[0].cals_per_g, 0.95);
    QCOMPARE(*mine[0].fat, 3.0);
    QCOMPARE(*mine[0].moist, 78.0);
    QCOMPARE(page.working_foods().size(), foods_before + 1);

    // Listed at the end of its group (13.6 % is too fatty, so only with the filter off).
    QVERIFY(!items(c.wet_pick).contains("Tripe Mix  (your food)"));
    c.hide_fatty->setChecked(false);
    QCOMPARE(items(c.wet_pick).last(), QString("Tripe Mix  (your food)"));
    QVERIFY(!items(c.dry_pick).contains("Tripe Mix  (your food)"));

    // Typed again in other letter case: a second component, no second food.
    type_and_add(page, "tripe mix", 95, 100);
    QCOMPARE(c.meal_list->count(), 2);
    // The meal keeps the name as typed this time, although it matched the stored food without
    // regard to case.
    QCOMPARE(page.components().last().name, QString("tripe mix"));
    QCOMPARE(storage::load_user_foods().size(), 1);
    QCOMPARE(page.working_foods().size(), foods_before + 1);
}

void TestDietPage::typed_name_already_listed_saves_no_food()
{
    testing::AppDir dir;
    // Written before the page is built, since the page loads the owner's foods then. The spaces
    // around the name check that stored names are compared trimmed.
    dir.write(storage::USER_FOODS_FILE, "name,type,cals_per_g,fat,moist\r\n Chicken ,Fresh,1.650,3.6,65.0\r\n");
    DietPage page(testing::model());
    // One name matches a built-in food and the other the owner's own; both only when letter case
    // is ignored.
    for (const QString& typed : {QString("burns organic dry"), QString("CHICKEN")}) {
        type_and_add(page, typed, 328, 50);
        QCOMPARE(page.components().last().name, typed);
    }
    QCOMPARE(storage::load_user_foods().size(), 1);
    QVERIFY(!dir.read(storage::USER_FOODS_FILE).contains("burns"));
}

// What the filter hides is exactly what the meal flags: every food, picked
// and added as the owner does it, is flagged "(high)" or "(very high)" when
// the ticked filter hides it and not otherwise.
void TestDietPage::shown_foods_are_never_flagged()
{
    testing::AppDir dir;
    DietPage page(testing::model());
    const DietControls c(&page);
    QVERIFY(c.hide_fatty->isChecked());
    // Taken while the filter is on. This list is the reference for what the filter lets through.
    const QStringList shown = items(c.dry_pick) + items(c.wet_pick);
    c.hide_fatty->setChecked(false);
    int hidden = 0;
    for (QComboBox* picker : {c.dry_pick, c.wet_pick}) {
        // items() returns a copy of the labels, so the loop is not disturbed when adding a food
        // resets the picker.
        for (const QString& label : items(picker).mid(1)) {
            QVERIFY(choose(picker, label));
            // Foods listed without calories would be refused. Any figure will do here, as the fat
            // figure depends on fat and moisture only.
            if (c.calories->value() == 0)
                c.calories->setValue(100);
            c.grams->setValue(50);
            c.add_button->click();
            // A new component goes to the end of the list, so the last line belongs to the food
            // just added.
            const QString line = c.meal_list->item(c.meal_list->count() - 1)->text();
            const bool flagged = line.endsWith("(high)") || line.endsWith("(very high)");
            // A food must be either flagged or shown under the filter, never both and never
            // neither. This fails if the filter and the meal line use different limits.
            QVERIFY2(flagged != shown.contains(label), qPrintable(label + " → " + line));
            hidden += flagged;
        }
    }
    // This agrees with the counts in the filter test: 95 + 71 foods in full, less the 52 + 33 that
    // pass the filter, is 81. A change to the food list moves both.
    QCOMPARE(hidden, 81);  // every food the recount finds too fatty
}

void TestDietPage::filter_hides_only_too_fatty_foods()
{
    testing::AppDir dir;
    DietPage page(testing::model());
    const DietControls c(&page);
    QVERIFY(c.hide_fatty->isChecked());
    const QStringList dry = items(c.dry_pick);
    const QStringList wet = items(c.wet_pick);
    QCOMPARE(dry.first(), QString("— choose a dry food (or type its first letters) —"));
    QCOMPARE(wet.first(), QString("— choose a wet / fresh / topper —"));
    // Suitable and undetermined foods stay: 43 + 9 dry; 15 + 3 wet, 8 toppers,
    // 3 treats and 4 fresh foods.
    QCOMPARE(dry.size(), 1 + 52);
    QCOMPARE(wet.size(), 1 + 33);
    QVERIFY(!dry.contains("Royal Canin Diabetic"));                // community list, but 13.4 %
    QVERIFY(dry.contains("Arden Grange Light"));                   // undetermined
    QVERIFY(!dry.contains("Royal Canin Bulldog Adult"));           // 15.2 % at a dry food's 8 % moisture
    QVERIFY(!dry.contains("Arden Grange Adult (Chicken)"));        // 16.3 %
    QVERIFY(!wet.contains("Arden Grange VetCare Weight Control")); // 15.9 %
    QVERIFY(!wet.contains("Boiled egg"));
    // The note about missing calories is part of the item's text, so a search by label has to
    // include it.
    QVERIFY(dry.contains("Country Dog Original Adult 1+ With Beef  (no calories listed — add them)"));

    // Pick a food and change a figure, then untick: every food comes back, the
    // choice goes, the typed numbers stay.
    QVERIFY(choose(c.dry_pick, "Acana Light & Fit Recipe"));
    c.grams->setValue(60);
    c.hide_fatty->setChecked(false);
    QCOMPARE(c.dry_pick->count(), 1 + 95);
    QCOMPARE(c.wet_pick->count(), 1 + 51 + 11 + 4 + 5);
    QVERIFY(items(c.dry_pick).contains("Arden Grange Adult (Chicken)"));
    // Refilling the picker loses the choice, but that must not count as picking the placeholder,
    // which would clear the figures below.
    QCOMPARE(c.dry_pick->currentIndex(), 0);
    QCOMPARE(c.calories->value(), 307.0);
    QCOMPARE(c.grams->value(), 60.0);
    QCOMPARE(c.fat->value(), 11.5);
    c.hide_fatty->setChecked(true);
    // Ticking again gives the same foods in the same order, so switching the filter back and forth
    // has no lasting effect.
    QCOMPARE(items(c.dry_pick), dry);
    QCOMPARE(c.grams->value(), 60.0);

    // Refilling is not a pick: adding now still uses the food picked before.
    QTest::mouseClick(c.add_button, Qt::LeftButton);
    QCOMPARE(page.components().last().name, QString("Acana Light & Fit Recipe"));
}

void TestDietPage::own_foods_in_the_lists()
{
    testing::AppDir dir;
    dir.write(storage::USER_FOODS_FILE,
              "name,type,cals_per_g,fat,moist\r\n"
              "Lean mince,Fresh,1.3,2.6,80.0\r\n"       // exactly 13 %: suitable
              "Fatty mince,Fresh,2.5,2.7,80.0\r\n"      // just above: too fatty
              "Mystery,,1.0,1.0,80.0\r\n"               // no type: in neither list
              "Biscuit,Snack,4.0,5.0,10.0\r\n"          // unknown type: in neither list
              "Kibble,Dry,x,,\r\n");                    // unreadable calories: 0, undetermined
    DietPage page(testing::model());
    const DietControls c(&page);
    const QStringList wet = items(c.wet_pick);
    // The owner's foods come after the built-in ones. 2.6 / 20 is exactly 13 %, which passes; 2.7
    // / 20 is 13.5 % and does not.
    QCOMPARE(wet.last(), QString("Lean mince  (your food)"));
    QVERIFY(!wet.contains("Fatty mince  (your food)"));
    QCOMPARE(items(c.dry_pick).last(), QString("Kibble  (your food)"));
    c.hide_fatty->setChecked(false);
    // With the filter off, own foods keep the order they have in the file.
    QCOMPARE(items(c.wet_pick).mid(c.wet_pick->count() - 2),
             QStringList({"Lean mince  (your food)", "Fatty mince  (your food)"}));
    for (const QString& text : items(c.dry_pick) + items(c.wet_pick))
        QVERIFY2(!text.startsWith("Mystery") && !text.startsWith("Biscuit"), qPrintable(text));

    // A line with unreadable or empty figures still gives a food that can be picked: calories 0,
    // and the moisture usual for its type.
    QVERIFY(choose(c.dry_pick, "Kibble  (your food)"));
    QCOMPARE(c.calories->value(), 0.0);
    QCOMPARE(c.moisture->value(), 8.0);
}

void TestDietPage::removing_an_own_food_asks_first()
{
    testing::AppDir dir;
    dir.write(storage::USER_FOODS_FILE,
              "name,type,cals_per_g,fat,moist\r\nChicken,Fresh,1.650,3.6,65.0\r\nRice,Dry,3.5,1.0,10.0\r\n");
    DietPage page(testing::model());
    const DietControls c(&page);
    QVERIFY(c.remove_food->isHidden());

    QVERIFY(choose(c.wet_pick, "Chicken  (your food)"));
    QVERIFY(!c.remove_food->isHidden());
    QCOMPARE(c.remove_food->text(), QString("Remove “Chicken” from your foods"));
    // A built-in food, or the placeholder, hides it again.
    QVERIFY(choose(c.wet_pick, "Cooked turkey breast (skinless)"));
    QVERIFY(c.remove_food->isHidden());
    QVERIFY(choose(c.wet_pick, "Chicken  (your food)"));
    // Going back to the placeholder must also drop the food aimed at, or the button could remove
    // one no longer on show.
    c.wet_pick->setCurrentIndex(0);
    QVERIFY(c.remove_food->isHidden());

    QVERIFY(choose(c.wet_pick, "Chicken  (your food)"));
    c.grams->setValue(80);
    QTest::mouseClick(c.add_button, Qt::LeftButton);
    QVERIFY(c.remove_food->isHidden());   // adding hides it as well
    // Adding put the picker back to its placeholder, so the food is chosen again before the button
    // can be used.
    QVERIFY(choose(c.wet_pick, "Chicken  (your food)"));

    // The click opens the question and needs the answer at once, so the answer is queued before
    // it.
    ui::queue_answer(false);
    QTest::mouseClick(c.remove_food, Qt::LeftButton);
    QCOMPARE(count_kind("question", "Remove food"), 1);
    QCOMPARE(ui::shown().last().text,
             QString("Remove “Chicken” from your saved foods?\n\nThis only removes it from the lists — "
                     "it won't change any meal or diet you've already saved."));
    QCOMPARE(storage::load_user_foods().size(), 2);

    // After a no, the same food is still aimed at and the button still there, so the second click
    // needs no new choice.
    ui::queue_answer(true);
    QTest::mouseClick(c.remove_food, Qt::LeftButton);
    QCOMPARE(storage::load_user_foods().size(), 1);
    QCOMPARE(storage::load_user_foods()[0].name, QString("Rice"));
    QVERIFY(!items(c.wet_pick).contains("Chicken  (your food)"));
    QVERIFY(c.remove_food->isHidden());
    // The meal keeps its chicken.
    QCOMPARE(page.components().size(), 1);
    QCOMPARE(page.components()[0].name, QString("Chicken"));

    // With nothing targeted the button does nothing.
    const int asked = ui::shown().size();
    c.remove_food->click();  // hidden, with nothing targeted
    QCOMPARE(ui::shown().size(), asked);
}

void TestDietPage::missing_calories_or_grams_add_nothing_data()
{
    QTest::addColumn<double>("calories");
    QTest::addColumn<double>("grams");
    QTest::newRow("no calories") << 0.0 << 100.0;
    QTest::newRow("no grams") << 350.0 << 0.0;
    QTest::newRow("neither") << 0.0 << 0.0;
}

void TestDietPage::missing_calories_or_grams_add_nothing()
{
    QFETCH(double, calories);
    QFETCH(double, grams);
    testing::AppDir dir;
    DietPage page(testing::model());
    const DietControls c(&page);
    type_and_add(page, "Something new", calories, grams);
    // One message covers every case, also when both figures are missing.
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown()[0].kind, QString("info"));
    QCOMPARE(ui::shown()[0].title, QString("A bit more needed"));
    QCOMPARE(ui::shown()[0].text,
             QString("Enter the food's calories per 100 g and the grams fed before adding it."));
    QVERIFY(page.components().isEmpty());
    QCOMPARE(c.meal_list->count(), 0);
    // A refused food must not be remembered either, so the check for missing figures comes before
    // the saving of a typed food.
    QVERIFY(!dir.exists(storage::USER_FOODS_FILE));
    QCOMPARE(c.food_name->text(), QString("Something new"));   // nothing was reset
}

void TestDietPage::remove_selected_component()
{
    testing::AppDir dir;
    DietPage page(testing::model());
    const DietControls c(&page);
    type_and_add(page, "First", 100, 10);
    type_and_add(page, "Second", 100, 10);
    // Adding a food does not select its line, so the button has nothing to work on here and must
    // leave the meal alone.
    QTest::mouseClick(c.remove_component, Qt::LeftButton);   // nothing selected
    QCOMPARE(page.components().size(), 2);

    // The row in the list is also the position in the page's components, so the two have to be
    // changed together. Removing the first of two shows that the right one goes.
    c.meal_list->setCurrentRow(0);
    QTest::mouseClick(c.remove_component, Qt::LeftButton);
    QCOMPARE(lines(c.meal_list), QStringList({"Second — 10 g — 10 kcal"}));
    QCOMPARE(page.components().size(), 1);

    c.meal_list->setCurrentRow(0);
    QTest::mouseClick(c.remove_component, Qt::LeftButton);
    QCOMPARE(c.meal_list->count(), 0);
    // An empty meal clears the total line; it does not read 0 kcal or compare nothing with a
    // target.
    QCOMPARE(c.total->text(), QString());
}

void TestDietPage::component_colours_follow_the_fat_figure()
{
    testing::AppDir dir;
    DietPage page(testing::model());
    const DietControls c(&page);
    // Fat and moisture are set first because type_and_add presses the button, and set anew for
    // each food because adding resets the fat to 0.
    const auto add = [&](const char* name, double fat, double moist) {
        c.fat->setValue(fat);
        c.moisture->setValue(moist);
        type_and_add(page, name, 100, 10);
    };
    add("Lean", 11.5, 8.0);
    add("Borderline", 12.0, 8.0);
    add("Rich", 5.2, 78.0);
    add("Plain", 0.0, 8.0);
    // An item without a colour of its own returns an empty brush and is drawn in the list's normal
    // text colour.
    QCOMPARE(c.meal_list->item(0)->foreground(), QBrush());
    QCOMPARE(c.meal_list->item(1)->foreground().color(), QColor("#8f5b06"));
    QCOMPARE(c.meal_list->item(2)->foreground().color(), QColor("#c0392b"));
    QCOMPARE(c.meal_list->item(3)->foreground(), QBrush());
    QCOMPARE(c.meal_list->item(3)->text(), QString("Plain — 10 g — 10 kcal"));
}

void TestDietPage::saving_rounds_halves_to_even()
{
    testing::AppDir dir;
    DietPage page(testing::model());
    const DietControls c(&page);
    // 10 g at 125 kcal/100 g is 12.5 kcal; 27 g at 50 kcal/100 g is 13.5 kcal.
    type_and_add(page, "Twelve and a half", 125, 10);
    type_and_add(page, "Thirteen and a half", 50, 27);
    // Two halves are needed to tell the rules apart: 12.5 goes down to 12 and 13.5 up to 14.
    // Rounding halves up would give 13 and 14.
    QCOMPARE(lines(c.meal_list),
             QStringList({"Twelve and a half — 10 g — 12 kcal", "Thirteen and a half — 27 g — 14 kcal"}));
    QCOMPARE(c.total->text(), QString("This meal: <b>26 kcal</b>"));   // no target yet
    QVERIFY(c.total->styleSheet().contains("#16293b"));

    QTest::mouseClick(c.save_button, Qt::LeftButton);
    const QList<storage::Record> rows = saved_rows();
    QCOMPARE(rows.size(), 2);
    // The file gets the same rounded kcal as the list shows, so the saved diet reads as the owner
    // saw it.
    QCOMPARE(rows[0].value("kcal"), QString("12"));
    QCOMPARE(rows[1].value("kcal"), QString("14"));
    // The first 15 characters end at the comma, which checks the plural and leaves the date out.
    QCOMPARE(c.saved_line->text().left(15), QString("Saved: 2 foods,"));
}

void TestDietPage::nothing_to_save()
{
    testing::AppDir dir;
    DietPage page(testing::model());
    const DietControls c(&page);
    QTest::mouseClick(c.save_button, Qt::LeftButton);
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown()[0].title, QString("Nothing to save yet"));
    QCOMPARE(ui::shown()[0].text, QString("Build the meal first — add at least one food — then save it."));
    // The refusal comes before any writing: not even an empty diet file may be left behind.
    QVERIFY(!dir.exists(storage::DIET_FILE));
    QCOMPARE(c.saved_line->text(), QString("No diet saved yet."));
}

void TestDietPage::failed_save_is_not_reported_as_saved()
{
    testing::AppDir dir;
    DietPage page(testing::model());
    const DietControls c(&page);
    type_and_add(page, "Kibble", 340, 60);

    // A folder where the diet file belongs: it can be neither written nor read.
    QVERIFY(QDir(dir.data_dir()).mkdir(storage::DIET_FILE));
    // Clears earlier messages, so that the first one checked below comes from this save.
    ui::shown().clear();
    QTest::mouseClick(c.save_button, Qt::LeftButton);
    QCOMPARE(count_kind("info", "Diet saved"), 0);
    // At least one, since the page may warn again after the failed write. The message about the
    // save must still be the first.
    QVERIFY(count_kind("warn") >= 1);
    QVERIFY2(ui::shown()[0].text.startsWith("Sorry, that couldn't be saved.\n\n"),
             qPrintable(ui::shown()[0].text));
    QCOMPARE(page.components().size(), 1);   // the meal is still there to try again
}

void TestDietPage::two_food_meal_as_the_owner_sees_it()
{
    testing::AppDir dir;
    // The profile is stored before the page is built, so the page starts from 8 kg without a
    // reload.
    storage::Profile profile;
    profile.set("weight_ideal", "8.0");
    storage::save_profile(profile);
    DietPage page(testing::model());
    const DietControls c(&page);
    page.resize(940, 760);

    // 8 kg, inactive: 90 x 8^0.75 = 428 a day, 214 a meal. A food over the
    // fat rule is offered once the owner shows every food.
    c.hide_fatty->setChecked(false);
    QVERIFY(choose(c.dry_pick, "Royal Canin Diabetic"));
    c.grams->setValue(40);
    QTest::mouseClick(c.add_button, Qt::LeftButton);
    QVERIFY(choose(c.wet_pick, "Cooked chicken breast (skinless)"));
    c.grams->setValue(45);
    QTest::mouseClick(c.add_button, Qt::LeftButton);

    QCOMPARE(lines(c.meal_list),
             QStringList({"Royal Canin Diabetic — 40 g — 138 kcal — true fat 13.4% (high)",
                          "Cooked chicken breast (skinless) — 45 g — 74 kcal — true fat 10.3%"}));
    QCOMPARE(c.target->value(), 428.0);
    // 138 + 74 = 212 against 214, well inside the leeway of about 11 kcal.
    QCOMPARE(c.total->text(), QString("This meal: <b>212 kcal</b> — on target."));
    QVERIFY(c.total->styleSheet().contains("#1f7a4d"));
    QCOMPARE(c.meal_list->item(0)->foreground().color(), QColor("#8f5b06"));

    QTest::mouseClick(c.save_button, Qt::LeftButton);
    QCOMPARE(saved_rows().size(), 2);
    // The owner scrolls down to the meal.
    page.show();
    // The window is required here, so the test fails without one, unlike the picture in
    // meal_amount_on_the_page.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto* scroll = page.findChild<QScrollArea*>();
    QVERIFY(scroll);
    scroll->ensureWidgetVisible(c.save_button, 0, 40);
    testing::save_png(&page, "diet_page_two_foods");
}

// Two long names that differ only at the end must not read the same in a
// picker's pop-up list: every entry shows whole, however narrow the box.
void TestDietPage::pickers_show_every_name_whole()
{
    testing::AppDir dir;
    DietPage page(testing::model());
    const DietControls c(&page);
    page.resize(800, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    for (QComboBox* picker : {c.dry_pick, c.wet_pick}) {
        // The width is measured on the open pop-up, because the list's own window is what limits
        // the names, not the closed box.
        picker->showPopup();
        QAbstractItemView* view = picker->view();
        // The pop-up may take a moment to appear, so this keeps checking while events are handled
        // instead of looking once.
        QTRY_VERIFY(view->isVisible());
        // The list is as wide as its longest entry drawn in the box's type,
        // as far as the screen allows.
        const QFontMetrics metrics(picker->font());
        int widest = 0;
        for (int i = 0; i < picker->count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(picker->itemText(i)));
        // A name wider than the screen cannot be shown whole, so the required width stops at the
        // usable screen width.
        const int screen = picker->screen()->availableGeometry().width();
        QVERIFY2(view->window()->width() >= std::min(widest + ui::POPUP_MARGINS, screen),
                 qPrintable(QString("%1 for %2").arg(view->window()->width()).arg(widest)));
        testing::save_png(view->window(), picker == c.dry_pick ? "dry_popup" : "wet_popup");
        // The first pop-up is closed before the next opens, so that each is measured and pictured
        // alone.
        picker->hidePopup();
    }
}

// Supplies main() with a QApplication and runs the class above. As that class is declared in a
// source file and uses Q_OBJECT, its moc output has to be included after it.
QTEST_MAIN(TestDietPage)
#include "test_diet_page.moc"
