// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/thin_line.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace thin_line {

QPolygonF thin(const QPolygonF& line, double column)
{
    if (!(column > 0) || !std::isfinite(column) || line.size() < 3)
        return line;
    QPolygonF out;
    out.reserve(line.size());
    qsizetype start = 0;
    while (start < line.size()) {
        const double col = std::floor(line[start].x() / column);
        qsizetype end = start + 1, top = start, bottom = start;
        for (; end < line.size() && std::floor(line[end].x() / column) == col; ++end) {
            if (line[end].y() < line[top].y())
                top = end;
            if (line[end].y() > line[bottom].y())
                bottom = end;
        }
        if (end - start <= 2) {
            for (qsizetype i = start; i < end; ++i)
                out.append(line[i]);
        } else {
            out.append(line[std::min(top, bottom)]);
            if (top != bottom)
                out.append(line[std::max(top, bottom)]);
        }
        start = end;
    }
    return out;
}

bool crowded(const QPolygonF& line, double column)
{
    if (!(column > 0) || !std::isfinite(column) || line.size() < 2)
        return false;
    double x_lo = line.first().x(), x_hi = x_lo;
    for (const QPointF& pt : line) {
        if (!std::isfinite(pt.x()) || !std::isfinite(pt.y()))
            return false;
        x_lo = std::min(x_lo, pt.x());
        x_hi = std::max(x_hi, pt.x());
    }
    return std::floor(x_hi / column) - std::floor(x_lo / column) + 1 < double(line.size());
}

std::optional<QPolygonF> band(const QPolygonF& line, double column, double half_width)
{
    if (!crowded(line, column))
        return std::nullopt;
    double x_lo = line.first().x(), x_hi = x_lo;
    for (const QPointF& pt : line) {
        x_lo = std::min(x_lo, pt.x());
        x_hi = std::max(x_hi, pt.x());
    }
    const double first = std::floor(x_lo / column);
    const double columns = std::floor(x_hi / column) - first + 1;

    const auto count = std::size_t(columns);
    std::vector<double> top(count, std::numeric_limits<double>::infinity());
    std::vector<double> bottom(count, -std::numeric_limits<double>::infinity());
    auto take = [&](double k, double y) {
        const auto i = std::size_t(std::clamp(k - first, 0.0, columns - 1));
        top[i] = std::min(top[i], y);
        bottom[i] = std::max(bottom[i], y);
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QPointF& a = line[i];
        const double ka = std::floor(a.x() / column);
        take(ka, a.y());
        if (i + 1 == line.size())
            break;
        // Where the segment to the next point crosses column edges.
        const QPointF& b = line[i + 1];
        const double kb = std::floor(b.x() / column);
        for (double edge = std::min(ka, kb) + 1; edge <= std::max(ka, kb); ++edge) {
            const double t = (edge * column - a.x()) / (b.x() - a.x());
            const double y = a.y() + t * (b.y() - a.y());
            take(edge - 1, y);
            take(edge, y);
        }
    }

    // Each column filled across its width from its highest to its lowest
    // point, as a stroke through it would cover it; the ends where the line
    // ends.
    auto left = [&](std::size_t i) { return std::max(x_lo, (first + double(i)) * column); };
    auto right = [&](std::size_t i) { return std::min(x_hi, (first + double(i) + 1) * column); };
    QPolygonF outline;
    outline.reserve(qsizetype(4 * count));
    for (std::size_t i = 0; i < count; ++i)
        if (std::isfinite(top[i]))
            outline << QPointF(left(i), top[i] - half_width) << QPointF(right(i), top[i] - half_width);
    for (std::size_t i = count; i-- > 0;)
        if (std::isfinite(bottom[i]))
            outline << QPointF(right(i), bottom[i] + half_width)
                    << QPointF(left(i), bottom[i] + half_width);
    return outline;
}

} // namespace thin_line
