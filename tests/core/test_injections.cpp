// SPDX-License-Identifier: GPL-3.0-or-later
// The injection log: which slot an injection belongs to, the state of the day
// the chip and Home show, the guard against a second dose, and the log's
// file. The clock is the UK's, so the two clock changes of 2026 can be tried.
#include "core/dates.h"
#include "core/dose_clock.h"
#include "core/injections.h"
#include "core/reminders.h"
#include "core/storage.h"
#include "testing.h"

#include <QTimeZone>
#include <QtTest>


using namespace injections;
using storage::Profile;
using storage::Record;

namespace {

Profile profile(const QString& freq, const QString& am, const QString& pm)
{
    Profile p;
    p.set("frequency", freq);
    p.set("time_am", am);
    p.set("time_pm", pm);
    return p;
}
Profile twice()
{
    return profile("Twice daily", "07:30", "19:30");
}

// A local moment: "yyyy-MM-dd HH:mm" as the UK clock shows it.
QDateTime local(const QString& text)
{
    return QDateTime::fromString(text, "yyyy-MM-dd HH:mm");
}
// A moment given in UTC, shown on the UK clock (for the hour that comes twice).
QDateTime from_utc(const QString& text)
{
    QDateTime t = QDateTime::fromString(text, "yyyy-MM-dd HH:mm");
    t.setTimeZone(QTimeZone::utc());
    return t.toLocalTime();
}

Record row(const QString& date, const QString& time, const QString& slot,
           const QString& outcome = "given", const QString& units = "4.5",
           const QString& by = "Sam", const QString& note = QString())
{
    return Record{{"date", date}, {"time", time},       {"slot", slot}, {"units", units},
                  {"outcome", outcome}, {"by", by}, {"note", note}};
}

QString slot_text(const std::optional<DaySlot>& s)
{
    return s ? dates::iso(s->day) + " " + slot_key(s->slot) : QString();
}

} // namespace

class TestInjections : public QObject {
    Q_OBJECT
private slots:
    void local_clock_is_the_uk_one()
    {
        // Without it every clock-change row below would pass for the wrong reason.
        QCOMPARE(local("2026-07-01 12:00").offsetFromUtc(), 3600);
        QCOMPARE(local("2026-12-01 12:00").offsetFromUtc(), 0);
    }

    // Which day's slot a record belongs to, and which slot is nearest a moment.
    void slot_table_data()
    {
        QTest::addColumn<QString>("freq");
        QTest::addColumn<QString>("slot");     // the slot recorded; empty: the nearest of any
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("belongs");  // "date slot"
        const QString t = "Twice daily", o = "Once daily";
        QTest::newRow("early morning") << t << "morning" << local("2026-12-21 07:00") << "2026-12-21 morning";
        QTest::newRow("late morning") << t << "morning" << local("2026-12-21 11:45") << "2026-12-21 morning";
        QTest::newRow("evening at 00:20 is the day before's")
            << t << "evening" << local("2026-12-22 00:20") << "2026-12-21 evening";
        QTest::newRow("nearest at 00:20") << t << "" << local("2026-12-22 00:20") << "2026-12-21 evening";
        QTest::newRow("morning given early, just after midnight")
            << t << "morning" << local("2026-12-22 00:20") << "2026-12-22 morning";
        QTest::newRow("exactly halfway goes to the earlier")
            << t << "" << local("2026-12-21 13:30") << "2026-12-21 morning";
        QTest::newRow("a minute past halfway") << t << "" << local("2026-12-21 13:31") << "2026-12-21 evening";
        QTest::newRow("once daily, late on the day") << o << "daily" << local("2026-12-21 19:00") << "2026-12-21 daily";
        QTest::newRow("once daily, nearer the next day")
            << o << "daily" << local("2026-12-21 19:40") << "2026-12-22 daily";
        QTest::newRow("once daily has no evening slot") << o << "evening" << local("2026-12-21 19:00") << "";
        QTest::newRow("a new year") << t << "evening" << local("2027-01-01 00:10") << "2026-12-31 evening";
        // 29 Mar 2026: 01:00 GMT becomes 02:00 BST. 19:30 GMT to 07:30 BST is
        // eleven real hours, so halfway is 02:00 BST.
        QTest::newRow("spring, 00:50 GMT") << t << "" << local("2026-03-29 00:50") << "2026-03-28 evening";
        QTest::newRow("spring, 02:00 BST is halfway")
            << t << "" << local("2026-03-29 02:00") << "2026-03-28 evening";
        QTest::newRow("spring, 02:10 BST") << t << "" << local("2026-03-29 02:10") << "2026-03-29 morning";
        // 25 Oct 2026: 02:00 BST becomes 01:00 GMT. 19:30 BST to 07:30 GMT is
        // thirteen real hours, halfway at 01:00 GMT (the second 01:00).
        QTest::newRow("autumn, the first 01:15 (BST)")
            << t << "" << from_utc("2026-10-25 00:15") << "2026-10-24 evening";
        QTest::newRow("autumn, the second 01:15 (GMT)")
            << t << "" << from_utc("2026-10-25 01:15") << "2026-10-25 morning";
    }
    void slot_table()
    {
        QFETCH(QString, freq);
        QFETCH(QString, slot);
        QFETCH(QDateTime, at);
        QFETCH(QString, belongs);
        QVERIFY(at.isValid());
        const Profile p = profile(freq, "07:30", "19:30");
        const auto found = slot.isEmpty() ? nearest_slot(p, at) : slot_for(p, *slot_from_key(slot), at);
        QCOMPARE(slot_text(found), belongs);
    }

    void day_slots_of_a_profile_data()
    {
        QTest::addColumn<QString>("freq");
        QTest::addColumn<QString>("am");
        QTest::addColumn<QString>("pm");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("twice") << "Twice daily" << "07:30" << "19:30" << QStringList{"morning 07:30", "evening 19:30"};
        QTest::newRow("once, both times stored") << "Once daily" << "07:30" << "19:30" << QStringList{"daily 07:30"};
        QTest::newRow("once, morning unreadable") << "Once daily" << "7.30" << "19:30" << QStringList{"daily 19:30"};
        QTest::newRow("twice, evening unreadable") << "twice" << "07:30" << "" << QStringList{"morning 07:30"};
        QTest::newRow("no times") << "Twice daily" << "" << "" << QStringList{};
    }
    void day_slots_of_a_profile()
    {
        QFETCH(QString, freq);
        QFETCH(QString, am);
        QFETCH(QString, pm);
        QFETCH(QStringList, expected);
        QStringList got;
        for (const SlotTime& s : day_slots(profile(freq, am, pm)))
            got << slot_key(s.slot) + " " + s.time.toString("HH:mm");
        QCOMPARE(got, expected);
    }

    // The chip and the Home card's lines across a day, clock changes included.
    void day_state_data()
    {
        QTest::addColumn<Profile>("prof");
        QTest::addColumn<QList<Record>>("log");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QStringList>("lines");
        const QList<Record> none;
        const QList<Record> morning{row("2026-12-21", "07:34", "morning")};
        const int up = int(ChipKind::Upcoming), late = int(ChipKind::Late), done = int(ChipKind::Recorded);
        QTest::newRow("before the morning")
            << twice() << none << local("2026-12-21 06:00") << up << "Next dose 07:30  ·  in 1h 30m"
            << QStringList{"Morning · 07:30 — not recorded yet", "Evening · 19:30 — not recorded yet"};
        QTest::newRow("at the morning time") << twice() << none << local("2026-12-21 07:30") << late
                                             << "Morning dose due now"
                                             << QStringList{"Morning · 07:30 — due now",
                                                            "Evening · 19:30 — not recorded yet"};
        QTest::newRow("a minute late") << twice() << none << local("2026-12-21 07:31") << late
                                       << "Morning dose not recorded  ·  1m late"
                                       << QStringList{"Morning · 07:30 — not recorded  ·  1m late",
                                                      "Evening · 19:30 — not recorded yet"};
        QTest::newRow("35 minutes late") << twice() << none << local("2026-12-21 08:05") << late
                                         << "Morning dose not recorded  ·  35m late"
                                         << QStringList{"Morning · 07:30 — not recorded  ·  35m late",
                                                        "Evening · 19:30 — not recorded yet"};
        QTest::newRow("given") << twice() << morning << local("2026-12-21 08:05") << done
                               << "Morning dose given 07:34  ·  next 19:30"
                               << QStringList{"Morning · 07:30 — given at 07:34 by Sam, 4.5 units",
                                              "Evening · 19:30 — not recorded yet"};
        QTest::newRow("given early, before its time")
            << twice() << QList<Record>{row("2026-12-21", "07:20", "morning")} << local("2026-12-21 07:25")
            << done << "Morning dose given 07:20  ·  next 19:30"
            << QStringList{"Morning · 07:30 — given at 07:20 by Sam, 4.5 units",
                           "Evening · 19:30 — not recorded yet"};
        QTest::newRow("afternoon, evening next")
            << twice() << morning << local("2026-12-21 17:25") << up << "Next dose 19:30  ·  in 2h 5m"
            << QStringList{"Morning · 07:30 — given at 07:34 by Sam, 4.5 units",
                           "Evening · 19:30 — not recorded yet"};
        QTest::newRow("morning missed, evening next")
            << twice() << none << local("2026-12-21 17:25") << up << "Next dose 19:30  ·  in 2h 5m"
            << QStringList{"Morning · 07:30 — not recorded", "Evening · 19:30 — not recorded yet"};
        QTest::newRow("skipped, with its reason")
            << twice() << QList<Record>{row("2026-12-21", "07:40", "morning", "skipped", "", "Alex", "not eating")}
            << local("2026-12-21 08:00") << done << "Morning dose skipped 07:40  ·  next 19:30"
            << QStringList{"Morning · 07:30 — skipped at 07:40 by Alex: not eating",
                           "Evening · 19:30 — not recorded yet"};
        QTest::newRow("part dose")
            << twice() << QList<Record>{row("2026-12-21", "07:34", "morning", "part", "2", "Sam")}
            << local("2026-12-21 08:00") << done << "Morning part dose given 07:34  ·  next 19:30"
            << QStringList{"Morning · 07:30 — part dose at 07:34 by Sam, 2 units",
                           "Evening · 19:30 — not recorded yet"};
        const QList<Record> both{row("2026-12-21", "07:34", "morning"),
                                 row("2026-12-22", "00:20", "evening", "given", "1", "")};
        QTest::newRow("midnight, evening still the day's")
            << twice() << morning << local("2026-12-22 00:00") << late
            << "Evening dose not recorded  ·  4h 30m late"
            << QStringList{"Morning · 07:30 — given at 07:34 by Sam, 4.5 units",
                           "Evening · 19:30 — not recorded  ·  4h 30m late"};
        QTest::newRow("after midnight, given at 00:20")
            << twice() << both << local("2026-12-22 00:25") << done << "Evening dose given 00:20  ·  next 07:30"
            << QStringList{"Morning · 07:30 — given at 07:34 by Sam, 4.5 units",
                           "Evening · 19:30 — given at 00:20 (who: not said), 1 unit"};
        QTest::newRow("a second dose of a slot is shown as one")
            << twice() << QList<Record>{row("2026-12-21", "07:36", "morning", "given", "4", "Alex"), row("2026-12-21", "07:34", "morning")}
            << local("2026-12-21 08:00") << done << "Morning dose given 07:34  ·  next 19:30"
            << QStringList{"Morning · 07:30 — given at 07:34 by Sam, 4.5 units\nSecond dose given at 07:36 by Alex, 4 units",
                           "Evening · 19:30 — not recorded yet"};
        QTest::newRow("skipped, then given after all")
            << twice() << QList<Record>{row("2026-12-21", "07:35", "morning", "skipped", "", "Sam", "not eating\nate later"),
                                        row("2026-12-21", "08:10", "morning", "given", "4.5", "Alex")}
            << local("2026-12-21 08:20") << done << "Morning dose given 08:10  ·  next 19:30"
            << QStringList{"Morning · 07:30 — given at 08:10 by Alex, 4.5 units\nAlso skipped at 07:35 by Sam: not eating — ate later",
                           "Evening · 19:30 — not recorded yet"};
        const Profile once = profile("Once daily", "07:30", "19:30");
        QTest::newRow("once daily, given")
            << once << QList<Record>{row("2026-12-21", "07:34", "daily")} << local("2026-12-21 09:00") << done
            << "Daily dose given 07:34  ·  next tomorrow 07:30"
            << QStringList{"Daily · 07:30 — given at 07:34 by Sam, 4.5 units"};
        QTest::newRow("once daily, evening is tomorrow's dose day")
            << once << QList<Record>{row("2026-12-21", "07:34", "daily")} << local("2026-12-21 20:00") << up
            << "Next dose tomorrow 07:30  ·  in 11h 30m" << QStringList{"Daily · 07:30 — not recorded yet"};
        // The clock changes: slot times stay on the wall clock, durations are real.
        QTest::newRow("spring, 00:30 GMT to 07:30 BST is six hours")
            << once << none << local("2026-03-29 00:30") << up << "Next dose 07:30  ·  in 6h 0m"
            << QStringList{"Daily · 07:30 — not recorded yet"};
        QTest::newRow("autumn, 00:30 BST to 07:30 GMT is eight hours")
            << once << none << local("2026-10-25 00:30") << up << "Next dose 07:30  ·  in 8h 0m"
            << QStringList{"Daily · 07:30 — not recorded yet"};
        QTest::newRow("spring, late across the change")
            << profile("Once daily", "00:30", "") << none << local("2026-03-29 03:00") << late
            << "Daily dose not recorded  ·  1h 30m late"
            << QStringList{"Daily · 00:30 — not recorded  ·  1h 30m late"};
        QTest::newRow("autumn, given at 01:15 (BST), the day before's evening")
            << twice() << QList<Record>{row("2026-10-25", "01:15", "evening")} << from_utc("2026-10-25 00:20")
            << done << "Evening dose given 01:15  ·  next 07:30"
            << QStringList{"Morning · 07:30 — not recorded", "Evening · 19:30 — given at 01:15 by Sam, 4.5 units"};
        QTest::newRow("autumn, the second 01:20 (GMT) is nearer the morning")
            << twice() << QList<Record>{row("2026-10-25", "01:15", "evening")} << from_utc("2026-10-25 01:20")
            << up << "Next dose 07:30  ·  in 6h 10m"
            << QStringList{"Morning · 07:30 — not recorded yet", "Evening · 19:30 — not recorded yet"};
        QTest::newRow("no dose times") << profile("Twice daily", "", "") << none << local("2026-12-21 08:00")
                                       << int(ChipKind::NoTimes) << "Set dose times in My dog" << QStringList{};
    }
    void day_state()
    {
        QFETCH(Profile, prof);
        QFETCH(QList<Record>, log);
        QFETCH(QDateTime, now);
        QFETCH(int, kind);
        QFETCH(QString, chip);
        QFETCH(QStringList, lines);
        QVERIFY(now.isValid());
        const DayState s = injections::day_state(prof, Log(prof, log), now);
        QCOMPARE(s.chip, chip);
        QCOMPARE(int(s.kind), kind);
        QStringList got;
        for (const SlotState& e : s.entries)
            got << slot_line(e, now);
        QCOMPARE(got, lines);
    }

    // The guard: what stops a "given" or "part" record, and the record that does.
    void guard_data()
    {
        QTest::addColumn<Profile>("prof");
        QTest::addColumn<QList<Record>>("log");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<int>("replacing");   // index into log, or -1
        QTest::addColumn<QString>("stopped_by");  // its time, empty when allowed
        const QList<Record> morning{row("2026-12-21", "07:34", "morning")};
        QTest::newRow("same slot again") << twice() << morning << "morning" << "given"
                                         << local("2026-12-21 09:00") << -1 << "07:34";
        QTest::newRow("a part dose on a given slot")
            << twice() << morning << "morning" << "part" << local("2026-12-21 08:00") << -1 << "07:34";
        QTest::newRow("too soon for the evening, 4h 26m after")
            << twice() << morning << "evening" << "given" << local("2026-12-21 12:00") << -1 << "07:34";
        QTest::newRow("evening 5h 59m after") << twice() << morning << "evening" << "given"
                                              << local("2026-12-21 13:33") << -1 << "07:34";
        QTest::newRow("evening 6h after is allowed") << twice() << morning << "evening" << "given"
                                                     << local("2026-12-21 13:34") << -1 << "";
        QTest::newRow("evening on time") << twice() << morning << "evening" << "given"
                                         << local("2026-12-21 19:30") << -1 << "";
        QTest::newRow("a skip is never stopped") << twice() << morning << "morning" << "skipped"
                                                 << local("2026-12-21 08:00") << -1 << "";
        QTest::newRow("a skipped slot can still be given")
            << twice() << QList<Record>{row("2026-12-21", "07:40", "morning", "skipped", "")} << "morning"
            << "given" << local("2026-12-21 08:30") << -1 << "";
        QTest::newRow("changing the slot's own record") << twice() << morning << "morning" << "given"
                                                        << local("2026-12-21 07:40") << 0 << "";
        QTest::newRow("changing one record of two alike still meets the other")
            << twice() << (morning + morning) << "morning" << "given" << local("2026-12-21 07:40") << 0
            << "07:34";
        QTest::newRow("after midnight, the evening given at 23:50")
            << twice() << QList<Record>{row("2026-12-21", "23:50", "evening")} << "morning" << "given"
            << local("2026-12-22 04:00") << -1 << "23:50";
        QTest::newRow("yesterday's evening is another slot")
            << twice() << QList<Record>{row("2026-12-20", "19:30", "evening")} << "evening" << "given"
            << local("2026-12-21 19:30") << -1 << "";
        const Profile once = profile("Once daily", "07:30", "19:30");
        QTest::newRow("once daily, 11h 59m after")
            << once << QList<Record>{row("2026-12-21", "07:30", "daily")} << "daily" << "given"
            << local("2026-12-21 19:29") << -1 << "07:30";
        QTest::newRow("once daily, the next morning")
            << once << QList<Record>{row("2026-12-21", "07:30", "daily")} << "daily" << "given"
            << local("2026-12-22 07:00") << -1 << "";
        // Uneven times: half of the shorter gap (08:00 to 18:00 is ten hours).
        QTest::newRow("uneven times, 4h 59m")
            << profile("Twice daily", "08:00", "18:00") << QList<Record>{row("2026-12-21", "08:00", "morning")}
            << "evening" << "given" << local("2026-12-21 12:59") << -1 << "08:00";
        // Real time: 23:30 BST on 24 Oct to 04:20 GMT is 5h 50m.
        QTest::newRow("autumn, too soon in real time")
            << twice() << QList<Record>{row("2026-10-24", "23:30", "evening")} << "morning" << "given"
            << local("2026-10-25 04:20") << -1 << "23:30";
    }
    void guard()
    {
        QFETCH(Profile, prof);
        QFETCH(QList<Record>, log);
        QFETCH(QString, slot);
        QFETCH(QString, outcome);
        QFETCH(QDateTime, at);
        QFETCH(int, replacing);
        QFETCH(QString, stopped_by);
        const auto s = slot_for(prof, *slot_from_key(slot), at);
        QVERIFY(s);
        const std::optional<Record> replaced =
            replacing >= 0 ? std::optional<Record>(log.at(replacing)) : std::nullopt;
        const auto stop = second_dose(prof, Log(prof, log), *s, *outcome_from_key(outcome), at, replaced);
        QCOMPARE(stop ? stop->time.toString("HH:mm") : QString(), stopped_by);
    }

    void warning_text()
    {
        const QList<Injection> log = readable({row("2026-12-21", "07:34", "morning"),
                                               row("2026-12-20", "19:30", "evening", "part", "1", "")});
        QCOMPARE(second_dose_warning(log.at(0), QDate(2026, 12, 21)),
                 QString("Already given today at 07:34 by Sam (4.5 units). Giving insulin twice can "
                         "cause a dangerous low. If you're not sure, don't inject — phone your vet."));
        QVERIFY(second_dose_warning(log.at(1), QDate(2026, 12, 21))
                    .startsWith("Already given yesterday at 19:30 (1 unit). Giving"));
        QVERIFY(second_dose_warning(log.at(1), QDate(2026, 12, 23)).startsWith("Already given on 20 Dec at 19:30"));
    }

    // The dose clock: a wall-clock time on its day as a real moment. The
    // hour the spring day skips is read forward (01:30 is due at 02:30 BST);
    // the hour the autumn day has twice is its first.
    void dose_clock_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("utc");
        QTest::newRow("winter") << QDate(2026, 12, 21) << QTime(7, 30) << "2026-12-21 07:30";
        QTest::newRow("summer") << QDate(2026, 7, 1) << QTime(7, 30) << "2026-07-01 06:30";
        QTest::newRow("spring, before the gap") << QDate(2026, 3, 29) << QTime(0, 59) << "2026-03-29 00:59";
        QTest::newRow("spring, in the gap") << QDate(2026, 3, 29) << QTime(1, 30) << "2026-03-29 01:30";
        QTest::newRow("spring, after the gap") << QDate(2026, 3, 29) << QTime(2, 0) << "2026-03-29 01:00";
        QTest::newRow("autumn, the first 01:30") << QDate(2026, 10, 25) << QTime(1, 30) << "2026-10-25 00:30";
        QTest::newRow("autumn, after the overlap") << QDate(2026, 10, 25) << QTime(2, 0) << "2026-10-25 02:00";
        QTest::newRow("a dose at 23:59") << QDate(2026, 3, 28) << QTime(23, 59) << "2026-03-28 23:59";
    }
    void dose_clock()
    {
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        QFETCH(QString, utc);
        const QDateTime at = dose_clock::at(day, time);
        QCOMPARE(at.toUTC().toString("yyyy-MM-dd HH:mm"), utc);
        QCOMPARE(dose_clock::ms_at(day, time), at.toMSecsSinceEpoch());
        QCOMPARE(dose_clock::from_ms(at.toMSecsSinceEpoch()), at);
    }

    // A dose at 01:30 on the days around the spring change files under the
    // day it was given, and the reminder from the Saturday evening is for the
    // Sunday's dose, due at 02:30 BST.
    void a_dose_in_the_spring_gap()
    {
        const Profile p = profile("Once daily", "01:30", "");
        QCOMPARE(slot_text(slot_for(p, Slot::Daily, local("2026-03-28 01:35"))), QString("2026-03-28 daily"));
        QCOMPARE(slot_text(slot_for(p, Slot::Daily, local("2026-03-30 01:35"))), QString("2026-03-30 daily"));
        QCOMPARE(slot_text(slot_for(p, Slot::Daily, local("2026-03-29 02:35"))), QString("2026-03-29 daily"));
        const auto next = slot_after(p, local("2026-03-28 22:00"));
        QCOMPARE(slot_text(next), QString("2026-03-29 daily"));
        QCOMPARE(next->due().toUTC().toString("HH:mm"), QString("01:30"));
        const Log log(p, QList<Record>{row("2026-03-28", "01:35", "daily"), row("2026-03-30", "01:35", "daily")});
        QCOMPARE(log.records_of({QDate(2026, 3, 29), Slot::Daily, QTime(1, 30)}).size(), 0);
        QCOMPARE(log.records_of({QDate(2026, 3, 28), Slot::Daily, QTime(1, 30)}).size(), 1);
    }

    // The doses a record can be for: the one nearest now first, then every
    // other of the last 36 hours; a typed time is read on the chosen dose's day.
    void recordable_slots_and_typed_times_data()
    {
        QTest::addColumn<Profile>("prof");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QTime>("typed");
        QTest::addColumn<QString>("moment");
        const Profile once = profile("Once daily", "08:00", "");
        QTest::newRow("once daily at 20:30: tomorrow's is nearest, this morning's can be recorded")
            << once << local("2026-12-21 20:30") << QStringList{"2026-12-22 daily", "2026-12-21 daily"} << 1
            << QTime(8, 10) << "2026-12-21 08:10";
        QTest::newRow("twice daily, yesterday's evening")
            << twice() << local("2026-12-21 09:00")
            << QStringList{"2026-12-21 morning", "2026-12-20 evening", "2026-12-20 morning"} << 1
            << QTime(19, 40) << "2026-12-20 19:40";
        QTest::newRow("an evening dose recorded at 00:20 is the next day's 00:20")
            << twice() << local("2026-12-22 00:25")
            << QStringList{"2026-12-21 evening", "2026-12-21 morning", "2026-12-20 evening"} << 0
            << QTime(0, 20) << "2026-12-22 00:20";
        QTest::newRow("a dose at 23:59 given at 00:05")
            << profile("Twice daily", "11:59", "23:59") << local("2026-12-22 00:10")
            << QStringList{"2026-12-21 evening", "2026-12-21 morning", "2026-12-20 evening"} << 0
            << QTime(0, 5) << "2026-12-22 00:05";
    }
    void recordable_slots_and_typed_times()
    {
        QFETCH(Profile, prof);
        QFETCH(QDateTime, now);
        QFETCH(QStringList, choices);
        QFETCH(int, chosen);
        QFETCH(QTime, typed);
        QFETCH(QString, moment);
        const QList<DaySlot> got = recordable_slots(prof, now);
        QStringList names;
        for (const DaySlot& s : got)
            names << slot_text(s);
        QCOMPARE(names, choices);
        QCOMPARE(moment_for(got.at(chosen), typed).toString("yyyy-MM-dd HH:mm"), moment);
    }

    // Two records for one slot stay two: the first dose is the slot's record,
    // the second is shown and counted as a second dose; a skip keeps its
    // reason and its note.
    void second_doses_and_skip_notes()
    {
        const Profile p = twice();
        const Log log(p, QList<Record>{row("2026-12-21", "21:12", "evening", "given", "4.5", "Tom"),
                                      row("2026-12-21", "19:34", "evening", "given", "4.5", "Mrs Patel"),
                                      row("2026-12-21", "07:40", "morning", "skipped", "", "Sam",
                                          note_column(Outcome::Skipped, "not eating", "vomited at 07:00"))});
        const QDateTime now = local("2026-12-21 21:00");
        const QList<DayLog> days = log_days(p, log, QDate(2026, 12, 21), QDate(2026, 12, 21), now);
        QCOMPARE(days.size(), 1);
        QCOMPARE(report_entry(days[0].entries[0]),
                 QString("Morning: skipped 07:40, Sam — not eating (note: vomited at 07:00)"));
        QCOMPARE(report_entry(days[0].entries[1]),
                 QString("Evening: given 19:34, 4.5 units, Mrs Patel; second dose given 21:12 (1 h 42 m after the "
                         "time), 4.5 units, Tom"));
        QCOMPARE(tally_text(days), QString("1 given, 0 part doses, 1 skipped, 0 not recorded, 1 second dose"));
        const SlotState evening = slot_state(log, days[0].entries[1].slot, now);
        QCOMPARE(already_recorded(evening), QString("The evening dose was recorded at 19:34 by Mrs Patel."));
        QCOMPARE(correction_title(evening.more.first()), QString("Change the record of 21:12 by Tom"));
        // The guard sees both.
        QVERIFY(second_dose(p, log, evening.slot, Outcome::Given, local("2026-12-21 21:30"), std::nullopt));
        // Early by half an hour or more says so too; a few minutes either way says nothing.
        const Log early(p, QList<Record>{row("2026-12-21", "06:55", "morning")});
        QCOMPARE(report_entry(slot_state(early, {QDate(2026, 12, 21), Slot::Morning, QTime(7, 30)}, now)),
                 QString("Morning: given 06:55 (35 m before the time), 4.5 units, Sam"));
        // A note stored before skips kept one is all reason.
        const QList<Injection> old = readable({row("2026-12-20", "07:40", "morning", "skipped", "", "Sam", "not eating")});
        QCOMPARE(old.first().reason, QString("not eating"));
        QCOMPARE(old.first().note, QString());
    }

    // "Next dose due": the dose due now or overdue first, the next under it.
    void next_dose_card_data()
    {
        QTest::addColumn<QList<Record>>("log");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sub");
        const QList<Record> none;
        QTest::newRow("before the evening") << none << local("2026-12-21 17:25") << "19:30" << "in 2h 5m";
        QTest::newRow("at the due minute") << none << local("2026-12-21 19:30") << "Evening 19:30 — due now"
                                           << "Then tomorrow 07:30  ·  in 12h 0m";
        QTest::newRow("25 minutes late") << none << local("2026-12-21 19:55")
                                         << "Evening 19:30 — 25 min late, not recorded"
                                         << "Then tomorrow 07:30  ·  in 11h 35m";
        QTest::newRow("an hour and a half late") << none << local("2026-12-21 21:02")
                                                 << "Evening 19:30 — 1 h 32 min late, not recorded"
                                                 << "Then tomorrow 07:30  ·  in 10h 28m";
        QTest::newRow("recorded") << QList<Record>{row("2026-12-21", "19:31", "evening")}
                                  << local("2026-12-21 19:35") << "tomorrow 07:30" << "in 11h 55m";
    }
    void next_dose_card()
    {
        QFETCH(QList<Record>, log);
        QFETCH(QDateTime, now);
        QFETCH(QString, value);
        QFETCH(QString, sub);
        const auto card = next_dose(twice(), Log(twice(), log), now);
        QVERIFY(card);
        QCOMPARE(card->value, value);
        QCOMPARE(card->sub, sub);
        QCOMPARE(card->late, value.contains(QString::fromUtf8("—")));
    }

    // The log kept between reads is read again whenever the file changes:
    // a save, or an edit by hand that keeps the file's size.
    void the_kept_log_follows_the_file()
    {
        testing::AppDir dir;
        const Profile p = twice();
        QVERIFY(stored_log(p)->isEmpty());
        storage::save_injection(row("2026-12-21", "07:34", "morning"));
        {
            // Settled an hour ago, it is read once and kept.
            QFile f(dir.file(storage::INJECTIONS_FILE));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        const auto first = stored_log(p);
        QCOMPARE(first->rows().size(), 1);
        QCOMPARE(stored_log(p).get(), first.get());  // unchanged: the same read
        QByteArray bytes = dir.read(storage::INJECTIONS_FILE);
        bytes.replace("07:34", "07:36");
        dir.write(storage::INJECTIONS_FILE, bytes);
        QCOMPARE(stored_log(p)->rows().first().time, QTime(7, 36));
        // New dose times place the rows afresh.
        QCOMPARE(stored_log(profile("Once daily", "07:30", ""))->slot_of(0)->slot, Slot::Morning);
    }

    // The dose day read from the log's recent rows only gives what the
    // whole log gives, however the file was kept: out of date order, edited
    // by hand, with a note that looks like a row. Ten weeks of older doses
    // stand before the four days the dose day reads.
    void the_dose_day_reads_as_the_whole_log_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("evening");  // Home's evening line at 20:00
        QTest::addColumn<int>("rows");         // rows the dose day read
        const QByteArray head = "date,time,slot,units,outcome,by,note\r\n";
        QByteArray old;
        for (QDate d(2026, 10, 1); d <= QDate(2026, 12, 17); d = d.addDays(1))
            old += dates::iso(d).toUtf8() + ",07:31,morning,4.5,given,Sam,\r\n" + dates::iso(d).toUtf8()
                + ",19:32,evening,4.5,given,Alex,\r\n";
        const QByteArray yesterday = "2026-12-20,07:33,morning,4.5,given,Sam,\r\n"
                                     "2026-12-20,19:35,evening,4.5,given,Alex,\r\n";
        const QByteArray morning = "2026-12-21,07:34,morning,4.5,given,Sam,\r\n";
        const QByteArray tonight = "2026-12-21,19:34,evening,4.5,given,Mrs Patel,\r\n";
        const QString given = "Evening · 19:30 — given at 19:34 by Mrs Patel, 4.5 units";
        const QString missing = "Evening · 19:30 — not recorded  ·  30m late";
        QTest::newRow("in date order") << head + old + yesterday + morning + tonight << given << 4;
        QByteArray reversed;
        for (const QByteArray& line : (old + yesterday + morning + tonight).split('\n'))
            if (!line.isEmpty())
                reversed.prepend(line + '\n');
        QTest::newRow("newest first") << head + reversed << given << 4;
        QTest::newRow("tonight's dose typed in at the top") << head + tonight + old + yesterday + morning << given << 4;
        QTest::newRow("yesterday's evening recorded after this morning")
            << head + old + "2026-12-20,07:33,morning,4.5,given,Sam,\r\n" + morning
                   + "2026-12-20,19:35,evening,4.5,given,Alex,\r\n" + tonight
            << given << 4;
        QTest::newRow("dates quoted and padded")
            << head + old + yesterday + " 2026-12-21 ,07:34,morning,4.5,given,Sam,\r\n"
                   + "\"2026-12-21\",19:34,evening,4.5,given,Mrs Patel,\r\n"
            << given << 4;
        QByteArray turned = "time,slot,units,outcome,by,note,date\r\n";
        for (const QByteArray& line : (old + yesterday + morning + tonight).split('\n'))
            if (line.size() > 11)
                turned += line.mid(11, line.size() - 12) + ',' + line.left(10) + "\r\n";
        QTest::newRow("columns in another order") << turned << given << 4;
        QTest::newRow("a note with a line like tonight's row")
            << head + old + "2026-12-20,07:33,morning,,skipped,Sam,\"vomited\r\n" + tonight.trimmed() + "\"\r\n"
                   + morning
            << missing << 2;
        QTest::newRow("a byte-order mark, line feeds and blank lines")
            << "\xEF\xBB\xBF" + QByteArray(head + old + "\r\n" + yesterday + morning + "\r\n\r\n" + tonight).replace("\r\n", "\n")
            << given << 4;
        QTest::newRow("tomorrow's dose typed in by mistake")
            << head + old + yesterday + morning + "2026-12-22,07:31,morning,4.5,given,Sam,\r\n" << missing << 4;
    }
    void the_dose_day_reads_as_the_whole_log()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, evening);
        QFETCH(int, rows);
        testing::AppDir dir;
        dir.write(storage::INJECTIONS_FILE, file);
        const Profile p = twice();
        const QDateTime now = local("2026-12-21 20:00");
        // Read first, while no whole log is kept to serve it.
        const auto near = log_near(p, now);
        const auto whole = stored_log(p);
        QCOMPARE(near->rows().size(), rows);
        QVERIFY(whole->rows().size() > 150);

        const DayState day = injections::day_state(p, *near, now), all = injections::day_state(p, *whole, now);
        QCOMPARE(day.chip, all.chip);
        QCOMPARE(day.entries.size(), 2);
        QCOMPARE(slot_line(day.entries.at(1), now), evening);
        for (qsizetype i = 0; i < day.entries.size(); ++i)
            QCOMPARE(slot_line(day.entries.at(i), now), slot_line(all.entries.at(i), now));
        QCOMPARE(next_dose(p, *near, now)->value, next_dose(p, *whole, now)->value);
        const auto remind = reminders::next_reminder({}, p, *near, {}, now);
        const auto remind_all = reminders::next_reminder({}, p, *whole, {}, now);
        QVERIFY(remind && remind_all);
        QCOMPARE(slot_text(remind->slot), slot_text(remind_all->slot));
        QCOMPARE(remind->at, remind_all->at);
    }

    // The dose day's rows are kept between reads as the whole log is, and
    // read again when the file is changed by hand, whatever its time.
    void the_dose_day_follows_a_hand_edit()
    {
        testing::AppDir dir;
        const Profile p = twice();
        const QDateTime now = local("2026-12-21 20:00");
        const QByteArray head = "date,time,slot,units,outcome,by,note\r\n";
        const QByteArray morning = "2026-12-21,07:34,morning,4.5,given,Sam,\r\n";
        const auto settle = [&] {
            QFile f(dir.file(storage::INJECTIONS_FILE));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        };
        dir.write(storage::INJECTIONS_FILE, head + "2026-11-02,19:31,evening,4.5,given,Alex,\r\n" + morning);
        settle();
        const auto first = log_near(p, now);
        QCOMPARE(first->rows().size(), 1);
        QCOMPARE(log_near(p, now).get(), first.get());  // unchanged: the same read
        QVERIFY(!record_for(*first, {QDate(2026, 12, 21), Slot::Evening, QTime(19, 30)}));
        // Tonight's dose typed in above the old one, the file's time put back.
        dir.write(storage::INJECTIONS_FILE,
                  head + "2026-12-21,19:34,evening,4.5,given,Mrs Patel,\r\n" + "2026-11-02,19:31,evening,4.5,given,Alex,\r\n" + morning);
        settle();
        const auto edited = log_near(p, now);
        QCOMPARE(edited->rows().size(), 2);
        QCOMPARE(record_for(*edited, {QDate(2026, 12, 21), Slot::Evening, QTime(19, 30)})->by, QString("Mrs Patel"));
        // A whole log read since serves the dose day as it is.
        const auto whole = stored_log(p);
        QCOMPARE(whole->rows().size(), 3);
        QCOMPARE(log_near(p, now).get(), whole.get());
    }

    void minute_ticks_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("ms");
        QTest::newRow("mid-minute") << QDateTime(QDate(2026, 12, 21), QTime(9, 15, 47, 250)) << 12750;
        QTest::newRow("on the minute") << QDateTime(QDate(2026, 12, 21), QTime(9, 15)) << 60000;
        QTest::newRow("last millisecond") << QDateTime(QDate(2026, 12, 21), QTime(23, 59, 59, 999)) << 1;
    }
    void minute_ticks()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, ms);
        QCOMPARE(msecs_to_next_minute(now), ms);
    }

    // ---- The file ----------------------------------------------------------------

    void saves_rows_and_replaces_a_changed_one()
    {
        testing::AppDir dir;
        QVERIFY(storage::load_injections().isEmpty());  // no file yet: no injections
        QVERIFY(!dir.exists(storage::INJECTIONS_FILE));
        const Record first = row("2026-12-21", "07:34", "morning", "given", "4.5", "Sam", "left scruff, \"fine\"");
        storage::save_injection(first);
        storage::save_injection(row("2026-12-21", "19:31", "evening"));
        QCOMPARE(dir.read(storage::INJECTIONS_FILE),
                 QByteArray("date,time,slot,units,outcome,by,note\r\n"
                            "2026-12-21,07:34,morning,4.5,given,Sam,\"left scruff, \"\"fine\"\"\"\r\n"
                            "2026-12-21,19:31,evening,4.5,given,Sam,\r\n"));
        storage::save_injection(row("2026-12-21", "07:36", "morning", "part", "3", "Alex"), first);
        const QList<Record> rows = storage::load_injections();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value("time"), QString("19:31"));
        QCOMPARE(rows.at(1).value("by"), QString("Alex"));
    }

    // Each row's fields read from the file's bytes as their texts read: white
    // space trimmed whatever its kind, a value like the row before's shared
    // and one that differs read afresh, an absent field as an empty one.
    void log_fields_read_from_the_file()
    {
        testing::AppDir dir;
        dir.write(storage::INJECTIONS_FILE,
                  "date,time,slot,units,outcome,by,note\r\n"
                  "2026-12-20,07:30,morning,4.5,given,Sam,\r\n"
                  "2026-12-20,19:30,evening,4.5,given,Tom,\r\n"
                  "2026-12-21,07:30,morning, 4 ,given,Alex,first\r\n"
                  "2026-12-21,19:30,evening,4,given,Alex,first\r\n"
                  "2026-12-22,07:30,morning,4,given,\xC2\xA0Mrs Patel\xC2\xA0,\"two\r\nlines\"\r\n"
                  "2026-12-22,19:30,evening,4,skipped,Sam,\"not eating\nvomited \"\r\n"
                  "2026-12-23,07:30,morning,4,given\r\n"
                  "2026-12-23,19:30,evening,4,given,,\r\n"
                  "\xE3\x80\x80" "2026-12-24,7:31,MORNING,4,given,J\xC3\xB6rg,\r\n"
                  "2026-12-24,19:30,evening,4,given,J\xC3\xB6rg,first\r\n"
                  "2026-12-25,07:3\xC3\xA9,morning,4,given,Sam,\r\n");
        QStringList read;
        for (const Injection& i : readable(storage::load_injections()))
            read << QStringList{dates::iso(i.date), i.time.toString("HH:mm"), slot_key(i.slot),
                                outcome_key(i.outcome), i.units, i.by, i.reason, i.note}
                        .join('|');
        QCOMPARE(read, (QStringList{
                           "2026-12-20|07:30|morning|given|4.5|Sam||",
                           "2026-12-20|19:30|evening|given|4.5|Tom||",
                           "2026-12-21|07:30|morning|given|4|Alex||first",
                           "2026-12-21|19:30|evening|given|4|Alex||first",
                           "2026-12-22|07:30|morning|given|4|Mrs Patel||two\r\nlines",
                           "2026-12-22|19:30|evening|skipped|4|Sam|not eating|vomited",
                           "2026-12-23|07:30|morning|given|4|||",
                           "2026-12-23|19:30|evening|given|4|||",
                           "2026-12-24|07:31|morning|given|4|J\u00f6rg||",
                           "2026-12-24|19:30|evening|given|4|J\u00f6rg||first",
                       }));
    }

    // A file edited by hand: rows the program can't read are left out of the
    // day but kept by a rewrite, and so is a column the owner added.
    void hand_edited_file_is_kept()
    {
        testing::AppDir dir;
        dir.write(storage::INJECTIONS_FILE, "date,time,slot,units,outcome,by,note,checked\r\n"
                                            "21/12/2026,07:34,morning,4.5,given,Sam,,yes\r\n"
                                            "2026-12-21,7:35,Morning,4,GIVEN,Sam,,\r\n"
                                            "2026-12-21,07:40,brunch,4,given,Sam,,\r\n");
        const QList<Injection> log = readable(storage::load_injections());
        QCOMPARE(log.size(), 1);  // "7:35", "Morning" and "GIVEN" read; the others don't
        QCOMPARE(log.first().time, QTime(7, 35));
        storage::save_injection(row("2026-12-21", "19:30", "evening"));
        QCOMPARE(dir.read(storage::INJECTIONS_FILE),
                 QByteArray("date,time,slot,units,outcome,by,note,checked\r\n"
                            "21/12/2026,07:34,morning,4.5,given,Sam,,yes\r\n"
                            "2026-12-21,7:35,Morning,4,GIVEN,Sam,,\r\n"
                            "2026-12-21,07:40,brunch,4,given,Sam,,\r\n"
                            "2026-12-21,19:30,evening,4.5,given,Sam,,\r\n"));
    }

    void unreadable_file_is_refused_and_left_alone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("semicolons") << QByteArray("date;time;slot;units;outcome;by;note\r\n2026-12-21;07:34;morning;4,5;given;Sam;\r\n")
                                    << "doesn't name the columns";
        QTest::newRow("a decimal comma") << QByteArray("date,time,slot,units,outcome,by,note\r\n2026-12-21,07:34,morning,4,5,given,Sam,\r\n")
                                         << "holds more values";
        QTest::newRow("not UTF-8") << QByteArray("date,time,slot,units,outcome,by,note\r\n2026-12-21,07:34,morning,4,given,J\xf6rg,\r\n")
                                   << "UTF-8";
    }
    void unreadable_file_is_refused_and_left_alone()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        testing::AppDir dir;
        dir.write(storage::INJECTIONS_FILE, bytes);
        try {
            storage::save_injection(row("2026-12-21", "19:30", "evening"));
            QFAIL("the save was accepted");
        } catch (const storage::StorageError& e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
            QVERIFY2(e.message().contains(storage::INJECTIONS_FILE), qPrintable(e.message()));
        }
        QCOMPARE(dir.read(storage::INJECTIONS_FILE), bytes);
    }
};

int main(int argc, char** argv)
{
    testing::use_uk_clock();
    QCoreApplication app(argc, argv);
    TestInjections test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_injections.moc"
