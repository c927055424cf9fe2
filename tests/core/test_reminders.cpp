// SPDX-License-Identifier: GPL-3.0-or-later
// Reminders at injection times, worked out on the UK clock: when each one is
// due with each lead, the repeats until the slot is recorded, a sleep that
// spans reminders, the two clock changes, putting one off, and the words.
#include "core/dates.h"
#include "content/dose_texts.h"
#include "core/reminders.h"
#include "core/storage.h"
#include "testing.h"

#include <QtTest>

using namespace reminders;
using injections::DaySlot;
using storage::Profile;

namespace {

Profile dog(const QString& freq, const QString& name = "Pip")
{
    Profile p;
    p.set("name", name);
    p.set("frequency", freq);
    p.set("time_am", "07:30");
    p.set("time_pm", "19:30");
    return p;
}

QDateTime local(const QString& text)
{
    return QDateTime::fromString(text, "yyyy-MM-dd HH:mm");
}

// A log row "yyyy-MM-dd HH:mm slot outcome", as Record the injection saves it.
storage::Record row(const QString& text)
{
    const QStringList p = text.split(' ');
    return storage::Record{{"date", p[0]}, {"time", p[1]}, {"slot", p[2]}, {"units", "4"},
                           {"outcome", p[3]}, {"by", "Sam"}, {"note", ""}};
}

// The program's timer run from `from` to `to`: each reminder shown when it
// falls due, or, when it falls due while the computer sleeps (a "from|to"
// span), when it wakes. The log holds only the rows already recorded at each
// moment. Returns when each reminder was shown.
QStringList run(const Settings& settings, const Profile& profile, const QStringList& rows,
                const QDateTime& from, const QDateTime& to, const QStringList& sleeps = {})
{
    QList<Shown> shown;
    QStringList fired;
    QDateTime t = from;
    for (int guard = 0; guard < 500; ++guard) {
        QList<storage::Record> seen;
        for (const QString& r : rows)
            if (local(r.section(' ', 0, 1)) <= t)
                seen.append(row(r));
        const injections::Log log(profile, seen);
        const auto next = next_reminder(settings, profile, log, shown, t);
        if (!next || next->at > to)
            break;
        QDateTime at = std::max(t, next->at);
        // A record saved before then sets the timer afresh, as the window does.
        std::optional<QDateTime> saved;
        for (const QString& r : rows)
            if (local(r.section(' ', 0, 1)) > t && local(r.section(' ', 0, 1)) <= at)
                saved = std::min(saved.value_or(local(r.section(' ', 0, 1))), local(r.section(' ', 0, 1)));
        if (saved) {
            t = *saved;
            continue;
        }
        for (const QString& s : sleeps)
            if (at >= local(s.section('|', 0, 0)) && at < local(s.section('|', 1, 1)))
                at = local(s.section('|', 1, 1));
        if (at > to)
            break;
        if (at != std::max(t, next->at)) {  // woke later: see what is due then
            t = at;
            continue;
        }
        fired.append(at.toString("MM-dd HH:mm"));
        mark_shown(shown, next->slot, at);
        t = at;
    }
    return fired;
}

Settings with(int lead, bool repeat)
{
    Settings s;
    s.lead_minutes = lead;
    s.repeat = repeat;
    return s;
}

} // namespace

class TestReminders : public QObject {
    Q_OBJECT
private slots:
    void schedule_data();
    void schedule();
    void clock_changes_move_nothing_data();
    void clock_changes_move_nothing();
    void put_off_for_fifteen_minutes();
    void off_means_none();
    void words_data();
    void words();
    void stored_settings_data();
    void stored_settings();
};

void TestReminders::schedule_data()
{
    QTest::addColumn<int>("lead");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<QString>("freq");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("sleeps");
    QTest::addColumn<QStringList>("fired");
    const QString d = "2026-06-10 ";
    QTest::newRow("at the time") << 0 << false << "Twice daily" << QStringList() << d + "06:00"
                                 << d + "12:00" << QStringList() << QStringList{"06-10 07:30"};
    QTest::newRow("5 minutes before") << 5 << false << "Twice daily" << QStringList() << d + "06:00"
                                      << d + "12:00" << QStringList() << QStringList{"06-10 07:25"};
    QTest::newRow("10 minutes before") << 10 << false << "Twice daily" << QStringList() << d + "06:00"
                                       << d + "12:00" << QStringList() << QStringList{"06-10 07:20"};
    QTest::newRow("15 minutes before, both slots")
        << 15 << false << "Twice daily" << QStringList() << d + "06:00" << d + "23:00"
        << QStringList() << QStringList{"06-10 07:15", "06-10 19:15"};
    QTest::newRow("every 15 minutes until recorded")
        << 0 << true << "Twice daily" << QStringList{d + "08:05 morning given"} << d + "06:00"
        << d + "12:00" << QStringList() << QStringList{"06-10 07:30", "06-10 07:45", "06-10 08:00"};
    QTest::newRow("a lead and repeats")
        << 10 << true << "Twice daily" << QStringList{d + "07:40 morning given"} << d + "06:00"
        << d + "12:00" << QStringList() << QStringList{"06-10 07:20", "06-10 07:35"};
    QTest::newRow("a part dose stops it")
        << 0 << true << "Twice daily" << QStringList{d + "07:50 morning part"} << d + "06:00"
        << d + "12:00" << QStringList() << QStringList{"06-10 07:30", "06-10 07:45"};
    QTest::newRow("skipped stops it")
        << 0 << true << "Twice daily" << QStringList{d + "07:31 morning skipped"} << d + "06:00"
        << d + "12:00" << QStringList() << QStringList{"06-10 07:30"};
    QTest::newRow("recorded early: no reminder at all")
        << 0 << true << "Twice daily" << QStringList{d + "07:10 morning given"} << d + "06:00"
        << d + "12:00" << QStringList() << QStringList();
    QTest::newRow("the evening's record leaves the morning's reminder")
        << 0 << false << "Twice daily" << QStringList{"2026-06-09 19:40 evening given"} << d + "06:00"
        << d + "12:00" << QStringList() << QStringList{"06-10 07:30"};
    QTest::newRow("repeats end half way to the next dose")
        << 0 << true << "Twice daily" << QStringList() << d + "12:50" << d + "19:00"
        << QStringList() << QStringList{"06-10 12:50", "06-10 13:05", "06-10 13:20"};
    QTest::newRow("once daily: half a day to repeat in")
        << 0 << true << "Once daily" << QStringList() << "2026-06-10 19:00" << "2026-06-10 23:59"
        << QStringList() << QStringList{"06-10 19:00", "06-10 19:15"};
    QTest::newRow("asleep for hours: once on waking, then every 15 minutes")
        << 0 << true << "Twice daily" << QStringList() << d + "06:00" << d + "11:00"
        << QStringList{d + "07:00|" + d + "10:40"}
        << QStringList{"06-10 10:40", "06-10 10:55"};
    QTest::newRow("asleep for hours without repeats: once on waking")
        << 0 << false << "Twice daily" << QStringList() << d + "06:00" << d + "12:00"
        << QStringList{d + "07:00|" + d + "10:40"} << QStringList{"06-10 10:40"};
    QTest::newRow("asleep past the slot's turn: the next slot's only")
        << 0 << false << "Twice daily" << QStringList() << d + "06:00" << d + "20:00"
        << QStringList{d + "07:00|" + d + "14:00"} << QStringList{"06-10 19:30"};
    QTest::newRow("recorded on another computer while asleep")
        << 0 << false << "Twice daily" << QStringList{d + "07:35 morning given"} << d + "06:00"
        << d + "12:00" << QStringList{d + "07:00|" + d + "09:00"} << QStringList();
}

void TestReminders::schedule()
{
    QFETCH(int, lead);
    QFETCH(bool, repeat);
    QFETCH(QString, freq);
    QFETCH(QStringList, log);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, sleeps);
    QFETCH(QStringList, fired);
    QCOMPARE(run(with(lead, repeat), dog(freq), log, local(from), local(to), sleeps), fired);
}

// The last Sundays of March and October 2026 on the UK clock: the reminder
// still comes at 07:30 as the clock then shows it, after a night an hour
// shorter or longer.
void TestReminders::clock_changes_move_nothing_data()
{
    QTest::addColumn<QString>("evening");
    QTest::addColumn<QString>("morning");
    QTest::addColumn<qint64>("hours");
    QTest::newRow("spring forward") << "2026-03-28 19:31" << "2026-03-29 07:30" << qint64(11);
    QTest::newRow("fall back") << "2026-10-24 19:31" << "2026-10-25 07:30" << qint64(13);
    QTest::newRow("an ordinary night") << "2026-06-09 19:31" << "2026-06-10 07:30" << qint64(12);
}

void TestReminders::clock_changes_move_nothing()
{
    QFETCH(QString, evening);
    QFETCH(QString, morning);
    QFETCH(qint64, hours);
    const QDateTime now = local(evening);
    const QList<Shown> shown = {{DaySlot{now.date(), injections::Slot::Evening, QTime(19, 30)},
                                 local(evening.left(11) + "19:30"), std::nullopt}};
    const auto next = next_reminder(with(0, false), dog("Twice daily"), {}, shown, now);
    QVERIFY(next);
    QCOMPARE(next->at.toString("yyyy-MM-dd HH:mm"), morning);
    QCOMPARE(next->slot.slot, injections::Slot::Morning);
    QCOMPARE(qint64(msecs_until(*next, now)), (hours * 60 - 1) * 60 * 1000);
    // The evening was recorded; the night's only reminder is the morning's.
    QCOMPARE(run(with(0, true), dog("Twice daily"), {evening + " evening given"}, now, local(morning)),
             QStringList{local(morning).toString("MM-dd HH:mm")});
}

// "Remind me in 15 minutes" brings it back once, repeats or not.
void TestReminders::put_off_for_fifteen_minutes()
{
    const Profile p = dog("Twice daily");
    const DaySlot morning{QDate(2026, 6, 10), injections::Slot::Morning, QTime(7, 30)};
    for (const bool repeat : {false, true}) {
        QList<Shown> shown;
        mark_shown(shown, morning, local("2026-06-10 07:30"));
        mark_put_off(shown, morning, local("2026-06-10 07:33"));
        auto next = next_reminder(with(0, repeat), p, {}, shown, local("2026-06-10 07:33"));
        QVERIFY(next);
        QCOMPARE(next->at, local("2026-06-10 07:48"));
        mark_shown(shown, morning, local("2026-06-10 07:48"));
        next = next_reminder(with(0, repeat), p, {}, shown, local("2026-06-10 07:48"));
        QVERIFY(next);
        QCOMPARE(next->at, repeat ? local("2026-06-10 08:03") : local("2026-06-10 19:30"));
    }
}

void TestReminders::off_means_none()
{
    Settings off;
    off.on = false;
    QVERIFY(!next_reminder(off, dog("Twice daily"), {}, {}, local("2026-06-10 07:00")));
    QVERIFY(!next_reminder(Settings(), Profile(), {}, {}, local("2026-06-10 07:00")));
}

void TestReminders::words_data()
{
    QTest::addColumn<QString>("freq");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    QTest::newRow("ten minutes before")
        << "Twice daily" << "Pip" << "morning" << "07:20" << "Pip's morning injection is due at 07:30"
        << "In 10 minutes. Record it in Quillaby once it's given.";
    QTest::newRow("one minute before")
        << "Twice daily" << "Pip" << "evening" << "19:29" << "Pip's evening injection is due at 19:30"
        << "In 1 minute. Record it in Quillaby once it's given.";
    QTest::newRow("at the time, once daily")
        << "Once daily" << "Pip" << "daily" << "07:30" << "Pip's injection is due at 07:30"
        << "Record it in Quillaby once it's given.";
    QTest::newRow("late, no name")
        << "Twice daily" << "  " << "morning" << "08:15" << "Your dog's morning injection was due at 07:30"
        << "Not recorded yet, 45m late. Record it in Quillaby (given, part dose or skipped) and the "
           "reminders stop.";
    QTest::newRow("two hours late, the rule not yet")
        << "Twice daily" << "Pip" << "morning" << "09:30" << "Pip's morning injection was due at 07:30"
        << "Not recorded yet, 2h 0m late. Record it in Quillaby (given, part dose or skipped) and the "
           "reminders stop.";
    QTest::newRow("more than two hours late, with the missed-dose rule")
        << "Twice daily" << "Pip" << "morning" << "09:31" << "Pip's morning injection was due at 07:30"
        << "Not recorded yet, 2h 1m late. Record it in Quillaby (given, part dose or skipped) and the "
           "reminders stop. If it wasn't given, don't give it now without asking your vet.";
}

void TestReminders::words()
{
    QFETCH(QString, freq);
    QFETCH(QString, name);
    QFETCH(QString, slot);
    QFETCH(QString, now);
    QFETCH(QString, summary);
    QFETCH(QString, body);
    const auto s = injections::slot_from_key(slot);
    QVERIFY(s);
    const QTime time = slot == "evening" ? QTime(19, 30) : QTime(7, 30);
    const dose_texts::Words w = dose_texts::reminder_words(dog(freq, name), DaySlot{QDate(2026, 6, 10), *s, time},
                                     local("2026-06-10 " + now));
    QCOMPARE(w.summary, summary);
    QCOMPARE(w.body, body);
}

void TestReminders::stored_settings_data()
{
    QTest::addColumn<QStringList>("stored");  // on, lead, repeat, tray, login; "-" not stored
    QTest::addColumn<QString>("read");        // on lead repeat tray login
    QTest::newRow("nothing stored") << QStringList{"-", "-", "-", "-", "-"} << "1 0 1 1 0";
    QTest::newRow("all changed") << QStringList{"0", "15", "0", "0", "1"} << "0 15 0 0 1";
    QTest::newRow("unreadable keeps the defaults")
        << QStringList{"yes", "7", "", "on", "x"} << "1 0 1 1 0";
}

void TestReminders::stored_settings()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, read);
    testing::AppDir dir;
    const QStringList keys = {KEY_ON, KEY_LEAD, KEY_REPEAT, KEY_TRAY, KEY_AUTOSTART};
    for (int i = 0; i < keys.size(); ++i)
        if (stored[i] != "-")
            storage::set_setting(keys[i], stored[i]);
    const Settings s = read_settings();
    QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(int(s.on))
                 .arg(s.lead_minutes)
                 .arg(int(s.repeat))
                 .arg(int(s.tray))
                 .arg(int(s.autostart)),
             read);
}

int main(int argc, char** argv)
{
    testing::use_uk_clock();
    QCoreApplication app(argc, argv);
    TestReminders t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_reminders.moc"
