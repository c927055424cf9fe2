// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a day's water says against what dogs usually drink, for the Water
// tab and the vet report.

#include "core/report_summary.h"

#include <QString>

namespace water_texts {

// " — clearly increased" for a day above WATER_TOO_MUCH, " — above what a
// well-controlled diabetic dog usually drinks" for one above
// WATER_GOOD_CONTROL, else "".
QString water_level_note(double ml_per_kg);
// The day's figure in words: "52 ml/kg/day", then ", by the weigh-in of
// 1 Nov 2026" when that weigh-in is more than WEIGH_IN_FAR_DAYS from the
// day, then the level note; empty without a figure.
QString per_kg_text(const report_summary::WaterDay& day);
// The levels in words: "a healthy dog drinks about 20–70 ml/kg/day and over
// 100 is clearly increased; in a diabetic dog, under 60 usually indicates
// good control".
QString water_level_text();

} // namespace water_texts
