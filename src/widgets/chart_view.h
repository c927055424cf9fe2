// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The widget that shows a chart renderer on screen, and the two charts the
// pages show: the weight chart and the glucose curve. All their drawing is
// the renderer's, the same that draws the saved images and the vet report.

#include "render/glucose_chart.h"
#include "render/weight_chart.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QWidget>
#include <optional>

class ChartView : public QWidget {
    Q_OBJECT
public:
    // What the view shows.
    virtual const ChartRenderer& renderer() const = 0;

    // The text labels of the last painting, and the room they take.
    const QList<chart_text::Label>& labels() const { return renderer().labels(); }
    QList<QRectF> label_rects() const { return renderer().label_rects(); }

    // The chart at its current size on a transparent image, with the
    // widget's own text resolution, so it reads as it does on screen.
    QImage render_image() const;

    QSize sizeHint() const override { return hint_; }
    QSize minimumSizeHint() const override { return least_; }

protected:
    // A view that prefers `hint` and needs at least `least` (and never less
    // than its height).
    ChartView(const QSize& hint, const QSize& least, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;

private:
    QSize hint_;
    QSize least_;
};

// The Weight tab's chart. Its setters are the renderer's, and repaint it.
class WeightChart : public ChartView {
    Q_OBJECT
public:
    explicit WeightChart(QWidget* parent = nullptr);

    void set_data(const QList<WeightChartRenderer::Point>& points,
                  std::optional<double> ideal = std::nullopt);
    void set_dated(const QList<QPair<QDate, double>>& points,
                   std::optional<double> ideal = std::nullopt);

    const WeightChartRenderer& renderer() const override { return chart_; }

private:
    WeightChartRenderer chart_;
};

// Monitoring's glucose curve. Its setter is the renderer's, and repaints it.
class GlucoseCurveChart : public ChartView {
    Q_OBJECT
public:
    // `height`: the height it keeps to; the usual one unless a page shows a
    // compact preview.
    explicit GlucoseCurveChart(QWidget* parent = nullptr, int height = 300);

    void set_data(const QList<CurvePoint>& points, const QList<ExerciseBand>& bands, double low,
                  double high, double range_lo, double range_hi, bool smooth, int decimals,
                  const QList<glucose::FeedMark>& marks = {});

    const GlucoseCurveRenderer& renderer() const override { return chart_; }

private:
    GlucoseCurveRenderer chart_;
};
