// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The everyday dose as the vet set it, and the arithmetic for one injection
// after a part-eaten meal (never a new dose).

#include "core/records/settings.h"
#include "core/storage.h"

#include <QList>
#include <QString>
#include <optional>

namespace insulin {

// What the dog ate, and the part of the dose that goes with it; no fraction
// means no dose is worked out.
struct MealOption {
    QString label;
    std::optional<double> fraction;
};
extern const QList<MealOption> MEAL_OPTIONS;


// What the vet said to do when only part of a meal is eaten, in the order
// offered; only a share of the dose has arithmetic to do.
enum class PartMealRule { FullDose, Share, HalfIfUnderHalf, SkipAndPhone, NotToldYet };
struct PartMealRuleOption {
    PartMealRule rule;
    QString key;    // as stored in the settings
    QString label;
};
extern const QList<PartMealRuleOption> PART_MEAL_RULES;
// The settings key the vet's rule is kept under.
inline const QString PART_MEAL_RULE_KEY = records::key(records::Setting::PartMealRule);
// The rule stored under that key; a missing or unknown text is "not told yet".
PartMealRule part_meal_rule_of(const QString& stored);
// The index of a rule in PART_MEAL_RULES.
int part_meal_rule_index(PartMealRule rule);

// "three-quarters", "half", "a quarter".
QString _fraction_words(double fraction);

// The profile's dose in units: 0 when absent, empty or not a number.
double profile_dose(const storage::Profile& profile);

// The rich-text dose line for a profile: the dose, what it is given with,
// the insulin and its strength, how often and when.
QString dose_line(const storage::Profile& profile);

// What the card says for a share of the dose or for the vet's rule is in
// content/part_meal_texts.h.

} // namespace insulin
