// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and navigation of the whole window.
#include "core/present.h"
#include "app/dog_app.h"
#include "app/main_window.h"
#include "widgets/inputs.h"
#include "pages/home_page.h"
#include "pages/monitoring_page.h"
#include "widgets/ui.h"
#include "core/storage.h"
#include "gui_testing.h"
#include "monitoring_controls.h"
#include "window_controls.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

// Drives a real main window through its navigation list and checks what the owner would see and
// what ends up on disk. Each test makes its own AppDir, then a MainWindow, and reaches the
// window's parts through WindowControls. Choosing a row in the list is what switches the stacked
// page, builds the My dog tabs and brings the dose chip up to date. Message boxes are read from
// the shared list ui::shown(), so a test that counts new ones clears it first. Files meant to be
// found at start-up have to be written before the window is constructed.
class TestWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this slot once, before the first test.
    void initTestCase() { testing::setup_app(); }

    void starts_with_no_data()
    {
        // Declared before the window so that it outlives it: locals are destroyed in reverse
        // order.
        testing::AppDir dir;
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        QCOMPARE(w.windowTitle(), QString("Quillaby"));
        QCOMPARE(w.size(), QSize(1180, 760));
        QCOMPARE(wc.nav->count(), 9);
        QStringList titles;
        for (int i = 0; i < wc.nav->count(); ++i)
            titles << wc.nav->item(i)->text();
        QCOMPARE(titles, (QStringList{"Home", "My dog", "Monitoring", "Insulin & doses",
                                      "Diet & weight", "Learn", "Support", "Reports", "Sources"}));
        QCOMPARE(wc.stack->count(), 9);
        QCOMPARE(wc.nav->currentRow(), 0);
        QCOMPARE(wc.stack->currentIndex(), 0);
        QCOMPARE(wc.chip->text(), QString("Set dose times in My dog"));
        // In milliseconds, so one tick a minute.
        QCOMPARE(wc.timer->interval(), 60000);
        QVERIFY(wc.timer->isActive());
        QVERIFY(w.findChild<QPushButton*>("emergency"));
        QVERIFY(QFileInfo(dir.data_dir()).isDir());
        QCOMPARE(dir.entries(), QStringList());  // nothing written until something is saved
        QVERIFY(ui::shown().isEmpty());

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        testing::save_png(&w, "window");
    }

    void chip_follows_saved_times_on_navigation()
    {
        testing::AppDir dir;
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        storage::Profile p;
        p.set("frequency", "Twice daily");
        p.set("time_am", "07:30");
        p.set("time_pm", "19:30");
        storage::save_profile(p);
        // Saving alone leaves the chip as it was; only the row change below brings in the new
        // times.
        QCOMPARE(wc.chip->text(), QString("Set dose times in My dog"));
        // With the clock held at 06:00, the next of 07:30 and 19:30 is 07:30, which is 1h 30m
        // away.
        present::pin(QDateTime(QDate(2026, 12, 21), QTime(6, 0)));
        wc.nav->setCurrentRow(5);
        // The chip's text was already set during the row change, so replacing the pinned time here
        // does not alter the comparison below.
        present::pin(QDateTime());
        QCOMPARE(wc.chip->text(), QString("Next dose 07:30  ·  in 1h 30m"));
        QCOMPARE(wc.stack->currentIndex(), 5);
        wc.nav->setCurrentRow(-1);  // no selection: nothing happens
        QCOMPARE(wc.stack->currentIndex(), 5);
    }

    void my_dog_has_its_tabs()
    {
        testing::AppDir dir;
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        QVERIFY(!wc.my_dog());  // built when first chosen
        wc.nav->setCurrentRow(1);
        QVERIFY(wc.my_dog());
        QCOMPARE(wc.my_dog()->objectName(), QString("sub"));
        QCOMPARE(wc.my_dog()->count(), 3);
        QCOMPARE(wc.my_dog()->tabText(0), QString("Profile"));
        QCOMPARE(wc.my_dog()->tabText(1), QString("Weight && body condition"));  // shown with one "&"
        QCOMPARE(wc.my_dog()->tabText(2), QString("Medicines && seasons"));
        // The tab widget is itself page 1 of the stack, with no wrapper around it.
        QCOMPARE(wc.stack->widget(1), static_cast<QWidget*>(wc.my_dog()));
    }

    // An owner who edited the readings in another program and saved them in
    // another encoding still gets into every other record.
    void unreadable_readings_stop_only_their_page()
    {
        testing::AppDir dir;
        // The byte e9 is an accented e in Latin-1. In UTF-8 it opens a three-byte sequence, and
        // the comma after it cannot continue one, so decoding fails.
        const QByteArray bad = "date,time,value,unit,context,note,curve\r\n"
                               "2025-03-07,07:30,6.2,mmol/L,Caf\xe9,,\r\n";
        dir.write(storage::READINGS_FILE, bad);
        storage::Profile p;
        p.set("name", "Fennick");
        storage::save_profile(p);

        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        QCOMPARE(wc.nav->count(), 9);
        // Reported once, with the file's name and the reason, when the first
        // page that reads it is shown, however often the pages that read it
        // are built or shown.
        auto read_warnings = [] {
            // Filters on the opening words, so other boxes do not disturb the count, and reads the
            // list afresh on each call.
            QList<ui::Shown> out;
            for (const ui::Shown& m : ui::shown())
                if (m.text.startsWith("Sorry, that couldn't be read."))
                    out << m;
            return out;
        };
        QCOMPARE(read_warnings().size(), 0);  // Home does not read the readings
        wc.nav->setCurrentRow(2);
        QCOMPARE(read_warnings().size(), 1);
        QVERIFY(read_warnings().first().text.contains("glucose_readings.csv"));
        QVERIFY(read_warnings().first().text.contains("UTF-8"));
        // Comes back to row 2, which has already warned, and visits the other pages too; the count
        // must stay at 1.
        for (int row = 0; row < 9; ++row)
            wc.nav->setCurrentRow(row);
        w.refresh_time();
        QCOMPARE(read_warnings().size(), 1);

        // Home still works and saves.
        wc.nav->setCurrentRow(0);
        auto* save_obs = wc.home_page->findChild<QPushButton*>("cta");
        QVERIFY(save_obs);
        // Emptied so that the size of 1 below counts only the box raised by this click.
        ui::shown().clear();
        QTest::mouseClick(save_obs, Qt::LeftButton);
        QCOMPARE(ui::shown().size(), 1);
        QCOMPARE(ui::shown().first().title, QString("Saved"));
        QVERIFY(dir.exists(storage::OBS_FILE));

        // Logging a spot check is refused and the file stays as it was.
        wc.nav->setCurrentRow(2);
        auto* monitoring = qobject_cast<MonitoringPage*>(wc.stack->currentWidget());
        // The cast gives null if the current page is of another type, so this stops the test
        // before the controls are looked up.
        QVERIFY(monitoring);
        const testing::MonitoringControls m(monitoring);
        m.spot_value->setValue(5.5);
        ui::shown().clear();
        QTest::mouseClick(m.spot_log, Qt::LeftButton);
        QCOMPARE(ui::shown().size(), 1);
        QVERIFY(ui::shown().first().text.startsWith("Sorry, that couldn't be saved."));
        QVERIFY(ui::shown().first().text.contains("glucose_readings.csv"));
        // Compared byte for byte, so even a re-encoded e9 or a changed line ending would fail.
        QCOMPARE(dir.read(storage::READINGS_FILE), bad);
        // The order counts in this comparison. The profile and readings were written at the top of
        // the test, and the observations by the save on Home.
        QCOMPARE(dir.entries(), (QStringList{storage::PROFILE_FILE, storage::READINGS_FILE,
                                             storage::OBS_FILE}));  // no temporary file left
    }

    void starts_when_a_file_cannot_be_read()
    {
        testing::AppDir dir;
        // The bytes ff and fe never occur in valid UTF-8.
        const QByteArray bad = "name,\xff\xfe\r\n";
        dir.write(storage::PROFILE_FILE, bad);
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        QCOMPARE(wc.nav->count(), 9);
        w.refresh_time();  // what the minute timer runs: it raises no box
        // Row 0 is current from the start, so the first pass changes nothing; rows 1 to 8 each
        // switch the page.
        for (int row = 0; row < 9; ++row)
            wc.nav->setCurrentRow(row);
        // Neither starting up nor visiting the pages may rewrite a file that could not be read.
        QCOMPARE(dir.read(storage::PROFILE_FILE), bad);
    }
};

QTEST_MAIN(TestWindow)
#include "test_window.moc"
