// SPDX-License-Identifier: GPL-3.0-or-later
// A sync engine's conflict copies in the data folder: the rows only they
// hold merged into the live files, duplicates counted, nothing taken from a
// copy the store would refuse, the profile's differing values listed and
// left alone, merged copies moved aside on request, and a merge killed at
// any step neither losing a row nor adding one twice.
#include "core/storage.h"
#include "core/storage/conflict_merge.h"
#include "core/storage/file_set.h"
#include "core/records/model.h"

#include "testing.h"

#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace {

// Lays out live files and conflict copies in a scratch folder, merges them with
// storage::merge_copies and compares the results byte for byte. The rows below are whole lines
// with their line ends, so a file's content is built by adding them to a header. For the kill test
// the program starts itself again as a child, which shares the folder with its parent through the
// environment and is ended at a chosen write step. The parent then looks at what is left and
// merges again.
const QByteArray INJ_HEAD = "date,time,slot,units,outcome,by,note\r\n";
const QByteArray INJ_1 = "2027-01-04,08:00,morning,4.5,given,Sam,\r\n";
const QByteArray INJ_2 = "2027-01-04,20:00,evening,4.5,given,Sam,\r\n";
// Dated a day before INJ_1, so a merge that sorted rows by date would show up in the expected
// bytes. The comma inside the quoted note must not split the field.
const QByteArray INJ_3 = "2027-01-03,20:05,evening,4.5,given,Alex,\"late, after a walk\"\r\n";
const QByteArray WATER_HEAD = "date,ml,note\r\n";
const QByteArray WATER_1 = "2027-01-04,900,\r\n";
const QByteArray WATER_2 = "2027-01-05,1100,hot day\r\n";

const QString SYNCTHING = QStringLiteral(".sync-conflict-20270105-011026-GDF5PDI");

// Puts the marker before the last dot, so "injections.csv" becomes
// "injections.sync-conflict-20270105-011026-GDF5PDI.csv". The live name must have a dot, because
// lastIndexOf gives -1 without one and there is no place to split.
QString copy_name(const QString& live, const QString& marker = SYNCTHING)
{
    const qsizetype dot = live.lastIndexOf(QLatin1Char('.'));
    return live.left(dot) + marker + live.mid(dot);
}

// The first being set is what turns a run of this program into the child; its value is the step to
// end at. The second carries the parent's scratch folder.
const char KILL_ENV[] = "QUILLABY_MERGE_KILL_STEP";
const char DIR_ENV[] = "QUILLABY_MERGE_DIR";

// The child: merges every copy in the folder, ended at the chosen step.
int run_kill_child(int step, const QString& dir)
{
    // The folder and the step are both set before the merge: the child is a new process and knows
    // nothing of its parent's folder, and the step must be in place before the first write.
    storage::set_app_dir_for_tests(dir);
    testing::end_at_write_step(step);
    const storage::Merge merge = storage::merge_copies(storage::conflict_copies());
    for (const storage::FoundCopy& c : merge.copies)
        if (!c.problem.isEmpty()) {
            // A copy that could not be merged is a failure of the test's setup and not the planned
            // ending, so it gets its own exit code and a message. Reaching the 0 below means the
            // merge was over before the chosen step came.
            std::fprintf(stderr, "child failed: %s\n", qPrintable(c.problem));
            return 2;
        }
    return 0;
}

} // namespace

// Each test makes its own AppDir, so none depends on files another has left.
class TestConflictMerge : public QObject {
    Q_OBJECT
private slots:
    void merge_data()
    {
        QTest::addColumn<QString>("live");
        QTest::addColumn<QByteArray>("before");  // null: no live file
        QTest::addColumn<QStringList>("copies");
        QTest::addColumn<QList<QByteArray>>("copy_bytes");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("notice");  // a line the notice holds
        QTest::addColumn<bool>("merged");     // every copy may be tidied away

        const QString inj = storage::INJECTIONS_FILE;
        // INJ_3 stands first in the copy but last in the result: rows new to the live file are
        // added at its end, and the rows already there keep their order.
        QTest::newRow("syncthing copy with one more injection")
            << inj << INJ_HEAD + INJ_1 + INJ_2 << QStringList{copy_name(inj)}
            << QList<QByteArray>{INJ_HEAD + INJ_3 + INJ_1 + INJ_2} << INJ_HEAD + INJ_1 + INJ_2 + INJ_3
            << 1
            << "Found 1 copy of your records made by your sync program when two computers saved "
               "at once. 1 record only it held is now in your records."
            << true;
        QTest::newRow("nextcloud copy identical to the live file")
            << inj << INJ_HEAD + INJ_1 << QStringList{copy_name(inj, " (conflicted copy 2027-01-05 011026)")}
            << QList<QByteArray>{INJ_HEAD + INJ_1} << INJ_HEAD + INJ_1 << 0
            << "Found 1 copy of your records made by your sync program when two computers saved "
               "at once. Your records already held every record it held."
            << true;
        // Equal rows are counted, not just looked up. The copy has INJ_1 twice and the live file
        // once, so 2 - 1 = 1 is added; two equal injections may both be real.
        QTest::newRow("a row twice in the copy, once live")
            << inj << INJ_HEAD + INJ_1 + INJ_2 << QStringList{copy_name(inj)}
            << QList<QByteArray>{INJ_HEAD + INJ_1 + INJ_1} << INJ_HEAD + INJ_1 + INJ_2 + INJ_1 << 1
            << "1 record only it held is now in your records." << true;
        // Two in the copy and two in the live file leave 2 - 2 = 0 to add.
        QTest::newRow("a row twice in both")
            << inj << INJ_HEAD + INJ_1 + INJ_1 << QStringList{copy_name(inj)}
            << QList<QByteArray>{INJ_HEAD + INJ_1 + INJ_1} << INJ_HEAD + INJ_1 + INJ_1 << 0
            << "Your records already held every record it held." << true;
        // QByteArray() is null, so no live file is written. The merge has to create it with the
        // header, and both rows count as added.
        QTest::newRow("a copy of a file the folder lacks")
            << storage::WATER_FILE << QByteArray() << QStringList{copy_name(storage::WATER_FILE)}
            << QList<QByteArray>{WATER_HEAD + WATER_1 + WATER_2} << WATER_HEAD + WATER_1 + WATER_2
            << 2 << "2 records only it held are now in your records." << true;
        // Rows are matched by column name, not by their bytes: ",2027-01-04,900" under
        // "note,date,ml" is the same record as WATER_1.
        QTest::newRow("columns in another order, same rows")
            << storage::WATER_FILE << WATER_HEAD + WATER_1 << QStringList{copy_name(storage::WATER_FILE)}
            << QList<QByteArray>{"note,date,ml\r\n,2027-01-04,900\r\n"} << WATER_HEAD + WATER_1 << 0
            << "Your records already held every record it held." << true;
        // The byte \xeb followed by a comma is not valid UTF-8. One such byte refuses the whole
        // copy, so its otherwise readable row is not added and the copy stays in the folder.
        QTest::newRow("a copy that isn't UTF-8")
            << inj << INJ_HEAD + INJ_1 << QStringList{copy_name(inj)}
            << QList<QByteArray>{INJ_HEAD + "2027-01-03,20:05,evening,4.5,given,Zo\xeb,\r\n"}
            << INJ_HEAD + INJ_1 << 0
            << "Nothing was taken from “injections.sync-conflict-20270105-011026-GDF5PDI.csv”: "
               "it isn't plain UTF-8 text."
            << false;
        // Read with commas, the header is one long field and names no known column, so nothing
        // below it can be placed.
        QTest::newRow("a copy saved with semicolons")
            << inj << INJ_HEAD + INJ_1 << QStringList{copy_name(inj)}
            << QList<QByteArray>{"date;time;slot;units;outcome;by;note\r\n2027-01-03;20:05;PM;4,5;given;Alex;\r\n"}
            << INJ_HEAD + INJ_1 << 0 << "its first line doesn't name the columns" << false;
        // A profile holds one value for each key, so a differing copy can't be merged by adding
        // rows. Both kinds of difference are listed, a changed value (21.3 and 21.6) and a key
        // just the copy has; the equal name is not mentioned.
        QTest::newRow("a profile copy with a differing key")
            << storage::PROFILE_FILE << QByteArray("name,Biscuit\r\nweight_now,21.3\r\n")
            << QStringList{copy_name(storage::PROFILE_FILE)}
            << QList<QByteArray>{"name,Biscuit\r\nweight_now,21.6\r\nvet_phone,01632 960001\r\n"}
            << QByteArray("name,Biscuit\r\nweight_now,21.3\r\n") << 0
            << "Your dog's profile differs in a copy: weight_now 21.3 here, 21.6 in the copy; "
               "vet_phone not set here, 01632 960001 in the copy. Nothing was changed."
            << false;
        // A plan is taken as a whole: even the Chicken row, which the live file lacks, is not
        // added, since mixing two plans would give a third that nobody wrote.
        QTest::newRow("a meal plan copy, another plan")
            << storage::DIET_FILE << QByteArray("name,grams,kcal,fat,moist\r\nKibble,120,420,,\r\n")
            << QStringList{copy_name(storage::DIET_FILE)}
            << QList<QByteArray>{"name,grams,kcal,fat,moist\r\nKibble,100,350,,\r\nChicken,40,60,,\r\n"}
            << QByteArray("name,grams,kcal,fat,moist\r\nKibble,120,420,,\r\n") << 0
            << "Your meal plan differs in a copy. Nothing was changed." << false;
        // The second copy is measured against the live file as the first has left it. INJ_2 comes
        // from the first copy, so just INJ_3 is new in the second: 1 + 1 = 2 added, not 3.
        QTest::newRow("a copy and a copy of that copy")
            << inj << INJ_HEAD + INJ_1
            << QStringList{copy_name(inj), copy_name(inj, SYNCTHING + ".sync-conflict-20270106-080000-S6VEQOI")}
            << QList<QByteArray>{INJ_HEAD + INJ_1 + INJ_2, INJ_HEAD + INJ_2 + INJ_1 + INJ_3}
            << INJ_HEAD + INJ_1 + INJ_2 + INJ_3 << 2
            << "Found 2 copies of your records made by your sync program when two computers saved "
               "at once. 2 records only they held are now in your records."
            << true;
        // The two headers spell the columns differently, yet 2027-01-01 is recognised as the same
        // weigh-in. The owner's header stays as it was and one row is added under it.
        QTest::newRow("weigh-ins under the owner's own first line")
            << storage::WEIGHT_FILE << QByteArray("Date,Weight (kg)\r\n2027-01-01,21.3\r\n")
            << QStringList{copy_name(storage::WEIGHT_FILE)}
            << QList<QByteArray>{"date,weight_kg\r\n2027-01-01,21.3\r\n2027-01-04,21.1\r\n"}
            << QByteArray("Date,Weight (kg)\r\n2027-01-01,21.3\r\n2027-01-04,21.1\r\n") << 1
            << "1 record only it held is now in your records." << true;
    }

    void merge()
    {
        QFETCH(QString, live);
        QFETCH(QByteArray, before);
        QFETCH(QStringList, copies);
        QFETCH(QList<QByteArray>, copy_bytes);
        QFETCH(QByteArray, after);
        QFETCH(int, added);
        QFETCH(QString, notice);
        QFETCH(bool, merged);

        testing::AppDir dir;
        // Null and empty differ here: an empty array would still write an empty live file.
        if (!before.isNull())
            dir.write(live, before);
        for (qsizetype i = 0; i < copies.size(); ++i)
            dir.write(copies.at(i), copy_bytes.at(i));
        dir.write("injections_old.csv", INJ_HEAD + INJ_3);  // no copy of anything
        // The names must also come back in the row's order, which matters for the row with two
        // copies because it settles which is merged first.
        QCOMPARE(storage::conflict_copies(), copies);

        const storage::Merge merge = storage::merge_copies(storage::conflict_copies());
        QCOMPARE(dir.read(live), after);
        QCOMPARE(int(merge.added), added);
        QCOMPARE(merge.copies.size(), copies.size());
        const QString text = storage::notice_text(merge);
        // A row may give just part of the notice, so this looks for the text inside it.
        QVERIFY2(text.contains(notice), qPrintable(text));
        for (const storage::FoundCopy& c : merge.copies)
            QCOMPARE(c.merged(), merged);

        // Run again, the merge finds everything present.
        const storage::Merge again = storage::merge_copies(storage::conflict_copies());
        // Holds for refused copies as well as merged ones. Where a row was added to make up the
        // count, both files now have it equally often, so nothing is left to add.
        QCOMPARE(int(again.added), 0);
        QCOMPARE(dir.read(live), after);

        // Tidied away only when fully merged; moved, never deleted.
        const QStringList moved = storage::tidy_away(copies);
        // All copies are handed over whatever their state, so tidy_away itself has to leave the
        // unmerged ones where they are and out of its answer.
        QCOMPARE(moved, merged ? copies : QStringList());
        QCOMPARE(storage::conflict_copies(), merged ? QStringList() : copies);
        for (qsizetype i = 0; i < copies.size(); ++i) {
            const QString aside = storage::SET_ASIDE_COPIES + QLatin1Char('/') + copies.at(i);
            QCOMPARE(dir.exists(aside), merged);
            // Reads the copy where it should be by now, in the set-aside folder or still in the
            // data folder, and expects its bytes unchanged.
            QCOMPARE(dir.read(merged ? aside : copies.at(i)), copy_bytes.at(i));
        }
    }

    // The records model reads a merged row wherever it stands in the file:
    // the copy's older injection is added after the newer ones.
    void model_reads_rows_merged_out_of_order()
    {
        testing::AppDir dir;
        dir.write(storage::PROFILE_FILE, "frequency,Twice daily\r\ntime_am,08:00\r\ntime_pm,20:00\r\n");
        dir.write(storage::INJECTIONS_FILE, INJ_HEAD + INJ_1 + INJ_2);
        dir.write(copy_name(storage::INJECTIONS_FILE), INJ_HEAD + INJ_3);
        // The days around 2 January: the copy's row only.
        const auto around = [&] {
            // INJ_3 on 3 January falls within the answer for 2 January, while INJ_1 and INJ_2 on
            // the 4th do not. The model is asked afresh at each call, so the same lambda serves
            // before and after the merge.
            return dir.model().log_for_days(QDate(2027, 1, 2), QDate(2027, 1, 2))->rows().size();
        };
        QCOMPARE(around(), 0);
        QCOMPARE(storage::merge_copies(storage::conflict_copies()).added, 1);
        // The merge is not given the model, so the model has to look at the disk before the new
        // row can be counted.
        dir.model().check_disk();
        QCOMPARE(around(), 1);
        QCOMPARE(dir.model().log()->rows().size(), 3);
    }

    void a_name_taken_among_the_set_aside_copies_is_numbered()
    {
        testing::AppDir dir;
        const QString name = copy_name(storage::WATER_FILE);
        dir.write(storage::WATER_FILE, WATER_HEAD + WATER_1);
        // The folder is made by hand, since the test needs a file in it before anything has been
        // tidied away.
        QVERIFY(QDir().mkpath(dir.file(storage::SET_ASIDE_COPIES)));
        dir.write(storage::SET_ASIDE_COPIES + "/" + name, "earlier");
        dir.write(name, WATER_HEAD + WATER_1);
        // The answer gives the copy's name in the data folder, not the numbered name it is stored
        // under.
        QCOMPARE(storage::tidy_away({name}), QStringList{name});
        const QString numbered = QStringLiteral("%1/water_intake.sync-conflict-20270105-011026-GDF5PDI (2).csv")
                                     .arg(storage::SET_ASIDE_COPIES);
        QCOMPARE(dir.read(numbered), WATER_HEAD + WATER_1);
        // The earlier file keeps both its name and its content; the newcomer takes the number,
        // placed before the extension.
        QCOMPARE(dir.read(storage::SET_ASIDE_COPIES + "/" + name), QByteArray("earlier"));
    }

    void told_copies_are_remembered()
    {
        testing::AppDir dir;
        QCOMPARE(storage::told_copies(), QStringList());
        storage::remember_told({"a.sync-conflict-20270105-011026.csv"});
        // Names b first and a for the second time; the list must still read a, b, with a in it
        // once.
        storage::remember_told({"b (conflicted copy 2027-01-05).csv", "a.sync-conflict-20270105-011026.csv"});
        QCOMPARE(storage::told_copies(), (QStringList{"a.sync-conflict-20270105-011026.csv",
                                                      "b (conflicted copy 2027-01-05).csv"}));
        QVERIFY(!dir.exists("conflict_copies_told.txt"));  // never in the data folder
    }

    // A merge of two files ended at every step of the disk's: each file is
    // all old or all merged, and the merge run again leaves every row once.
    void killed_at_every_step_of_a_merge()
    {
        testing::AppDir dir;
        const QByteArray inj_before = INJ_HEAD + INJ_1;
        const QByteArray water_before = WATER_HEAD + WATER_1;
        const QByteArray inj_after = INJ_HEAD + INJ_1 + INJ_2 + INJ_3;
        const QByteArray water_after = WATER_HEAD + WATER_1 + WATER_2;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(DIR_ENV), dir.path());
        int step = 1;
        bool cut_between = false;  // one file merged, the other not
        for (;; ++step) {
            // The loop ends when a child finishes its merge, so this limit stops a test that would
            // otherwise run on for good.
            QVERIFY2(step < 100, "the merge never finished");
            // Clears what the last round left, merged files and remains of a cut write alike, so
            // that every step is tried from the same start.
            for (const QString& name : dir.entries())
                QFile::remove(dir.file(name));
            dir.write(storage::INJECTIONS_FILE, inj_before);
            dir.write(copy_name(storage::INJECTIONS_FILE), INJ_HEAD + INJ_2 + INJ_1 + INJ_3);
            dir.write(storage::WATER_FILE, water_before);
            dir.write(copy_name(storage::WATER_FILE), WATER_HEAD + WATER_2);
            env.insert(QString::fromLatin1(KILL_ENV), QString::number(step));
            QString why;
            // Three outcomes: no value means the child went wrong and why tells how, false means
            // it was ended at the step, true means it ran to its end.
            const std::optional<bool> ran = testing::run_ended_child(env, &why);
            QVERIFY2(ran, qPrintable(why));
            const bool finished = *ran;

            // Comes before the reads, because the child may have left a write half done. Each file
            // has to be all old or all merged once this has run, not before.
            storage::finish_pending_writes(dir.data_dir());
            const QByteArray inj = dir.read(storage::INJECTIONS_FILE);
            const QByteArray water = dir.read(storage::WATER_FILE);
            QVERIFY2(inj == inj_before || inj == inj_after, qPrintable(QString::fromUtf8(inj)));
            QVERIFY2(water == water_before || water == water_after, qPrintable(QString::fromUtf8(water)));
            // True when exactly one of the two files is merged; != binds more tightly than ||.
            cut_between = cut_between || (inj == inj_after) != (water == water_after);
            if (finished) {
                QCOMPARE(inj, inj_after);
                QCOMPARE(water, water_after);
                break;
            }
            // The next start merges again: every row once.
            const storage::Merge again = storage::merge_copies(storage::conflict_copies());
            // A file still in its old state has its rows to come, 2 for injections and 1 for
            // water. Both old gives 3, injections merged and water old gives 1, both merged gives
            // 0.
            QCOMPARE(again.added, qsizetype((inj == inj_before) * 2 + (water == water_before)));
            QCOMPARE(dir.read(storage::INJECTIONS_FILE), inj_after);
            QCOMPARE(dir.read(storage::WATER_FILE), water_after);
        }
        QVERIFY(step > 4);  // two files, each written, synced and renamed
        // Shows that the loop really met the state with one file merged; without this the checks
        // above could pass and never have seen it.
        QVERIFY(cut_between);
    }
};

// Written out instead of using a QTest main macro, because the child has to branch off before any
// test starts. Otherwise it would run the whole suite and start children of its own.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(KILL_ENV))
        return run_kill_child(qEnvironmentVariableIntValue(KILL_ENV), qEnvironmentVariable(DIR_ENV));
    QCoreApplication app(argc, argv);
    TestConflictMerge test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_conflict_merge.moc"
