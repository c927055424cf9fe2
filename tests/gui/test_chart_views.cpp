// SPDX-License-Identifier: GPL-3.0-or-later
// The chart views the pages show: each draws through its renderer, on
// screen, never shown, and in its saved image, and repaints when its data
// changes.

#include "gui_testing.h"

#include "render/chart_scale.h"
#include "widgets/chart_view.h"

#include <QPainter>
#include <QtTest>
#include <memory>

namespace {

// A view of each kind with a few points, `size` big.
std::unique_ptr<ChartView> view_of(const QString& kind, const QSize& size)
{
    std::unique_ptr<ChartView> view;
    if (kind == "weight") {
        auto chart = std::make_unique<WeightChart>();
        chart->set_dated(
            {{QDate(2025, 1, 5), 22.4}, {QDate(2025, 2, 2), 21.9}, {QDate(2025, 3, 2), 21.5}}, 19.5);
        view = std::move(chart);
    } else {
        auto chart = std::make_unique<GlucoseCurveChart>();
        chart->set_data({{480, 3.0, "08:00"}, {720, 9.0, "12:00"}}, {{600, 640}}, 5, 14, 5, 14,
                        false, 1, {{450, "fed 07:30"}});
        view = std::move(chart);
    }
    view->resize(size);
    return view;
}

// The view's renderer drawn on its own, at the view's size and resolution.
QImage renderers_image(const ChartView& view)
{
    return view.renderer().image(view.size(), view.logicalDpiX(), view.logicalDpiY());
}

// The widget's own painting, as the screen gets it.
QImage painted(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qRound(widget.logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(widget.logicalDpiY() / 0.0254));
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// The rows of a test that runs for both charts.
void both_kinds()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::newRow("weight") << "weight" << QSize(700, 230);
    QTest::newRow("curve") << "curve" << QSize(700, 300);
}

// Counts the paint events a widget gets.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace

class TestChartViews : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testing::setup_app(); }

    // The screen, the saved image and the renderer's own image are one
    // drawing, pixel for pixel, and the labels the view reports are the
    // renderer's.
    void view_draws_its_renderer_data() { both_kinds(); }
    void view_draws_its_renderer()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        const std::unique_ptr<ChartView> view = view_of(kind, size);
        const QImage own = renderers_image(*view);
        QCOMPARE(own.size(), size);
        QCOMPARE(view->render_image(), own);
        QCOMPARE(painted(*view), own);
        QVERIFY(!view->labels().isEmpty());
        QCOMPARE(view->label_rects(), view->renderer().label_rects());
    }

    // The vet report sizes a chart it never shows and takes its image: a
    // never-shown view grabs the curve's dots where they belong.
    void never_shown_view_grabs()
    {
        GlucoseCurveChart chart;
        chart.resize(700, 300);
        chart.set_data({{480, 3.0, "08:00"}, {720, 9.0, "12:00"}}, {}, 5, 14, 5, 14, false, 1);
        QVERIFY(!chart.isVisible());
        const QImage grabbed = chart.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(grabbed.size(), QSize(700, 300));
        // 08:00 to 12:00 padded by 6 % each side, on the margins 54 / 18 / 26 / 30.
        const chart_scale::Scale s = chart_scale::nice_scale(3, 14);
        auto x = [](double m) { return 54 + (700.0 - 54 - 18) * (m - 465.6) / (734.4 - 465.6); };
        auto y = [&](double v) {
            return 26 + (300.0 - 26 - 30) * (1 - (v - s.nlo) / (s.nhi - s.nlo));
        };
        QCOMPARE(grabbed.pixelColor(int(x(480)), int(y(3.0))), QColor("#c0392b"));
        QCOMPARE(grabbed.pixelColor(int(x(720)), int(y(9.0))), QColor("#1f5fa6"));
    }

    // A setter repaints a shown chart without being asked.
    void setters_repaint_data() { both_kinds(); }
    void setters_repaint()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        const std::unique_ptr<ChartView> view = view_of(kind, size);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        PaintCounter counter;
        view->installEventFilter(&counter);
        QCoreApplication::processEvents();
        counter.paints = 0;
        if (auto* weight = qobject_cast<WeightChart*>(view.get()))
            weight->set_data({{"1 Mar", 20.0}});
        else
            qobject_cast<GlucoseCurveChart*>(view.get())->set_data({}, {}, 5, 14, 5, 14, false, 1);
        QTRY_VERIFY(counter.paints > 0);
        // What is painted now is the new data: only the empty-chart message
        // when the curve is cleared, one weigh-in otherwise.
        const QImage now = painted(*view);
        QCOMPARE(now, renderers_image(*view));
        QCOMPARE(view->labels().isEmpty(), kind == "curve");
    }
};

QTEST_MAIN(TestChartViews)
#include "test_chart_views.moc"
