// SPDX-License-Identifier: GPL-3.0-or-later
// The two computers the tests of shared care run on: what one writes reaches
// the other, both saving the same file within the sync delay leaves a sync
// engine's conflict copy, which the program merges and tidies away, a
// computer that was offline catches up, and nothing is left running.
#include "core/storage.h"
#include "core/sync/computer.h"
#include "core/sync/conflict_copies.h"
#include "sync_pair.h"

#include <QDir>
#include <QtTest>

#include <csignal>

using namespace std::chrono_literals;

class TestSyncPair : public QObject {
    Q_OBJECT
    std::unique_ptr<testing::SyncPair> pair_;

private slots:
    void initTestCase()
    {
        pair_ = std::make_unique<testing::SyncPair>();
        QVERIFY2(pair_->start(), qPrintable(pair_->error()));
        QVERIFY(pair_->a().device_id() != pair_->b().device_id());
    }

    // The program on each side is a computer of its own: its own id, kept in
    // that side's settings, and that side's host name.
    void each_side_is_a_computer_of_its_own()
    {
        QStringList ids;
        for (const testing::SyncSide* side : {&pair_->a(), &pair_->b()}) {
            const QProcessEnvironment env = side->environment();
            qputenv(shared_care::HOST_NAME_VARIABLE,
                    env.value(shared_care::HOST_NAME_VARIABLE).toUtf8());
            shared_care::set_settings_dir_for_tests(side->settings_dir());
            const shared_care::Computer computer = shared_care::this_computer();
            QCOMPARE(computer.name, side->name());
            QVERIFY(QFileInfo::exists(side->settings_dir() + "/computer_id.txt"));
            QVERIFY(!side->exists("computer_id.txt"));
            QCOMPARE(env.value("XDG_CONFIG_HOME") + "/quillaby", side->settings_dir());
            ids << computer.id;
        }
        shared_care::set_settings_dir_for_tests(QString());
        qunsetenv(shared_care::HOST_NAME_VARIABLE);
        QCOMPARE(ids.size(), 2);
        QVERIFY(ids[0] != ids[1]);
    }

    void arrives_on_the_other_side_data()
    {
        QTest::addColumn<bool>("from_a");
        QTest::addColumn<QString>("path");
        QTest::newRow("A to B") << true << "arrive/injections.csv";
        QTest::newRow("B to A") << false << "arrive/weight_log.csv";
        QTest::newRow("a computer's own folder")
            << true << "arrive/computers/3f9c0a17d2b44e61/injections.csv";
    }

    void arrives_on_the_other_side()
    {
        QFETCH(bool, from_a);
        QFETCH(QString, path);
        testing::SyncSide& from = from_a ? pair_->a() : pair_->b();
        testing::SyncSide& to = from_a ? pair_->b() : pair_->a();
        const QByteArray first = "date,time,dose\r\n2025-01-05,07:30,4\r\n";
        from.write(path, first);
        QVERIFY2(pair_->settle(), qPrintable(pair_->error()));
        QCOMPARE(to.read(path), first);

        const QByteArray changed = first + "2025-01-05,19:30,4\r\n";
        from.write(path, changed);
        QVERIFY2(pair_->settle(), qPrintable(pair_->error()));
        QCOMPARE(to.read(path), changed);

        QVERIFY(from.remove(path));
        QVERIFY2(pair_->settle(), qPrintable(pair_->error()));
        QVERIFY(!to.exists(path));
    }

    void saved_on_both_at_once_leaves_a_conflict_copy()
    {
        testing::SyncSide& a = pair_->a();
        testing::SyncSide& b = pair_->b();
        a.write("both/injections.csv", "date\r\n");
        QVERIFY2(pair_->settle(), qPrintable(pair_->error()));

        QVERIFY2(pair_->cut_off(), qPrintable(pair_->error()));
        a.write("both/injections.csv", "date\r\nfrom A\r\n");
        b.write("both/injections.csv", "date\r\nfrom B\r\n");
        QVERIFY2(pair_->reconnect(), qPrintable(pair_->error()));
        QVERIFY2(pair_->settle(), qPrintable(pair_->error()));

        for (testing::SyncSide* side : {&a, &b}) {
            const QStringList files = side->files("both");
            QCOMPARE(files.size(), 2);
            QCOMPARE(files.count("both/injections.csv"), 1);
            const QString copy = QFileInfo(files.filter("sync-conflict").value(0)).fileName();
            QVERIFY2(copy.startsWith("injections.sync-conflict-"), qPrintable(copy));
            // The engine's own name for it is recognised as a copy of the live file.
            QCOMPARE(shared_care::live_name_of(copy).value_or(QString()), QString("injections.csv"));
            // One side's save lost from the live file, kept in the copy.
            QSet<QByteArray> both{side->read("both/injections.csv"), side->read("both/" + copy)};
            QCOMPARE(both, (QSet<QByteArray>{"date\r\nfrom A\r\n", "date\r\nfrom B\r\n"}));
        }
    }

    // The program on one side finds the copy two saves at once left, merges
    // the row only it held and tidies it away: both sides end with every
    // row and no copy left among the data files.
    void both_saves_kept_once_the_copy_is_merged()
    {
        testing::SyncSide& a = pair_->a();
        testing::SyncSide& b = pair_->b();
        const QString live = "merge/data/" + storage::INJECTIONS_FILE;
        const QByteArray head = "date,time,slot,units,outcome,by,note\r\n"
                                "2027-01-04,08:00,morning,4.5,given,Sam,\r\n";
        const QByteArray from_a = "2027-01-04,20:00,evening,4.5,given,Sam,\r\n";
        const QByteArray from_b = "2027-01-04,20:02,evening,4.5,given,Alex,\r\n";
        a.write(live, head);
        QVERIFY2(pair_->settle(), qPrintable(pair_->error()));
        QVERIFY2(pair_->cut_off(), qPrintable(pair_->error()));
        a.write(live, head + from_a);
        b.write(live, head + from_b);
        QVERIFY2(pair_->reconnect(), qPrintable(pair_->error()));
        QVERIFY2(pair_->settle(), qPrintable(pair_->error()));

        storage::set_app_dir_for_tests(a.folder() + "/merge");
        const QStringList copies = storage::conflict_copies();
        QCOMPARE(copies.size(), 1);
        const storage::Merge merge = storage::merge_copies(copies);
        QCOMPARE(merge.added, qsizetype(1));
        QCOMPARE(storage::tidy_away(copies), copies);
        storage::set_app_dir_for_tests(QString());
        QVERIFY2(pair_->settle(), qPrintable(pair_->error()));

        for (testing::SyncSide* side : {&a, &b}) {
            const QByteArray rows = side->read(live);
            QVERIFY2(rows == head + from_a + from_b || rows == head + from_b + from_a, rows.constData());
            QCOMPARE(side->files("merge/data").filter("sync-conflict"),
                     QStringList{"merge/data/" + storage::SET_ASIDE_COPIES + "/" + copies.first()});
        }
    }

    void offline_computer_catches_up()
    {
        testing::SyncSide& a = pair_->a();
        testing::SyncSide& b = pair_->b();
        a.write("offline/injections.csv", "one\r\n");
        QVERIFY2(pair_->settle(), qPrintable(pair_->error()));

        QVERIFY2(pair_->stop(b), qPrintable(pair_->error()));
        QVERIFY(!b.running());
        QVERIFY(!pair_->settle(2s));
        QVERIFY2(pair_->error().contains("laptop-B is stopped"), qPrintable(pair_->error()));
        // Both go on recording, each in files of its own.
        a.write("offline/injections.csv", "one\r\ntwo\r\n");
        a.write("offline/water_intake.csv", "water\r\n");
        b.write("offline/weight_log.csv", "weight\r\n");
        QVERIFY2(pair_->start(b), qPrintable(pair_->error()));
        QVERIFY2(pair_->settle(), qPrintable(pair_->error()));

        const QStringList expected{"offline/injections.csv", "offline/water_intake.csv",
                                   "offline/weight_log.csv"};
        QCOMPARE(a.files("offline"), expected);
        QCOMPARE(b.files("offline"), expected);
        QCOMPARE(b.read("offline/injections.csv"), QByteArray("one\r\ntwo\r\n"));
        QCOMPARE(a.read("offline/weight_log.csv"), QByteArray("weight\r\n"));
    }

    // Both instances and every folder go with the pair.
    void nothing_is_left_behind()
    {
        const QString root = QFileInfo(pair_->a().folder()).dir().absolutePath() + "/..";
        const QString dir = QDir::cleanPath(root);
        QVERIFY(QFileInfo::exists(dir));
        pair_.reset();
        QVERIFY(!QFileInfo::exists(dir));
        QTRY_VERIFY_WITH_TIMEOUT(!instance_running(dir), 10000);
    }

private:
    // Whether a syncthing process with a home below `dir` is running.
    static bool instance_running(const QString& dir)
    {
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
            QFile cmdline("/proc/" + pid + "/cmdline");
            if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(dir.toUtf8()))
                return true;
        }
        return false;
    }
};

QTEST_GUILESS_MAIN(TestSyncPair)
#include "test_sync_pair.moc"
