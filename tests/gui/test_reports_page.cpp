// SPDX-License-Identifier: GPL-3.0-or-later
// The Reports page as an owner uses it: the curve choice, the buttons that
// save the vet report and the sitter sheet (save dialog, file, viewer,
// message), both made from the records model, the backup card and the
// page's layout.

#include "core/dates.h"
#include "core/records/model.h"
#include "core/storage.h"
#include "core/storage/file_stamp.h"
#include "core/storage/row_files.h"
#include "core/sync/computer.h"
#include "pages/reports_page.h"
#include "gui_testing.h"
#include "widgets/ui.h"
#include "../render/report_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QDateEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using report_fixture::fill_fixture;

namespace {

QPushButton* button(QWidget& page, const QString& text)
{
    for (QPushButton* b : page.findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

QString pdf_text(const QString& pdf)
{
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    text.waitForFinished(20000);
    return QString::fromUtf8(text.readAllStandardOutput()).simplified();
}

void write_all_bytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

namespace {

// The Reports page's controls, by the handles the page gives them.
struct ReportsControls {
    explicit ReportsControls(const QWidget* page) : page_(page) {}

private:
    const QWidget* page_;

public:
    QComboBox* curve_box = testing::control<QComboBox>(page_, "curve_box");
    QComboBox* period_box = testing::control<QComboBox>(page_, "period_box");
    QDateEdit* visit_box = testing::control<QDateEdit>(page_, "visit_box");
    QLabel* period_warning = testing::control<QLabel>(page_, "period_warning");
    QLineEdit* data_folder_box = testing::control<QLineEdit>(page_, "data_folder_box");
    QPushButton* open_folder_button = testing::control<QPushButton>(page_, "open_folder_button");
};

} // namespace

class TestReportsPage : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::AppDir> folder;

private slots:
    void initTestCase() { testing::setup_app(); }
    void init()
    {
        folder = std::make_unique<testing::AppDir>();
        ui::shown().clear();
    }
    void cleanup() { folder.reset(); }

    // ---- the curve choice ------------------------------------------------------
    void curve_choice()
    {
        ReportsPage page(testing::model());
        const ReportsControls c(&page);
        QCOMPARE(c.curve_box->count(), 1);
        QCOMPARE(c.curve_box->currentText(), QStringLiteral("(no curves recorded yet)"));
        QCOMPARE(c.curve_box->currentData().toString(), QString());

        for (const char* day : {"2025-01-20", "2025-03-07", "2024-12-31", "2025-03-07"})
            storage::add_reading(day, "08:00", 7.0, "mmol/L", "Curve", "", day);
        storage::add_reading("2025-04-01", "08:00", 7.0, "mmol/L", "Random");
        page.reload();
        QStringList texts, data;
        for (int i = 0; i < c.curve_box->count(); ++i) {
            texts << c.curve_box->itemText(i);
            data << c.curve_box->itemData(i).toString();
        }
        QCOMPARE(texts, (QStringList{"7 Mar 2025", "20 Jan 2025", "31 Dec 2024"}));
        QCOMPARE(data, (QStringList{"2025-03-07", "2025-01-20", "2024-12-31"}));
        QCOMPARE(c.curve_box->currentIndex(), 0);

        c.curve_box->setCurrentIndex(2);
        page.reload();   // coming back to the page picks the newest again
        QCOMPARE(c.curve_box->currentData().toString(), QStringLiteral("2025-03-07"));
    }

    // The curve choice is never narrower than its widest entry, whether it
    // holds only dates (not measured one by one) or a hand-typed curve name.
    void curve_choice_fits_its_entries_data()
    {
        QTest::addColumn<QStringList>("curves");
        QTest::newRow("dates") << QStringList{"2025-09-30", "2025-05-21", "2024-12-31"};
        QTest::newRow("a typed name") << QStringList{"2025-09-30", "Sunday's long curve at the vet's"};
    }
    void curve_choice_fits_its_entries()
    {
        QFETCH(QStringList, curves);
        for (const QString& c : curves)
            storage::add_reading("2025-01-01", "08:00", 7.0, "mmol/L", "Curve", "", c);
        // Without the style sheet's least width, which is wider than any date;
        // the box that measures every entry sits on the same page.
        ReportsPage page(testing::model());
        const ReportsControls c(&page);
        page.setStyleSheet(QStringLiteral("QComboBox { min-width: 0px; }"));
        QComboBox& measured = *new QComboBox(&page);
        measured.setSizeAdjustPolicy(QComboBox::AdjustToContents);
        for (int i = 0; i < c.curve_box->count(); ++i)
            measured.addItem(c.curve_box->itemText(i));
        QCOMPARE(measured.count(), curves.size());
        QVERIFY2(c.curve_box->sizeHint().width() >= measured.sizeHint().width(),
                 qPrintable(QStringLiteral("%1 < %2").arg(c.curve_box->sizeHint().width())
                                .arg(measured.sizeHint().width())));
        QVERIFY(c.curve_box->minimumSizeHint().width() >= measured.minimumSizeHint().width());
    }

    // ---- the two documents ------------------------------------------------------
    // The whole button, for both documents of the page: save dialog, file,
    // viewer, message. The message says the file was opened only when a
    // viewer really started.
    void create_report_flow_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("proposed");  // after "Fennick "
        QTest::addColumn<QString>("target");    // "" cancels; relative to the test folder
        QTest::addColumn<bool>("viewer");       // whether a viewer starts
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text_start");
        QTest::addColumn<QString>("written");   // the file written, "" for none
        const struct {
            const char* tag;
            QString button, caption, proposed, saved_title, what, failed;
        } docs[] = {
            {"vet report", "Create vet report (PDF)…", "Save vet report", "vet report ", "Report saved",
             "vet report", "Sorry, the report couldn't be saved.\n\n"},
            {"sitter sheet", "Create a sitter sheet (PDF)…", "Save sitter sheet", "sitter sheet ",
             "Sitter sheet saved", "sitter sheet", "Sorry, the sitter sheet couldn't be saved.\n\n"},
        };
        for (const auto& d : docs) {
            auto row = [&](const char* what) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(d.tag, what)))
                       << d.button << d.caption << d.proposed;
            };
            const QString opened = "The " + d.what + " has been saved and opened for you to view.";
            row("saved") << "report.pdf" << true << "info" << d.saved_title << opened << "report.pdf";
            row("saved, no viewer") << "report.pdf" << false << "question" << d.saved_title << "Saved to "
                                    << "report.pdf";
            row("name without ending gets .pdf")
                << "report" << true << "info" << d.saved_title << opened << "report.pdf";
            row("cancelled") << "" << true << "" << "" << "" << "";
            row("folder missing") << "no/such/folder/report.pdf" << true << "warn" << "Couldn't save"
                                  << d.failed << "";
            row("folder is a file") << "a-file/report.pdf" << true << "warn" << "Couldn't save" << d.failed
                                    << "";
        }
    }
    void create_report_flow()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(QString, proposed);
        QFETCH(QString, target);
        QFETCH(bool, viewer);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, text_start);
        QFETCH(QString, written);
        fill_fixture();
        QFile(folder->path() + "/a-file").open(QIODevice::WriteOnly);
        ReportsPage page(testing::model());
        QStringList opened;
        page.open_file = [&](const QString& path) {
            opened << path;
            return viewer;
        };
        if (!target.isEmpty())
            ui::queue_file(folder->path() + "/" + target);

        ::button(page, button)->click();

        QCOMPARE(ui::file_dialogs().size(), 1);
        QCOMPARE(ui::file_dialogs()[0].title, caption);
        QCOMPARE(ui::file_dialogs()[0].text,
                 "Fennick " + proposed + dates::iso(QDate::currentDate()) + ".pdf\n\nPDF document (*.pdf)");
        ui::file_dialogs().clear();
        const QString path = written.isEmpty() ? QString() : folder->path() + "/" + written;
        if (kind.isEmpty()) {
            QVERIFY(ui::shown().isEmpty());
        } else {
            QCOMPARE(ui::shown().size(), 1);
            QCOMPARE(ui::shown()[0].kind, kind);
            QCOMPARE(ui::shown()[0].title, title);
            const QString text = ui::shown()[0].text;
            QVERIFY2(text.startsWith(text_start), qPrintable(text));
            if (kind == "warn")
                QVERIFY(text.size() > text_start.size());   // the reason follows
            if (!viewer) {
                QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
                QVERIFY2(text.contains("could not be opened"), qPrintable(text));
                QVERIFY(!text.contains("opened for you"));
            }
        }
        QCOMPARE(opened, path.isEmpty() ? QStringList() : QStringList{path});
        if (!path.isEmpty())
            QVERIFY(QFile::exists(path));
        QVERIFY(!QFile::exists(folder->path() + "/report"));
        QVERIFY(QDir(folder->path()).entryList({"*.tmp"}, QDir::Files).isEmpty());
    }

    void made_from_the_model_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("vet report") << "Create vet report (PDF)…";
        QTest::newRow("sitter sheet") << "Create a sitter sheet (PDF)…";
    }

    // A change saved through the model from elsewhere is in the next PDF,
    // which reads no file the model holds: only the period's rows are read.
    void made_from_the_model()
    {
        QFETCH(QString, button);
        fill_fixture();
        // Settled files, as a day's records are (one changed within the last
        // second is read again on each request).
        for (const QString& name : folder->entries()) {
            QFile f(storage::data_path(name));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        ReportsPage page(testing::model());
        page.open_file = [](const QString&) { return true; };
        ui::queue_file(folder->path() + "/first.pdf");
        ::button(page, button)->click();
        QVERIFY(pdf_text(folder->path() + "/first.pdf").contains("01632 960000"));

        storage::Profile p = testing::model().profile();
        p.set("vet_phone", "01632 960999");
        testing::model().save_profile(p);
        storage::_forget_kept_rows();
        storage::_reset_read_counts();
        ui::queue_file(folder->path() + "/next.pdf");
        ::button(page, button)->click();
        const QString next = pdf_text(folder->path() + "/next.pdf");
        QVERIFY2(next.contains("01632 960999") && !next.contains("01632 960000"), qPrintable(next));
        const QStringList period_files = {storage::READINGS_FILE, storage::EXERCISE_FILE, storage::OBS_FILE};
        for (const QString& file : storage::known_files())
            if (!period_files.contains(file))
                QVERIFY2(storage::_read_count(file) == 0, qPrintable(file));
    }

    // Without a viewer the owner may open the folder instead; a folder that
    // can't be opened either is said, with where it is.
    void no_viewer_opens_the_folder_data()
    {
        QTest::addColumn<bool>("folder_opens");
        QTest::newRow("folder opens") << true;
        QTest::newRow("folder doesn't open") << false;
    }
    void no_viewer_opens_the_folder()
    {
        QFETCH(bool, folder_opens);
        fill_fixture();
        ReportsPage page(testing::model());
        QStringList opened;
        page.open_file = [&](const QString& path) {
            opened << path;
            return folder_opens && QFileInfo(path).isDir();
        };
        const QString pdf = folder->path() + "/report.pdf";
        ui::queue_file(pdf);
        ui::queue_answer(true);  // "Open folder"
        ::button(page, "Create a sitter sheet (PDF)…")->click();
        QCOMPARE(opened, (QStringList{pdf, folder->path()}));
        QCOMPARE(ui::shown().size(), folder_opens ? 1 : 2);
        QCOMPARE(ui::shown()[0].text.section('\n', 0, 0), "Saved to " + QDir::toNativeSeparators(pdf));
        if (!folder_opens)
            QVERIFY(ui::shown()[1].text.endsWith(QDir::toNativeSeparators(folder->path())));
    }

    // The period: "Since the last visit" from the day the owner set (four
    // weeks back until then), or the last 2, 4 or 12 weeks; making a report
    // leaves the visit's day as it was, and the report covers the chosen
    // days. A period under a week is warned of on the page and in the report.
    void period_choice()
    {
        fill_fixture();
        const QDate today = QDate::currentDate();
        {
            ReportsPage first(testing::model());
            const ReportsControls c_first(&first);
            first.reload();
            QCOMPARE(c_first.visit_box->date(), today.addDays(-27));
            QCOMPARE(first.chosen_period().days(), 28);
            QVERIFY(c_first.period_warning->isHidden());
            QVERIFY(!storage::get_setting("report_last_visit"));
        }
        storage::set_setting("report_last_visit", dates::iso(today.addDays(-40)));
        ReportsPage page(testing::model());
        const ReportsControls c(&page);
        page.reload();
        QCOMPARE(c.period_box->currentText(), QStringLiteral("Since the last visit"));
        QCOMPARE(c.visit_box->date(), today.addDays(-40));
        QVERIFY(c.visit_box->isEnabled());
        QCOMPARE(page.chosen_period().from, today.addDays(-40));
        QCOMPARE(page.chosen_period().days(), 41);
        c.visit_box->setDate(today.addDays(-10));
        QCOMPARE(page.chosen_period().days(), 11);
        c.period_box->setCurrentIndex(3);
        QCOMPARE(c.period_box->currentText(), QStringLiteral("The last 12 weeks"));
        QVERIFY(!c.visit_box->isEnabled());
        QCOMPARE(page.chosen_period().days(), 84);

        c.period_box->setCurrentIndex(1);
        page.open_file = [](const QString&) { return true; };
        ui::queue_file(folder->path() + "/two.pdf");
        ::button(page, "Create vet report (PDF)…")->click();
        QVERIFY(QFile::exists(folder->path() + "/two.pdf"));
        // The day the owner set is kept; the report moved nothing.
        QCOMPARE(storage::get_setting("report_last_visit").value_or(QString()), dates::iso(today.addDays(-10)));
        const QString two = pdf_text(folder->path() + "/two.pdf");
        QVERIFY(two.contains("(14 days)"));
        QVERIFY(!two.contains("too short"));
        page.reload();
        QCOMPARE(c.visit_box->date(), today.addDays(-10));

        // A visit yesterday: two days, warned of on the page and in the report.
        c.period_box->setCurrentIndex(0);
        c.visit_box->setDate(today.addDays(-1));
        QVERIFY(!c.period_warning->isHidden());
        QVERIFY(c.period_warning->text().startsWith("This report covers only 2 days ("));
        page.resize(900, 700);
        page.show();
        testing::save_png(&page, "reports_short_period");
        ui::queue_file(folder->path() + "/short.pdf");
        ::button(page, "Create vet report (PDF)…")->click();
        const QString short_one = pdf_text(folder->path() + "/short.pdf");
        QVERIFY2(short_one.contains("This report covers only 2 days (") && short_one.contains("(2 days)"),
                 qPrintable(short_one));
        c.visit_box->setDate(today);
        QVERIFY(c.period_warning->text().startsWith("This report covers only 1 day ("));
        QCOMPARE(storage::get_setting("report_last_visit").value_or(QString()), dates::iso(today));
    }

    // ---- the backup card --------------------------------------------------------
    // The backup card says which folder holds the records and opens it.
    void backup_card_shows_and_opens_the_folder()
    {
        const testing::AppDir& dir = *folder;
        ReportsPage page(testing::model());
        const ReportsControls c(&page);
        QStringList opened;
        page.open_file = [&](const QString& path) { opened << path; return true; };

        QVERIFY(c.data_folder_box && c.open_folder_button);
        QCOMPARE(c.data_folder_box->text(), QDir::toNativeSeparators(dir.data_dir()));
        QVERIFY(c.data_folder_box->isReadOnly());
        QVERIFY(!c.data_folder_box->accessibleName().isEmpty());

        QTest::mouseClick(c.open_folder_button, Qt::LeftButton);
        QCOMPARE(opened, QStringList{dir.data_dir()});
        QVERIFY(QFileInfo(dir.data_dir()).isDir());
        page.resize(960, 760);
        testing::save_png(&page, "reports_page_data_folder");
    }

    void backup_card()
    {
        folder->write(storage::PROFILE_FILE, "name,Fennick\r\n");
        folder->write(storage::WEIGHT_FILE, "date,weight_kg\r\n2025-03-01,21.0\r\n");
        ReportsPage page(testing::model());
        QPushButton* save = button(page, "Save a backup…");
        QPushButton* restore = button(page, "Restore from a backup…");
        QVERIFY(save && restore);
        QCOMPARE(save->objectName(), QStringLiteral("cta"));
        QCOMPARE(restore->objectName(), QStringLiteral("action"));
        const QString zip = folder->path() + "/backup.zip";
        auto last = [] { return ui::shown().isEmpty() ? ui::Shown() : ui::shown().last(); };

        save->click();   // cancelled: nothing
        QVERIFY(ui::shown().isEmpty());
        QCOMPARE(ui::file_dialogs().last().title, QStringLiteral("Save a backup"));
        QCOMPARE(ui::file_dialogs().last().text,
                 "Quillaby backup " + dates::iso(QDate::currentDate()) + ".zip\n\nBackup file (*.zip)");
        ui::queue_file(folder->path() + "/missing/backup.zip");
        save->click();
        QCOMPARE(last().kind, QStringLiteral("warn"));
        QCOMPARE(last().title, QStringLiteral("Couldn't save"));
        QVERIFY(last().text.startsWith("Sorry, the backup couldn't be saved.\n\n"));
        ui::queue_file(zip);
        save->click();
        QCOMPARE(last().title, QStringLiteral("Backup saved"));
        QCOMPARE(last().text, QStringLiteral("Your data has been backed up. Keep the file somewhere safe "
                                             "— a memory stick or a cloud drive is ideal."));

        folder->write(storage::PROFILE_FILE, "name,Changed\r\n");
        // Saved after the backup: the restore will remove it, and says so.
        folder->write(storage::INJECTIONS_FILE, "date,time,slot,units,outcome,by,note\r\n");
        ui::shown().clear();
        restore->click();   // cancelled at the file dialog
        QVERIFY(ui::shown().isEmpty());
        QCOMPARE(ui::file_dialogs().last().kind, QStringLiteral("open"));
        QCOMPARE(ui::file_dialogs().last().title, QStringLiteral("Restore from a backup"));
        QCOMPARE(ui::file_dialogs().last().text, QStringLiteral("\n\nBackup file (*.zip)"));
        ui::queue_file(zip);
        ui::queue_answer(false);
        restore->click();
        QCOMPARE(ui::shown().size(), 1);
        QCOMPARE(last().kind, QStringLiteral("question"));
        QCOMPARE(last().title, QStringLiteral("Restore backup?"));
        QCOMPARE(last().text, QStringLiteral("This will REPLACE the data currently in the app with the "
                                             "contents of this backup.\n\nThe backup doesn’t hold "
                                             "these, so they will be removed:\n• the injection log "
                                             "(injections.csv)\n\nYour records as they are now are "
                                             "kept first, as a backup in the data folder, so you can "
                                             "undo this.\n\nAre you sure you want to continue?"));
        QCOMPARE(folder->read(storage::PROFILE_FILE), QByteArray("name,Changed\r\n"));

        ui::queue_file(zip);
        ui::queue_answer(true);
        restore->click();
        QCOMPARE(last().title, QStringLiteral("Backup restored"));
        const QString kept = "before-restore-" + dates::iso(QDate::currentDate()) + ".zip";
        QCOMPARE(last().text, "Restored 2 files. Every page now shows the restored records.\n\nYour "
                              "records as they were before are kept in “" + kept + "” in the data "
                              "folder: restore that file to undo this.");
        QCOMPARE(folder->read(storage::PROFILE_FILE), QByteArray("name,Fennick\r\n"));
        QVERIFY(!folder->exists(storage::INJECTIONS_FILE));
        QVERIFY(folder->exists(kept));

        // A damaged backup is refused before the question.
        write_all_bytes(folder->path() + "/damaged.zip", "not a zip");
        ui::shown().clear();
        ui::queue_file(folder->path() + "/damaged.zip");
        restore->click();
        QCOMPARE(ui::shown().size(), 1);
        QCOMPARE(last().title, QStringLiteral("Couldn't restore"));
        QVERIFY(last().text.startsWith("Sorry, that backup couldn't be restored.\n\n"));

        // Nothing saved yet: no file dialog, no archive over an earlier backup.
        QDir(storage::data_dir()).removeRecursively();
        const qsizetype dialogs = ui::file_dialogs().size();
        save->click();
        QCOMPARE(last().kind, QStringLiteral("info"));
        QCOMPARE(last().title, QStringLiteral("Nothing to back up"));
        QCOMPARE(last().text, QStringLiteral("There's nothing to back up yet: nothing has been "
                                             "saved in the app so far."));
        QCOMPARE(ui::file_dialogs().size(), dialogs);
    }

    // A backup holding another computer's folder: its rows are joined into
    // this computer's own records, and the restore's message says so.
    void restore_tells_of_other_computers()
    {
        QTemporaryDir settings;
        shared_care::set_settings_dir_for_tests(settings.path());
        const QString other = "0000000000000001";
        const QString other_file = storage::data_dir() + "/computers/" + other + "/" + storage::INJECTIONS_FILE;
        QVERIFY(QDir().mkpath(QFileInfo(other_file).absolutePath()));
        write_all_bytes(other_file, "date,time,slot,units,outcome,by,note\r\n2027-01-04,07:31,morning,4,given,Jo,\r\n");
        folder->write(storage::PROFILE_FILE, "name,Pip\r\n");
        const QString zip = folder->path() + "/shared.zip";
        storage::export_backup(zip);

        ReportsPage page(testing::model());
        ui::queue_file(zip);
        ui::queue_answer(true);
        button(page, "Restore from a backup…")->click();
        const QString text = ui::shown().last().text;
        shared_care::set_settings_dir_for_tests(QString());
        QCOMPARE(ui::shown().last().title, QStringLiteral("Backup restored"));
        QVERIFY2(text.startsWith("Restored 2 files."), qPrintable(text));
        QVERIFY2(text.endsWith("\n\nThe backup also held the records of 1 other computer that shared the "
                               "data folder: they were joined into this computer’s own records, so "
                               "nothing in the backup is lost. Their own folders were left as they "
                               "are, since only each computer writes its own."),
                 qPrintable(text));
    }

    // "Export all records as CSV": a folder asked for, the data folder
    // refused, files already there asked about once, what was written and
    // where said, and a write that stops part way told plainly.
    void export_csv()
    {
        ReportsPage page(testing::model());
        QPushButton* export_csv = testing::control<QPushButton>(&page, "export_csv");
        QCOMPARE(export_csv->text(), QStringLiteral("Export all records as CSV"));
        auto last = [] { return ui::shown().isEmpty() ? ui::Shown() : ui::shown().last(); };

        // Nothing saved yet: no dialog.
        export_csv->click();
        QCOMPARE(last().title, QStringLiteral("Nothing to export"));
        QVERIFY(ui::file_dialogs().isEmpty());

        folder->write(storage::PROFILE_FILE, "name,Pip\r\n");
        folder->write(storage::INJECTIONS_FILE,
                      "date,time,slot,units,outcome,by,note,record_id,clock,computer\r\n"
                      "2027-01-04,07:31,morning,4,given,Sam,,a1b2c3d4e5f60718,"
                      "001736105652123-0000-3f9c0a17d2b44e61,3f9c0a17d2b44e61\r\n");
        ui::shown().clear();
        export_csv->click();   // cancelled
        QVERIFY(ui::shown().isEmpty());
        QCOMPARE(ui::file_dialogs().last().kind, QStringLiteral("folder"));
        QCOMPARE(ui::file_dialogs().last().title, QStringLiteral("Export all records as CSV"));

        const QStringList data_before = folder->entries();
        ui::queue_file(storage::data_dir());
        export_csv->click();
        QCOMPARE(last().kind, QStringLiteral("warn"));
        QCOMPARE(last().title, QStringLiteral("Choose another folder"));
        QVERIFY(last().text.contains("data folder"));
        QCOMPARE(folder->entries(), data_before);

        const QString out = folder->path() + "/export";
        QVERIFY(QDir().mkpath(out));
        write_all_bytes(out + "/" + storage::PROFILE_FILE, "old");
        const QString shown_out = QDir::toNativeSeparators(out);
        ui::shown().clear();
        ui::queue_file(out);
        ui::queue_answer(false);
        export_csv->click();
        QCOMPARE(ui::shown().size(), 1);
        QCOMPARE(last().title, QStringLiteral("Replace files?"));
        QCOMPARE(last().text, "These files are already in “" + shown_out
                                  + "”:\n• dog_profile.csv\n\nReplace them with your records as they are now?");
        QVERIFY(!QFile::exists(out + "/" + storage::INJECTIONS_FILE));

        ui::shown().clear();
        ui::queue_file(out);
        ui::queue_answer(true);
        export_csv->click();
        QCOMPARE(ui::shown().size(), 2);
        QCOMPARE(last().kind, QStringLiteral("info"));
        QCOMPARE(last().title, QStringLiteral("Records exported"));
        QCOMPARE(last().text, "2 files written in “" + shown_out
                                  + "”:\n• dog_profile.csv (the dog’s profile)\n• injections.csv (the "
                                    "injection log)\n\nEach is a plain CSV file that any spreadsheet opens.");
        QFile log(out + "/" + storage::INJECTIONS_FILE);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll(), QByteArray("date,time,slot,units,outcome,by,note\r\n"
                                           "2027-01-04,07:31,morning,4,given,Sam,\r\n"));

        // The injection log can't be written: the profile was, and the owner
        // is told which.
        const QString stuck = folder->path() + "/stuck";
        QVERIFY(QDir().mkpath(stuck + "/" + storage::INJECTIONS_FILE + "/inside"));
        ui::shown().clear();
        ui::queue_file(stuck);
        ui::queue_answer(true);
        export_csv->click();
        QCOMPARE(last().kind, QStringLiteral("warn"));
        QCOMPARE(last().title, QStringLiteral("Couldn't export"));
        QVERIFY2(last().text.startsWith("Sorry, the records couldn’t all be exported.\n\n"), qPrintable(last().text));
        QVERIFY2(last().text.endsWith("These were written in “" + QDir::toNativeSeparators(stuck)
                                      + "” before it stopped:\n• dog_profile.csv"),
                 qPrintable(last().text));
        page.resize(1024 - 196, 1000);   // the narrowest window, less the sidebar
        testing::save_png(&page, "reports_page_export");
    }

    // The page as the owner sees it.
    void page_layout()
    {
        fill_fixture();
        ReportsPage page(testing::model());
        const ReportsControls c(&page);
        page.resize(940, 760);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QString png = testing::save_png(&page, "reports_page");
        QVERIFY(QFile::exists(png));

        QLabel* title = page.findChild<QLabel*>("pageTitle");
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Reports"));
        QStringList headings;
        for (QLabel* l : page.findChildren<QLabel*>("sectionTitle"))
            headings << l->text();
        QCOMPARE(headings, (QStringList{"Vet report", "For a pet sitter", "Back up your data"}));
        QCOMPARE(page.findChildren<QFrame*>("card").size(), 3);
        // Every main action sits at the right end of its card.
        for (QPushButton* b : page.findChildren<QPushButton*>("cta")) {
            QWidget* card = b->parentWidget();
            QVERIFY(card->objectName() == "card");
            QCOMPARE(b->geometry().right(), card->contentsRect().right() - 20);
        }
        QCOMPARE(c.curve_box->currentText(), QStringLiteral("7 Mar 2025"));
    }
};

QTEST_MAIN(TestReportsPage)
#include "test_reports_page.moc"
