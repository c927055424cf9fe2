// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in food list and the rules for listing a food.

#include "content/foods.h"

#include "core/diet.h"

namespace foods {

const QString COMMUNITY_SOURCE =
    QStringLiteral("Hollowmere food list (compiled by the group's volunteers)");

namespace {

constexpr auto NA = std::nullopt;

// Where the figures of the other rows were read. These are not product data
// sheets: each is the maker's site (its home page, or its country's range
// page), except PETS, a retailer's site, and REVIEW, a review site listing
// the maker's published analysis. Products move, and a guessed deep link
// would break.
const QString ARDEN = QStringLiteral("https://www.ardengrange.com/");
const QString BARKING = QStringLiteral("https://www.barkingheads.co.uk/");
const QString BURNS = QStringLiteral("https://burnspet.co.uk/");
const QString CANAGAN = QStringLiteral("https://canagan.com/");
const QString EDEN = QStringLiteral("https://www.edenpetfoods.com/");
const QString EDGARD = QStringLiteral("https://www.edgardcooper.com/");
const QString FORTHGLADE = QStringLiteral("https://www.forthglade.com/");
const QString HARRINGTONS = QStringLiteral("https://www.harringtonspetfood.com/");
const QString HILLS = QStringLiteral("https://www.hillspet.co.uk/");
const QString LILYS = QStringLiteral("https://www.lilyskitchen.co.uk/");
const QString MILLIES = QStringLiteral("https://www.millieswolfheart.co.uk/");
const QString PETS = QStringLiteral("https://www.petsathome.com/");
const QString POOCH = QStringLiteral("https://www.poochandmutt.co.uk/");
const QString PURINA = QStringLiteral("https://www.purina.co.uk/");
const QString ROYAL = QStringLiteral("https://www.royalcanin.com/uk");
const QString SKINNERS = QStringLiteral("https://www.skinners.co.uk/");
const QString REVIEW = QStringLiteral("https://www.allaboutdogfood.co.uk/");

} // namespace

// name, type, kcal per gram, fat %, moisture %, source. A row's energy can
// never be more than its fat, protein and carbohydrate could yield; where
// the published calories were more than that, the figure could not be
// vouched for and is left absent for the owner to add from the pack.
const QList<FoodEntry> FOODS = {
    // Dry
    {"Acana Light & Fit Recipe", "Dry", 3.07, 11.5, 8.0, COMMUNITY_SOURCE},
    {"Arden Grange Adult (Chicken)", "Dry", 3.84, 15.0, 8.0, ARDEN},
    {"Arden Grange Grain Free Light/Senior Chicken & Superfoods", "Dry", 3.45, 9.5, 8.0, COMMUNITY_SOURCE},
    {"Arden Grange Light", "Dry", 3.41, NA, NA, ARDEN},
    {"Arden Grange Sensitive Grain Free Light/Senior", "Dry", 3.46, 9.0, 8.0, COMMUNITY_SOURCE},
    {"Barking Heads Adult Dry Food", "Dry", 3.62, NA, NA, BARKING},
    {"Barking Heads Tummy Loving Care", "Dry", 3.55, 15.0, 8.0, BARKING},
    {"Burns Organic Dry", "Dry", 3.28, 7.5, 8.0, BURNS},
    {"Burns Weight Control", "Dry", 3.22, 6.5, 8.0, BURNS},
    {"Calibra Diabetes & Obesity", "Dry", 3.2, 10.0, 8.0, COMMUNITY_SOURCE},
    {"Canagan Country Game", "Dry", 3.76, 18.0, 8.0, CANAGAN},
    {"Canagan Country Game Small Breed", "Dry", 3.8, 18.0, 8.0, CANAGAN},
    {"Canagan Petite Chicken & Salmon", "Dry", 3.79, 17.0, 8.0, CANAGAN},
    {"Canagan Working Dog", "Dry", 3.95, 20.0, 7.5, CANAGAN},
    {"Chappie Beef", "Dry", 3.4, 8.0, 8.0, REVIEW},
    {"Country Dog Classic Adult 1+ Hypoallergenic Beef & Rice", "Dry", 3.55, 10.0, 8.0, REVIEW},
    {"Country Dog Classic Adult 1+ Hypoallergenic Chicken & Rice", "Dry", 3.58, 10.5, 8.0, REVIEW},
    {"Country Dog Original Adult 1+ With Beef", "Dry", NA, NA, 8.0, REVIEW},
    {"Country Dog Original Adult 1+ With Chicken", "Dry", NA, NA, 8.0, REVIEW},
    {"Country Dog Premium Adult 1+ Grain Free Hypoallergenic Chicken & Potato", "Dry", 3.6, 12.0, 8.0, COMMUNITY_SOURCE},
    {"Country Dog Premium Adult 1+ Grain Free Salmon & Sweet Potato", "Dry", 3.58, 11.0, 8.0, COMMUNITY_SOURCE},
    {"Country Dog Premium Adult 1+ Hypoallergenic Chicken & Rice", "Dry", NA, 11.0, 8.0, REVIEW},
    {"Country Dog Premium Adult 1+ Hypoallergenic Lamb & Rice", "Dry", NA, 11.5, 8.0, REVIEW},
    {"Country Dog Premium Adult 7+ Hypoallergenic Chicken & Rice", "Dry", NA, NA, 8.0, REVIEW},
    {"Country Dog Premium Light Adult 1+ Hypoallergenic Chicken With Rice", "Dry", 3.3, 8.0, 8.0, REVIEW},
    {"Country Dog Premium Puppy Hypoallergenic Chicken & Rice", "Dry", NA, 18.0, 8.0, REVIEW},
    {"Eden 80/20 Country Cuisine Sporting & Working", "Dry", 4.26, 24.0, 8.0, EDEN},
    {"Eden 80/20 Fish Cuisine Sporting & Working", "Dry", 4.21, 22.0, 8.0, EDEN},
    {"Eden 80/20 Original Cuisine", "Dry", 4.1, 22.0, 7.0, EDEN},
    {"Eden 80/20 Original Cuisine Sporting & Working", "Dry", 4.315, 26.0, 8.0, EDEN},
    {"Eden Gourmet Salmon & Pheasant", "Dry", 3.97, 18.0, 8.0, EDEN},
    {"Eden Semi-Moist Salmon & Quail", "Dry", 3.45, 16.0, 24.0, EDEN},
    {"Edgard & Cooper Atlantic Salmon Adult", "Dry", 3.71, 15.0, 8.0, EDGARD},
    {"Edgard & Cooper Chicken & Salmon Adult", "Dry", 3.73, 15.5, 8.0, EDGARD},
    {"Edgard & Cooper Farm-Raised Lamb Adult", "Dry", 3.7, 16.0, 8.0, EDGARD},
    {"Edgard & Cooper Free-Run Chicken & Duck Puppy", "Dry", 3.85, 19.0, 8.0, EDGARD},
    {"Edgard & Cooper Free-Run Chicken Adult", "Dry", 3.74, 16.0, 8.0, EDGARD},
    {"Edgard & Cooper Free-Run Duck & Venison Adult", "Dry", 3.72, 16.0, 8.0, EDGARD},
    {"Green Pantry White Fish with Kale & Beetroot", "Dry", 3.4, 9.0, 18.0, COMMUNITY_SOURCE},
    {"Harringtons Superfoods Adult Chicken with Veg (GF)", "Dry", 3.55, 10.0, 8.0, COMMUNITY_SOURCE},
    {"Harringtons Superfoods Adult Salmon with Veg (GF)", "Dry", 3.52, 10.0, 8.0, COMMUNITY_SOURCE},
    {"Healthy K9 GF Endeavour (Adult) Salmon", "Dry", 3.5, 11.0, 8.0, COMMUNITY_SOURCE},
    {"Healthy K9 GF Endeavour (Adult) Turkey", "Dry", 3.52, 11.0, 8.0, COMMUNITY_SOURCE},
    {"Healthy K9 GF Endeavour (Senior) Trout", "Dry", 3.4, 9.0, 8.0, COMMUNITY_SOURCE},
    {"Hill's Prescription Diet j/d Reduced Calorie", "Dry", 3.36, 10.7, 8.0, COMMUNITY_SOURCE},
    {"Hill's Prescription Diet k/d + Mobility", "Dry", 3.92, 17.5, 8.0, HILLS},
    {"Hill's Prescription Diet k/d Kidney Care", "Dry", 3.87, 17.4, 8.0, HILLS},
    {"Hill's Prescription Diet Metabolic Mini", "Dry", NA, 11.7, 8.0, COMMUNITY_SOURCE},
    {"Hill's Prescription Diet r/d Weight Management", "Dry", 2.98, 8.1, 8.0, COMMUNITY_SOURCE},
    {"Hill's Science Plan Adult Large Breed Lamb & Rice", "Dry", NA, 14.0, 8.0, HILLS},
    {"Hill's Science Plan Hypoallergenic Medium Adult", "Dry", NA, 14.5, 8.0, HILLS},
    {"Hill's Science Plan Senior Vitality Small & Mini Chicken & Rice", "Dry", NA, 12.4, 8.0, HILLS},
    {"Hills i/d Low Fat", "Dry", 3.31, 7.1, 8.0, COMMUNITY_SOURCE},
    {"Hills w/d Diabetes Care", "Dry", 3.2, 8.8, 8.0, COMMUNITY_SOURCE},
    {"Jollyes Lifestage GF Senior Low Cal Turkey/Sweet Potato/Cranberry", "Dry", 3.3, 9.0, 8.0, COMMUNITY_SOURCE},
    {"Josera HELP Weight & Diabetic", "Dry", 3.3, 9.5, 8.0, COMMUNITY_SOURCE},
    {"Kingswood Adult Chicken with Peas & Sweet Potato (GF)", "Dry", 3.65, 15.0, 8.0, REVIEW},
    {"Lily's Kitchen Senior Turkey with White Fish Bites", "Dry", 3.55, 11.0, 8.0, COMMUNITY_SOURCE},
    {"McAdams Senior/Light Free Range Chicken", "Dry", 3.45, 10.0, 8.0, COMMUNITY_SOURCE},
    {"Medica Diabetes (Ireland)", "Dry", 3.25, 8.5, 8.0, COMMUNITY_SOURCE},
    {"Millies Wolfheart Countryside", "Dry", 3.78, 17.0, 8.0, MILLIES},
    {"Millies Wolfheart Countryside Mix", "Dry", 3.75, 16.0, 8.0, MILLIES},
    {"Millies Wolfheart Duck & Veg", "Dry", 3.7, NA, 8.0, MILLIES},
    {"Millies Wolfheart Endurance Mix", "Dry", 3.9, 20.0, 8.0, MILLIES},
    {"Millies Wolfheart Forerunner", "Dry", 3.8, 18.0, 8.0, MILLIES},
    {"Millies Wolfheart Highland Mix (Low Fat)", "Dry", 3.4, 8.0, 8.0, COMMUNITY_SOURCE},
    {"Millies Wolfheart Lionheart Multi Meat", "Dry", 3.82, 18.0, 8.0, MILLIES},
    {"Millies Wolfheart Peak Performance", "Dry", 4.05, 22.0, 8.0, MILLIES},
    {"Millies Wolfheart Salmon & Veg", "Dry", 3.72, 16.0, 8.0, MILLIES},
    {"Millies Wolfheart Surf & Turf", "Dry", 3.78, 17.0, 8.0, MILLIES},
    {"Millies Wolfheart Tracker Mix (Low Fat)", "Dry", 3.42, 8.0, 8.0, COMMUNITY_SOURCE},
    {"Purina Pro Plan DM Diabetic", "Dry", 3.48, 12.0, 8.0, COMMUNITY_SOURCE},
    {"Purina Pro Plan Veterinary Diets Canine EN Gastrointestinal – dry", "Dry", 3.92, NA, NA, PURINA},
    {"Purina Pro Plan Veterinary Diets Canine HA Hypoallergenic – dry", "Dry", 3.76, NA, NA, PURINA},
    {"Purina Pro Plan Veterinary Diets Canine NF Renal Function – dry", "Dry", 4.02, 18.0, 8.0, PURINA},
    {"Purina Pro Plan Veterinary Diets Canine OM Obesity Management – dry", "Dry", 3.0, NA, NA, PURINA},
    {"Purina Pro Plan Veterinary Diets Canine OM Obesity Management – Small & Mini", "Dry", 3.15, 7.5, 8.0, COMMUNITY_SOURCE},
    {"Royal Canin Bulldog Adult", "Dry", 3.72, 14.0, NA, ROYAL},
    {"Royal Canin Diabetic", "Dry", 3.437, 12.3, 8.0, COMMUNITY_SOURCE},
    {"Royal Canin Glycobalance", "Dry", 3.15, 9.0, 8.0, COMMUNITY_SOURCE},
    {"Royal Canin Hypoallergenic + Satiety", "Dry", 3.15, 10.0, NA, ROYAL},
    {"Royal Canin Satiety (dry)", "Dry", 2.95, 9.0, 8.0, COMMUNITY_SOURCE},
    {"Royal Canin Satiety + Mobility", "Dry", 3.0, 10.5, NA, ROYAL},
    {"Royal Canin Small Dog Glycobalance", "Dry", 3.2, 9.0, 8.0, COMMUNITY_SOURCE},
    {"Royal Canin X-Small Puppy", "Dry", 4.07, 20.0, NA, ROYAL},
    {"Simpsons Premium Senior/Light Chicken & Brown Rice", "Dry", 3.4, 9.0, 8.0, COMMUNITY_SOURCE},
    {"Specific Endocrine Support CED-DM", "Dry", 3.4, 12.0, 8.0, COMMUNITY_SOURCE},
    {"Symply Light/Senior Fresh Chicken", "Dry", 3.45, 9.0, 10.0, COMMUNITY_SOURCE},
    {"Virbac Weight Loss & Diabetes W1", "Dry", 3.1, 9.0, 8.0, COMMUNITY_SOURCE},
    {"Wagg Active Goodness Complete with Chicken & Veg", "Dry", 3.45, 9.0, 8.0, COMMUNITY_SOURCE},
    {"Wainwrights GF Adult Turkey & Veg", "Dry", 3.7, 15.0, 8.0, PETS},
    {"Wainwrights GF Large Breed Turkey & Veg", "Dry", 3.6, 14.0, 8.0, PETS},
    {"Wainwrights GF Mature Turkey & Veg", "Dry", 3.5, 11.0, 8.0, COMMUNITY_SOURCE},
    {"Wainwrights GF Sensitive Mature Atlantic Salmon", "Dry", 3.48, 11.0, 8.0, COMMUNITY_SOURCE},
    {"Wainwrights GF Small Breed Turkey & Veg", "Dry", 3.85, 17.0, 8.0, PETS},
    // Wet
    {"Arden Grange Grain Free Adult Chicken & Superfoods", "Wet", 1.1, 6.0, 78.0, ARDEN},
    {"Arden Grange Sensitive (wet)", "Wet", 1.05, 5.5, 78.0, ARDEN},
    {"Arden Grange VetCare Weight Control", "Wet", 0.77, 3.5, 78.0, ARDEN},
    {"Burns Free-Range Chicken, Vegetables & Brown Rice", "Wet", 0.95, 3.0, 78.0, COMMUNITY_SOURCE},
    {"Burns Hearty Lamb, Vegetables & Brown Rice", "Wet", 1.0, 4.0, 78.0, BURNS},
    {"Burns Wholesome Turkey with Carrots & Brown Rice", "Wet", 0.9, 2.8, 78.0, COMMUNITY_SOURCE},
    {"Burns Wild Fish, Carrots & Brown Rice", "Wet", 0.88, 2.5, 78.0, COMMUNITY_SOURCE},
    {"Burns Wildfish with Carrots & Brown Rice", "Wet", 0.88, 2.5, 80.0, COMMUNITY_SOURCE},
    {"Calibra Gastrointestinal & Pancreas Low Fat", "Wet", 0.8, 2.0, 78.0, COMMUNITY_SOURCE},
    {"Country Dog Premium Grain Free Tins With Country Veg — Beef", "Wet", NA, 4.5, 78.0, REVIEW},
    {"Country Dog Premium Grain Free Tins With Country Veg — Chicken", "Wet", NA, 4.0, 78.0, REVIEW},
    {"Country Dog Premium Grain Free Tins With Tripe — Beef with Tripe & Vegetables", "Wet", NA, 5.0, 78.0, REVIEW},
    {"Country Dog Premium Grain Free Tins With Tripe — Chicken with Tripe & Vegetables", "Wet", NA, 4.5, 78.0, REVIEW},
    {"Country Dog Premium Tins — Chicken with Turkey", "Wet", NA, 4.0, 79.0, REVIEW},
    {"Dechra Specific CRW-1 Weight Reduction", "Wet", 0.75, 2.6, 78.0, COMMUNITY_SOURCE},
    {"Different Dog Stay Supple Fish Supper", "Wet", 1.4, 7.5, 69.0, REVIEW},
    {"Eden Gourmet Duck & Herring", "Wet", 1.2, NA, 78.0, EDEN},
    {"Forthglade Senior Wholegrain White Fish with Brown Rice", "Wet", 0.85, 2.5, 78.0, FORTHGLADE},
    {"Harringtons Grain Free Meaty Selection", "Wet", 1.0, 5.0, 80.0, HARRINGTONS},
    {"Harringtons Grain Free Meaty Selection – Duck", "Wet", 1.0, 5.0, 80.0, HARRINGTONS},
    {"Harringtons Grain Free Meaty Selection – Salmon", "Wet", 0.95, 4.5, 80.0, HARRINGTONS},
    {"Harringtons Grain Free Meaty Selection – Turkey", "Wet", 0.95, 4.5, 80.0, HARRINGTONS},
    {"Hills i/d Low Fat Digestive Care Original", "Wet", 0.8, 1.9, 77.0, COMMUNITY_SOURCE},
    {"Hills i/d Low Fat Stew", "Wet", 0.7, 1.6, 82.0, COMMUNITY_SOURCE},
    {"Hills Light (Adult 1-6) with Chicken", "Wet", 0.7, 2.3, 78.0, COMMUNITY_SOURCE},
    {"Hills Perfect Weight with Chicken & Veg", "Wet", 0.65, 2.4, 80.0, COMMUNITY_SOURCE},
    {"Hills w/d Diabetes Care (wet)", "Wet", 0.84, 3.0, 75.0, COMMUNITY_SOURCE},
    {"Lily's Kitchen Carnival Chicken", "Wet", 1.05, 6.0, 78.0, LILYS},
    {"Lily's Kitchen Chicken & Turkey Casserole", "Wet", 1.0, 5.5, 78.0, LILYS},
    {"Lily's Kitchen Cottage Pie", "Wet", 1.05, 6.0, 78.0, LILYS},
    {"Lily's Kitchen Fishy Fish Pie", "Wet", 0.95, 5.0, 78.0, LILYS},
    {"Lily's Kitchen Lamb Hotpot", "Wet", 1.1, 6.5, 78.0, LILYS},
    {"Lily's Kitchen Lean Machine", "Wet", 0.8, 3.0, 78.0, COMMUNITY_SOURCE},
    {"Lily's Kitchen Sunday Lunch", "Wet", 1.05, 6.0, 78.0, LILYS},
    {"Lily's Kitchen Wild Campfire Stew", "Wet", 1.05, 5.5, 78.0, LILYS},
    {"Pooch & Mutt Fish, Potato & Pea", "Wet", 0.9, 4.0, 78.0, POOCH},
    {"Purina Pro Plan Veterinary Diets Canine EN Gastrointestinal – wet", "Wet", 1.05, NA, NA, PURINA},
    {"Purina Pro Plan Veterinary Diets Canine HA Hypoallergenic – wet", "Wet", 1.0, NA, NA, PURINA},
    {"Rinti Canine Diabetes", "Wet", 0.78, 2.9, 78.0, COMMUNITY_SOURCE},
    {"Rocco Diet Care Weight Control Chicken with Potato", "Wet", 0.78, 2.5, 78.0, COMMUNITY_SOURCE},
    {"Royal Canin Gastrointestinal Low Fat", "Wet", 0.75, 1.5, 80.0, COMMUNITY_SOURCE},
    {"Royal Canin Light Weight Care Loaf", "Wet", 0.67, 2.0, 82.0, COMMUNITY_SOURCE},
    {"Royal Canin Mini Adult Morsels in Gravy", "Wet", 0.8, 4.0, 82.0, ROYAL},
    {"Royal Canin Recovery Liquid Dog & Cat", "Wet", NA, 6.4, 85.0, ROYAL},
    {"Royal Canin Satiety (wet)", "Wet", 0.65, 2.5, 78.0, COMMUNITY_SOURCE},
    {"Skinner's Field & Trial Lamb with Root Veg", "Wet", 1.15, 6.5, 78.0, SKINNERS},
    {"Skinner's Field & Trial Puppy/Junior Chicken & Garden Veg", "Wet", 1.25, 7.5, 78.0, SKINNERS},
    {"Skinner's Field & Trial Salmon with Steamed Veg", "Wet", 1.1, 6.0, 78.0, SKINNERS},
    {"Skinner's Get Out & Go! Everyday Energy", "Wet", 1.2, 7.0, 78.0, SKINNERS},
    {"Skinner's Get Out & Go! Extra Energy", "Wet", NA, 8.5, 78.0, SKINNERS},
    {"Skinner's Get Out & Go! Flying Start Puppy", "Wet", 1.3, 8.0, 78.0, SKINNERS},
    // Topper
    {"Applaws Taste Topper in Broth (beef)", "Topper", NA, 0.6, 95.0, COMMUNITY_SOURCE},
    {"Applaws Taste Topper in Broth (tuna)", "Topper", NA, 0.5, 95.0, COMMUNITY_SOURCE},
    {"Applaws Taste Topper in Gravy (chicken)", "Topper", 0.55, 1.5, 80.0, COMMUNITY_SOURCE},
    {"Applaws Taste Topper in Gravy (white fish/salmon)", "Topper", 0.5, 1.2, 80.0, COMMUNITY_SOURCE},
    {"Forthglade Hearty Chicken Bone Broth Topper", "Topper", 0.16, 1.0, 95.0, FORTHGLADE},
    {"Forthglade Juicy Pork Bone Broth Topper", "Topper", 0.19, 1.2, 95.0, FORTHGLADE},
    {"Forthglade Rich Beef Bone Broth Topper", "Topper", 0.18, 1.1, 95.0, FORTHGLADE},
    {"HiLife Chicken Broth Selection", "Topper", 0.45, 0.8, 80.0, COMMUNITY_SOURCE},
    {"HiLife Chicken Jelly Selection", "Topper", 0.6, 1.0, 80.0, COMMUNITY_SOURCE},
    {"Wainwrights Toppers Chicken broth", "Topper", 0.2, 0.5, 95.0, COMMUNITY_SOURCE},
    {"Wainwrights Toppers Tuna Loin", "Topper", 0.55, 0.7, 80.0, COMMUNITY_SOURCE},
    // Treat
    {"Royal Canin Gastrointestinal Treats", "Treat", 3.3, 7.0, 18.0, ROYAL},
    {"Royal Canin Satiety Treats", "Treat", 2.9, 6.0, 18.0, ROYAL},
    {"Skinner's Get Out & Go! Energy Bar", "Treat", 3.9, 20.0, 18.0, SKINNERS},
    {"Skinner's Get Out & Go! Training Time Treats", "Treat", 3.26, 9.0, 18.0, SKINNERS},
    // Fresh
    {"Cooked chicken breast (skinless)", "Fresh", 1.65, 3.6, 65.0, STANDARD_SOURCE},
    {"Cooked turkey breast (skinless)", "Fresh", 1.47, 2.0, 68.0, STANDARD_SOURCE},
    {"Cooked white fish (cod / pollock)", "Fresh", 1.05, 0.9, 76.0, STANDARD_SOURCE},
    {"Fat-free plain cottage cheese", "Fresh", 0.72, 0.5, 79.0, STANDARD_SOURCE},
    {"Boiled egg", "Fresh", 1.55, 11.0, 75.0, STANDARD_SOURCE},
};

const QStringList DRY_TYPES = {QStringLiteral("Dry")};
const QStringList WET_TYPES = {QStringLiteral("Wet"), QStringLiteral("Topper"),
                               QStringLiteral("Fresh"), QStringLiteral("Treat")};

Suitability _suitable(const FoodEntry& food)
{
    // Judged as the meal plan judges it once picked: its fat against the
    // moisture the plan fills in, its own or its kind's usual one.
    if (!food.fat)
        return food.source.contains(COMMUNITY_MARK) ? Suitability::Suitable : Suitability::Undetermined;
    return diet::too_fatty(diet::fat_figure(*food.fat, diet::moisture_of(food))) ? Suitability::TooFatty
                                                                                : Suitability::Suitable;
}

QString food_label(const FoodEntry& food)
{
    QString label = food.name;
    if (!food.cals_per_g)
        label += QStringLiteral("  (no calories listed — add them)");
    if (food.source == OWN_ENTRY)
        label += QStringLiteral("  (your food)");
    return label;
}

QList<FoodEntry> working_list(const QList<FoodEntry>& user_foods)
{
    return FOODS + user_foods;
}

} // namespace foods
