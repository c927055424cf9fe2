#include "pages/glucose_chart.h"

#include "app/ui.h"
#include "core/numbers.h"
#include "pages/weight_chart.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>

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

} // namespace

GlucoseCurveChart::GlucoseCurveChart(QWidget* parent) : PaintedChart(parent)
{
    setMinimumHeight(280);
}

void GlucoseCurveChart::set_data(const QList<CurvePoint>& points, const QList<ExerciseBand>& bands,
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
    update();
}

int GlucoseCurveChart::nadir_index() const
{
    int best = -1;
    for (int i = 0; i < points_.size(); ++i)
        if (best < 0 || points_[i].value < points_[best].value)
            best = i;
    return best;
}

QPainterPath GlucoseCurveChart::_smooth_path(const QList<QPointF>& pts)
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

void GlucoseCurveChart::paint(QPainter& p, const QSize& size) const
{
    const int W = size.width(), H = size.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);

    if (points_.isEmpty()) {
        p.setFont(weight_chart::font(11));
        p.setPen(MUTED);
        p.drawText(QRect(0, 0, W, H), Qt::AlignCenter,
                   QStringLiteral("Add the day's readings to build the curve."));
        p.restore();
        return;
    }

    const double pw = W - LEFT - RIGHT, ph = H - TOP - BOTTOM;

    // Horizontal range: the readings, widened to hold every walk, padded.
    double lower = points_.first().minute, upper = points_.last().minute;
    for (const ExerciseBand& b : bands_) {
        lower = std::min(lower, b.first);
        upper = std::max(upper, b.second);
    }
    if (lower == upper)
        upper = lower + 60;
    const double pad = (upper - lower) * 0.06;
    lower -= pad;
    upper += pad;

    double lo = range_lo_, hi = range_hi_;
    for (const CurvePoint& pt : points_) {
        lo = std::min(lo, pt.value);
        hi = std::max(hi, pt.value);
    }
    const weight_chart::Scale s = weight_chart::nice_scale(lo, hi);

    auto xco = [&](double m) { return LEFT + pw * (m - lower) / (upper - lower); };
    auto yco = [&](double v) { return TOP + ph * (1 - (v - s.nlo) / (s.nhi - s.nlo)); };

    // 1. Walks.
    for (const ExerciseBand& b : bands_) {
        const double x0 = xco(b.first);
        p.fillRect(QRectF(x0, TOP, std::max(xco(b.second) - x0, 2.0), ph), BAND);
    }

    // 2. Grid and scale labels.
    p.setFont(weight_chart::font(9));
    for (double t : s.ticks) {
        const double yt = yco(t);
        const int y = int(yt);
        p.setPen(QPen(GRID, 1));
        p.drawLine(QPointF(LEFT, y), QPointF(W - RIGHT, y));
        p.setPen(MUTED);
        p.drawText(QRectF(0, yt - 9, LEFT - 8, 18), Qt::AlignRight | Qt::AlignVCenter,
                   weight_chart::tick_label(t, s.step));
    }

    // 3, 4. Target lines, when they fall on the scale.
    auto target = [&](double v, const QColor& colour, const QString& word, bool above) {
        if (v < s.nlo || v > s.nhi)
            return;
        const int y = int(yco(v));
        p.setPen(QPen(colour, 1, Qt::DashLine));
        p.drawLine(QPointF(LEFT, y), QPointF(W - RIGHT, y));
        p.setPen(colour == AMBER ? QColor(ui::AMBER_TEXT) : colour);  // the label is text
        const QString text = word + num::general(v);
        if (above)
            p.drawText(QRectF(W - RIGHT - 80, y - 16, 76, 14), Qt::AlignRight | Qt::AlignBottom,
                       text);
        else
            p.drawText(QRectF(W - RIGHT - 80, y + 2, 76, 14), Qt::AlignRight | Qt::AlignTop, text);
    };
    target(low_, RED, QStringLiteral("low "), true);
    target(high_, AMBER, QStringLiteral("high "), false);

    // 5. Feed marks inside the range.
    p.setFont(weight_chart::font(8));
    for (const glucose::FeedMark& mark : marks_) {
        if (mark.first < lower || mark.first > upper)
            continue;
        const int x = int(xco(mark.first));
        p.setPen(QPen(FEED, 1, Qt::DashLine));
        p.drawLine(QPointF(x, TOP), QPointF(x, TOP + ph));
        p.setPen(FEED);
        p.drawText(QRectF(x - 30, 1, 60, 13), Qt::AlignHCenter | Qt::AlignTop, mark.second);
    }

    // 6. The line.
    QList<QPointF> screen;
    for (const CurvePoint& pt : points_)
        screen << QPointF(xco(pt.minute), yco(pt.value));
    p.setPen(QPen(BLUE, 2));
    p.setBrush(Qt::NoBrush);
    if (smooth_ && screen.size() >= 3)
        p.drawPath(_smooth_path(screen));
    else if (screen.size() >= 2)
        p.drawPolyline(QPolygonF(screen));

    // 7, 8. Dots, value labels and times; the nadir dot is the larger one.
    const CurvePoint nadir = points_[nadir_index()];
    p.setFont(weight_chart::font(9));
    for (int i = 0; i < points_.size(); ++i) {
        const CurvePoint& pt = points_[i];
        const QPointF c = screen[i];
        const bool off = pt.value < low_ || pt.value > high_;
        const QColor colour = pt.value < low_ ? RED : pt.value > high_ ? AMBER : BLUE;

        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        const double r = pt == nadir ? 5.5 : 4.0;
        p.drawEllipse(c, r, r);

        p.setBrush(Qt::NoBrush);
        p.setPen(off ? colour : INK);
        p.drawText(QRectF(c.x() - 24, c.y() - 23, 48, 16), Qt::AlignHCenter | Qt::AlignVCenter,
                   num::fixed(pt.value, decimals_));
        p.setPen(MUTED);
        p.drawText(QRectF(c.x() - 28, H - BOTTOM + 6, 56, 16), Qt::AlignHCenter | Qt::AlignVCenter,
                   pt.time);
    }
    p.restore();
}
