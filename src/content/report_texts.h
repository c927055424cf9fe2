// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Reports page and the vet report say of the period chosen.

#include "core/report_summary.h"

#include <QString>

namespace report_texts {

// The warning for a period shorter than a week ("This report covers only
// 1 day, …"), empty for a week or more.
QString short_period_warning(const report_summary::Period& period);

} // namespace report_texts
