// SPDX-License-Identifier: GPL-3.0-or-later
// The shared page pieces: the handler guard and the look builders.
#include "core/file_names.h"
#include "core/palette.h"
#include "core/storage.h"
#include "render/report.h"
#include "render/fonts.h"
#include "gui_testing.h"
#include "widgets/ui.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QScrollArea>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QtTest>

#include <cmath>

class TestUi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testing::setup_app(); }

    // Root ignores permission bits, so take the data folder's place with a
    // plain file: every write then really fails.
    void first_installed_face_is_named_alone_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("faces");
        const QStringList wanted = {"Segoe UI", "DejaVu Sans", "Arial"};
        QTest::newRow("first installed") << QStringList{"Arial", "Segoe UI", "DejaVu Sans"}
                                         << QStringList{"Segoe UI"};
        QTest::newRow("first missing") << QStringList{"DejaVu Serif", "DejaVu Sans", "Arial"}
                                       << QStringList{"DejaVu Sans"};
        QTest::newRow("letter case") << QStringList{"dejavu sans"} << QStringList{"DejaVu Sans"};
        QTest::newRow("none installed") << QStringList{"DejaVu Serif"}
                                        << (wanted + QStringList{"sans-serif"});
        QTest::newRow("nothing known") << QStringList{} << (wanted + QStringList{"sans-serif"});
    }

    void first_installed_face_is_named_alone()
    {
        QFETCH(QStringList, installed);
        QFETCH(QStringList, faces);
        QCOMPARE(fonts::installed_face({"Segoe UI", "DejaVu Sans", "Arial"}, installed), faces);
    }

    void guard_reports_a_failed_save()
    {
        testing::AppDir dir;
        QFile blocker(dir.data_dir());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
        blocker.close();

        bool saved = false;
        const bool ok = ui::guarded(nullptr, ui::Op::Save, [&] {
            storage::Profile p;
            p.set("name", "Fennick");
            storage::save_profile(p);
            saved = true;
            ui::info(nullptr, "Saved", "Your dog's details have been saved.");
        });
        QVERIFY(!ok);
        QVERIFY(!saved);
        QCOMPARE(ui::shown().size(), 1);
        QCOMPARE(ui::shown().first().kind, QString("warn"));
        const QString text = ui::shown().first().text;
        QVERIFY2(text.startsWith("Sorry, that couldn't be saved.\n\n"), qPrintable(text));
        QVERIFY2(text.contains("dog_profile.csv"), qPrintable(text));
        QVERIFY(QFileInfo(dir.data_dir()).isFile());
    }

    void read_failures_are_reported_once()
    {
        testing::AppDir dir;
        dir.write(storage::READINGS_FILE, "date\r\n\xc3\x28\r\n");
        auto read = [] { return ui::guarded(nullptr, ui::Op::Read, [] { storage::load_readings(); }); };
        QVERIFY(!read());
        QVERIFY(!read());
        QCOMPARE(ui::shown().size(), 1);
        QVERIFY(ui::shown().first().text.startsWith("Sorry, that couldn't be read.\n\n"));
        QVERIFY(ui::shown().first().text.contains("glucose_readings.csv"));
        QVERIFY(ui::guarded(nullptr, ui::Op::Read, [] {}));
    }

    // A file is said to be open only when the desktop's opener took it: an
    // opener that finds no program ("no method available", status 3) is a
    // failure, as is none at all.
    void opener_answer_counts_data()
    {
        QTest::addColumn<QString>("script");  // empty: no opener
        QTest::addColumn<bool>("opened");
        QTest::newRow("handed on") << "exit 0" << true;
        QTest::newRow("no method available")
            << "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3" << false;
        QTest::newRow("viewer still open") << "sleep 5" << true;
    }
    void opener_answer_counts()
    {
        QFETCH(QString, script);
        QFETCH(bool, opened);
        QTemporaryDir bin;
        QFile opener(bin.filePath("xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write(("#!/bin/sh\n" + script + "\n").toUtf8());
        opener.close();
        opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
        const bool result = ui::open_with_system(bin.filePath("report.pdf"));
        qputenv("PATH", path);
        QCOMPARE(result, opened);
    }

    void questions_default_to_no()
    {
        testing::AppDir dir;
        QVERIFY(!ui::ask_yes_no(nullptr, "Clear all?", "Sure?"));
        ui::queue_answer(true);
        QVERIFY(ui::ask_yes_no(nullptr, "Clear all?", "Sure?"));
        QCOMPARE(ui::save_file_name(nullptr, "Save", "x.png", "*.png"), QString());
        ui::queue_file("/tmp/x.png");
        QCOMPARE(ui::save_file_name(nullptr, "Save", "x.png", "*.png"), QString("/tmp/x.png"));
    }

    void proposed_names_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Fennick vet report 2025-03-07" << ".pdf"
                               << "Fennick vet report 2025-03-07.pdf";
        QTest::newRow("quotes") << "Pip \"the pup\" vet report" << ".pdf" << "Pip the pup vet report.pdf";
        QTest::newRow("every forbidden character") << "a/b\\c:d*e?f\"g<h>i|j" << ".png"
                                                   << "a b c d e f g h i j.png";
        QTest::newRow("control characters") << QString("Pip\tthe\npup\x01") << ".png" << "Pip the pup.png";
        QTest::newRow("leading and trailing dots and blanks") << " ..Rex. " << ".zip" << "Rex.zip";
        QTest::newRow("nothing left") << "/:?" << ".pdf" << "Quillaby.pdf";
        QTest::newRow("letters of any script kept") << "Zoë Šárka 小白" << ".pdf" << "Zoë Šárka 小白.pdf";
    }
    void proposed_names()
    {
        QFETCH(QString, stem);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        QCOMPARE(file_names::clean(stem, extension), expected);
    }

    // The names the report proposes go through the same cleaning.
    void report_name_is_usable()
    {
        QCOMPARE(reports::report_file_name("Pip \"the pup\"", QDate(2025, 3, 7)),
                 QString("Pip the pup vet report 2025-03-07.pdf"));
    }

    void chosen_name_gets_its_ending_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("returned");
        QTest::newRow("no ending") << "/tmp/x/report" << "/tmp/x/report.pdf";
        QTest::newRow("own ending kept") << "/tmp/x/report.PDF" << "/tmp/x/report.PDF";
        QTest::newRow("other ending kept") << "/tmp/x/report.txt" << "/tmp/x/report.txt";
        QTest::newRow("a dot inside a name is no ending") << "/tmp/x/Pip. Jr" << "/tmp/x/Pip. Jr.pdf";
        QTest::newRow("cancelled") << "" << "";
    }
    void chosen_name_gets_its_ending()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, returned);
        testing::AppDir dir;
        if (!chosen.isEmpty())
            ui::queue_file(chosen);
        QCOMPARE(ui::save_file_name(nullptr, "Save", "r.pdf", "PDF document (*.pdf)"), returned);
    }

    // Dialogs start in Documents (home without one), then in the folder
    // last chosen in this run; never in the program's own folder.
    void dialogs_start_in_documents_then_last_folder()
    {
        testing::AppDir dir;
        QTemporaryDir home;
        const QByteArray old_home = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        QDir(home.path()).mkpath("Documents");
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(QFileInfo(documents).isDir());

        ui::save_file_name(nullptr, "Save", "r.pdf", "PDF document (*.pdf)");
        ui::open_file_name(nullptr, "Open", QString(), "Backup file (*.zip)");
        QCOMPARE(ui::file_dialog_folders(), (QStringList{documents, documents}));
        QVERIFY(ui::file_dialog_folders()[0] != QCoreApplication::applicationDirPath());

        QDir(dir.path()).mkpath("chosen");
        ui::queue_file(dir.path() + "/chosen/r.pdf");
        ui::save_file_name(nullptr, "Save", "r.pdf", "PDF document (*.pdf)");
        ui::open_file_name(nullptr, "Open", QString(), "Backup file (*.zip)");
        QCOMPARE(ui::file_dialog_folders().last(), dir.path() + "/chosen");
        qputenv("HOME", old_home);
    }

    // The real boxes, as the owner sees them: a name that looks like markup
    // is shown as typed, and a question still defaults to No.
    void real_boxes_show_text_as_typed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("info") << "info";
        QTest::newRow("warn") << "warn";
        QTest::newRow("question") << "question";
        QTest::newRow("two ways") << "two ways";
    }
    void real_boxes_show_text_as_typed()
    {
        QFETCH(QString, kind);
        ui::set_test_mode(false);
        const QString text = QStringLiteral("Remove “<b>Tuna</b> & <i>rice</i>” from your saved foods?");
        QString seen;
        int format = -1;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = box->text();
            format = int(box->textFormat());
            QTest::keyClick(box, Qt::Key_Return);   // the default button
        });
        bool yes = true;
        if (kind == "info")
            ui::info(nullptr, "Title", text);
        else if (kind == "warn")
            ui::warn(nullptr, "Title", text);
        else if (kind == "two ways")
            yes = ui::ask_two_ways(nullptr, "Title", text, "Replace it", "Add to it") != ui::Choice::Cancel;
        else
            yes = ui::ask_yes_no(nullptr, "Title", text);
        ui::set_test_mode(true);
        QCOMPARE(seen, text);
        QCOMPARE(format, int(Qt::PlainText));
        if (kind == "question" || kind == "two ways")
            QVERIFY(!yes);  // Return changes nothing
    }

    void builders_follow_the_look()
    {
        QWidget page;
        QVBoxLayout* column = ui::scroll_page(&page);
        QCOMPARE(page.layout()->contentsMargins(), QMargins(18, 16, 18, 16));
        auto* scroll = page.findChild<QScrollArea*>();
        QVERIFY(scroll);
        QCOMPARE(scroll->objectName(), QString("scroll"));
        QVERIFY(scroll->widgetResizable());
        QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(scroll->widget()->maximumWidth(), 900);
        QCOMPARE(column->spacing(), 14);
        QCOMPARE(column->contentsMargins(), QMargins(0, 0, 0, 0));

        QVBoxLayout* inner = nullptr;
        QFrame* frame = ui::card("About", &inner);
        QCOMPARE(frame->objectName(), QString("card"));
        QCOMPARE(inner->contentsMargins(), QMargins(20, 16, 20, 18));
        QCOMPARE(inner->spacing(), 10);
        auto* heading = qobject_cast<QLabel*>(inner->itemAt(0)->widget());
        QVERIFY(heading);
        QCOMPARE(heading->objectName(), QString("sectionTitle"));
        QCOMPARE(heading->text(), QString("About"));
        delete frame;

        QFormLayout* f = ui::form();
        QVERIFY(f->labelAlignment() & Qt::AlignRight);
        delete f;
    }

    // Small text needs 4.5 : 1; the caution colour carries text on white and
    // white text on its banner.
    void caution_text_reads_on_white()
    {
        const auto luminance = [](const QColor& c) {
            const auto channel = [](double v) {
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF())
                   + 0.0722 * channel(c.blueF());
        };
        const double ratio = (1.0 + 0.05) / (luminance(QColor(palette::AMBER_TEXT)) + 0.05);
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
        // …while still reading as amber, not brown-black.
        QVERIFY(QColor(palette::AMBER_TEXT).red() > 2 * QColor(palette::AMBER_TEXT).blue());
    }

    // A field takes its label's words as its name: no "&" marker, no colon;
    // a name of its own is kept, and a renamed label renames its field.
    void fields_are_named_after_their_labels()
    {
        QWidget page;
        auto* row = new QHBoxLayout(&page);
        auto* target = new QLineEdit;
        auto* meals = new QLineEdit;
        auto* own = new QLineEdit;
        own->setAccessibleName("Walk start");
        QLabel* target_label = ui::label("Daily calorie &target:");
        target_label->setBuddy(target);
        QLabel* meals_label = ui::label("Meals && snacks");
        meals_label->setBuddy(meals);
        QLabel* own_label = ui::label("Walk:");
        own_label->setBuddy(own);
        for (QWidget* w : QList<QWidget*>{target_label, target, meals_label, meals, own_label, own})
            row->addWidget(w);
        ui::name_from_labels(&page);
        QCOMPARE(target->accessibleName(), QString("Daily calorie target"));
        QCOMPARE(meals->accessibleName(), QString("Meals & snacks"));
        QCOMPARE(own->accessibleName(), QString("Walk start"));
        target_label->setText("Feed / injection time");
        ui::name_from_labels(&page);
        QCOMPARE(target->accessibleName(), QString("Feed / injection time"));
    }

    // The pop-up list of a narrow drop-down is as wide as its longest entry.
    void popup_fits_the_longest_entry()
    {
        QComboBox box;
        box.setMaximumWidth(300);
        const QString longest = "Country Dog Premium Adult 1+ Hypoallergenic Lamb & Rice with "
                                "Extra Vegetables";
        box.addItems({"Short", longest, "Medium length entry"});
        ui::fit_popup(&box);
        const int needed = QFontMetrics(box.view()->font()).horizontalAdvance(longest);
        QVERIFY(box.view()->minimumWidth() > needed);
        QCOMPARE(box.view()->textElideMode(), Qt::ElideNone);
    }

    // A fitted drop-down measures its entries when it opens, so a list filled
    // again after it was first opened still shows its new longest entry whole.
    void fitted_popup_follows_a_refilled_list()
    {
        QWidget window;
        QComboBox* box = ui::fitted_combo();
        box->setParent(&window);
        box->setMaximumWidth(300);
        box->addItems({"Short", "Medium length entry"});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        const QFontMetrics metrics(box->view()->font());
        QVERIFY(box->view()->minimumWidth() > metrics.horizontalAdvance("Medium length entry"));
        box->hidePopup();

        const QString longest = "Country Dog Premium Adult 1+ Hypoallergenic Lamb & Rice with "
                                "Extra Vegetables";
        box->clear();
        box->addItems({"Short", longest});
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        QVERIFY(box->view()->minimumWidth() > metrics.horizontalAdvance(longest));
        QCOMPARE(box->view()->textElideMode(), Qt::ElideNone);
        box->hidePopup();
    }

    void date_box_shows_english_months()
    {
        std::unique_ptr<QDateEdit> box(ui::date_box(QDate(2025, 9, 7)));
        QCOMPARE(box->findChild<QLineEdit*>()->text(), QString("7 Sep 2025"));
        QVERIFY(box->calendarPopup());
        QCOMPARE(box->calendarWidget()->firstDayOfWeek(), Qt::Monday);
    }
};

QTEST_MAIN(TestUi)
#include "test_ui.moc"
