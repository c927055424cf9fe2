// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A glucose curve against the time of day, on one axis from its first
// reading, past midnight for a 24-hour curve: readings as a line with
// dots and value labels, walks as shaded bands, dashed feed marks, the low
// and high target lines and the nadir as a larger dot. The chart holds only
// what it is given and reads no files.

#include "core/glucose.h"
#include "render/chart_renderer.h"
#include "render/chart_scale.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>

class GlucoseCurveRenderer : public ChartRenderer {
public:
    // Replaces everything the chart draws. Points are kept sorted by minute
    // (equal minutes keep their given order); range_lo and range_hi are
    // values the vertical scale must include; decimals is the number of
    // digits of the value labels.
    void set_data(const QList<CurvePoint>& points, const QList<ExerciseBand>& bands, double low,
                  double high, double range_lo, double range_hi, bool smooth, int decimals,
                  const QList<glucose::FeedMark>& marks = {});

    const QList<CurvePoint>& points() const { return points_; }
    const QList<ExerciseBand>& bands() const { return bands_; }
    const QList<glucose::FeedMark>& marks() const { return marks_; }
    double low() const { return low_; }
    double high() const { return high_; }
    bool smooth() const { return smooth_; }
    int decimals() const { return decimals_; }

    // Index of the lowest point (the earliest of equal lowest), -1 without
    // points.
    int nadir_index() const;

    // Labels are laid out once for each size (and text resolution) and
    // kept until the data changes, so painting a long curve stays cheap.
    void paint(QPainter& painter, const QSize& size) const override;
    const QList<chart_text::Label>& labels() const override { return layout_.labels; }

    // The uniform Catmull-Rom spline through screen points (end points
    // repeated), as cubic segments.
    static QPainterPath _smooth_path(const QList<QPointF>& pts);

private:
    // Everything paint() needs that depends on the data and the size.
    struct Layout {
        chart_text::Key key;
        double left = 0;
        double lower = 0, upper = 1;
        chart_scale::Scale scale;
        double dot = 4;     // dot radius; 0 for none
        double pen = 2;     // width of the line
        QList<double> hours;  // the marks of the time axis, in minutes
        QList<chart_text::Label> labels;
    };
    const Layout& layout_for(const QSize& size, const QPaintDevice* device) const;

    mutable Layout layout_;
    QList<CurvePoint> points_;
    QList<ExerciseBand> bands_;
    QList<glucose::FeedMark> marks_;
    double low_ = 5.0;
    double high_ = 14.0;
    double range_lo_ = 5.0;
    double range_hi_ = 14.0;
    bool smooth_ = false;
    int decimals_ = 1;
};
