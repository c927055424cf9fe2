// SPDX-License-Identifier: GPL-3.0-or-later
// The vet report's charts: the weight chart, the chosen curve and the
// period's other curves drawn small, each painted by its renderer into an
// image on white.
#include "render/report.h"

#include "core/curves.h"
#include "core/dates.h"
#include "core/glucose.h"
#include "core/injections.h"
#include "core/numbers.h"
#include "core/times.h"
#include "core/weigh_ins.h"
#include "render/chart_scale.h"
#include "render/glucose_chart.h"
#include "render/weight_chart.h"

#include <QPainter>
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace reports {

namespace {

// A chart rendered at the given size, on white, with the screen's text
// resolution, as the chart on screen has it.
QImage render_offscreen(const ChartRenderer& chart, const QSize& size)
{
    const QImage drawn = chart.image(size);
    // Opaque, so the PDF holds one plain image and no transparency mask.
    QImage image(drawn.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, drawn);
    painter.end();
    return image;
}

} // namespace


bool set_weight_chart(WeightChartRenderer& chart, const QList<QPair<QDate, double>>& dated,
                      const storage::Profile& profile)
{
    if (dated.isEmpty())
        return false;
    chart.set_dated(dated, _fnum(profile.value("weight_ideal")));
    return true;
}

QString set_curve_chart(GlucoseCurveRenderer& chart, const report_content::Curve& curve,
                        const report_content::Content& c)
{
    const QString& curve_date = curve.date;
    const QList<storage::Record>& readings = curve.readings;
    const QString& unit = c.unit;
    const int decimals = glucose::decimals(unit);

    const QDate day = dates::parse_iso(curve_date).value_or(QDate());
    // On one axis from the curve's day: a reading after midnight lies after the evening's.
    const QList<CurvePoint> points = curves::points(readings, day, unit);
    if (points.isEmpty())
        return QString();

    QList<ExerciseBand> bands;
    for (const storage::Record& e : curve.walks) {
        const auto start = times::minutes(e.value("start"));
        const auto end = times::minutes(e.value("end"));
        if (start && end)
            bands.append(curves::walk_minutes(*start, *end, points.first().minute, points.last().minute));
    }
    // Targets are kept in mmol/L.
    const double low = glucose::_convert(c.low, glucose::MMOL, unit);
    const double high = glucose::_convert(c.high, glucose::MMOL, unit);
    // The day's marks are its recorded injections where there are any.
    const QList<glucose::FeedMark> marks =
        day.isValid() ? curves::day_marks(c.profile, *c.log, day, points) : glucose::feed_marks(c.profile);
    chart.set_data(points, bands, low, high, low, high, false, decimals, marks);
    return curves::nadir_sentence(points, day, unit, marks);
}


std::optional<QImage> weight_image(const QList<QPair<QDate, double>>& dated,
                                   const storage::Profile& profile)
{
    WeightChartRenderer chart;
    if (!set_weight_chart(chart, dated, profile))
        return std::nullopt;
    return render_offscreen(chart, QSize(700, 230));
}

QPair<std::optional<QImage>, QString> curve_image(const report_content::Content& c, QString* time_in_range)
{
    GlucoseCurveRenderer chart;
    const QString nadir = set_curve_chart(chart, c.chosen, c);
    if (nadir.isEmpty())
        return {std::nullopt, QString()};
    if (time_in_range)
        *time_in_range = glucose::range_line(chart.points(), chart.low(), chart.high(), c.unit);
    return {render_offscreen(chart, QSize(700, 300)), nadir};
}

QList<QPair<QImage, QStringList>> other_curve_images(const report_content::Content& c)
{
    // Newest first, at most OTHERS_MAX, each with a plottable reading.
    std::vector<std::unique_ptr<GlucoseCurveRenderer>> charts;
    QStringList captions;
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (auto it = c.others.crbegin(); it != c.others.crend() && int(charts.size()) < OTHERS_MAX; ++it) {
        auto chart = std::make_unique<GlucoseCurveRenderer>();
        const QString nadir = set_curve_chart(*chart, *it, c);
        if (nadir.isEmpty())
            continue;
        for (const CurvePoint& p : chart->points()) {
            lo = std::min(lo, p.value);
            hi = std::max(hi, p.value);
        }
        lo = std::min(lo, chart->low());
        hi = std::max(hi, chart->high());
        // Briefly: the caption begins with the curve's day.
        const CurvePoint low = chart->points().at(chart->nadir_index());
        const QDate day = dates::parse_iso(it->date).value_or(QDate());
        captions << dates::day_month_year(it->date) + " · nadir " + chart_scale::chart_number(low.value, chart->decimals())
                        + " " + c.unit + " "
                        + curves::nadir_when(day, low.minute,
                                             curves::injection_of(chart->marks(), chart->points().first().minute), true);
        charts.push_back(std::move(chart));
    }
    QList<QPair<QImage, QStringList>> images;
    const QSize each(345, 200);
    for (size_t i = 0; i < charts.size(); i += OTHERS_PER_IMAGE) {
        QImage image(700, each.height(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStringList caption;
        for (size_t j = i; j < std::min(charts.size(), i + OTHERS_PER_IMAGE); ++j) {
            GlucoseCurveRenderer& small = *charts[j];
            // One vertical scale for every small chart, so their heights compare.
            const QList<CurvePoint> points = small.points();
            const QList<ExerciseBand> bands = small.bands();
            const QList<glucose::FeedMark> marks = small.marks();
            small.set_data(points, bands, small.low(), small.high(), lo, hi, false, small.decimals(), marks);
            painter.drawImage(int(j - i) * (each.width() + 10), 0, render_offscreen(small, each));
            caption << captions.at(qsizetype(j));
        }
        painter.end();
        images.append({image, caption});
    }
    return images;
}

} // namespace reports
