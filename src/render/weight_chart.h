#pragma once
// Body condition, the ideal-weight estimate, the tidy chart scale shared by
// both charts, and the painted weight-over-time chart.

#include "render/chart_text.h"

#include <QDate>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <optional>

class QPainter;

namespace weight_chart {

// A tidy axis scale: bottom, top, the distance between gridlines and the
// gridline values from bottom to top.
struct Scale {
    double nlo = 0;
    double nhi = 0;
    double step = 0;
    QList<double> ticks;
};

// A scale of about `target` intervals over d_lo .. d_hi, with a little
// headroom at both ends; never clamped at zero.
Scale nice_scale(double d_lo, double d_hi, int target = 3);

// Label of a scale value: no decimals when both the step and the value are
// whole numbers, one decimal otherwise.
QString tick_label(double tick, double step);

// The left margin of a chart: room for the widest scale label in `font`,
// at least `minimum`, at most half of `width`.
double scale_margin(const Scale& scale, const QFont& font, const QPaintDevice* device,
                    double minimum, double width);

// A value as a chart writes it: `decimals` digits, or a short general form
// for a value too large to write out (2e+16).
QString chart_number(double value, int decimals);

} // namespace weight_chart

// A hand-painted chart: all its drawing is in paint(), which serves the
// screen, saved images and the vet report alike.
class PaintedChart : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Draws the chart onto painter as if it were `size` big.
    virtual void paint(QPainter& painter, const QSize& size) const = 0;

    // The text labels of the last painting: no two overlap and all lie
    // inside the picture.
    virtual const QList<chart_text::Label>& labels() const = 0;
    QList<QRectF> label_rects() const { return chart_text::rects(labels()); }

    // The chart at its current size on a transparent image, with the
    // widget's own text resolution, so it reads as it does on screen.
    QImage render_image() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Weight over time: weigh-ins spread evenly by position, with gridlines, an
// optional dashed ideal line, value labels and a date axis. However many
// weigh-ins there are, the latest, lowest, highest and first are labelled and
// the others only where they fit; dots shrink or go when they crowd.
class WeightChart : public PaintedChart {
    Q_OBJECT
public:
    using Point = QPair<QString, double>;  // label text ("5 Mar"), kg

    explicit WeightChart(QWidget* parent = nullptr);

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

    QSize sizeHint() const override { return {640, 260}; }
    QSize minimumSizeHint() const override { return {280, 210}; }

private:
    struct Layout {
        chart_text::Key key;
        double left = 0;
        weight_chart::Scale scale;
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
