// SPDX-License-Identifier: GPL-3.0-or-later
// Monitoring's tabs for urine tests, water and lab results as an owner uses
// them: what is saved, how it is listed, the ketone alert, water per
// kilogram, the keyboard and screen-reader names, and a small window.
#include "content/emergency_texts.h"
#include "core/present.h"
#include "core/storage.h"
#include "gui_testing.h"
#include "monitoring_controls.h"
#include "records_tab_controls.h"
#include "pages/care_records_tabs.h"
#include "pages/monitoring_page.h"
#include "pages/vet_records_tabs.h"
#include "widgets/chart_view.h"
#include "widgets/inputs.h"
#include "widgets/ui.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>
#include <memory>

// Drives the record tabs of the Monitoring page, and the medicine and season boxes of the care
// page, through their own controls, then compares the stored CSV text and the listed lines. Each
// test starts with a new data folder in dir_, no recorded messages and a clock fixed at 21 Dec
// 2026 08:15, which is where the dates in the expected texts come from. Records written to storage
// before a tab is built are there when it loads; later outside changes need reload(). Questions
// are answered through the ui queue, and one that finds nothing queued counts as No.
class TestVetRecordsTabs : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::AppDir> dir_;

private slots:
    // Runs once for the whole class, while init() and cleanup() run around each test and each data
    // row.
    void initTestCase() { testing::setup_app(); }
    // Gives each row its own start: without the new folder, records saved by one row would be
    // listed and counted in the next.
    void init()
    {
        dir_ = std::make_unique<testing::AppDir>();
        // Several tests count the messages or read the first one, so those of the previous test
        // have to go.
        ui::shown().clear();
        // The forms take their first date and time from this clock, so the tabs must be built
        // after it is pinned.
        present::pin(QDateTime(QDate(2026, 12, 21), QTime(8, 15)));
    }
    // Qt Test calls this after a failed test as well, so neither the pinned clock nor the folder
    // outlasts its test. Resetting dir_ here also means the old folder is gone before init() makes
    // the next.
    void cleanup()
    {
        present::pin(QDateTime());
        dir_.reset();
    }

    // Any ketones, a trace included, show the ketone rule, the signs and
    // the vet's numbers at once, before anything is saved; negative doesn't.
    void ketone_alert_data()
    {
        QTest::addColumn<QString>("ketones");
        QTest::addColumn<bool>("alert");
        QTest::newRow("negative") << "negative" << false;
        // The lowest reading above negative already raises the alert; there is no level that is
        // let pass.
        QTest::newRow("trace") << "trace" << true;
        QTest::newRow("small") << "small" << true;
        QTest::newRow("large") << "large" << true;
    }
    void ketone_alert()
    {
        QFETCH(QString, ketones);
        QFETCH(bool, alert);
        // The number is stored before the tab is built, because the alert quotes it from the
        // profile.
        storage::Profile p;
        p.set("vet_phone", "01632 960000");
        storage::save_profile(p);
        UrineTab tab(testing::model());
        const testing::UrineControls c(&tab);
        tab.resize(824, 580);
        // isVisible() is true only when the parents are shown too, so without this even a raised
        // alert would count as hidden.
        tab.show();
        // Choosing the value is all that happens; Save is never pressed, so the alert has to come
        // from the change itself.
        c.ketones->setCurrentText(ketones);
        QCOMPARE(c.ketone_alert->isVisible(), alert);
        if (ketones == "large") {
            QTest::qWait(30);   // the layout takes in the alert's height
            testing::save_png(&tab, "urine_ketone_alert");
        }
        if (alert) {
            const QString text = c.ketone_alert->text();
            // The parts are escaped before the search because the alert holds rich text: a "&" or
            // "<" in the wording appears there as "&amp;" or "&lt;".
            for (const QString& part : {emergency::KETONE_RULE, emergency::DKA_SIGNS,
                                        QStringLiteral("01632 960000")})
                QVERIFY2(text.contains(part.toHtmlEscaped()), qPrintable(text));
        }
    }

    // A test is saved with the clock's date and time, listed newest first
    // (those with ketones said in words), and can be removed.
    void urine_tests_saved_and_listed()
    {
        // One older test is on file before the tab is built, so there is something to sort the new
        // one against.
        dir_->write(storage::URINE_FILE, "date,time,glucose,ketones,note\r\n2026-12-20,07:00,+,negative,\r\n");
        UrineTab tab(testing::model());
        const testing::UrineControls c(&tab);
        QCOMPARE(c.date->date(), QDate(2026, 12, 21));
        QCOMPARE(c.time->time(), QTime(8, 15));
        // The strip's own wording goes into the file and the list unchanged, without being turned
        // into plus signs.
        c.glucose->setCurrentText("2 (my strip)");
        c.ketones->setCurrentText("moderate");
        c.note->setText("off food");
        c.save->click();
        // The new row is added at the end and the old one stays byte for byte, so the file runs
        // from oldest to newest while the list below runs the other way.
        QCOMPARE(dir_->read(storage::URINE_FILE),
                 QByteArray("date,time,glucose,ketones,note\r\n2026-12-20,07:00,+,negative,\r\n"
                            "2026-12-21,08:15,2 (my strip),moderate,off food\r\n"));
        QCOMPARE(c.list->count(), 2);
        QCOMPARE(c.list->item(0)->text(),
                 QString("21 Dec 2026 08:15 — glucose 2 (my strip), ketones moderate (ketones: tell your vet today) — off food"));
        // The tab is never shown in this test, so isVisibleTo() asks whether the alert would be
        // visible if the tab were. It stays up after the save, although the note has been emptied.
        QVERIFY(c.ketone_alert->isVisibleTo(&tab));
        QVERIFY(c.note->text().isEmpty());

        // Row 1 of the list is the test of 20 Dec, which is the first row of the file: the two
        // orders are opposite, and removal has to translate between them.
        c.list->setCurrentRow(1);
        // Removing asks first. Without this queued Yes the answer would be No and both tests would
        // stay.
        ui::queue_answer(true);
        c.remove->click();
        QCOMPARE(storage::load_urine_tests().size(), 1);
        QCOMPARE(c.list->count(), 1);
    }

    // Water per kilogram comes from the weigh-in nearest the day, listed,
    // said and charted.
    void water_per_kilogram()
    {
        // Two weigh-ins with different weights, so the figures show which was used: 21 Dec is
        // nearest to the 19th and gives 1000 / 20 = 50, while 2 Dec is nearest to the 1st and
        // gives 1500 / 25 = 60.
        storage::add_weight("2026-12-01", 25.0);
        storage::add_weight("2026-12-19", 20.0);
        WaterTab tab(testing::model());
        const testing::WaterControls c(&tab);
        QCOMPARE(c.per_kg->text(), QString("No days measured yet."));
        c.ml->setValue(1000);
        c.save->click();
        c.date->setDate(QDate(2026, 12, 2));
        c.ml->setValue(1500);
        c.save->click();
        // Rows are kept in the order they were saved, the earlier day last. The list sorts them by
        // date for itself.
        QCOMPARE(dir_->read(storage::WATER_FILE),
                 QByteArray("date,ml,note\r\n2026-12-21,1000,\r\n2026-12-02,1500,\r\n"));
        QCOMPARE(c.list->item(0)->text(), QString("21 Dec 2026 — 1000 ml (50 ml/kg/day)"));
        QCOMPARE(c.list->item(1)->text(), QString("2 Dec 2026 — 1500 ml (60 ml/kg/day)"));
        // "Latest" goes by the day measured, not by the last save, which was for 2 Dec.
        QCOMPARE(c.per_kg->text(), QString("Latest, on 21 Dec 2026: 50 ml/kg/day."));
        QCOMPARE(c.chart->renderer().points().size(), 2);
        // A day far from any weigh-in names the one it used; a high figure is marked.
        dir_->write(storage::WATER_FILE, "date,ml,note\r\n2026-12-21,1300,\r\n2026-10-01,2600,\r\n");
        // The file was changed behind the tab's back, so it has to be read again. The new figures
        // are 1300 / 20 = 65 and 2600 / 25 = 104.
        tab.reload();
        // 60 was listed above without a remark and 65 gets one, so the first mark begins somewhere
        // between them; 104 falls under the stronger wording.
        QCOMPARE(c.list->item(0)->text(),
                 QString("21 Dec 2026 — 1300 ml (65 ml/kg/day — above what a well-controlled diabetic dog "
                         "usually drinks)"));
        // 1 Oct is 61 days from its nearest weigh-in, so the line says which one was used. The two
        // days between 19 and 21 Dec were close enough to go unmentioned.
        QCOMPARE(c.list->item(1)->text(),
                 QString("1 Oct 2026 — 2600 ml (104 ml/kg/day, by the weigh-in of 1 Dec 2026 — clearly "
                         "increased)"));
        QCOMPARE(c.per_kg->text(),
                 QString("Latest, on 21 Dec 2026: 65 ml/kg/day — above what a well-controlled diabetic "
                         "dog usually drinks."));
        // A chart can't be read aloud, so a screen reader is given the same sentence that stands
        // in the label.
        QCOMPARE(c.chart->accessibleDescription(), c.per_kg->text());
        // After a save the date follows the clock again.
        QCOMPARE(c.date->date(), QDate(2026, 12, 21));
    }

    // With no weight on file there is nothing to divide by: the amount is listed without a figure
    // per kilogram, and the label asks for a weigh-in instead.
    void water_without_a_weigh_in()
    {
        WaterTab tab(testing::model());
        const testing::WaterControls c(&tab);
        c.ml->setValue(900);
        c.save->click();
        QCOMPARE(c.list->item(0)->text(), QString("21 Dec 2026 — 900 ml"));
        QVERIFY(c.per_kg->text().startsWith("Add a weigh-in"));
    }

    // A result needs its value; it is saved as typed with its test and unit.
    void lab_results()
    {
        LabsTab tab(testing::model());
        const testing::LabsControls c(&tab);
        // Saving with the value still empty gives one message and doesn't even create the file.
        c.save->click();
        QCOMPARE(ui::shown().size(), 1);
        QVERIFY(!dir_->exists(storage::LABS_FILE));
        // Test and unit are never set here, so the Fructosamine and µmol/L in the expected row are
        // what the form offers from the start.
        c.date->setDate(QDate(2026, 12, 12));
        c.value->setText("420");
        c.note->setText("vet's letter");
        c.save->click();
        QCOMPARE(dir_->read(storage::LABS_FILE),
                 QByteArray("date,test,value,unit,note\r\n2026-12-12,Fructosamine,420,µmol/L,vet's letter\r\n"));
        QCOMPARE(c.list->item(0)->text(), QString("12 Dec 2026 — Fructosamine 420 µmol/L — vet's letter"));
        // The value is emptied after a save, so pressing Save again can't store the same result by
        // accident.
        QVERIFY(c.value->text().isEmpty());
    }

    // Each save says what it saved and gives the focus back to the form's
    // first box; the same record a second time is asked about, and No
    // leaves the file as it was.
    void save_said_and_repeat_asked_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("urine test") << "urine" << "Urine test saved for 21 Dec 2026 08:15: glucose ++, ketones trace.";
        QTest::newRow("lab result") << "labs" << "Lab result saved for 21 Dec 2026: Fructosamine 420 µmol/L.";
        QTest::newRow("water") << "water" << "Water saved for 21 Dec 2026: 1200 ml drunk in 24 hours.";
    }
    void save_said_and_repeat_asked()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        // Held by the base class so that one test body serves three kinds of tab; the controls are
        // then looked up by name.
        std::unique_ptr<RecordsTab> tab;
        QPushButton* save = nullptr;
        QDateEdit* first = nullptr;
        QString file;
        // Catches the tab by reference: the pointer is still empty here and is set further down,
        // before the first call. It is called again ahead of each save because a save can empty
        // the form, as it does with the lab value.
        const auto fill = [&] {
            if (qobject_cast<UrineTab*>(tab.get())) {
                testing::control<QComboBox>(tab.get(), "glucose")->setCurrentText("++");
                testing::control<QComboBox>(tab.get(), "ketones")->setCurrentText("trace");
            } else if (qobject_cast<LabsTab*>(tab.get())) {
                testing::control<QLineEdit>(tab.get(), "value")->setText("420");
            } else if (qobject_cast<WaterTab*>(tab.get())) {
                testing::control<EasySpin>(tab.get(), "ml")->setValue(1200);
            }
        };
        if (kind == "urine")
            tab.reset(new UrineTab(testing::model())), file = storage::URINE_FILE;
        else if (kind == "labs")
            tab.reset(new LabsTab(testing::model())), file = storage::LABS_FILE;
        else
            tab.reset(new WaterTab(testing::model())), file = storage::WATER_FILE;
        save = testing::control<QPushButton>(tab.get(), "save");
        first = testing::control<QDateEdit>(tab.get(), "date");
        QListWidget* list = testing::control<QListWidget>(tab.get(), "list");
        tab->show();
        // A widget can have the focus only in an active window, so the focus check below would
        // fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(tab.get()));
        fill();
        // The save is made from the keyboard, with the focus on the button, so the check that
        // follows proves the focus was moved and had not simply stayed in the date box.
        save->setFocus();
        QTest::keyClick(save, Qt::Key_Space);
        QCOMPARE(ui::shown().size(), 1);
        QCOMPARE(ui::shown()[0].kind, "info");
        QCOMPARE(ui::shown()[0].text, said);
        QVERIFY(first->hasFocus());
        // Kept as the yardstick for the refused repeat, which must leave the file exactly like
        // this.
        const QByteArray once = dir_->read(file);
        // The same again: asked first; No saves nothing.
        fill();
        // Drops the message of the first save, so the count below covers the question alone.
        ui::shown().clear();
        // No answer is queued, so the question counts as answered No.
        save->click();
        QCOMPARE(ui::shown().size(), 1);
        QCOMPARE(ui::shown()[0].kind, "question");
        QCOMPARE(dir_->read(file), once);
        QCOMPARE(list->count(), 1);
        if (kind == "water")
            return;  // a day's second figure: its own test
        // Yes saves it a second time.
        fill();
        // With a Yes the identical record is accepted: a repeat is queried, not forbidden, and the
        // list then holds both.
        ui::queue_answer(true);
        save->click();
        QCOMPARE(list->count(), 2);
    }

    // A day's second water figure replaces the first or adds to it, as the
    // owner says; the day stays one row. Cancel keeps the first.
    void water_second_figure_for_a_day_data()
    {
        // The choice travels through the table as a plain int and is turned back into ui::Choice
        // where it is queued.
        QTest::addColumn<int>("choice");
        QTest::addColumn<QByteArray>("stored");
        // Save stands for the first button, "replace", and Discard for the second, "add".
        // Replacing takes the new note along with the new amount, so "bowl" disappears.
        QTest::newRow("replace") << int(ui::Choice::Save)
                                 << QByteArray("date,ml,note\r\n2026-12-20,800,\r\n2026-12-21,300,refill\r\n");
        // Adding gives 1200 + 300 = 1500 and joins the two notes with a semicolon, so neither
        // remark is lost.
        QTest::newRow("add") << int(ui::Choice::Discard)
                             << QByteArray("date,ml,note\r\n2026-12-20,800,\r\n2026-12-21,1500,bowl; refill\r\n");
        QTest::newRow("cancel") << int(ui::Choice::Cancel)
                                << QByteArray("date,ml,note\r\n2026-12-20,800,\r\n2026-12-21,1200,bowl\r\n");
    }
    void water_second_figure_for_a_day()
    {
        QFETCH(int, choice);
        QFETCH(QByteArray, stored);
        // The row for 20 Dec is a bystander: it must come through all three choices unchanged. The
        // one for 21 Dec matches the pinned day the form starts on.
        dir_->write(storage::WATER_FILE, "date,ml,note\r\n2026-12-20,800,\r\n2026-12-21,1200,bowl\r\n");
        WaterTab tab(testing::model());
        const testing::WaterControls c(&tab);
        c.ml->setValue(300);
        c.note->setText("refill");
        ui::queue_choice(ui::Choice(choice));
        c.save->click();
        // value(0) returns an empty message when none was shown, so the test fails here in the
        // ordinary way and doesn't read past the end of the list.
        QCOMPARE(ui::shown().value(0).kind, "question");
        // The question gives the total beforehand, so the owner can see what adding would lead to.
        QCOMPARE(ui::shown().value(0).text,
                 "1200 ml is already saved for 21 Dec 2026. Does 300 ml replace it, or add to it (1500 ml in all)?");
        QCOMPARE(dir_->read(storage::WATER_FILE), stored);
        // Cancel leaves the question as the only message; the other two are followed by one more
        // after the save.
        QCOMPARE(ui::shown().size(), choice == int(ui::Choice::Cancel) ? 1 : 2);
    }

    // Every field has a label that is its buddy or a name of its own; Tab
    // goes through the form in order; at 1024 × 640 nothing is cut off or
    // needs scrolling sideways.
    void keyboard_names_and_a_small_window()
    {
        MonitoringPage page(testing::model());
        // Leaves 824 × 580 for the page, the same size the ketone alert is pictured at.
        page.resize(1024 - 200, 640 - 60);   // the window less its sidebar and header
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const testing::MonitoringControls m(&page);
        // The numbers are the places of the tabs on the page, so moving or inserting a tab means
        // changing them here.
        const QList<QPair<QString, RecordsTab*>> tabs = {{"Urine & ketones", m.records_tab<UrineTab>(2)},
                                                         {"Water", m.records_tab<WaterTab>(3)},
                                                         {"Lab results", m.records_tab<LabsTab>(4)}};
        for (const auto& [title, tab] : tabs) {
            QVERIFY2(tab, qPrintable(title));
            const int index = m.tabs->indexOf(tab);
            QVERIFY2(index >= 0, qPrintable(title));
            // Qt reads a single "&" in a tab title as a shortcut marker, so the title holds "&&"
            // and is turned back before comparing.
            QCOMPARE(m.tabs->tabText(index).replace("&&", "&"), title);
            m.tabs->setCurrentIndex(index);
            // The layout of a tab that has just been brought forward is settled in the event loop,
            // and the widths below are right only after that.
            QTest::qWait(20);
            for (QWidget* w : tab->findChildren<QWidget*>()) {
                if (!w->isVisible() || !(qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)
                                         || qobject_cast<QDateEdit*>(w) || qobject_cast<QListWidget*>(w)))
                    continue;
                // A date or number box has a line edit inside it, which the owner never meets as a
                // field of its own. The box around it carries the name.
                if (qobject_cast<QLineEdit*>(w) && qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
                    continue;
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(title + ": " + w->metaObject()->className()));
                QVERIFY2(w->focusPolicy() & Qt::TabFocus, qPrintable(title));
            }
            for (QScrollArea* area : tab->findChildren<QScrollArea*>()) {
                QVERIFY2(!area->horizontalScrollBar()->isVisible(), qPrintable(title));
                QWidget* content = area->widget();
                // A hidden scroll bar is no proof by itself, since it can be switched off while
                // the content runs out of view. Comparing the widths catches that.
                QVERIFY2(content->width() <= area->viewport()->width(), qPrintable(title));
                // Takes the right edge of each button in the coordinates of the content, because a
                // button may sit several layouts deep and its own position is relative to its
                // parent.
                for (QPushButton* b : content->findChildren<QPushButton*>())
                    if (b->isVisible())
                        QVERIFY2(b->mapTo(content, QPoint(b->width(), 0)).x() <= area->viewport()->width(),
                                 qPrintable(title + ": " + b->text()));
            }
            testing::save_png(&page, QStringLiteral("monitoring_%1").arg(index));
        }
        // Tab from the date box runs down the urine form to its button.
        QList<QWidget*> order;
        const testing::UrineControls urine(page.findChild<UrineTab*>());
        QWidget* w = urine.date;
        // Five stops from the date box are enough to pass through time, glucose and ketones.
        for (int i = 0; i < 5; ++i) {
            w = w->nextInFocusChain();
            // The focus chain also links widgets that can't take the focus, such as plain labels,
            // so those are stepped over.
            while (w && w->focusPolicy() == Qt::NoFocus)
                w = w->nextInFocusChain();
            order << w;
        }
        QVERIFY(order.contains(urine.time));
        // A ketones box that was not reached has index -1, which can't be greater than the other
        // index, so the check fails then as well.
        QVERIFY(order.indexOf(urine.ketones) > order.indexOf(urine.glucose));
    }

    // Monitoring's Hypo episodes tab: an episode saved is listed, newest
    // first, with what was written.
    void hypo_tab_saves_and_lists()
    {
        // An older episode with only its signs filled in, on file before the page is built. Its
        // empty fields must leave no bare "given:" in the listed line.
        storage::add_hypo({{"date", "2026-12-01"}, {"time", "15:10"}, {"signs", "wobbly"}, {"given", ""}, {"after", ""}});
        MonitoringPage page(testing::model());
        const testing::MonitoringControls m(&page);
        HypoTab* tab = m.records_tab<HypoTab>(5);
        QVERIFY(tab);
        QCOMPARE(m.tabs->tabText(5), QStringLiteral("Hypo episodes"));
        // The look-up by type and the place in the tab bar have to lead to the same widget,
        // otherwise the title checked above could belong to another tab.
        QCOMPARE(m.tabs->widget(5), static_cast<QWidget*>(tab));
        const testing::HypoControls form(tab);
        const testing::RecordsListControls listed(tab);
        // Only the time is typed; the date stays as the form offered it, which is the pinned day
        // expected in the stored row.
        form.time->setText("07:50");
        form.signs->setText("trembling");
        form.given->setText("a small meal");
        QTest::mouseClick(form.save, Qt::LeftButton);
        const QList<storage::Record> rows = storage::load_hypos();
        // New episodes go to the end of the file, so the one just saved is rows[1], while the list
        // shows it as item 0.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].value("date"), QStringLiteral("2026-12-21"));
        QCOMPARE(rows[1].value("time"), QStringLiteral("07:50"));
        QCOMPARE(listed.list->count(), 2);
        QCOMPARE(listed.list->item(0)->text(), QString("21 Dec 2026 07:50 — signs: trembling; given: a small meal"));
        QCOMPARE(listed.list->item(1)->text(), QString("1 Dec 2026 15:10 — signs: wobbly"));
        QVERIFY(form.signs->text().isEmpty());
        // The page is shown only now, for the picture; everything before this works on a page that
        // was never on screen.
        page.resize(900, 800);
        m.tabs->setCurrentIndex(5);
        page.show();
        testing::save_png(&page, "hypo_tab");
    }

    // My dog's other medicines, with an end left blank while still given
    // and an end before the start refused; seasons offered for an entire
    // bitch only.
    void medicines_and_seasons()
    {
        CareRecordsPage page(testing::model());
        auto* seasons_box = page.findChild<SeasonsBox*>();
        QVERIFY(seasons_box);
        const testing::MedicinesControls medicines(page.findChild<MedicinesBox*>());
        const testing::SeasonsControls seasons(seasons_box);
        QLabel* seasons_note = testing::control<QLabel>(&page, "seasons_note");
        // No profile is stored yet, so the box is hidden and the note explains why. isHidden() is
        // used because the page isn't shown, and isVisible() would be false in either case.
        QVERIFY(seasons_box->isHidden());
        QVERIFY(seasons_note->text().contains("entire bitch"));
        medicines.name->setText("Carprofen");
        medicines.dose->setText("50 mg twice a day");
        medicines.from->setDate(QDate(2026, 12, 1));
        // The end date was never touched, and that is stored as an empty field meaning "still
        // given", not as today's date.
        QTest::mouseClick(medicines.save, Qt::LeftButton);
        medicines.name->setText("Antibiotic");
        medicines.from->setDate(QDate(2026, 12, 10));
        medicines.to->setDate(QDate(2026, 12, 5));
        QTest::mouseClick(medicines.save, Qt::LeftButton);   // ends before it starts
        // Other messages may have come before, so the last one is looked at: it belongs to the
        // refused save.
        QCOMPARE(ui::shown().last().kind, QStringLiteral("warn"));
        // Only the end date is put right. Name and start are not entered again, so a refused save
        // has to leave the form as it was filled in.
        medicines.to->setDate(QDate(2026, 12, 17));
        QTest::mouseClick(medicines.save, Qt::LeftButton);
        const QList<storage::Record> rows = storage::load_medicines();
        // Two rows and not three: the attempt with the end before the start wrote nothing.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value("to"), QString());
        QCOMPARE(rows[1].value("to"), QStringLiteral("2026-12-17"));
        // The later start comes first although it was saved second. No dose was entered, so the
        // name is followed directly by the dates.
        QCOMPARE(medicines.list->item(0)->text(),
                 QString("Antibiotic, from 10 Dec 2026 to 17 Dec 2026"));
        QCOMPARE(medicines.list->item(1)->text(),
                 QString("Carprofen 50 mg twice a day, from 1 Dec 2026, still given"));

        // Female and not neutered together are what bring the seasons box out; the empty profile
        // before this was not enough.
        storage::Profile p;
        p.set("sex", "Female");
        p.set("neutered", "No");
        storage::save_profile(p);
        // The profile was saved behind the page's back, so the switch between box and note happens
        // on this call.
        page.reload();
        QVERIFY(!seasons_box->isHidden());
        QVERIFY(seasons_note->isHidden());
        seasons.from->setDate(QDate(2026, 11, 20));
        QTest::mouseClick(seasons.save, Qt::LeftButton);
        QCOMPARE(storage::load_seasons().size(), 1);
        // As with the medicines, a season without an end date is kept open and listed as still on.
        QCOMPARE(seasons.list->item(0)->text(), QString("Season from 20 Nov 2026, still on"));
        page.resize(900, 1300);
        page.show();
        testing::save_png(&page, "medicines_and_seasons");
    }
};

// Builds the program around this one class. The .moc line below must stay: without it the signals
// and slots machinery of the class would be missing at link time.
QTEST_MAIN(TestVetRecordsTabs)
#include "test_vet_records_tabs.moc"
