// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/vet_records_tabs.h"

#include "content/emergency_texts.h"
#include "content/water_texts.h"
#include "core/dates.h"
#include "core/numbers.h"
#include "core/palette.h"
#include "core/present.h"
#include "core/report_summary.h"
#include "core/weigh_ins.h"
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
#include <QVBoxLayout>
#include <algorithm>

namespace {

using storage::Record;

const QStringList URINE_GLUCOSE = {"negative", "trace", "+", "++", "+++", "++++"};
const QStringList KETONES = {"negative", "trace", "small", "moderate", "large"};
const QStringList LAB_TESTS = {"Fructosamine", "Blood glucose at the practice", "Other"};
const QStringList LAB_UNITS = {"µmol/L", "mmol/L", "mg/dL"};

QComboBox* choices(const QStringList& items, bool editable, const QString& name)
{
    auto* box = new QComboBox;
    box->addItems(items);
    box->setEditable(editable);
    box->setAccessibleName(name);
    // The text box of an editable one is a field of its own to a screen reader.
    if (QLineEdit* text = box->lineEdit())
        text->setAccessibleName(name);
    return box;
}

} // namespace

// ---- the list every tab has ----------------------------------------------------

QVBoxLayout* RecordsTab::tab_column(QWidget* page, const QString& title, const QString& description)
{
    QVBoxLayout* col = ui::scroll_page(page, QMargins(2, 12, 2, 12), 14);
    col->addWidget(ui::label(title, QStringLiteral("pageTitle")));
    col->addWidget(ui::label(description, QStringLiteral("pageDesc"), true));
    return col;
}

QString RecordsTab::when(const Record& r)
{
    const QString time = r.value(storage::field::TIME).trimmed();
    return dates::day_month_year(r.value(storage::field::DATE)) + (time.isEmpty() ? QString() : " " + time);
}

QString RecordsTab::with_note(QString text, const Record& r)
{
    const QString note = r.value(storage::field::NOTE).trimmed();
    return note.isEmpty() ? text : text + QString::fromUtf8(" — ") + note;
}

RecordsTab::RecordsTab(records::Model& model, const QString& file, QWidget* parent)
    : QWidget(parent), model_(model), file_(file)
{
    // Saved here, from another page or another program: the list follows.
    if (const std::optional<records::Kind> kind = records::kind_of(file))
        model.observe(this, {*kind}, [this] { reload(); });
}

void RecordsTab::_add_list(QVBoxLayout* column, const QString& heading)
{
    QVBoxLayout* box = nullptr;
    column->addWidget(ui::card(heading, &box));
    list = new QListWidget;
    list->setMinimumHeight(150);
    list->setAccessibleName(heading);
    box->addWidget(list);
    remove = ui::button(QStringLiteral("Remove selected"), QStringLiteral("danger"));
    box->addLayout(ui::right_row({remove}));
    ui::set_handles({{list, "list"}, {remove, "remove"}});
    connect(remove, &QPushButton::clicked, this, [this] { _remove_selected(); });
}

void RecordsTab::_show(const QList<Record>& rows, const std::function<QString(const Record&)>& text)
{
    // Newest first by date and time; rows of one moment in stored order.
    rows_ = rows;
    std::stable_sort(rows_.begin(), rows_.end(),
                     [this](const Record& a, const Record& b) { return _when(a) > _when(b); });
    list->clear();
    for (const Record& r : rows_)
        list->addItem(text(r));
}

QString RecordsTab::_when(const Record& row) const
{
    return row.value(storage::field::DATE) + " " + row.value(storage::field::TIME);
}

void RecordsTab::_remove_selected()
{
    const int row = list->currentRow();
    if (row < 0 || row >= rows_.size())
        return;
    if (!ui::ask_yes_no(this, QStringLiteral("Remove?"), QStringLiteral("Remove the selected entry?")))
        return;
    ui::guarded(this, ui::Op::Save, [&] { model_.remove_row(file_, rows_.at(row)); });
}

bool RecordsTab::_save_again(const Record& row, const QString& what)
{
    const bool stored = std::any_of(rows_.begin(), rows_.end(),
                                    [&](const Record& r) { return storage::same_row(r, row); });
    return !stored
           || ui::ask_yes_no(this, QStringLiteral("Already saved"),
                             QStringLiteral("A %1 with exactly these details is already saved for %2. "
                                            "Save it a second time?")
                                 .arg(what, when(row)));
}

void RecordsTab::_said_saved(const QString& text, QWidget* first)
{
    ui::info(this, QStringLiteral("Saved"), text);
    first->setFocus(Qt::OtherFocusReason);
}

// ---- urine strip tests ------------------------------------------------------------

UrineTab::UrineTab(records::Model& model, QWidget* parent) : RecordsTab(model, storage::URINE_FILE, parent)
{
    QVBoxLayout* col = tab_column(
        this, QStringLiteral("Urine glucose and ketones"),
        QStringLiteral("What a urine strip shows, as your vet asked you to test. ") + emergency::KETONE_RULE);
    QVBoxLayout* log = nullptr;
    col->addWidget(ui::card(QStringLiteral("Log a urine test"), &log));
    date = ui::date_box(present::today());
    date->setAccessibleName(QStringLiteral("Test date"));
    time = new EasyTime;
    time->setAccessibleName(QStringLiteral("Test time"));
    glucose = choices(URINE_GLUCOSE, true, QStringLiteral("Urine glucose"));
    glucose->setToolTip(QStringLiteral("As the strip reads; type your strip's own scale if it differs."));
    ketones = choices(KETONES, false, QStringLiteral("Ketones"));
    note = new QLineEdit;
    note->setPlaceholderText(QStringLiteral("Optional"));
    note->setAccessibleName(QStringLiteral("Test note"));
    QFormLayout* form = ui::form(10);
    form->addRow(QStringLiteral("Date"), date);
    form->addRow(QStringLiteral("Time"), time);
    form->addRow(QStringLiteral("Urine glucose"), glucose);
    form->addRow(QStringLiteral("Ketones"), ketones);
    form->addRow(QStringLiteral("Note"), note);
    log->addLayout(form);
    ketone_alert = ui::label(QString(), QString(), true);
    ketone_alert->setTextFormat(Qt::RichText);
    ketone_alert->setAccessibleName(QStringLiteral("Ketones found"));
    ketone_alert->setStyleSheet(QStringLiteral("background:%1; color:#ffffff; padding:10px 12px; "
                                               "border-radius:8px; font-size:14px;")
                                    .arg(palette::DANGER));
    ketone_alert->hide();
    log->addWidget(ketone_alert);
    save = ui::button(QStringLiteral("Save urine test"), QStringLiteral("cta"));
    log->addLayout(ui::right_row({save}));
    _add_list(col, QStringLiteral("Urine tests"));
    col->addStretch(1);

    connect(ketones, &QComboBox::currentTextChanged, this, [this] { _show_ketone_alert(); });
    connect(save, &QPushButton::clicked, this, [this] { _save(); });
    setTabOrder(date, time);
    setTabOrder(time, glucose);
    setTabOrder(glucose, ketones);
    setTabOrder(ketones, note);
    setTabOrder(note, save);
    ui::set_handles({{date, "date"}, {time, "time"}, {glucose, "glucose"}, {ketones, "ketones"},
                     {note, "note"}, {save, "save"}, {ketone_alert, "ketone_alert"}});
    reload();
}

void UrineTab::_show_ketone_alert()
{
    if (!report_summary::ketones_found(ketones->currentText())) {
        ketone_alert->hide();
        return;
    }
    storage::Profile profile;
    ui::guarded(this, ui::Op::Read, [&] { profile = model_.profile(); });
    ketone_alert->setText(QStringLiteral("<b>") + emergency::KETONE_RULE.toHtmlEscaped() + "</b><br>"
                          + QStringLiteral("Watch for: ") + emergency::DKA_SIGNS.toHtmlEscaped() + "<br><b>"
                          + emergency::numbers_line(profile).toHtmlEscaped() + "</b>");
    ketone_alert->show();
    _fit_alert();
}

void UrineTab::_fit_alert()
{
    // A wrapped label asks for too little height inside a scrolling column:
    // it is given the height its text needs at its width, so nothing is
    // squeezed or cut off.
    if (ketone_alert->isHidden())
        return;
    const int width = std::max(ketone_alert->width(), 280);
    ketone_alert->setMinimumHeight(ketone_alert->heightForWidth(width));
}

void UrineTab::resizeEvent(QResizeEvent* event)
{
    RecordsTab::resizeEvent(event);
    _fit_alert();
}

void UrineTab::reload()
{
    const QDateTime now = present::now();
    ui::follow_clock(date, now.date());
    ui::follow_clock(time, now.time());
    QList<Record> rows;
    ui::guarded(this, ui::Op::Read, [&] { rows = model_.urine_tests(); });
    _show(rows, [](const Record& r) {
        const QString k = r.value(QStringLiteral("ketones"));
        QString text = when(r) + QString::fromUtf8(" — glucose ") + r.value(QStringLiteral("glucose"))
                       + ", ketones " + k;
        if (report_summary::ketones_found(k))
            text += QStringLiteral(" (ketones: tell your vet today)");
        return with_note(text, r);
    });
}

void UrineTab::_save()
{
    const Record row{{storage::field::DATE, dates::iso(date->date())},
                     {storage::field::TIME, time->time().toString(QStringLiteral("HH:mm"))},
                     {"glucose", glucose->currentText().trimmed()},
                     {"ketones", ketones->currentText()},
                     {storage::field::NOTE, note->text().trimmed()}};
    if (!_save_again(row, QStringLiteral("urine test")))
        return;
    if (!ui::guarded(this, ui::Op::Save, [&] { model_.add_row(storage::URINE_FILE, row); }))
        return;
    note->clear();
    const QDateTime now = present::now();
    ui::follow_clock(date, now.date(), true);
    ui::follow_clock(time, now.time(), true);
    _show_ketone_alert();
    _said_saved(QStringLiteral("Urine test saved for %1: glucose %2, ketones %3.")
                    .arg(when(row), row.value(QStringLiteral("glucose")), row.value(QStringLiteral("ketones"))),
                date);
}

// ---- water drunk ---------------------------------------------------------------------

WaterTab::WaterTab(records::Model& model, QWidget* parent) : RecordsTab(model, storage::WATER_FILE, parent)
{
    // Shown per kilogram of the nearest weigh-in.
    model.observe(this, {records::Kind::Weights}, [this] { reload(); });
    QVBoxLayout* col = tab_column(
        this, QStringLiteral("Water drunk"),
        QStringLiteral("Fill the bowl to a mark, measure what is left 24 hours later and enter what "
                       "was drunk. It is shown per kilogram from the nearest weigh-in: thirst that "
                       "falls as the glucose comes under control, or rises again, is worth telling "
                       "your vet about. As a guide, %1 (see Sources). Ask your vet what amount they "
                       "want to see for your dog.")
            .arg(water_texts::water_level_text()));
    QVBoxLayout* log = nullptr;
    col->addWidget(ui::card(QStringLiteral("Log a day's water"), &log));
    date = ui::date_box(present::today());
    date->setAccessibleName(QStringLiteral("Day measured"));
    ml = new EasySpin;
    ml->setRange(0, 20000);
    ml->setDecimals(0);
    ml->setSingleStep(50);
    ml->setSuffix(QStringLiteral(" ml"));
    ml->setAccessibleName(QStringLiteral("Millilitres drunk in 24 hours"));
    note = new QLineEdit;
    note->setPlaceholderText(QStringLiteral("Optional"));
    note->setAccessibleName(QStringLiteral("Water note"));
    QFormLayout* form = ui::form(10);
    form->addRow(QStringLiteral("Day"), date);
    form->addRow(QStringLiteral("Drunk in 24 hours"), ml);
    form->addRow(QStringLiteral("Note"), note);
    log->addLayout(form);
    save = ui::button(QStringLiteral("Save water"), QStringLiteral("cta"));
    log->addLayout(ui::right_row({save}));

    QVBoxLayout* over_time = nullptr;
    col->addWidget(ui::card(QStringLiteral("Water over time (ml per kg per day)"), &over_time));
    per_kg = ui::label(QString(), QStringLiteral("fieldHint"), true);
    over_time->addWidget(per_kg);
    chart = new WeightChart;
    chart->setAccessibleName(QStringLiteral("Water drunk over time, ml per kg per day"));
    over_time->addWidget(chart);
    _add_list(col, QStringLiteral("Days measured"));
    col->addStretch(1);

    connect(save, &QPushButton::clicked, this, [this] { _save(); });
    setTabOrder(date, ml);
    setTabOrder(ml, note);
    setTabOrder(note, save);
    ui::set_handles({{date, "date"}, {ml, "ml"}, {note, "note"}, {save, "save"}, {per_kg, "per_kg"},
                     {chart, "chart"}});
    reload();
}

void WaterTab::reload()
{
    ui::follow_clock(date, present::today());
    QList<Record> rows;
    QList<QPair<QDate, double>> weights;
    ui::guarded(this, ui::Op::Read, [&] {
        rows = model_.water();
        weights = weigh_ins::dated(model_.weights());
    });
    const QList<report_summary::WaterDay> days = report_summary::water_days(rows, weights);
    _show(rows, [&](const Record& r) {
        QString text = when(r) + QString::fromUtf8(" — ") + r.value(QStringLiteral("ml")) + " ml";
        if (const auto day = report_summary::water_day(r, weights); day && day->ml_per_kg)
            text += " (" + water_texts::per_kg_text(*day) + ")";
        return with_note(text, r);
    });
    QList<QPair<QDate, double>> points;
    const report_summary::WaterDay* latest = nullptr;
    for (const report_summary::WaterDay& w : days)
        if (w.ml_per_kg) {
            points.append({w.date, *w.ml_per_kg});
            latest = &w;
        }
    chart->set_dated(points);
    if (days.isEmpty())
        per_kg->setText(QStringLiteral("No days measured yet."));
    else if (!latest)
        per_kg->setText(QStringLiteral("Add a weigh-in on the Weight page to see the water per kilogram."));
    else
        per_kg->setText(QStringLiteral("Latest, on %2: %1.")
                            .arg(water_texts::per_kg_text(*latest), dates::format(latest->date, "d MMM yyyy")));
    const QString said = per_kg->text();
    chart->setAccessibleDescription(said);
}

void WaterTab::_save()
{
    if (ml->value() <= 0) {
        ui::warn(this, QStringLiteral("Not saved"), QStringLiteral("Enter how much was drunk in the 24 hours first."));
        return;
    }
    const Record row{{storage::field::DATE, dates::iso(date->date())}, {"ml", num::fixed(ml->value(), 0)},
                     {storage::field::NOTE, note->text().trimmed()}};
    // One figure a day: a second one replaces the first or adds to it.
    const std::optional<Record> stored = report_summary::water_of_day(rows_, row.value(storage::field::DATE));
    Record saved = row;
    bool saved_ok = false;
    if (stored) {
        const Record sum = report_summary::water_added(*stored, row);
        const ui::Choice choice = ui::ask_two_ways(
            this, QStringLiteral("Water already saved for that day"),
            QStringLiteral("%1 ml is already saved for %2. Does %3 ml replace it, or add to it (%4 ml "
                           "in all)?")
                .arg(stored->value(QStringLiteral("ml")), when(row), row.value(QStringLiteral("ml")),
                     sum.value(QStringLiteral("ml"))),
            QStringLiteral("Replace it"), QStringLiteral("Add to it"));
        if (choice == ui::Choice::Cancel)
            return;
        saved = choice == ui::Choice::Save ? row : sum;
        saved_ok = ui::guarded(this, ui::Op::Save, [&] {
            if (!model_.replace_row(storage::WATER_FILE, *stored, saved))
                model_.add_row(storage::WATER_FILE, saved);  // changed on disk meanwhile: kept beside it
        });
    } else {
        saved_ok = ui::guarded(this, ui::Op::Save, [&] { model_.add_row(storage::WATER_FILE, row); });
    }
    if (!saved_ok)
        return;
    note->clear();
    ui::follow_clock(date, present::today(), true);
    _said_saved(QStringLiteral("Water saved for %1: %2 ml drunk in 24 hours.")
                    .arg(when(saved), saved.value(QStringLiteral("ml"))),
                date);
}

// ---- lab results --------------------------------------------------------------------

LabsTab::LabsTab(records::Model& model, QWidget* parent) : RecordsTab(model, storage::LABS_FILE, parent)
{
    QVBoxLayout* col = tab_column(
        this, QStringLiteral("Lab results"),
        QStringLiteral("Results from the vet's letter or the practice's print-out, such as "
                       "fructosamine, so the report can show them beside your own readings."));
    QVBoxLayout* log = nullptr;
    col->addWidget(ui::card(QStringLiteral("Add a result"), &log));
    date = ui::date_box(present::today());
    date->setAccessibleName(QStringLiteral("Result date"));
    test = choices(LAB_TESTS, true, QStringLiteral("Test"));
    value = new QLineEdit;
    value->setAccessibleName(QStringLiteral("Result value"));
    value->setPlaceholderText(QStringLiteral("As on the letter, e.g. 420"));
    unit = choices(LAB_UNITS, true, QStringLiteral("Result unit"));
    note = new QLineEdit;
    note->setPlaceholderText(QStringLiteral("Optional"));
    note->setAccessibleName(QStringLiteral("Result note"));
    QFormLayout* form = ui::form(10);
    form->addRow(QStringLiteral("Date"), date);
    form->addRow(QStringLiteral("Test"), test);
    form->addRow(QStringLiteral("Value"), value);
    form->addRow(QStringLiteral("Unit"), unit);
    form->addRow(QStringLiteral("Note"), note);
    log->addLayout(form);
    save = ui::button(QStringLiteral("Save result"), QStringLiteral("cta"));
    log->addLayout(ui::right_row({save}));
    _add_list(col, QStringLiteral("Results"));
    col->addStretch(1);

    connect(save, &QPushButton::clicked, this, [this] { _save(); });
    setTabOrder(date, test);
    setTabOrder(test, value);
    setTabOrder(value, unit);
    setTabOrder(unit, note);
    setTabOrder(note, save);
    ui::set_handles({{date, "date"}, {test, "test"}, {value, "value"}, {unit, "unit"}, {note, "note"},
                     {save, "save"}});
    reload();
}

void LabsTab::reload()
{
    ui::follow_clock(date, present::today());
    QList<Record> rows;
    ui::guarded(this, ui::Op::Read, [&] { rows = model_.labs(); });
    _show(rows, [](const Record& r) {
        QString text = when(r) + QString::fromUtf8(" — ") + r.value(QStringLiteral("test")) + " "
                       + r.value(QStringLiteral("value"));
        if (!r.value(QStringLiteral("unit")).trimmed().isEmpty())
            text += " " + r.value(QStringLiteral("unit"));
        return with_note(text, r);
    });
}

void LabsTab::_save()
{
    if (value->text().trimmed().isEmpty()) {
        ui::warn(this, QStringLiteral("Not saved"), QStringLiteral("Enter the result's value first."));
        return;
    }
    const Record row{{storage::field::DATE, dates::iso(date->date())}, {"test", test->currentText().trimmed()},
                     {"value", value->text().trimmed()}, {"unit", unit->currentText().trimmed()},
                     {storage::field::NOTE, note->text().trimmed()}};
    if (!_save_again(row, QStringLiteral("lab result")))
        return;
    if (!ui::guarded(this, ui::Op::Save, [&] { model_.add_row(storage::LABS_FILE, row); }))
        return;
    value->clear();
    note->clear();
    QString result = row.value(QStringLiteral("test")) + QLatin1Char(' ') + row.value(QStringLiteral("value"));
    if (!row.value(QStringLiteral("unit")).isEmpty())
        result += QLatin1Char(' ') + row.value(QStringLiteral("unit"));
    _said_saved(QStringLiteral("Lab result saved for %1: %2.").arg(when(row), result), date);
}
