// SPDX-License-Identifier: GPL-3.0-or-later
// A curve on one time axis: where each reading lies from the curve's day,
// the day a typed reading is stored under, the nadir's date and the time
// since the injection, and a curve that runs past midnight measured with its
// readings in their true order.
#include "core/curves.h"
#include "core/report_summary.h"
#include "core/storage.h"
#include "testing.h"

#include <QtTest>

using storage::Record;

namespace {

QDate d(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

Record reading(const QString& date, const QString& time, const QString& value, const QString& curve)
{
    return Record{{"date", date},       {"time", time}, {"value", value}, {"unit", "mmol/L"},
                  {"context", "Curve"}, {"note", ""},   {"curve", curve}};
}

using Marks = QList<QPair<int, QString>>;

} // namespace

class TestCurves : public QObject {
    Q_OBJECT
private slots:
    void minute_of_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<double>("minute");   // -1: none
        QTest::newRow("the curve's day") << "2026-03-05" << "07:30" << 450.0;
        QTest::newRow("the next day") << "2026-03-06" << "03:30" << 1650.0;
        QTest::newRow("midnight") << "2026-03-06" << "00:00" << 1440.0;
        QTest::newRow("no date: the curve's day") << "" << "23:59" << 1439.0;
        QTest::newRow("a date that is none") << "6 Mar" << "08:00" << 480.0;
        QTest::newRow("no time") << "2026-03-06" << "soon" << -1.0;
    }
    void minute_of()
    {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(double, minute);
        const std::optional<double> got = curves::minute_of(reading(date, time, "5", "2026-03-05"), d("2026-03-05"));
        QCOMPARE(got.value_or(-1), minute);
    }

    // The day a reading typed for the curve of 5 Mar is stored under.
    void reading_day_data()
    {
        QTest::addColumn<QStringList>("stored");   // times stored on the curve's day
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("day");
        const QDateTime after_midnight(d("2026-03-06"), QTime(0, 5));
        QTest::newRow("first reading") << QStringList{} << "23:59" << QDateTime(d("2026-03-05"), QTime(23, 59))
                                       << d("2026-03-05");
        QTest::newRow("after midnight") << QStringList{"23:59"} << "00:00" << after_midnight << d("2026-03-06");
        QTest::newRow("later the same day") << QStringList{"07:30", "09:30"} << "11:30"
                                            << QDateTime(d("2026-03-05"), QTime(11, 35)) << d("2026-03-05");
        QTest::newRow("one forgotten earlier that morning")
            << QStringList{"09:00"} << "08:00" << QDateTime(d("2026-03-05"), QTime(10, 0)) << d("2026-03-05");
        QTest::newRow("the end of a 24-hour curve")
            << QStringList{"07:30", "19:30"} << "07:00" << QDateTime(d("2026-03-06"), QTime(7, 5)) << d("2026-03-06");
        QTest::newRow("typed in from notes days later")
            << QStringList{"07:30", "23:00"} << "02:00" << QDateTime(d("2026-03-09"), QTime(18, 0)) << d("2026-03-06");
        QTest::newRow("not yet come tomorrow") << QStringList{"07:30"} << "06:00"
                                               << QDateTime(d("2026-03-06"), QTime(5, 59)) << d("2026-03-05");
    }
    void reading_day()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, typed);
        QFETCH(QDateTime, now);
        QFETCH(QDate, day);
        QList<Record> rows;
        for (const QString& t : stored)
            rows << reading("2026-03-05", t, "6", "2026-03-05");
        rows << reading("2026-03-06", "01:00", "6", "2026-03-05");  // after midnight: not the first
        if (stored.isEmpty())
            rows.clear();
        const QTime t = QTime::fromString(typed, "HH:mm");
        QCOMPARE(curves::reading_day(d("2026-03-05"), rows, t.hour() * 60 + t.minute(), now), day);
    }

    void nadir_when_data()
    {
        QTest::addColumn<double>("minute");
        QTest::addColumn<Marks>("marks");
        QTest::addColumn<double>("first");
        QTest::addColumn<QString>("words");
        const Marks twice = {{450, "injected 07:30"}, {1170, "fed 19:30"}, {1890, "fed 07:30"}};
        QTest::newRow("the next morning, 20 hours on")
            << 1650.0 << twice << 420.0 << "at 03:30 on 6 Mar 2026, 20 h after the injection at 07:30";
        QTest::newRow("a curve begun in the evening follows the evening's")
            << 1650.0 << twice << 1439.0 << "at 03:30 on 6 Mar 2026, 8 h after the set injection time, 19:30";
        QTest::newRow("the reading before the injection")
            << 420.0 << twice << 420.0 << "at 07:00 on 5 Mar 2026, 30 m before the injection at 07:30";
        QTest::newRow("minutes too") << 845.0 << twice << 450.0
                                     << "at 14:05 on 5 Mar 2026, 6 h 35 m after the injection at 07:30";
        QTest::newRow("no injection time") << 845.0 << Marks{} << 450.0 << "at 14:05 on 5 Mar 2026";
    }
    void nadir_when()
    {
        QFETCH(double, minute);
        QFETCH(Marks, marks);
        QFETCH(double, first);
        QFETCH(QString, words);
        QCOMPARE(curves::nadir_when(d("2026-03-05"), minute, curves::injection_of(marks, first)), words);
    }
    // For a line that begins with the curve's day.
    void nadir_when_brief()
    {
        const Marks marks = {{450, "injected 07:30"}, {1170, "fed 19:30"}};
        QCOMPARE(curves::nadir_when(d("2026-03-05"), 1650, curves::injection_of(marks, 420), true),
                 QString("at 03:30 on 6 Mar, 20 h after injection"));
        QCOMPARE(curves::nadir_when(d("2026-03-05"), 845, curves::injection_of(marks, 1439), true),
                 QString("at 14:05, 5 h 25 m before the set injection time"));
    }

    // A 24-hour curve: its readings after midnight come after the evening's,
    // so the nadir is named with its own date and time in range joins each
    // reading to its real neighbours.
    void curve_past_midnight_measured_in_order()
    {
        const QString c = "2026-03-05";
        const QList<Record> rows = {
            reading("2026-03-05", "07:30", "14", c), reading("2026-03-05", "21:30", "9", c),
            reading("2026-03-05", "23:30", "8", c), reading("2026-03-06", "01:30", "6", c),
            reading("2026-03-06", "03:30", "3", c), reading("2026-03-06", "05:30", "7", c),
            reading("2026-03-06", "07:30", "12", c)};
        const QList<report_summary::CurveLine> lines =
            report_summary::curve_lines(rows, {d("2026-03-01"), d("2026-03-07")}, 5, 14, {}, {});
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].date, d("2026-03-05"));
        QCOMPARE(lines[0].nadir_mmol, 3.0);
        QCOMPARE(lines[0].nadir_minute, 1650.0);
        QCOMPARE(lines[0].first_minute, 450.0);
        QCOMPARE(lines[0].last_minute, 1890.0);
        // 21:30 to 07:30 next day joined two hours at a time (10 hours);
        // 07:30 to 21:30 is a gap. On a single day's clock the night's
        // readings would have been joined to the morning's instead.
        QCOMPARE(lines[0].range.known_minutes, 600.0);
        QVERIFY(lines[0].range.gaps);
        QVERIFY(lines[0].range.below > 0.1);

        const QList<CurvePoint> points = curves::points(rows, d(c.toLatin1()), "mmol/L");
        QCOMPARE(points.first().minute, 450.0);
        QCOMPARE(points.last().minute, 1890.0);
        QCOMPARE(curves::nadir_sentence(points, d(c.toLatin1()), "mmol/L", {{450, "injected 07:30"}}),
                 QString("Nadir (lowest): 3.0 mmol/L at 03:30 on 6 Mar 2026, 20 h after the injection at 07:30."));
    }

    void walks_and_marks_across_midnight()
    {
        // A walk at 06:00 on a curve from 07:30 to 07:30 the next day is the
        // next morning's; one at 10:00 is the curve day's.
        QCOMPARE(curves::walk_minutes(360, 400, 450, 1890), (QPair<double, double>{1800, 1840}));
        QCOMPARE(curves::walk_minutes(600, 640, 450, 1890), (QPair<double, double>{600, 640}));
        QCOMPARE(curves::walk_minutes(360, 400, 450, 1200), (QPair<double, double>{360, 400}));
        QCOMPARE(curves::marks_across({{{450, "fed 07:30"}}, {{450, "fed 07:30"}}}),
                 (Marks{{450, "fed 07:30"}, {1890, "fed 07:30"}}));
        QCOMPARE(curves::days_reached({450, 1439}), 1);
        QCOMPARE(curves::days_reached({450, 1440}), 2);
    }
};

QTEST_GUILESS_MAIN(TestCurves)
#include "test_curves.moc"
