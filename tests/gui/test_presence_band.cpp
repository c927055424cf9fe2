// SPDX-License-Identifier: GPL-3.0-or-later
// Open on two computers at once, as the owner sees it: the band under the
// header naming the other computer while its heartbeat says open, gone when
// it says closed, reached by Tab without taking the focus; and the injection
// dialog telling the other computers which dose it records, warning when
// another is recording the same one, and clearing its word when it closes.
#include "app/main_window.h"
#include "app/notice_band.h"
#include "core/present.h"
#include "core/storage.h"
#include "core/sync/computer.h"
#include "core/sync/layout.h"
#include "core/sync/presence.h"
#include "gui_testing.h"
#include "injection_controls.h"
#include "window_controls.h"
#include "pages/injection_dialog.h"
#include "widgets/ui.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

const QString LAPTOP = QStringLiteral("00000000000000aa");

const QByteArray PROFILE = "name,Biscuit\r\nfrequency,Twice daily\r\ntime_am,07:30\r\ntime_pm,19:30\r\n"
                           "dose,4.5\r\n";

void laptop_says(const testing::AppDir& dir, bool open, const QDateTime& written,
                 const std::optional<shared_care::Recording>& recording = std::nullopt)
{
    shared_care::write_heartbeat(shared_care::computer_folder(dir.data_dir(), LAPTOP),
                                 shared_care::Heartbeat{"laptop-A", open, written.toUTC(), recording});
}

QLabel* band_text(const MainWindow& w)
{
    return testing::control<QLabel>(testing::WindowControls(w).also_open, "also_open_text");
}

// This computer's own heartbeat, as the other computers read it.
std::optional<shared_care::Heartbeat> own_beat(const testing::AppDir& dir)
{
    QFile f(QDir(shared_care::computer_folder(dir.data_dir(), shared_care::this_computer().id))
                .filePath(shared_care::HEARTBEAT_FILE));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return shared_care::heartbeat_from(f.readAll());
}

} // namespace

class TestPresenceBand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testing::setup_app(); }
    void cleanup()
    {
        shared_care::stop_heartbeat();
        present::pin(QDateTime());
    }

    void band_shows_while_the_other_computer_is_open_and_goes()
    {
        testing::AppDir dir;
        const QDateTime now = QDateTime(QDate(2027, 1, 5), QTime(19, 20, 30));
        present::pin(now);
        laptop_says(dir, true, now.addSecs(-20));
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(wc.also_open->isVisible());
        QCOMPARE(band_text(w)->text(), QString("Also open on laptop-A (seen 20 s ago)"));
        QCOMPARE(band_text(w)->accessibleName(), band_text(w)->text());
        QCOMPARE(wc.also_open->accessibleName(), QString("Other computers with your records open"));
        testing::save_png(&w, "also_open_band");
        // Reached by Tab after Emergency, and never handed the focus itself.
        QVERIFY(band_text(w)->focusPolicy() & Qt::TabFocus);
        QCOMPARE(wc.emergency->nextInFocusChain(), static_cast<QWidget*>(band_text(w)));
        QVERIFY(!band_text(w)->hasFocus());

        // Brought up to date after the next heartbeat: older, then closed.
        wc.nav->setFocus();
        present::pin(now.addSecs(100));
        wc.heartbeat_timer->setInterval(10);
        QTRY_COMPARE(band_text(w)->text(), QString("Also open on laptop-A (seen 2 min ago)"));
        QVERIFY(wc.nav->hasFocus());
        laptop_says(dir, false, now.addSecs(95));
        QTRY_VERIFY(!wc.also_open->isVisible());
        // Open again, but not heard from for more than ten minutes: nothing.
        laptop_says(dir, true, now.addSecs(100));
        present::pin(now.addSecs(100 + 601));
        QTest::qWait(50);
        QVERIFY(!wc.also_open->isVisible());
        present::pin(now.addSecs(100 + 30));
        QTRY_VERIFY(wc.also_open->isVisible());
        QVERIFY(wc.nav->hasFocus());
    }

    // The heartbeat names the dose being recorded while the dialog is open;
    // the other computer's dialog says so, and so does its guard on Save.
    void dialog_says_which_dose_it_records()
    {
        testing::AppDir dir;
        dir.write(storage::PROFILE_FILE, PROFILE);
        const QDateTime now = QDateTime(QDate(2027, 1, 5), QTime(19, 40));
        present::pin(now);
        QVERIFY(shared_care::start_heartbeat(
            shared_care::computer_folder(dir.data_dir(), shared_care::this_computer().id), "laptop-B"));
        laptop_says(dir, true, now.addSecs(-15),
                    shared_care::Recording{QDate(2027, 1, 5), "evening", now.addSecs(-6 * 60).toUTC()});

        std::optional<shared_care::Heartbeat> while_open;
        QString shown_there;
        testing::answer_dialog([&](InjectionDialog* d) {
            while_open = own_beat(dir);
            auto* warning = testing::control<QLabel>(d, "elsewhere");
            shown_there = warning->isVisible() ? warning->text() : QString();
            testing::save_png(d, "dose_recorded_elsewhere");
            ui::queue_answer(false);  // "Don't record"
            testing::InjectionControls(d).save_button->click();
        });
        QVERIFY(!InjectionDialog::record(testing::model(), nullptr, std::nullopt));

        QVERIFY(while_open && while_open->recording);
        QCOMPARE(while_open->recording->day, QDate(2027, 1, 5));
        QCOMPARE(while_open->recording->slot, QString("evening"));
        QCOMPARE(while_open->recording->since, now.toUTC());
        const QString sentence = QStringLiteral("The evening dose is being recorded on laptop-A (started at "
                                                "19:34). Check with whoever is there before giving.");
        QCOMPARE(shown_there, sentence);
        QVERIFY(!ui::shown().isEmpty());
        QCOMPARE(ui::shown().last().title, QString("Being recorded on another computer"));
        QVERIFY2(ui::shown().last().text.startsWith(sentence), qPrintable(ui::shown().last().text));
        QVERIFY(storage::load_injections().isEmpty());
        // Closed, the dialog's word is gone, and this computer is still open.
        const auto after = own_beat(dir);
        QVERIFY(after && after->open && !after->recording);

        // Once the laptop has closed, the dose records without a word.
        laptop_says(dir, false, now);
        ui::shown().clear();
        testing::answer_dialog([](InjectionDialog* d) { testing::InjectionControls(d).save_button->click(); });
        QVERIFY(InjectionDialog::record(testing::model(), nullptr, std::nullopt));
        QVERIFY(ui::shown().isEmpty());
        QCOMPARE(storage::load_injections().size(), 1);
    }
};

int main(int argc, char** argv)
{
    testing::use_uk_clock();
    QApplication app(argc, argv);
    TestPresenceBand test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_presence_band.moc"
