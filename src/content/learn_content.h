// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Learn guides: fixed reading content, kept apart from the page code,
// and the small pieces of markup every reading pane shares.

#include <QList>
#include <QPair>
#include <QString>

namespace learn_content {

// A reference at an article's foot: the text shown and the address it opens.
using Reference = QPair<QString, QString>;

struct Article {
    QString title; // plain text for the list and the heading
    QString body; // HTML: paragraphs, <h3>, bold, italics, bullet lists
    QList<Reference> sources; // in the order listed; may be empty
};

// References cited by more than one article or page, so each address is
// written once and every place shows the same text for it. Organisation
// home or section pages are used where a deep link might move, and the text
// then says it is the organisation's site; studies are reached through a
// PubMed search, and the text says it is a search.
namespace refs {
inline const Reference AAHA_GUIDELINES {
    QStringLiteral("2018 AAHA Diabetes Management Guidelines for Dogs and Cats (Journal of the "
                   "American Animal Hospital Association)"),
    QStringLiteral("https://doi.org/10.5326/JAAHA-MS-6822")
};
inline const Reference POLYDIPSIA_FACTSHEET {
    QStringLiteral("A UK veterinary referral practice's factsheet for owners on increased drinking "
                   "(normal intake 20–70 ml/kg a day; over 100 ml/kg a day definitely increased)"),
    QStringLiteral("https://vetspecialists.co.uk/factsheets/Internal_Medicine/Polydipsia.html")
};
inline const Reference VETSULIN {
    QStringLiteral("Merck Animal Health — Vetsulin site, with information for owners"),
    QStringLiteral("https://www.vetsulin.com/")
};
inline const Reference CANINSULIN {
    QStringLiteral("MSD Animal Health — the Caninsulin site for owners (UK)"),
    QStringLiteral("https://www.caninsulin.co.uk/")
};
inline const Reference CANINSULIN_EMERGENCY {
    QStringLiteral("Caninsulin site for owners — handling a diabetes emergency in dogs (honey on the "
                   "gums, food once the dog can swallow, the vet straight away)"),
    QStringLiteral("https://www.caninsulin.co.uk/dogs/dogs/diabetes-emergency/")
};
inline const Reference CANINSULIN_DOSING {
    QStringLiteral("MSD Animal Health hub — Caninsulin dosing overview for dogs (a lente-type "
                   "insulin, once or twice daily; shaken until uniformly milky)"),
    QStringLiteral("https://www.msd-animal-health-hub.co.uk/ahp/caninsulin/dogs/dosing-overview")
};
inline const Reference VETPEN_FAQ {
    QStringLiteral("MSD Animal Health hub — VetPen questions (only for 40 IU/ml Caninsulin cartridges)"),
    QStringLiteral(
        "https://www.msd-animal-health-hub.co.uk/ahp/caninsulin/frequently-asked-questions/vetpen")
};
inline const Reference VETPEN_MANUAL {
    QStringLiteral("VetPen user manual (MSD), as published on a manuals site: VetPen 8 delivers 0.5 "
                   "to 8 units, VetPen 16 delivers 1 to 16 units; cartridges turned up and down at "
                   "least 10 times"),
    QStringLiteral("https://manuals.online/msd/insulin-pen/vetpen/user-manual/1o13r")
};
inline const Reference PROZINC_BI {
    QStringLiteral("Boehringer Ingelheim — ProZinc for dogs (U-40 syringes only; don't shake, "
                   "roll the vial gently; once daily, twice for some dogs)"),
    QStringLiteral("https://bi-animalhealth.com/pets/canine/products/therapeutics/prozinc-for-canines")
};
inline const Reference PROZINC_EMA {
    QStringLiteral("European Medicines Agency — ProZinc (40 IU/ml, for cats and dogs, once daily "
                   "for dogs; a longer duration of action)"),
    QStringLiteral("https://ema.europa.eu/en/medicines/veterinary/EPAR/prozinc")
};
inline const Reference CANINSULIN_MONITORING {
    QStringLiteral("Caninsulin site (MSD Animal Health) — monitoring clinical signs, for vets (water "
                   "under 60 ml/kg a day usually indicates good diabetic control)"),
    QStringLiteral("https://www.caninsulin.co.uk/MonitoringClinicalSigns.asp")
};
inline const Reference PART_MEAL_TEXTBOOK {
    QStringLiteral("A veterinary textbook's chapter on diabetes mellitus, as published on a veterinary "
                   "reference site (the dose not adjusted routinely for one meal not wholly eaten)"),
    QStringLiteral("https://veteriankey.com/diabetes-mellitus-2")
};
inline const Reference HYPO_OWNERS {
    QStringLiteral("cat-dog-diabetes.com — hypoglycaemia in treated diabetic dogs, for owners (be "
                   "careful not to be bitten; watch for several hours afterwards)"),
    QStringLiteral("https://www.cat-dog-diabetes.com/dogs-hypoglycaemia.asp")
};
inline const Reference VMD_PRODUCTS {
    QStringLiteral("Veterinary Medicines Directorate — Product Information Database (licensed "
                   "veterinary medicines and their leaflets)"),
    QStringLiteral("https://www.vmd.defra.gov.uk/productinformationdatabase/")
};
inline const Reference PET_METER {
    QStringLiteral("Zoetis UK — maker's site (the AlphaTRAK meter, calibrated for dogs and cats)"),
    QStringLiteral("https://www.zoetis.co.uk/")
};
inline const Reference PDSA {
    QStringLiteral("PDSA — the charity's site: pet health advice, including diabetes in dogs"),
    QStringLiteral("https://www.pdsa.org.uk/")
};
inline const Reference NRC_ENERGY {
    QStringLiteral("National Research Council — Nutrient Requirements of Dogs and Cats (2006)"),
    QStringLiteral(
        "https://nap.nationalacademies.org/catalog/10668/nutrient-requirements-of-dogs-and-cats")
};
inline const Reference WSAVA_NUTRITION {
    QStringLiteral(
        "WSAVA Global Nutrition Guidelines and toolkit (calories, body condition, diet checks)"),
    QStringLiteral("https://wsava.org/global-guidelines/global-nutrition-guidelines/")
};
inline const Reference CORNELL_CANINE {
    QStringLiteral(
        "Cornell University College of Veterinary Medicine — the college's site, home of the "
        "Riney Canine Health Center"),
    QStringLiteral("https://www.vet.cornell.edu/")
};
inline const Reference ACVO { QStringLiteral(
                                  "American College of Veterinary Ophthalmologists — the "
                                  "college's site, with owners' information on eye conditions"),
    QStringLiteral("https://www.acvo.org/") };
inline const Reference KENNEL_CLUB {
    QStringLiteral("The Kennel Club — the club's site, with advice on living with a blind dog"),
    QStringLiteral("https://www.thekennelclub.org.uk/")
};
inline const Reference PUBMED_HUMAN_METERS {
    QStringLiteral("PubMed search: portable glucose meters used on dogs' blood"),
    QStringLiteral(
        "https://pubmed.ncbi.nlm.nih.gov/?term=portable+blood+glucose+meter+dogs+accuracy")
};
inline const Reference PUBMED_HAEMATOCRIT {
    QStringLiteral("PubMed search: haematocrit (red-cell count) and glucose meters in dogs"),
    QStringLiteral("https://pubmed.ncbi.nlm.nih.gov/?term=hematocrit+glucometer+dogs")
};
inline const Reference PUBMED_PET_METERS {
    QStringLiteral("PubMed search: glucose meters calibrated for dogs and cats"),
    QStringLiteral(
        "https://pubmed.ncbi.nlm.nih.gov/?term=veterinary+glucometer+dogs+cats+accuracy")
};
inline const Reference PUBMED_FLASH {
    QStringLiteral("PubMed search: flash glucose monitoring in diabetic dogs"),
    QStringLiteral(
        "https://pubmed.ncbi.nlm.nih.gov/?term=flash+glucose+monitoring+diabetic+dogs")
};
inline const Reference PUBMED_FLASH_DKA {
    QStringLiteral("PubMed search: flash glucose monitoring in dogs with ketoacidosis"),
    QStringLiteral("https://pubmed.ncbi.nlm.nih.gov/"
                   "?term=flash+glucose+monitoring+diabetic+ketoacidosis+dogs")
};
inline const Reference PUBMED_STRESS {
    QStringLiteral("PubMed search: stress hyperglycaemia in dogs"),
    QStringLiteral("https://pubmed.ncbi.nlm.nih.gov/?term=stress+hyperglycemia+dogs")
};
inline const Reference PUBMED_STRESS_REVIEW {
    QStringLiteral("PubMed search: reviews of stress hyperglycaemia"),
    QStringLiteral("https://pubmed.ncbi.nlm.nih.gov/?term=stress+hyperglycemia+review")
};
inline const Reference PUBMED_METER_HEAT {
    QStringLiteral("PubMed search: temperature and glucose meter accuracy"),
    QStringLiteral("https://pubmed.ncbi.nlm.nih.gov/?term=glucose+meter+temperature+accuracy")
};
inline const Reference PUBMED_EXERCISE {
    QStringLiteral("PubMed search: exercise and glucose in diabetic dogs"),
    QStringLiteral("https://pubmed.ncbi.nlm.nih.gov/?term=exercise+diabetic+dogs+glucose")
};
inline const Reference PUBMED_ONCE_DAILY {
    QStringLiteral("PubMed search: once-daily insulin in dogs"),
    QStringLiteral("https://pubmed.ncbi.nlm.nih.gov/?term=once+daily+insulin+diabetic+dogs")
};
inline const Reference PUBMED_INSULIN_REVIEW { QStringLiteral(
                                                   "PubMed search: reviews of insulin treatment in dogs"),
    QStringLiteral(
        "https://pubmed.ncbi.nlm.nih.gov/?term=insulin+therapy+diabetes+mellitus+dogs+review") };
inline const Reference AVMA {
    QStringLiteral("American Veterinary Medical Association — the association's site (coping "
                   "with the loss of a pet)"),
    QStringLiteral("https://www.avma.org/")
};
inline const Reference AVMA_OWNERS { QStringLiteral(
                                         "American Veterinary Medical Association — resources for "
                                         "pet owners, including pet-loss support"),
    QStringLiteral("https://www.avma.org/resources-tools/pet-owners") };
inline const Reference BLUE_CROSS { QStringLiteral(
                                        "Blue Cross — the charity's site; its Pet Bereavement "
                                        "Support Service is free and confidential, 0800 096 6606, "
                                        "8.30am to 8.30pm every day"),
    QStringLiteral("https://www.bluecross.org.uk/") };
inline const Reference RALPH_SITE { QStringLiteral(
                                        "The Ralph Site — not-for-profit pet-loss support, with "
                                        "owners' stories and online memorials"),
    QStringLiteral("https://www.theralphsite.com/") };
inline const Reference SAMARITANS {
    QStringLiteral("Samaritans — the charity's site; free and confidential, day or night, 116 123"),
    QStringLiteral("https://www.samaritans.org/")
};
} // namespace refs

// The guides, in list order.
extern const QList<Article> ARTICLES;

// The body of a guide that is not written yet.
extern const QString COMING;

// The reader's text wrapper: the type size, colour and line height every
// reading pane uses around its document.
QString reader_html(const QString& inner);

// A reference as a rich-text link: "<a href='{address}'>{text}</a>".
QString link_html(const Reference& ref);

// One article as a reading pane shows it: the title as a heading, the body,
// then (when there are any) the references under `refs_heading` as a list
// of links; all wrapped by reader_html. Nothing is escaped: the content is
// written as valid HTML.
QString article_html(const QString& title, const QString& body, const QString& refs_heading,
    const QList<Reference>& refs);

} // namespace learn_content
