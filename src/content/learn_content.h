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
// written once. Organisation home or section pages are used where a deep
// link might move; studies are reached through a PubMed search.
namespace refs {
inline const Reference AAHA_GUIDELINES {
    QStringLiteral("2018 AAHA Diabetes Management Guidelines for Dogs and Cats (Journal of the "
                   "American Animal Hospital Association)"),
    QStringLiteral("https://doi.org/10.5326/JAAHA-MS-6822")
};
inline const Reference VETSULIN {
    QStringLiteral("Merck Animal Health — Vetsulin: information for owners and package insert"),
    QStringLiteral("https://www.vetsulin.com/")
};
inline const Reference CANINSULIN {
    QStringLiteral("MSD Animal Health UK — Caninsulin (dosing &amp; handling)"),
    QStringLiteral("https://www.msd-animal-health.co.uk/")
};
inline const Reference VMD_PRODUCTS {
    QStringLiteral("Veterinary Medicines Directorate — Product Information Database (licensed "
                   "veterinary medicines and their leaflets)"),
    QStringLiteral("https://www.vmd.defra.gov.uk/productinformationdatabase/")
};
inline const Reference PET_METER {
    QStringLiteral("Zoetis UK — makers of the AlphaTRAK meter, calibrated for dogs and cats"),
    QStringLiteral("https://www.zoetis.co.uk/")
};
inline const Reference PDSA {
    QStringLiteral("PDSA — pet health advice, including diabetes in dogs and when to call the vet"),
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
        "Cornell University College of Veterinary Medicine — Riney Canine Health Center"),
    QStringLiteral("https://www.vet.cornell.edu/")
};
inline const Reference ACVO { QStringLiteral(
                                  "American College of Veterinary Ophthalmologists — eye "
                                  "conditions explained for owners, including cataracts"),
    QStringLiteral("https://www.acvo.org/") };
inline const Reference KENNEL_CLUB {
    QStringLiteral("The Kennel Club — caring for a blind or partially sighted dog"),
    QStringLiteral("https://www.thekennelclub.org.uk/")
};
inline const Reference PUBMED_HUMAN_METERS {
    QStringLiteral("PubMed — studies of portable glucose meters used on dogs' blood"),
    QStringLiteral(
        "https://pubmed.ncbi.nlm.nih.gov/?term=portable+blood+glucose+meter+dogs+accuracy")
};
inline const Reference PUBMED_HAEMATOCRIT {
    QStringLiteral("PubMed — how the red-cell count (haematocrit) affects glucose meters in dogs"),
    QStringLiteral("https://pubmed.ncbi.nlm.nih.gov/?term=hematocrit+glucometer+dogs")
};
inline const Reference PUBMED_PET_METERS {
    QStringLiteral("PubMed — studies of glucose meters calibrated for dogs and cats"),
    QStringLiteral(
        "https://pubmed.ncbi.nlm.nih.gov/?term=veterinary+glucometer+dogs+cats+accuracy")
};
inline const Reference PUBMED_FLASH {
    QStringLiteral("PubMed — accuracy of flash glucose monitoring in diabetic dogs"),
    QStringLiteral(
        "https://pubmed.ncbi.nlm.nih.gov/?term=flash+glucose+monitoring+diabetic+dogs")
};
inline const Reference PUBMED_FLASH_DKA {
    QStringLiteral("PubMed — flash glucose monitoring in dogs with diabetic ketoacidosis"),
    QStringLiteral("https://pubmed.ncbi.nlm.nih.gov/"
                   "?term=flash+glucose+monitoring+diabetic+ketoacidosis+dogs")
};
inline const Reference PUBMED_STRESS { QStringLiteral("PubMed — stress hyperglycaemia in dogs"),
    QStringLiteral("https://pubmed.ncbi.nlm.nih.gov/?term=stress+hyperglycemia+dogs") };
inline const Reference PUBMED_STRESS_REVIEW {
    QStringLiteral("PubMed — reviews of stress hyperglycaemia and its causes"),
    QStringLiteral("https://pubmed.ncbi.nlm.nih.gov/?term=stress+hyperglycemia+review")
};
inline const Reference PUBMED_METER_HEAT {
    QStringLiteral("PubMed — how heat and cold affect glucose meters and test strips"),
    QStringLiteral("https://pubmed.ncbi.nlm.nih.gov/?term=glucose+meter+temperature+accuracy")
};
inline const Reference PUBMED_EXERCISE {
    QStringLiteral("PubMed — exercise and blood glucose in diabetic dogs"),
    QStringLiteral("https://pubmed.ncbi.nlm.nih.gov/?term=exercise+diabetic+dogs+glucose")
};
inline const Reference PUBMED_ONCE_DAILY {
    QStringLiteral("PubMed — studies of once-daily insulin in diabetic dogs"),
    QStringLiteral("https://pubmed.ncbi.nlm.nih.gov/?term=once+daily+insulin+diabetic+dogs")
};
inline const Reference PUBMED_INSULIN_REVIEW { QStringLiteral(
                                                   "PubMed — reviews of insulin treatment in dogs"),
    QStringLiteral(
        "https://pubmed.ncbi.nlm.nih.gov/?term=insulin+therapy+diabetes+mellitus+dogs+review") };
inline const Reference AVMA {
    QStringLiteral("American Veterinary Medical Association — coping with the loss of a pet"),
    QStringLiteral("https://www.avma.org/")
};
inline const Reference AVMA_OWNERS { QStringLiteral(
                                         "American Veterinary Medical Association — resources for "
                                         "pet owners, including pet-loss support"),
    QStringLiteral("https://www.avma.org/resources-tools/pet-owners") };
inline const Reference BLUE_CROSS { QStringLiteral(
                                        "Blue Cross — Pet Bereavement Support Service (free and "
                                        "confidential, 0800 096 6606, 8.30am to 8.30pm every day)"),
    QStringLiteral("https://www.bluecross.org.uk/") };
inline const Reference RALPH_SITE { QStringLiteral(
                                        "The Ralph Site — not-for-profit pet-loss support, with "
                                        "owners' stories and online memorials"),
    QStringLiteral("https://www.theralphsite.com/") };
inline const Reference SAMARITANS {
    QStringLiteral("Samaritans — free and confidential, day or night, 116 123"),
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

// One article as a reading pane shows it: the title as a heading, the body,
// then (when there are any) the references under `refs_heading` as a list
// of links; all wrapped by reader_html. Nothing is escaped: the content is
// written as valid HTML.
QString article_html(const QString& title, const QString& body, const QString& refs_heading,
    const QList<Reference>& refs);

} // namespace learn_content
