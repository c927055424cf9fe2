// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The weight-over-time chart, painted without widgets.

#include "render/chart_renderer.h"
#include "render/chart_scale.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// Weight over time: weigh-ins spread evenly by position, with gridlines, an
// optional dashed ideal line, value labels and a date axis. However many
// weigh-ins there are, the latest, lowest, highest and first are labelled and
// the others only where they fit; dots shrink or go when they crowd.
class WeightChartRenderer : public ChartRenderer {
public:
    using Point = QPair<QString, double>;  // label text ("5 Mar"), kg

    // Replaces the points (oldest first) and the ideal weight; an ideal of
    // zero or less, or none, draws no ideal line.
    void set_data(const QList<Point>& points, std::optional<double> ideal = std::nullopt);
    // The same from dated weigh-ins (oldest first): the date axis then shows
    // a few evenly spaced dates, with the year when it spans over a year.
    void set_dated(const QList<QPair<QDate, double>>& points,
                   std::optional<double> ideal = std::nullopt);

    // The points with their labels ("5 Mar").
    QList<Point> points() const;
    std::optional<double> ideal() const { return ideal_; }

    // Labels are laid out once for each size (and text resolution) and
    // kept until the data changes.
    void paint(QPainter& painter, const QSize& size) const override;
    const QList<chart_text::Label>& labels() const override { return layout_.labels; }

private:
    struct Layout {
        chart_text::Key key;
        double left = 0;
        chart_scale::Scale scale;
        double dot = 4;     // dot radius; 0 for none
        double pen = 2;     // width of the line
        QList<int> labelled;     // points whose value is written
        QList<int> axis_ticks;   // points marked on the date axis
        QList<chart_text::Label> labels;
    };
    const Layout& layout_for(const QSize& size, const QPaintDevice* device) const;
    // The date text of a point on the axis.
    QString axis_text(int i, bool with_year) const;

    mutable Layout layout_;
    QList<Point> points_;  // labels are empty where there are dates
    QList<QDate> dates_;   // empty, or one per point
    std::optional<double> ideal_;
};
