// SPDX-License-Identifier: GPL-3.0-or-later
// A sync engine's conflict copies found by their names, each with the live
// file it belongs to, and ordinary files never taken for one.
#include "core/sync/conflict_copies.h"

#include <QtTest>

// Checks how a conflict copy's name is traced back to its live file. A table of names goes through
// live_name_of one by one: the first rows must give a live name, the rest look similar and must
// give none. A last test hands conflict_copies_of a folder listing and expects just the copies of
// the one file asked for. Both functions get plain strings here, so no files are needed.
class TestConflictCopies : public QObject {
    Q_OBJECT
private slots:
    void live_name_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("live");  // empty: not a conflict copy
        // Syncthing, as 1.19 names them (seen in the two-computer test).
        QTest::newRow("syncthing") << "injections.sync-conflict-20270105-011026-GDF5PDI.csv"
                                   << "injections.csv";
        QTest::newRow("syncthing, lock") << "quillaby.sync-conflict-20250105-193412-ABCDEF7.lock"
                                         << "quillaby.lock";
        QTest::newRow("syncthing, no extension")
            << "pending_changes.sync-conflict-20250105-193412-ABCDEF7" << "pending_changes";
        // The device id is optional: here the time is followed directly by the extension.
        QTest::newRow("syncthing, before the device was named")
            << "weight_log.sync-conflict-20150101-120000.csv" << "weight_log.csv";
        // The live name has dots and a date of its own, and these stay; just the part from
        // ".sync-conflict-" to the device id goes.
        QTest::newRow("syncthing, dots in the name")
            << "glucose_readings.set-aside-2025-01-05.sync-conflict-20250105-193412-ABCDEF7.csv"
            << "glucose_readings.set-aside-2025-01-05.csv";
        // Both markers must go. Taking off the last alone would leave
        // "injections.sync-conflict-20250105-193412-ABCDEF7.csv", which is itself a copy's name
        // and not the live file.
        QTest::newRow("syncthing, a copy of a copy")
            << "injections.sync-conflict-20250105-193412-ABCDEF7.sync-conflict-20250106-080000-S6VEQOI.csv"
            << "injections.csv";
        QTest::newRow("nextcloud") << "injections (conflicted copy 2025-01-05 193412).csv"
                                   << "injections.csv";
        QTest::newRow("nextcloud, with the user")
            << "injections (conflicted copy sam 2025-01-05 193412).csv" << "injections.csv";
        QTest::newRow("dropbox") << "dog_profile (Mrs Patel's conflicted copy 2025-01-05).csv"
                                 << "dog_profile.csv";
        // The marker's words may be capitalised, and the brackets may hold a second pair, so the
        // match has to reach the outer closing bracket.
        QTest::newRow("dropbox, numbered")
            << "dog_profile (Laptop's Conflicted Copy 2025-01-05 (1)).csv" << "dog_profile.csv";
        QTest::newRow("seafile")
            << "water_intake (SFConflict sam@example.org 2025-01-05-19-34-12).csv"
            << "water_intake.csv";
        QTest::newRow("_conflict-") << "injections_conflict-20250105-193412.csv"
                                    << "injections.csv";
        QTest::newRow("two engines") << "injections (conflicted copy 2025-01-05 193412).sync-conflict-20250106-080000-S6VEQOI.csv"
                                     << "injections.csv";

        QTest::newRow("a data file") << "injections.csv" << "";
        QTest::newRow("the word alone") << "sync-conflict notes.csv" << "";
        // The date has hyphens and no time follows, where the accepted names have eight digits, a
        // hyphen and six digits.
        QTest::newRow("syncthing marker without its time")
            << "injections.sync-conflict-2025-01-05.csv" << "";
        // Eight characters, against seven in the ids accepted above.
        QTest::newRow("device id too long")
            << "injections.sync-conflict-20250105-193412-ABCDEF78.csv" << "";
        QTest::newRow("underscore without a time") << "my_conflict-notes.csv" << "";
        QTest::newRow("a numbered copy") << "injections (1).csv" << "";
        QTest::newRow("brackets that say nothing of a conflict") << "injections (copy).csv" << "";
        // A bracketed marker counts when it ends the name before the extension; here " draft"
        // follows it.
        QTest::newRow("marker inside the name")
            << "notes (conflicted copy 2025-01-05) draft.csv" << "";
        // Without the marker just ".csv" would be left, which names no live file.
        QTest::newRow("nothing before the marker")
            << ".sync-conflict-20250105-193412-ABCDEF7.csv" << "";
    }

    void live_name()
    {
        QFETCH(QString, name);
        QFETCH(QString, live);
        // No result is turned into an empty string, so one column can state both outcomes.
        QCOMPARE(shared_care::live_name_of(name).value_or(QString()), live);
    }

    void copies_of_one_file_in_a_folder()
    {
        const QStringList names{
            "injections.csv",
            "injections.sync-conflict-20250105-193412-ABCDEF7.csv",
            "injections_old.csv",
            "weight_log.sync-conflict-20250105-193412-ABCDEF7.csv",
            "injections (conflicted copy 2025-01-05 193412).csv",
            "injections.sync-conflict-20250105-193412-ABCDEF7.txt",
        };
        // The copies come back in the listing's order. The live file itself is not among them,
        // "injections_old.csv" has no marker, and the ".txt" copy belongs to "injections.txt"
        // because the extension is part of the live name.
        QCOMPARE(shared_care::conflict_copies_of("injections.csv", names),
                 (QStringList{"injections.sync-conflict-20250105-193412-ABCDEF7.csv",
                              "injections (conflicted copy 2025-01-05 193412).csv"}));
        QVERIFY(shared_care::conflict_copies_of("diet_plan.csv", names).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestConflictCopies)
#include "test_conflict_copies.moc"
