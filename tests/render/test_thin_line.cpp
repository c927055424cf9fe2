// SPDX-License-Identifier: GPL-3.0-or-later
// Thinning and banding a chart's line: what is painted still reaches every
// value, and a line with room between its points is left as it is.

#include "render/thin_line.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

QPolygonF points(const QList<double>& xy)
{
    QPolygonF out;
    for (qsizetype i = 0; i + 1 < xy.size(); i += 2)
        out << QPointF(xy[i], xy[i + 1]);
    return out;
}

// A noisy line of n points over `width` columns, off the column edges.
QPolygonF noisy(int n, double width, quint32 seed)
{
    QRandomGenerator random(seed);
    QPolygonF line;
    for (int i = 0; i < n; ++i)
        line << QPointF(48.3 + width * i / n, 40 + 100 * random.generateDouble());
    return line;
}

} // namespace

class TestThinLine : public QObject {
    Q_OBJECT
private slots:
    void thin_data()
    {
        QTest::addColumn<QPolygonF>("line");
        QTest::addColumn<double>("column");
        QTest::addColumn<QPolygonF>("kept");
        const QPolygonF sparse = points({0, 5, 2, 9, 4, 1, 6, 7});
        QTest::newRow("room between points") << sparse << 1.0 << sparse;
        QTest::newRow("two to a column") << points({0.1, 5, 0.6, 9, 1.2, 1, 1.7, 7}) << 1.0
                                         << points({0.1, 5, 0.6, 9, 1.2, 1, 1.7, 7});
        QTest::newRow("top before bottom")
            << points({0.1, 5, 0.3, 2, 0.5, 6, 0.7, 9, 0.9, 4, 1.5, 3}) << 1.0
            << points({0.3, 2, 0.7, 9, 1.5, 3});
        QTest::newRow("bottom before top")
            << points({0.1, 5, 0.3, 9, 0.5, 6, 0.7, 1, 1.5, 3}) << 1.0
            << points({0.3, 9, 0.7, 1, 1.5, 3});
        QTest::newRow("flat run keeps one") << points({0.1, 4, 0.4, 4, 0.8, 4, 2.5, 6}) << 1.0
                                            << points({0.1, 4, 2.5, 6});
        QTest::newRow("half-pixel columns") << points({0.1, 5, 0.2, 1, 0.3, 9, 0.6, 4}) << 0.5
                                            << points({0.2, 1, 0.3, 9, 0.6, 4});
        const QPolygonF dense = points({0.1, 5, 0.2, 1, 0.3, 9});
        QTest::newRow("no column width") << dense << 0.0 << dense;
    }
    void thin()
    {
        QFETCH(QPolygonF, line);
        QFETCH(double, column);
        QFETCH(QPolygonF, kept);
        QCOMPARE(thin_line::thin(line, column), kept);
    }

    // Ten years of weigh-ins on a chart 634 pixels wide: the band holds
    // every point and reaches no further than the pen around them, in at
    // most four corners a column.
    void band_holds_every_point()
    {
        const QPolygonF line = noisy(3650, 634, 7);
        const double half = 0.6;
        const std::optional<QPolygonF> outline = thin_line::band(line, 1, half);
        QVERIFY(outline);
        QVERIFY(outline->size() <= 4 * 635);
        // The first and last points lie on the band's ends, checked below.
        for (const QPointF& pt : line.mid(1, line.size() - 2))
            QVERIFY2(outline->containsPoint(pt, Qt::OddEvenFill),
                     qPrintable(QString("%1, %2").arg(pt.x()).arg(pt.y())));
        const QRectF got = outline->boundingRect(), want = line.boundingRect();
        QCOMPARE(got.left(), want.left());
        QCOMPARE(got.right(), want.right());
        QCOMPARE(got.top(), want.top() - half);
        QCOMPARE(got.bottom(), want.bottom() + half);
    }

    // A steep segment between two columns is covered in both, where it
    // crosses their shared edge.
    void band_covers_crossings()
    {
        QPolygonF line = points({0.2, 10, 0.5, 10, 0.8, 10, 1.2, 50, 1.5, 50, 1.8, 50});
        const std::optional<QPolygonF> outline = thin_line::band(line, 1, 0.5);
        QVERIFY(outline);
        // The segment from (0.8, 10) to (1.2, 50) crosses x = 1 at y = 30.
        QVERIFY(outline->containsPoint(QPointF(0.9, 29), Qt::OddEvenFill));
        QVERIFY(outline->containsPoint(QPointF(1.1, 31), Qt::OddEvenFill));
        QVERIFY(!outline->containsPoint(QPointF(0.9, 40), Qt::OddEvenFill));
        QVERIFY(!outline->containsPoint(QPointF(1.1, 20), Qt::OddEvenFill));
    }

    void band_only_when_crowded_data()
    {
        QTest::addColumn<QPolygonF>("line");
        QTest::addColumn<double>("column");
        QTest::addColumn<bool>("crowded");
        QTest::newRow("one a column") << noisy(634, 634, 1) << 1.0 << false;
        QTest::newRow("more than one a column") << noisy(700, 634, 2) << 1.0 << true;
        QTest::newRow("wide pixels crowd") << noisy(400, 634, 3) << 2.0 << true;
        QTest::newRow("no column width") << noisy(3650, 634, 4) << 0.0 << false;
        QPolygonF broken = noisy(3650, 634, 5);
        broken[10].setY(qQNaN());
        QTest::newRow("not a number") << broken << 1.0 << false;
        QTest::newRow("one point") << points({3, 4}) << 1.0 << false;
    }
    void band_only_when_crowded()
    {
        QFETCH(QPolygonF, line);
        QFETCH(double, column);
        QFETCH(bool, crowded);
        QCOMPARE(thin_line::crowded(line, column), crowded);
        QCOMPARE(thin_line::band(line, column, 0.6).has_value(), crowded);
    }
};

QTEST_GUILESS_MAIN(TestThinLine)
#include "test_thin_line.moc"
