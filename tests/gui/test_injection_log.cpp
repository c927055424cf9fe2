// SPDX-License-Identifier: GPL-3.0-or-later
// The injection log as the owner uses it: Home's card and the header chip
// across a day on a pinned clock, the Record the injection dialog by
// keyboard, the warning that stops a second dose, and the chip's minute.
// The clock is the UK's.
#include "content/dose_texts.h"
#include "gui_testing.h"
#include "home_controls.h"
#include "injection_controls.h"
#include "insulin_controls.h"
#include "window_controls.h"

#include "app/main_window.h"
#include "app/reminder_clock.h"
#include "app/tray.h"
#include "core/injections.h"
#include "core/insulin.h"
#include "core/present.h"
#include "core/storage.h"
#include "pages/home_page.h"
#include "pages/injection_dialog.h"
#include "pages/insulin_page.h"
#include "widgets/inputs.h"
#include "widgets/ui.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimeZone>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// The injection dialog's controls, found by their handles.
using Boxes = testing::InjectionControls;

namespace {

// Builds a moment in December 2026 in local time, which main sets to the UK's before any test
// runs. No clock change falls in December, so the hours between two of these moments can be
// counted straight off: at(21, 6, 0) is 1h 30m before the 07:30 dose.
QDateTime at(int day, int h, int m)
{
    return QDateTime(QDate(2026, 12, day), QTime(h, m));
}

// The starting profile of every test, saved by init. Most expected texts below are worked out from
// these values: the 07:30 and 19:30 in the lines and the chip, and the 4.5 units the dialog
// offers. Changing one here means changing those too.
void save_twice_daily()
{
    storage::Profile p;
    p.set("name", "Fennick");
    p.set("dose", "4.5");
    p.set("frequency", "Twice daily");
    p.set("time_am", "07:30");
    p.set("time_pm", "19:30");
    storage::save_profile(p);
}

// Builds a log row with all seven fields as the strings the file holds. Tests compare whole rows
// with it, so the form of the units matters: a box set to 3 must be saved as "3", not "3.0", and a
// skipped dose has empty units.
storage::Record row(const QString& date, const QString& time, const QString& slot,
                    const QString& outcome, const QString& units, const QString& by,
                    const QString& note = QString())
{
    return storage::Record{{"date", date}, {"time", time},       {"slot", slot}, {"units", units},
                           {"outcome", outcome}, {"by", by}, {"note", note}};
}

// Runs `fill` on the dialog as soon as it is shown, then `finish` (press
// Return by default) — the dialog is modal, so this is queued beforehand.
void when_dialog_opens(const std::function<void(InjectionDialog*)>& fill,
                       const std::function<void(InjectionDialog*)>& finish = {})
{
    // The zero timer fires when an event loop next runs, which is the dialog's own loop if the
    // caller opens it straight away. The functions are copied because this helper returns before
    // they run. Locals that a caller's lambda holds by reference last long enough, as the click
    // that opens the dialog returns after it has closed.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<InjectionDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // A failure in here marks the test as failed but doesn't end it, because the test
            // function is still waiting further up the stack. The same goes for a QCOMPARE in a
            // `fill`: it returns from the lambda alone.
            QTest::qFail("the dialog is not open", __FILE__, __LINE__);
            return;
        }
        // QApplication::focusWidget() is null while no window of the program is active, so neither
        // the focus checks in `fill` nor the Return below would have a widget to work on without
        // this wait.
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog))
            QTest::qFail("the dialog did not become active", __FILE__, __LINE__);
        fill(dialog);
        // With no `finish`, Return goes to whichever widget `fill` left the focus on, so a `fill`
        // that moves the focus must put it back on a box where Return means save.
        if (finish)
            finish(dialog);
        else if (QApplication::focusWidget())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (dialog->isVisible())  // not saved: don't leave the test waiting
            dialog->reject();
    });
}

QStringList lines(const HomePage* home)
{
    return testing::HomeControls(home).shown_injection_lines();
}

} // namespace


using testing::answer_dialog;

// Changes just the frequency and the times of the saved profile, so the name and the dose from
// save_twice_daily stay. A once-daily profile passes an empty evening time. The profile is
// returned so that a caller can work out the slot from what was saved.
storage::Profile save_times(const QString& freq, const QString& am, const QString& pm)
{
    storage::Profile p = storage::load_profile();
    p.set("frequency", freq);
    p.set("time_am", am);
    p.set("time_pm", pm);
    storage::save_profile(p);
    return p;
}

// Each slot runs, once per data row, between init and cleanup, with a data folder of its own.
// Beside that folder the tests share the pinned clock and the ui helper's queued answers and list
// of shown messages. A Q_OBJECT class in a .cpp file needs the .moc include at the end, or it
// won't link.
class TestInjectionLog : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::AppDir> dir_;

private slots:
    void initTestCase() { testing::setup_app(); }
    void init()
    {
        // The folder comes first, so that the profile saved next lands in it.
        dir_ = std::make_unique<testing::AppDir>();
        save_twice_daily();
    }
    void cleanup()
    {
        // Timers left by answer_dialog when its dialog never opened. They hang on the application,
        // not on the test, so a leftover could answer the next test's dialog with lambdas whose
        // locals are gone. findChildren returns its own list, so deleting the timers during the
        // loop doesn't upset it.
        for (QTimer* poll : qApp->findChildren<QTimer*>("answer_dialog", Qt::FindDirectChildrenOnly))
            delete poll;
        // A null time takes the pin off, so one test's day doesn't carry over to a test that runs
        // on the real clock, such as the chip timer's.
        present::pin(QDateTime());
        dir_.reset();
    }

    // Through one day: the card and the chip say the same at every step,
    // and the chip's colour turns to caution only while a dose is late.
    void home_and_chip_agree_across_a_day_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QList<storage::Record>>("log");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("buttons");
        // Names the screenshots and also picks the expectations: "late" is the one value for which
        // the chip must have a state and Home's hint must show. A new row about a late dose has to
        // use that word.
        QTest::addColumn<QString>("shot");
        const QList<storage::Record> none;
        const storage::Record morning = row("2026-12-21", "07:34", "morning", "given", "4.5", "Sam");
        const QString record = "Record injection…", change = "Change…";
        QTest::newRow("before the morning")
            << at(21, 6, 0) << none << "Next dose 07:30  ·  in 1h 30m"
            << QStringList{"Morning · 07:30 — not recorded yet", "Evening · 19:30 — not recorded yet"}
            << QStringList{record, record} << "upcoming";
        // 08:05 is 35 minutes past 07:30, and the chip and the card's line must both say so. The
        // next row keeps the same moment and adds the record, so the difference between the two
        // comes from the log alone.
        QTest::newRow("morning late")
            << at(21, 8, 5) << none << "Morning dose not recorded  ·  35m late"
            << QStringList{"Morning · 07:30 — not recorded  ·  35m late", "Evening · 19:30 — not recorded yet"}
            << QStringList{record, record} << "late";
        QTest::newRow("morning given")
            << at(21, 8, 5) << QList<storage::Record>{morning} << "Morning dose given 07:34  ·  next 19:30"
            << QStringList{"Morning · 07:30 — given at 07:34 by Sam, 4.5 units", "Evening · 19:30 — not recorded yet"}
            << QStringList{change, record} << "given";
        // Ten minutes into the 22nd the card still shows the doses of the 21st, as the evening
        // just gone belongs to that day. The chip's "next 07:30" is already the 22nd's. The
        // skipped row has no units, and its note is shown as the reason.
        QTest::newRow("evening skipped, after midnight")
            << at(22, 0, 10)
            << QList<storage::Record>{morning, row("2026-12-21", "19:40", "evening", "skipped", "", "Alex", "not eating")}
            << "Evening dose skipped 19:40  ·  next 07:30"
            << QStringList{"Morning · 07:30 — given at 07:34 by Sam, 4.5 units",
                           "Evening · 19:30 — skipped at 19:40 by Alex: not eating"}
            << QStringList{change, change} << "skipped";
    }
    void home_and_chip_agree_across_a_day()
    {
        QFETCH(QDateTime, now);
        QFETCH(QList<storage::Record>, log);
        QFETCH(QString, chip);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, buttons);
        QFETCH(QString, shot);
        for (const storage::Record& r : log)
            storage::save_injection(r);
        // The log is saved and the clock pinned before the window is built, because the first
        // checks read what the window shows without any refresh.
        present::pin(now);
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        QCOMPARE(wc.chip->text(), chip);
        QCOMPARE(wc.home_page->day_state().chip, chip);
        QCOMPARE(lines(wc.home_page), expected);
        QStringList shown_buttons;
        // The list can hold buttons that aren't in use, so hidden ones are passed over. The window
        // isn't shown yet, so isVisible() would be false for all of them; isHidden() tells whether
        // the button itself was hidden.
        for (const QPushButton* b : testing::HomeControls(wc.home_page).injection_buttons)
            if (!b->isHidden()) {
                shown_buttons << b->text();
                QVERIFY(!b->accessibleName().isEmpty());
                QVERIFY(b->focusPolicy() & Qt::TabFocus);
            }
        QCOMPARE(shown_buttons, buttons);
        QCOMPARE(wc.chip->property("state").toString(), QString(shot == "late" ? "late" : ""));
        QCOMPARE(wc.chip->toolTip(), dose_texts::MISSED_DOSE_RULE);
        QCOMPARE(testing::HomeControls(wc.home_page).injections_hint->isHidden(), shot != "late");

        // A minute later the timer's refresh moves both on together.
        present::pin(now.addSecs(60));
        // Sends the timer's signal by name instead of waiting up to a minute. QTimer's timeout is
        // a private signal, so it can't be emitted from here directly.
        QVERIFY(QMetaObject::invokeMethod(wc.timer, "timeout"));
        QCOMPARE(wc.home_page->day_state().chip, wc.chip->text());

        // Back to the row's own moment, so that the pictures show the texts checked above and not
        // those of a minute later.
        present::pin(now);
        w.refresh_time();
        for (const QSize size : {QSize(1366, 768), QSize(1024, 640)}) {
            w.resize(size);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            testing::save_png(&w, QString("home_%1_%2x%3").arg(shot).arg(size.width()).arg(size.height()));
        }
        testing::save_png(wc.chip, "chip_" + shot);
    }

    // The chip turns on the clock's minute: its timer runs out at the next one.
    void chip_timer_waits_for_the_next_minute()
    {
        // When the timer will run out, as a time of the clock: just past a
        // minute's start (within the timer's few milliseconds of slack).
        const auto fires_on_the_minute = [](const QTimer* timer) {
            // At 12:00:20.300 a timer with 39,700 ms left runs out at 12:01:00.000, which is 0 ms
            // into the minute. One that runs out 10 ms early gives 59,990 and passes too, while
            // one set for a plain 60 seconds from now would give 20,300 and fail.
            const QTime t = QDateTime::currentDateTime().addMSecs(timer->remainingTime()).time();
            const int into_minute = t.second() * 1000 + t.msec();
            return into_minute < 100 || into_minute > 59950;
        };
        // The clock isn't pinned in this test, because the timer's remaining time is compared with
        // the real one. isActive() is checked first: a stopped timer reports -1 ms left, which
        // could pass by chance near a minute's start.
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        QVERIFY(wc.timer->isActive());
        QVERIFY(fires_on_the_minute(wc.timer));
        QVERIFY(QMetaObject::invokeMethod(wc.timer, "timeout"));
        QVERIFY(wc.timer->isActive());  // armed again for the minute after
        QVERIFY(fires_on_the_minute(wc.timer));
    }

    // Keyboard and screen reader: the focus starts on the time, Tab reaches
    // every box in order, each is named, and Return saves.
    void dialog_by_keyboard()
    {
        present::pin(at(21, 7, 34));
        storage::save_injection(row("2026-12-20", "19:31", "evening", "given", "4.5", "Alex"));
        // Sam's dose is earlier in the day than Alex's but is saved after it. The list below must
        // start with Sam, so "latest" there means the last one saved, not the latest time of day.
        storage::save_injection(row("2026-12-20", "07:31", "morning", "given", "4.5", "Sam"));
        HomePage home(testing::model());
        const testing::HomeControls c_home(&home);
        home.show();
        QStringList names, order;
        when_dialog_opens([&](InjectionDialog* d) {
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Boxes(d).time));
            QCOMPARE(Boxes(d).time->text(), QString("07:34"));
            QCOMPARE(Boxes(d).units->value(), 4.5);  // the vet's dose
            // Who starts empty, with the names used before in its list, the latest first.
            QCOMPARE(Boxes(d).who->currentText(), QString());
            for (int i = 0; i < Boxes(d).who->count(); ++i)
                names << Boxes(d).who->itemText(i);
            QVERIFY(!Boxes(d).reason->isEnabled());
            // The place of Who is noted before and compared after the switch to Skipped. If the
            // reason box were shown and hidden instead of enabled and disabled, the boxes around
            // it could jump while the owner is using them.
            const QRect who_place = Boxes(d).who->geometry();
            Boxes(d).outcome->setCurrentIndex(2);  // Skipped: the reason box, in its place all along
            QVERIFY(Boxes(d).reason->isEnabled());
            QCOMPARE(Boxes(d).who->geometry(), who_place);
            QVERIFY(!Boxes(d).units->isEnabled());
            testing::save_png(d, "dialog_skipped");
            // Back to Given before the walk with Tab. Tab passes over disabled boxes, so the
            // reason must be off and the units on for the order expected below to come out.
            Boxes(d).outcome->setCurrentIndex(0);
            testing::save_png(d, "dialog");
            Boxes(d).time->setFocus();
            // Six steps, starting on the time box: each notes the name of the focused widget and
            // then moves on. The names are compared after the dialog has closed, so that a wrong
            // order fails the test itself.
            for (int i = 0; i < 6; ++i) {
                QWidget* f = QApplication::focusWidget();
                if (!f)
                    return;
                order << f->accessibleName();
                QTest::keyClick(f, Qt::Key_Tab);
            }
            Boxes(d).who->setCurrentText("Jo");
            // The walk has moved the focus away, and the Return that when_dialog_opens presses
            // goes to the focused widget. Focus goes back to the time box so that Return saves.
            Boxes(d).time->setFocus();
            Boxes(d).time->setText("07:33");
        });
        QTest::mouseClick(c_home.injection_buttons.at(0), Qt::LeftButton);
        QCOMPARE(names, (QStringList{"Sam", "Alex"}));
        QCOMPARE(order, (QStringList{"Time", "Units", "What happened", "Who", "Note", "Cancel, record nothing"}));
        const QList<storage::Record> rows = storage::load_injections();
        QCOMPARE(rows.size(), 3);
        // The pinned clock says 07:34 and the row must say 07:33, so the typed time wins over the
        // one the dialog started with. The units were never touched and are the profile's 4.5.
        QCOMPARE(rows.last(), row("2026-12-21", "07:33", "morning", "given", "4.5", "Jo"));
        QCOMPARE(lines(&home).first(), QString("Morning · 07:30 — given at 07:33 by Jo, 4.5 units"));
        QCOMPARE(c_home.injection_buttons.at(0)->text(), QString("Change…"));
    }

    // The guard: a second "given" for the slot, or one too soon, stops with
    // the warning; "Don't record" (the default) writes nothing.
    void second_dose_is_stopped_data()
    {
        QTest::addColumn<int>("button");        // the Home line pressed
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("answer");       // "Record anyway"
        QTest::addColumn<bool>("warned");
        QTest::addColumn<int>("rows");          // after
        // The log starts with a morning dose given at 07:34. Pressing the morning's line edits
        // that very record, so there is no second dose to warn of and the count stays at one.
        QTest::newRow("a change of the slot's own record") << 0 << "07:40" << 0 << false << false << 1;
        // 11:00 is 3h 26m after the 07:34 dose. It is entered on the evening's line, whose slot
        // has no record yet, so it is the short gap and not a filled slot that must bring up the
        // warning.
        QTest::newRow("too soon for the evening, not recorded") << 1 << "11:00" << 0 << false << true << 1;
        QTest::newRow("too soon, recorded anyway") << 1 << "11:00" << 1 << true << true << 2;
        // The queued answer is "Don't record", so if the question were asked after all the row
        // would be lost. Two rows at the end show that it wasn't.
        QTest::newRow("a skip is never stopped") << 1 << "11:00" << 2 << false << false << 2;
    }
    void second_dose_is_stopped()
    {
        QFETCH(int, button);
        QFETCH(QString, time);
        QFETCH(int, outcome);
        QFETCH(bool, answer);
        QFETCH(bool, warned);
        QFETCH(int, rows);
        present::pin(at(21, 11, 5));
        storage::save_injection(row("2026-12-21", "07:34", "morning", "given", "4.5", "Sam"));
        HomePage home(testing::model());
        const testing::HomeControls c_home(&home);
        // The answer is queued before the click, because the click runs the whole route, dialog
        // and warning included, before it returns.
        ui::queue_answer(answer);
        when_dialog_opens([&](InjectionDialog* d) {
            Boxes(d).time->setText(time);
            Boxes(d).outcome->setCurrentIndex(outcome);
        }, [](InjectionDialog* d) { Boxes(d).save_button->click(); });
        QTest::mouseClick(c_home.injection_buttons.at(button), Qt::LeftButton);
        // Tests for an empty list first, as last() must not be called on one. The kind is checked
        // as well, so that a plain message doesn't count as the warning.
        const bool asked = !ui::shown().isEmpty() && ui::shown().last().kind == "question";
        QCOMPARE(asked, warned);
        if (warned)
            QCOMPARE(ui::shown().last().text,
                     QString("Already given today at 07:34 by Sam (4.5 units). Giving insulin twice can "
                             "cause a dangerous low. If you're not sure, don't inject — phone your vet."));
        QCOMPARE(storage::load_injections().size(), rows);
    }

    // The time typed decides the day: 23:55 typed after midnight is the
    // evening before; a time nearer another day's slot is sent back.
    void typed_time_decides_the_day_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");   // the row's date and time, empty: nothing saved
        // The evening's line at 00:10 on the 22nd still stands for 19:30 on the 21st. Typed as
        // 23:55 it is 4h 25m after that slot, on the 21st; typed as 00:05 in the next row it is 4h
        // 35m after, and the row's date becomes the 22nd.
        QTest::newRow("after midnight, the evening before") << at(22, 0, 10) << "23:55" << "2026-12-21 23:55";
        QTest::newRow("after midnight, just now") << at(22, 0, 10) << "00:05" << "2026-12-22 00:05";
        // On the 21st, 01:00 is 5h 30m after the 19:30 of the 20th but 18h 30m before the evening
        // that was pressed. It isn't filed under either day: the owner is asked to check the time.
        QTest::newRow("nearer the evening before") << at(21, 8, 0) << "01:00" << "";
    }
    void typed_time_decides_the_day()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        present::pin(now);
        HomePage home(testing::model());
        const testing::HomeControls c_home(&home);
        when_dialog_opens([&](InjectionDialog* d) { Boxes(d).time->setText(typed); },
                          [](InjectionDialog* d) {
                              // Sent back, the dialog opens again: close it then.
                              QTimer::singleShot(0, d, [] {
                                  // There may be no dialog here: an accepted time closes it for
                                  // good. The timer is also tied to the first dialog, so it is
                                  // dropped if that one is destroyed first.
                                  if (auto* again = QApplication::activeModalWidget())
                                      qobject_cast<QDialog*>(again)->reject();
                              });
                              // The click comes after the timer is queued, so the timer is already
                              // waiting when a refused time brings the dialog up again. Otherwise
                              // nothing would close it, and the mouse click in the test would
                              // never return.
                              Boxes(d).save_button->click();
                          });
        QTest::mouseClick(c_home.injection_buttons.at(1), Qt::LeftButton);  // the evening's
        const QList<storage::Record> rows = storage::load_injections();
        if (saved.isEmpty()) {
            QVERIFY(rows.isEmpty());
            QVERIFY(!ui::shown().isEmpty());
            QCOMPARE(ui::shown().last().title, QString("Check the time"));
        } else {
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().value("date") + " " + rows.first().value("time"), saved);
            QCOMPARE(rows.first().value("slot"), QString("evening"));
        }
    }

    void warning_holds_back_by_default()
    {
        const QList<injections::Injection> log = injections::readable(
            {row("2026-12-21", "07:34", "morning", "given", "4.5", "Sam")});
        const auto box = ui::hold_back_box(nullptr, "Already given",
                                           injections::second_dose_warning(log.first(), QDate(2026, 12, 21)),
                                           "Record anyway", "Don't record");
        QVERIFY(box->defaultButton());
        QCOMPARE(box->defaultButton()->text(), QString("Don't record"));
        // Escape and Return must both end on "Don't record", so neither key pressed in haste can
        // add a dose. The cast is there because QCOMPARE wants one type and the two getters return
        // different pointer types.
        QCOMPARE(box->escapeButton(), static_cast<QAbstractButton*>(box->defaultButton()));
        QCOMPARE(box->buttons().size(), 2);
        testing::save_png(box.get(), "second_dose_warning");
    }

    // A change replaces the slot's row; the file stays one row a slot.
    void change_replaces_the_row()
    {
        present::pin(at(21, 8, 0));
        storage::save_injection(row("2026-12-21", "07:34", "morning", "given", "4.5", "Sam"));
        // The older dose is saved second, so the row to be changed is not the last in the file.
        // Afterwards the changed row is expected last, with the count still at two.
        storage::save_injection(row("2026-12-20", "19:30", "evening", "given", "4.5", "Sam"));
        HomePage home(testing::model());
        const testing::HomeControls c_home(&home);
        QCOMPARE(c_home.injection_buttons.at(0)->text(), QString("Change…"));
        when_dialog_opens([](InjectionDialog* d) {
            QCOMPARE(Boxes(d).time->text(), QString("07:34"));  // the record's, not the clock's
            Boxes(d).outcome->setCurrentIndex(1);
            Boxes(d).units->setValue(3);
        }, [](InjectionDialog* d) { Boxes(d).save_button->click(); });
        QTest::mouseClick(c_home.injection_buttons.at(0), Qt::LeftButton);
        const QList<storage::Record> rows = storage::load_injections();
        QCOMPARE(rows.size(), 2);
        // Who wasn't touched in the dialog, so "Sam" must come from the record being changed.
        // Outcome index 1 is saved as "part".
        QCOMPARE(rows.last(), row("2026-12-21", "07:34", "morning", "part", "3", "Sam"));
    }

    // A file the program can't rewrite: the save says sorry and the file is
    // left as it was; a missing file is "no injections yet".
    void unreadable_file_is_reported()
    {
        present::pin(at(21, 8, 0));
        // Semicolons between the fields and a comma inside 4,5, so the row can't be split into the
        // expected columns. The exact bytes are kept to prove after the failed save that nothing
        // was rewritten.
        const QByteArray bytes = "date;time;slot;units;outcome;by;note\r\n2026-12-21;07:34;morning;4,5;given;Sam;\r\n";
        dir_->write(storage::INJECTIONS_FILE, bytes);
        HomePage home(testing::model());
        const testing::HomeControls c_home(&home);
        // The file does hold a 07:34 dose, but it can't be read, so the line says not recorded.
        // 08:00 is 30 minutes past 07:30.
        QCOMPARE(lines(&home).first(), QString("Morning · 07:30 — not recorded  ·  30m late"));
        when_dialog_opens([](InjectionDialog*) {}, [](InjectionDialog* d) { Boxes(d).save_button->click(); });
        QTest::mouseClick(c_home.injection_buttons.at(0), Qt::LeftButton);
        QVERIFY(!ui::shown().isEmpty());
        QCOMPARE(ui::shown().last().kind, QString("warn"));
        QVERIFY(ui::shown().last().text.startsWith("Sorry, that couldn't be saved."));
        QCOMPARE(dir_->read(storage::INJECTIONS_FILE), bytes);

        // A log that isn't text at all: the chip claims nothing about what
        // was given and only tells the next dose.
        dir_->write(storage::INJECTIONS_FILE, "date,time,slot,units,outcome,by,note\r\n2026-12-21,07:34,morning,4,given,J\xf6rg,\r\n");
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        // 07:30 has passed, yet the chip neither calls the morning late nor gives it as done, and
        // has no state. The lone \xf6 byte is not valid UTF-8, so the log can't be read. From
        // 08:00 to 19:30 is 11h 30m.
        QCOMPARE(wc.chip->text(), QString("Next dose 19:30  ·  in 11h 30m"));
        QCOMPARE(wc.chip->property("state").toString(), QString());
    }


    // Years of doses on disk and tonight's typed in by hand at the top of
    // the file while the program runs, the file's time put back: Home, the
    // chip and the reminders see it at the next refresh, and the tray's
    // route says the dose was recorded before it opens the dialog.
    void a_log_edited_by_hand_while_open()
    {
        present::pin(at(21, 20, 0));
        const QByteArray head = "date,time,slot,units,outcome,by,note\r\n";
        QByteArray years;
        // Two rows a day for 3,652 days make 7,304 rows, with this morning's added after the loop.
        // The hand-typed row later goes in above them all, out of date order, so reading just the
        // end of the file would miss it.
        for (QDate d(2016, 12, 21); d < QDate(2026, 12, 21); d = d.addDays(1))
            years += d.toString(Qt::ISODate).toUtf8() + ",07:31,morning,4.5,given,Sam,\r\n"
                + d.toString(Qt::ISODate).toUtf8() + ",19:31,evening,4.5,given,Alex,\r\n";
        years += "2026-12-21,07:34,morning,4.5,given,Sam,\r\n";
        // Writes the file and sets its time to an hour ago, so that a fresh timestamp can't be
        // what gives the edit away. The file has to be open for setFileTime to work. A failed
        // QVERIFY here leaves the lambda, not the test.
        const auto write_settled = [&](const QByteArray& bytes) {
            dir_->write(storage::INJECTIONS_FILE, bytes);
            QFile f(dir_->file(storage::INJECTIONS_FILE));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        };
        write_settled(head + years);
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        QCOMPARE(lines(wc.home_page).value(1), QString("Evening · 19:30 — not recorded  ·  30m late"));
        QVERIFY(wc.reminder_clock->next());
        // At 20:00 the evening dose is half an hour late and still the one the reminders wait for.
        // Once the typed row has been read, the next one must be on the 22nd.
        QCOMPARE(wc.reminder_clock->next()->slot.slot, injections::Slot::Evening);

        write_settled(head + "2026-12-21,19:34,evening,4.5,given,Mrs Patel,\r\n" + years);
        // Stands in for the minute's refresh, which the test doesn't wait for. The window and the
        // reminder clock are told separately, as each works out its own state from the log.
        w.refresh_time();
        wc.reminder_clock->rearm();
        QCOMPARE(lines(wc.home_page).value(1), QString("Evening · 19:30 — given at 19:34 by Mrs Patel, 4.5 units"));
        QCOMPARE(wc.chip->text(), QString("Evening dose given 19:34  ·  next tomorrow 07:30"));
        QVERIFY(wc.reminder_clock->next());
        QCOMPARE(wc.reminder_clock->next()->slot.day, QDate(2026, 12, 22));

        const qsizetype rows = storage::load_injections().size();
        ui::queue_answer(false);  // "Don't record"
        wc.record_action->trigger();
        // The question may come up a little after the trigger returns, so this runs the event loop
        // and looks again until it is there. The wait further down then makes sure no dialog is
        // left open before the rows are counted.
        QTRY_VERIFY(!ui::shown().isEmpty());
        QCOMPARE(ui::shown().first().title, QString("Already recorded"));
        QCOMPARE(ui::shown().first().text, QString("The evening dose was recorded at 19:34 by Mrs Patel."));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(storage::load_injections().size(), rows);
    }

    // Every route but Home's own line says when the dose has a record
    // already, before the dialog: "Don't record" (the default) changes
    // nothing, "Record another dose" keeps both rows. On the UK clock, across
    // both clock changes and midnight.
    void routes_say_a_dose_was_recorded_data()
    {
        QTest::addColumn<int>("route");  // 0 the tray, 1 a notification, 2 Insulin & doses
        QTest::addColumn<QStringList>("times");  // frequency, morning, evening
        QTest::addColumn<storage::Record>("recorded");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("another");
        QTest::addColumn<QString>("said");
        const QStringList twice{"Twice daily", "07:30", "19:30"};
        const storage::Record patel = row("2026-12-21", "19:34", "evening", "given", "4.5", "Mrs Patel");
        const QString evening = "The evening dose was recorded at 19:34 by Mrs Patel.";
        // Each route is tried with both answers on the same evening dose, which gives six rows.
        // The rows after the loop test awkward times, each on a single route.
        for (int route = 0; route < 3; ++route) {
            const char* name = route == 0 ? "tray" : route == 1 ? "notification" : "insulin page";
            QTest::newRow(qPrintable(QString("%1, don't record").arg(name)))
                << route << twice << patel << at(21, 19, 40) << false << evening;
            QTest::newRow(qPrintable(QString("%1, record another dose").arg(name)))
                << route << twice << patel << at(21, 19, 40) << true << evening;
        }
        // On 29 March 2026 UK clocks jump from 01:00 to 02:00, so the 01:30 the profile names
        // doesn't exist that morning. A dose at 02:35 BST must still be matched to it.
        QTest::newRow("spring day, a 01:30 dose given at 02:35 BST")
            << 0 << QStringList{"Once daily", "01:30", ""} << row("2026-03-29", "02:35", "daily", "given", "4.5", "Sam")
            << QDateTime(QDate(2026, 3, 29), QTime(3, 0)) << true << "The dose was recorded at 02:35 by Sam.";
        // On 25 October 2026 the hour from 01:00 to 02:00 comes twice. The recorded 01:35 is the
        // first one, 00:35 UTC, and now is the second 01:10, built from UTC because the local time
        // alone is ambiguous. The clock reads earlier than the record, though 35 minutes have
        // passed.
        QTest::newRow("autumn day, the second 01:10 after the first 01:35")
            << 1 << QStringList{"Once daily", "01:30", ""} << row("2026-10-25", "01:35", "daily", "given", "4.5", "Sam")
            << QDateTime(QDate(2026, 10, 25), QTime(1, 10), QTimeZone::utc()).toLocalTime() << false
            << "The dose was recorded at 01:35 by Sam.";
        // The row is dated the 22nd but belongs to the evening of the 21st, so looking for a
        // record by the slot's date alone would miss it. The 23:59 case below crosses midnight in
        // the same way within two minutes.
        QTest::newRow("an evening dose recorded at 00:20")
            << 0 << twice << row("2026-12-22", "00:20", "evening", "part", "2", "Sam") << at(22, 0, 30) << true
            << "The evening dose was recorded as a part dose at 00:20 by Sam.";
        // With no name in the record, the message must leave out "by" altogether.
        QTest::newRow("once daily")
            << 2 << QStringList{"Once daily", "08:00", ""} << row("2026-12-21", "08:05", "daily", "given", "4.5", "")
            << at(21, 9, 0) << true << "The dose was recorded at 08:05.";
        QTest::newRow("a dose at 23:59 given at 00:01")
            << 1 << QStringList{"Twice daily", "11:59", "23:59"} << row("2026-12-22", "00:01", "evening", "given", "4.5", "Sam")
            << at(22, 0, 5) << true << "The evening dose was recorded at 00:01 by Sam.";
    }
    void routes_say_a_dose_was_recorded()
    {
        QFETCH(int, route);
        QFETCH(QStringList, times);
        QFETCH(storage::Record, recorded);
        QFETCH(QDateTime, now);
        QFETCH(bool, another);
        QFETCH(QString, said);
        QVERIFY(now.isValid());
        present::pin(now);
        const storage::Profile profile = save_times(times[0], times[1], times[2]);
        storage::save_injection(recorded);
        ui::queue_answer(another);
        bool opened = false;
        // Used here instead of when_dialog_opens because the question comes first and the dialog
        // may open later or not at all. A single zero timer would look too early and fail.
        answer_dialog([&](InjectionDialog* d) {
            opened = true;
            Boxes(d).who->setCurrentText("Tom");
            Boxes(d).save_button->click();
        });
        std::unique_ptr<MainWindow> window;
        std::unique_ptr<InsulinDosesPage> page;
        if (route == 2) {
            page = std::make_unique<InsulinDosesPage>(testing::model());
            const testing::InsulinControls c(page.get());
            // The page needs a part-meal rule and a meal chosen before it has a dose to record.
            // Index 0 is a full meal, so the rule takes nothing off the 4.5 units.
            c.part_rule->setCurrentIndex(insulin::part_meal_rule_index(insulin::PartMealRule::Share));
            c.meal->setCurrentIndex(0);  // a full meal: the vet's dose
            QTest::mouseClick(c.record_button, Qt::LeftButton);
        } else {
            window = std::make_unique<MainWindow>(testing::model());
            const auto slot = injections::nearest_slot(profile, now);
            QVERIFY(slot);
            if (route == 0)
                testing::WindowControls(*window).record_action->trigger();
            else
                emit testing::WindowControls(*window).reminder_clock->record_requested(*slot);
        }
        QTRY_VERIFY(!ui::shown().isEmpty());
        QCOMPARE(ui::shown().first().kind, QString("question"));
        QCOMPARE(ui::shown().first().title, QString("Already recorded"));
        QCOMPARE(ui::shown().first().text, said);
        // An opening can be waited for, but that nothing opens can only be checked after giving it
        // some time, hence the fixed 50 ms.
        if (another)
            QTRY_VERIFY(opened);
        else
            QTest::qWait(50);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(opened, another);
        const QList<storage::Record> rows = storage::load_injections();
        QCOMPARE(rows.size(), another ? 2 : 1);
        QCOMPARE(rows.first(), recorded);  // the first record is never replaced
        if (another) {
            QCOMPARE(rows.last().value("by"), QString("Tom"));
            QCOMPARE(rows.last().value("slot"), recorded.value("slot"));
            QCOMPARE(ui::shown().size(), 1);  // told once: no second warning for the same record
        }
    }

    // Any dose of the last 36 hours can be recorded, its time read on its
    // own day; a time not yet come is refused.
    void earlier_doses_and_times_not_yet_come_data()
    {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");  // date, time and slot; empty: refused
        // At 20:30 today's 08:00 is 12h 30m back and tomorrow's is 11h 30m ahead, so this
        // morning's dose is choice 1 and not 0. With two doses a day, choice 0 at 09:00 is this
        // morning's and choice 1 last night's.
        QTest::newRow("once daily at 20:30, this morning's dose")
            << QStringList{"Once daily", "08:00", ""} << at(21, 20, 30) << 1 << "08:10" << "2026-12-21 08:10 daily";
        QTest::newRow("yesterday's evening dose")
            << QStringList{"Twice daily", "07:30", "19:30"} << at(21, 9, 0) << 1 << "19:40" << "2026-12-20 19:40 evening";
        // The edge of the rule: the minute the clock shows, 19:49, is accepted, and the one after
        // it is refused by the next row.
        QTest::newRow("the dose due now")
            << QStringList{"Twice daily", "07:30", "19:30"} << at(21, 19, 49) << 0 << "19:49" << "2026-12-21 19:49 evening";
        QTest::newRow("a minute not yet come")
            << QStringList{"Twice daily", "07:30", "19:30"} << at(21, 19, 49) << 0 << "19:50" << "";
    }
    void earlier_doses_and_times_not_yet_come()
    {
        QFETCH(QStringList, times);
        QFETCH(QDateTime, now);
        QFETCH(int, choice);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        present::pin(now);
        save_times(times[0], times[1], times[2]);
        answer_dialog([&](InjectionDialog* d) {
            Boxes(d).dose->setCurrentIndex(choice);
            Boxes(d).time->setText(typed);
            Boxes(d).who->setCurrentText("Sam");
            // Refused, the dialog opens again: close it then.
            QTimer::singleShot(0, d, [] {
                if (auto* again = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    again->reject();
            });
            Boxes(d).save_button->click();
        });
        // record() must return false when the time was refused. For the accepted rows this line
        // proves nothing; the row count below does that.
        QVERIFY(!InjectionDialog::record(testing::model(), nullptr, std::nullopt) || !saved.isEmpty());
        const QList<storage::Record> rows = storage::load_injections();
        if (saved.isEmpty()) {
            QVERIFY(rows.isEmpty());
            // The text holds the time of the table's one refused row, so another refused row would
            // need its message in the table.
            QCOMPARE(ui::shown().last().text, QString::fromUtf8("19:50 hasn't come yet — check the time."));
            return;
        }
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("date") + " " + rows[0].value("time") + " " + rows[0].value("slot"), saved);
    }

    // A correction names the record it changes and changes that row alone;
    // a skip keeps its reason and its note; a blank Who is kept blank.
    void corrections_and_skips()
    {
        present::pin(at(21, 20, 0));
        storage::save_injection(row("2026-12-21", "19:34", "evening", "given", "4.5", "Mrs Patel"));
        // Saving straight to the log adds a row and doesn't replace the one the slot already has,
        // so the evening now holds two doses, and the card's line has to list both.
        storage::save_injection(row("2026-12-21", "19:36", "evening", "given", "4.5", "Tom"));
        HomePage home(testing::model());
        const testing::HomeControls c_home(&home);
        QCOMPARE(lines(&home).at(1), QString("Evening · 19:30 — given at 19:34 by Mrs Patel, 4.5 units\n"
                                              "Second dose given at 19:36 by Tom, 4.5 units"));
        home.resize(1024, 700);
        testing::save_png(&home, "home_second_dose");
        // With two records in one slot a plain press couldn't say which is meant, so the button
        // has a menu with one entry for each. Entry 1 is the later dose, Tom's.
        QMenu* menu = c_home.injection_buttons.at(1)->menu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions().at(1)->text(), QString("Change the record of 19:36 by Tom"));
        answer_dialog([](InjectionDialog* d) {
            QCOMPARE(d->windowTitle(), QString("Change the record of 19:36 by Tom"));
            testing::save_png(d, "dialog_correction");
            // A correction can't be moved to another dose; the slot stays the record's own.
            QVERIFY(!Boxes(d).dose->isEnabled());
            Boxes(d).units->setValue(4);
            Boxes(d).save_button->click();
        });
        menu->actions().at(1)->trigger();
        QList<storage::Record> rows = storage::load_injections();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0], row("2026-12-21", "19:34", "evening", "given", "4.5", "Mrs Patel"));
        QCOMPARE(rows[1], row("2026-12-21", "19:36", "evening", "given", "4", "Tom"));
        QVERIFY(ui::shown().isEmpty());  // a dose corrected adds none: no warning

        // The missed morning's own line starts from the morning's time, not the clock's.
        std::optional<QString> started;
        // Reads the time and does nothing else, so the dialog closes without saving, as the count
        // of three rows further down confirms. The optional tells a dialog that never opened from
        // one with an empty time.
        answer_dialog([&](InjectionDialog* d) { started = Boxes(d).time->text(); });
        QTest::mouseClick(c_home.injection_buttons.at(0), Qt::LeftButton);
        QCOMPARE(started.value_or("not opened"), QString("07:30"));

        // This morning's dose, skipped with a reason and a note, by nobody named.
        answer_dialog([](InjectionDialog* d) {
            Boxes(d).dose->setCurrentIndex(1);
            QCOMPARE(Boxes(d).dose->currentText(), QString("Morning 07:30, today (Mon 21 Dec)"));
            Boxes(d).outcome->setCurrentIndex(2);
            Boxes(d).reason->setText("not eating");
            Boxes(d).note->setText("sick at 07:00");
            Boxes(d).save_button->click();
        });
        QVERIFY(InjectionDialog::record(testing::model(), &home, std::nullopt, {}, false));
        rows = storage::load_injections();
        QCOMPARE(rows.size(), 3);
        // The reason and the note share one field, the reason on the first line, and the card
        // joins them with a dash. The 07:30 was never typed: it goes with the dose picked, though
        // the clock stands at 20:00.
        QCOMPARE(rows[2], row("2026-12-21", "07:30", "morning", "skipped", "", "", "not eating\nsick at 07:00"));
        // The dialog was opened directly and not by the page's own button, so the page has to be
        // told to read the log again.
        home.refresh_time();
        QCOMPARE(lines(&home).at(0), QString::fromUtf8("Morning · 07:30 — skipped at 07:30 (who: not said): "
                                                        "not eating — sick at 07:00"));
    }

    // The part-meal card records exactly what it shows, on the device's
    // step, and offers a skip where it says not to inject.
    void part_meal_card_carries_its_dose_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("dose");
        QTest::addColumn<int>("meal");
        QTest::addColumn<QString>("button");
        QTest::addColumn<double>("units");
        QTest::addColumn<int>("outcome");
        // Half of 5 is 2.5. The pen's dose is cut down to 2, never up to 3, while the syringe in
        // the next row can give the 2.5. A quarter of 3 is 0.75, less than the pen's smallest
        // step, so the card offers a skip instead of a dose of nothing.
        QTest::newRow("VetPen 16, half of 5") << "VetPen 16" << "5" << 2 << "Record this dose" << 2.0 << 1;
        QTest::newRow("syringe, half of 5") << "U-40 syringe" << "5" << 2 << "Record this dose" << 2.5 << 1;
        QTest::newRow("VetPen 16, a quarter of 3") << "VetPen 16" << "3" << 3 << "Record as skipped" << 0.0 << 2;
    }
    void part_meal_card_carries_its_dose()
    {
        QFETCH(QString, device);
        QFETCH(QString, dose);
        QFETCH(int, meal);
        QFETCH(QString, button);
        QFETCH(double, units);
        QFETCH(int, outcome);
        present::pin(at(21, 7, 40));
        storage::Profile p = storage::load_profile();
        p.set("dose", dose);
        p.set("device", device);
        p.set("insulin_type", "Caninsulin");
        p.set("insulin_strength", "40");
        storage::save_profile(p);
        InsulinDosesPage page(testing::model());
        const testing::InsulinControls c(&page);
        c.part_rule->setCurrentIndex(insulin::part_meal_rule_index(insulin::PartMealRule::Share));
        c.meal->setCurrentIndex(meal);
        QVERIFY(!c.record_button->isHidden());
        QCOMPARE(c.record_button->text(), button);
        // Filled inside the dialog and compared outside it, so that a mismatch ends the test
        // itself. An outcome still empty afterwards means the dialog never opened.
        std::optional<double> got_units;
        std::optional<int> got_outcome;
        answer_dialog([&](InjectionDialog* d) {
            got_units = Boxes(d).units->value();
            got_outcome = int(d->chosen_outcome());
        });
        QTest::mouseClick(c.record_button, Qt::LeftButton);
        QVERIFY(got_outcome);
        QCOMPARE(*got_outcome, outcome);
        // A skipped dose has no units to record, so the number left in that box is not checked.
        if (outcome != 2)
            QCOMPARE(*got_units, units);
    }

    // The part-meal result is carried to the dialog as a part dose.
    void insulin_page_records_the_part_dose()
    {
        present::pin(at(21, 7, 40));
        // The rule is stored before the page is built, so this also checks that the page picks up
        // a saved rule; the test above chooses it on the page instead.
        storage::set_setting(insulin::PART_MEAL_RULE_KEY, "share");
        InsulinDosesPage page(testing::model());
        const testing::InsulinControls c(&page);
        c.meal->setCurrentIndex(2);  // half
        QVERIFY(!c.record_button->isHidden());
        when_dialog_opens([](InjectionDialog* d) {
            // Half of 4.5 is 2.25, which is brought down to 2. There is no `finish` here, so
            // Return saves, and the row then takes its time from the pinned 07:40 and has an empty
            // Who.
            QCOMPARE(Boxes(d).units->value(), 2.0);
            QCOMPARE(d->chosen_outcome(), injections::Outcome::Part);
        });
        page.resize(1024, 900);
        testing::save_png(&page, "insulin_page_record_this_dose");
        QTest::mouseClick(c.record_button, Qt::LeftButton);
        QCOMPARE(storage::load_injections().value(0), row("2026-12-21", "07:40", "morning", "part", "2", ""));
    }
};

int main(int argc, char** argv)
{
    // Set before the application and the tests exist, so that nothing works out a local time in
    // the computer's own zone first. The clock-change rows depend on it.
    testing::use_uk_clock();
    QApplication app(argc, argv);
    TestInjectionLog test;
    // qExec returns the number of failed tests, so the program exits with 0 when all have passed.
    return QTest::qExec(&test, argc, argv);
}

#include "test_injection_log.moc"
