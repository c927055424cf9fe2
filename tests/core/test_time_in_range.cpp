// SPDX-License-Identifier: GPL-3.0-or-later
// Time in range of a day's curve: the shares worked out between readings by
// straight lines, long gaps left out, and the line shown to the owner.

#include "core/time_in_range.h"

#include <QtTest>

using tir::Sample;

Q_DECLARE_METATYPE(QList<Sample>)

class TestTimeInRange : public QObject {
    Q_OBJECT

private slots:
    void shares_data()
    {
        QTest::addColumn<QList<Sample>>("samples");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("in_range");
        QTest::addColumn<double>("below");
        QTest::addColumn<double>("above");
        QTest::addColumn<double>("known");
        QTest::addColumn<QString>("line");

        QTest::newRow("all in range, any order")
            << QList<Sample>{{600, 9}, {480, 7}, {720, 13.9}} << 5.0 << 14.0 << 1.0 << 0.0 << 0.0
            << 240.0 << "In range 100 % · below 0 % · above 0 % · mean of the 3 readings: 10.0 mmol/L";
        // 08:00 8 → 10:00 2: below 5 for the second hour.
        QTest::newRow("crossing the low target")
            << QList<Sample>{{480, 8}, {600, 2}} << 5.0 << 14.0 << 0.5 << 0.5 << 0.0 << 120.0
            << "In range 50 % · below 50 % · above 0 % · mean of the 2 readings: 5.0 mmol/L";
        // 4 → 16 over 120 minutes: below for 10, above for 20.
        QTest::newRow("crossing both targets")
            << QList<Sample>{{0, 4}, {120, 16}} << 5.0 << 14.0 << 0.75 << 1.0 / 12 << 1.0 / 6 << 120.0
            << "In range 75 % · below 8 % · above 17 % · mean of the 2 readings: 10.0 mmol/L";
        // 07:00–09:00 joined, 09:00–12:01 (181 min) unknown, 12:01–13:01 joined.
        QTest::newRow("a gap over three hours")
            << QList<Sample>{{420, 10}, {540, 10}, {721, 20}, {781, 20}} << 5.0 << 14.0 << 2.0 / 3
            << 0.0 << 1.0 / 3 << 180.0
            << "In range 67 % · below 0 % · above 33 % · mean of the 4 readings: 15.0 mmol/L (gaps of more than "
               "three hours left out)";
        QTest::newRow("exactly three hours is joined")
            << QList<Sample>{{420, 3}, {600, 3}} << 5.0 << 14.0 << 0.0 << 1.0 << 0.0 << 180.0
            << "In range 0 % · below 100 % · above 0 % · mean of the 2 readings: 3.0 mmol/L";
        QTest::newRow("readings on the targets are in range")
            << QList<Sample>{{0, 90}, {60, 90}, {120, 252}, {180, 252}} << 90.0 << 252.0 << 1.0 << 0.0
            << 0.0 << 180.0 << "In range 100 % · below 0 % · above 0 % · mean of the 4 readings: 171 mg/dL";
        // 1 minute below in 600: a low that rounds to nothing still shows.
        QTest::newRow("a brief low is not hidden")
            << QList<Sample>{{0, 6}, {120, 6}, {240, 6}, {360, 6}, {480, 6}, {598, 6}, {599, 4}, {600, 6}}
            << 5.0 << 14.0 << 599.0 / 600 << 1.0 / 600 << 0.0 << 600.0
            << "In range >99 % · below <1 % · above 0 % · mean of the 8 readings: 5.8 mmol/L";
        QTest::newRow("one reading")
            << QList<Sample>{{480, 9}} << 5.0 << 14.0 << 0.0 << 0.0 << 0.0 << 0.0
            << "Time in range: too few readings to work it out — at least two are needed.";
        QTest::newRow("only readings far apart")
            << QList<Sample>{{420, 8}, {720, 4}} << 5.0 << 14.0 << 0.0 << 0.0 << 0.0 << 0.0
            << "Time in range: the readings are more than three hours apart, too far to work it out · "
               "mean of the 2 readings: 6.0 mmol/L";
    }
    void shares()
    {
        QFETCH(QList<Sample>, samples);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, in_range);
        QFETCH(double, below);
        QFETCH(double, above);
        QFETCH(double, known);
        QFETCH(QString, line);
        const tir::Result r = tir::time_in_range(samples, low, high);
        QCOMPARE(r.readings, samples.size());
        QCOMPARE(r.known_minutes, known);
        QVERIFY2(qAbs(r.in_range - in_range) < 1e-9, qPrintable(QString::number(r.in_range)));
        QVERIFY2(qAbs(r.below - below) < 1e-9, qPrintable(QString::number(r.below)));
        QVERIFY2(qAbs(r.above - above) < 1e-9, qPrintable(QString::number(r.above)));
        const bool mg = low > 60;
        QCOMPARE(tir::summary(r, mg ? "mg/dL" : "mmol/L", mg ? 0 : 1), line);
    }
};

QTEST_MAIN(TestTimeInRange)
#include "test_time_in_range.moc"
