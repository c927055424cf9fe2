// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Reports page: the choice of curve for the vet report, the buttons that
// save the vet report and the sitter sheet as PDF (both written by the
// rendering layer, render/report.h and render/sitter_sheet.h), and the
// backup card.

#include "core/report_summary.h"
#include "pages/page.h"
#include "widgets/ui.h"

#include <QString>
#include <QWidget>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class ReportsPage : public Page {
    Q_OBJECT
public:
    explicit ReportsPage(records::Model& model, QWidget* parent = nullptr);

    // Rebuilds the curve choice, newest curve first and selected.
    void reload() override;

    // The days the report will cover, as the choice stands.
    report_summary::Period chosen_period() const;
    // What opens a saved report or the data folder; false when no viewer
    // could be started. Tests put their own here.
    std::function<bool(const QString&)> open_file = &ui::open_with_system;

private:
    // Asks for a file and writes the vet report with the chosen curve there.
    void _create_report();
    // Asks for a file and writes the sitter sheet there.
    void _create_sitter_sheet();

    QWidget* _backup_card();
    void _save_backup();
    void _show_period_warning();
    void _restore_backup();
    // Asks for a folder and writes every record file there as plain CSV.
    void _export_csv();

    QComboBox* curve_box = nullptr;
    // Which period the report covers ("Since the last visit", the last 2, 4
    // or 12 weeks), and the day of the last visit, as the owner last set it
    // (four weeks back until then).
    QComboBox* period_box = nullptr;
    QDateEdit* visit_box = nullptr;
    // Under the choices: the warning for a period shorter than a week.
    QLabel* period_warning = nullptr;
    // The backup card's data folder line and its "Open data folder" button.
    QLineEdit* data_folder_box = nullptr;
    QPushButton* open_folder_button = nullptr;

    void _build();
    // What one PDF of this page is called in its dialog and messages.
    struct PdfTexts {
        QString caption;       // "Save vet report"
        QString proposed;      // the file name offered
        QString failed;        // "Sorry, the report couldn't be saved."
        QString saved_title;   // "Report saved"
        QString what;          // "vet report", as the saved message names it
    };
    // Asks for the file, writes it with `write`, opens it and says whether it
    // could be opened; a failure is reported and nothing is opened.
    void _save_pdf(const PdfTexts& texts, const std::function<void(const QString&)>& write);
};
