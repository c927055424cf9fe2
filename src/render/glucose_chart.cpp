// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/glucose_chart.h"

#include "core/numbers.h"
#include "core/palette.h"
#include "render/fonts.h"
#include "render/thin_line.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace {

constexpr int LEFT = 54, RIGHT = 18, TOP = 26, BOTTOM = 30;

const QColor MUTED(0x5d, 0x74, 0x88);
const QColor RED(0xc0, 0x39, 0x2b);
const QColor AMBER(0xb9, 0x77, 0x0f);
const QColor BLUE(0x1f, 0x5f, 0xa6);
const QColor INK(0x16, 0x29, 0x3b);
const QColor GRID(0xe2, 0xe9, 0xf1);
const QColor BAND(0xfb, 0xee, 0xde);
const QColor FEED(0x3f, 0x8f, 0x5f);

// Where things lie on a chart `size` big with its left margin `left`:
// minutes across the laid-out time range, values on the scale. Anything far
// off either is kept near the picture.
struct Plot {
    Plot(const QSize& size, double left_margin, double first, double last,
         const chart_scale::Scale& scale)
        : W(size.width()), H(size.height()), left(left_margin), pw(size.width() - left_margin - RIGHT),
          ph(size.height() - TOP - BOTTOM), lower(first), upper(last), s(scale)
    {
    }
    double x(double m) const
    {
        return chart_text::near_picture(left + pw * (m - lower) / (upper - lower), W);
    }
    double y(double v) const { return chart_text::near_picture(s.y(v, TOP, ph), H); }

    int W, H;
    double left, pw, ph, lower, upper;
    const chart_scale::Scale& s;
};

// Where a point is drawn on the scale: a sensor's "LO" on its floor, "HI"
// on its ceiling, any other at its value.
double drawn_value(const CurvePoint& pt, const chart_scale::Scale& s)
{
    return pt.beyond < 0 ? s.nlo : pt.beyond > 0 ? s.nhi : pt.value;
}

// The minutes the chart spans: the readings, widened to hold every walk.
// Points and walks that are not numbers take no part.
chart_text::Span time_span(const QList<CurvePoint>& points, const QList<ExerciseBand>& bands)
{
    chart_text::Span minutes;
    for (const CurvePoint& pt : points)
        minutes.take(pt.minute);
    for (const ExerciseBand& b : bands) {
        minutes.take(b.first);
        minutes.take(b.second);
    }
    return minutes;
}

// The scale holds the measured readings and the target range; a sensor's
// marks beyond its range sit on the floor or ceiling, whatever those are.
chart_scale::Scale glucose_scale(const QList<CurvePoint>& points, double range_lo, double range_hi)
{
    chart_text::Span values;
    values.take(range_lo);
    values.take(range_hi);
    for (const CurvePoint& pt : points)
        if (pt.beyond == 0)
            values.take(pt.value);
    chart_scale::Scale s = chart_scale::nice_scale(values.lo, values.hi);
    // No glucose is below nothing: the headroom stops at zero.
    if (s.nlo < 0 && values.lo >= 0) {
        s.nlo = 0;
        s.ticks.removeIf([](double t) { return t < 0; });
    }
    return s;
}

bool plotted(const CurvePoint& pt)
{
    return std::isfinite(pt.minute) && std::isfinite(pt.value);
}

// Scale labels, and room kept clear round every reading's dot.
void offer_scale_labels(chart_text::Placer& placer, const Plot& plot, const QFont& small,
                        const QList<CurvePoint>& points, int nadir, double dot)
{
    for (double t : plot.s.ticks)
        placer.offer(chart_scale::tick_label(t, plot.s.step), small, MUTED,
                     {QRectF(0, plot.y(t) - 9, plot.left - 8, 18)}, Qt::AlignRight | Qt::AlignVCenter);
    // No label covers a reading's dot.
    for (int i = 0; i < points.size(); ++i) {
        const CurvePoint& pt = points[i];
        const double r = (i == nadir ? 5.5 : dot) + 1;
        if (r > 1 && plotted(pt))
            placer.keep_clear(QRectF(plot.x(pt.minute) - r, plot.y(drawn_value(pt, plot.s)) - r, 2 * r, 2 * r));
    }
}

// A target's label, when its line falls on the scale: at the right end, over
// or under the line, else at the left end, where no dot is.
void offer_target_label(chart_text::Placer& placer, const Plot& plot, const QFont& small, double v,
                        const QColor& colour, const QString& word, bool above)
{
    const chart_scale::Scale& s = plot.s;
    if (!std::isfinite(v) || v < s.nlo || v > s.nhi)
        return;
    const int y = int(plot.y(v));
    const QString text = word + num::general(v);
    bool placed = false;
    for (const double x : {plot.W - RIGHT - 80.0, plot.left + 4})
        if (!placed) {
            const QRectF over(x, y - 16, 76, 14), under(x, y + 2, 76, 14);
            const int side = x > plot.left + 4 ? Qt::AlignRight : Qt::AlignLeft;
            placed = above ? placer.offer(text, small, colour, {over, under}, side | Qt::AlignBottom)
                           : placer.offer(text, small, colour, {under, over}, side | Qt::AlignTop);
        }
    // Nothing else sits against a target's label.
    if (placed)
        placer.keep_clear(placer.labels().last().ink.adjusted(-chart_text::CLEARANCE, -chart_text::CLEARANCE,
                                                              chart_text::CLEARANCE, chart_text::CLEARANCE));
}

// The time axis's labels. Midnight is the end of the day ("24:00") unless
// the curve runs on into the next ("00:00").
void offer_hour_labels(chart_text::Placer& placer, const Plot& plot, const QFont& small,
                       const QList<double>& hours, double last_minute)
{
    for (double m : hours)
        placer.offer(m == 24 * 60 && last_minute > m ? QStringLiteral("00:00") : chart_scale::hour_label(m), small, MUTED,
                     {QRectF(plot.x(m) - 28, plot.H - BOTTOM + 6, 56, 16)}, Qt::AlignHCenter | Qt::AlignVCenter, 6);
}

// The feed marks' labels, for the marks inside the range.
void offer_feed_labels(chart_text::Placer& placer, const Plot& plot, const QFont& tiny,
                       const QList<glucose::FeedMark>& marks, const QPaintDevice* device)
{
    for (const glucose::FeedMark& mark : marks) {
        if (!std::isfinite(mark.first) || mark.first < plot.lower || mark.first > plot.upper)
            continue;
        const int x = int(plot.x(mark.first));
        // As wide as its text, over its line, moved in from the picture's
        // edges so it is never cut ("injected 07:30" at 07:30 on the left).
        const double w = QFontMetricsF(tiny, device).horizontalAdvance(mark.second) + 4;
        const double from = std::clamp(x - w / 2, 0.0, std::max(0.0, plot.W - w));
        placer.offer(mark.second, tiny, FEED, {QRectF(from, 1, w, 13)}, Qt::AlignHCenter | Qt::AlignTop);
    }
}

// The readings' values: the nadir, the highest, the latest and the first
// are labelled first; then the others, in an order spread evenly along the
// curve, when there is room for one at every point.
void offer_value_labels(chart_text::Placer& placer, const Plot& plot, const QFont& small,
                        const QList<CurvePoint>& points, int nadir, double low, double high, int decimals)
{
    const int n = int(points.size());
    int highest = -1;
    for (int i = 0; i < n; ++i)
        if (plotted(points[i]) && (highest < 0 || points[i].value > points[highest].value))
            highest = i;
    QList<int> first_ones;
    for (int i : {nadir, highest, n - 1, 0})
        if (i >= 0 && i < n && !first_ones.contains(i))
            first_ones.append(i);
    auto value_label = [&](int i) {
        const CurvePoint& pt = points[i];
        if (!plotted(pt))
            return;
        const QPointF c(plot.x(pt.minute), plot.y(drawn_value(pt, plot.s)));
        const bool off = pt.value < low || pt.value > high;
        // Text in the darker amber, which reads on white at its small size.
        const QColor colour = pt.value < low ? RED : pt.value > high ? QColor(palette::AMBER_TEXT) : BLUE;
        const QString text = pt.beyond < 0   ? QStringLiteral("LO")
                             : pt.beyond > 0 ? QStringLiteral("HI")
                                             : chart_scale::chart_number(pt.value, decimals);
        placer.offer(text, small, off ? colour : INK,
                     chart_text::point_label_places(c, QSizeF(48, 16), 7), Qt::AlignHCenter | Qt::AlignVCenter);
    };
    for (int i : first_ones)
        value_label(i);
    const QList<int> spread = chart_text::spread_order(n);
    if (n <= plot.pw / 30)
        for (int i : spread)
            if (!first_ones.contains(i))
                value_label(i);
}

// What paint() draws under the curve: the walks, the grid, the time axis's
// ticks, the target lines and the feed marks' lines.
void paint_backdrop(QPainter& p, const Plot& plot, const QList<ExerciseBand>& bands,
                    const QList<double>& hours, double low, double high,
                    const QList<glucose::FeedMark>& marks)
{
    const chart_scale::Scale& s = plot.s;
    const double left = plot.left, ph = plot.ph;
    const int W = plot.W;

    // 1. Walks.
    for (const ExerciseBand& b : bands) {
        if (!std::isfinite(b.first) || !std::isfinite(b.second))
            continue;
        const double x0 = plot.x(b.first);
        p.fillRect(QRectF(x0, TOP, std::max(plot.x(b.second) - x0, 2.0), ph), BAND);
    }

    // 2. Grid.
    for (double t : s.ticks) {
        const int y = int(plot.y(t));
        p.setPen(QPen(GRID, 1));
        p.drawLine(QPointF(left, y), QPointF(W - RIGHT, y));
    }

    // A short tick under the plot at each mark of the time axis.
    p.setPen(QPen(MUTED, 1));
    for (double m : hours) {
        const double x = plot.x(m);
        p.drawLine(QPointF(x, TOP + ph), QPointF(x, TOP + ph + 4));
    }

    // 3, 4. Target lines, when they fall on the scale.
    auto target = [&](double v, const QColor& colour) {
        if (!std::isfinite(v) || v < s.nlo || v > s.nhi)
            return;
        const int y = int(plot.y(v));
        p.setPen(QPen(colour, 1, Qt::DashLine));
        p.drawLine(QPointF(left, y), QPointF(W - RIGHT, y));
    };
    target(low, RED);
    target(high, AMBER);

    // 5. Feed marks inside the range.
    for (const glucose::FeedMark& mark : marks) {
        if (!std::isfinite(mark.first) || mark.first < plot.lower || mark.first > plot.upper)
            continue;
        const int x = int(plot.x(mark.first));
        p.setPen(QPen(FEED, 1, Qt::DashLine));
        p.drawLine(QPointF(x, TOP), QPointF(x, TOP + ph));
    }
}

// 7. Dots at the readings' places on the screen (`shown` holds their
// indexes in `points`); the nadir dot is the larger one and always drawn.
void paint_dots(QPainter& p, const QList<CurvePoint>& points, const QList<QPointF>& screen,
                const QList<int>& shown, int nadir, double dot, double low, double high)
{
    p.setPen(Qt::NoPen);
    for (int k = 0; k < shown.size(); ++k) {
        const CurvePoint& pt = points[shown[k]];
        p.setBrush(pt.value < low ? RED : pt.value > high ? AMBER : BLUE);
        if (pt.beyond != 0) {
            // A sensor's mark beyond its range, however crowded: a triangle
            // pointing off the scale, down for LO, up for HI.
            const QPointF c = screen[k];
            const double d = pt.beyond < 0 ? 1 : -1;
            p.drawPolygon(QPolygonF({c + QPointF(-5, -6 * d), c + QPointF(5, -6 * d), c + QPointF(0, 2 * d)}));
            continue;
        }
        const double r = shown[k] == nadir ? 5.5 : dot;
        if (r <= 0)
            continue;
        p.drawEllipse(screen[k], r, r);
    }
    p.setBrush(Qt::NoBrush);
}

} // namespace

void GlucoseCurveRenderer::set_data(const QList<CurvePoint>& points, const QList<ExerciseBand>& bands,
                                    double low, double high, double range_lo, double range_hi,
                                    bool smooth, int decimals, const QList<glucose::FeedMark>& marks)
{
    points_ = points;
    std::stable_sort(points_.begin(), points_.end(),
                     [](const CurvePoint& a, const CurvePoint& b) { return a.minute < b.minute; });
    bands_ = bands;
    marks_ = marks;
    low_ = low;
    high_ = high;
    range_lo_ = range_lo;
    range_hi_ = range_hi;
    smooth_ = smooth;
    decimals_ = decimals;
    layout_ = Layout();
}

int GlucoseCurveRenderer::nadir_index() const
{
    int best = -1;
    for (int i = 0; i < points_.size(); ++i)
        if (std::isfinite(points_[i].value) && (best < 0 || points_[i].value < points_[best].value))
            best = i;
    return best;
}

QPainterPath GlucoseCurveRenderer::_smooth_path(const QList<QPointF>& pts)
{
    QPainterPath path;
    if (pts.isEmpty())
        return path;
    path.moveTo(pts[0]);
    const int n = int(pts.size());
    for (int i = 0; i + 1 < n; ++i) {
        const QPointF p0 = pts[i == 0 ? i : i - 1];
        const QPointF p1 = pts[i];
        const QPointF p2 = pts[i + 1];
        const QPointF p3 = pts[i == n - 2 ? i + 1 : i + 2];
        path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    return path;
}

const GlucoseCurveRenderer::Layout& GlucoseCurveRenderer::layout_for(const QSize& size,
                                                                     const QPaintDevice* device) const
{
    const chart_text::Key key = chart_text::Key::of(size, device);
    if (layout_.key == key)
        return layout_;
    Layout L;
    L.key = key;
    const int W = size.width(), H = size.height();
    const int n = int(points_.size());

    // Horizontal range: the readings and walks, padded. Times kept to what
    // the scale keeps to, so that the padded range is a range of numbers.
    const chart_text::Span minutes = time_span(points_, bands_);
    const double lower = std::clamp(minutes.lo, -chart_scale::LIMIT, chart_scale::LIMIT);
    double upper = std::clamp(minutes.hi, -chart_scale::LIMIT, chart_scale::LIMIT);
    if (lower == upper)
        upper = lower + 60;
    const double pad = (upper - lower) * 0.06;
    L.lower = lower - pad;
    L.upper = upper + pad;

    L.scale = glucose_scale(points_, range_lo_, range_hi_);
    const chart_scale::Scale& s = L.scale;

    // The left margin holds the widest scale label.
    const QFont small = fonts::chart(9);
    L.left = chart_scale::scale_margin(s, small, device, LEFT, W);
    const Plot plot(size, L.left, L.lower, L.upper, s);

    // Dots shrink, then go, as the readings crowd together; the line stays.
    const double gap = n > 1 ? plot.pw * (upper - lower) / (L.upper - L.lower) / (n - 1) : plot.pw;
    L.dot = gap >= 12 ? 4.0 : gap >= 5 ? 2.5 : 0.0;
    L.pen = gap >= 3 ? 2.0 : 1.2;

    chart_text::Placer placer(QRectF(0, 0, W, H), device);
    const int nadir = nadir_index();
    offer_scale_labels(placer, plot, small, points_, nadir, L.dot);
    offer_target_label(placer, plot, small, low_, RED, QStringLiteral("low "), true);
    // Its text in the darker amber.
    offer_target_label(placer, plot, small, high_, QColor(palette::AMBER_TEXT), QStringLiteral("high "), false);
    // The time axis, at even hours (the readings' own times are in the
    // list beside the chart and the nadir's in its sentence).
    L.hours = chart_scale::hour_ticks(L.lower, L.upper, plot.pw, 62);
    offer_hour_labels(placer, plot, small, L.hours, minutes.hi);
    const QFont tiny = fonts::chart(8);
    offer_feed_labels(placer, plot, tiny, marks_, device);

    // What the marks on the floor and ceiling are, in words: over the plot
    // at its left, else just inside it.
    if (std::any_of(points_.begin(), points_.end(), [](const CurvePoint& pt) { return pt.beyond != 0; }))
        placer.offer(QStringLiteral("LO, HI: below, above the sensor's range"), tiny, MUTED,
                     {QRectF(plot.left + 4, 1, 230, 13), QRectF(plot.left + 4, TOP + 2, 230, 13),
                      QRectF(W - RIGHT - 234, TOP + 2, 230, 13)},
                     Qt::AlignLeft | Qt::AlignVCenter);

    placer.set_backed(L.dot < 4);
    offer_value_labels(placer, plot, small, points_, nadir, low_, high_, decimals_);
    L.labels = placer.labels();
    layout_ = L;
    return layout_;
}

void GlucoseCurveRenderer::paint(QPainter& p, const QSize& size) const
{
    const int W = size.width(), H = size.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);

    if (points_.isEmpty()) {
        layout_ = Layout();
        p.setFont(fonts::chart(11));
        p.setPen(MUTED);
        p.drawText(QRect(0, 0, W, H), Qt::AlignCenter,
                   QStringLiteral("Add the day's readings to build the curve."));
        p.restore();
        return;
    }

    const Layout& L = layout_for(size, p.device());
    const Plot plot(size, L.left, L.lower, L.upper, L.scale);
    paint_backdrop(p, plot, bands_, L.hours, low_, high_, marks_);

    // 6. The line, through every reading that is a number.
    QList<QPointF> screen;
    QList<int> shown;
    for (int i = 0; i < points_.size(); ++i) {
        const CurvePoint& pt = points_[i];
        if (!plotted(pt))
            continue;
        screen << QPointF(plot.x(pt.minute), plot.y(drawn_value(pt, L.scale)));
        shown << i;
    }
    // A curve crowded into fewer pixel columns than it has readings is
    // painted as the band it covers, smooth or not.
    const QPolygonF line(screen);
    const QPen pen(BLUE, L.pen);
    if (smooth_ && screen.size() >= 3 && !thin_line::crowded(line, chart_text::pixel_column(p))) {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(_smooth_path(screen));
    } else if (screen.size() >= 2) {
        chart_text::draw_line(p, line, pen);
    }

    paint_dots(p, points_, screen, shown, nadir_index(), L.dot, low_, high_);

    // 8. Every label, as laid out.
    chart_text::paint(p, L.labels);
    p.restore();
}
