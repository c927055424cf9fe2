// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/chart_view.h"

#include <algorithm>

#include <QPainter>

ChartView::ChartView(const QSize& hint, const QSize& least, QWidget* parent)
    : QWidget(parent), hint_(hint), least_(least)
{
    setMinimumHeight(least.height());
}

QImage ChartView::render_image() const
{
    return renderer().image(size(), logicalDpiX(), logicalDpiY());
}

void ChartView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    renderer().paint(p, size());
}

WeightChart::WeightChart(QWidget* parent) : ChartView({640, 260}, {280, 210}, parent)
{
}

void WeightChart::set_data(const QList<WeightChartRenderer::Point>& points,
                           std::optional<double> ideal)
{
    chart_.set_data(points, ideal);
    update();
}

void WeightChart::set_dated(const QList<QPair<QDate, double>>& points, std::optional<double> ideal)
{
    chart_.set_dated(points, ideal);
    update();
}

GlucoseCurveChart::GlucoseCurveChart(QWidget* parent, int height)
    : ChartView({640, height}, {280, std::min(height, 280)}, parent)
{
}

void GlucoseCurveChart::set_data(const QList<CurvePoint>& points, const QList<ExerciseBand>& bands,
                                 double low, double high, double range_lo, double range_hi,
                                 bool smooth, int decimals, const QList<glucose::FeedMark>& marks)
{
    chart_.set_data(points, bands, low, high, range_lo, range_hi, smooth, decimals, marks);
    update();
}
