// SPDX-License-Identifier: GPL-3.0-or-later
// The next-dose schedule and its wording for the header chip, and the
// part-meal arithmetic on the vet's dose.
#include "core/dosing.h"
#include "core/numbers.h"
#include "core/times.h"

#include <QtTest>

using storage::Profile;

namespace {
Profile profile(const QString& freq, const QString& am, const QString& pm)
{
    Profile p;
    if (!freq.isNull())
        p.set("frequency", freq);
    if (!am.isNull())
        p.set("time_am", am);
    if (!pm.isNull())
        p.set("time_pm", pm);
    return p;
}
QDateTime at(const QString& text)
{
    return QDateTime::fromString(text, "yyyy-MM-dd HH:mm:ss.zzz");
}
} // namespace

class TestDosing : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");  // empty: absent
        QTest::newRow("7:30") << "7:30" << "07:30";
        QTest::newRow("07:30") << "07:30" << "07:30";
        QTest::newRow("blanks") << " 7 : 05 " << "07:05";
        QTest::newRow("midnight") << "00:00" << "00:00";
        QTest::newRow("dot") << "7.30" << "";
        QTest::newRow("no colon") << "0730" << "";
        QTest::newRow("seconds") << "07:30:00" << "";
        QTest::newRow("hour 24") << "24:00" << "";
        QTest::newRow("minute 60") << "7:60" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("letters") << "7h:30" << "";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto t = times::time_of_day(text);
        QCOMPARE(t ? t->toString("HH:mm") : QString(), expected);
    }

    void schedule_data()
    {
        QTest::addColumn<QString>("freq");
        QTest::addColumn<QString>("am");
        QTest::addColumn<QString>("pm");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("chip");
        QTest::newRow("no times") << QString() << QString() << QString() << "2025-03-07 06:00:30.000"
                                  << "Set dose times in My dog";
        QTest::newRow("morning next") << "Twice daily" << "07:30" << "19:30" << "2025-03-07 06:00:30.000"
                                      << "Next dose 07:30  ·  in 1h 29m";
        QTest::newRow("evening next") << "Twice daily" << "07:30" << "19:30" << "2025-03-07 17:25:00.000"
                                      << "Next dose 19:30  ·  in 2h 5m";
        QTest::newRow("after evening") << "Twice daily" << "07:30" << "19:30" << "2025-03-07 21:18:00.000"
                                       << "Next dose tomorrow 07:30  ·  in 10h 12m";
        QTest::newRow("once daily ignores evening")
            << "Once daily" << "07:30" << "19:30" << "2025-03-07 08:00:00.000"
            << "Next dose tomorrow 07:30  ·  in 23h 30m";
        QTest::newRow("once daily, morning unreadable")
            << "Once daily" << "7.30" << "19:30" << "2025-03-07 08:00:00.000"
            << "Next dose 19:30  ·  in 11h 30m";
        QTest::newRow("twice, evening unreadable")
            << "Twice daily" << "07:30" << "junk" << "2025-03-07 08:00:00.000"
            << "Next dose tomorrow 07:30  ·  in 23h 30m";
        QTest::newRow("40 seconds before") << "Twice daily" << "07:30" << "19:30"
                                           << "2025-03-07 07:29:20.000" << "Next dose 07:30  ·  in 0m";
        QTest::newRow("exact moment is past") << "Twice daily" << "07:30" << "19:30"
                                              << "2025-03-07 07:30:00.000"
                                              << "Next dose 19:30  ·  in 12h 0m";
        QTest::newRow("a millisecond before") << "Twice daily" << "07:30" << "19:30"
                                              << "2025-03-07 07:29:59.999" << "Next dose 07:30  ·  in 0m";
        QTest::newRow("midnight is a real dose") << "Once daily" << "00:00" << "19:30"
                                                 << "2025-03-07 23:00:00.000"
                                                 << "Next dose tomorrow 00:00  ·  in 1h 0m";
        QTest::newRow("TWICE in capitals") << "TWICE a day" << "07:30" << "19:30"
                                           << "2025-03-07 08:00:00.000" << "Next dose 19:30  ·  in 11h 30m";
        QTest::newRow("no frequency is once") << QString() << "07:30" << "19:30"
                                              << "2025-03-07 08:00:00.000"
                                              << "Next dose tomorrow 07:30  ·  in 23h 30m";
        QTest::newRow("across a month end") << "Twice daily" << "07:30" << "19:30"
                                            << "2025-02-28 20:00:00.000"
                                            << "Next dose tomorrow 07:30  ·  in 11h 30m";
    }
    void schedule()
    {
        QFETCH(QString, freq);
        QFETCH(QString, am);
        QFETCH(QString, pm);
        QFETCH(QString, now);
        QFETCH(QString, chip);
        const QDateTime moment = at(now);
        QVERIFY(moment.isValid());
        QCOMPARE(dosing::chip_text(profile(freq, am, pm), moment), chip);
    }

    void next_dose_is_a_date_and_time()
    {
        const auto next = dosing::next_dose_dt(profile("Twice daily", "07:30", "19:30"),
                                               at("2025-12-31 20:00:00.000"));
        QVERIFY(next);
        QCOMPARE(next->date(), QDate(2026, 1, 1));
        QCOMPARE(next->time(), QTime(7, 30));
        const auto p = dosing::parts(profile("Twice daily", "07:30", "19:30"),
                                     at("2025-03-07 06:00:30.000"));
        QVERIFY(p);
        QCOMPARE(p->first, QString("07:30"));
        QCOMPARE(p->second, QString("in 1h 29m"));
    }

    void part_meal_dose_data()
    {
        QTest::addColumn<double>("dose");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("share"); // exact, never rounded
        QTest::addColumn<QString>("give"); // down to a half-unit mark; 0: too little
        QTest::addColumn<bool>("rounded_down");

        const struct {
            double dose;
            const char* share[4]; // full, three-quarters, half, a quarter
            const char* give[4];
        } table[] = {
            {4.5, {"4.5", "3.375", "2.25", "1.125"}, {"4.5", "3", "2", "1"}},
            {2.3, {"2.3", "1.725", "1.15", "0.575"}, {"2.3", "1.5", "1", "0.5"}},
            {0.1, {"0.1", "0.075", "0.05", "0.025"}, {"0.1", "0", "0", "0"}},
            {12.25, {"12.25", "9.1875", "6.125", "3.0625"}, {"12.25", "9", "6", "3"}},
            {0.0, {"0", "0", "0", "0"}, {"0", "0", "0", "0"}},
        };
        const double fractions[] = {1.0, 0.75, 0.5, 0.25};
        const char* names[] = {"full", "three-quarters", "half", "a quarter"};
        for (const auto& row : table) {
            for (int i = 0; i < 4; ++i) {
                const bool exact = i == 0 || row.dose == 0.0;
                QTest::addRow("%s, %s", qPrintable(num::general(row.dose)), names[i])
                    << row.dose << fractions[i] << row.share[i] << row.give[i] << !exact;
            }
        }
        // Products that land on a mark are given as they are.
        QTest::newRow("half of 5") << 5.0 << 0.5 << "2.5" << "2.5" << false;
        QTest::newRow("three-quarters of 4") << 4.0 << 0.75 << "3" << "3" << false;
        QTest::newRow("a quarter of 2: half a unit") << 2.0 << 0.25 << "0.5" << "0.5" << false;
        // The share is the exact product (1.975), and the syringe takes 1.5.
        QTest::newRow("a quarter of 7.9") << 7.9 << 0.25 << "1.975" << "1.5" << true;
        QTest::newRow("negative dose") << -2.0 << 0.5 << "0" << "0" << false;
    }

    // The vet's dose is given as set for a full meal; a part is rounded down
    // to what a syringe can measure, never up.
    void part_meal_dose()
    {
        QFETCH(double, dose);
        QFETCH(double, fraction);
        QFETCH(QString, share);
        QFETCH(QString, give);
        QFETCH(bool, rounded_down);
        const dosing::PartMealDose part = dosing::part_meal_dose(dose, fraction);
        QCOMPARE(num::general(part.share), share);
        QCOMPARE(num::general(part.give), give);
        QCOMPARE(part.rounded_down, rounded_down);
        QVERIFY(part.give <= std::max(0.0, dose * fraction) + 1e-9);
    }
};

QTEST_GUILESS_MAIN(TestDosing)
#include "test_dosing.moc"
