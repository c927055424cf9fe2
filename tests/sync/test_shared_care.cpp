// SPDX-License-Identifier: GPL-3.0-or-later
// Two computers sharing the records through a real sync engine, each
// writing through the program's own saves into its own folder: both
// recording the same dose within a second, different records at once, one
// offline for several records, a change cut off on one while the other
// records, a heartbeat arriving while both are open, and a sync engine's
// conflict copy arriving. In each, every record written is seen on both once
// the folders are settled, under the id it was written with, no conflict
// copy is left among the records and no computer finishes another's change;
// the guard against a second dose warns once the other's dose has arrived,
// and a computer's word that it is open, with the dose it is recording,
// reaches the other while both run.
#include "core/dates.h"
#include "core/injections.h"
#include "core/storage.h"
#include "core/storage/conflict_merge.h"
#include "core/storage/file_set.h"
#include "core/storage/shared_rows.h"
#include "core/sync/computer.h"
#include "core/sync/layout.h"
#include "core/sync/presence.h"
#include "core/sync/shared_folder.h"
#include "sync_pair.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

#include <unistd.h>

using storage::Record;

namespace {

enum class Case { SameDose, DifferentFiles, Offline, CutOff, Heartbeat, ConflictCopy };

const char CHILD_ENV[] = "QUILLABY_SHARED_CARE_CHILD";  // "<app dir>|<settings dir>"
const QString TODAY = dates::iso(QDate::currentDate());

QString own_folder() { return storage::records_dir(); }

// The ids of every record in this computer's files.
QSet<QString> visible_ids()
{
    QSet<QString> ids;
    for (const QString& name : storage::known_files()) {
        if (!storage::_carries_ids(name))
            continue;
        for (const Record& r : storage::_load_rows(name))
            ids.insert(r.value("record_id"));
    }
    return ids;
}

Record injection(const QString& time, const QString& slot, const QString& by)
{
    return Record(storage::INJECTION_FIELDS, {TODAY, time, slot, "4.5", "given", by, ""});
}

// The child: computer A of the folder, cut off (ended) in the middle of a
// weigh-in that changes the profile's weight too, once its journal is down.
QString child_journal;
void end_once_journal_is_down()
{
    if (QFileInfo::exists(child_journal))
        _exit(9);
}

int run_child(const QString& folders)
{
    const QStringList parts = folders.split('|');
    storage::set_app_dir_for_tests(parts.value(0));
    shared_care::set_settings_dir_for_tests(parts.value(1));
    try {
        shared_care::open_shared_folder(storage::data_dir(), shared_care::this_computer().id);
        child_journal = QDir(storage::records_dir()).filePath(storage::JOURNAL_FILE);
        storage::_on_write_steps_for_tests(end_once_journal_is_down);
        storage::add_weight(TODAY, 21.3, QPair<QString, QString>("weight_kg", "21.3"));
    } catch (const storage::StorageError& e) {
        std::fprintf(stderr, "child failed: %s\n", qPrintable(e.message()));
        return 2;
    }
    return 0;  // never cut off: the test fails on it
}

} // namespace

class TestSharedCare : public QObject {
    Q_OBJECT
    std::unique_ptr<testing::SyncPair> pair_;
    QString tag_;
    QSet<QString> written_;

    // From now on the program runs as `side`'s computer, on this case's
    // folder there, as a start opens it.
    void be(testing::SyncSide& side)
    {
        storage::set_app_dir_for_tests(side.folder() + "/" + tag_);
        shared_care::set_settings_dir_for_tests(side.settings_dir());
        shared_care::_forget_taken_in();
        const QString own = shared_care::computer_folder(storage::data_dir(), shared_care::this_computer().id);
        if (QFileInfo(own).isDir()) {
            storage::finish_pending_writes(own);
            storage::remove_stray_temp_files(own);
        }
        shared_care::open_shared_folder(storage::data_dir(), shared_care::this_computer().id);
    }

    // Runs a save and notes the ids of the records it wrote.
    template <typename Save> void record(Save save)
    {
        const QSet<QString> before = visible_ids();
        save();
        const QSet<QString> after = visible_ids();
        QVERIFY(after.size() > before.size());
        written_ += after - before;
    }

    bool settle() { return pair_->settle(std::chrono::seconds(90)); }

private slots:
    void initTestCase()
    {
        pair_ = std::make_unique<testing::SyncPair>();
        QVERIFY2(pair_->start(), qPrintable(pair_->error()));
    }
    void cleanup()
    {
        storage::_on_write_steps_for_tests(nullptr);
        storage::set_app_dir_for_tests(QString());
        shared_care::set_settings_dir_for_tests(QString());
    }

    void every_record_on_both_computers_data()
    {
        QTest::addColumn<Case>("which");
        QTest::newRow("the same dose on both within a second") << Case::SameDose;
        QTest::newRow("different records at once") << Case::DifferentFiles;
        QTest::newRow("one computer offline for several records") << Case::Offline;
        QTest::newRow("a change cut off on one while the other records") << Case::CutOff;
        QTest::newRow("a heartbeat arrives while both are open") << Case::Heartbeat;
        QTest::newRow("a sync engine's conflict copy arrives") << Case::ConflictCopy;
    }
    void every_record_on_both_computers()
    {
        QFETCH(Case, which);
        testing::SyncSide& a = pair_->a();
        testing::SyncSide& b = pair_->b();
        tag_ = QString("case%1").arg(int(which));
        written_.clear();
        // Both computers know the dog and the dose times first.
        be(a);
        storage::Profile profile;
        profile.set("name", "Fennick");
        profile.set("dose_time_am", "08:00");
        profile.set("dose_time_pm", "20:00");
        storage::save_profile(profile);
        QVERIFY2(settle(), qPrintable(pair_->error()));
        be(b);
        QCOMPARE(storage::load_profile().value("name"), QString("Fennick"));

        switch (which) {
        case Case::SameDose:
            be(a);
            record([] { storage::save_injection(injection("08:02", "morning", "Sam")); });
            be(b);
            record([] { storage::save_injection(injection("08:02", "morning", "Alex")); });
            break;
        case Case::DifferentFiles:
            be(a);
            record([] { storage::add_weight(TODAY, 21.2); });
            be(b);
            record([] { storage::add_water(Record(storage::WATER_FIELDS, {TODAY, "900", ""})); });
            break;
        case Case::Offline:
            QVERIFY2(pair_->stop(b), qPrintable(pair_->error()));
            be(a);
            for (const char* t : {"08:00", "20:00"})
                record([&] { storage::save_injection(injection(t, t[0] == '0' ? "morning" : "evening", "Sam")); });
            record([] { storage::add_lab(Record(storage::LAB_FIELDS, {TODAY, "fructosamine", "410", "µmol/L", ""})); });
            be(b);
            record([] { storage::add_reading(TODAY, "09:00", 9.1, "mmol/L", "", ""); });
            record([] { storage::add_reading(TODAY, "13:00", 12.4, "mmol/L", "", ""); });
            QVERIFY2(pair_->start(b), qPrintable(pair_->error()));
            break;
        case Case::CutOff: {
            be(a);
            record([] { storage::add_weight(dates::iso(QDate::currentDate().addDays(-1)), 21.0); });
            QVERIFY2(settle(), qPrintable(pair_->error()));
            const QString own_a = own_folder();
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(CHILD_ENV, a.folder() + "/" + tag_ + "|" + a.settings_dir());
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), QStringList());
            QVERIFY(child.waitForFinished(20000));
            QCOMPARE(child.exitCode(), 9);
            QVERIFY(QFileInfo::exists(QDir(own_a).filePath(storage::JOURNAL_FILE)));
            // B records while A is down, and A's cut-off change reaches it.
            be(b);
            record([] { storage::add_weight(TODAY, 41.0); });
            QVERIFY2(settle(), qPrintable(pair_->error()));
            const QString journal_path =
                tag_ + "/data/computers/" + QFileInfo(own_a).fileName() + "/" + storage::JOURNAL_FILE;
            QVERIFY(b.exists(journal_path));
            const QByteArray journal = b.read(journal_path);
            be(b);  // B starts again: A's change stays A's
            QCOMPARE(b.read(journal_path), journal);
            // A starts again and finishes its own change.
            be(a);
            QVERIFY(!QFileInfo::exists(QDir(own_a).filePath(storage::JOURNAL_FILE)));
            const QList<Record> weights = storage::_load_rows(storage::WEIGHT_FILE);
            QVERIFY(std::any_of(weights.begin(), weights.end(), [](const Record& r) { return r.value("weight_kg") == "21.3"; }));
            for (const Record& r : weights)
                written_.insert(r.value("record_id"));
            break;
        }
        case Case::Heartbeat: {
            // A says it is open and recording the evening dose, and records
            // it; B hears both. Then A closes, and B hears that too.
            be(a);
            const QString own_a = own_folder();
            shared_care::Heartbeat beat{a.name(), true, QDateTime::currentDateTimeUtc(),
                                        shared_care::Recording{QDate::currentDate(), "evening",
                                                               QDateTime::currentDateTimeUtc()}};
            shared_care::write_heartbeat(own_a, beat);
            record([] { storage::save_injection(injection("20:01", "evening", "Sam")); });
            QVERIFY2(settle(), qPrintable(pair_->error()));
            be(b);
            const QString b_id = QFileInfo(own_folder()).fileName();
            QList<shared_care::Seen> others =
                shared_care::other_heartbeats(storage::data_dir(), b_id, QDateTime::currentDateTimeUtc());
            QCOMPARE(others.size(), 1);
            QCOMPARE(others.first().id, QFileInfo(own_a).fileName());
            QVERIFY(others.first().open_within(120));
            QCOMPARE(others.first().beat.recording.value_or(shared_care::Recording{}).slot, QString("evening"));
            QVERIFY2(shared_care::also_open_text(others).contains("Also open on " + a.name()),
                     qPrintable(shared_care::also_open_text(others)));
            be(a);
            beat.open = false;
            beat.recording.reset();
            beat.written = QDateTime::currentDateTimeUtc();
            shared_care::write_heartbeat(own_a, beat);
            QVERIFY2(settle(), qPrintable(pair_->error()));
            be(b);
            others = shared_care::other_heartbeats(storage::data_dir(), b_id, QDateTime::currentDateTimeUtc());
            QCOMPARE(others.size(), 1);
            QVERIFY(!others.first().beat.open);
            QVERIFY(shared_care::also_open_text(others).isEmpty());
            break;
        }
        case Case::ConflictCopy: {
            be(a);
            record([] { storage::add_water(Record(storage::WATER_FIELDS, {TODAY, "900", ""})); });
            // The same computer's id on a second machine (a copied settings
            // folder) made the engine keep a copy of A's file.
            const QString copy_row = "2027-01-02,700,,fedcba9876543210,001767139200000-0000-"
                                     + QFileInfo(own_folder()).fileName() + ","
                                     + QFileInfo(own_folder()).fileName() + "\r\n";
            QFile live(storage::data_path(storage::WATER_FILE));
            QVERIFY(live.open(QIODevice::ReadOnly));
            const QByteArray head = live.readLine();
            live.close();
            const QString copy = "water_intake.sync-conflict-20270105-011026-GDF5PDI.csv";
            QFile f(QDir(own_folder()).filePath(copy));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(head + copy_row.toUtf8());
            f.close();
            written_.insert("fedcba9876543210");
            const QStringList copies = storage::conflict_copies();
            QCOMPARE(copies, QStringList{copy});
            QCOMPARE(storage::merge_copies(copies).added, qsizetype(1));
            QCOMPARE(storage::tidy_away(copies), copies);
            break;
        }
        }

        // Settled, each takes in the other's, and settled again.
        QVERIFY2(settle(), qPrintable(pair_->error()));
        for (int round = 0; round < 2; ++round) {
            be(a);
            be(b);
            QVERIFY2(settle(), qPrintable(pair_->error()));
        }
        for (testing::SyncSide* side : {&a, &b}) {
            be(*side);
            QCOMPARE(visible_ids(), written_);
            const QStringList copies = side->files(tag_).filter("sync-conflict").filter(QRegularExpression("^(?!.*set-aside)"));
            QVERIFY2(copies.isEmpty(), qPrintable(copies.join(", ")));
            QVERIFY(!side->exists(tag_ + "/data/" + storage::INJECTIONS_FILE));
        }
        if (which == Case::SameDose) {
            // The second dose is stopped on either computer now.
            for (testing::SyncSide* side : {&a, &b}) {
                be(*side);
                const injections::Log log(storage::load_profile(), storage::load_injections());
                const injections::DaySlot slot{QDate::currentDate(), injections::Slot::Morning, QTime(8, 0)};
                QVERIFY(injections::second_dose(storage::load_profile(), log, slot, injections::Outcome::Given,
                                                QDateTime(QDate::currentDate(), QTime(8, 30)), std::nullopt));
            }
        }
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(CHILD_ENV))
        return run_child(qEnvironmentVariable(CHILD_ENV));
    QCoreApplication app(argc, argv);
    TestSharedCare test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_shared_care.moc"
