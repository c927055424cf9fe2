#pragma once
// Body condition, the ideal-weight estimate, the tidy chart scale shared by
// both charts, and the painted weight-over-time chart.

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

// One row of the nine-point body condition score table.
struct BcsRow {
    int score;
    QString name;
    QString description;
    QString level;  // "good", "warn" or "bad"
};

// Scores 1 to 9, in order (BCS[score - 1]).
extern const QList<BcsRow> BCS;

// Text colour of a level: green, amber or red.
QString level_colour(const QString& level);

// Rough ideal weight from the current weight and the score: each point away
// from 5 counts as about 10 % of body weight, 4 and 5 count as about right.
double estimate_ideal(double current, int bcs);

// The face of every hand-painted chart and saved image: "Segoe UI", or the
// usual sans-serif where it is missing.
QFont font(double points, QFont::Weight weight = QFont::Normal);

// Label of a scale value: no decimals when both the step and the value are
// whole numbers, one decimal otherwise.
QString tick_label(double tick, double step);

} // namespace weight_chart

// A hand-painted chart: all its drawing is in paint(), which serves the
// screen, saved images and the vet report alike.
class PaintedChart : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Draws the chart onto painter as if it were `size` big.
    virtual void paint(QPainter& painter, const QSize& size) const = 0;

    // The chart at its current size on a transparent image, with the
    // widget's own text resolution, so it reads as it does on screen.
    QImage render_image() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Weight over time: weigh-ins spread evenly by position, with gridlines, an
// optional dashed ideal line, value labels and the first and last dates.
class WeightChart : public PaintedChart {
    Q_OBJECT
public:
    using Point = QPair<QString, double>;  // label text ("5 Mar"), kg

    explicit WeightChart(QWidget* parent = nullptr);

    // Replaces the points (oldest first) and the ideal weight; an ideal of
    // zero or less, or none, draws no ideal line.
    void set_data(const QList<Point>& points, std::optional<double> ideal = std::nullopt);

    const QList<Point>& points() const { return points_; }
    std::optional<double> ideal() const { return ideal_; }

    void paint(QPainter& painter, const QSize& size) const override;

    QSize sizeHint() const override { return {640, 260}; }
    QSize minimumSizeHint() const override { return {280, 210}; }

private:
    QList<Point> points_;
    std::optional<double> ideal_;
};
