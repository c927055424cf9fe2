// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A chart's line made cheap to paint however many points it holds. Where
// many points fall into one pixel column a stroked line costs a great deal
// (every short segment is outlined and joined) and shows no more than the
// band of pixels it covers, so such a line is painted as that band, filled;
// a line with room between its points is stroked as before, with runs of
// points inside one column cut to their lowest and highest. Every value
// stays in view: the band of a column reaches its lowest and highest point.
// Widget-free: it works on coordinates only.

#include <QPolygonF>
#include <optional>

namespace thin_line {

// The points of `line` (in painting order) with, in every run of
// consecutive points that fall into one column `column` wide, only the
// topmost and the bottommost kept (the earlier of equal ones first). A run
// of one or two points is kept whole, so a line with room between its
// points comes back unchanged. A column width that is not above zero keeps
// every point.
QPolygonF thin(const QPolygonF& line, double column);

// True when `line` holds more points than the columns `column` wide that it
// spans, so that it is painted as a band.
bool crowded(const QPolygonF& line, double column);

// For a line drawn left to right with more points than the pixel columns it
// spans: the outline of the band it covers, column by column from the
// highest to the lowest point of the line inside the column (where it
// crosses the column's edges included), widened by `half_width` above and
// below. Nothing for a line with fewer points than columns, or for a column
// width that is not above zero.
std::optional<QPolygonF> band(const QPolygonF& line, double column, double half_width);

} // namespace thin_line
