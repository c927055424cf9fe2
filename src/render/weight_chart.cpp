// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/weight_chart.h"

#include "core/dates.h"
#include "core/numbers.h"
#include "core/palette.h"
#include "render/fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int LEFT = 48, RIGHT = 18, TOP = 24, BOTTOM = 28;

// Where things lie on a chart `size` big with its left margin `left`: the
// n points evenly spread across the plot, values on the scale. A value far
// off the scale (a hand-edited weight or ideal) is kept near the picture.
struct Plot {
    Plot(const QSize& size, double left_margin, const chart_scale::Scale& scale, int count)
        : H(size.height()), n(count), left(left_margin), pw(size.width() - left_margin - RIGHT),
          ph(size.height() - TOP - BOTTOM), s(scale)
    {
    }
    double x(int i) const { return n == 1 ? left : left + pw * i / (n - 1); }
    double y(double v) const { return chart_text::near_picture(s.y(v, TOP, ph), H); }

    int H, n;
    double left, pw, ph;
    const chart_scale::Scale& s;
};

const QColor MUTED(QStringLiteral("#5d7488"));

// Scale labels, and the ideal weight's beside its line.
void offer_scale_labels(chart_text::Placer& placer, const Plot& plot, const QFont& font, int W,
                        std::optional<double> ideal)
{
    for (double t : plot.s.ticks)
        placer.offer(chart_scale::tick_label(t, plot.s.step), font, MUTED,
                     {QRectF(0, int(plot.y(t)) - 9, plot.left - 8, 18)}, Qt::AlignRight | Qt::AlignVCenter);
    if (ideal) {
        const int y = int(plot.y(*ideal));
        placer.offer(QStringLiteral("ideal ") + num::fixed(*ideal, 1), font,
                     QColor(QStringLiteral("#1f7a4d")),
                     {QRectF(W - 104, y - 18, 82, 15), QRectF(W - 104, y + 3, 82, 15)},
                     Qt::AlignRight | Qt::AlignBottom);
    }
}

// The date axis: the first and last dates (`text` of a point), then a few
// evenly spaced ones between. Gives the points between the ends whose date
// is written.
QList<int> offer_date_labels(chart_text::Placer& placer, const Plot& plot, const QFont& font,
                             const QFontMetricsF& fm, int W, const std::function<QString(int)>& text)
{
    const int n = plot.n, H = plot.H;
    QList<int> ticks;
    placer.offer(text(0), font, MUTED, {QRectF(plot.left, H - 21, 150, 18)},
                 Qt::AlignLeft | Qt::AlignVCenter);
    if (n >= 2)
        placer.offer(text(n - 1), font, MUTED, {QRectF(W - 168, H - 21, 150, 18)},
                     Qt::AlignRight | Qt::AlignVCenter);
    if (n >= 3) {
        // Each date needs its own width and as much again clear beside it.
        const double room = 1.6 * fm.horizontalAdvance(text(n - 1));
        // As many as fit, at most one a point; dates without a text take no
        // room and give none between the ends.
        const double fit = room > 0 ? plot.pw / room : 1;
        const int parts = fit >= n - 1 ? n - 1 : fit >= 1 ? int(fit) : 1;
        for (int k = 1; k < parts; ++k) {
            const int i = int(std::lround(double(k) * (n - 1) / parts));
            const double x = plot.x(i);
            if (placer.offer(text(i), font, MUTED, {QRectF(x - 60, H - 21, 120, 18)},
                             Qt::AlignHCenter | Qt::AlignVCenter, 16))
                ticks.append(i);
        }
    }
    return ticks;
}

// Values: the latest, the lowest, the highest and the first, then, when
// there is room for a label at every point, the others wherever they fit.
// Gives the points whose value is written.
QList<int> offer_value_labels(chart_text::Placer& placer, const Plot& plot, const QFont& font, int W,
                              const QList<WeightChartRenderer::Point>& points)
{
    const int n = plot.n;
    int lowest = -1, highest = -1;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(points[i].second))
            continue;
        if (lowest < 0 || points[i].second < points[lowest].second)
            lowest = i;
        if (highest < 0 || points[i].second > points[highest].second)
            highest = i;
    }
    QList<int> order;
    for (int i : {n - 1, lowest, highest, 0})
        if (i >= 0 && i < n && !order.contains(i))
            order.append(i);
    const QList<int> first_ones = order;
    if (n <= plot.pw / 30)
        for (int i : chart_text::spread_order(n))
            if (!first_ones.contains(i))
                order.append(i);
    const QColor ink(QStringLiteral("#16293b"));
    QList<int> labelled;
    for (int i : order) {
        if (!std::isfinite(points[i].second))
            continue;
        const QPointF pt(plot.x(i), plot.y(points[i].second));
        const QRectF right(pt.x() + 9, pt.y() - 9, 42, 18), leftward(pt.x() - 51, pt.y() - 9, 42, 18);
        const QRectF above(pt.x() - 21, pt.y() - 25, 42, 18), below(pt.x() - 21, pt.y() + 7, 42, 18);
        const bool at_right = pt.x() + 9 > W - 62;
        const QString text = chart_scale::chart_number(points[i].second, 1);
        const bool placed =
            at_right ? placer.offer(text, font, ink, {leftward}, Qt::AlignRight | Qt::AlignVCenter) ||
                           placer.offer(text, font, ink, {above, below, right}, Qt::AlignCenter)
                     : placer.offer(text, font, ink, {right}, Qt::AlignLeft | Qt::AlignVCenter) ||
                           placer.offer(text, font, ink, {above, below, leftward},
                                        Qt::AlignCenter);
        if (placed)
            labelled.append(i);
    }
    return labelled;
}

} // namespace

void WeightChartRenderer::set_data(const QList<Point>& points, std::optional<double> ideal)
{
    points_ = points;
    dates_.clear();
    if (ideal && *ideal > 0)
        ideal_ = ideal;
    else
        ideal_.reset();
    layout_ = Layout();
}

void WeightChartRenderer::set_dated(const QList<QPair<QDate, double>>& points,
                                    std::optional<double> ideal)
{
    // The dates are written out only for the few labels that are shown.
    QList<Point> unlabelled;
    unlabelled.reserve(points.size());
    for (const auto& dated : points)
        unlabelled.append({QString(), dated.second});
    set_data(unlabelled, ideal);
    dates_.reserve(points.size());
    for (const auto& dated : points)
        dates_.append(dated.first);
}

QList<WeightChartRenderer::Point> WeightChartRenderer::points() const
{
    QList<Point> out = points_;
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i].first = axis_text(int(i), false);
    return out;
}

QString WeightChartRenderer::axis_text(int i, bool with_year) const
{
    if (i < dates_.size())
        return dates::format(dates_[i], with_year ? QStringLiteral("d MMM yyyy") : QStringLiteral("d MMM"));
    return points_[i].first;
}

const WeightChartRenderer::Layout& WeightChartRenderer::layout_for(const QSize& size,
                                                                   const QPaintDevice* device) const
{
    const chart_text::Key key = chart_text::Key::of(size, device);
    if (layout_.key == key)
        return layout_;
    Layout L;
    L.key = key;
    const int W = size.width(), H = size.height();
    const int n = int(points_.size());

    chart_text::Span span;
    for (const Point& pt : points_)
        span.take(pt.second);
    if (ideal_)
        span.take(*ideal_);
    L.scale = chart_scale::nice_scale(span.lo, span.hi);

    const QFont text_font = fonts::chart(10);
    const QFontMetricsF fm = chart_text::metrics(text_font, device);
    L.left = chart_scale::scale_margin(L.scale, text_font, device, LEFT, W);
    const Plot plot(size, L.left, L.scale, n);
    const double gap = n > 1 ? plot.pw / (n - 1) : plot.pw;
    L.dot = gap >= 12 ? 4.0 : gap >= 5 ? 2.5 : 0.0;
    L.pen = gap >= 3 ? 2.0 : 1.2;

    chart_text::Placer placer(QRectF(0, 0, W, H), device);
    offer_scale_labels(placer, plot, text_font, W, ideal_);
    // The dates with the year when they span over a year.
    const bool with_year =
        dates_.size() == n && n >= 2 && dates_.first().daysTo(dates_.last()) > 365;
    L.axis_ticks = offer_date_labels(placer, plot, text_font, fm, W,
                                     [&](int i) { return axis_text(i, with_year); });
    placer.set_backed(L.dot < 4);
    L.labelled = offer_value_labels(placer, plot, text_font, W, points_);
    L.labels = placer.labels();
    layout_ = L;
    return layout_;
}

void WeightChartRenderer::paint(QPainter& p, const QSize& size) const
{
    const int W = size.width(), H = size.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);

    if (points_.isEmpty()) {
        layout_ = Layout();
        p.setFont(fonts::chart(11));
        p.setPen(MUTED);
        p.drawText(QRect(0, 0, W, H), Qt::AlignCenter,
                   QStringLiteral("Add a weigh-in to see the chart."));
        p.restore();
        return;
    }

    const Layout& L = layout_for(size, p.device());
    const chart_scale::Scale& s = L.scale;
    const int n = int(points_.size());
    const Plot plot(size, L.left, s, n);
    const double left = plot.left;

    for (double t : s.ticks) {
        const int y = int(plot.y(t));
        p.setPen(QPen(QColor(QStringLiteral("#e2e9f1")), 1));
        p.drawLine(QPointF(left, y), QPointF(W - RIGHT, y));
    }
    if (ideal_) {
        const int y = int(plot.y(*ideal_));
        p.setPen(QPen(QColor(QStringLiteral("#1f7a4d")), 1, Qt::DashLine));
        p.drawLine(QPointF(left, y), QPointF(W - RIGHT, y));
    }
    // Marks on the date axis for the dates written between the ends.
    p.setPen(QPen(MUTED, 1));
    for (int i : L.axis_ticks)
        p.drawLine(QPointF(plot.x(i), H - BOTTOM + 1), QPointF(plot.x(i), H - BOTTOM + 5));

    QPolygonF line;
    line.reserve(n);
    for (int i = 0; i < n; ++i)
        if (std::isfinite(points_[i].second))
            line << QPointF(plot.x(i), plot.y(points_[i].second));
    const QColor blue(QStringLiteral("#1f5fa6"));
    chart_text::draw_line(p, line, QPen(blue, L.pen));

    // Dots: every one while there is room, else only where a value is written.
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    auto dot = [&](int i, double r) {
        if (std::isfinite(points_[i].second))
            p.drawEllipse(QPointF(plot.x(i), plot.y(points_[i].second)), r, r);
    };
    if (L.dot > 0)
        for (int i = 0; i < n; ++i)
            dot(i, L.dot);
    else
        for (int i : L.labelled)
            dot(i, 2.5);
    p.setBrush(Qt::NoBrush);
    chart_text::paint(p, L.labels);
    p.restore();
}
