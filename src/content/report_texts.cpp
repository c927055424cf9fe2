// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/report_texts.h"

#include "core/dates.h"
#include "core/numbers.h"

namespace report_texts {

QString short_period_warning(const report_summary::Period& period)
{
    if (period.days() >= report_summary::SHORT_PERIOD_DAYS)
        return {};
    return QStringLiteral("This report covers only %1 (%2 to %3): too short to show how the diabetes "
                          "is controlled. Check the date of the last visit, or choose a longer period.")
        .arg(num::counted(period.days(), QStringLiteral("day")), dates::format(period.from, "d MMM yyyy"),
             dates::format(period.to, "d MMM yyyy"));
}

} // namespace report_texts
