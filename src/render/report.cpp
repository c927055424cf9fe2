// SPDX-License-Identifier: GPL-3.0-or-later
// The vet report's document: its HTML laid out from the report's content,
// its pictures, and the PDF written from them.
#include "render/report.h"

#include "core/dates.h"
#include "core/file_names.h"
#include "core/html.h"
#include "core/numbers.h"
#include "core/present.h"
#include "core/weigh_ins.h"
#include "render/chart_image.h"
#include "render/fonts.h"
#include "render/report_parts.h"

#include <QTextDocument>
#include <QUrl>

namespace reports {

using report_summary::Period;

QString esc(const QString& value)
{
    // The report shows at most a few hundred characters of any one text: a
    // hand-edited note a megabyte long would otherwise take minutes to lay out.
    return html::esc(html::shortened(value, MAX_SHOWN));
}

double _fnum(const QString& value)
{
    return num::parse_or(value, 0.0);
}

QList<QPair<QString, double>> weight_points(const QList<QPair<QString, double>>& weights)
{
    QList<QPair<QString, double>> points;
    for (const auto& [d, kg] : weigh_ins::dated(weights))
        points.append({dates::format(d, "d MMM"), kg});
    return points;
}


QString report_file_name(const QString& name, const std::optional<QDate>& today)
{
    return file_names::clean(
        QStringLiteral("%1 vet report %2").arg(name, dates::iso(today.value_or(QDate::currentDate()))),
        QStringLiteral(".pdf"));
}


QString html_of(const report_content::Content& c, const QString& name, const Pictures& pictures)
{
    using namespace part;
    const Period& period = c.period;
    QString html = "<h2 style='color:#16293b;'>" + esc(name) + " — diabetes report</h2>"
                   + MUTED_P.arg("For the vet · " + dates::format(c.made, "dd MMM yyyy") + " · covering "
                                 + nice(period.from) + " to " + nice(period.to))
                   + period_warning_block(period) + summary_block(c) + about_block(c);
    if (pictures.curve)
        html += curve_block(c, pictures.nadir, pictures.time_in_range);
    html += others_block(pictures.other_captions);
    if (pictures.weight) {
        // The chart shows the whole history: its span is said in words.
        const QString span = c.weights.isEmpty()
                                 ? QString()
                                 : " — " + dates::span(c.weights.first().first, c.weights.last().first);
        html += H3.arg("Weight over time" + span) + "<img src='weight' width='700'>";
    }
    html += hypo_block(c.hypos) + care_block(c.medicines, c.seasons);
    html += injections_block(c.days, period) + spot_block(c.spots, period, c.profile.value("meter"), c.unit)
            + urine_block(c.urine) + water_block(c.water, period) + labs_block(c.labs)
            + daily_block(c.daily, period) + diet_block(c.diet);
    return html + "<hr><p style='color:#9bb0c4; font-size:9px;'>Created by Quillaby. Readings and "
                  "observations are the owner's own records.</p>";
}

QString _html(const report_content::Sources& sources, const storage::Profile& profile, const QString& name,
              bool has_weight, bool has_curve, const QString& curve_date, const QString& nadir,
              const storage::ReadingsShown& readings, const std::optional<QDate>& today,
              const QString& time_in_range)
{
    const QDate day = today.value_or(present::today());
    report_content::Sources from = sources;
    from.profile = [&] { return profile; };
    from.readings_shown = [&](const QString&, qsizetype) { return readings; };
    const report_content::Content c = report_content::assemble(
        from, report_summary::period_for(report_summary::Choice::Weeks4, std::nullopt, day), curve_date, day);
    return html_of(c, name, Pictures{has_weight, has_curve, nadir, time_in_range, {}});
}

Document document_of(const report_content::Content& c)
{
    Document made;
    made.name = chart_image::dog_name(c.profile);
    Pictures pictures;
    // The weigh-ins the chart shows are the ones its heading names the span of.
    if (const std::optional<QImage> weight = weight_image(c.weights, c.profile)) {
        made.images.append({QStringLiteral("weight"), *weight});
        pictures.weight = true;
    }
    if (!c.chosen.date.isEmpty()) {
        const auto [curve, nadir] = curve_image(c, &pictures.time_in_range);
        if (curve) {
            made.images.append({QStringLiteral("curve"), *curve});
            pictures.curve = true;
            pictures.nadir = nadir;
        }
    }
    const auto others = other_curve_images(c);
    for (qsizetype i = 0; i < others.size(); ++i) {
        made.images.append({"others" + QString::number(i), others.at(i).first});
        pictures.other_captions << others.at(i).second;
    }
    made.html = html_of(c, made.name, pictures);
    return made;
}

void load_document(QTextDocument& doc, const Document& made)
{
    doc.setDefaultFont(fonts::chart(10));
    for (const auto& [name, image] : made.images)
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    doc.setHtml(made.html);
    images_on_own_lines(doc);
}

void print_document(const Document& made, const QString& path)
{
    QTextDocument doc;
    load_document(doc, made);
    print_pdf(
        doc, path, made.name + " — diabetes report",
        [](QTextDocument& d) {
            fit_images_to_width(d);
            keep_headings_with_next(d);
        },
        [&](int page, int pages) { return page_footer(made.name, page, pages); });
}

void write_pdf(const QString& path, const report_content::Content& c)
{
    print_document(document_of(c), path);
}

} // namespace reports
