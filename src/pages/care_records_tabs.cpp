// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/care_records_tabs.h"

#include "core/dates.h"
#include "core/present.h"
#include "core/report_summary.h"
#include "widgets/inputs.h"
#include "widgets/ui.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using storage::Record;

QLineEdit* text_box(const QString& name, const QString& placeholder = QStringLiteral("Optional"))
{
    auto* box = new QLineEdit;
    box->setAccessibleName(name);
    box->setPlaceholderText(placeholder);
    return box;
}

// A date box that may be left blank, for a day not reached yet.
DateBox* open_end(const QString& name)
{
    auto* box = new DateBox(present::today());
    box->set_blank_allowed(true);
    box->set_blank();
    box->set_blank_page(present::today());
    box->setAccessibleName(name);
    return box;
}

QString end_date(const DateBox* box)
{
    return box->is_blank() ? QString() : dates::iso(box->date());
}

// The end of a span before its start is refused with a word why.
bool span_ok(QWidget* parent, const QDateEdit* from, const DateBox* to)
{
    if (!to->is_blank() && to->date() < from->date()) {
        ui::warn(parent, QStringLiteral("Check the dates"), QStringLiteral("The end date must be on or after the start date."));
        return false;
    }
    return true;
}

// A card of its own for a box that is part of a page, not a tab.
QVBoxLayout* plain_column(QWidget* box)
{
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    return col;
}

} // namespace

// ---- hypo episodes ----------------------------------------------------------------

HypoForm::HypoForm(records::Model& model, QWidget* parent) : QWidget(parent), model_(model)
{
    date = ui::date_box(present::today());
    date->setAccessibleName(QStringLiteral("Day of the hypo"));
    time = new EasyTime;
    time->setTime(present::now().time());
    time->setAccessibleName(QStringLiteral("Time of the hypo"));
    signs = text_box(QStringLiteral("Signs seen"), QStringLiteral("e.g. wobbly, trembling, glazed eyes"));
    given = text_box(QStringLiteral("What was given"), QStringLiteral("e.g. honey on the gums, a small meal"));
    after = text_box(QStringLiteral("What happened after"),
                     QStringLiteral("e.g. eating again after 20 minutes, the vet's advice"));
    QFormLayout* form = ui::form(10);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QStringLiteral("Day"), date);
    form->addRow(QStringLiteral("Time"), time);
    form->addRow(QStringLiteral("Signs seen"), signs);
    form->addRow(QStringLiteral("What was given"), given);
    form->addRow(QStringLiteral("What happened after"), after);
    setLayout(form);
    setTabOrder(date, time);
    setTabOrder(time, signs);
    setTabOrder(signs, given);
    setTabOrder(given, after);
    ui::set_handles({{date, "date"}, {time, "time"}, {signs, "signs"}, {given, "given"}, {after, "after"}});
}

QWidget* HypoForm::last_box() const
{
    return after;
}

void HypoForm::follow_clock(bool always)
{
    const QDateTime now = present::now();
    ui::follow_clock(date, now.date(), always);
    ui::follow_clock(time, now.time(), always);
}

bool HypoForm::save()
{
    const Record row{{storage::field::DATE, dates::iso(date->date())},
                     {storage::field::TIME, time->time().toString(QStringLiteral("HH:mm"))},
                     {"signs", signs->text().trimmed()},
                     {"given", given->text().trimmed()},
                     {"after", after->text().trimmed()}};
    if (row.value(QStringLiteral("signs")).isEmpty() && row.value(QStringLiteral("given")).isEmpty()
        && row.value(QStringLiteral("after")).isEmpty()) {
        ui::warn(this, QStringLiteral("Not saved"),
                 QStringLiteral("Write what you saw, what you gave or what happened after first."));
        return false;
    }
    if (!ui::guarded(this, ui::Op::Save, [&] { model_.add_row(storage::HYPO_FILE, row); }))
        return false;
    for (QLineEdit* box : {signs, given, after})
        box->clear();
    follow_clock(true);
    return true;
}

HypoDialog::HypoDialog(records::Model& model, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Note what happened"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(ui::label(QStringLiteral("A note of the hypo for your vet: it is listed on Monitoring's "
                                            "Hypo episodes tab and in the vet report."),
                             QStringLiteral("pageDesc"), true));
    form = new HypoForm(model);
    col->addWidget(form);
    save = ui::button(QStringLiteral("Save"), QStringLiteral("cta"));
    save->setDefault(true);
    QPushButton* cancel = ui::button(QStringLiteral("Cancel"), QStringLiteral("action"));
    col->addLayout(ui::right_row({cancel, save}));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, [this] {
        if (form->save())
            accept();
    });
    ui::set_handle(save, "save");
    setMinimumWidth(480);
}

HypoTab::HypoTab(records::Model& model, QWidget* parent) : RecordsTab(model, storage::HYPO_FILE, parent)
{
    QVBoxLayout* col = tab_column(
        this, QStringLiteral("Hypo episodes"),
        QStringLiteral("A note of each hypo — when, the signs you saw, what you gave and what happened "
                       "after — for your vet. The Emergency card's steps come first; note it here once "
                       "your dog is safe."));
    QVBoxLayout* log = nullptr;
    col->addWidget(ui::card(QStringLiteral("Note a hypo"), &log));
    form = new HypoForm(model);
    log->addWidget(form);
    save = ui::button(QStringLiteral("Save hypo episode"), QStringLiteral("cta"));
    log->addLayout(ui::right_row({save}));
    _add_list(col, QStringLiteral("Hypo episodes noted"));
    col->addStretch(1);
    connect(save, &QPushButton::clicked, this, [this] { form->save(); });
    setTabOrder(form->last_box(), save);
    ui::set_handle(save, "save");
    reload();
}

void HypoTab::reload()
{
    form->follow_clock();
    QList<Record> rows;
    ui::guarded(this, ui::Op::Read, [&] { rows = model_.hypos(); });
    _show(rows, [](const Record& r) { return when(r) + QString::fromUtf8(" — ") + report_summary::hypo_words(r); });
}

// ---- other medicines and seasons ---------------------------------------------------

MedicinesBox::MedicinesBox(records::Model& model, QWidget* parent) : RecordsTab(model, storage::MEDICINES_FILE, parent)
{
    QVBoxLayout* col = plain_column(this);
    QVBoxLayout* log = nullptr;
    col->addWidget(ui::card(QStringLiteral("Other medicines"), &log));
    log->addWidget(ui::label(QStringLiteral("Anything else your dog is given — tablets, drops, a course of "
                                            "antibiotics — so the vet report can list it beside the insulin."),
                             QStringLiteral("fieldHint"), true));
    name = text_box(QStringLiteral("Medicine"), QStringLiteral("As on the label"));
    dose = text_box(QStringLiteral("Medicine dose"), QStringLiteral("e.g. 50 mg twice a day"));
    from = ui::date_box(present::today());
    from->setAccessibleName(QStringLiteral("Given from"));
    to = open_end(QStringLiteral("Given until"));
    to->setToolTip(QStringLiteral("Leave it blank while it is still given."));
    QFormLayout* form = ui::form(10);
    form->addRow(QStringLiteral("Medicine"), name);
    form->addRow(QStringLiteral("Dose"), dose);
    form->addRow(QStringLiteral("From"), from);
    form->addRow(QStringLiteral("To (blank while still given)"), to);
    log->addLayout(form);
    save = ui::button(QStringLiteral("Save medicine"), QStringLiteral("cta"));
    log->addLayout(ui::right_row({save}));
    _add_list(col, QStringLiteral("Medicines"));
    connect(save, &QPushButton::clicked, this, [this] { _save(); });
    setTabOrder(name, dose);
    setTabOrder(dose, from);
    setTabOrder(from, to);
    setTabOrder(to, save);
    ui::set_handles({{name, "name"}, {dose, "dose"}, {from, "from"}, {to, "to"}, {save, "save"}});
    reload();
}

QString MedicinesBox::_when(const Record& row) const
{
    return row.value(QStringLiteral("from"));
}

void MedicinesBox::reload()
{
    QList<Record> rows;
    ui::guarded(this, ui::Op::Read, [&] { rows = model_.medicines(); });
    _show(rows, [](const Record& r) { return report_summary::medicine_words(r); });
}

void MedicinesBox::_save()
{
    if (name->text().trimmed().isEmpty()) {
        ui::warn(this, QStringLiteral("Not saved"), QStringLiteral("Enter the medicine's name first."));
        return;
    }
    if (!to->check(this) || !span_ok(this, from, to))
        return;
    const Record row{{"name", name->text().trimmed()}, {"dose", dose->text().trimmed()},
                     {"from", dates::iso(from->date())}, {"to", end_date(to)}, {storage::field::NOTE, QString()}};
    if (!ui::guarded(this, ui::Op::Save, [&] { model_.add_row(storage::MEDICINES_FILE, row); }))
        return;
    name->clear();
    dose->clear();
    to->set_blank();
}

SeasonsBox::SeasonsBox(records::Model& model, QWidget* parent) : RecordsTab(model, storage::SEASONS_FILE, parent)
{
    QVBoxLayout* col = plain_column(this);
    QVBoxLayout* log = nullptr;
    col->addWidget(ui::card(QStringLiteral("Seasons"), &log));
    log->addWidget(ui::label(QStringLiteral("A season can change how much insulin an entire bitch needs: "
                                            "the dates let the vet read the glucose around them."),
                             QStringLiteral("fieldHint"), true));
    from = ui::date_box(present::today());
    from->setAccessibleName(QStringLiteral("Season from"));
    to = open_end(QStringLiteral("Season until"));
    to->setToolTip(QStringLiteral("Leave it blank while the season lasts."));
    QFormLayout* form = ui::form(10);
    form->addRow(QStringLiteral("From"), from);
    form->addRow(QStringLiteral("To (blank while it lasts)"), to);
    log->addLayout(form);
    save = ui::button(QStringLiteral("Save season"), QStringLiteral("cta"));
    log->addLayout(ui::right_row({save}));
    _add_list(col, QStringLiteral("Seasons noted"));
    connect(save, &QPushButton::clicked, this, [this] { _save(); });
    setTabOrder(from, to);
    setTabOrder(to, save);
    ui::set_handles({{from, "from"}, {to, "to"}, {save, "save"}});
    reload();
}

QString SeasonsBox::_when(const Record& row) const
{
    return row.value(QStringLiteral("from"));
}

void SeasonsBox::reload()
{
    QList<Record> rows;
    ui::guarded(this, ui::Op::Read, [&] { rows = model_.seasons(); });
    _show(rows, [](const Record& r) { return QStringLiteral("Season ") + report_summary::span_words(r, QStringLiteral("still on")); });
}

void SeasonsBox::_save()
{
    if (!to->check(this) || !span_ok(this, from, to))
        return;
    const Record row{{"from", dates::iso(from->date())}, {"to", end_date(to)}, {storage::field::NOTE, QString()}};
    if (!ui::guarded(this, ui::Op::Save, [&] { model_.add_row(storage::SEASONS_FILE, row); }))
        return;
    to->set_blank();
}

CareRecordsPage::CareRecordsPage(records::Model& model, QWidget* parent) : Page(model, parent)
{
    QVBoxLayout* col = ui::scroll_page(this, QMargins(2, 12, 2, 12), 14);
    col->addWidget(ui::label(QStringLiteral("Medicines & seasons"), QStringLiteral("pageTitle")));
    col->addWidget(ui::label(QStringLiteral("What else the vet should know when reading the glucose: "
                                            "other medicines and, for an entire bitch, her seasons. The vet "
                                            "report lists those of its period."),
                             QStringLiteral("pageDesc"), true));
    medicines = new MedicinesBox(model);
    col->addWidget(medicines);
    seasons_note = ui::label(QString(), QStringLiteral("fieldHint"), true);
    col->addWidget(seasons_note);
    seasons = new SeasonsBox(model);
    col->addWidget(seasons);
    col->addStretch(1);
    ui::set_handle(seasons_note, "seasons_note");
    reload();
    // The seasons show for an entire bitch, as the profile says.
    follow({records::Kind::Profile});
}

void CareRecordsPage::reload()
{
    medicines->reload();
    seasons->reload();
    storage::Profile profile;
    ui::guarded(this, ui::Op::Read, [&] { profile = model().profile(); });
    const bool entire = report_summary::entire_bitch(profile);
    seasons->setVisible(entire);
    seasons_note->setText(entire ? QString()
                                 : QStringLiteral("Seasons are kept for an entire bitch: set Sex to Female and "
                                                  "Neutered / spayed to No on the Profile tab to note them."));
    seasons_note->setVisible(!entire);
}
