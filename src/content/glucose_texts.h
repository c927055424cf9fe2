// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Monitoring page says about a glucose reading just saved and
// about a low target set under the hypo level.

#include <QString>

namespace glucose_texts {

// What a just-saved reading calls for, in mmol/L against the targets: under
// the hypo level, food or honey and the vet now; below the low target, the
// Emergency steps if there are signs; above the high one, a ketone check and
// the ketone rule. Empty when it is in range.
QString reading_alert(double mmol, double low, double high);

// The warning for a low target under the hypo level, empty otherwise.
QString low_target_warning(double low_mmol);

} // namespace glucose_texts
