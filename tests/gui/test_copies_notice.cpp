// SPDX-License-Identifier: GPL-3.0-or-later
// The window's notice of a sync program's conflict copies: the records only
// they held merged in at start and when the folder changes, told once, and
// the copies moved aside on "Tidy them away"; differing profile values
// listed and left alone.
#include "app/copies_notice.h"
#include "app/main_window.h"
#include "core/records/model.h"
#include "core/storage.h"
#include "gui_testing.h"
#include "window_controls.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// Runs the real main window over a throwaway data folder and checks the conflict-copy notice
// against the bytes left on disk. Each test writes live files and copies as raw CSV, builds a
// MainWindow on the shared testing::model(), then reads the notice through the three finders
// below. The files must be in place before the window is built, since the merge at start happens
// by then; the last test alone adds them afterwards. The folder object is declared ahead of the
// window, so it outlives it.
const QByteArray PROFILE = "name,Biscuit\r\nfrequency,Twice daily\r\ntime_am,08:00\r\ntime_pm,20:00\r\n"
                           "weight_now,21.3\r\n";
const QByteArray INJ_HEAD = "date,time,slot,units,outcome,by,note\r\n";
const QByteArray INJ_1 = "2027-01-04,08:00,morning,4.5,given,Sam,\r\n";
const QByteArray INJ_2 = "2027-01-04,20:00,evening,4.5,given,Alex,\r\n";
// Dated a day before INJ_1 yet placed after it in the expected files: merged rows are appended in
// the copy's order, not sorted by date.
const QByteArray INJ_3 = "2027-01-03,20:05,evening,4.5,given,Alex,\r\n";
const QByteArray WATER = "date,ml,note\r\n2027-01-04,900,\r\n";
// Two naming styles for a copy, one with the mark between stem and extension, one in brackets
// after the stem. The stem tells which live file it belongs to, here injections.csv and
// water_intake.csv.
const QString SYNCTHING_COPY = QStringLiteral("injections.sync-conflict-20270105-011026-GDF5PDI.csv");
const QString NEXTCLOUD_COPY = QStringLiteral("water_intake (conflicted copy 2027-01-05 011026).csv");

QLabel* text_of(const MainWindow& w)
{
    return testing::control<QLabel>(testing::WindowControls(w).copies_notice, "copies_text");
}
QPushButton* tidy_of(const MainWindow& w)
{
    return testing::control<QPushButton>(testing::WindowControls(w).copies_notice, "copies_tidy");
}
// This button dismisses the notice; it reads "Close" once there is nothing to tidy away.
QPushButton* keep_of(const MainWindow& w)
{
    return testing::control<QPushButton>(testing::WindowControls(w).copies_notice, "copies_keep");
}

} // namespace

class TestCopiesNotice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testing::setup_app(); }

    void merged_at_start_and_tidied_away_by_keyboard()
    {
        testing::AppDir dir;
        dir.write(storage::PROFILE_FILE, PROFILE);
        dir.write(storage::INJECTIONS_FILE, INJ_HEAD + INJ_1);
        // INJ_3 stands twice on purpose: rows are matched by count, so a repeated row is not
        // folded into one. The live file holds INJ_1, so INJ_2 and both INJ_3 are new, which gives
        // the 3 records told and 4 rows in the log.
        dir.write(SYNCTHING_COPY, INJ_HEAD + INJ_1 + INJ_2 + INJ_3 + INJ_3);
        dir.write(storage::WATER_FILE, WATER);
        // Identical to the live file, so it counts among the 2 copies found but adds nothing to
        // the 3 records.
        dir.write(NEXTCLOUD_COPY, WATER);
        {
            // The block destroys this window before the copy is written again below, so the second
            // window meets that copy at its start.
            MainWindow w(testing::model());
            const testing::WindowControls wc(w);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(wc.copies_notice->isVisible());
            QCOMPARE(text_of(w)->text(),
                     QString("Found 2 copies of your records made by your sync program when two "
                             "computers saved at once. 3 records only they held are now in your "
                             "records."));
            QCOMPARE(wc.copies_notice->accessibleName(), QString("Copies made by your sync program"));
            QCOMPARE(dir.read(storage::INJECTIONS_FILE), INJ_HEAD + INJ_1 + INJ_2 + INJ_3 + INJ_3);
            QCOMPARE(testing::model().log()->rows().size(), 4);
            testing::save_png(&w, "copies_notice");

            QPushButton* tidy = tidy_of(w);
            QVERIFY(tidy->isVisible());
            QVERIFY(tidy->focusPolicy() & Qt::TabFocus);
            // A push button acts on Space, so this takes the path of someone without a mouse.
            tidy->setFocus(Qt::TabFocusReason);
            QTest::keyClick(tidy, Qt::Key_Space);
            QCOMPARE(text_of(w)->text(),
                     QString("Moved 2 copies into the folder “set-aside copies” in your data folder."));
            QVERIFY(!tidy->isVisible());
            QCOMPARE(keep_of(w)->text(), QString("Close"));
            QCOMPARE(storage::conflict_copies(), QStringList());
            // The copy is moved whole, its bytes unchanged, even though its rows are already
            // merged.
            QCOMPARE(dir.read("set-aside copies/" + SYNCTHING_COPY), INJ_HEAD + INJ_1 + INJ_2 + INJ_3 + INJ_3);
            QVERIFY(dir.exists("set-aside copies/" + NEXTCLOUD_COPY));
            QTest::mouseClick(keep_of(w), Qt::LeftButton);
            QVERIFY(!wc.copies_notice->isVisible());
        }
        // Told once: a copy kept is not told of, nor merged from, again.
        dir.write(SYNCTHING_COPY, INJ_HEAD + INJ_1);
        {
            MainWindow w(testing::model());
            const testing::WindowControls wc(w);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(wc.copies_notice->isVisible() == false);
        }
    }

    void differing_profile_listed_and_left_alone()
    {
        testing::AppDir dir;
        dir.write(storage::PROFILE_FILE, PROFILE);
        const QString copy = QStringLiteral("dog_profile.sync-conflict-20270105-011026-GDF5PDI.csv");
        // A copy with a single value changed; the original stays as it was for the comparison with
        // the live file at the end.
        QByteArray other = PROFILE;
        other.replace("21.3", "21.6");
        dir.write(copy, other);
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(wc.copies_notice->isVisible());
        // No sentence about records gained, since a profile holds values and not rows to add: the
        // notice goes straight to the difference.
        QCOMPARE(text_of(w)->text(),
                 QString("Found 1 copy of your records made by your sync program when two "
                         "computers saved at once.\nYour dog's profile differs in a copy: "
                         "weight_now 21.3 here, 21.6 in the copy. Nothing was changed."));
        testing::save_png(&w, "copies_notice_profile");
        QVERIFY(!tidy_of(w)->isVisible());  // nothing may be moved
        QCOMPARE(keep_of(w)->text(), QString("Close"));
        QCOMPARE(dir.read(storage::PROFILE_FILE), PROFILE);
        QTest::mouseClick(keep_of(w), Qt::LeftButton);
        QVERIFY(!wc.copies_notice->isVisible());
        QCOMPARE(dir.read(copy), other);
    }

    // A live file the store refuses takes nothing, and the copy is read
    // again at the next start, once the file is put right.
    void tried_again_when_the_live_file_could_not_take_rows()
    {
        testing::AppDir dir;
        dir.write(storage::PROFILE_FILE, PROFILE);
        // The same seven column names, but split by semicolons, which is what makes the store
        // refuse the file.
        const QByteArray semicolons = "date;time;slot;units;outcome;by;note\r\n";
        dir.write(storage::INJECTIONS_FILE, semicolons);
        dir.write(SYNCTHING_COPY, INJ_HEAD + INJ_3);
        {
            MainWindow w(testing::model());
            const testing::WindowControls wc(w);
            // This window is never shown, so isVisible() would be false whatever the notice did;
            // isVisibleTo() asks whether it would appear along with its window.
            QVERIFY(wc.copies_notice->isVisibleTo(&w));
            QVERIFY2(text_of(w)->text().contains("Nothing was taken from “" + SYNCTHING_COPY
                                                  + "”: your own “injections.csv” can't take records now"),
                     qPrintable(text_of(w)->text()));
            // Refused means not rewritten either: the header is still there byte for byte.
            QCOMPARE(dir.read(storage::INJECTIONS_FILE), semicolons);
        }
        // Put right only after the first window is gone, so the merge that follows comes from a
        // new start. INJ_3 is still waiting in the copy and lands after INJ_1.
        dir.write(storage::INJECTIONS_FILE, INJ_HEAD + INJ_1);
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        QVERIFY(wc.copies_notice->isVisibleTo(&w));
        QVERIFY(text_of(w)->text().contains("1 record only it held is now in your records."));
        QCOMPARE(dir.read(storage::INJECTIONS_FILE), INJ_HEAD + INJ_1 + INJ_3);
    }

    // The sync program renames its copy in and the winner over the live
    // file while the program runs: the watch on the folder finds it.
    void found_when_the_folder_changes()
    {
        testing::AppDir dir;
        dir.write(storage::PROFILE_FILE, PROFILE);
        dir.write(storage::INJECTIONS_FILE, INJ_HEAD + INJ_1);
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Hidden before the change, so its showing later can only come from the folder being
        // watched.
        QVERIFY(!wc.copies_notice->isVisible());
        dir.write(SYNCTHING_COPY, INJ_HEAD + INJ_1 + INJ_3);
        // The winner replaces the live file after the copy has arrived, bringing INJ_2. The merge
        // has to work from this newer content: INJ_3 is then the one record missing, and INJ_2
        // survives.
        dir.write(storage::INJECTIONS_FILE, INJ_HEAD + INJ_1 + INJ_2);
        // The change is noticed through the event loop, which QTRY_VERIFY keeps running while it
        // waits; a plain QVERIFY would look too early.
        QTRY_VERIFY(wc.copies_notice->isVisible());
        QVERIFY(text_of(w)->text().contains("1 record only it held is now in your records."));
        QCOMPARE(dir.read(storage::INJECTIONS_FILE), INJ_HEAD + INJ_1 + INJ_2 + INJ_3);
        // Waited for as well, because the log in memory may catch up later than the file.
        QTRY_COMPARE(testing::model().log()->rows().size(), 3);
    }
};

// The Q_OBJECT class is defined in this source file, so the moc output has to be included after
// it, or its meta-object would be missing at link time.
QTEST_MAIN(TestCopiesNotice)
#include "test_copies_notice.moc"
