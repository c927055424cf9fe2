// SPDX-License-Identifier: GPL-3.0-or-later
// One records model behind every page: a dose recorded from the tray or a
// notification reaches Home, the chip and the reminders at once; a file
// changed on disk shows without a restart; a Save reads each file it needs
// once at most.
#include "gui_testing.h"
#include "home_controls.h"
#include "injection_controls.h"
#include "weight_controls.h"
#include "window_controls.h"

#include "app/main_window.h"
#include "app/reminder_clock.h"
#include "app/tray.h"
#include "core/injections.h"
#include "core/present.h"
#include "core/records/model.h"
#include "core/storage.h"
#include "pages/home_page.h"
#include "pages/injection_dialog.h"
#include "pages/weight_page.h"
#include "widgets/ui.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QDateTime MORNING(QDate(2026, 11, 3), QTime(7, 40));

// Dates a file an hour back, as a file left alone since yesterday: what is
// read of it is then kept rather than read again on each request.
void age(const testing::AppDir& dir, const QString& name)
{
    QFile f(dir.file(name));
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

void save_twice_daily(const testing::AppDir& dir)
{
    storage::Profile p;
    p.set("name", "Fennick");
    p.set("dose", "4.5");
    p.set("frequency", "Twice daily");
    p.set("time_am", "07:30");
    p.set("time_pm", "19:30");
    storage::save_profile(p);
    age(dir, storage::PROFILE_FILE);
}

// Saves the next injection dialog as it opens, however it was opened,
// calling `before_save` first.
void save_next_dialog(const std::function<void()>& before_save = {})
{
    testing::answer_dialog([before_save](InjectionDialog* dialog) {
        if (before_save)
            before_save();
        testing::InjectionControls(dialog).save_button->click();
    });
}

QStringList lines(const HomePage* home)
{
    return testing::HomeControls(home).shown_injection_lines();
}

} // namespace

class TestSharedRecords : public QObject {
    Q_OBJECT
    std::unique_ptr<testing::AppDir> dir_;
private slots:
    void initTestCase() { testing::setup_app(); }
    void init() { dir_ = std::make_unique<testing::AppDir>(); }
    void cleanup()
    {
        present::pin(QDateTime());
        dir_.reset();
    }

    void dose_from_outside_the_window_is_seen_everywhere_data()
    {
        QTest::addColumn<int>("route");
        QTest::newRow("the tray's Record injection") << 0;
        QTest::newRow("a notification's Record button") << 1;
    }
    void dose_from_outside_the_window_is_seen_everywhere()
    {
        QFETCH(int, route);
        save_twice_daily(*dir_);
        present::pin(MORNING);
        MainWindow window(testing::model());
        const testing::WindowControls wc(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Home is hidden behind another section while the dose is recorded.
        wc.nav->setCurrentRow(3);
        const QStringList home_before = lines(wc.home_page);
        const QString chip_before = wc.chip->text();

        save_next_dialog();
        if (route == 0)
            wc.record_action->trigger();
        else
            emit wc.reminder_clock->record_requested(*injections::nearest_slot(testing::model().profile(), MORNING));
        QTRY_COMPARE(storage::load_injections().size(), 1);
        QTRY_VERIFY(!QApplication::activeModalWidget());

        // The chip and the tray's tooltip move on to the evening dose.
        QCOMPARE(wc.chip->text(), QStringLiteral("Morning dose given 07:40  ·  next 19:30"));
        QVERIFY(wc.chip->text() != chip_before);
        // The reminders look to the evening now.
        QVERIFY(wc.reminder_clock->next());
        QCOMPARE(wc.reminder_clock->next()->slot.slot, injections::Slot::Evening);
        // Home, hidden, shows the dose the moment it is shown.
        wc.nav->setCurrentRow(0);
        const QStringList home_after = lines(wc.home_page);
        QVERIFY(home_after != home_before);
        QVERIFY2(home_after.first().contains("given"), qPrintable(home_after.first()));
        QCOMPARE(testing::HomeControls(wc.home_page).injection_buttons.first()->text(), QStringLiteral("Change…"));
    }

    void weigh_ins_edited_on_disk_show_without_a_restart()
    {
        dir_->write(storage::WEIGHT_FILE, "date,weight_kg\r\n2026-10-01,12.5\r\n");
        age(*dir_, storage::WEIGHT_FILE);
        present::pin(MORNING);
        MainWindow window(testing::model());
        const testing::WindowControls wc(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        wc.nav->setCurrentRow(1);
        wc.my_dog()->setCurrentIndex(1);
        WeightPage* weights = window.weight_tab();
        QCOMPARE(testing::WeightControls(weights).weigh_in_count(), 1);
        QCOMPARE(testing::HomeControls(wc.home_page).weight_value->text(), QStringLiteral("12.5 kg"));

        // Edited in a text editor, which writes a new file in its place.
        dir_->write("weight_log.csv.new", "date,weight_kg\r\n2026-10-01,12.5\r\n2026-11-02,12.9\r\n");
        QVERIFY(QFile::remove(dir_->file(storage::WEIGHT_FILE)));
        QVERIFY(QFile::rename(dir_->file("weight_log.csv.new"), dir_->file(storage::WEIGHT_FILE)));
        QTRY_COMPARE(testing::WeightControls(weights).weigh_in_count(), 2);
        QVERIFY2(testing::WeightControls(weights).weigh_in_text(0).contains("12.9"),
                 qPrintable(testing::WeightControls(weights).weigh_in_text(0)));
        wc.nav->setCurrentRow(0);
        QCOMPARE(testing::HomeControls(wc.home_page).weight_value->text(), QStringLiteral("12.9 kg"));
    }

    void one_save_reads_each_file_once_at_most()
    {
        save_twice_daily(*dir_);
        dir_->write(storage::INJECTIONS_FILE, "date,time,slot,units,outcome,by,note\r\n"
                                              "2026-11-02,19:35,evening,4.5,given,Sam,\r\n");
        age(*dir_, storage::INJECTIONS_FILE);
        present::pin(MORNING);
        MainWindow window(testing::model());
        const testing::WindowControls wc(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Other pages that show the log or the profile are there too.
        window.page(1);
        window.page(2);
        window.page(3);

        // Counted from the Save: opening the dialog reads the whole log the
        // first time (the start read only its last days).
        save_next_dialog(storage::_reset_read_counts);
        QTest::mouseClick(testing::HomeControls(wc.home_page).injection_buttons.first(), Qt::LeftButton);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        const int log_reads = storage::_read_count(storage::INJECTIONS_FILE);
        const int profile_reads = storage::_read_count(storage::PROFILE_FILE);
        QCOMPARE(storage::load_injections().size(), 2);
        QVERIFY2(log_reads <= 1, qPrintable(QString::number(log_reads)));
        QVERIFY2(profile_reads <= 1, qPrintable(QString::number(profile_reads)));
        QCOMPARE(testing::HomeControls(wc.home_page).injection_buttons.first()->text(), QStringLiteral("Change…"));
    }
};

int main(int argc, char** argv)
{
    testing::use_uk_clock();
    QApplication app(argc, argv);
    TestSharedRecords test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_shared_records.moc"
