// SPDX-License-Identifier: GPL-3.0-or-later
// What a new owner meets in the first week: drop-downs that show every
// choice, a window that fits the screen, saves that show at once, typed
// dates, keys to the sections and to a card's main button.
#include "app/main_window.h"
#include "core/dates.h"
#include "core/present.h"
#include "core/storage.h"
#include "core/window_place.h"
#include "gui_testing.h"
#include "profile_controls.h"
#include "home_controls.h"
#include "monitoring_controls.h"
#include "weight_controls.h"
#include "window_controls.h"
#include "pages/emergency.h"
#include "pages/home_page.h"
#include "pages/monitoring_page.h"
#include "pages/profile_page.h"
#include "pages/weight_page.h"
#include "widgets/inputs.h"
#include "widgets/ui.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(std::optional<QDate>)

class TestFriction : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testing::setup_app(); }
    void init() { ui::set_test_mode(true); }
    void cleanup()
    {
        ui::set_test_mode(false);
        present::pin(QDateTime());
    }

    // Every drop-down of every page opens with all its choices in view, by
    // Alt+Down as by the mouse.
    void drop_downs_show_every_choice()
    {
        testing::AppDir dir;
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        int opened = 0;
        for (int row = 0; row < wc.nav->count(); ++row) {
            wc.nav->setCurrentRow(row);
            const bool tabs = wc.stack->currentWidget() == wc.my_dog();
            for (int tab = 0; tab < (tabs ? wc.my_dog()->count() : 1); ++tab) {
                if (tabs)
                    wc.my_dog()->setCurrentIndex(tab);
                QWidget* page = tabs ? wc.my_dog()->currentWidget() : wc.stack->currentWidget();
                for (QComboBox* box : page->findChildren<QComboBox*>()) {
                    if (box->count() < 2 || box->count() > 20 || !box->isVisibleTo(page))
                        continue;
                    box->setFocus();
                    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
                    QAbstractItemView* view = box->view();
                    QTRY_VERIFY(view->isVisible());
                    const QRect last = view->visualRect(box->model()->index(box->count() - 1, 0));
                    QVERIFY2(last.bottom() < view->viewport()->height()
                                 && view->verticalScrollBar()->maximum() == 0,
                             qPrintable(QStringLiteral("%1: “%2” hidden").arg(
                                 box->accessibleName(), box->itemText(box->count() - 1))));
                    box->hidePopup();
                    ++opened;
                }
            }
            if (wc.my_dog() && wc.stack->currentWidget() == wc.my_dog())
                wc.my_dog()->setCurrentIndex(0);
        }
        QVERIFY2(opened >= 10, qPrintable(QString::number(opened)));
    }

    void place_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("expected");
        const QSize wanted(1180, 760);
        Q_UNUSED(wanted);
        QTest::newRow("a large screen: all it wants, centred")
            << QRect(0, 0, 1920, 1050) << QRect() << QRect(370, 157, 1180, 760);
        QTest::newRow("1366 x 768 with a panel: shrunk to fit, frame included")
            << QRect(0, 0, 1366, 740) << QRect() << QRect(93, 32, 1180, 700);
        QTest::newRow("1024 x 640: the whole window on the screen")
            << QRect(0, 0, 1024, 640) << QRect() << QRect(8, 32, 1008, 600);
        QTest::newRow("where it was left, when that fits")
            << QRect(0, 0, 1920, 1050) << QRect(100, 80, 900, 700) << QRect(100, 80, 900, 700);
        QTest::newRow("a place off the screen now (a monitor unplugged): centred")
            << QRect(0, 0, 1366, 740) << QRect(1500, 80, 900, 600) << QRect(93, 32, 1180, 700);
        QTest::newRow("a saved size bigger than the screen now: shrunk")
            << QRect(0, 0, 1024, 640) << QRect(0, 30, 1180, 760) << QRect(8, 32, 1008, 600);
        QTest::newRow("a saved size below the least: the usual size")
            << QRect(0, 0, 1920, 1050) << QRect(10, 40, 300, 200) << QRect(370, 157, 1180, 760);
    }

    void place()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, saved);
        QFETCH(QRect, expected);
        const QRect r = window_place::place(available, MainWindow::WANTED_SIZE, MainWindow::LEAST_SIZE, saved);
        QCOMPARE(r, expected);
        // With its frame, the window lies on the screen.
        QVERIFY(available.contains(r.adjusted(-window_place::FRAME_WIDTH / 2,
                                              -(window_place::FRAME_HEIGHT - window_place::FRAME_WIDTH / 2),
                                              window_place::FRAME_WIDTH / 2, window_place::FRAME_WIDTH / 2)));
        QCOMPARE(window_place::from_text(window_place::to_text(r)), r);
    }

    void window_opens_on_the_screen_and_where_it_was_left()
    {
        testing::AppDir dir;
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QRect left_at;
        {
            MainWindow w(testing::model());
            QVERIFY(available.contains(w.geometry()));
            QVERIFY(w.width() <= MainWindow::WANTED_SIZE.width());
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            left_at = QRect(available.topLeft() + QPoint(20, 50), MainWindow::LEAST_SIZE + QSize(40, 30));
            w.setGeometry(left_at);
            QTRY_COMPARE(w.geometry(), left_at);
            ui::queue_answer(true);  // no tray here: close even so
            QVERIFY(w.close());
        }
        QVERIFY(dir.entries().isEmpty());  // the place is no record
        {
            MainWindow again(testing::model());
            QCOMPARE(again.geometry(), left_at);
            QVERIFY(!again.isMaximized());
            // Left maximised, it opens maximised and goes back to the same place.
            again.show();
            QVERIFY(QTest::qWaitForWindowExposed(&again));
            again.showMaximized();
            QTRY_VERIFY(again.isMaximized());
            ui::queue_answer(true);
            QVERIFY(again.close());
        }
        MainWindow maximised(testing::model());
        QVERIFY(maximised.windowState() & Qt::WindowMaximized);
        maximised.showNormal();
        QTRY_COMPARE(maximised.geometry(), left_at);
        QCOMPARE(window_place::from_text(window_place::to_text(left_at, true)), left_at);
        QVERIFY(window_place::maximized_in(window_place::to_text(left_at, true)));
        QVERIFY(!window_place::maximized_in(window_place::to_text(left_at)));
        for (const QString& text : {QString("12,x,3,4"), QString("1,2,3"), QString("1,2,0,5")})
            QVERIFY2(!window_place::from_text(text).isValid(), qPrintable(text));
    }

    // Saving new dose times shows in the header's chip at once, without
    // choosing another section.
    void chip_follows_a_profile_save_at_once()
    {
        testing::AppDir dir;
        present::pin(QDateTime(QDate(2026, 12, 21), QTime(6, 0)));
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        wc.nav->setCurrentRow(1);
        QCOMPARE(wc.chip->text(), QString("Set dose times in My dog"));
        testing::ProfileControls(wc.profile_page()).name->setText("Fennick");
        testing::ProfileControls(wc.profile_page()).frequency->setCurrentText("Twice daily");
        testing::ProfileControls(wc.profile_page()).time_am->setText("07:30");
        testing::ProfileControls(wc.profile_page()).time_pm->setText("19:30");
        QVERIFY(wc.profile_page()->save());
        QCOMPARE(wc.chip->text(), QString("Next dose 07:30  ·  in 1h 30m"));
        QCOMPARE(wc.nav->currentRow(), 1);
    }

    void typed_date_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QDate>>("date");
        const std::optional<QDate> none;
        QTest::newRow("as shown") << "14 Mar 2017" << std::optional(QDate(2017, 3, 14));
        QTest::newRow("month in full, any case") << "3 MARCH 2017" << std::optional(QDate(2017, 3, 3));
        QTest::newRow("May is not March") << "14 May 2017" << std::optional(QDate(2017, 5, 14));
        QTest::newRow("Sept") << "1 Sept 2021" << std::optional(QDate(2021, 9, 1));
        QTest::newRow("dd/mm/yyyy") << "14/03/2017" << std::optional(QDate(2017, 3, 14));
        QTest::newRow("d-m-yy") << "4-3-17" << std::optional(QDate(2017, 3, 4));
        QTest::newRow("dots") << "04.03.2017" << std::optional(QDate(2017, 3, 4));
        QTest::newRow("no such day") << "31/02/2017" << none;
        QTest::newRow("month 13") << "1/13/2017" << none;
        QTest::newRow("mixed separators") << "14/03-2017" << none;
        QTest::newRow("no month by that name") << "14 Mrz 2017" << none;
        QTest::newRow("a word") << "yesterday" << none;
        QTest::newRow("empty") << "" << none;
    }

    void typed_date()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<QDate>, date);
        QCOMPARE(dates::typed(typed), date);
    }

    // Typed whole in a date box, a date is read when the box is left by Tab,
    // and Tab leaves the box; what can't be read stays, marked, and says so.
    void date_box_takes_a_typed_date()
    {
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* box = new DateBox(QDate(2026, 12, 21));
        auto* next = new QLineEdit;
        layout->addWidget(box);
        layout->addWidget(next);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!box->calendar_built());  // built when first opened
        QCOMPARE(box->text(), QString("21 Dec 2026"));

        for (const QString& typed : {QString("14 Mar 2017"), QString("14/03/2017")}) {
            box->setFocus();
            QTRY_VERIFY(box->findChild<QLineEdit*>()->hasSelectedText());
            QTest::keyClicks(box, typed);
            QTest::keyClick(box, Qt::Key_Tab);
            QVERIFY2(next->hasFocus(), qPrintable(typed));
            QCOMPARE(box->date(), QDate(2017, 3, 14));
            QCOMPARE(box->text(), QString("14 Mar 2017"));
            QVERIFY(box->check(&form));
            box->setDate(QDate(2026, 12, 21));
        }

        box->setFocus();
        QTRY_VERIFY(box->findChild<QLineEdit*>()->hasSelectedText());
        QTest::keyClicks(box, "14 Mrz 2017");
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY(next->hasFocus());
        QCOMPARE(box->text(), QString("14 Mrz 2017"));  // kept in view to be put right
        QCOMPARE(box->property("state").toString(), QString("bad"));
        QVERIFY(!box->check(&form));
        QCOMPARE(ui::shown().size(), 1);
        QCOMPARE(ui::shown()[0].title, QString("Check the date"));
        QCOMPARE(ui::shown()[0].text, unreadable_date_text("14 Mrz 2017"));

        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(box->calendar_built());
    }

    // A date of birth that isn't known is left empty, and saved empty.
    void date_of_birth_starts_empty()
    {
        testing::AppDir dir;
        ProfilePage page(testing::model());
        const testing::ProfileControls c(&page);
        auto* dob = qobject_cast<DateBox*>(c.dob);
        QVERIFY(dob);
        QVERIFY(dob->is_blank());
        QCOMPARE(dob->text().trimmed(), QString());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        dob->setFocus();
        QTest::keyClick(dob, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(dob->calendarWidget()->yearShown(), present::today().addYears(-8).year());
        dob->calendarWidget()->window()->hide();
        QVERIFY(dob->is_blank());  // opening it chose nothing
        c.name->setText("Fennick");
        QVERIFY(page.save());
        QCOMPARE(storage::load_profile().value("dob"), QString());
        dob->setDate(QDate(2018, 5, 2));
        QVERIFY(page.save());
        QCOMPARE(storage::load_profile().value("dob"), QString("2018-05-02"));
    }

    void section_keys()
    {
        testing::AppDir dir;
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(wc.section_shortcuts.size(), 9);
        for (int row : {2, 8, 0}) {
            const QKeySequence keys = wc.section_shortcuts.at(row)->key();
            QCOMPARE(keys, QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + row)));
            QTest::keySequence(&w, keys);
            QCOMPARE(wc.nav->currentRow(), row);
            QCOMPARE(wc.stack->currentIndex(), row);
            QVERIFY(wc.nav->item(row)->toolTip().endsWith(
                "(" + keys.toString(QKeySequence::NativeText) + ")"));
        }
    }

    // Return in a box of a card presses that card's main button.
    void return_presses_the_cards_button()
    {
        testing::AppDir dir;
        present::pin(QDateTime(QDate(2026, 12, 21), QTime(9, 0)));
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        wc.nav->setCurrentRow(1);
        wc.my_dog()->setCurrentIndex(1);
        QVERIFY(wc.weight_page());
        EasySpin* weight_box = testing::WeightControls(wc.weight_page()).weight_box;
        weight_box->setFocus();
        weight_box->selectAll();
        QTest::keyClicks(weight_box, "12.4");
        QTest::keyClick(weight_box, Qt::Key_Return);
        QTRY_COMPARE(storage::load_weights().size(), 1);
        QCOMPARE(storage::load_weights().first().second, 12.4);
        QCOMPARE(ui::shown().last().title, QString("Added"));
    }

    // The curve card has two buttons: Return in a reading's box adds the
    // reading, in a walk's box the walk.
    void return_on_the_curve_card()
    {
        testing::AppDir dir;
        present::pin(QDateTime(QDate(2026, 12, 21), QTime(9, 0)));
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        wc.nav->setCurrentRow(2);
        auto* page = w.findChild<MonitoringPage*>();
        QVERIFY(page);
        const testing::MonitoringControls m(page);
        m.tabs->setCurrentIndex(1);
        m.curve_value->setValue(6.4);
        m.curve_note->setFocus();
        QTest::keyClick(m.curve_note, Qt::Key_Return);
        QTRY_COMPARE(storage::curve_readings("2026-12-21").size(), 1);
        QVERIFY(storage::load_exercise("2026-12-21").isEmpty());
        m.walk_end->setFocus();
        QTest::keyClick(m.walk_end, Qt::Key_Return);
        QTRY_COMPARE(storage::load_exercise("2026-12-21").size(), 1);
        QCOMPARE(storage::curve_readings("2026-12-21").size(), 1);
    }

    // A button that can't be pressed (Next day on the newest curve) looks it.
    void disabled_buttons_look_disabled()
    {
        for (const char* role : {"action", "cta", "danger"}) {
            QPushButton on(QStringLiteral("Next day ›")), off(QStringLiteral("Next day ›"));
            on.setObjectName(role);
            off.setObjectName(role);
            off.setEnabled(false);
            for (QPushButton* b : {&on, &off}) {
                b->resize(160, 40);
                b->show();
            }
            QVERIFY(QTest::qWaitForWindowExposed(&off));
            const QImage a = on.grab().toImage(), b = off.grab().toImage();
            QVERIFY2(a != b, role);
        }
    }

    // Setting an ideal weight over a different saved one asks first, naming
    // both and the diet target that follows.
    void new_ideal_weight_asks_first()
    {
        testing::AppDir dir;
        storage::Profile p;
        p.set("weight_now", "20.0");
        p.set("weight_ideal", "22.0");
        storage::save_profile(p);
        WeightPage page(testing::model());
        const testing::WeightControls c(&page);
        c.score_box->setCurrentIndex(6);  // 7: above ideal
        ui::queue_answer(false);
        c.ideal_button->click();
        QCOMPARE(ui::shown().size(), 1);
        QCOMPARE(ui::shown()[0].kind, QString("question"));
        QVERIFY2(ui::shown()[0].text.contains("22.0 kg") && ui::shown()[0].text.contains("16.7 kg")
                     && ui::shown()[0].text.contains("diet"),
                 qPrintable(ui::shown()[0].text));
        QCOMPARE(storage::load_profile().value("weight_ideal"), QString("22.0"));
        ui::queue_answer(true);
        c.ideal_button->click();
        QCOMPARE(storage::load_profile().value("weight_ideal"), QString("16.7"));
        // No score chosen: nothing is set.
        WeightPage fresh(testing::model());
        const testing::WeightControls c_fresh(&fresh);
        QCOMPARE(c_fresh.score_box->currentIndex(), -1);
        c_fresh.ideal_button->click();
        QCOMPARE(ui::shown().last().title, QString("Pick one"));
        QCOMPARE(storage::load_profile().value("weight_ideal"), QString("16.7"));
    }

    // A restore shows at once on every page already built, the header's chip
    // and Home, without closing the program.
    void restore_reloads_every_page()
    {
        testing::AppDir dir;
        present::pin(QDateTime(QDate(2026, 12, 21), QTime(6, 0)));
        storage::Profile p;
        p.set("name", "Fennick");
        p.set("frequency", "Twice daily");
        p.set("time_am", "07:30");
        p.set("time_pm", "19:30");
        storage::save_profile(p);
        storage::add_weight("2026-12-20", 12.4);
        const QString zip = dir.path() + "/backup.zip";
        storage::export_backup(zip);
        storage::save_profile(storage::Profile());
        storage::clear_weights();

        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        wc.nav->setCurrentRow(1);
        wc.my_dog()->setCurrentIndex(1);
        wc.my_dog()->setCurrentIndex(0);
        QCOMPARE(testing::ProfileControls(wc.profile_page()).name->text(), QString());
        QCOMPARE(testing::WeightControls(wc.weight_page()).weigh_in_count(), 0);
        QCOMPARE(wc.chip->text(), QString("Set dose times in My dog"));
        wc.nav->setCurrentRow(7);
        auto* reports = wc.stack->currentWidget();
        QPushButton* restore = nullptr;
        for (QPushButton* b : reports->findChildren<QPushButton*>())
            if (b->text() == QString("Restore from a backup…"))
                restore = b;
        QVERIFY(restore);
        ui::queue_file(zip);
        ui::queue_answer(true);
        restore->click();
        QCOMPARE(ui::shown().last().title, QString("Backup restored"));
        QVERIFY(!ui::shown().last().text.contains("reopen"));
        QCOMPARE(testing::ProfileControls(wc.profile_page()).name->text(), QString("Fennick"));
        QVERIFY(!wc.profile_page()->has_unsaved_changes());
        QCOMPARE(testing::WeightControls(wc.weight_page()).weigh_in_count(), 1);
        QCOMPARE(wc.chip->text(), QString("Next dose 07:30  ·  in 1h 30m"));
        QVERIFY(testing::HomeControls(wc.home_page).subtitle->text().startsWith("Fennick"));
    }

    // The weigh-ins are listed newest first, and "Remove selected" removes
    // exactly the chosen one; the current weight follows what is left.
    void weigh_in_removed_on_its_own()
    {
        testing::AppDir dir;
        storage::add_weight("2026-12-01", 20.0);
        storage::add_weight("2026-12-10", 21.0);
        storage::add_weight("2026-12-10", 21.5);
        storage::add_weight("2026-12-05", 20.5);
        storage::add_weight("2026-12-01", 20.0);
        WeightPage page(testing::model());
        const testing::WeightControls c(&page);
        QStringList shown;
        for (int i = 0; i < c.weigh_in_count(); ++i)
            shown << c.weigh_in_text(i);
        QCOMPARE(shown, (QStringList{"10 Dec 2026  ·  21.5 kg", "10 Dec 2026  ·  21.0 kg",
                                     "5 Dec 2026  ·  20.5 kg", "1 Dec 2026  ·  20.0 kg",
                                     "1 Dec 2026  ·  20.0 kg"}));
        c.remove_button->click();
        QCOMPARE(ui::shown().last().title, QString("Pick one"));
        QCOMPARE(storage::load_weights().size(), 5);

        c.choose_weigh_in(1);
        c.remove_button->click();
        using W = QList<QPair<QString, double>>;
        QCOMPARE(storage::load_weights(), (W{{"2026-12-01", 20.0}, {"2026-12-10", 21.5},
                                             {"2026-12-05", 20.5}, {"2026-12-01", 20.0}}));
        QCOMPARE(storage::load_profile().value("weight_now"), QString("21.5"));
        QCOMPARE(c.weigh_in_count(), 4);

        c.choose_weigh_in(0);
        c.remove_button->click();
        QCOMPARE(storage::load_profile().value("weight_now"), QString("20.5"));
        // Of two alike, one goes.
        c.choose_weigh_in(2);
        c.remove_button->click();
        QCOMPARE(storage::load_weights(), (W{{"2026-12-05", 20.5}, {"2026-12-01", 20.0}}));
    }

    // The focus ring of the red Emergency button stands out from the button
    // and from the header around it (3 : 1 at least, as for any control's
    // outline), and the button's text from its focused background.
    void emergency_focus_ring_is_clear()
    {
        testing::AppDir dir;
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto luminance = [](QColor c) {
            auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
        };
        auto ratio = [&](QColor a, QColor b) {
            const double la = luminance(a), lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        const QImage plain = wc.emergency->grab().toImage();
        wc.emergency->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(wc.emergency->hasFocus());
        const QImage focused = wc.emergency->grab().toImage();
        const QImage header = wc.emergency->parentWidget()->grab().toImage();
        const QPoint beside = wc.emergency->geometry().topLeft() + QPoint(-3, wc.emergency->height() / 2);
        const int mid = focused.height() / 2;
        const QColor ring = focused.pixelColor(1, mid);
        const QColor inside = focused.pixelColor(6, mid);
        QVERIFY2(ratio(ring, header.pixelColor(beside)) >= 3.0, qPrintable(ring.name()));
        QVERIFY2(ratio(ring, inside) >= 3.0, qPrintable(ring.name() + " on " + inside.name()));
        QVERIFY(ratio(ring, plain.pixelColor(1, mid)) >= 3.0);  // unlike the button unfocused
        // Three pixels wide, not a hairline.
        QCOMPARE(focused.pixelColor(2, mid), ring);
        QCOMPARE(focused.pixelColor(focused.width() - 3, mid), ring);
    }

    // At its least height the Emergency card keeps Close in view, and the
    // steps scroll by keyboard.
    void emergency_card_on_a_small_screen()
    {
        testing::AppDir dir;
        EmergencyDialog dialog(testing::model());
        dialog.resize(dialog.minimumSize());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.minimumHeight() + window_place::FRAME_HEIGHT <= 640);
        QPushButton* close = nullptr;
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == "Close")
                close = b;
        QVERIFY(close);
        QVERIFY(dialog.rect().contains(QRect(close->mapTo(&dialog, QPoint(0, 0)), close->size())));
        auto* scroll = dialog.findChild<QScrollArea*>("scroll");
        QTRY_VERIFY(scroll->hasFocus());
        QScrollBar* bar = scroll->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(scroll, Qt::Key_PageDown);
        const int paged = bar->value();
        QVERIFY(paged > 0);
        QTest::keyClick(scroll, Qt::Key_Down);
        QVERIFY(bar->value() > paged);
        QTest::keyClick(scroll, Qt::Key_PageUp);
        QTest::keyClick(scroll, Qt::Key_PageUp);
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(scroll, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
    }
};

QTEST_MAIN(TestFriction)
#include "test_friction.moc"
