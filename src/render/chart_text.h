// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text labels of the painted charts, laid out so that none overlaps another
// or runs off the picture, however many points a chart holds. Widget-free:
// it works on font metrics and rectangles only.

#include <QColor>
#include <QFontMetricsF>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

class QPaintDevice;
class QPainter;
class QPen;
class QPolygonF;

namespace chart_text {

// A label as it is painted: text drawn in `box` with the alignment `flags`,
// and the part of the picture its letters take up.
struct Label {
    QRectF box;
    int flags = 0;
    QString text;
    QFont font;
    QColor colour;
    QRectF ink;
    bool backed = false;  // painted on a pale patch, to read over a dense line
};

// Collects labels for one picture of a given size: each label is offered
// with its places in order of preference and takes the first one that lies
// inside the picture and clear of every label taken before it. A label with
// no such place is left out.
class Placer {
public:
    Placer(const QRectF& bounds, const QPaintDevice* device);

    // True when the label was placed. Labels offered first win, so offer
    // the ones that matter most first. `gap` is the room kept clear at the
    // label's left and right, so that neighbours read as separate words.
    bool offer(const QString& text, const QFont& font, const QColor& colour,
               const QList<QRectF>& boxes, int flags, double gap = 0);
    // Labels placed from now on are painted on a pale patch (or not).
    void set_backed(bool on) { backed_ = on; }
    // Keeps `rect` clear of every label placed from now on: the room around
    // a label that must read on its own (a target line's), so that no
    // other label sits against it.
    void keep_clear(const QRectF& rect) { clear_.append(rect); }
    // True when a rectangle lies inside the picture and, widened by `gap` at
    // both sides, clear of every label and of every area kept clear.
    bool free(const QRectF& rect, double gap = 0) const;

    const QList<Label>& labels() const { return labels_; }

private:
    QRectF ink_of(const QString& text, const QFont& font, const QRectF& box, int flags) const;

    QRectF bounds_;
    const QPaintDevice* device_;
    QList<Label> labels_;
    QList<QRectF> clear_;
    bool backed_ = false;
};

// The places a value label of `size` may take beside a point at `centre`,
// in order of preference: above, below, to the right, to the left, each
// `gap` pixels off the point. A label that finds none of them free goes.
QList<QRectF> point_label_places(const QPointF& centre, const QSizeF& size, double gap);

// The room kept clear around a label that must read on its own.
inline constexpr double CLEARANCE = 4;

// The lowest and highest of the numbers taken; numbers that are not finite
// take no part.
struct Span {
    bool any = false;
    double lo = 0;
    double hi = 0;
    void take(double v);
};

// What a chart's worked-out layout holds for: the picture's size and the
// text resolution of the device painted on. An empty key holds for nothing.
struct Key {
    QSize size;
    int dpi = -1;
    static Key of(const QSize& size, const QPaintDevice* device);
    bool operator==(const Key&) const = default;
};

// A coordinate kept to a band around a picture `extent` pixels across, from
// -extent to twice extent: what lies further off is off the picture anyway,
// a painter can stall on coordinates of a billion pixels, and the band's
// values are whole pixels an int holds. A coordinate that is not a number
// is put at the band's near end.
double near_picture(double coordinate, int extent);

// Font metrics on the device painted on (the screen's without one).
QFontMetricsF metrics(const QFont& font, const QPaintDevice* device);

// The width of one pixel column of the painter's device, in the painter's
// own units (1 on an unscaled image).
double pixel_column(const QPainter& painter);

// Paints a chart's line with `pen`: stroked, or, where its points crowd
// more than one to a pixel column, as the band of pixels it covers.
void draw_line(QPainter& painter, const QPolygonF& line, const QPen& pen);

// Paints the labels.
void paint(QPainter& painter, const QList<Label>& labels);

// The rectangles the labels take up.
QList<QRectF> rects(const QList<Label>& labels);

// 0 .. n-1 in an order that spreads out evenly: the two ends, the middle,
// the quarters, the eighths and so on; every index once.
QList<int> spread_order(int n);

} // namespace chart_text
