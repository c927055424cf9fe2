// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/reports_page.h"

#include "content/report_texts.h"
#include "core/dates.h"
#include "core/numbers.h"
#include "core/present.h"
#include "core/storage.h"
#include "core/storage/export.h"
#include "render/chart_image.h"
#include "render/report.h"
#include "render/sitter_sheet.h"
#include "widgets/ui.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QLineEdit>
#include <algorithm>

namespace {

QString sorry(const QString& first_line, const std::exception& e)
{
    const auto* se = dynamic_cast<const storage::StorageError*>(&e);
    return first_line + "\n\n" + (se ? se->message() : QString::fromLocal8Bit(e.what()));
}

} // namespace

ReportsPage::ReportsPage(records::Model& model, QWidget* parent) : Page(model, parent)
{
    _build();
    reload();
    // The day of the last visit and the curves to choose from.
    follow({records::Kind::Settings, records::Kind::Readings});
}

void ReportsPage::_build()
{
    QVBoxLayout* column = ui::scroll_page(this);
    column->addWidget(ui::label("Reports", "pageTitle"));
    column->addWidget(ui::label("Make one tidy PDF for the vet — the dog's details, the weight chart, "
                                "a glucose curve, and recent records, all in one document.",
                                "pageDesc", true));

    QVBoxLayout* box = nullptr;
    QFrame* report_card = ui::card("Vet report", &box);
    // One form, so the three choices line up and fit a small window.
    QFormLayout* choices = ui::form(10);
    period_box = new QComboBox;
    period_box->addItem("Since the last visit", int(report_summary::Choice::SinceLastVisit));
    period_box->addItem("The last 2 weeks", int(report_summary::Choice::Weeks2));
    period_box->addItem("The last 4 weeks", int(report_summary::Choice::Weeks4));
    period_box->addItem("The last 12 weeks", int(report_summary::Choice::Weeks12));
    visit_box = ui::date_box(present::today().addDays(-27));
    visit_box->setMaximumDate(present::today());
    visit_box->setAccessibleName("Date of the last visit");
    curve_box = new QComboBox;
    choices->addRow("Period the report covers:", period_box);
    choices->addRow("Last visit:", visit_box);
    choices->addRow("Glucose curve to include:", curve_box);
    QWidget* visit_label = choices->labelForField(visit_box);
    connect(period_box, &QComboBox::currentIndexChanged, this, [this, visit_label] {
        const bool since = period_box->currentData().toInt() == int(report_summary::Choice::SinceLastVisit);
        visit_box->setEnabled(since);
        visit_label->setEnabled(since);
        _show_period_warning();
    });
    // The day of the last visit is the owner's to set: kept as set, and
    // never moved by making a report.
    connect(visit_box, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        ui::guarded(this, ui::Op::Save, [&] { model().set(records::Setting::LastVisit, dates::iso(day)); });
        _show_period_warning();
    });
    box->addLayout(choices);
    period_warning = ui::caution_banner();
    period_warning->setAccessibleName("About the period");
    box->addWidget(period_warning);
    box->addWidget(ui::label("The report opens with a summary of the period — injections, readings, "
                             "curves, urine tests, water, weight, lab results and any change of dose "
                             "— then shows the curve you pick here, the period's other curves and its "
                             "records in full. The day of the last visit stays as you set it until you "
                             "change it.",
                             "fieldHint", true));
    QPushButton* create = ui::button("Create vet report (PDF)…", "cta");
    connect(create, &QPushButton::clicked, this, [this] { _create_report(); });
    box->addLayout(ui::right_row({create}));
    column->addWidget(report_card);

    QVBoxLayout* sitter_box = nullptr;
    QFrame* sitter_card = ui::card("For a pet sitter", &sitter_box);
    sitter_box->addWidget(ui::label("One page in large type for whoever looks after your dog: the "
                                    "insulin and dose exactly as your vet set it, feeding and "
                                    "injection times, the saved meal, and what to do in an "
                                    "emergency, with your vet's number.",
                                    "fieldHint", true));
    QPushButton* sitter_button = ui::button("Create a sitter sheet (PDF)…", "cta");
    connect(sitter_button, &QPushButton::clicked, this, [this] { _create_sitter_sheet(); });
    sitter_box->addLayout(ui::right_row({sitter_button}));
    column->addWidget(sitter_card);

    column->addWidget(_backup_card());
    ui::set_handles({{curve_box, "curve_box"}, {period_box, "period_box"}, {visit_box, "visit_box"},
                     {period_warning, "period_warning"}, {data_folder_box, "data_folder_box"},
                     {open_folder_button, "open_folder_button"}});
    column->addStretch(1);
}

namespace {
// The curve choice: one entry per curve date, newest first, shown as a nice
// date made when first asked for; the date itself is the entry's UserRole.
// Without curves, one entry says so and holds no date.
class CurveChoices : public QAbstractListModel {
public:
    CurveChoices(QStringList dates, QObject* parent)
        : QAbstractListModel(parent), dates_(std::move(dates)), texts_(dates_.size())
    {
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(std::max<qsizetype>(dates_.size(), 1));
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const qsizetype row = index.row();
        if (!index.isValid() || row < 0 || row >= rowCount())
            return {};
        if (role == Qt::UserRole)
            return dates_.isEmpty() ? QString() : dates_.at(row);
        if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole)
            return {};
        if (dates_.isEmpty())
            return QStringLiteral("(no curves recorded yet)");
        QString& text = texts_[row];
        if (text.isNull())
            text = dates::day_month_year(dates_.at(row));
        return text;
    }

private:
    QStringList dates_;
    mutable QStringList texts_;
};
} // namespace

report_summary::Period ReportsPage::chosen_period() const
{
    return report_summary::period_for(report_summary::Choice(period_box->currentData().toInt()),
                                      visit_box->date(), present::today());
}

void ReportsPage::reload()
{
    // The last visit, as the last report made remembered it.
    std::optional<QString> visit;
    ui::guarded(this, ui::Op::Read, [&] { visit = model().settings().stored(records::Setting::LastVisit); });
    {
        // Shown as stored, or four weeks back until the owner sets it.
        const QSignalBlocker quiet(visit_box);
        visit_box->setMaximumDate(present::today());
        const std::optional<QDate> d = visit ? dates::parse_iso(*visit) : std::nullopt;
        visit_box->setDate(d ? *d : present::today().addDays(-27));
    }
    _show_period_warning();
    QStringList curves;
    ui::guarded(this, ui::Op::Read, [&] { curves = model().curve_dates(); });
    // A model of its own replaces the box's (the box deletes the one it
    // had): years of curves are thousands of entries, each made only when
    // shown.
    // Every curve shown as a date ("d MMM yyyy", at most 11 characters) fits
    // in 11 wide letters, so the box need not measure thousands of entries;
    // any other entry is measured as it is.
    const bool all_dates = !curves.isEmpty() && std::all_of(curves.cbegin(), curves.cend(), [](const QString& c) {
        return dates::parse_iso(c).has_value();
    });
    curve_box->setSizeAdjustPolicy(all_dates ? QComboBox::AdjustToMinimumContentsLengthWithIcon
                                             : QComboBox::AdjustToContentsOnFirstShow);
    curve_box->setMinimumContentsLength(all_dates ? 11 : 0);
    // Entries that are all dates are all one line of the same font: the
    // list need not ask thousands of them for their size to lay itself out.
    if (auto* list = qobject_cast<QListView*>(curve_box->view()))
        list->setUniformItemSizes(all_dates);
    curve_box->setModel(new CurveChoices(std::move(curves), curve_box));
    curve_box->setCurrentIndex(0);
}

void ReportsPage::_save_pdf(const PdfTexts& texts, const std::function<void(const QString&)>& write)
{
    const QString path = ui::save_file_name(this, texts.caption, texts.proposed, "PDF document (*.pdf)");
    if (path.isEmpty())
        return;
    try {
        write(path);
    } catch (const std::exception& e) {
        ui::warn(this, "Couldn't save", sorry(texts.failed, e));
        return;
    }
    // Said to be open only when a viewer took it.
    if (open_file && open_file(path)) {
        ui::info(this, texts.saved_title, "The " + texts.what + " has been saved and opened for you to view.");
        return;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (ui::ask_hold_back(this, texts.saved_title,
                          "Saved to " + QDir::toNativeSeparators(path)
                              + "\n\nIt could not be opened here: no program for viewing PDF files "
                                "answered. Open the folder to find it, or copy it to a computer "
                                "that has one.",
                          QStringLiteral("Open folder"), QStringLiteral("OK"))
        && !(open_file && open_file(folder)))
        ui::warn(this, QStringLiteral("Couldn't open the folder"),
                 "The folder couldn't be opened either. The " + texts.what + " is in:\n\n"
                     + QDir::toNativeSeparators(folder));
}

void ReportsPage::_create_report()
{
    QString name;
    if (!ui::guarded(this, ui::Op::Read, [&] { name = chart_image::dog_name(model().profile()); }))
        return;
    const QString curve_date = curve_box->currentData().toString();
    const report_summary::Period period = chosen_period();
    _save_pdf({"Save vet report", reports::report_file_name(name), "Sorry, the report couldn't be saved.",
               "Report saved", "vet report"},
              [&](const QString& path) {
                  reports::write_pdf(path, report_content::assemble(report_content::of(model()), period,
                                                                    curve_date, present::today()));
              });
}

void ReportsPage::_show_period_warning()
{
    ui::set_caution(period_warning, report_texts::short_period_warning(chosen_period()));
}

void ReportsPage::_create_sitter_sheet()
{
    QString name;
    if (!ui::guarded(this, ui::Op::Read, [&] { name = chart_image::dog_name(model().profile()); }))
        return;
    _save_pdf({"Save sitter sheet", sitter::file_name(name), "Sorry, the sitter sheet couldn't be saved.",
               "Sitter sheet saved", "sitter sheet"},
              [this](const QString& path) {
                  sitter::write_pdf(path, {model().profile(), model().diet(), present::today()});
              });
}

QWidget* ReportsPage::_backup_card()
{
    QVBoxLayout* box = nullptr;
    QFrame* card = ui::card("Back up your data", &box);
    box->addWidget(ui::label("Your records are kept in plain files on this computer. Save a backup "
                             "now and then, and keep a copy somewhere safe — a memory stick or your "
                             "cloud drive. Restoring replaces what's in the app with the backup, so "
                             "use it to move to a new computer, or to undo a mistake.",
                             "fieldHint", true));
    // Where the records are (beside the program or in the owner's own folder),
    // and a button that opens the folder with the system's file manager.
    const ui::DataFolderRow folder =
        ui::data_folder_row(box, [this](const QString& path) { return open_file(path); });
    data_folder_box = folder.box;
    open_folder_button = folder.button;
    QPushButton* export_csv = ui::button("Export all records as CSV", "action");
    QPushButton* restore = ui::button("Restore from a backup…", "action");
    QPushButton* save = ui::button("Save a backup…", "cta");
    ui::set_handle(export_csv, "export_csv");
    connect(export_csv, &QPushButton::clicked, this, [this] { _export_csv(); });
    connect(restore, &QPushButton::clicked, this, [this] { _restore_backup(); });
    connect(save, &QPushButton::clicked, this, [this] { _save_backup(); });
    box->addLayout(ui::right_row({restore, save}));
    // Beside the backup, on a row of its own so the card fits a small window.
    box->addLayout(ui::right_row({export_csv}));
    return card;
}

void ReportsPage::_save_backup()
{
    if (storage::backup_files().isEmpty()) {
        ui::info(this, "Nothing to back up", storage::NOTHING_TO_BACK_UP);
        return;
    }
    const QString path = ui::save_file_name(this, "Save a backup", storage::backup_default_name(),
                                            "Backup file (*.zip)");
    if (path.isEmpty())
        return;
    try {
        storage::export_backup(path);
    } catch (const storage::NothingToBackUp&) {
        ui::info(this, "Nothing to back up", storage::NOTHING_TO_BACK_UP);
        return;
    } catch (const std::exception& e) {
        ui::warn(this, "Couldn't save", sorry("Sorry, the backup couldn't be saved.", e));
        return;
    }
    ui::info(this, "Backup saved",
             "Your data has been backed up. Keep the file somewhere safe — a memory stick or a "
             "cloud drive is ideal.");
}

namespace {

QString bullets(const QStringList& names)
{
    QStringList lines;
    for (const QString& name : names)
        lines << QStringLiteral("• %1").arg(name);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void ReportsPage::_export_csv()
{
    if (storage::export_names().isEmpty()) {
        ui::info(this, "Nothing to export",
                 "There’s nothing to export yet: nothing has been saved in the app so far.");
        return;
    }
    const QString folder = ui::folder_name(this, "Export all records as CSV");
    if (folder.isEmpty())
        return;
    const QString shown = QDir::toNativeSeparators(folder);
    const QString refusal = storage::export_refusal(folder);
    if (!refusal.isEmpty()) {
        ui::warn(this, "Choose another folder", refusal);
        return;
    }
    const QStringList clashes = storage::export_clashes(folder);
    if (!clashes.isEmpty()
        && !ui::ask_yes_no(this, "Replace files?",
                           QStringLiteral("These files are already in “%1”:\n%2\n\nReplace them "
                                          "with your records as they are now?")
                               .arg(shown, bullets(clashes))))
        return;
    QStringList written;
    try {
        written = storage::export_records(folder);
    } catch (const storage::ExportStopped& e) {
        QString text = sorry("Sorry, the records couldn’t all be exported.", e);
        text += e.written.isEmpty()
            ? QStringLiteral("\n\nNothing was written.")
            : QStringLiteral("\n\nThese were written in “%1” before it stopped:\n%2")
                  .arg(shown, bullets(e.written));
        ui::warn(this, "Couldn't export", text);
        return;
    } catch (const std::exception& e) {
        ui::warn(this, "Couldn't export",
                 sorry("Sorry, the records couldn’t be exported.", e) + "\n\nNothing was written.");
        return;
    }
    QStringList lines;
    for (const QString& name : written)
        lines << QStringLiteral("%1 (%2)").arg(name, storage::data_file_words(name));
    ui::info(this, "Records exported",
             QStringLiteral("%1 written in “%2”:\n%3\n\nEach is a plain CSV file that any "
                            "spreadsheet opens.")
                 .arg(num::counted(written.size(), QStringLiteral("file")), shown, bullets(lines)));
}

void ReportsPage::_restore_backup()
{
    const QString path = ui::open_file_name(this, "Restore from a backup", QString(), "Backup file (*.zip)");
    if (path.isEmpty())
        return;
    // A backup older than some of the records lacks their files, which the
    // restore then removes: the owner is told which before saying yes.
    QStringList removes;
    try {
        removes = storage::restore_removes(path);
    } catch (const std::exception& e) {
        ui::warn(this, "Couldn't restore", sorry("Sorry, that backup couldn't be restored.", e));
        return;
    }
    QString question = QStringLiteral("This will REPLACE the data currently in the app with the "
                                      "contents of this backup.");
    if (!removes.isEmpty()) {
        QStringList lines;
        for (const QString& name : removes)
            lines << QStringLiteral("• %1 (%2)").arg(storage::data_file_words(name), name);
        question += QStringLiteral("\n\nThe backup doesn’t hold these, so they will be removed:\n")
                    + lines.join(QLatin1Char('\n'));
    }
    question += QStringLiteral("\n\nYour records as they are now are kept first, as a backup in "
                               "the data folder, so you can undo this.\n\nAre you sure you want "
                               "to continue?");
    if (!ui::ask_yes_no(this, "Restore backup?", question))
        return;
    int restored = 0;
    QString kept;
    QStringList joined;
    try {
        restored = storage::restore_backup(path, &kept, &joined);
    } catch (const std::exception& e) {
        ui::warn(this, "Couldn't restore", sorry("Sorry, that backup couldn't be restored.", e));
        return;
    }
    // Every page, the header and Home show the restored records before the
    // owner is told.
    model().replaced_all();
    QString done = QStringLiteral("Restored %1. Every page now shows the restored records.")
                       .arg(num::counted(restored, QStringLiteral("file")));
    if (!kept.isEmpty())
        done += QStringLiteral("\n\nYour records as they were before are kept in “%1” in the "
                               "data folder: restore that file to undo this.")
                    .arg(QFileInfo(kept).fileName());
    if (!joined.isEmpty())
        done += QStringLiteral("\n\nThe backup also held the records of %1 that shared the data "
                               "folder: they were joined into this computer’s own records, so "
                               "nothing in the backup is lost. Their own folders were left as "
                               "they are, since only each computer writes its own.")
                    .arg(num::counted(joined.size(), QStringLiteral("other computer")));
    ui::info(this, "Backup restored", done);
}
