// SPDX-License-Identifier: GPL-3.0-or-later
// The data folder shared by several computers: this computer's id, kept in
// its own settings and never in the data folder; each computer's folder; and
// what the owner sees, the union of every computer's rows.
#include "core/sync/computer.h"
#include "core/sync/layout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using shared_care::ClockValue;
using storage::Record;

namespace {

// A row of record `id` changed at clock value (ms, counter, computer).
Record row(const QString& id, qint64 ms, int counter, const QString& computer, const QString& v)
{
    // The clock goes in as text made by to_text, so the union has to parse it back before it can
    // compare two rows.
    return Record{{"record_id", id},
                  {"clock", shared_care::to_text({ms, counter, computer})},
                  {"v", v}};
}

Record removal(const QString& id, qint64 ms, const QString& computer)
{
    // The counter is fixed at 0, so in the cases below it is the milliseconds that place a removal
    // before or after a change.
    return shared_care::removal_row(id, {ms, 0, computer});
}

void write_file(const QString& path, const QByteArray& bytes)
{
    // The folder must already exist, as opening a file doesn't make one. The file is closed when f
    // goes out of scope, so the bytes are written out before the caller reads the path.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class TestSharedLayout : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this after each test, failed or not. The settings folder is shared by the whole
    // process, and without the reset the next test would start with the path of a temporary folder
    // already deleted.
    void cleanup() { shared_care::set_settings_dir_for_tests(QString()); }

    void computer_id_is_made_once_and_kept_in_the_settings_folder()
    {
        QTemporaryDir home;
        const QString settings = home.filePath("config/quillaby");  // not made yet
        shared_care::set_settings_dir_for_tests(settings);
        const shared_care::Computer first = shared_care::this_computer();
        QVERIFY2(shared_care::is_computer_id(first.id), qPrintable(first.id));
        QCOMPARE(shared_care::computer_id_file(), settings + "/computer_id.txt");
        // The list is compared whole, so a temporary file left beside the id would fail here too.
        QCOMPARE(QDir(settings).entryList(QDir::Files), QStringList{"computer_id.txt"});
        QCOMPARE(shared_care::this_computer().id, first.id);

        // Another computer (another settings folder) is another id.
        shared_care::set_settings_dir_for_tests(home.filePath("other"));
        // The id has to follow the settings folder: one remembered from the first folder would
        // come back here unchanged.
        QVERIFY(shared_care::this_computer().id != first.id);
    }

    void damaged_id_is_replaced_by_a_new_one()
    {
        QTemporaryDir settings;
        shared_care::set_settings_dir_for_tests(settings.path());
        write_file(shared_care::computer_id_file(), "not an id\n");
        const QString id = shared_care::this_computer().id;
        QVERIFY(shared_care::is_computer_id(id));
        // The second call shows that the replacement was kept, not made anew each time.
        QCOMPARE(shared_care::this_computer().id, id);
        QFile f(shared_care::computer_id_file());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().trimmed(), id.toUtf8());
    }

    void id_that_cant_be_kept_is_an_error()
    {
        QTemporaryDir home;
        // A plain file in the place of a parent folder stops the folder being made whatever rights
        // the user running the tests has.
        write_file(home.filePath("taken"), "a file where the folder should be");
        shared_care::set_settings_dir_for_tests(home.filePath("taken/quillaby"));
        QVERIFY_THROWS_EXCEPTION(storage::StorageError, shared_care::this_computer());
    }

    void name_is_the_host_name_unless_a_test_sets_one()
    {
        qputenv(shared_care::HOST_NAME_VARIABLE, " laptop-A ");
        QCOMPARE(shared_care::computer_name(), QString("laptop-A"));
        // An empty value counts as none, so the machine's own name is used.
        qputenv(shared_care::HOST_NAME_VARIABLE, "");
        QCOMPARE(shared_care::computer_name(), QSysInfo::machineHostName());
        qunsetenv(shared_care::HOST_NAME_VARIABLE);
    }

    void computers_are_the_folders_named_by_an_id()
    {
        QTemporaryDir data;
        const QString a = shared_care::new_id(), b = shared_care::new_id();
        QVERIFY(a != b);
        const QString folder_a = shared_care::computer_folder(data.path(), a);
        QCOMPARE(folder_a, data.path() + "/computers/" + a);
        QVERIFY(QDir().mkpath(folder_a));
        QVERIFY(QDir().mkpath(shared_care::computer_folder(data.path(), b)));
        // A sync engine's conflict copy of a folder, and things that aren't one.
        QVERIFY(QDir().mkpath(data.filePath("computers/" + a + ".sync-conflict-20250105-193412-ABCDEF7")));
        QVERIFY(QDir().mkpath(data.filePath("computers/notes")));
        // On a disk that ignores case this is folder a itself, and the expected list is still the
        // same two.
        QVERIFY(QDir().mkpath(data.filePath("computers/" + a.toUpper())));
        // The name is sixteen lower-case hex digits like the other ids in these tests, so being a
        // file is what has to keep it out.
        write_file(data.filePath("computers/0123456789abcdef"), "a file, not a folder");
        // New ids come in no known order, while computers_in gives its list sorted.
        QStringList expected{a, b};
        expected.sort();
        QCOMPARE(shared_care::computers_in(data.path()), expected);
        QVERIFY(shared_care::computers_in(data.filePath("nowhere")).isEmpty());
    }

    void union_of_every_computers_rows_data()
    {
        // One inner list for each computer, in the order they are read; its rows are in file
        // order.
        QTest::addColumn<QList<QList<Record>>>("per_computer");
        QTest::addColumn<QStringList>("shown");  // "id=v", in order
        const QString a = "aaaaaaaaaaaaaaaa", b = "bbbbbbbbbbbbbbbb";

        QTest::newRow("each computer's own records")
            << QList<QList<Record>>{{row("r1", 100, 0, a, "x"), row("r3", 300, 0, a, "z")},
                                    {row("r2", 200, 0, b, "y")}}
            << QStringList{"r1=x", "r2=y", "r3=z"};
        QTest::newRow("the later correction wins, from either computer")
            << QList<QList<Record>>{{row("r1", 100, 0, a, "x"), row("r1", 300, 0, a, "x3")},
                                    {row("r1", 200, 0, b, "x2")}}
            << QStringList{"r1=x3"};
        // The winner at 200 is in the list read first, so neither the last list nor the last row
        // may win by its place.
        QTest::newRow("whichever computer is read first")
            << QList<QList<Record>>{{row("r1", 200, 0, b, "x2")},
                                    {row("r1", 100, 0, a, "x"), row("r1", 150, 0, a, "x1")}}
            << QStringList{"r1=x2"};
        // Counter 2 beats 1 although b is the greater id: the id is compared only after the
        // counter.
        QTest::newRow("same millisecond: the counter decides")
            << QList<QList<Record>>{{row("r1", 100, 2, a, "a2")}, {row("r1", 100, 1, b, "b1")}}
            << QStringList{"r1=a2"};
        // The greater id wins, and it is read first here, so the result doesn't hang on reading
        // order and every computer shows the same row.
        QTest::newRow("same moment: the computer's id decides")
            << QList<QList<Record>>{{row("r1", 100, 1, b, "b")}, {row("r1", 100, 1, a, "a")}}
            << QStringList{"r1=b"};
        QTest::newRow("a removal hides the record")
            << QList<QList<Record>>{{row("r1", 100, 0, a, "x"), row("r2", 110, 0, a, "y")},
                                    {removal("r1", 200, b)}}
            << QStringList{"r2=y"};
        QTest::newRow("a removal older than a change does not")
            << QList<QList<Record>>{{row("r1", 100, 0, a, "x"), row("r1", 300, 0, a, "x3")},
                                    {removal("r1", 200, b)}}
            << QStringList{"r1=x3"};
        // A removal is not final: it is one more change of the record, and 300 comes after 200.
        QTest::newRow("put back after its removal")
            << QList<QList<Record>>{{row("r1", 100, 0, a, "x"), removal("r1", 200, a),
                                     row("r1", 300, 0, a, "again")}}
            << QStringList{"r1=again"};
        // Any readable clock beats "19:34", even one read later; r2 has no rival, so its missing
        // clock doesn't hide it.
        QTest::newRow("an unreadable clock loses, but alone is shown")
            << QList<QList<Record>>{{Record{{"record_id", "r1"}, {"clock", "19:34"}, {"v", "odd"}},
                                     Record{{"record_id", "r2"}, {"v", "no clock"}}},
                                    {row("r1", 100, 0, b, "x")}}
            << QStringList{"r1=x", "r2=no clock"};
        QTest::newRow("the same clock twice: the later row")
            << QList<QList<Record>>{{row("r1", 100, 0, a, "first"), row("r1", 100, 0, a, "second")}}
            << QStringList{"r1=second"};
        // A record's place comes from its earliest clock, and its values from its latest. r1 shows
        // x4 from 400 but stands first because of b's row at 100; sorted by the winning clock it
        // would come last.
        QTest::newRow("in the order records were first written, corrections in place")
            << QList<QList<Record>>{{row("r2", 200, 0, a, "y"), row("r1", 400, 0, a, "x4")},
                                    {row("r1", 100, 0, b, "x"), row("r3", 300, 0, b, "z")}}
            << QStringList{"r1=x4", "r2=y", "r3=z"};
        // Without an id, missing or empty, rows can't be matched to each other, so two equal ones
        // both stay, in reading order.
        QTest::newRow("rows from before sharing come first, every one")
            << QList<QList<Record>>{{row("r1", 100, 0, a, "x"), Record{{"v", "old"}},
                                     Record{{"v", "old"}}},
                                    {Record{{"record_id", ""}, {"v", "older"}}}}
            << QStringList{"=old", "=old", "=older", "r1=x"};
        QTest::newRow("nothing") << QList<QList<Record>>{{}, {}} << QStringList{};
    }

    void union_of_every_computers_rows()
    {
        QFETCH(QList<QList<Record>>, per_computer);
        QFETCH(QStringList, shown);
        QStringList got;
        for (const Record& r : shared_care::union_rows(per_computer))
            got << r.value("record_id") + "=" + r.value("v");
        QCOMPARE(got, shown);
    }

    void removal_row_is_recognised()
    {
        const Record r = shared_care::removal_row("r9", {100, 2, "aa"});
        QVERIFY(shared_care::is_removal(r));
        QCOMPARE(r.value("record_id"), QString("r9"));
        // A clock that can't be read becomes a default value and fails the comparison, where an
        // empty optional could not be compared. The brackets around the expected value keep its
        // commas from splitting the macro's arguments.
        QCOMPARE(shared_care::clock_from_text(r.value("clock")).value_or(ClockValue{}),
                 (ClockValue{100, 2, "aa"}));
        QVERIFY(!shared_care::is_removal(row("r9", 100, 0, "aa", "x")));
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSharedLayout)
#include "test_shared_layout.moc"
