// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/sources.h"

#include "content/learn_content.h"
#include "content/support_content.h"

#include <QList>
#include <QStringList>

namespace sources {

namespace {

using learn_content::Reference;
using namespace learn_content::refs;

// One bullet: a bold lead-in, a plain explanation and the links, set apart
// by middle dots.
QString item(const QString& lead, const QString& text, const QList<Reference>& links = {})
{
    QString html = QStringLiteral("<li><b>") + lead + QStringLiteral("</b> ") + text;
    for (int i = 0; i < links.size(); ++i)
        html += (i == 0 ? QStringLiteral(" ") : QStringLiteral(" · "))
            + learn_content::link_html(links[i]);
    return html + QStringLiteral("</li>");
}

QString section(const QString& heading, const QStringList& items)
{
    return QStringLiteral("<h3>") + heading + QStringLiteral("</h3><ul>") + items.join(QString())
        + QStringLiteral("</ul>");
}

// What the document is and how its sources are used.
QString introduction()
{
    return QStringLiteral(
        "<p>Quillaby is built from primary veterinary and manufacturer sources and from "
        "published science, written up in our own words. It explains, records and does "
        "the sums — it does not replace your vet, who makes every decision about your "
        "dog's care and dose. Each Learn and Support article lists its own sources at its "
        "foot; the full list follows below.</p>");
}

// Daily calories and the meals.
QString feeding()
{
    return section(QStringLiteral("Daily calories &amp; feeding"),
        { item(QStringLiteral("Daily calories."),
              QStringLiteral("The suggestion uses the National Research Council's "
                             "metabolic-weight method (the ideal weight raised to the "
                             "power 0.75). The factors it is multiplied by for the "
                             "dog's activity (90, 110, 125 and 175 kcal a day) are "
                             "this program's own choice, not taken from the "
                             "Council's tables:"),
              { NRC_ENERGY }),
            item(QStringLiteral("Two meals at the injection times, nothing between."),
                QStringLiteral("A university animal-health centre and an insulin "
                               "maker's advice to owners:"),
                { CORNELL_CANINE, VETSULIN }),
            item(QStringLiteral("Nutrition arithmetic."),
                QStringLiteral("Calories per gram, portions and dry-matter figures, "
                               "as set out in the nutrition toolkit used by vets and "
                               "veterinary nurses:"),
                { WSAVA_NUTRITION }) });
}

// Where the foods' figures come from.
QString food_data()
{
    return section(QStringLiteral("Food data"),
        { item(QStringLiteral("Branded foods."),
              QStringLiteral("Calories, fat and moisture as fed, from the makers' "
                             "published figures (packs and the maker's site, or a "
                             "review site listing the maker's analysis) and from "
                             "the Hollowmere owners' diabetic food list. Where a "
                             "food's calories could not be vouched for, none are "
                             "listed and the food asks you to add them from the "
                             "pack.")),
            item(QStringLiteral("Retailer data."),
                QStringLiteral("Where one brand publishes no figures of its own, "
                               "they are taken from its retailer's published product "
                               "data.")),
            item(QStringLiteral("Home-cooked staples."),
                QStringLiteral("Cooked chicken, turkey, white fish, cottage cheese "
                               "and egg use common reference nutrition figures for "
                               "those foods.")) });
}

// Glucose targets, home monitoring, water and hypos.
QString glucose_levels()
{
    return section(QStringLiteral("Glucose levels, targets &amp; monitoring"),
        { item(QStringLiteral("Targets, home monitoring and curves."),
              QStringLiteral("The veterinary guidelines on target ranges, home "
                             "testing, glucose curves and continuous "
                             "monitoring:"),
              { AAHA_GUIDELINES }),
            item(QStringLiteral("Water drunk."),
                QStringLiteral("A healthy dog drinks about 20–70 ml per kg of body weight a "
                               "day, and more than 100 ml per kg a day is definitely more "
                               "than normal; the guidelines count the end of excessive thirst "
                               "and urination among the signs of good control:"),
                { POLYDIPSIA_FACTSHEET, AAHA_GUIDELINES }),
            item(QStringLiteral("Water and good control."),
                QStringLiteral("Caninsulin's maker tells vets that water consumption under "
                               "60 ml/kg a day usually indicates good diabetic control; days "
                               "above it are marked as more than a well-controlled diabetic "
                               "dog usually drinks:"),
                { CANINSULIN_MONITORING }),
            item(QStringLiteral("Target range and renal threshold."),
                QStringLiteral("The insulin makers' sites, with their owner "
                               "information on monitoring, diagnosis and "
                               "management:"),
                { CANINSULIN, VETSULIN }),
            item(QStringLiteral("A hypo below about 3.3 mmol/L."),
                QStringLiteral("Caninsulin's maker gives a blood glucose under 3.3 mmol/L "
                               "as hypoglycaemia, and aims for 5.5–14 mmol/L over the "
                               "day:"),
                { CANINSULIN_DOSING }),
            item(QStringLiteral("A hypo without signs."),
                QStringLiteral("A diabetic dog may have a hypo without showing any obvious "
                               "signs, as Caninsulin's owner page on emergencies says; so a "
                               "reading under 3.3 mmol/L is treated as a hypo even when the "
                               "dog seems well:"),
                { CANINSULIN_EMERGENCY }) });
}

// Hypoglycaemia, ketoacidosis and doses gone wrong.
QString emergencies()
{
    return section(QStringLiteral("The emergencies — hypoglycaemia &amp; DKA"),
        { item(QStringLiteral("Hypo first aid."),
              QStringLiteral("The treatment your vet recommended first and, without one, "
                             "honey, syrup or jam rubbed on the gums (never poured "
                             "into the mouth), a little food once the dog can "
                             "swallow, the vet phoned straight away, and an "
                             "unconscious dog treated as an emergency — from "
                             "Caninsulin's owner page on diabetes emergencies. It "
                             "gives no amount of sugar, no re-test times and no "
                             "thresholds, so the Emergency card gives none:"),
              { CANINSULIN_EMERGENCY }),
            item(QStringLiteral("An unconscious or fitting dog."),
                QStringLiteral("Phoning the vet or the out-of-hours service before setting "
                               "off (they say where to go), keeping fingers out of a fitting "
                               "dog's mouth, honey on the gums only when it is safe, keeping "
                               "the dog warm and taking the insulin along are this program's "
                               "own cautious advice; the maker's page says only to contact "
                               "the vet immediately:"),
                { CANINSULIN_EMERGENCY }),
            item(QStringLiteral("After a hypo."),
                QStringLiteral("Being careful not to be bitten, and keeping an eye on "
                               "the dog for several hours so the signs don't return, "
                               "from an owners' page on hypoglycaemia in diabetic "
                               "dogs. Testing while you wait for the vet and holding "
                               "the next dose until the vet says so are this "
                               "program's own cautious advice:"),
                { HYPO_OWNERS }),
            item(QStringLiteral("When a dose goes wrong."),
                QStringLiteral("Giving too much insulin, and a dog that is off its food "
                               "or vomiting, are among the causes of a low that "
                               "Caninsulin's emergency page names. For a missed dose, "
                               "vomiting after the injection or a dose that may have "
                               "been given twice, the program says only what keeps "
                               "the dog safe until the vet has been asked: no extra "
                               "insulin on a guess, watch for a low, phone the vet:"),
                { CANINSULIN_EMERGENCY }),
            item(QStringLiteral("Hypoglycaemia, ketoacidosis and the rebound."),
                QStringLiteral("Why a low can be followed by a high, and the signs "
                               "of ketoacidosis:"),
                { AAHA_GUIDELINES }),
            item(QStringLiteral("Ketones on a urine strip."),
                QStringLiteral("Any ketones, even a trace, told to the vet the same day, "
                               "and ketones with vomiting, not eating, weakness or fast "
                               "breathing treated as an emergency, is this program's own "
                               "cautious rule, given the same everywhere; the guidelines "
                               "and a charity's advice describe ketoacidosis and its signs:"),
                { AAHA_GUIDELINES, PDSA }) });
}

// Glucose meters and sensors on dog blood.
QString meters()
{
    return section(QStringLiteral("Glucose meters &amp; sensors"),
        { item(QStringLiteral("Human meters on dog blood."),
              QStringLiteral("Searches for studies comparing portable meters with "
                             "laboratory results, and for the effect of the "
                             "red-cell count:"),
              { PUBMED_HUMAN_METERS, PUBMED_HAEMATOCRIT }),
            item(QStringLiteral("Meters calibrated for pets."),
                QStringLiteral("A pet meter and its species setting, accuracy "
                               "studies and the guidelines on choosing a meter:"),
                { PET_METER, PUBMED_PET_METERS, AAHA_GUIDELINES }),
            item(QStringLiteral("Flash sensors."),
                QStringLiteral("Accuracy of flash glucose sensors in diabetic dogs, "
                               "including dogs with ketoacidosis:"),
                { PUBMED_FLASH, PUBMED_FLASH_DKA }) });
}

// The insulins and how often each is given.
QString insulin_types()
{
    return section(QStringLiteral("Insulin types &amp; once- vs twice-daily"),
        { item(QStringLiteral("Insulins for dogs and cats."),
              QStringLiteral("The guidelines' overview:"), { AAHA_GUIDELINES }),
            item(QStringLiteral("Licensed insulins."),
                QStringLiteral("Product information for the veterinary insulins, "
                               "including how often each is given:"),
                { VMD_PRODUCTS, VETSULIN }),
            item(QStringLiteral("Caninsulin."),
                QStringLiteral("A 40 IU/ml lente-type (intermediate-acting) insulin, "
                               "given once or twice a day:"),
                { CANINSULIN_DOSING }),
            item(QStringLiteral("ProZinc."),
                QStringLiteral("A 40 IU/ml protamine zinc insulin authorised for dogs, "
                               "with a longer duration of action: once a day for most "
                               "dogs, twice for some:"),
                { PROZINC_EMA, PROZINC_BI }),
            item(QStringLiteral("Once-daily dosing."),
                QStringLiteral("Studies of once-daily insulin and reviews of "
                               "insulins for dogs:"),
                { PUBMED_ONCE_DAILY, PUBMED_INSULIN_REVIEW }) });
}

// Storing, mixing and drawing up insulin, and part-meal doses.
QString insulin_handling()
{
    return section(QStringLiteral("Insulin handling &amp; doses"),
        { item(QStringLiteral("Dosing and handling."),
              QStringLiteral("Storage in the fridge at 2–8 °C:"), { CANINSULIN, VETSULIN }),
            item(QStringLiteral("How long an opened bottle lasts."),
                QStringLiteral("It depends on the insulin: 42 days for a bottle of "
                               "Caninsulin and 60 days for ProZinc, as their leaflets give "
                               "them; for any other insulin, or a cartridge, the program "
                               "points to the product's own leaflet:"),
                { VMD_PRODUCTS, PROZINC_EMA }),
            item(QStringLiteral("The syringe must match the insulin."),
                QStringLiteral("A U-40 insulin drawn up with any syringe other than a "
                               "U-40 one gives the wrong dose, as ProZinc's maker "
                               "says:"),
                { PROZINC_BI }),
            item(QStringLiteral("VetPen."),
                QStringLiteral("VetPen takes only 40 IU/ml Caninsulin cartridges; VetPen 8 "
                               "gives 0.5 to 8 units and VetPen 16 gives 1 to 16 units:"),
                { VETPEN_FAQ, VETPEN_MANUAL }),
            item(QStringLiteral("Mixing."),
                QStringLiteral("Caninsulin shaken thoroughly until evenly milky before "
                               "first use and mixed gently after (its leaflet), a "
                               "cartridge turned up and down at least 10 times before "
                               "it goes into VetPen, and ProZinc never shaken but "
                               "rolled gently:"),
                { CANINSULIN_DOSING, VMD_PRODUCTS, VETPEN_MANUAL, PROZINC_BI }),
            item(QStringLiteral("When a diabetic pet is vomiting or not eating."),
                QStringLiteral("These can be signs of ketoacidosis: phone your vet now "
                               "(out of hours if needed). A charity's advice on "
                               "diabetes and when to call the vet:"),
                { PDSA }),
            item(QStringLiteral("Part-meal doses."),
                QStringLiteral("What to give after a part-eaten meal is the vet's rule, and "
                               "vets' advice differs. A veterinary textbook advises against "
                               "adjusting the dose routinely because one meal was not all "
                               "eaten. So the card first asks what your vet said, and only "
                               "for a share of the dose does it do the arithmetic: the share "
                               "shown exactly and what to give rounded down to the step the "
                               "syringe or pen can measure (half a unit on a syringe or "
                               "VetPen 8, a whole unit on VetPen 16). A sliding scale of "
                               "doses for low readings could not be verified, so it was left "
                               "out:"),
                { PART_MEAL_TEXTBOOK }) });
}

// Stress, heat and exercise.
QString influences()
{
    return section(QStringLiteral("Things that affect glucose — stress, heat &amp; exercise"),
        { item(QStringLiteral("Stress."), QStringLiteral("How stress hormones raise glucose:"),
              { PUBMED_STRESS, PUBMED_STRESS_REVIEW }),
            item(QStringLiteral("Heat."), QStringLiteral("How heat affects meters and strips:"),
                { PUBMED_METER_HEAT }),
            item(QStringLiteral("Exercise."),
                QStringLiteral("Exercise and glucose in diabetic dogs, and the "
                               "guidelines' advice on a steady routine:"),
                { PUBMED_EXERCISE, AAHA_GUIDELINES }) });
}

// Eyes and cataracts.
QString eyes()
{
    return section(QStringLiteral("Eyes &amp; cataracts"),
        { item(QStringLiteral("Cataracts."), QStringLiteral("A university canine-health centre:"),
              { CORNELL_CANINE }),
            item(QStringLiteral("Diabetic cataracts and surgery."),
                QStringLiteral("The veterinary ophthalmologists' information for "
                               "owners:"),
                { ACVO }),
            item(QStringLiteral("Living with a blind dog."),
                QStringLiteral("A kennel club's guide:"), { KENNEL_CLUB }) });
}

// Quality of life and coping with a loss; the owners' group while its address is known.
QString loss(const QString& community_url)
{
    QStringList items = {
        item(QStringLiteral("Quality-of-life check."),
            QStringLiteral("Based on the HHHHHMM Quality of Life Scale devised by the "
                           "veterinary oncologist Dr Alice Villalobos; the wording of the "
                           "questions and the summary is our own.")),
        item(QStringLiteral("Coping with the loss of a pet."),
            QStringLiteral("A veterinary association's guidance for owners on grief and on "
                           "finding pet-loss support services:"),
            { AVMA, AVMA_OWNERS }),
        item(QStringLiteral("UK pet-loss and bereavement support."),
            QStringLiteral("Free and confidential:"), { BLUE_CROSS, RALPH_SITE, SAMARITANS }),
    };
    if (!community_url.isEmpty())
        items << item(QStringLiteral("The community."),
            QStringLiteral("Everyday experience from other owners of diabetic dogs:"),
            { support_content::community_link(community_url) });

    return section(QStringLiteral("Quality of life, coping &amp; pet loss"), items);
}

} // namespace

QString sources_html(const QString& community_url)
{
    return introduction() + feeding() + food_data() + glucose_levels() + emergencies() + meters()
        + insulin_types() + insulin_handling() + influences() + eyes() + loss(community_url);
}

const QString SOURCES_HTML = sources_html(support_content::COMMUNITY_GROUP_URL);

} // namespace sources
