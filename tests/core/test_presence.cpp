// SPDX-License-Identifier: GPL-3.0-or-later
// Which computers have the records open: the heartbeat written and read back
// (a damaged or half-synced one left out, this computer's own never read as
// another's), its age in words, the window's line, this copy's own heartbeat
// as the program keeps it, and the guard's two warnings from what the other
// computers say, on a pinned UK clock (midnight and both clock changes).
#include "core/injections.h"
#include "core/present.h"
#include "core/sync/layout.h"
#include "core/sync/presence.h"
#include "testing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using shared_care::Heartbeat;
using shared_care::Recording;
using shared_care::Seen;

namespace {

// Ids pick the folder each computer writes to, and OWN is the one the reader is told to leave out.
// The tests expect the laptop ahead of the kitchen in the list: that is the order of these ids (aa
// before bb), not of the names, where "kitchen" would come before "laptop-A". Changing an id can
// therefore break the checks that use first() and last().
const QString OWN = QStringLiteral("0000000000000001");
const QString LAPTOP = QStringLiteral("00000000000000aa");
const QString KITCHEN = QStringLiteral("00000000000000bb");

// The text must end in Z, as every call here does. Without a zone Qt reads ISO text as local time,
// and toUTC() would then shift it by an hour in summer.
QDateTime utc(const QString& text)
{
    return QDateTime::fromString(text, Qt::ISODate).toUTC();
}

// Puts the bytes on disk as they are, without going through write_heartbeat, so that a test can
// store a file the program itself would not write. The folder is made first because QFile creates
// a file but not the folders above it.
void write_raw(const QString& data_dir, const QString& id, const QByteArray& bytes)
{
    const QString folder = shared_care::computer_folder(data_dir, id);
    QDir().mkpath(folder);
    QFile f(QDir(folder).filePath(shared_care::HEARTBEAT_FILE));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// What this computer reads of one other computer's heartbeat at `now`.
struct Folder {
    // Removed from disk when the Folder goes out of scope, so each test, and each row of a table,
    // starts with no heartbeats at all.
    QTemporaryDir dir;
    QList<Seen> read(const QDateTime& now) const
    {
        return shared_care::other_heartbeats(dir.path(), OWN, now);
    }
    // Writes the laptop's heartbeat and returns it as read back from disk, so the age comes from
    // `now` less `written`. If the reader leaves the heartbeat out, value(0) gives a default Seen
    // with an empty name instead of stopping the run; a caller expecting silence should check the
    // name first.
    Seen one(const QString& name, const QDateTime& written, bool open, const QDateTime& now,
             const std::optional<Recording>& recording = std::nullopt)
    {
        shared_care::write_heartbeat(shared_care::computer_folder(dir.path(), LAPTOP),
                                     Heartbeat{name, open, written, recording});
        const QList<Seen> seen = read(now);
        return seen.value(0);
    }
};

// Seven columns and a CRLF line end. It serves both as the expected start of a written file and as
// the good header in front of the damaged rows, so a change to the format has to be made here too.
const QByteArray HEAD = "computer,state,written,doing,dose_day,dose_slot,doing_since\r\n";

} // namespace

// Qt Test runs the private slots as tests, and a slot named with _data fills the table for the
// test of the same name, which then runs once per row. Q_OBJECT in a .cpp file is also why the
// .moc file is included at the end.
class TestPresence : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and after each row of a table, so a time pinned
    // in one test doesn't carry over into the next.
    void cleanup() { present::pin(QDateTime()); }

    void heartbeat_read_back_with_its_age()
    {
        Folder f;
        const QDateTime written = utc("2027-01-05T19:20:05Z");
        // Started 25 seconds before the heartbeat was written, so the two times can't be mixed up
        // without a check failing.
        const Recording evening{QDate(2027, 1, 5), "evening", utc("2027-01-05T19:19:40Z")};
        shared_care::write_heartbeat(shared_care::computer_folder(f.dir.path(), LAPTOP),
                                     Heartbeat{"laptop-A", true, written, evening});
        shared_care::write_heartbeat(shared_care::computer_folder(f.dir.path(), KITCHEN),
                                     Heartbeat{"kitchen", false, written.addSecs(-90), std::nullopt});
        // This computer's own heartbeat is never another's.
        shared_care::write_heartbeat(shared_care::computer_folder(f.dir.path(), OWN),
                                     Heartbeat{"this-one", true, written, std::nullopt});
        // The file name is spelt out here instead of taken from HEARTBEAT_FILE, so renaming the
        // file on disk fails this test. A file that can't be opened gives empty bytes, and the
        // comparison below then fails.
        const QByteArray bytes = [&] {
            QFile file(shared_care::computer_folder(f.dir.path(), LAPTOP) + "/open.csv");
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // The exact bytes matter because other computers have to read them. The "doing" words are
        // not part of the Recording given above: they are made from its slot when the heartbeat is
        // written.
        QCOMPARE(bytes, HEAD + "laptop-A,open,2027-01-05T19:20:05Z,recording the evening dose,2027-01-05,"
                               "evening,2027-01-05T19:19:40Z\r\n");

        const QList<Seen> seen = f.read(written.addSecs(20));
        // Three heartbeats were written and two come back, as this computer's own is left out.
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(0).id, LAPTOP);
        QCOMPARE(seen.at(0).beat.name, QString("laptop-A"));
        QVERIFY(seen.at(0).beat.open);
        QCOMPARE(seen.at(0).age_seconds, 20);
        QCOMPARE(seen.at(0).beat.recording, std::optional<Recording>(evening));
        QCOMPARE(seen.at(1).beat.name, QString("kitchen"));
        // A closed computer is still in the list; leaving it out of a message is up to the code
        // that uses the list.
        QVERIFY(!seen.at(1).beat.open);
        // Written 90 seconds before the laptop's and read 20 seconds after it: 90 + 20 = 110.
        QCOMPARE(seen.at(1).age_seconds, 110);
        // A clock ahead of this one's is heard from just now, not in the future.
        QCOMPARE(f.read(written.addSecs(-300)).at(0).age_seconds, 0);
    }

    void damaged_heartbeat_is_left_out_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        // A computer with no dose being recorded: the last four of the seven fields are empty but
        // their commas are still there.
        const QByteArray row = "laptop-A,open,2027-01-05T19:20:05Z,,,,\r\n";
        QTest::newRow("whole") << HEAD + row << true;
        // Columns are found by their header names, not their position, and the four about a dose
        // may be missing altogether.
        QTest::newRow("LF line ends, columns moved") << QByteArray("state,computer,written\nopen,laptop-A,2027-01-05T19:20:05Z\n") << true;
        // The first 20 characters end inside the date, at "laptop-A,open,2027-0", as a half-synced
        // file might.
        QTest::newRow("cut off in its row") << HEAD + row.left(20) << false;
        QTest::newRow("header only") << HEAD << false;
        QTest::newRow("empty") << QByteArray() << false;
        // A heartbeat is exactly one row. Two are refused even when they are the same, so the
        // reader never has to choose between them.
        QTest::newRow("two rows") << HEAD + row + row << false;
        QTest::newRow("state unknown") << HEAD + "laptop-A,asleep,2027-01-05T19:20:05Z,,,,\r\n" << false;
        QTest::newRow("time without its zone") << HEAD + "laptop-A,open,2027-01-05T19:20:05,,,,\r\n" << false;
        QTest::newRow("time unreadable") << HEAD + "laptop-A,open,yesterday,,,,\r\n" << false;
        // A day without its slot and start time spoils the whole heartbeat; it isn't read as a
        // computer with no dose being recorded.
        QTest::newRow("dose half named") << HEAD + "laptop-A,open,2027-01-05T19:20:05Z,,2027-01-05,,\r\n" << false;
        QTest::newRow("dose of no slot") << HEAD + "laptop-A,open,2027-01-05T19:20:05Z,x,2027-01-05,noon,2027-01-05T19:19:40Z\r\n" << false;
        // The byte 0xff never occurs in valid UTF-8.
        QTest::newRow("not UTF-8") << HEAD + "laptop-\xff,open,2027-01-05T19:20:05Z,,,,\r\n" << false;
        // Six fields under a header of seven: one comma fewer than in the good row.
        QTest::newRow("a field short") << HEAD + "laptop-A,open,2027-01-05T19:20:05Z,,,\r\n" << false;
    }
    void damaged_heartbeat_is_left_out()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        QTemporaryDir dir;
        write_raw(dir.path(), LAPTOP, bytes);
        // A good heartbeat beside it is still read.
        shared_care::write_heartbeat(shared_care::computer_folder(dir.path(), KITCHEN),
                                     Heartbeat{"kitchen", true, utc("2027-01-05T19:20:00Z"), std::nullopt});
        const QList<Seen> seen = shared_care::other_heartbeats(dir.path(), OWN, utc("2027-01-05T19:21:00Z"));
        // A failed QCOMPARE returns from the test, so last() below is never called on an empty
        // list.
        QCOMPARE(seen.size(), read ? 2 : 1);
        QCOMPARE(seen.last().beat.name, QString("kitchen"));
        if (read)
            QCOMPARE(seen.first().beat.name, QString("laptop-A"));
    }

    // Rows sit on both sides of each change of unit. Only the largest unit is shown and the rest
    // is dropped, never rounded up: 3599 seconds is "59 min" and 7260 is "2 h".
    void ages_in_words_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("words");
        // The casts are needed because QFETCH wants the same type that was put in the column, and
        // a plain 0 would be an int.
        QTest::newRow("0") << qint64(0) << "0 s";
        QTest::newRow("20 s") << qint64(20) << "20 s";
        QTest::newRow("59 s") << qint64(59) << "59 s";
        QTest::newRow("a minute") << qint64(60) << "1 min";
        QTest::newRow("59 min 59 s") << qint64(3599) << "59 min";
        QTest::newRow("an hour") << qint64(3600) << "1 h";
        QTest::newRow("2 h 1 min") << qint64(7260) << "2 h";
    }
    void ages_in_words()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, words);
        QCOMPARE(shared_care::age_text(seconds), words);
    }

    // The three lists run side by side and must be of equal length in a row, as the test reads
    // them all by one index.
    void also_open_line_data()
    {
        // Each computer: name, open, age in seconds.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<bool>>("open");
        QTest::addColumn<QList<qint64>>("ages");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << QStringList() << QList<bool>() << QList<qint64>() << "";
        QTest::newRow("one") << QStringList{"laptop-A"} << QList<bool>{true} << QList<qint64>{20}
                             << "Also open on laptop-A (seen 20 s ago)";
        QTest::newRow("closed") << QStringList{"laptop-A"} << QList<bool>{false} << QList<qint64>{20} << "";
        // With the row for 601 seconds below, this fixes the limit: at 600 seconds a computer is
        // still named, one second later it is not.
        QTest::newRow("ten minutes, still shown") << QStringList{"laptop-A"} << QList<bool>{true}
                                                  << QList<qint64>{600} << "Also open on laptop-A (seen 10 min ago)";
        QTest::newRow("gone quiet") << QStringList{"laptop-A"} << QList<bool>{true} << QList<qint64>{601} << "";
        QTest::newRow("two") << QStringList{"laptop-A", "kitchen"} << QList<bool>{true, true}
                             << QList<qint64>{20, 95}
                             << "Also open on laptop-A (seen 20 s ago) and kitchen (seen 1 min ago)";
        // Four computers go in and b, which is closed, drops out before the names are joined, so
        // the comma and the "and" fall between the three that are left.
        QTest::newRow("three, one closed") << QStringList{"a", "b", "c", "d"} << QList<bool>{true, false, true, true}
                                           << QList<qint64>{5, 5, 70, 300}
                                           << "Also open on a (seen 5 s ago), c (seen 1 min ago) and d (seen 5 min ago)";
    }
    void also_open_line()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<bool>, open);
        QFETCH(QList<qint64>, ages);
        QFETCH(QString, line);
        // Built in memory with an empty id and no written time: the line is made from the name,
        // the open state and the age alone.
        QList<Seen> seen;
        for (qsizetype i = 0; i < names.size(); ++i)
            seen.append({QString(), Heartbeat{names.at(i), open.at(i), {}, std::nullopt}, ages.at(i)});
        QCOMPARE(shared_care::also_open_text(seen), line);
    }

    // The program's own heartbeat: nothing before it starts, the dose being
    // recorded named and then cleared, "closed" at the close and nothing after.
    void own_heartbeat_through_a_run()
    {
        QTemporaryDir dir;
        const QString folder = shared_care::computer_folder(dir.path(), OWN);
        const QString file = QDir(folder).filePath(shared_care::HEARTBEAT_FILE);
        // Opens the file afresh at every call, so each check sees what is on disk at that moment.
        // A missing file and one that can't be read as a heartbeat both give nullopt.
        auto read = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? shared_care::heartbeat_from(f.readAll()) : std::nullopt;
        };
        // These functions take no handle, so they share state across the whole process. This test
        // needs it not yet started, and leaves it stopped at the end.
        QVERIFY(!shared_care::beat());
        QVERIFY(!shared_care::set_recording(Recording{QDate(2027, 1, 5), "morning", utc("2027-01-05T07:30:00Z")}));
        QVERIFY(!QFile::exists(file));

        // The pinned time is what goes into the heartbeat as `written`, so each step below moves
        // the pin to show that a new write took place.
        present::pin(utc("2027-01-05T07:29:00Z"));
        QVERIFY(shared_care::start_heartbeat(folder, "laptop-B"));
        QVERIFY(read() && read()->open && !read()->recording);
        QCOMPARE(read()->name, QString("laptop-B"));
        QCOMPARE(read()->written, utc("2027-01-05T07:29:00Z"));

        present::pin(utc("2027-01-05T07:30:00Z"));
        const Recording morning{QDate(2027, 1, 5), "morning", utc("2027-01-05T07:30:00Z")};
        // Written at once, without waiting for the next beat, so the other computers can learn of
        // the dose as early as possible.
        QVERIFY(shared_care::set_recording(morning));
        QCOMPARE(read()->recording, std::optional<Recording>(morning));
        present::pin(utc("2027-01-05T07:30:30Z"));
        QVERIFY(shared_care::beat());
        QCOMPARE(read()->written, utc("2027-01-05T07:30:30Z"));
        QCOMPARE(read()->recording, std::optional<Recording>(morning));  // kept while the dialog is open
        QVERIFY(shared_care::set_recording(std::nullopt));
        QVERIFY(!read()->recording);

        QVERIFY(shared_care::stop_heartbeat());
        QVERIFY(read() && !read()->open);
        const QDateTime closed_at = read()->written;
        // The pin moves on before the late beat. Had it stayed put, a write after the close would
        // carry the same time and go unnoticed.
        present::pin(utc("2027-01-05T07:40:00Z"));
        QVERIFY(!shared_care::beat());
        QCOMPARE(read()->written, closed_at);
        QVERIFY(!shared_care::heartbeat_started());
    }

    // The words for a once-daily dose and a twice-daily one.
    void recording_words_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("words");
        QTest::newRow("evening") << "evening" << "recording the evening dose";
        QTest::newRow("morning") << "morning" << "recording the morning dose";
        // A once-daily dose has no time of day to name, so the slot's own word is left out.
        QTest::newRow("once daily") << "daily" << "recording the dose";
    }
    void recording_words()
    {
        QFETCH(QString, slot);
        QFETCH(QString, words);
        QCOMPARE(shared_care::recording_words(slot), words);
    }

    // "Not heard from": an open computer quiet for longer than the sync
    // allowance and not yet twelve hours; its last word in local time.
    void not_heard_from_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("written");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("said");  // empty: nothing said
        const QDateTime evening = utc("2027-01-05T19:30:00Z");
        const QString quiet_since = QString::fromUtf8(
            "Not heard from laptop-A since %1 — check with whoever is there before giving");
        QTest::newRow("ten minutes quiet") << evening << utc("2027-01-05T19:20:00Z") << true
                                           << quiet_since.arg("19:20");
        // 90 seconds of quiet. The allowance is two minutes, and the next row shows that exactly
        // 120 seconds is still within it.
        QTest::newRow("within the sync allowance") << evening << utc("2027-01-05T19:28:30Z") << true << "";
        QTest::newRow("two minutes exactly") << evening << utc("2027-01-05T19:28:00Z") << true << "";
        QTest::newRow("closed") << evening << utc("2027-01-05T19:20:00Z") << false << "";
        // Exactly twelve hours still warns; the row for 07:29:59, one second longer, does not.
        QTest::newRow("twelve hours") << evening << utc("2027-01-05T07:30:00Z") << true
                                      << quiet_since.arg("07:30");
        QTest::newRow("more than twelve hours") << evening << utc("2027-01-05T07:29:59Z") << true << "";
        // Only twenty minutes of quiet, but the last word came on another local day, so the date
        // goes in front of the time.
        QTest::newRow("across midnight") << utc("2027-01-06T00:10:00Z") << utc("2027-01-05T23:50:00Z")
                                         << true << quiet_since.arg("5 Jan 23:50");
        // 01:00 GMT becomes 02:00 BST: 00:30 GMT is an hour and a half ago at 03:00 BST.
        QTest::newRow("spring clock change") << utc("2027-03-28T02:00:00Z") << utc("2027-03-28T00:30:00Z")
                                             << true << quiet_since.arg("00:30");
        // 02:00 BST becomes 01:00 GMT: 01:40 BST was fifty minutes before 01:30 GMT.
        QTest::newRow("autumn clock change") << utc("2026-10-25T01:30:00Z") << utc("2026-10-25T00:40:00Z")
                                             << true << quiet_since.arg("01:40");
        // 90 seconds apart, though the clock on the wall went from 01:59:30 BST to 01:01:00 GMT.
        // Quiet has to be measured in real time: by the wall clock the heartbeat would seem to lie
        // in the future.
        QTest::newRow("autumn, inside the sync allowance") << utc("2026-10-25T01:01:00Z")
                                                           << utc("2026-10-25T00:59:30Z") << true << "";
    }
    void not_heard_from()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, written);
        QFETCH(bool, open);
        QFETCH(QString, said);
        Folder f;
        const Seen laptop = f.one("laptop-A", written, open, now);
        // Makes sure the heartbeat was really read. An empty Seen would also say nothing, and the
        // rows that expect silence would pass for the wrong reason.
        QCOMPARE(laptop.beat.name, QString("laptop-A"));
        const QList<Seen> quiet = injections::not_heard_from({laptop});
        QCOMPARE(quiet.isEmpty(), said.isEmpty());
        if (!said.isEmpty())
            QCOMPARE(injections::not_heard_warning(quiet.first(), now), said);
        // The guard says it for a dose, never for a skip.
        const injections::DaySlot slot{QDate(2027, 1, 5), injections::Slot::Evening, QTime(19, 30)};
        // The nullopt stands for no earlier dose, so the words can only come from what the laptop
        // says. The dose stays on 5 January in every row, as this warning doesn't depend on its
        // day.
        const auto words = injections::guard_words(std::nullopt, {laptop}, slot, injections::Outcome::Given, now);
        QCOMPARE(words.has_value(), !said.isEmpty());
        if (words) {
            QCOMPARE(words->title, QString("Not heard from another computer"));
            // Only the start is compared, as a further line follows the warning in the box.
            QVERIFY2(words->text.startsWith(said + "\n"), qPrintable(words->text));
        }
        QVERIFY(!injections::guard_words(std::nullopt, {laptop}, slot, injections::Outcome::Skipped, now));
    }

    // Another computer recording the same dose: the same slot of the same
    // day, said while its heartbeat is open and recent.
    void recording_elsewhere_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("open");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("warned");
        const QDate day(2027, 1, 5);
        QTest::newRow("the same dose") << "evening" << day << true << qint64(20) << true;
        QTest::newRow("the morning's") << "morning" << day << true << qint64(20) << false;
        QTest::newRow("yesterday's evening") << "evening" << day.addDays(-1) << true << qint64(20) << false;
        QTest::newRow("closed since") << "evening" << day << false << qint64(20) << false;
        // The dose matches and the laptop is open, so the age of 660 seconds alone is what
        // silences the warning.
        QTest::newRow("not heard for eleven minutes") << "evening" << day << true << qint64(660) << false;
    }
    void recording_elsewhere()
    {
        QFETCH(QString, slot);
        QFETCH(QDate, day);
        QFETCH(bool, open);
        QFETCH(qint64, age);
        QFETCH(bool, warned);
        const QDateTime now = utc("2027-01-05T19:40:00Z");
        Folder f;
        // Written `age` seconds before now, so the age read back is the one in the table: 20
        // seconds gives 19:39:40.
        const Seen laptop = f.one("laptop-A", now.addSecs(-age), open, now,
                                  Recording{day, slot, utc("2027-01-05T19:34:00Z")});
        const injections::DaySlot evening{QDate(2027, 1, 5), injections::Slot::Evening, QTime(19, 30)};
        const auto busy = injections::recording_elsewhere({laptop}, evening);
        QCOMPARE(busy.has_value(), warned);
        // A row that expects no warning is finished here; the rest needs a computer to name.
        if (!busy)
            return;
        const QString sentence = QStringLiteral(
            "The evening dose is being recorded on laptop-A (started at 19:34). Check with whoever is "
            "there before giving.");
        QCOMPARE(injections::recording_elsewhere_warning(*busy, now), sentence);
        // A part dose is warned about too, not only a full one.
        const auto words = injections::guard_words(std::nullopt, {laptop}, evening, injections::Outcome::Part, now);
        QVERIFY(words);
        QCOMPARE(words->title, QString("Being recorded on another computer"));
        // The sentence itself carries no advice. The guard adds it when this is the only thing to
        // say.
        QCOMPARE(words->text, sentence + QString::fromUtf8(" Giving insulin twice can cause a dangerous low. "
                                                           "If you're not sure, don't inject — phone your vet."));
    }

    // Everything in one box: the earlier dose first, with the advice once.
    void guard_says_all_in_one_box()
    {
        const QDateTime now = utc("2027-01-05T19:40:00Z");
        present::pin(now);
        Folder f;
        const Seen laptop = f.one("laptop-A", now.addSecs(-10), true, now,
                                  Recording{QDate(2027, 1, 5), "evening", utc("2027-01-05T19:34:00Z")});
        // Made by hand, as Folder::one writes only the laptop's. The age has to agree with the
        // times: 19:00 to 19:40 is 2400 seconds.
        const Seen quiet{KITCHEN, Heartbeat{"kitchen", true, utc("2027-01-05T19:00:00Z"), std::nullopt}, 2400};
        const QList<injections::Injection> rows = injections::readable({storage::Record{
            {"date", "2027-01-05"}, {"time", "19:31"}, {"slot", "evening"}, {"units", "4.5"},
            {"outcome", "given"}, {"by", "Sam"}, {"note", ""}}});
        const injections::DaySlot evening{QDate(2027, 1, 5), injections::Slot::Evening, QTime(19, 30)};
        const auto words = injections::guard_words(rows.first(), {laptop, quiet}, evening,
                                                   injections::Outcome::Given, now);
        QVERIFY(words);
        // Three warnings apply but the box has one title, that of the earlier dose.
        QCOMPARE(words->title, QString("Already given"));
        // The order is the earlier dose, then the one being recorded, then the computer not heard
        // from, with a blank line between them. The closing line belongs to the last warning, so a
        // single line break joins it.
        QCOMPARE(words->text,
                 injections::second_dose_warning(rows.first(), QDate(2027, 1, 5)) + "\n\n"
                     + injections::recording_elsewhere_warning(laptop, now) + "\n\n"
                     + injections::not_heard_warning(quiet, now)
                     + "\nA dose recorded there may not have reached this computer yet.");
        // The sentence about the laptop would bring the same advice if it stood alone, so this
        // fails if the guard adds it again after the earlier dose's warning.
        QCOMPARE(words->text.count("dangerous low"), 1);
        // Nothing to say: no box.
        QVERIFY(!injections::guard_words(std::nullopt, {}, evening, injections::Outcome::Given, now));
    }
};

// Written out instead of using QTEST_MAIN so that the UK clock is set before Qt or any test reads
// local time. Expected words such as "01:40" for 00:40 UTC in October hold only in that zone.
int main(int argc, char** argv)
{
    testing::use_uk_clock();
    QCoreApplication app(argc, argv);
    TestPresence test;
    // qExec returns 0 when all tests pass and another number otherwise, which makes it the exit
    // code a test runner needs.
    return QTest::qExec(&test, argc, argv);
}

#include "test_presence.moc"
