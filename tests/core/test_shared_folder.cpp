// SPDX-License-Identifier: GPL-3.0-or-later
// Two computers sharing one data folder, on one disk: each writes only its
// own folder, and takes in what the other wrote. Every kind of record made on
// either reaches both under the same id; a correction keeps its record's id,
// and a removal stays removed whichever computer's copy is older; the latest
// profile and settings values win; the old layout's files are moved in once,
// with the same ids on every computer that moves them, and a move killed at
// any step neither loses a record nor makes one twice.
#include "core/records/model.h"
#include "core/storage.h"
#include "core/storage/file_set.h"
#include "core/storage/shared_rows.h"
#include "core/sync/layout.h"
#include "core/sync/shared_folder.h"

#include "testing.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <unistd.h>

using storage::Record;

namespace {

const QString A = QStringLiteral("aaaaaaaaaaaaaaaa");
const QString B = QStringLiteral("bbbbbbbbbbbbbbbb");

// From now on the program is computer `id` of the folder.
void be(const testing::AppDir& dir, const QString& id)
{
    shared_care::_forget_taken_in();
    const QString own = shared_care::computer_folder(dir.data_dir(), id);
    QVERIFY(QDir().mkpath(own));
    storage::_use_records_dir(own);
}

QStringList ids_of(const QList<Record>& rows)
{
    QStringList ids;
    for (const Record& r : rows)
        ids << r.value("record_id");
    ids.sort();
    return ids;
}

Record injection(const QString& date, const QString& time, const QString& slot, const QString& units,
                 const QString& by)
{
    return Record(storage::INJECTION_FIELDS, {date, time, slot, units, "given", by, ""});
}

// A kind of record: how one is added (the n-th, on the computer the program
// is now) and how they are all read back.
struct Kind {
    const char* name;
    std::function<void(int)> add;
    std::function<QList<Record>()> load;
};

const QList<Kind>& kinds()
{
    static const QList<Kind> all = {
        {"injection",
         [](int n) { storage::save_injection(injection("2027-01-05", QString("08:0%1").arg(n), "morning", "4.5", "Sam")); },
         [] { return storage::load_injections(); }},
        {"weigh-in",
         [](int n) { storage::add_weight(QString("2027-01-0%1").arg(n + 1), 20.0 + n); },
         [] { return storage::_load_rows(storage::WEIGHT_FILE); }},
        {"reading",
         [](int n) { storage::add_reading("2027-01-05", QString("09:0%1").arg(n), 8.0 + n, "mmol/L", "", ""); },
         [] { return storage::load_readings(); }},
        {"water",
         [](int n) { storage::add_water(Record(storage::WATER_FIELDS, {"2027-01-05", QString::number(900 + n), ""})); },
         [] { return storage::load_water(); }},
        {"lab",
         [](int n) { storage::add_lab(Record(storage::LAB_FIELDS, {"2027-01-05", "fructosamine", QString::number(400 + n), "µmol/L", ""})); },
         [] { return storage::load_labs(); }},
        {"daily check",
         [](int n) { storage::save_observation(QString("2027-01-0%1").arg(n + 1), Record{{"eating", "normal"}}); },
         [] { return storage::load_observations(); }},
        {"low episode",
         [](int n) { storage::add_hypo(Record(storage::HYPO_FIELDS, {"2027-01-05", QString("10:0%1").arg(n), "wobbly", "honey", "fine"})); },
         [] { return storage::load_hypos(); }},
        {"dose change",
         [](int n) { storage::add_dose_change(Record(storage::DOSE_HISTORY_FIELDS, {QString("2027-01-0%1").arg(n + 1), "4.5", "2", "08:00", "20:00"})); },
         [] { return storage::load_dose_history(); }},
    };
    return all;
}

const char KILL_ENV[] = "QUILLABY_MOVE_KILL_STEP";
const char DIR_ENV[] = "QUILLABY_MOVE_DIR";

// The child: moves the old layout into computer A's folder, ended at the chosen step.
int run_kill_child(int step, const QString& dir)
{
    storage::set_app_dir_for_tests(dir);
    testing::end_at_write_step(step);
    try {
        shared_care::open_shared_folder(storage::data_dir(), A);
    } catch (const storage::StorageError& e) {
        std::fprintf(stderr, "child failed: %s\n", qPrintable(e.message()));
        return 2;
    }
    return 0;
}

const QByteArray OLD_INJECTIONS = "date,time,slot,units,outcome,by,note\r\n"
                                  "2027-01-03,08:00,morning,4.5,given,Sam,\r\n"
                                  "2027-01-03,20:00,evening,4.5,given,Sam,\r\n"
                                  "2027-01-04,08:00,morning,4.5,given,Alex,\"late, after a walk\"\r\n";
const QByteArray OLD_WEIGHTS = "date,weight_kg,scales\r\n2027-01-01,21.0,vet\r\n2027-01-04,21.4,home\r\n";
const QByteArray OLD_PROFILE = "name,Fennick\r\ninsulin_units,4.5\r\n";

} // namespace

class TestSharedFolder : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { storage::_use_records_dir(QString()); }

    void every_kind_reaches_the_other_computer_data()
    {
        QTest::addColumn<int>("kind");
        for (int k = 0; k < kinds().size(); ++k)
            QTest::newRow(kinds().at(k).name) << k;
    }
    void every_kind_reaches_the_other_computer()
    {
        QFETCH(int, kind);
        const Kind& of = kinds().at(kind);
        testing::AppDir dir;
        // Both record before either has seen the other's.
        be(dir, A);
        of.add(0);
        be(dir, B);
        of.add(1);
        shared_care::take_in_all();
        const QList<Record> on_b = of.load();
        be(dir, A);
        shared_care::take_in_all();
        const QList<Record> on_a = of.load();
        QCOMPARE(on_a.size(), 2);
        QCOMPARE(ids_of(on_a), ids_of(on_b));
        QVERIFY(!ids_of(on_a).contains(QString()));
        QVERIFY(ids_of(on_a).first() != ids_of(on_a).last());
        // Nothing more to take in either way.
        QVERIFY(shared_care::take_in_all().isEmpty());
        be(dir, B);
        shared_care::take_in_all();
        QCOMPARE(ids_of(of.load()), ids_of(on_a));
        // Each computer wrote only its own folder.
        QVERIFY(!QFileInfo::exists(dir.file(storage::INJECTIONS_FILE)));
    }

    void a_correction_keeps_its_id_and_a_removal_stays()
    {
        testing::AppDir dir;
        be(dir, A);
        const Record first = injection("2027-01-05", "08:00", "morning", "4.5", "Sam");
        storage::save_injection(first);
        storage::add_water(Record(storage::WATER_FIELDS, {"2027-01-05", "900", ""}));
        be(dir, B);
        shared_care::take_in_all();
        const QString id = storage::load_injections().value(0).value("record_id");
        QVERIFY(!id.isEmpty());

        // A corrects the dose as the dialog does, from the row it shows.
        be(dir, A);
        storage::save_injection(injection("2027-01-05", "08:00", "morning", "4.0", "Sam"), first);
        be(dir, B);
        shared_care::take_in_all();
        QList<Record> on_b = storage::load_injections();
        QCOMPARE(on_b.size(), 1);
        QCOMPARE(on_b.first().value("units"), QString("4.0"));
        QCOMPARE(on_b.first().value("record_id"), id);

        // B removes the water; A, which still has it, adds another and B
        // takes that in: the removed one doesn't come back on either.
        QVERIFY(storage::remove_vet_record(storage::WATER_FILE, storage::load_water().value(0)));
        be(dir, A);
        storage::add_water(Record(storage::WATER_FIELDS, {"2027-01-06", "1100", ""}));
        be(dir, B);
        shared_care::take_in_all();
        QCOMPARE(storage::load_water().size(), 1);
        QCOMPARE(storage::load_water().first().value("ml"), QString("1100"));
        be(dir, A);
        shared_care::take_in_all();
        QCOMPARE(storage::load_water().size(), 1);
        QCOMPARE(storage::load_water().first().value("ml"), QString("1100"));
    }

    // Once taken in, another computer's file is read again only from where it
    // ended, while that computer only added to it; a correction rewrites it,
    // even to the same length, and the whole file is read again.
    void a_correction_of_the_same_length_is_not_missed()
    {
        testing::AppDir dir;
        be(dir, A);
        const Record first(storage::WATER_FIELDS, {"2027-01-04", "900", ""});
        storage::add_water(first);
        storage::add_water(Record(storage::WATER_FIELDS, {"2027-01-05", "1000", ""}));
        be(dir, B);
        shared_care::take_in_all();
        // The first corrected in its place, well before the file's end, then
        // one added.
        be(dir, A);
        QVERIFY(storage::replace_vet_record(storage::WATER_FILE, storage::load_water().first(),
                                            Record(storage::WATER_FIELDS, {"2027-01-04", "950", ""})));
        storage::add_water(Record(storage::WATER_FIELDS, {"2027-01-06", "1100", ""}));
        be(dir, B);
        shared_care::take_in_all();
        const QList<Record> rows = storage::load_water();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.first().value("ml"), QString("950"));
        // Added to only: read from where it ended. (A byte spoilt by hand in
        // its first row, which a whole read would refuse, is never read.)
        be(dir, A);
        storage::add_water(Record(storage::WATER_FIELDS, {"2027-01-07", "1200", "Alex"}));
        const QString theirs = "computers/" + A + "/" + storage::WATER_FILE;
        const QByteArray unspoilt = dir.read(theirs);
        QByteArray bytes = unspoilt;
        const qsizetype spoilt = bytes.indexOf(",950,");
        QVERIFY(spoilt > 0 && spoilt < 100);
        bytes[spoilt + 2] = char(0xff);
        dir.write(theirs, bytes);
        be(dir, B);
        storage::_forget_kept_rows();  // as on another computer: nothing of A's file kept
        shared_care::take_in_all();
        QCOMPARE(storage::load_water().size(), 4);
        QCOMPARE(storage::load_water().last().value("note"), QString("Alex"));
        // A row of theirs arriving damaged is not taken in, nor the file read
        // again until it changes, and what this computer holds stays as it is.
        dir.write(theirs, unspoilt);
        be(dir, A);
        storage::add_water(Record(storage::WATER_FIELDS, {"2027-01-08", "1300", ""}));
        const QByteArray whole = dir.read(theirs);
        bytes = whole;
        bytes[bytes.size() - 30] = char(0xff);
        dir.write(theirs, bytes);
        be(dir, B);
        storage::_forget_kept_rows();
        QVERIFY(shared_care::take_in_all().isEmpty());
        QCOMPARE(storage::load_water().size(), 4);
        storage::_reset_read_counts();
        QVERIFY(shared_care::take_in({storage::WATER_FILE}).isEmpty());
        QCOMPARE(storage::_read_count(storage::WATER_FILE), 0);
        // Whole again (the sync engine brought the rest), it comes in at once.
        dir.write(theirs, whole);
        QCOMPARE(shared_care::take_in({storage::WATER_FILE}), QStringList{storage::WATER_FILE});
        QCOMPARE(storage::load_water().size(), 5);
    }

    // A computer whose wall clock was put back since its last change still
    // orders its next change after it, from the next start on.
    void a_change_after_a_start_comes_after_the_last_one()
    {
        testing::AppDir dir;
        const QString ahead = "003155760000000-0000-" + A;  // a change made in 2070
        QVERIFY(QDir().mkpath(shared_care::computer_folder(dir.data_dir(), A)));
        dir.write("computers/" + A + "/" + storage::WATER_FILE,
                  "date,ml,note,record_id,clock,computer\r\n2027-01-04,900,,0123456789abcdef,"
                      + ahead.toUtf8() + "," + A.toUtf8() + "\r\n");
        shared_care::open_shared_folder(dir.data_dir(), A);
        QVERIFY(storage::replace_vet_record(storage::WATER_FILE, storage::load_water().first(),
                                            Record(storage::WATER_FIELDS, {"2027-01-04", "950", ""})));
        const QString clock = storage::load_water().first().value("clock");
        QVERIFY2(clock > ahead, qPrintable(clock));
        QCOMPARE(storage::load_water().first().value("record_id"), QString("0123456789abcdef"));
    }

    void the_latest_value_of_each_setting_wins()
    {
        testing::AppDir dir;
        be(dir, A);
        storage::Profile p;
        p.set("name", "Fennick");
        p.set("breed", "terrier");
        storage::save_profile(p);
        storage::set_setting("glucose_unit", "mmol/L");
        be(dir, B);
        shared_care::take_in_all();
        QCOMPARE(storage::load_profile().value("breed"), QString("terrier"));
        storage::Profile q = storage::load_profile();
        q.set("name", "Bramble");
        storage::save_profile(q);
        storage::set_setting("glucose_unit", "mg/dL");
        be(dir, A);
        shared_care::take_in_all();
        QCOMPARE(storage::load_profile().value("name"), QString("Bramble"));
        QCOMPARE(storage::load_profile().value("breed"), QString("terrier"));
        QCOMPARE(storage::get_setting_or("glucose_unit", ""), QString("mg/dL"));
        // A key the profile no longer holds goes on both.
        storage::Profile r = storage::load_profile();
        storage::Profile without;
        without.set("name", r.value("name"));
        storage::save_profile(without);
        be(dir, B);
        shared_care::take_in_all();
        QVERIFY(!storage::load_profile().contains("breed"));
        QCOMPARE(storage::load_profile().value("name"), QString("Bramble"));
    }

    void a_row_typed_in_by_hand_is_marked_and_shared()
    {
        testing::AppDir dir;
        be(dir, A);
        storage::add_water(Record(storage::WATER_FIELDS, {"2027-01-05", "900", ""}));
        const QString path = storage::data_path(storage::WATER_FILE);
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        f.write("2027-01-06,950,typed in\r\n");
        f.close();
        be(dir, B);
        shared_care::take_in_all();
        QCOMPARE(storage::load_water().size(), 1);  // not yet: A hasn't marked it
        // A marks it once it sees its file changed by another hand.
        be(dir, A);
        QCOMPARE(shared_care::mark_unmarked({storage::WATER_FILE, storage::INJECTIONS_FILE}),
                 QStringList{storage::WATER_FILE});
        QVERIFY(shared_care::mark_unmarked({storage::WATER_FILE}).isEmpty());
        be(dir, B);
        shared_care::take_in_all();
        QCOMPARE(storage::load_water().size(), 2);
        QCOMPARE(storage::load_water().last().value("note"), QString("typed in"));
        QVERIFY(!ids_of(storage::load_water()).contains(QString()));
    }

    void the_other_computers_records_appear_as_they_arrive()
    {
        testing::AppDir dir;
        be(dir, A);
        storage::add_water(Record(storage::WATER_FIELDS, {"2027-01-05", "900", ""}));
        records::Model model;
        QSignalSpy spy(&model, &records::Model::water_changed);
        QCOMPARE(model.water().size(), 1);
        // The other computer's folder arrives, as a sync engine brings it.
        const QString clock = shared_care::to_text({1767139200000, 0, B});
        QVERIFY(QDir().mkpath(shared_care::computer_folder(dir.data_dir(), B)));
        dir.write("computers/" + B + "/" + storage::WATER_FILE,
                  "date,ml,note,record_id,clock,computer\r\n2027-01-06,1100,,0123456789abcdef,"
                      + clock.toUtf8() + "," + B.toUtf8() + "\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(spy.size() > 0, 5000);
        QCOMPARE(model.water().size(), 2);
        QCOMPARE(model.water().last().value("record_id"), QString("0123456789abcdef"));
    }

    // A sync engine's copy of this computer's file (its id on two machines)
    // adds the records the file lacks, by id: another change of a record the
    // file holds is no record of its own.
    void a_conflict_copy_adds_only_records_the_file_lacks()
    {
        testing::AppDir dir;
        be(dir, A);
        storage::add_water(Record(storage::WATER_FIELDS, {"2027-01-05", "900", ""}));
        const QString live = "computers/" + A + "/" + storage::WATER_FILE;
        QByteArray copy = dir.read(live);
        copy.replace(",900,", ",950,");
        copy += "2027-01-06,1100,,fedcba9876543210,001767139200000-0000-" + A.toUtf8() + "," + A.toUtf8() + "\r\n";
        dir.write("computers/" + A + "/water_intake.sync-conflict-20270105-011026-GDF5PDI.csv", copy);
        const QStringList copies = storage::conflict_copies();
        QCOMPARE(copies.size(), 1);
        QCOMPARE(storage::merge_copies(copies).added, qsizetype(1));
        const QList<Record> rows = storage::load_water();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.first().value("ml"), QString("900"));
        QCOMPARE(rows.last().value("record_id"), QString("fedcba9876543210"));
    }

    void the_old_layout_is_moved_in_once()
    {
        testing::AppDir dir;
        dir.write(storage::INJECTIONS_FILE, OLD_INJECTIONS);
        dir.write(storage::WEIGHT_FILE, OLD_WEIGHTS);
        dir.write(storage::PROFILE_FILE, OLD_PROFILE);
        const QList<Record> before = storage::load_injections();
        shared_care::open_shared_folder(dir.data_dir(), A);
        QCOMPARE(storage::records_dir(), shared_care::computer_folder(dir.data_dir(), A));
        QVERIFY(!dir.exists(storage::INJECTIONS_FILE));
        QCOMPARE(dir.read("before-sharing/" + storage::INJECTIONS_FILE), OLD_INJECTIONS);
        QCOMPARE(dir.read("before-sharing/" + storage::WEIGHT_FILE), OLD_WEIGHTS);
        const QList<Record> after = storage::load_injections();
        QCOMPARE(after.size(), before.size());
        for (qsizetype i = 0; i < after.size(); ++i)
            for (const QString& f : storage::INJECTION_FIELDS)
                QCOMPARE(after.at(i).value(f), before.at(i).value(f));
        QCOMPARE(storage::load_profile().value("name"), QString("Fennick"));
        QCOMPARE(storage::_load_rows(storage::WEIGHT_FILE).value(1).value("scales"), QString("home"));
        // Opening again moves nothing and changes nothing.
        const QByteArray own = dir.read("computers/" + A + "/" + storage::INJECTIONS_FILE);
        shared_care::open_shared_folder(dir.data_dir(), A);
        QCOMPARE(dir.read("computers/" + A + "/" + storage::INJECTIONS_FILE), own);

        // The other computer had the same old files (synced before A moved
        // them): it moves them under the same ids, and nothing is twice.
        dir.write(storage::INJECTIONS_FILE, OLD_INJECTIONS);
        storage::_use_records_dir(QString());
        shared_care::open_shared_folder(dir.data_dir(), B);
        QCOMPARE(ids_of(storage::load_injections()), ids_of(after));
        QVERIFY(dir.exists("before-sharing/injections (2).csv"));
    }

    // A backup made before the folder was shared, restored once it is: its
    // records become this computer's own, and what the folder held is in the
    // backup kept before the restore.
    void an_old_backup_restored_becomes_this_computers_records()
    {
        testing::AppDir dir;
        dir.write(storage::INJECTIONS_FILE, OLD_INJECTIONS);
        const QString zip = dir.path() + "/old.zip";
        storage::export_backup(zip);
        QFile::remove(dir.file(storage::INJECTIONS_FILE));
        shared_care::open_shared_folder(dir.data_dir(), A);
        storage::save_injection(injection("2027-01-05", "08:00", "morning", "4.5", "Sam"));
        QString kept;
        storage::restore_backup(zip, &kept);
        QVERIFY(!dir.exists(storage::INJECTIONS_FILE));
        QVERIFY(!dir.exists("before-sharing/" + storage::INJECTIONS_FILE));
        const QList<Record> rows = storage::load_injections();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.last().value("by"), QString("Alex"));
        QVERIFY(!ids_of(rows).contains(QString()));
        QVERIFY(!kept.isEmpty());
        // Restoring the kept backup undoes it.
        storage::restore_backup(kept);
        QCOMPARE(storage::load_injections().size(), 1);
        QCOMPARE(storage::load_injections().first().value("time"), QString("08:00"));
    }

    // A backup carries the removals too: restored into a computer's folder
    // that had gone, a record removed there doesn't come back from another
    // computer's older copy in the backup.
    void a_restored_backup_keeps_what_was_removed()
    {
        testing::AppDir dir;
        be(dir, A);
        storage::add_water(Record(storage::WATER_FIELDS, {"2027-01-05", "900", ""}));
        storage::add_water(Record(storage::WATER_FIELDS, {"2027-01-06", "1000", ""}));
        be(dir, B);
        shared_care::take_in_all();
        be(dir, A);
        QVERIFY(storage::remove_vet_record(storage::WATER_FILE, storage::load_water().first()));
        const QString zip = dir.path() + "/shared.zip";
        storage::export_backup(zip);
        QVERIFY(QDir(shared_care::computer_folder(dir.data_dir(), A)).removeRecursively());
        be(dir, A);
        storage::restore_backup(zip);
        shared_care::take_in_all();
        const QList<Record> rows = storage::load_water();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("ml"), QString("1000"));
    }

    void killed_at_every_step_of_the_move()
    {
        bool cut_between = false;
        int step = 1;
        for (;; ++step) {
            QVERIFY(step < 200);
            testing::AppDir dir;
            dir.write(storage::INJECTIONS_FILE, OLD_INJECTIONS);
            dir.write(storage::WEIGHT_FILE, OLD_WEIGHTS);
            dir.write(storage::PROFILE_FILE, OLD_PROFILE);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(KILL_ENV, QString::number(step));
            env.insert(DIR_ENV, dir.path());
            QString why;
            const std::optional<bool> ran = testing::run_ended_child(env, &why);
            QVERIFY2(ran, qPrintable(why));
            // The next start finishes the move: every record once, under
            // the ids a whole move gives.
            storage::finish_pending_writes(shared_care::computer_folder(dir.data_dir(), A));
            storage::remove_stray_temp_files(shared_care::computer_folder(dir.data_dir(), A));
            cut_between = cut_between || (!dir.exists(storage::PROFILE_FILE) && dir.exists(storage::INJECTIONS_FILE));
            storage::_use_records_dir(QString());
            shared_care::open_shared_folder(dir.data_dir(), A);
            QCOMPARE(storage::load_injections().size(), 3);
            QCOMPARE(storage::_load_rows(storage::WEIGHT_FILE).size(), 2);
            QCOMPARE(storage::load_profile().value("insulin_units"), QString("4.5"));
            const QStringList ids = ids_of(storage::load_injections());
            QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 3);
            QCOMPARE(dir.read("before-sharing/" + storage::INJECTIONS_FILE), OLD_INJECTIONS);
            QVERIFY(!dir.exists("before-sharing/injections (2).csv"));
            if (*ran)
                break;
        }
        QVERIFY(step > 6);  // three files, each written, synced, renamed and moved
        QVERIFY(cut_between);
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(KILL_ENV))
        return run_kill_child(qEnvironmentVariableIntValue(KILL_ENV), qEnvironmentVariable(DIR_ENV));
    QCoreApplication app(argc, argv);
    TestSharedFolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_shared_folder.moc"
