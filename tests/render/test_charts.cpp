// SPDX-License-Identifier: GPL-3.0-or-later
// The tidy scale, body condition, the two painted charts and the saved-image
// composer. The charts are checked on real pixels of off-screen renderings,
// at positions worked out from the chart geometry.

#include "render/fonts.h"

#include "core/body_condition.h"
#include "core/dates.h"
#include "core/numbers.h"
#include "render/chart_image.h"
#include "render/chart_scale.h"
#include "render/chart_text.h"
#include "render/glucose_chart.h"
#include "render/weight_chart.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>
#include <numeric>

using chart_scale::nice_scale;

namespace {

const QColor RED("#c0392b"), AMBER("#b9770f"), BLUE("#1f5fa6"), BAND("#fbeede"),
    FEED("#3f8f5f"), GREEN("#1f7a4d");

// Glucose chart geometry.
constexpr int GL = 54, GR = 18, GT = 26, GB = 30;

bool near(const QColor& got, const QColor& want, int tol = 24, int min_alpha = 230)
{
    return got.alpha() >= min_alpha && std::abs(got.red() - want.red()) <= tol &&
           std::abs(got.green() - want.green()) <= tol && std::abs(got.blue() - want.blue()) <= tol;
}

QImage plain(const QImage& img)
{
    return img.convertToFormat(QImage::Format_ARGB32);
}

QColor at(const QImage& img, double x, double y)
{
    return img.pixelColor(int(std::floor(x)), int(std::floor(y)));
}

// Pixels of a colour anywhere in the image.
int count_colour(const QImage& img, const QColor& want, int tol = 24)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (near(img.pixelColor(x, y), want, tol))
                ++n;
    return n;
}

// Pixels of a colour, at least half covered, in the square of 13 x 13
// around (x, y): the area of a dot drawn there.
int dot_area(const QImage& img, double x, double y, const QColor& want)
{
    int n = 0;
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx)
            n += near(at(img, x + dx, y + dy), want, 40, 128) ? 1 : 0;
    return n;
}

// The region `box` of a transparent image of `size` on which only `text`
// was drawn, as the charts draw their labels.
QImage text_patch(const QSize& size, const QImage& like, const QFont& font, const QColor& colour,
                  const QRectF& box, int flags, const QString& text)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(like.dotsPerMeterX());
    img.setDotsPerMeterY(like.dotsPerMeterY());
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, flags, text);
    p.end();
    return plain(img).copy(box.toAlignedRect());
}

// Horizontal and vertical mappings of a glucose chart of size W x H.
struct GlucoseGeometry {
    double W, H, lower, upper, bottom, top;
    double x(double m) const { return GL + (W - GL - GR) * (m - lower) / (upper - lower); }
    double y(double v) const { return GT + (H - GT - GB) * (1 - (v - bottom) / (top - bottom)); }
};

GlucoseGeometry geometry(const QSize& size, double first_min, double last_min, double lo, double hi)
{
    if (first_min == last_min)
        last_min = first_min + 60;
    const double pad = (last_min - first_min) * 0.06;
    const chart_scale::Scale s = nice_scale(lo, hi);
    // The glucose scale stops at zero.
    const double floor = lo >= 0 ? std::max(s.nlo, 0.0) : s.nlo;
    return {double(size.width()), double(size.height()), first_min - pad, last_min + pad, floor, s.nhi};
}

} // namespace

class TestCharts : public QObject {
    Q_OBJECT
private slots:
    void scale_data();
    void scale();
    void scale_ticks_are_rounded();
    void tick_labels_data();
    void tick_labels();
    void ideal_estimate_data();
    void ideal_estimate();
    void bcs_table();

    void curve_empty_shows_only_message();
    void curve_scale_never_below_zero();
    void curve_nadir_dot_larger_and_coloured();
    void curve_equal_lowest_earliest_is_nadir();
    void curve_band_fill_and_range();
    void curve_feed_marks_inside_range_only();
    void curve_single_point_range();
    void curve_points_sorted_by_minute();
    void curve_target_label_general_form();
    void curve_value_label_data();
    void curve_value_label();
    void curve_smooth_path();
    void curve_smooth_needs_three_points();

    void weight_empty_shows_only_message();
    void weight_scale_labels_never_repeat();
    void weight_single_point_and_labels();
    void curve_injection_marks_whole_at_the_edges();
    void weight_ideal_line_data();
    void weight_ideal_line();
    void weight_right_edge_label_on_left();

    void labels_never_collide_data();
    void labels_never_collide();
    void target_labels_first_data();
    void target_labels_first();
    void point_label_moves_or_goes();
    void hour_ticks_data();
    void hour_ticks();
    void hour_ticks_hostile();
    void long_history_axis_shows_years();
    void dense_points_drop_dots_keep_line();
    void hostile_values_data();
    void hostile_values();
    void hostile_times_data();
    void hostile_times();
    void weight_points_without_labels();
    void spread_order_visits_each_once();

    void composed_image_size_data();
    void composed_image_size();
    void unwritable_png_fails();
    void dog_name_data();
    void dog_name();
};

// ---- Tidy scale ------------------------------------------------------------

void TestCharts::scale_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<double>("nlo");
    QTest::addColumn<double>("nhi");
    QTest::addColumn<double>("step");
    QTest::addColumn<QList<double>>("ticks");
    QTest::newRow("weights 18.2-22.5") << 18.2 << 22.5 << 16.0 << 24.0 << 2.0
                                       << QList<double>{16, 18, 20, 22, 24};
    QTest::newRow("one weigh-in 12") << 12.0 << 12.0 << 11.5 << 13.5 << 0.5
                                     << QList<double>{11.5, 12, 12.5, 13, 13.5};
    QTest::newRow("54-180") << 54.0 << 180.0 << 0.0 << 200.0 << 50.0
                            << QList<double>{0, 50, 100, 150, 200};
    QTest::newRow("3-20 goes below zero") << 3.0 << 20.0 << -10.0 << 30.0 << 10.0
                                          << QList<double>{-10, 0, 10, 20, 30};
    QTest::newRow("mmol 4.2-18.6") << 4.2 << 18.6 << 0.0 << 25.0 << 5.0
                                   << QList<double>{0, 5, 10, 15, 20, 25};
    QTest::newRow("mmol targets 5-14") << 5.0 << 14.0 << 0.0 << 20.0 << 5.0
                                       << QList<double>{0, 5, 10, 15, 20};
    QTest::newRow("mmol 2.9-22.4") << 2.9 << 22.4 << -10.0 << 30.0 << 10.0
                                   << QList<double>{-10, 0, 10, 20, 30};
    QTest::newRow("mg 75.6-334.8") << 75.6 << 334.8 << 0.0 << 400.0 << 100.0
                                   << QList<double>{0, 100, 200, 300, 400};
    QTest::newRow("mg targets 90-252") << 90.0 << 252.0 << 0.0 << 300.0 << 100.0
                                       << QList<double>{0, 100, 200, 300};
    QTest::newRow("reversed range widens by one") << 7.0 << 3.0 << 6.5 << 8.5 << 0.5
                                                  << QList<double>{6.5, 7, 7.5, 8, 8.5};
}

void TestCharts::scale()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(double, nlo);
    QFETCH(double, nhi);
    QFETCH(double, step);
    QFETCH(QList<double>, ticks);
    const chart_scale::Scale s = nice_scale(lo, hi);
    QCOMPARE(s.nlo, nlo);
    QCOMPARE(s.nhi, nhi);
    QCOMPARE(s.step, step);
    QCOMPARE(s.ticks, ticks);
}

void TestCharts::scale_ticks_are_rounded()
{
    // A step of 0.1 summed three times is 0.30000000000000004; the tick
    // is stored rounded to four places.
    const chart_scale::Scale s = nice_scale(0.12, 0.31);
    QCOMPARE(s.step, 0.1);
    QCOMPARE(s.ticks.size(), 5);
    QVERIFY(s.ticks[0] == 0.0);
    QVERIFY(s.ticks[3] == 0.3);
    QVERIFY(s.ticks[4] == 0.4);
}

void TestCharts::tick_labels_data()
{
    QTest::addColumn<double>("tick");
    QTest::addColumn<double>("step");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole step, whole tick") << 10.0 << 5.0 << "10";
    QTest::newRow("step 2.5 gives a decimal to whole ticks") << 5.0 << 2.5 << "5.0";
    QTest::newRow("step 2.5") << 7.5 << 2.5 << "7.5";
    QTest::newRow("negative") << -10.0 << 10.0 << "-10";
    QTest::newRow("half step") << 12.0 << 0.5 << "12.0";
    // A weight chart over a few hundred grams: 8.40 and 8.45 once both read 8.4.
    QTest::newRow("step 0.05") << 8.45 << 0.05 << "8.45";
    QTest::newRow("step 0.05, a tenth") << 8.4 << 0.05 << "8.40";
    QTest::newRow("step 0.02") << 8.36 << 0.02 << "8.36";
    QTest::newRow("step 0.25") << 0.75 << 0.25 << "0.75";
}

void TestCharts::tick_labels()
{
    QFETCH(double, tick);
    QFETCH(double, step);
    QFETCH(QString, expected);
    QCOMPARE(chart_scale::tick_label(tick, step), expected);
}

// ---- Body condition --------------------------------------------------------

void TestCharts::ideal_estimate_data()
{
    QTest::addColumn<double>("current");
    QTest::addColumn<int>("score");
    QTest::addColumn<double>("expected");
    QTest::newRow("22 kg at 7") << 22.0 << 7 << 22.0 / 1.2;
    QTest::newRow("16 kg at 2") << 16.0 << 2 << 16.0 / 0.7;
    QTest::newRow("score 4 unchanged") << 12.4 << 4 << 12.4;
    QTest::newRow("score 5 unchanged") << 12.4 << 5 << 12.4;
    QTest::newRow("score 1") << 12.0 << 1 << 20.0;
    QTest::newRow("score 9") << 28.0 << 9 << 20.0;
    QTest::newRow("zero weight") << 0.0 << 7 << 0.0;
    QTest::newRow("negative weight") << -3.0 << 2 << 0.0;
}

void TestCharts::ideal_estimate()
{
    QFETCH(double, current);
    QFETCH(int, score);
    QFETCH(double, expected);
    QCOMPARE(body_condition::estimate_ideal(current, score), expected);
}

void TestCharts::bcs_table()
{
    QCOMPARE(body_condition::BCS.size(), 9);
    QStringList levels;
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(body_condition::BCS[i].score, i + 1);
        levels << body_condition::BCS[i].level;
    }
    QCOMPARE(levels, (QStringList{"bad", "bad", "warn", "good", "good", "warn", "warn", "bad", "bad"}));
    QCOMPARE(body_condition::BCS[4].name, QString("Ideal"));
    QCOMPARE(body_condition::level_colour("good"), QString("#1f7a4d"));
    QCOMPARE(body_condition::level_colour("warn"), QString("#8f5b06"));
    QCOMPARE(body_condition::level_colour("bad"), QString("#c0392b"));
}

// ---- Glucose curve chart -----------------------------------------------------

// A hypo curve from 1.8 to 27.8 mmol/L: the headroom stops at zero, and a
// sensor's "LO" sits on that floor, its mark and label at the bottom.
void TestCharts::curve_scale_never_below_zero()
{
    GlucoseCurveRenderer chart;
    const QSize size(700, 300);
    CurvePoint lo{600, 1.1, "10:00", -1};
    chart.set_data({{480, 27.8, "08:00"}, {540, 1.8, "09:00"}, lo}, {}, 5, 14, 5, 14, false, 1);
    chart.image(size);
    QStringList ticks;
    double lo_label_y = -1, floor_y = -1;
    for (const chart_text::Label& l : chart.labels()) {
        if (l.box.right() <= 60)
            ticks << l.text;
        if (l.text == "0")
            floor_y = l.box.center().y();
        if (l.text == "LO")
            lo_label_y = l.box.center().y();
    }
    QVERIFY2(ticks.first() == "0", qPrintable(ticks.join(' ')));
    for (const QString& t : ticks)
        QVERIFY2(!t.startsWith('-') && !t.startsWith(QChar(0x2212)), qPrintable(t));
    QVERIFY(floor_y > 0 && lo_label_y > 0);
    QVERIFY2(std::abs(lo_label_y - floor_y) < 30, qPrintable(QString::number(lo_label_y - floor_y)));
}

void TestCharts::curve_empty_shows_only_message()
{
    GlucoseCurveRenderer chart;
    const QSize size(700, 300);
    chart.set_data({}, {{600, 660}}, 5, 14, 5, 14, false, 1, {{450, "fed 07:30"}});
    const QImage img = plain(chart.image(size));

    QCOMPARE(count_colour(img, BAND, 4), 0);
    QCOMPARE(count_colour(img, FEED, 10), 0);
    // Whatever is drawn is the one centred line of text.
    int top = img.height(), bottom = -1, left = img.width(), right = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).alpha() > 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    QVERIFY(bottom > top);
    QVERIFY2(top > 120 && bottom < 180, qPrintable(QString("%1..%2").arg(top).arg(bottom)));
    QVERIFY(std::abs((left + right) / 2 - 350) < 6);
    QVERIFY(count_colour(img, QColor("#5d7488"), 30) > 20);
}

// A mark at the first or last reading of the day (injected as the curve
// starts or ends) is written whole and inside the picture, small charts too.
void TestCharts::curve_injection_marks_whole_at_the_edges()
{
    for (const QSize size : {QSize(700, 300), QSize(330, 170)}) {
        GlucoseCurveRenderer chart;
        chart.set_data({{450, 11.0, "07:30"}, {720, 5.0, "12:00"}, {1175, 11.0, "19:35"}}, {}, 5, 14, 5, 14,
                       false, 1, {{450, "injected 07:30"}, {1175, "injected 19:35"}});
        (void)chart.image(size);
        QStringList marks;
        for (const chart_text::Label& l : chart.labels()) {
            if (!l.text.startsWith("injected"))
                continue;
            marks << l.text;
            QVERIFY2(QRectF(0, 0, size.width(), size.height()).contains(l.ink), qPrintable(l.text));
            // Text is clipped to its box: the whole text must fit in it.
            QVERIFY2(QFontMetricsF(l.font).horizontalAdvance(l.text) <= l.box.width(),
                     qPrintable(l.text + " is cut"));
        }
        QCOMPARE(marks, (QStringList{"injected 07:30", "injected 19:35"}));
    }
}

void TestCharts::curve_nadir_dot_larger_and_coloured()
{
    GlucoseCurveRenderer chart;
    const QSize size(700, 300);
    // 08:00 6.0, 10:00 3.5 (below low), 12:00 8.0, 14:00 16.0 (above high)
    chart.set_data({{480, 6.0, "08:00"}, {600, 3.5, "10:00"}, {720, 8.0, "12:00"}, {840, 16.0, "14:00"}},
                   {}, 5, 14, 5, 14, false, 1);
    const QImage img = plain(chart.image(size));
    const GlucoseGeometry g = geometry(size, 480, 840, 3.5, 16.0);

    QVERIFY(near(at(img, g.x(600), g.y(3.5)), RED));
    QVERIFY(near(at(img, g.x(720), g.y(8.0)), BLUE));
    QVERIFY(near(at(img, g.x(840), g.y(16.0)), AMBER));

    // Radius 5.5 against 4: about 95 pixels against 50.
    const int nadir = dot_area(img, g.x(600), g.y(3.5), RED);
    const int other = dot_area(img, g.x(840), g.y(16.0), AMBER);
    QVERIFY2(nadir >= 80 && nadir <= 112, qPrintable(QString::number(nadir)));
    QVERIFY2(other >= 38 && other <= 62, qPrintable(QString::number(other)));
    QCOMPARE(chart.nadir_index(), 1);
}

void TestCharts::curve_equal_lowest_earliest_is_nadir()
{
    GlucoseCurveRenderer chart;
    const QSize size(700, 300);
    chart.set_data({{840, 4.0, "14:00"}, {480, 4.0, "08:00"}, {660, 9.0, "11:00"}}, {}, 5, 14, 5, 14,
                   false, 1);
    QCOMPARE(chart.points()[chart.nadir_index()].time, QString("08:00"));
    const QImage img = plain(chart.image(size));
    const GlucoseGeometry g = geometry(size, 480, 840, 4.0, 14.0);
    const int early = dot_area(img, g.x(480), g.y(4.0), RED);
    const int late = dot_area(img, g.x(840), g.y(4.0), RED);
    QVERIFY2(early > late * 3 / 2, qPrintable(QString("%1 vs %2").arg(early).arg(late)));
}

void TestCharts::curve_band_fill_and_range()
{
    GlucoseCurveRenderer chart;
    const QSize size(700, 300);
    // A flat curve at 10 from 08:00 to 12:00 and a walk from 11:30 to 13:30,
    // after the last reading: the range widens to hold the whole walk.
    chart.set_data({{480, 10.0, "08:00"}, {720, 10.0, "12:00"}}, {{690, 810}}, 5, 14, 5, 14, false, 1);
    const QImage img = plain(chart.image(size));
    const GlucoseGeometry g = geometry(size, 480, 810, 5, 14);

    // 12.5 sits between the gridlines at 10 and 15 and away from the
    // targets, so only the band is there.
    const double y = g.y(12.5);
    QVERIFY(near(at(img, g.x(750), y), BAND, 3));
    QVERIFY(near(at(img, g.x(800), y), BAND, 3));
    QCOMPARE(at(img, g.x(600), y).alpha(), 0);       // before the walk
    QCOMPARE(at(img, g.x(830), y).alpha(), 0);       // after it, inside the padding
    QVERIFY(g.x(810) < img.width() - GR);
    QVERIFY(near(at(img, g.x(720), g.y(10)), BLUE)); // the last reading is not at the edge

    // A band that ends before it starts is 2 px wide at its start.
    chart.set_data({{480, 10.0, "08:00"}, {720, 10.0, "12:00"}}, {{600, 540}}, 5, 14, 5, 14, false, 1);
    const QImage thin = plain(chart.image(size));
    const GlucoseGeometry t = geometry(size, 480, 720, 5, 14);
    int band_pixels = 0;
    for (int x = 0; x < thin.width(); ++x)
        if (near(thin.pixelColor(x, int(t.y(12.5))), BAND, 12))
            ++band_pixels;
    QVERIFY2(band_pixels >= 1 && band_pixels <= 3, qPrintable(QString::number(band_pixels)));
    QVERIFY(near(at(thin, t.x(600) + 1, t.y(12.5)), BAND, 12));
}

void TestCharts::curve_feed_marks_inside_range_only()
{
    GlucoseCurveRenderer chart;
    const QSize size(700, 300);
    const QList<CurvePoint> points = {{480, 6.0, "08:00"}, {720, 9.0, "12:00"}};
    chart.set_data(points, {}, 5, 14, 5, 14, false, 1, {{1170, "fed 19:30"}});
    QCOMPARE(count_colour(plain(chart.image(size)), FEED, 30), 0);

    chart.set_data(points, {}, 5, 14, 5, 14, false, 1, {{540, "fed 09:00"}});
    const QImage img = plain(chart.image(size));
    const GlucoseGeometry g = geometry(size, 480, 720, 5, 14);
    // A dashed line down the whole plot at the mark's whole-pixel x (drawn
    // across the two columns beside it): plenty of mark-coloured pixels
    // there, none a little to the side.
    const int x = int(g.x(540));
    int in_column = 0, beside = 0;
    for (int y = GT; y < img.height() - GB; ++y) {
        in_column += (near(img.pixelColor(x, y), FEED, 40, 100) ||
                      near(img.pixelColor(x - 1, y), FEED, 40, 100)) ? 1 : 0;
        beside += near(img.pixelColor(x + 6, y), FEED, 40, 30) ? 1 : 0;
    }
    QVERIFY2(in_column > 60, qPrintable(QString::number(in_column)));
    QCOMPARE(beside, 0);
}

void TestCharts::curve_single_point_range()
{
    GlucoseCurveRenderer chart;
    const QSize size(700, 300);
    chart.set_data({{450, 7.0, "07:30"}}, {}, 5, 14, 5, 14, false, 1);
    const QImage img = plain(chart.image(size));
    // 450 to 510 padded by 3.6 each side.
    const double x = GL + (700.0 - GL - GR) * 3.6 / 67.2;
    const GlucoseGeometry g = geometry(size, 450, 450, 5, 14);
    QCOMPARE(g.x(450), x);
    QVERIFY(near(at(img, x, g.y(7.0)), BLUE));
    QVERIFY(dot_area(img, x, g.y(7.0), BLUE) >= 80);  // the only point is the nadir
    // No line: nothing blue half way to the right edge.
    int blue = 0;
    for (int px = int(x) + 12; px < 600; ++px)
        blue += near(img.pixelColor(px, int(g.y(7.0))), BLUE, 40) ? 1 : 0;
    QCOMPARE(blue, 0);
}

void TestCharts::curve_points_sorted_by_minute()
{
    GlucoseCurveRenderer chart;
    chart.set_data({{720, 9.0, "12:00"}, {480, 6.0, "08:00"}, {720, 7.0, "12:00b"}, {600, 8.0, "10:00"}},
                   {}, 5, 14, 5, 14, false, 1);
    QStringList order;
    for (const CurvePoint& p : chart.points())
        order << p.time;
    QCOMPARE(order, (QStringList{"08:00", "10:00", "12:00", "12:00b"}));
}

void TestCharts::curve_target_label_general_form()
{
    GlucoseCurveRenderer chart;
    const QSize size(700, 300);
    // Scale 5 to 15 by 2.5: no gridline crosses the label's box above 6.2.
    chart.set_data({{480, 10.0, "08:00"}, {720, 11.0, "12:00"}}, {}, 6.2, 14, 6.2, 14, false, 1);
    const QImage img = plain(chart.image(size));
    const GlucoseGeometry g = geometry(size, 480, 720, 6.2, 14);
    const int y = int(g.y(6.2));
    const QRectF box(700 - GR - 80, y - 16, 76, 14);
    const int flags = Qt::AlignRight | Qt::AlignBottom;
    const QImage drawn = img.copy(box.toAlignedRect());
    QCOMPARE(drawn, text_patch(size, img, fonts::chart(9), RED, box, flags, "low 6.2"));
    QVERIFY(drawn != text_patch(size, img, fonts::chart(9), RED, box, flags, "low 6.20"));
}

void TestCharts::curve_value_label_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QColor>("colour");
    // Targets chosen so that no gridline or target line crosses the label.
    QTest::newRow("4.2 mmol/L in mg/dL") << 75.6 << 50.0 << 200.0 << 0 << "76" << QColor("#16293b");
    QTest::newRow("below low in its colour") << 75.6 << 80.0 << 200.0 << 0 << "76" << RED;
    QTest::newRow("mmol/L half to even") << 6.25 << 1.0 << 180.0 << 1 << "6.2" << QColor("#16293b");
}

void TestCharts::curve_value_label()
{
    QFETCH(double, value);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, decimals);
    QFETCH(QString, label);
    QFETCH(QColor, colour);
    GlucoseCurveRenderer chart;
    const QSize size(700, 300);
    chart.set_data({{480, value, "08:00"}}, {}, low, high, 50, 200, false, decimals);
    const QImage img = plain(chart.image(size));
    const GlucoseGeometry g = geometry(size, 480, 480, std::min(value, 50.0), 200);
    const double x = g.x(480), y = g.y(value);
    QVERIFY(near(at(img, x, y), colour == RED ? RED : BLUE));  // the dot sits at the value
    const QRectF box(x - 24, y - 23, 48, 16);
    QCOMPARE(img.copy(box.toAlignedRect()),
             text_patch(size, img, fonts::chart(9), colour, box, Qt::AlignCenter, label));
}

void TestCharts::curve_smooth_path()
{
    const QPainterPath path =
        GlucoseCurveRenderer::_smooth_path({QPointF(0, 0), QPointF(6, 6), QPointF(12, 0)});
    QCOMPARE(path.elementCount(), 7);  // move, then two cubics of three elements
    auto pt = [&](int i) { return QPointF(path.elementAt(i).x, path.elementAt(i).y); };
    QCOMPARE(pt(0), QPointF(0, 0));
    QCOMPARE(pt(1), QPointF(1, 1));   // p1 + (p2 - p0) / 6, end point repeated
    QCOMPARE(pt(2), QPointF(4, 6));   // p2 - (p3 - p1) / 6
    QCOMPARE(pt(3), QPointF(6, 6));
    QCOMPARE(pt(4), QPointF(8, 6));
    QCOMPARE(pt(5), QPointF(11, 1));
    QCOMPARE(pt(6), QPointF(12, 0));
}

void TestCharts::curve_smooth_needs_three_points()
{
    GlucoseCurveRenderer chart;
    const QSize size(700, 300);
    const QList<CurvePoint> two = {{480, 6.0, "08:00"}, {720, 12.0, "12:00"}};
    chart.set_data(two, {}, 5, 14, 5, 14, false, 1);
    const QImage straight = chart.image(size);
    chart.set_data(two, {}, 5, 14, 5, 14, true, 1);
    QCOMPARE(chart.image(size), straight);

    const QList<CurvePoint> three = {{480, 6.0, "08:00"}, {600, 12.0, "10:00"}, {720, 7.0, "12:00"}};
    chart.set_data(three, {}, 5, 14, 5, 14, false, 1);
    const QImage straight3 = chart.image(size);
    chart.set_data(three, {}, 5, 14, 5, 14, true, 1);
    QVERIFY(chart.image(size) != straight3);
}

// ---- Weight chart --------------------------------------------------------------

void TestCharts::weight_empty_shows_only_message()
{
    WeightChartRenderer chart;
    const QSize size(700, 230);
    chart.set_data({}, 18.5);
    const QImage img = plain(chart.image(size));
    QCOMPARE(count_colour(img, GREEN, 30), 0);
    QCOMPARE(count_colour(img, BLUE, 30), 0);
    QVERIFY(count_colour(img, QColor("#5d7488"), 40) > 0);
}

// A dog whose weight moves by a few hundred grams: every mark of the scale
// reads differently.
void TestCharts::weight_scale_labels_never_repeat()
{
    WeightChartRenderer chart;
    chart.set_data({{"1 Jan", 8.38}, {"1 Feb", 8.31}, {"1 Mar", 8.24}, {"1 Apr", 8.27}});
    (void)chart.image(QSize(700, 230));
    QStringList scale;
    for (const chart_text::Label& l : chart.labels())
        if (l.box.right() < 70 && l.text.contains('.'))
            scale << l.text;
    QVERIFY2(scale.size() >= 3, qPrintable(scale.join(", ")));
    QCOMPARE(QSet<QString>(scale.cbegin(), scale.cend()).size(), scale.size());
}

void TestCharts::weight_single_point_and_labels()
{
    WeightChartRenderer chart;
    const QSize size(700, 230);
    chart.set_data({{"5 Mar", 12.0}});
    const QImage img = plain(chart.image(size));
    // Scale 11.5 to 13.5: 12 sits at a quarter of the plot height from the bottom.
    const double y = 24 + (230 - 52) * (1 - (12.0 - 11.5) / 2.0);
    QVERIFY(near(at(img, 48, y), BLUE));
    // The value is written to the right of the point, the date at the left
    // margin; nothing at the right end where the last date would go.
    const QColor ink("#16293b"), muted("#5d7488");
    int value_ink = 0;
    for (int x = 57; x < 57 + 42; ++x)
        for (int yy = int(y) - 9; yy < int(y) + 9; ++yy)
            value_ink += near(img.pixelColor(x, yy), ink, 60) ? 1 : 0;
    QVERIFY(value_ink > 5);
    const QImage first = img.copy(48, 230 - 21, 150, 18);
    const QImage last = img.copy(700 - 168, 230 - 21, 150, 18);
    QVERIFY(count_colour(first, muted, 60) > 5);
    QCOMPARE(count_colour(last, muted, 60), 0);
}

void TestCharts::weight_ideal_line_data()
{
    QTest::addColumn<bool>("has_ideal");
    QTest::addColumn<double>("ideal");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("ideal 18.5") << true << 18.5 << true;
    QTest::newRow("far above stretches the scale") << true << 29.0 << true;
    QTest::newRow("zero") << true << 0.0 << false;
    QTest::newRow("negative") << true << -2.0 << false;
    QTest::newRow("none") << false << 0.0 << false;
}

void TestCharts::weight_ideal_line()
{
    QFETCH(bool, has_ideal);
    QFETCH(double, ideal);
    QFETCH(bool, drawn);
    WeightChartRenderer chart;
    const QSize size(700, 230);
    const QList<WeightChartRenderer::Point> points = {{"1 Jan", 20.0}, {"1 Feb", 21.0}, {"1 Mar", 20.5}};
    if (has_ideal)
        chart.set_data(points, ideal);
    else
        chart.set_data(points);
    QCOMPARE(chart.ideal().has_value(), drawn);
    const QImage img = plain(chart.image(size));
    if (!drawn) {
        QCOMPARE(count_colour(img, GREEN, 30), 0);
        return;
    }
    const chart_scale::Scale s = nice_scale(std::min(20.0, ideal), std::max(21.0, ideal));
    QVERIFY(s.nhi >= ideal);
    const int y = int(24 + (230 - 52) * (1 - (ideal - s.nlo) / (s.nhi - s.nlo)));
    int on_line = 0;
    for (int x = 48; x < 700 - 18; ++x)
        on_line += (near(img.pixelColor(x, y), GREEN, 40, 100) ||
                    near(img.pixelColor(x, y - 1), GREEN, 40, 100)) ? 1 : 0;
    // Dashed: a good part of the span, but not all of it.
    QVERIFY2(on_line > 150 && on_line < 600, qPrintable(QString::number(on_line)));
}

void TestCharts::weight_right_edge_label_on_left()
{
    WeightChartRenderer chart;
    const QSize size(700, 230);
    chart.set_data({{"1 Jan", 20.0}, {"1 Feb", 22.0}});
    const QImage img = plain(chart.image(size));
    const chart_scale::Scale s = nice_scale(20.0, 22.0);
    const double y = 24 + (230 - 52) * (1 - (22.0 - s.nlo) / (s.nhi - s.nlo));
    const QColor ink("#16293b");
    auto ink_in = [&](int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int yy = int(y) - 9; yy < int(y) + 9; ++yy)
                n += near(img.pixelColor(x, yy), ink, 60) ? 1 : 0;
        return n;
    };
    const int px = 700 - 18;  // the last point sits at the right end of the plot
    QVERIFY(ink_in(px - 51, px - 9) > 5);
    QCOMPARE(ink_in(px + 1, 700), 0);
}

// ---- Saved image ------------------------------------------------------------------

void TestCharts::composed_image_size_data()
{
    QTest::addColumn<QSize>("chart");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("narrow chart widened to 640") << QSize(500, 280) << QSize(640, 336);
    QTest::newRow("wide chart kept") << QSize(900, 300) << QSize(900, 356);
}

void TestCharts::composed_image_size()
{
    QFETCH(QSize, chart);
    QFETCH(QSize, expected);
    QImage rendering(chart, QImage::Format_ARGB32_Premultiplied);
    rendering.fill(QColor("#1f5fa6"));
    const QImage img = plain(chart_image::compose("Bramble — weight over time", "Latest: 12.0 kg", rendering));
    QCOMPARE(img.size(), expected);
    // The chart sits at y 56; to its right and above it the picture is white.
    QVERIFY(near(img.pixelColor(1, 56), BLUE, 0));
    QVERIFY(near(img.pixelColor(chart.width() - 1, img.height() - 1), BLUE, 0));
    QCOMPARE(img.pixelColor(1, 55), QColor(Qt::white));
    QCOMPARE(img.pixelColor(img.width() - 1, img.height() - 1),
             expected.width() > chart.width() ? QColor(Qt::white) : QColor("#1f5fa6"));
    // The title is written in dark ink near the top left.
    QVERIFY(count_colour(img.copy(16, 10, 300, 22), QColor("#16293b"), 40) > 10);
}

void TestCharts::unwritable_png_fails()
{
    QImage img(10, 10, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(!chart_image::save_png(img, dir.path() + "/no such folder/x.png"));
    const QString good = dir.path() + "/ok.png";
    QVERIFY(chart_image::save_png(img, good));
    QCOMPARE(QImage(good).size(), QSize(10, 10));
}

void TestCharts::dog_name_data()
{
    QTest::addColumn<bool>("has_name");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("trimmed") << true << "  Bramble " << "Bramble";
    QTest::newRow("blanks only") << true << "   " << "Dog";
    QTest::newRow("empty") << true << "" << "Dog";
    QTest::newRow("no name key") << false << "" << "Dog";
}

void TestCharts::dog_name()
{
    QFETCH(bool, has_name);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    storage::Profile profile;
    profile.set("breed", "Collie");
    if (has_name)
        profile.set("name", name);
    QCOMPARE(chart_image::dog_name(profile), expected);
}

// ---- Labels at every size of history --------------------------------------------

namespace {

// Empty when every label of the chart's last painting lies inside the
// picture and clear of the others; else what is wrong.
QString label_fault(const ChartRenderer& chart, const QSize& size)
{
    const QList<chart_text::Label>& labels = chart.labels();
    const QRectF picture(0, 0, size.width(), size.height());
    for (int i = 0; i < labels.size(); ++i) {
        if (!picture.contains(labels[i].ink))
            return QString("\"%1\" runs off the picture").arg(labels[i].text);
        for (int j = i + 1; j < labels.size(); ++j)
            if (labels[i].ink.intersects(labels[j].ink))
                return QString("\"%1\" overlaps \"%2\"").arg(labels[i].text, labels[j].text);
    }
    return QString();
}

QStringList texts(const ChartRenderer& chart)
{
    QStringList out;
    for (const chart_text::Label& l : chart.labels())
        out << l.text;
    return out;
}

// A daily weigh-in from 1 Jan 2017 on, wandering between about 18 and 22 kg.
QList<QPair<QDate, double>> daily_weights(int n)
{
    QList<QPair<QDate, double>> out;
    for (int i = 0; i < n; ++i)
        out.append({QDate(2017, 1, 1).addDays(i), 20 + 2 * std::sin(i / 40.0) + (i % 7) * 0.05});
    return out;
}

// n readings spread over a day (a sensor's every few minutes at the most),
// swinging between about 3 and 18 mmol/L.
QList<CurvePoint> day_readings(int n)
{
    QList<CurvePoint> out;
    for (int i = 0; i < n; ++i) {
        const double minute = n == 1 ? 480 : 1439.0 * i / (n - 1);
        const int m = int(minute);
        out.append({minute, 3 + 15 * std::fabs(std::sin(i / 9.0)),
                    QString("%1:%2").arg(m / 60, 2, 10, QChar('0')).arg(m % 60, 2, 10, QChar('0'))});
    }
    return out;
}

} // namespace

void TestCharts::labels_never_collide_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("n");
    QTest::addColumn<QSize>("size");
    for (const int n : {1, 2, 15, 96, 365, 3650}) {
        for (const QSize& size : {QSize(700, 230), QSize(640, 260), QSize(280, 210)})
            QTest::addRow("weight %d @%dx%d", n, size.width(), size.height()) << "weight" << n << size;
        for (const QSize& size : {QSize(700, 300), QSize(640, 300), QSize(280, 280)})
            QTest::addRow("curve %d @%dx%d", n, size.width(), size.height()) << "curve" << n << size;
    }
}

// Whatever the number of points, no two labels overlap and none is cut off;
// the points that matter keep their labels.
void TestCharts::labels_never_collide()
{
    QFETCH(QString, kind);
    QFETCH(int, n);
    QFETCH(QSize, size);
    if (kind == "weight") {
        WeightChartRenderer chart;
        const QList<QPair<QDate, double>> weights = daily_weights(n);
        chart.set_dated(weights, 19.5);
        chart.image(size);
        const QString fault = label_fault(chart, size);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const QStringList shown = texts(chart);
        QVERIFY2(shown.contains(chart_scale::chart_number(weights.last().second, 1)),
                 qPrintable(shown.join(" | ")));   // the latest weigh-in
        auto lowest = std::min_element(weights.begin(), weights.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
        if (size.width() >= 640)
            QVERIFY2(shown.contains(chart_scale::chart_number(lowest->second, 1)),
                     qPrintable(shown.join(" | ")));
        const QString last_date = dates::format(weights.last().first, n > 366 ? "d MMM yyyy" : "d MMM");
        QVERIFY2(shown.contains(last_date), qPrintable(shown.join(" | ")));
    } else {
        GlucoseCurveRenderer chart;
        chart.set_data(day_readings(n), {{600, 660}}, 5, 14, 5, 14, false, 1,
                       {{450, "fed 07:30"}, {1170, "fed 19:30"}});
        chart.image(size);
        const QString fault = label_fault(chart, size);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const CurvePoint nadir = chart.points()[chart.nadir_index()];
        const QStringList shown = texts(chart);
        QVERIFY2(shown.contains(num::fixed(nadir.value, 1)), qPrintable(shown.join(" | ")));
        // The time axis is marked at even hours, never at the readings' times.
        const QStringList axis = shown.filter(QRegularExpression("^\\d\\d:\\d\\d$"));
        QVERIFY2(axis.size() >= 2, qPrintable(shown.join(" | ")));
        for (const QString& mark : axis)
            QVERIFY2(mark.endsWith(":00"), qPrintable(shown.join(" | ")));
    }
}

void TestCharts::target_labels_first_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QSize>("size");
    // Readings that hug the target lines, the last ones under the targets'
    // labels at the right edge ("13.5" under "high 14" in the report).
    const QList<QList<double>> days = {
        {8, 11, 13.5, 14.2, 13.8, 13.5},
        {6, 5.2, 4.8, 5.0, 5.3, 4.9},
        {14.4, 13.6, 5.1, 4.7, 13.9, 14.1, 5.2, 4.9},
    };
    for (int d = 0; d < days.size(); ++d)
        for (const QSize& size : {QSize(700, 300), QSize(640, 300), QSize(900, 320), QSize(280, 280)})
            QTest::addRow("day %d @%dx%d", d + 1, size.width(), size.height()) << days[d] << size;
}

// The target lines' labels are placed before any reading's, and no other
// label comes within the clearance around them: a value label moves to
// another side of its point, or goes.
void TestCharts::target_labels_first()
{
    QFETCH(QList<double>, values);
    QFETCH(QSize, size);
    QList<CurvePoint> points;
    for (int i = 0; i < values.size(); ++i) {
        const int m = 480 + i * 720 / int(values.size() - 1);
        points.append({double(m), values[i], chart_scale::hour_label(m)});
    }
    GlucoseCurveRenderer chart;
    chart.set_data(points, {}, 5, 14, 5, 14, false, 1);
    const QImage drawn = chart.image(size);
    if (const QString out = qEnvironmentVariable("QUILLABY_TEST_OUT"); !out.isEmpty() && QDir().mkpath(out))
        drawn.save(out + "/" + QString(QTest::currentDataTag()).replace(' ', '_') + ".png");
    const QString fault = label_fault(chart, size);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QList<QRectF> targets;
    for (const chart_text::Label& l : chart.labels())
        if (l.text == "low 5" || l.text == "high 14")
            targets << l.ink;
    QCOMPARE(targets.size(), 2);
    const double c = chart_text::CLEARANCE;
    int values_shown = 0;
    for (const chart_text::Label& l : chart.labels()) {
        if (l.text == "low 5" || l.text == "high 14")
            continue;
        for (const QRectF& t : targets)
            QVERIFY2(!t.adjusted(-c, -c, c, c).intersects(l.ink), qPrintable(l.text + " sits on a target's label"));
        values_shown += values.contains(l.text.toDouble());
    }
    QVERIFY2(values_shown >= 3, qPrintable(texts(chart).join(" | ")));  // the nadir, the peak, the latest at least
}

// A value label takes the first free place beside its point: above, then
// below, right and left; with none free it goes.
void TestCharts::point_label_moves_or_goes()
{
    QImage device(400, 300, QImage::Format_ARGB32);
    const QFont font = fonts::chart(9);
    const QPointF point(200, 150);
    const QList<QRectF> places = chart_text::point_label_places(point, QSizeF(48, 16), 7);
    QCOMPARE(places.size(), 4);
    QVERIFY(places[0].bottom() <= point.y() - 7);  // above
    QVERIFY(places[1].top() >= point.y() + 7);     // below
    QVERIFY(places[2].left() >= point.x() + 7);    // right
    QVERIFY(places[3].right() <= point.x() - 7);   // left

    // Each place taken in turn by another label's kept-clear room.
    for (int blocked = 0; blocked <= 4; ++blocked) {
        chart_text::Placer placer(QRectF(0, 0, 400, 300), &device);
        for (int k = 0; k < blocked; ++k)
            placer.keep_clear(places[k]);
        const bool placed = placer.offer("13.5", font, Qt::black, places, Qt::AlignCenter);
        QCOMPARE(placed, blocked < 4);
        if (placed)
            QCOMPARE(placer.labels().last().box, places[blocked]);
    }
}

void TestCharts::hour_ticks_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    QTest::addColumn<double>("width");
    QTest::addColumn<QList<double>>("hours");  // the marks, in hours after midnight
    // Readings at 00:12, 01:58 … 23:40, padded: marks every 3 hours on a
    // report-wide chart, 2 on a wider one, 6 and 12 as it narrows.
    QTest::newRow("day, 628 px") << -85.0 << 1525.0 << 628.0 << QList<double>{0, 3, 6, 9, 12, 15, 18, 21, 24};
    QTest::newRow("day, 900 px") << -85.0 << 1525.0 << 900.0
                                 << QList<double>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24};
    QTest::newRow("day, 400 px") << -85.0 << 1525.0 << 400.0 << QList<double>{0, 6, 12, 18, 24};
    QTest::newRow("day, 200 px") << -85.0 << 1525.0 << 200.0 << QList<double>{0, 12, 24};
    // A home curve of 07:00 to 19:30 readings, every hour where that fits.
    QTest::newRow("12 hours, 900 px") << 375.0 << 1215.0 << 900.0
                                      << QList<double>{7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    QTest::newRow("12 hours, 500 px") << 375.0 << 1215.0 << 500.0 << QList<double>{8, 10, 12, 14, 16, 18, 20};
    // Under an hour: half and quarter hours.
    QTest::newRow("08:05 to 08:55") << 485.0 << 535.0 << 600.0 << QList<double>{8.25, 8.5, 8.75};
    QTest::newRow("08:10 to 09:40") << 490.0 << 580.0 << 600.0 << QList<double>{8.5, 9, 9.5};
    QTest::newRow("half an hour") << 530.0 << 560.0 << 600.0 << QList<double>{9, 9.25};
    // Nothing to mark.
    QTest::newRow("no span") << 600.0 << 600.0 << 600.0 << QList<double>{};
    QTest::newRow("no width") << 0.0 << 1440.0 << 0.0 << QList<double>{};
    QTest::newRow("not a number") << qQNaN() << 1440.0 << 600.0 << QList<double>{};
}

// Marks at even hours, the smallest step of 1, 2, 3, 6 or 12 hours that
// keeps them 62 px apart, never at the readings' own times.
void TestCharts::hour_ticks()
{
    QFETCH(double, first);
    QFETCH(double, last);
    QFETCH(double, width);
    QList<double> hours;
    for (double m : chart_scale::hour_ticks(first, last, width, 62))
        hours << m / 60;
    QTEST(hours, "hours");
}

// Marks stay few, whatever a hand-edited file's times.
void TestCharts::hour_ticks_hostile()
{
    for (const auto& [first, last] : QList<QPair<double, double>>{{-1e300, 1e300}, {0, 1e12}, {-5e6, 5e6}}) {
        const QList<double> marks = chart_scale::hour_ticks(first, last, 600, 62);
        QVERIFY(marks.size() <= 10);
        for (double m : marks)
            QVERIFY(m >= first && m <= last);
    }
    QCOMPARE(chart_scale::hour_label(0), QString("00:00"));
    QCOMPARE(chart_scale::hour_label(1440), QString("24:00"));
    QCOMPARE(chart_scale::hour_label(1500), QString("01:00"));
    QCOMPARE(chart_scale::hour_label(-60), QString("23:00"));
    QCOMPARE(chart_scale::hour_label(510), QString("08:30"));
}

// Over a year of weigh-ins the axis carries the year, and a few dates in
// between the ends, in order.
void TestCharts::long_history_axis_shows_years()
{
    WeightChartRenderer chart;
    const QSize size(700, 230);
    chart.set_dated(daily_weights(3650));
    chart.image(size);
    QList<QDate> axis;
    for (const chart_text::Label& l : chart.labels()) {
        const QDate d = dates::english().toDate(l.text, "d MMM yyyy");
        if (d.isValid())
            axis << d;
    }
    QVERIFY2(axis.size() >= 4, qPrintable(texts(chart).join(" | ")));
    QVERIFY(axis.contains(QDate(2017, 1, 1)));
    QVERIFY(axis.contains(QDate(2017, 1, 1).addDays(3649)));
    std::sort(axis.begin(), axis.end());
    QCOMPARE(std::adjacent_find(axis.begin(), axis.end()), axis.end());

    // Within a year the dates stay short.
    chart.set_dated(daily_weights(90));
    chart.image(size);
    for (const QString& t : texts(chart))
        QVERIFY2(!t.contains("2017"), qPrintable(t));
}

// Crowded points lose their dots but every one stays on the line: a spike
// in the middle of ten years still shows.
void TestCharts::dense_points_drop_dots_keep_line()
{
    WeightChartRenderer chart;
    const QSize size(700, 230);
    QList<QPair<QDate, double>> weights;
    for (int i = 0; i < 3650; ++i)
        weights.append({QDate(2017, 1, 1).addDays(i), i == 1800 ? 30.0 : 20.0});
    chart.set_dated(weights);
    const QImage img = plain(chart.image(size));
    // Along the flat run the line is thin: only the few labelled points
    // keep a (small) dot, where 3,650 dots of radius 4 would make a band.
    const chart_scale::Scale s = nice_scale(20.0, 30.0);
    const double y20 = 24 + (230 - 52) * (1 - (20.0 - s.nlo) / (s.nhi - s.nlo));
    // Columns where a label's pale patch lies over the line do not count.
    auto under_label = [&](int x) {
        for (const QRectF& r : chart.label_rects())
            if (r.left() - 3 <= x && x <= r.right() + 3 && r.top() <= y20 + 1 && y20 - 1 <= r.bottom())
                return true;
        return false;
    };
    int line = 0, blob = 0, covered = 0;
    for (int x = 60; x < 640; ++x) {
        if (under_label(x)) {
            ++covered;
            continue;
        }
        line += near(img.pixelColor(x, int(y20)), BLUE, 60, 100) ||
                        near(img.pixelColor(x, int(y20) - 1), BLUE, 60, 100) ? 1 : 0;
        blob += near(img.pixelColor(x, int(y20) - 4), BLUE, 60, 60) ? 1 : 0;
    }
    QVERIFY2(line >= 580 - covered - 4 && covered < 120,
             qPrintable(QString("%1 drawn, %2 under labels").arg(line).arg(covered)));
    QVERIFY2(blob < 60, qPrintable(QString::number(blob)));
    // The spike reaches its value.
    const double x = chart.labels().isEmpty() ? 0 : 48 + (700.0 - 48 - 18) * 1800 / 3649;
    const double y30 = 24 + (230 - 52) * (1 - (30.0 - s.nlo) / (s.nhi - s.nlo));
    int spike = 0;
    for (int dx = -2; dx <= 2; ++dx)
        spike += near(at(img, x + dx, y30 + 2), BLUE, 60, 60) ? 1 : 0;
    QVERIFY(spike > 0);
}

void TestCharts::hostile_values_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<QList<double>>("values");
    QTest::newRow("equal 2e16 (hand-edited weight file)") << QList<double>{2e16, 2e16};
    QTest::newRow("equal 4.5e15") << QList<double>{4.5e15, 4.5e15, 4.5e15};
    QTest::newRow("largest and lowest doubles")
        << QList<double>{std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
    QTest::newRow("tiny") << QList<double>{1e-300, 2e-300, 5e-324};
    QTest::newRow("infinite") << QList<double>{inf, 20.0, -inf};
    QTest::newRow("not a number") << QList<double>{nan, 20.0};
    QTest::newRow("only not a number") << QList<double>{nan};
    QTest::newRow("equal values") << QList<double>{5.0, 5.0, 5.0};
    QTest::newRow("one point") << QList<double>{12.0};
    QTest::newRow("zero and negative") << QList<double>{0.0, -3.0};
    // Read from a hand-edited weight file; the first value is the ideal too.
    QTest::newRow("1e300 and -1e300 kg") << QList<double>{1e300, -1e300};
    QTest::newRow("ideal 1e308 kg, past the scale") << QList<double>{1e308, 20.0, 21.0};
}

// No value, however odd, may hang or crash the scale or either chart.
void TestCharts::hostile_values()
{
    QFETCH(QList<double>, values);
    QElapsedTimer clock;
    clock.start();

    double lo = values.first(), hi = values.first();
    for (double v : values) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const chart_scale::Scale s = nice_scale(lo, hi);
    QVERIFY(s.ticks.size() >= 2 && s.ticks.size() <= 1001);
    QVERIFY(std::isfinite(s.nlo) && std::isfinite(s.nhi) && s.nlo < s.nhi);

    QList<QPair<QDate, double>> weights;
    QList<CurvePoint> readings;
    for (int i = 0; i < values.size(); ++i) {
        weights.append({QDate(2025, 3, 1).addDays(i), values[i]});
        readings.append({480.0 + 60 * i, values[i], QString("%1:00").arg(8 + i, 2, 10, QChar('0'))});
    }
    WeightChartRenderer weight;
    const QSize weight_size(700, 230);
    weight.set_dated(weights, values.first());
    weight.image(weight_size);
    QString fault = label_fault(weight, weight_size);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    GlucoseCurveRenderer curve;
    const QSize curve_size(700, 300);
    curve.set_data(readings, {{500, 560}}, 5, 14, 5, 14, true, 1);
    curve.image(curve_size);
    fault = label_fault(curve, curve_size);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    // Generous for a busy shared machine; a loop that never ends is caught
    // by the test's own time limit.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
}

void TestCharts::hostile_times_data()
{
    const double most = std::numeric_limits<double>::max();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QList<CurvePoint>>("points");
    QTest::addColumn<QList<ExerciseBand>>("bands");
    QTest::addColumn<QList<glucose::FeedMark>>("marks");
    const QList<CurvePoint> day = {{480, 6.0, "08:00"}, {720, 9.0, "12:00"}};
    QTest::newRow("a walk over every time there is")
        << day << QList<ExerciseBand>{{-most, most}} << QList<glucose::FeedMark>{{450, "fed 07:30"}};
    QTest::newRow("readings 1e300 minutes apart")
        << QList<CurvePoint>{{-1e300, 6.0, "a"}, {0, 3.0, "b"}, {1e300, 9.0, "c"}}
        << QList<ExerciseBand>{{-1e300, 1e300}} << QList<glucose::FeedMark>{{0, "fed"}};
    QTest::newRow("readings at the largest times")
        << QList<CurvePoint>{{-most, 6.0, "a"}, {480, 3.0, "b"}, {inf, 9.0, "c"}, {most, 7.0, "d"}}
        << QList<ExerciseBand>{{480, inf}}
        << QList<glucose::FeedMark>{{std::numeric_limits<int>::min(), "fed"}, {std::numeric_limits<int>::max(), "fed"}};
}

// No time, however odd, may hang or crash the curve, nor turn into a pixel
// column no int can hold.
void TestCharts::hostile_times()
{
    QFETCH(QList<CurvePoint>, points);
    QFETCH(QList<ExerciseBand>, bands);
    QFETCH(QList<glucose::FeedMark>, marks);
    QElapsedTimer clock;
    clock.start();
    GlucoseCurveRenderer curve;
    const QSize size(700, 300);
    curve.set_data(points, bands, 5, 14, 5, 14, false, 1, marks);
    const QImage img = curve.image(size);
    QCOMPARE(img.size(), size);
    const QString fault = label_fault(curve, size);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The lowest reading keeps its label however far off the others are.
    QVERIFY2(texts(curve).contains(num::fixed(curve.points()[curve.nadir_index()].value, 1)),
             qPrintable(texts(curve).join(" | ")));
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
}

// Points given without their date texts: the axis has nothing to space
// out, and the chart still draws its values.
void TestCharts::weight_points_without_labels()
{
    WeightChartRenderer chart;
    const QSize size(700, 230);
    chart.set_data({{"", 20.0}, {"", 21.0}, {"", 20.5}, {"", 22.0}});
    const QImage img = plain(chart.image(size));
    QCOMPARE(label_fault(chart, size), QString());
    QVERIFY2(texts(chart).contains("22.0"), qPrintable(texts(chart).join(" | ")));
    QVERIFY(count_colour(img, BLUE, 30) > 100);
}

void TestCharts::spread_order_visits_each_once()
{
    for (const int n : {0, 1, 2, 3, 10, 97}) {
        QList<int> order = chart_text::spread_order(n);
        if (n >= 3) {
            QCOMPARE(order.mid(0, 3), (QList<int>{0, n - 1, (n - 1) / 2}));
        }
        std::sort(order.begin(), order.end());
        QList<int> all(n);
        std::iota(all.begin(), all.end(), 0);
        QCOMPARE(order, all);
    }
}

QTEST_MAIN(TestCharts)
#include "test_charts.moc"
