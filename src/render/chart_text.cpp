// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/chart_text.h"

#include "render/thin_line.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPaintDevice>
#include <QQueue>
#include <algorithm>
#include <cmath>

namespace chart_text {

Placer::Placer(const QRectF& bounds, const QPaintDevice* device) : bounds_(bounds), device_(device)
{
}

void Span::take(double v)
{
    if (!std::isfinite(v))
        return;
    lo = any ? std::min(lo, v) : v;
    hi = any ? std::max(hi, v) : v;
    any = true;
}

Key Key::of(const QSize& size, const QPaintDevice* device)
{
    return {size, device ? device->logicalDpiY() : 0};
}

double near_picture(double coordinate, int extent)
{
    if (std::isnan(coordinate))
        return -double(extent);
    return std::clamp(coordinate, -double(extent), 2.0 * extent);
}

QFontMetricsF metrics(const QFont& font, const QPaintDevice* device)
{
    // A report's image and a screen can lay the same text out at
    // different widths.
    return device ? QFontMetricsF(font, const_cast<QPaintDevice*>(device)) : QFontMetricsF(font);
}

QRectF Placer::ink_of(const QString& text, const QFont& font, const QRectF& box, int flags) const
{
    // drawText clips to its box, so nothing shows outside it.
    return metrics(font, device_).boundingRect(box, flags, text).intersected(box);
}

bool Placer::free(const QRectF& rect, double gap) const
{
    if (!bounds_.contains(rect))
        return false;
    const QRectF wide = rect.adjusted(-gap, 0, gap, 0);
    for (const Label& l : labels_)
        if (l.ink.intersects(wide))
            return false;
    for (const QRectF& kept : clear_)
        if (kept.intersects(wide))
            return false;
    return true;
}

QList<QRectF> point_label_places(const QPointF& c, const QSizeF& size, double gap)
{
    const double w = size.width(), h = size.height();
    return {QRectF(c.x() - w / 2, c.y() - gap - h, w, h), QRectF(c.x() - w / 2, c.y() + gap, w, h),
            QRectF(c.x() + gap, c.y() - h / 2, w, h), QRectF(c.x() - gap - w, c.y() - h / 2, w, h)};
}

bool Placer::offer(const QString& text, const QFont& font, const QColor& colour,
                   const QList<QRectF>& boxes, int flags, double gap)
{
    if (text.isEmpty())
        return false;
    for (const QRectF& box : boxes) {
        const QRectF ink = ink_of(text, font, box, flags);
        if (ink.isEmpty() || !free(ink, gap))
            continue;
        labels_.append({box, flags, text, font, colour, ink, backed_});
        return true;
    }
    return false;
}

double pixel_column(const QPainter& p)
{
    const QTransform t = p.deviceTransform();
    const double scale = std::hypot(t.m11(), t.m12());
    return scale > 0 && std::isfinite(scale) ? 1 / scale : 1;
}

void draw_line(QPainter& p, const QPolygonF& line, const QPen& pen)
{
    const double column = pixel_column(p);
    if (const std::optional<QPolygonF> outline = thin_line::band(line, column, pen.widthF() / 2)) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(pen.color());
        p.drawPolygon(*outline);
        p.restore();
        return;
    }
    p.save();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(thin_line::thin(line, column));
    p.restore();
}

void paint(QPainter& p, const QList<Label>& labels)
{
    for (const Label& l : labels) {
        if (l.backed) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 215));
            p.drawRoundedRect(l.ink.adjusted(-2, 0, 2, 0), 3, 3);
            p.setBrush(Qt::NoBrush);
        }
        p.setFont(l.font);
        p.setPen(l.colour);
        p.drawText(l.box, l.flags, l.text);
    }
}

QList<QRectF> rects(const QList<Label>& labels)
{
    QList<QRectF> out;
    out.reserve(labels.size());
    for (const Label& l : labels)
        out.append(l.ink);
    return out;
}

QList<int> spread_order(int n)
{
    QList<int> out;
    if (n <= 0)
        return out;
    out.reserve(n);
    out.append(0);
    if (n == 1)
        return out;
    out.append(n - 1);
    QQueue<QPair<int, int>> gaps;
    gaps.enqueue({0, n - 1});
    while (!gaps.isEmpty()) {
        const auto [a, b] = gaps.dequeue();
        if (b - a < 2)
            continue;
        const int mid = a + (b - a) / 2;
        out.append(mid);
        gaps.enqueue({a, mid});
        gaps.enqueue({mid, b});
    }
    return out;
}

} // namespace chart_text
