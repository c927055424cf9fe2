// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The vet report and the sitter sheet of what the data store holds now, for
// tests that write their records through the store.

#include "core/present.h"
#include "core/report_content.h"
#include "core/weigh_ins.h"
#include "render/glucose_chart.h"
#include "render/report.h"
#include "render/sitter_sheet.h"

#include <optional>

namespace testing {

// The report's content for the period (the last four weeks when none is
// given), with the curve of `curve_date`.
inline report_content::Content stored_content(const QString& curve_date,
                                              const std::optional<report_summary::Period>& period = std::nullopt)
{
    const QDate today = present::today();
    return report_content::assemble(
        report_content::stored(),
        period.value_or(report_summary::period_for(report_summary::Choice::Weeks4, std::nullopt, today)),
        curve_date, today);
}

inline void write_report(const QString& path, const QString& curve_date,
                         const std::optional<report_summary::Period>& period = std::nullopt)
{
    reports::write_pdf(path, stored_content(curve_date, period));
}

// The chart of the curve of `curve_date` as the report draws it.
inline QString set_stored_curve(GlucoseCurveRenderer& chart, const QString& curve_date)
{
    const report_content::Content c = stored_content(curve_date);
    return reports::set_curve_chart(chart, c.chosen, c);
}

inline std::optional<QImage> stored_weight_image()
{
    return reports::weight_image(weigh_ins::dated(storage::load_weights()), storage::load_profile());
}

inline void write_sitter_sheet(const QString& path)
{
    sitter::write_pdf(path, {storage::load_profile(), storage::load_diet(), present::today()});
}

} // namespace testing
