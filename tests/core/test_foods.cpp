// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in food list recounted, its telling rows checked to the figure,
// and the suitability rule and list labels on small made-up foods.

#include "content/foods.h"
#include "core/numbers.h"

#include <QSet>
#include <QUrl>
#include <QtTest>

Q_DECLARE_METATYPE(FoodEntry)

using foods::FOODS;
using foods::Suitability;

namespace {

const QStringList TYPE_ORDER = {"Dry", "Wet", "Topper", "Treat", "Fresh"};

enum class Kind { Community, Link, Standard, Other };

Kind source_kind(const FoodEntry& f)
{
    if (f.source.startsWith(QStringLiteral("Hollowmere food list (")) && f.source.endsWith(')'))
        return Kind::Community;
    if (f.source.startsWith(QStringLiteral("https://")))
        return Kind::Link;
    if (f.source == QStringLiteral("Standard nutrition data"))
        return Kind::Standard;
    return Kind::Other;
}

QString outcome_name(Suitability s)
{
    switch (s) {
    case Suitability::Suitable: return "suitable";
    case Suitability::TooFatty: return "too fatty";
    case Suitability::Undetermined: return "undetermined";
    }
    return "?";
}

int position(const QString& name)
{
    for (int i = 0; i < FOODS.size(); ++i)
        if (FOODS[i].name == name)
            return i;
    return -1;
}

const FoodEntry* find(const QString& name)
{
    const int i = position(name);
    return i < 0 ? nullptr : &FOODS[i];
}

QSet<QString> names_where(const std::function<bool(const FoodEntry&)>& pick)
{
    QSet<QString> out;
    for (const FoodEntry& f : FOODS)
        if (pick(f))
            out.insert(f.name);
    return out;
}

// An optional figure as text, empty when absent (so table rows read like the list).
QString fig(const std::optional<double>& x)
{
    return x ? QString::number(*x, 'g', 10) : QString();
}

// The most energy, in kcal per 100 g as fed, that a food's nutrients could
// yield: 9 kcal per gram of fat and 4.5 per gram of the rest of the dry
// matter less 1 % for ash, above the yield of any real fat, protein or
// carbohydrate. An absent fat counts as if the whole dry matter were fat, an
// absent moisture as none, so a missing figure can only raise the bound.
double energy_ceiling(std::optional<double> fat, std::optional<double> moist)
{
    const double rest = 100.0 - moist.value_or(0.0) - 1.0;
    if (!fat)
        return 9.0 * rest;
    return 9.0 * *fat + 4.5 * (rest - *fat);
}

FoodEntry made_up(std::optional<double> fat, std::optional<double> moist,
                  const QString& source = QStringLiteral("https://example.org/"))
{
    return FoodEntry{"Test food", "Dry", 3.0, fat, moist, source};
}

} // namespace

class TestFoods : public QObject {
    Q_OBJECT

private slots:
    void recount_per_type_data();
    void recount_per_type();
    void absent_figures();
    void types_come_in_groups_and_names_in_order();
    void names_are_distinct_and_keep_their_dashes();
    void figures_stay_in_their_ranges();
    void energy_ceiling_rule_data();
    void energy_ceiling_rule();
    void no_row_holds_more_energy_than_its_nutrients();
    void links_go_to_a_home_or_range_page();
    void telling_rows_data();
    void telling_rows();

    void suitability_data();
    void suitability();
    void labels_data();
    void labels();
    void type_groups_and_working_list();
};

void TestFoods::recount_per_type_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("community");
    QTest::addColumn<int>("link");
    QTest::addColumn<int>("standard");
    QTest::addColumn<int>("suitable");
    QTest::addColumn<int>("too_fatty");
    QTest::addColumn<int>("undetermined");

    QTest::newRow("Dry") << "Dry" << 95 << 37 << 58 << 0 << 43 << 43 << 9;
    QTest::newRow("Wet") << "Wet" << 51 << 17 << 34 << 0 << 15 << 33 << 3;
    QTest::newRow("Topper") << "Topper" << 11 << 8 << 3 << 0 << 8 << 3 << 0;
    QTest::newRow("Treat") << "Treat" << 4 << 0 << 4 << 0 << 3 << 1 << 0;
    QTest::newRow("Fresh") << "Fresh" << 5 << 0 << 0 << 5 << 4 << 1 << 0;
    QTest::newRow("All") << QString() << 166 << 62 << 99 << 5 << 73 << 81 << 12;
}

void TestFoods::recount_per_type()
{
    QFETCH(QString, type);
    int entries = 0, community = 0, link = 0, standard = 0, other = 0;
    int suitable = 0, too_fatty = 0, undetermined = 0;
    for (const FoodEntry& f : FOODS) {
        if (!type.isEmpty() && f.type != type)
            continue;
        ++entries;
        switch (source_kind(f)) {
        case Kind::Community: ++community; break;
        case Kind::Link: ++link; break;
        case Kind::Standard: ++standard; break;
        case Kind::Other: ++other; break;
        }
        switch (foods::_suitable(f)) {
        case Suitability::Suitable: ++suitable; break;
        case Suitability::TooFatty: ++too_fatty; break;
        case Suitability::Undetermined: ++undetermined; break;
        }
    }
    QTEST(entries, "entries");
    QTEST(community, "community");
    QTEST(link, "link");
    QTEST(standard, "standard");
    QCOMPARE(other, 0);
    QTEST(suitable, "suitable");
    QTEST(too_fatty, "too_fatty");
    QTEST(undetermined, "undetermined");
}

void TestFoods::absent_figures()
{
    const QSet<QString> no_calories = {
        "Country Dog Original Adult 1+ With Beef",
        "Country Dog Original Adult 1+ With Chicken",
        "Country Dog Premium Adult 1+ Hypoallergenic Chicken & Rice",
        "Country Dog Premium Adult 1+ Hypoallergenic Lamb & Rice",
        "Country Dog Premium Adult 7+ Hypoallergenic Chicken & Rice",
        "Country Dog Premium Puppy Hypoallergenic Chicken & Rice",
        "Hill's Prescription Diet Metabolic Mini",
        "Hill's Science Plan Adult Large Breed Lamb & Rice",
        "Hill's Science Plan Hypoallergenic Medium Adult",
        "Hill's Science Plan Senior Vitality Small & Mini Chicken & Rice",
        "Country Dog Premium Grain Free Tins With Country Veg — Beef",
        "Country Dog Premium Grain Free Tins With Country Veg — Chicken",
        "Country Dog Premium Grain Free Tins With Tripe — Beef with Tripe & Vegetables",
        "Country Dog Premium Grain Free Tins With Tripe — Chicken with Tripe & Vegetables",
        "Country Dog Premium Tins — Chicken with Turkey",
        // Published calories more than their fat, protein and carbohydrate
        // could hold: left for the owner to add from the pack.
        "Royal Canin Recovery Liquid Dog & Cat",
        "Skinner's Get Out & Go! Extra Energy",
        "Applaws Taste Topper in Broth (beef)",
        "Applaws Taste Topper in Broth (tuna)",
    };
    const QSet<QString> undetermined = {
        "Arden Grange Light",
        "Barking Heads Adult Dry Food",
        "Country Dog Original Adult 1+ With Beef",
        "Country Dog Original Adult 1+ With Chicken",
        "Country Dog Premium Adult 7+ Hypoallergenic Chicken & Rice",
        "Millies Wolfheart Duck & Veg",
        "Purina Pro Plan Veterinary Diets Canine EN Gastrointestinal – dry",
        "Purina Pro Plan Veterinary Diets Canine HA Hypoallergenic – dry",
        "Purina Pro Plan Veterinary Diets Canine OM Obesity Management – dry",
        "Eden Gourmet Duck & Herring",
        "Purina Pro Plan Veterinary Diets Canine EN Gastrointestinal – wet",
        "Purina Pro Plan Veterinary Diets Canine HA Hypoallergenic – wet",
    };

    QCOMPARE(names_where([](const FoodEntry& f) { return !f.cals_per_g; }), no_calories);
    QCOMPARE(names_where([](const FoodEntry& f) { return !f.cals_per_g && f.type == "Dry"; }).size(), 10);
    QCOMPARE(names_where([](const FoodEntry& f) { return !f.cals_per_g && f.type == "Wet"; }).size(), 7);
    QCOMPARE(names_where([](const FoodEntry& f) { return !f.cals_per_g && f.type == "Topper"; }).size(), 2);

    QCOMPARE(names_where([](const FoodEntry& f) {
                 return foods::_suitable(f) == Suitability::Undetermined;
             }),
             undetermined);
    // Only a missing fat figure makes a built-in row undetermined: without
    // its moisture a food is judged with its kind's usual one.
    QCOMPARE(names_where([](const FoodEntry& f) { return !f.fat; }), undetermined);
    QCOMPARE(names_where([](const FoodEntry& f) { return !f.fat; }).size(), 12);
    QCOMPARE(names_where([](const FoodEntry& f) { return !f.moist; }).size(), 11);
}

void TestFoods::types_come_in_groups_and_names_in_order()
{
    int group = 0;
    for (int i = 0; i < FOODS.size(); ++i) {
        const FoodEntry& f = FOODS[i];
        const int g = TYPE_ORDER.indexOf(f.type);
        QVERIFY2(g >= group, qPrintable(f.name));
        group = g;
        if (i == 0 || FOODS[i - 1].type != f.type || f.type == "Fresh")
            continue;
        QVERIFY2(QString::compare(FOODS[i - 1].name, f.name, Qt::CaseInsensitive) < 0,
                 qPrintable(FOODS[i - 1].name + " / " + f.name));
    }
    // Letter case is ignored, punctuation is not: "Hill's …" before "Hills …".
    QVERIFY(position("Hill's Science Plan Hypoallergenic Medium Adult") >= 0);
    QVERIFY(position("Hill's Science Plan Hypoallergenic Medium Adult")
            < position("Hills i/d Low Fat"));

    QStringList fresh;
    for (const FoodEntry& f : FOODS)
        if (f.type == "Fresh")
            fresh << f.name;
    QCOMPARE(fresh, QStringList({"Cooked chicken breast (skinless)", "Cooked turkey breast (skinless)",
                                 "Cooked white fish (cod / pollock)", "Fat-free plain cottage cheese",
                                 "Boiled egg"}));
}

void TestFoods::names_are_distinct_and_keep_their_dashes()
{
    QSet<QString> seen;
    for (const FoodEntry& f : FOODS) {
        QVERIFY2(!seen.contains(f.name.toLower()), qPrintable(f.name));
        seen.insert(f.name.toLower());
        QCOMPARE(f.name, f.name.trimmed());
    }
    const QString en = QStringLiteral("–"), em = QStringLiteral("—");
    int purina = 0, meaty = 0, tins = 0;
    for (const FoodEntry& f : FOODS) {
        if (f.name.startsWith("Purina Pro Plan Veterinary Diets")) {
            ++purina;
            QVERIFY2(f.name.contains(en) && !f.name.contains(em), qPrintable(f.name));
        } else if (f.name.startsWith("Harringtons Grain Free Meaty Selection ")) {
            ++meaty;
            QVERIFY2(f.name.contains(en) && !f.name.contains(em), qPrintable(f.name));
        } else if (f.name.startsWith("Country Dog") && f.name.contains("Tins")) {
            ++tins;
            QVERIFY2(f.name.contains(em) && !f.name.contains(en), qPrintable(f.name));
        } else {
            QVERIFY2(!f.name.contains(en) && !f.name.contains(em), qPrintable(f.name));
        }
    }
    QCOMPARE(purina, 7);
    QCOMPARE(meaty, 3);
    QCOMPARE(tins, 5);
}

void TestFoods::figures_stay_in_their_ranges()
{
    double cmin = 1e9, cmax = -1, fmin = 1e9, fmax = -1, mmin = 1e9, mmax = -1;
    QMap<QString, QMap<double, int>> moisture_by_type;
    for (const FoodEntry& f : FOODS) {
        if (f.cals_per_g) {
            cmin = std::min(cmin, *f.cals_per_g);
            cmax = std::max(cmax, *f.cals_per_g);
        }
        if (f.fat) {
            fmin = std::min(fmin, *f.fat);
            fmax = std::max(fmax, *f.fat);
        }
        if (f.moist) {
            mmin = std::min(mmin, *f.moist);
            mmax = std::max(mmax, *f.moist);
            moisture_by_type[f.type][*f.moist] += 1;
        }
    }
    QCOMPARE(cmin, 0.16);
    QCOMPARE(cmax, 4.315);
    QCOMPARE(fmin, 0.5);
    QCOMPARE(fmax, 26.0);
    QCOMPARE(mmin, 7.0);
    QCOMPARE(mmax, 95.0);

    const auto most_common = [](const QMap<double, int>& counts) {
        return std::max_element(counts.begin(), counts.end()).key();
    };
    QCOMPARE(moisture_by_type["Dry"].keys(), QList<double>({7.0, 7.5, 8.0, 10.0, 18.0, 24.0}));
    QCOMPARE(most_common(moisture_by_type["Dry"]), 8.0);
    QCOMPARE(moisture_by_type["Wet"].firstKey(), 69.0);
    QCOMPARE(moisture_by_type["Wet"].lastKey(), 85.0);
    QCOMPARE(most_common(moisture_by_type["Wet"]), 78.0);
    QCOMPARE(moisture_by_type["Topper"].keys(), QList<double>({80.0, 95.0}));
    QCOMPARE(moisture_by_type["Treat"].keys(), QList<double>({18.0}));
    QCOMPARE(moisture_by_type["Fresh"].firstKey(), 65.0);
    QCOMPARE(moisture_by_type["Fresh"].lastKey(), 79.0);
}

void TestFoods::energy_ceiling_rule_data()
{
    QTest::addColumn<double>("kcal_per_100g");
    QTest::addColumn<double>("fat");
    QTest::addColumn<double>("moist");
    QTest::addColumn<bool>("fits");

    // Figures the list once held, which no food could have.
    QTest::newRow("recovery liquid at 114 kcal") << 114.0 << 6.4 << 85.0 << false;
    QTest::newRow("broth topper at 25 kcal") << 25.0 << 0.6 << 95.0 << false;
    QTest::newRow("broth topper at 30 kcal") << 30.0 << 0.5 << 95.0 << false;
    QTest::newRow("wet food at 135 kcal") << 135.0 << 8.5 << 78.0 << false;
    // Reference figures for lean foods sit just under it.
    QTest::newRow("cooked chicken breast") << 165.0 << 3.6 << 65.0 << true;
    QTest::newRow("boiled egg") << 155.0 << 11.0 << 75.0 << true;
    QTest::newRow("bone broth topper") << 16.0 << 1.0 << 95.0 << true;
}

void TestFoods::energy_ceiling_rule()
{
    QFETCH(double, kcal_per_100g);
    QFETCH(double, fat);
    QFETCH(double, moist);
    QFETCH(bool, fits);
    QCOMPARE(kcal_per_100g <= energy_ceiling(fat, moist), fits);
}

void TestFoods::no_row_holds_more_energy_than_its_nutrients()
{
    int checked = 0;
    for (const FoodEntry& f : FOODS) {
        if (!f.cals_per_g)
            continue;
        ++checked;
        const double kcal = *f.cals_per_g * 100.0;
        const double ceiling = energy_ceiling(f.fat, f.moist);
        QVERIFY2(kcal <= ceiling + 1e-9,
                 qPrintable(QStringLiteral("%1: %2 kcal/100 g, at most %3")
                                .arg(f.name, num::general(kcal), num::general(ceiling))));
    }
    QCOMPARE(checked, FOODS.size() - 19);
}

void TestFoods::links_go_to_a_home_or_range_page()
{
    for (const FoodEntry& f : FOODS) {
        if (source_kind(f) != Kind::Link)
            continue;
        const QUrl url(f.source, QUrl::StrictMode);
        QVERIFY2(url.isValid() && url.scheme() == "https" && !url.host().isEmpty(),
                 qPrintable(f.source));
        // No guessed product paths: at most one path step (a country's range page).
        QVERIFY2(url.path().split('/', Qt::SkipEmptyParts).size() <= 1, qPrintable(f.source));
        QVERIFY2(!url.hasQuery() && !url.hasFragment(), qPrintable(f.source));
    }
}

void TestFoods::telling_rows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("cals");
    QTest::addColumn<QString>("fat");
    QTest::addColumn<QString>("moist");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("dry_matter");
    QTest::addColumn<QString>("outcome");

    const int C = int(Kind::Community), L = int(Kind::Link), S = int(Kind::Standard);
    const auto row = [](const char* name, const char* type, const char* cals, const char* fat,
                        const char* moist, int kind, const char* dm, const char* outcome) {
        QTest::newRow(name) << QString(name) << QString(type) << QString(cals) << QString(fat)
                            << QString(moist) << kind << QString(dm) << QString(outcome);
    };
    row("Acana Light & Fit Recipe", "Dry", "3.07", "11.5", "8", C, "12.5", "suitable");
    row("Royal Canin Diabetic", "Dry", "3.437", "12.3", "8", C, "13.4", "too fatty");
    row("Arden Grange Adult (Chicken)", "Dry", "3.84", "15", "8", L, "16.3", "too fatty");
    row("Burns Organic Dry", "Dry", "3.28", "7.5", "8", L, "8.2", "suitable");
    row("Arden Grange Light", "Dry", "3.41", "", "", L, "", "undetermined");
    row("Country Dog Original Adult 1+ With Beef", "Dry", "", "", "8", L, "", "undetermined");
    row("Hill's Science Plan Senior Vitality Small & Mini Chicken & Rice", "Dry", "", "12.4", "8", L,
        "13.5", "too fatty");
    row("Royal Canin Bulldog Adult", "Dry", "3.72", "14", "", L, "", "too fatty");
    row("Royal Canin Satiety + Mobility", "Dry", "3", "10.5", "", L, "", "suitable");
    row("Rinti Canine Diabetes", "Wet", "0.78", "2.9", "78", C, "13.2", "too fatty");
    row("Arden Grange VetCare Weight Control", "Wet", "0.77", "3.5", "78", L, "15.9", "too fatty");
    row("Forthglade Hearty Chicken Bone Broth Topper", "Topper", "0.16", "1", "95", L, "20.0",
        "too fatty");
    row("Skinner's Get Out & Go! Training Time Treats", "Treat", "3.26", "9", "18", L, "11.0",
        "suitable");
    row("Cooked chicken breast (skinless)", "Fresh", "1.65", "3.6", "65", S, "10.3", "suitable");
    row("Boiled egg", "Fresh", "1.55", "11", "75", S, "44.0", "too fatty");
}

void TestFoods::telling_rows()
{
    QFETCH(QString, name);
    const FoodEntry* f = find(name);
    QVERIFY2(f, qPrintable(name));
    QTEST(f->type, "type");
    QTEST(fig(f->cals_per_g), "cals");
    QTEST(fig(f->fat), "fat");
    QTEST(fig(f->moist), "moist");
    QTEST(int(source_kind(*f)), "kind");
    QString dm;
    if (f->fat && f->moist)
        dm = num::fixed(*foods::dry_matter_fat(*f->fat, *f->moist), 1);
    QTEST(dm, "dry_matter");
    QTEST(outcome_name(foods::_suitable(*f)), "outcome");
}

void TestFoods::suitability_data()
{
    QTest::addColumn<FoodEntry>("food");
    QTest::addColumn<QString>("outcome");

    const QString own = foods::OWN_ENTRY;
    QTest::newRow("exactly 13 % is suitable") << made_up(2.6, 80.0, own) << "suitable";
    QTest::newRow("just above 13 %") << made_up(2.7, 80.0, own) << "too fatty";
    QTest::newRow("no fat") << made_up(std::nullopt, 80.0, own) << "undetermined";
    // Without its moisture a food is judged as the meal plan judges it, at
    // its kind's usual moisture (8 % for a dry food).
    QTest::newRow("no moisture, 10.9 % at 8 %") << made_up(10.0, std::nullopt, own) << "suitable";
    QTest::newRow("no moisture, 15.2 % at 8 %") << made_up(14.0, std::nullopt, own) << "too fatty";
    QTest::newRow("fat 0") << made_up(0.0, 8.0, own) << "suitable";
    QTest::newRow("moisture 100") << made_up(1.0, 100.0) << "suitable";
    QTest::newRow("moisture above 100") << made_up(12.5, 130.0) << "too fatty";
    // Royal Canin Diabetic's figures: one rule whatever the list, shown 13.4 % is over 13 %.
    QTest::newRow("13.4 % on the community list") << made_up(12.3, 8.0, foods::COMMUNITY_SOURCE)
                                                 << "too fatty";
    // The figure itself is judged, never a rounding of it: 13.04 is shown 13.0 but is over.
    QTest::newRow("13.04 %, shown 13.0, is over") << made_up(13.04, 0.0, own) << "too fatty";
    QTest::newRow("13.6 % on the community list") << made_up(13.6, 0.0, foods::COMMUNITY_SOURCE)
                                                 << "too fatty";
    QTest::newRow("13.4 % from a product page") << made_up(12.3, 8.0) << "too fatty";
    QTest::newRow("community list without figures")
        << made_up(std::nullopt, std::nullopt, foods::COMMUNITY_SOURCE) << "suitable";
}

void TestFoods::suitability()
{
    QFETCH(FoodEntry, food);
    QTEST(outcome_name(foods::_suitable(food)), "outcome");
}

void TestFoods::labels_data()
{
    QTest::addColumn<FoodEntry>("food");
    QTest::addColumn<QString>("label");

    QTest::newRow("built-in without calories")
        << *find("Country Dog Original Adult 1+ With Beef")
        << "Country Dog Original Adult 1+ With Beef  (no calories listed — add them)";
    QTest::newRow("built-in with calories") << *find("Burns Organic Dry") << "Burns Organic Dry";
    QTest::newRow("own food") << FoodEntry{"Tripe mix", "Wet", 0.0, 4.0, 80.0, foods::OWN_ENTRY}
                              << "Tripe mix  (your food)";
    QTest::newRow("own food without calories")
        << FoodEntry{"Tripe mix", "Wet", std::nullopt, 4.0, 80.0, foods::OWN_ENTRY}
        << "Tripe mix  (no calories listed — add them)  (your food)";
}

void TestFoods::labels()
{
    QFETCH(FoodEntry, food);
    QTEST(foods::food_label(food), "label");
}

void TestFoods::type_groups_and_working_list()
{
    QCOMPARE(foods::DRY_TYPES, QStringList({"Dry"}));
    QCOMPARE(QSet<QString>(foods::WET_TYPES.begin(), foods::WET_TYPES.end()),
             QSet<QString>({"Wet", "Topper", "Fresh", "Treat"}));

    const QList<FoodEntry> mine = {{"Zebra mix", "Wet", 1.0, 3.0, 78.0, foods::OWN_ENTRY},
                                   {"Apple bites", "Dry", 3.5, 9.0, 8.0, foods::OWN_ENTRY}};
    const QList<FoodEntry> list = foods::working_list(mine);
    QCOMPARE(list.size(), FOODS.size() + 2);
    QCOMPARE(list.first().name, FOODS.first().name);
    QCOMPARE(list[FOODS.size() - 1].name, FOODS.last().name);
    // Own foods keep their stored order, after every built-in food.
    QCOMPARE(list[FOODS.size()].name, QString("Zebra mix"));
    QCOMPARE(list.last().name, QString("Apple bites"));
}

QTEST_APPLESS_MAIN(TestFoods)
#include "test_foods.moc"
