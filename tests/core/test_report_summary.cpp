// SPDX-License-Identifier: GPL-3.0-or-later
// The vet report's figures for a period, worked out on small tables of
// rows: the dose in force by date, the spot readings' counts, extremes and
// marks, the curves of the period, ketones, water per kilogram from the
// nearest weigh-in, weight, labs and the injections tally.
#include "content/water_texts.h"
#include "core/dose_history.h"
#include "core/injections.h"
#include "core/report_summary.h"
#include "core/storage.h"
#include "testing.h"

#include <QtTest>

using namespace report_summary;
using storage::Profile;
using storage::Record;

namespace {

QDate d(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

Profile dose_profile(const QString& dose, const QString& freq = "Twice daily",
                     const QString& am = "07:30", const QString& pm = "19:30")
{
    Profile p;
    p.set("name", "Pip");
    p.set("dose", dose);
    p.set("frequency", freq);
    p.set("time_am", am);
    p.set("time_pm", pm);
    return p;
}

Record dose_row(const QString& date, const QString& dose, const QString& am = "07:30")
{
    return Record{{"date", date}, {"dose", dose}, {"frequency", "Twice daily"},
                  {"time_am", am}, {"time_pm", "19:30"}};
}

Record reading(const QString& date, const QString& time, const QString& value,
               const QString& unit = "mmol/L", const QString& curve = QString())
{
    return Record{{"date", date}, {"time", time},       {"value", value}, {"unit", unit},
                  {"context", "Random"}, {"note", ""}, {"curve", curve}};
}

} // namespace

class TestReportSummary : public QObject {
    Q_OBJECT
private slots:
    // Which dose a day had: the last change on or before it; before the first
    // change the dose kept from before it; with no history, the profile's.
    void dose_in_force_data()
    {
        QTest::addColumn<QList<Record>>("history");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("dose");
        QTest::addColumn<QString>("since");  // "" when not known
        QTest::addColumn<bool>("known");
        const QList<Record> two = {dose_row("", "4"), dose_row("2026-11-02", "4.5"),
                                   dose_row("2026-12-01", "5")};
        QTest::newRow("no history: the profile's") << QList<Record>{} << "2026-10-01" << "6" << "" << true;
        QTest::newRow("before the first change: the kept dose") << two << "2026-11-01" << "4" << "" << true;
        QTest::newRow("on the day of a change") << two << "2026-11-02" << "4.5" << "2026-11-02" << true;
        QTest::newRow("between changes") << two << "2026-11-30" << "4.5" << "2026-11-02" << true;
        QTest::newRow("after the last") << two << "2026-12-21" << "5" << "2026-12-01" << true;
        QTest::newRow("rows out of order, two on one day: the last stored")
            << QList<Record>{dose_row("2026-12-01", "5"), dose_row("2026-11-02", "4.5"),
                             dose_row("2026-12-01", "5.5")}
            << "2026-12-02" << "5.5" << "2026-12-01" << true;
        QTest::newRow("before any change, nothing kept")
            << QList<Record>{dose_row("2026-11-02", "4.5"), dose_row("not a date", "9")}
            << "2026-10-01" << "" << "" << false;
    }
    void dose_in_force()
    {
        QFETCH(QList<Record>, history);
        QFETCH(QString, day);
        QFETCH(QString, dose);
        QFETCH(QString, since);
        QFETCH(bool, known);
        const dose_history::InForce f = dose_history::in_force(history, dose_profile("6"), d(qPrintable(day)));
        QCOMPARE(f.known, known);
        QCOMPARE(f.dose, dose);
        QCOMPARE(f.since ? f.since->toString(Qt::ISODate) : QString(), since);
    }

    // The weigh-in nearest a day, found beside the day's place in the dated
    // list, is the one a look over every weigh-in finds: of two as near the
    // earlier, of one date the first stored with a weight, none without.
    void nearest_weigh_in_matches_a_full_look()
    {
        const auto full_look = [](const QList<QPair<QDate, double>>& dated, const QDate& day) {
            std::optional<QPair<qint64, QPair<QDate, double>>> best;
            for (const auto& [d, kg] : dated) {
                const qint64 gap = qAbs(d.daysTo(day));
                if (kg > 0 && (!best || gap < best->first))
                    best = {gap, {d, kg}};
            }
            return best ? std::optional<QPair<QDate, double>>(best->second) : std::nullopt;
        };
        const QDate start(2026, 1, 1);
        quint32 seed = 7;
        const auto next = [&](quint32 below) { seed = seed * 1664525u + 1013904223u; return (seed >> 8) % below; };
        for (int round = 0; round < 300; ++round) {
            QList<QPair<QDate, double>> dated;
            const int n = int(next(12));
            for (int i = 0; i < n; ++i)
                dated.append({start.addDays(int(next(20))), next(4) == 0 ? 0.0 : 8.0 + next(50) / 10.0});
            std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (int d = -3; d < 24; ++d) {
                const QDate day = start.addDays(d);
                QCOMPARE(report_summary::nearest_weigh_in(dated, day), full_look(dated, day));
            }
        }
    }

    // A save adds rows only when the dose, frequency or a time changed; the
    // first change keeps the old dose as the one in force before it.
    void dose_changes_on_save()
    {
        const QDate today = d("2026-12-21");
        const QDateTime evening(today, QTime(19, 40));
        QVERIFY(dose_history::changes(dose_profile("4.5"), dose_profile("4.50 "), evening, {}).isEmpty());
        Profile renamed = dose_profile("4.5");
        renamed.set("name", "Pippa");
        QVERIFY(dose_history::changes(dose_profile("4.5"), renamed, evening, {}).isEmpty());

        const QList<Record> first = dose_history::changes(dose_profile("4.5"), dose_profile("5"), evening, {});
        QCOMPARE(first.size(), 2);
        QCOMPARE(first[0].value("date"), QString());
        QCOMPARE(first[0].value("dose"), QString("4.5"));
        QCOMPARE(first[1].value("date"), QString("2026-12-21"));
        QCOMPARE(first[1].value("dose"), QString("5"));
        QCOMPARE(first[1].value("time"), QString("19:40"));

        const QList<Record> later = dose_history::changes(dose_profile("5"), dose_profile("5", "Twice daily", "08:00"),
                                                          evening, first);
        QCOMPARE(later.size(), 1);
        QCOMPARE(later[0].value("time_am"), QString("08:00"));
        // A first dose ever has nothing before it to keep.
        QCOMPARE(dose_history::changes(Profile(), dose_profile("3"), evening, {}).size(), 1);

        QCOMPARE(dose_history::describe(dose_history::in_force(first, Profile(), today)),
                 QString("5 units, twice daily (07:30 and 19:30)"));
        // A change saved in the evening splits its day: that morning's curve
        // was made under the dose before it.
        QCOMPARE(dose_history::in_force(first, Profile(), QDateTime(today, QTime(7, 30))).dose, QString("4.5"));
        QCOMPARE(dose_history::in_force(first, Profile(), QDateTime(today, QTime(19, 40))).dose, QString("5"));
        QCOMPARE(dose_history::in_force(first, Profile(), QDateTime(today, QTime(19, 40))).since_time,
                 std::optional<QTime>(QTime(19, 40)));
        // A row stored without its time is in force from the start of its day.
        const QList<Record> untimed{dose_row("", "4"), dose_row("2026-12-21", "5")};
        QCOMPARE(dose_history::in_force(untimed, Profile(), QDateTime(today, QTime(0, 0))).dose, QString("5"));
        QCOMPARE(dose_history::in_force(untimed, Profile(), QDateTime(today.addDays(-1), QTime(23, 59))).dose,
                 QString("4"));
        QCOMPARE(dose_history::describe(dose_history::in_force({}, dose_profile("1", "Once daily"), today)),
                 QString("1 unit, once daily (07:30)"));
    }

    void periods_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("visit");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("days");
        QTest::newRow("2 weeks") << int(Choice::Weeks2) << "" << "2026-12-08" << 14;
        QTest::newRow("4 weeks") << int(Choice::Weeks4) << "" << "2026-11-24" << 28;
        QTest::newRow("12 weeks") << int(Choice::Weeks12) << "" << "2026-09-29" << 84;
        QTest::newRow("since the visit") << int(Choice::SinceLastVisit) << "2026-11-03" << "2026-11-03" << 49;
        QTest::newRow("no visit: 4 weeks") << int(Choice::SinceLastVisit) << "" << "2026-11-24" << 28;
        QTest::newRow("visit after today: 4 weeks") << int(Choice::SinceLastVisit) << "2027-01-05" << "2026-11-24" << 28;
    }
    void periods()
    {
        QFETCH(int, choice);
        QFETCH(QString, visit);
        QFETCH(QString, from);
        QFETCH(int, days);
        const std::optional<QDate> v = visit.isEmpty() ? std::nullopt : std::optional<QDate>(d(qPrintable(visit)));
        const Period p = period_for(Choice(choice), v, d("2026-12-21"));
        QCOMPARE(p.from, d(qPrintable(from)));
        QCOMPARE(p.to, d("2026-12-21"));
        QCOMPARE(p.days(), days);
    }

    // Spot readings of the period only (curves and other days left out),
    // mg/dL converted, lowest and highest with their dates, the marks.
    void spot_figures_data()
    {
        QTest::addColumn<QList<Record>>("rows");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("lowest");   // "date time mmol"
        QTest::addColumn<QString>("highest");
        QTest::addColumn<int>("below");
        QTest::addColumn<int>("hypo");
        QTest::addColumn<int>("above");
        QTest::newRow("none") << QList<Record>{} << 0 << "" << "" << 0 << 0 << 0;
        QTest::newRow("mixed")
            << QList<Record>{reading("2026-12-02", "08:00", "6.5"),
                             reading("2026-12-03", "08:00", "3.1"),            // hypo
                             reading("2026-12-04", "08:00", "81", "mg/dL"),     // 4.5: below 5
                             reading("2026-12-05", "08:00", "15.2"),            // above 14
                             reading("2026-12-06", "08:00", "2.0", "mmol/L", "2026-12-06"),  // a curve's
                             reading("2026-11-01", "08:00", "1.0"),             // before the period
                             reading("2026-12-07", "08:00", "high"),            // unreadable
                             reading("2026-12-08", "09:00", "5.0")}             // on the target: in range
            << 5 << "2026-12-03 08:00 3.1" << "2026-12-05 08:00 15.2" << 2 << 1 << 1;
        QTest::newRow("equal lowest: the first")
            << QList<Record>{reading("2026-12-10", "08:00", "4.0"), reading("2026-12-09", "20:00", "4.0"),
                             reading("2026-12-09", "08:00", "9.0")}
            << 3 << "2026-12-09 20:00 4.0" << "2026-12-09 08:00 9.0" << 2 << 0 << 0;
    }
    void spot_figures()
    {
        QFETCH(QList<Record>, rows);
        const Period p{d("2026-12-01"), d("2026-12-21")};
        const SpotSummary s = summarise_spots(spots_in(rows, p, 5, 14));
        auto text = [](const std::optional<Spot>& sp) {
            return sp ? sp->date.toString(Qt::ISODate) + " " + sp->time + " " + QString::number(sp->mmol, 'f', 1)
                      : QString();
        };
        QTEST(s.count, "count");
        QTEST(text(s.lowest), "lowest");
        QTEST(text(s.highest), "highest");
        QTEST(s.below_low, "below");
        QTEST(s.hypo, "hypo");
        QTEST(s.above_high, "above");
    }

    void levels_data()
    {
        QTest::addColumn<double>("mmol");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("colour");
        QTest::newRow("hypo") << 3.2 << "hypo" << "#c0392b";
        QTest::newRow("at the hypo level: below target") << 3.3 << "below target" << "#8f5b06";
        QTest::newRow("in range") << 5.0 << "" << "";
        QTest::newRow("high is not marked") << 20.0 << "" << "";
    }
    void levels()
    {
        QFETCH(double, mmol);
        const Level l = level_of(mmol, 5, 14);
        QTEST(level_words(l), "words");
        QTEST(level_colour(l), "colour");
    }

    // Lists longer than a vet would read are summed per week (starting on
    // Monday), and per month when even the weeks are too many.
    void long_lists_are_grouped()
    {
        const Period twelve{d("2026-09-29"), d("2026-12-21")};
        const Period ten_years{d("2016-12-22"), d("2026-12-21")};
        QCOMPARE(grouping_for(LIST_LIMIT, ten_years), Grouping::Each);
        QCOMPARE(grouping_for(LIST_LIMIT + 1, twelve), Grouping::Week);
        QCOMPARE(grouping_for(LIST_LIMIT + 1, ten_years), Grouping::Month);
        QCOMPARE(group_start(d("2026-12-06"), Grouping::Week), d("2026-11-30"));
        QCOMPARE(group_start(d("2026-12-07"), Grouping::Week), d("2026-12-07"));
        QCOMPARE(group_start(d("2026-12-31"), Grouping::Month), d("2026-12-01"));

        const QList<Spot> spots = spots_in({reading("2026-12-06", "08:00", "3.0"),   // Sunday
                                            reading("2026-12-07", "08:00", "16"),    // Monday
                                            reading("2026-12-13", "08:00", "7")},
                                           {d("2026-12-01"), d("2026-12-21")}, 5, 14);
        const QList<SpotGroup> weeks = spot_groups(spots, Grouping::Week);
        QCOMPARE(weeks.size(), 2);
        QCOMPARE(weeks[0].start, d("2026-11-30"));
        QCOMPARE(weeks[0].summary.hypo, 1);
        QCOMPARE(weeks[1].start, d("2026-12-07"));
        QCOMPARE(weeks[1].summary.count, 2);
        QCOMPARE(weeks[1].summary.above_high, 1);
    }

    // Each curve of the period on one line, with the dose in force that day.
    void curve_lines_with_their_dose()
    {
        const QList<Record> rows = {
            reading("2026-12-02", "08:00", "12", "mmol/L", "2026-12-02"),
            reading("2026-12-02", "14:00", "4.2", "mmol/L", "2026-12-02"),
            reading("2026-12-02", "16:00", "4.2", "mmol/L", "2026-12-02"),
            reading("2026-12-02", "20:00", "10", "mmol/L", "2026-12-02"),
            reading("2026-12-15", "08:00", "270", "mg/dL", "2026-12-15"),
            reading("2026-12-15", "12:00", "108", "mg/dL", "2026-12-15"),
            reading("2026-11-15", "12:00", "5", "mmol/L", "2026-11-15"),   // outside
            reading("2026-12-16", "8.30", "5", "mmol/L", "2026-12-16"),    // no readable time
        };
        const QList<Record> history = {dose_row("", "4"), dose_row("2026-12-10", "4.5")};
        const QList<CurveLine> lines = curve_lines(rows, {d("2026-12-01"), d("2026-12-21")}, 5, 14,
                                                   history, dose_profile("4.5"));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].date, d("2026-12-02"));
        QCOMPARE(lines[0].nadir_mmol, 4.2);
        QCOMPARE(lines[0].nadir_time, QString("14:00"));
        QCOMPARE(lines[0].range.readings, 4);
        QCOMPARE(lines[0].dose.dose, QString("4"));
        QCOMPARE(lines[1].nadir_mmol, 6.0);
        QCOMPARE(lines[1].dose.dose, QString("4.5"));
        QCOMPARE(lines[1].dose.since, d("2026-12-10"));
    }

    // A sensor's LO and HI count on their curve's line: LO is its nadir,
    // both are counted, and they count in the shares of time, not the average.
    void curve_lines_count_the_sensor_marks()
    {
        const QList<Record> rows = {
            reading("2026-12-02", "02:00", "6.0", "mmol/L", "2026-12-02"),
            reading("2026-12-02", "03:00", "LO", "mmol/L", "2026-12-02"),
            reading("2026-12-02", "04:00", "lo", "mmol/L", "2026-12-02"),
            reading("2026-12-02", "05:00", "1.8", "mmol/L", "2026-12-02"),
            reading("2026-12-02", "06:00", "HI", "mmol/L", "2026-12-02"),
        };
        const QList<CurveLine> lines = curve_lines(rows, {d("2026-12-01"), d("2026-12-21")}, 5, 14, {},
                                                   dose_profile("4.5"));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].nadir_beyond, -1);
        QCOMPARE(lines[0].nadir_time, QString("03:00"));
        QCOMPARE(lines[0].below_sensor, 2);
        QCOMPARE(lines[0].above_sensor, 1);
        QCOMPARE(lines[0].range.readings, 5);
        QCOMPARE(lines[0].range.average, 3.9);  // 6.0 and 1.8
        QVERIFY(lines[0].range.below > 0.5 && lines[0].range.above > 0);
        QCOMPARE(report_summary::beyond_sensor_text(2, 1),
                 QString("2 readings below the sensor's range (LO), 1 above it (HI)"));
        QCOMPARE(report_summary::beyond_sensor_text(0, 1), QString("1 reading above the sensor's range (HI)"));
        QCOMPARE(report_summary::beyond_sensor_text(0, 0), QString());
    }

    void ketones_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("urgent");
        QTest::newRow("negative") << "negative" << false << false;
        QTest::newRow("trace") << "trace" << true << false;
        QTest::newRow("small") << "Small" << true << true;
        QTest::newRow("large") << "large" << true << true;
        QTest::newRow("a scale of the strip's own") << "1.5 mmol/L" << true << false;
        QTest::newRow("not tested") << "" << false << false;
    }
    void ketones()
    {
        QFETCH(QString, result);
        const Record r{{"date", "2026-12-10"}, {"time", "08:00"}, {"glucose", "++"}, {"ketones", result}, {"note", ""}};
        const Record outside{{"date", "2026-10-10"}, {"ketones", "large"}};
        const QList<Record> listed = ketones_above_negative({r, outside}, {d("2026-12-01"), d("2026-12-21")});
        QTEST(listed.size() == 1, "listed");
        QTEST(ketones_urgent(result), "urgent");
    }

    // Water per kilogram from the weigh-in nearest the day (of two equally
    // near, the earlier), and the range over the period.
    void water_per_kg_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("ml");
        QTest::addColumn<double>("per_kg");  // -1: none
        QTest::newRow("nearest is later") << "2026-12-09" << "1000" << 50.0;
        QTest::newRow("equally near: the earlier") << "2026-12-06" << "1000" << 40.0;
        QTest::newRow("after the last weigh-in") << "2027-02-01" << "800" << 40.0;
        QTest::newRow("unreadable amount: left out") << "2026-12-09" << "lots" << -2.0;
    }
    void water_per_kg()
    {
        QFETCH(QString, day);
        QFETCH(QString, ml);
        QFETCH(double, per_kg);
        const QList<QPair<QDate, double>> weights = {{d("2026-12-01"), 25.0}, {d("2026-12-11"), 20.0}};
        const QList<WaterDay> days = water_days({Record{{"date", day}, {"ml", ml}, {"note", ""}}}, weights);
        if (per_kg < -1) {
            QVERIFY(days.isEmpty());
            return;
        }
        QCOMPARE(days.size(), 1);
        QCOMPARE(*days[0].ml_per_kg, per_kg);
        // Without weigh-ins there is no figure per kilogram.
        QVERIFY(!water_days({Record{{"date", day}, {"ml", ml}}}, {}).first().ml_per_kg);
    }

    // A day's figure per kilogram in words: marked above the maker's 60
    // ml/kg for good control and, more strongly, above 100; the weigh-in it
    // used named when that is more than 30 days from the day.
    void water_words_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("ml");
        QTest::addColumn<QString>("text");
        const QString above = QString::fromUtf8(" — above what a well-controlled diabetic dog usually drinks");
        // Weighed 25 kg on 1 Dec 2026 and 20 kg on 11 Dec 2026.
        QTest::newRow("under 60") << "2026-12-02" << "1375" << "55 ml/kg/day";
        QTest::newRow("60 exactly") << "2026-12-02" << "1500" << "60 ml/kg/day";
        QTest::newRow("just over 60") << "2026-12-02" << "1510" << QString("60 ml/kg/day" + above);
        QTest::newRow("100 exactly") << "2026-12-12" << "2000" << QString("100 ml/kg/day" + above);
        QTest::newRow("over 100") << "2026-12-12" << "2010" << QString::fromUtf8("100 ml/kg/day — clearly increased");
        QTest::newRow("weigh-in 30 days away") << "2027-01-10" << "800" << "40 ml/kg/day";
        QTest::newRow("weigh-in 31 days away")
            << "2027-01-11" << "800" << "40 ml/kg/day, by the weigh-in of 11 Dec 2026";
        QTest::newRow("weigh-in long after the day")
            << "2026-10-01" << "2600" << QString::fromUtf8("104 ml/kg/day, by the weigh-in of 1 Dec 2026 — clearly increased");
    }
    void water_words()
    {
        QFETCH(QString, day);
        QFETCH(QString, ml);
        const QList<QPair<QDate, double>> weights = {{d("2026-12-01"), 25.0}, {d("2026-12-11"), 20.0}};
        const std::optional<WaterDay> w = water_day(Record{{"date", day}, {"ml", ml}, {"note", ""}}, weights);
        QVERIFY(w);
        QTEST(water_texts::per_kg_text(*w), "text");
        QCOMPARE(water_texts::per_kg_text(*water_day(Record{{"date", day}, {"ml", ml}}, {})), QString());
        QCOMPARE(water_texts::water_level_text(),
                 QString::fromUtf8("a healthy dog drinks about 20–70 ml/kg/day and over 100 is clearly "
                                   "increased; in a diabetic dog, under 60 usually indicates good control"));
    }

    void water_range_weight_and_labs()
    {
        const QList<QPair<QDate, double>> weights = {
            {d("2026-11-20"), 21.0}, {d("2026-12-02"), 20.0}, {d("2026-12-16"), 19.4}, {d("2026-12-30"), 19.0}};
        const Period p{d("2026-12-01"), d("2026-12-21")};
        const QList<WaterDay> days = water_days({Record{{"date", "2026-12-03"}, {"ml", "1600"}},
                                                 Record{{"date", "2026-12-15"}, {"ml", "970"}},
                                                 Record{{"date", "2026-11-01"}, {"ml", "5000"}}},
                                                weights, p);
        QCOMPARE(days.size(), 2);
        const auto range = ml_per_kg_range(days);
        QVERIFY(range);
        QCOMPARE(range->first, 50.0);
        QCOMPARE(range->second, 80.0);

        const WeightChange w = weight_change(weights, p);
        QCOMPARE(w.start->first, d("2026-12-02"));
        QCOMPARE(w.end->second, 19.4);
        QVERIFY(!weight_change(weights, {d("2027-03-01"), d("2027-03-02")}).start);

        const QList<Record> labs = {
            Record{{"date", "2026-10-01"}, {"test", "Fructosamine"}, {"value", "480"}},
            Record{{"date", "2026-12-12"}, {"test", "fructosamine"}, {"value", "420"}},
            Record{{"date", "2026-12-22"}, {"test", "Fructosamine"}, {"value", "390"}},  // after the period
            Record{{"date", "2026-11-05"}, {"test", "Blood glucose at the practice"}, {"value", "9.1"}},
        };
        const QList<Record> latest = latest_labs(labs, p);
        QCOMPARE(latest.size(), 2);
        QCOMPARE(latest[0].value("value"), QString("420"));
        QCOMPARE(latest[1].value("value"), QString("9.1"));
        QCOMPARE(labs_in(labs, p).size(), 1);
    }

    // The injection counts come from the log of the period's days.
    void injection_tally()
    {
        const Profile p = dose_profile("4.5");
        auto inj = [](const QString& date, const QString& time, const QString& slot, const QString& outcome) {
            return Record{{"date", date}, {"time", time}, {"slot", slot}, {"units", "4.5"},
                          {"outcome", outcome}, {"by", "Sam"}, {"note", ""}};
        };
        const injections::Log log(p,
            QList<Record>{inj("2026-12-19", "07:31", "morning", "given"), inj("2026-12-19", "19:35", "evening", "part"),
             inj("2026-12-20", "07:40", "morning", "skipped"), inj("2026-12-21", "07:30", "morning", "given")});
        const QDateTime now(d("2026-12-21"), QTime(12, 0));
        const injections::Tally t =
            injections::tally(injections::log_days(p, log, d("2026-12-19"), d("2026-12-21"), now));
        QCOMPARE(t, (injections::Tally{2, 1, 1, 1}));  // 20 Dec's evening went unrecorded; 21 Dec's is not due
    }

    // Medicines and seasons that ran during the period: begun before it and
    // still going, ending in it, wholly inside; not those wholly outside or
    // without a readable start. An end that is no date counts as still going.
    void spans_in_the_period()
    {
        const Period period{d("2026-12-01"), d("2026-12-21")};
        auto span = [](const QString& name, const QString& from, const QString& to) {
            return Record{{"name", name}, {"from", from}, {"to", to}};
        };
        const QList<Record> rows = {span("still going", "2026-11-01", ""),   span("ended before", "2026-10-01", "2026-11-30"),
                                    span("ends inside", "2026-11-20", "2026-12-01"), span("after", "2026-12-22", ""),
                                    span("no start", "soon", ""),            span("unreadable end", "2026-12-05", "later"),
                                    span("first", "2026-10-15", "2027-01-10")};
        QStringList names;
        for (const Record& r : spans_in(rows, period))
            names << r.value("name");
        QCOMPARE(names, (QStringList{"first", "still going", "ends inside", "unreadable end"}));
    }

    // What the readings were taken with, for the line printed with them.
    void measured_with_data()
    {
        QTest::addColumn<QString>("meter");
        QTest::addColumn<QStringList>("notes");   // one reading each
        QTest::addColumn<QString>("words");
        QTest::newRow("the meter") << "Pet meter 2" << QStringList{"", "after tea"} << "Measured with: Pet meter 2.";
        QTest::newRow("no meter named") << " " << QStringList{""} << "Measured with: a meter not named in the profile.";
        QTest::newRow("a sensor") << "Pet meter 2" << QStringList{"sensor", "sensor"}
                                  << "Measured with: a sensor (imported readings).";
        QTest::newRow("both") << "Pet meter 2" << QStringList{"sensor", ""}
                              << "Measured with: Pet meter 2 and a sensor (imported readings).";
        QTest::newRow("no readings") << "Pet meter 2" << QStringList{} << "";
    }
    void measured_with()
    {
        QFETCH(QString, meter);
        QFETCH(QStringList, notes);
        QFETCH(QString, words);
        QList<Record> readings;
        for (const QString& note : notes)
            readings << Record{{"date", "2026-12-01"}, {"time", "08:00"}, {"value", "5"}, {"note", note}};
        QCOMPARE(report_summary::measured_with(meter, readings), words);
    }
};

int main(int argc, char** argv)
{
    testing::use_uk_clock();
    QCoreApplication app(argc, argv);
    TestReportSummary test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_report_summary.moc"
