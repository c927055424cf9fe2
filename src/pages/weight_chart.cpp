/*
 * Paints weigh-ins as a line chart and works out its axis, fonts and colours, along with a rough
 * ideal weight from a body condition score. set_data() stores the points and the ideal and asks
 * for a repaint. paint() then takes the range of both, has nice_scale() turn it into gridlines,
 * and maps kilograms to pixels through that scale. paintEvent() and render_image() both go through
 * paint(), so a change there shows on screen and in images.
 */
#include "pages/weight_chart.h"

#include "app/ui.h"
#include "core/numbers.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace weight_chart {

// Rounds the raw interval up to 1, 2, 2.5, 5 or 10 times a power of ten. For 28.4 to 31.0 and
// target 3, raw is about 0.87 and magnitude 0.1, so step becomes 1.0 and the gridlines run from 28
// to 32.
Scale nice_scale(double d_lo, double d_hi, int target)
{
    // A single weight, or several equal ones, has no span; one unit is added so that the logarithm
    // and the later division by the axis height have something to work on.
    if (d_hi <= d_lo)
        d_hi = d_lo + 1;
    const double raw = (d_hi - d_lo) / std::max(1, target);
    const double magnitude = raw > 0 ? std::pow(10.0, std::floor(std::log10(raw))) : 1.0;

    // Stands if rounding in the logarithm leaves even the largest multiple in the loop just short
    // of raw.
    double step = 10 * magnitude;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (m * magnitude >= raw) {
            step = m * magnitude;
            break;
        }
    }

    Scale s;
    s.step = step;
    s.nlo = std::floor(d_lo / step) * step;
    s.nhi = std::ceil(d_hi / step) * step;
    // A value closer than 0.35 of a step to an end gets one more interval there, so its dot and
    // label stay clear of the edge. In the example 31.0 sits right on the top line, which moves up
    // to 32, while 28.4 is 0.4 above 28 and the bottom stays.
    if (d_lo - s.nlo < 0.35 * step)
        s.nlo -= step;
    if (s.nhi - d_hi < 0.35 * step)
        s.nhi += step;

    // A running sum, rounded to four places only when stored.
    for (double v = s.nlo; v <= s.nhi + step * 0.000001; v += step)
        s.ticks.append(num::parse_or(num::fixed(v, 4), v));
    return s;
}

const QList<BcsRow> BCS = {
    {1, QStringLiteral("Emaciated"),
     QStringLiteral("Ribs, spine and hip bones obvious from a distance. No fat. Muscle loss."),
     QStringLiteral("bad")},
    {2, QStringLiteral("Very thin"),
     QStringLiteral("Ribs and spine easily seen. Very little fat anywhere."), QStringLiteral("bad")},
    {3, QStringLiteral("Thin"),
     QStringLiteral("Ribs easily felt and may show. Top of the spine visible. Obvious waist."),
     QStringLiteral("warn")},
    {4, QStringLiteral("Lean (ideal)"),
     QStringLiteral("Ribs easily felt with little fat. Clear waist from above, tummy tucked up."),
     QStringLiteral("good")},
    {5, QStringLiteral("Ideal"),
     QStringLiteral(
         "Ribs felt without pressing. Waist visible from above, tummy tucked from the side."),
     QStringLiteral("good")},
    {6, QStringLiteral("Slightly overweight"),
     QStringLiteral("Ribs felt under a little extra. Waist becoming less clear."),
     QStringLiteral("warn")},
    {7, QStringLiteral("Overweight"),
     QStringLiteral("Ribs hard to feel under fat. Waist barely there. Fat at the tail base."),
     QStringLiteral("warn")},
    {8, QStringLiteral("Obese"),
     QStringLiteral("Ribs not felt without firm pressure. No waist. Tummy may sag."),
     QStringLiteral("bad")},
    {9, QStringLiteral("Severely obese"),
     QStringLiteral("Heavy fat all over. No waist, sagging tummy, fat over back and limbs."),
     QStringLiteral("bad")},
};

// Text other than "good" or "warn" falls through to the red of "bad".
QString level_colour(const QString& level)
{
    if (level == QLatin1String("good"))
        return QStringLiteral("#1f7a4d");
    if (level == QLatin1String("warn"))
        return ui::AMBER_TEXT;  // a text colour: the body-condition line
    return QStringLiteral("#c0392b");
}

double estimate_ideal(double current, int bcs)
{
    if (current <= 0)
        return 0;
    if (bcs == 4 || bcs == 5)
        return current;
    // 30 kg at score 7 gives 30 / 1.2 = 25 kg; at score 3 it gives 30 / 0.8 = 37.5 kg. Over scores
    // 1 to 9 the divisor runs from 0.6 to 1.4, so it cannot reach zero.
    return current / (1 + (bcs - 5) * 0.1);
}

QFont font(double points, QFont::Weight weight)
{
    QFont f;
    f.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"),
            QStringLiteral("Helvetica Neue"), QStringLiteral("Arial"),
            QStringLiteral("Liberation Sans"), QStringLiteral("sans-serif")});
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

static bool is_whole(double x)
{
    // Scale values come out of floating-point sums, so a tiny error still counts as whole.
    return std::fabs(x - std::round(x)) < 1e-9;
}

QString tick_label(double tick, double step)
{
    // With a step of 0.5 the value 30 keeps its decimal, so the labels of one axis match.
    return num::fixed(tick, is_whole(step) && is_whole(tick) ? 0 : 1);
}

} // namespace weight_chart

namespace {

// Pixel margins around the plot: the left one holds the scale labels, which end at x = 40, and the
// bottom one the row of dates.
constexpr int LEFT = 48, RIGHT = 18, TOP = 24, BOTTOM = 28;

} // namespace

QImage PaintedChart::render_image() const
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    // Fonts are sized in points, so the image needs the widget's resolution before painting
    // starts, or its text would come out at another size. 96 dots per inch become 3780 per metre.
    image.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p, size());
    return image;
}

void PaintedChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, size());
}

WeightChart::WeightChart(QWidget* parent) : PaintedChart(parent)
{
    setMinimumHeight(210);
}

void WeightChart::set_data(const QList<Point>& points, std::optional<double> ideal)
{
    points_ = points;
    if (ideal && *ideal > 0)
        ideal_ = ideal;
    else
        ideal_.reset();
    update();
}

void WeightChart::paint(QPainter& p, const QSize& size) const
{
    const int W = size.width(), H = size.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor muted(QStringLiteral("#5d7488"));

    if (points_.isEmpty()) {
        p.setFont(weight_chart::font(11));
        p.setPen(muted);
        p.drawText(QRect(0, 0, W, H), Qt::AlignCenter,
                   QStringLiteral("Add a weigh-in to see the chart."));
        p.restore();
        return;
    }

    const double pw = W - LEFT - RIGHT, ph = H - TOP - BOTTOM;
    double lo = points_.first().second, hi = lo;
    for (const Point& pt : points_) {
        lo = std::min(lo, pt.second);
        hi = std::max(hi, pt.second);
    }
    // The ideal weight widens the range too, so its dashed line falls inside the plot even when it
    // is far from the weigh-ins.
    if (ideal_) {
        lo = std::min(lo, *ideal_);
        hi = std::max(hi, *ideal_);
    }
    const weight_chart::Scale s = weight_chart::nice_scale(lo, hi);
    // Pixel rows grow downwards, so the fraction is turned round: on an axis from 28 to 32 in a
    // chart 260 high, 32 lands at y = 24 and 30 at 128.
    auto yco = [&](double v) { return TOP + ph * (1 - (v - s.nlo) / (s.nhi - s.nlo)); };
    const int n = int(points_.size());
    // A lone point sits on the left edge, because n - 1 would divide by zero.
    auto xco = [&](int i) { return n == 1 ? double(LEFT) : LEFT + pw * i / (n - 1); };

    // Gridlines and their labels.
    p.setFont(weight_chart::font(10));
    for (double t : s.ticks) {
        const int y = int(yco(t));
        p.setPen(QPen(QColor(QStringLiteral("#e2e9f1")), 1));
        p.drawLine(QPointF(LEFT, y), QPointF(W - RIGHT, y));
        p.setPen(muted);
        p.drawText(QRectF(0, y - 9, 40, 18), Qt::AlignRight | Qt::AlignVCenter,
                   weight_chart::tick_label(t, s.step));
    }

    if (ideal_) {
        const QColor green(QStringLiteral("#1f7a4d"));
        const int y = int(yco(*ideal_));
        p.setPen(QPen(green, 1, Qt::DashLine));
        p.drawLine(QPointF(LEFT, y), QPointF(W - RIGHT, y));
        p.setPen(green);
        p.drawText(QRectF(W - 104, y - 18, 82, 15), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("ideal ") + num::fixed(*ideal_, 1));
    }

    QPolygonF line;
    for (int i = 0; i < n; ++i)
        line << QPointF(xco(i), yco(points_[i].second));
    const QColor blue(QStringLiteral("#1f5fa6"));
    p.setPen(QPen(blue, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(line);

    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    for (const QPointF& pt : line)
        p.drawEllipse(pt, 4.0, 4.0);

    p.setBrush(Qt::NoBrush);
    p.setPen(QColor(QStringLiteral("#16293b")));
    for (int i = 0; i < n; ++i) {
        const QPointF pt = line[i];
        const QString text = num::fixed(points_[i].second, 1);
        // A label to the right ends 51 pixels past its dot, which would run off the chart at the
        // last point, so near the right edge it goes to the left of the dot.
        if (pt.x() + 9 > W - 62)
            p.drawText(QRectF(pt.x() - 51, pt.y() - 9, 42, 18), Qt::AlignRight | Qt::AlignVCenter,
                       text);
        else
            p.drawText(QRectF(pt.x() + 9, pt.y() - 9, 42, 18), Qt::AlignLeft | Qt::AlignVCenter,
                       text);
    }

    p.setPen(muted);
    p.drawText(QRectF(LEFT, H - 21, 150, 18), Qt::AlignLeft | Qt::AlignVCenter,
               points_.first().first);
    if (n >= 2)
        p.drawText(QRectF(W - 168, H - 21, 150, 18), Qt::AlignRight | Qt::AlignVCenter,
                   points_.last().first);
    p.restore();
}
