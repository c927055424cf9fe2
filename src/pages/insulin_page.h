#pragma once
// The Insulin & doses page: the everyday dose the vet set, the dose for one
// injection after a part-eaten meal, and safe handling of insulin. It reads
// the profile and never writes.

#include "pages/page.h"
#include "content/learn_content.h"
#include "core/storage.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace insulin {

// What the dog ate, and the part of the dose that goes with it; no fraction
// means no dose is worked out.
struct MealOption {
    QString label;
    std::optional<double> fraction;
};
extern const QList<MealOption> MEAL_OPTIONS;

// The references in the page's Sources card, the same ones (and addresses)
// the Learn guides and the Sources page cite.
extern const QList<learn_content::Reference> SOURCES;


// "three-quarters", "half", "a quarter".
QString _fraction_words(double fraction);

// The profile's dose in units: 0 when absent, empty or not a number.
double profile_dose(const storage::Profile& profile);

// The rich-text dose line for a profile.
QString dose_line(const storage::Profile& profile);

// The part-meal result: its rich text and the label's style. An empty text
// (no dose set) comes with an empty style, meaning "leave the style alone".
// A part dose is the figure that can be drawn up (dosing::part_meal_dose)
// beside the exact share; under half a unit the owner is told not to inject.
struct MealResult {
    QString text;
    QString style;
};
MealResult meal_result(double dose, const MealOption& option);

} // namespace insulin

class InsulinDosesPage : public Page {
    Q_OBJECT
public:
    explicit InsulinDosesPage(QWidget* parent = nullptr);

    // Re-reads the dose from the profile and refreshes the dose line and the
    // part-meal result.
    void reload() override;

    QLabel* dose_label = nullptr;
    QComboBox* meal = nullptr;
    QLabel* result = nullptr;

private:
    void _build();
    void _refresh_meal();
    QVBoxLayout* _card(const QString& heading);

    QVBoxLayout* column_ = nullptr;
    double dose_ = 0.0;
};
