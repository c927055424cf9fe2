// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/monitoring_spot_tab.h"
#include "pages/monitoring_parts.h"

#include "core/dates.h"
#include "core/glucose.h"
#include "core/records/model.h"
#include "core/present.h"
#include "widgets/inputs.h"
#include "widgets/ui.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using storage::Record;

// Logs one glucose reading from a small form and lists recent ones below it, writing through the
// save function the page hands over. Adding and removing both end in readings_changed, on which
// the page reads the records again and passes fresh rows to show_rows. The list and rows_ are
// refilled together, so a list index also finds the stored row to delete. set_unit has to run
// before a reading is logged, because unit_ starts empty and is stored with the reading.
SpotCheckTab::SpotCheckTab(const monitoring::Records& records, QWidget* parent)
    : QWidget(parent), records_(records)
{
    QVBoxLayout* col = ui::scroll_page(this, QMargins(2, 12, 2, 12), 14);
    col->addWidget(ui::label(QStringLiteral("Spot check"), QStringLiteral("pageTitle")));
    col->addWidget(
        ui::label(QStringLiteral("A single glucose reading on its own."), QStringLiteral("pageDesc")));

    QVBoxLayout* log = nullptr;
    col->addWidget(ui::card(QStringLiteral("Log a spot check"), &log));
    date_ = monitoring::date_box();
    time_ = new EasyTime;
    value_ = new EasySpin;
    context_ = new QComboBox;
    context_->addItems(glucose::CONTEXTS);
    note_ = new QLineEdit;
    note_->setPlaceholderText(QStringLiteral("Optional"));
    QFormLayout* form = ui::form(10);
    form->addRow(QStringLiteral("Date"), date_);
    form->addRow(QStringLiteral("Time"), time_);
    form->addRow(QStringLiteral("Reading"), value_);
    form->addRow(QStringLiteral("When"), context_);
    form->addRow(QStringLiteral("Note"), note_);
    log->addLayout(form);
    log_ = ui::button(QStringLiteral("Log spot check"), QStringLiteral("cta"));
    log->addLayout(ui::right_row({log_}));
    alert_ = ui::caution_banner();
    alert_->setAccessibleName(QStringLiteral("About this reading"));
    log->addWidget(alert_);

    QVBoxLayout* recent = nullptr;
    col->addWidget(ui::card(QStringLiteral("Recent spot checks"), &recent));
    list_ = new QListWidget;
    list_->setMinimumHeight(170);
    list_->setAccessibleName(QStringLiteral("Recent spot checks"));
    recent->addWidget(list_);
    remove_ = ui::button(QStringLiteral("Remove selected"), QStringLiteral("danger"));
    recent->addLayout(ui::right_row({remove_}));
    col->addStretch(1);

    ui::set_handles({{date_, "spot_date"}, {time_, "spot_time"}, {value_, "spot_value"},
                     {context_, "spot_context"}, {note_, "spot_note"}, {log_, "spot_log"},
                     {alert_, "spot_alert"}, {list_, "spot_list"}, {remove_, "spot_remove"}});

    connect(log_, &QPushButton::clicked, this, &SpotCheckTab::_add);
    connect(remove_, &QPushButton::clicked, this, &SpotCheckTab::_remove);
}

void SpotCheckTab::set_unit(const QString& unit)
{
    unit_ = unit;
    monitoring::config_spin(value_, unit_);
}

void SpotCheckTab::follow_clock(bool after_save)
{
    // The moment is taken once for both boxes. Two readings of the clock around midnight could
    // pair one day's date with the next day's time.
    const QDateTime moment = present::now();
    ui::follow_clock(date_, moment.date(), after_save);
    ui::follow_clock(time_, moment.time(), after_save);
}

void SpotCheckTab::show_rows(const QList<Record>& rows)
{
    // The rows are kept because _remove needs the full record behind an entry, not its text. An
    // empty list clears both.
    rows_ = rows;
    list_->clear();
    for (const Record& r : rows_) {
        // An entry is labelled with the unit from its own row, not with unit_, so switching the
        // page's unit changes the input box and leaves old entries in the unit they were logged
        // in.
        const QString stored_unit = glucose::unit_name(r.value(QStringLiteral("unit")));
        const QString entry = dates::day_month(r.value(QStringLiteral("date"))) +
                              QStringLiteral(" · ") + r.value(QStringLiteral("time")) +
                              QStringLiteral(" — ") +
                              glucose::_disp(r.value(QStringLiteral("value")), stored_unit) +
                              QLatin1Char(' ') + stored_unit + QStringLiteral(" · ") +
                              r.value(QStringLiteral("context"));
        list_->addItem(monitoring::with_note(entry, r));
    }
}

void SpotCheckTab::_add()
{
    if (!monitoring::reading_ready(this, date_, value_))
        return;
    const bool saved = records_.save([&] {
        records_.model.add_reading(dates::iso(date_->date()), time_->time().toString(QStringLiteral("HH:mm")),
                                   value_->value(), unit_, context_->currentText(), note_->text().trimmed(),
                                   QString());
    });
    // After a refused save the note and the boxes stay as typed, so the owner can try again, and
    // no banner is shown for a reading that wasn't stored.
    if (!saved)
        return;
    monitoring::show_alert(this, records_.model, alert_, value_->value(), unit_);
    note_->clear();
    // Passing true lets a date or time the owner had changed follow the clock again. The page's
    // own reload passes false, which would leave them at the moment just saved.
    follow_clock(true);
    emit readings_changed();
}

void SpotCheckTab::_remove()
{
    // The signal follows whenever a row was chosen, even if the save was refused; the list is then
    // simply read again from what is stored.
    if (monitoring::remove_selected(this, list_, rows_, QStringLiteral("Select a reading in the list first."),
                                    records_.save,
                                    [this](const Record& r, int n) { records_.model.delete_reading(r, n); }))
        emit readings_changed();
}
