// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/monitoring_page.h"
#include "pages/care_records_tabs.h"
#include "pages/vet_records_tabs.h"

#include "core/curves.h"
#include "core/dates.h"
#include "core/dose_history.h"
#include "core/injections.h"
#include "core/file_names.h"
#include "core/glucose.h"
#include "core/injections.h"
#include "core/numbers.h"
#include "core/present.h"
#include "core/sensor_import.h"
#include "core/times.h"
#include "pages/sensor_dialog.h"
#include "render/chart_image.h"
#include "render/glucose_chart.h"
#include "widgets/chart_view.h"
#include "widgets/inputs.h"
#include "widgets/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

using glucose::MGDL;
using glucose::MMOL;
using storage::Record;

namespace {

// Where the tabs of urine tests, water and lab results sit.
constexpr int URINE_TAB = 2;
constexpr int WATER_TAB = 3;
constexpr int LABS_TAB = 4;
constexpr int HYPO_TAB = 5;

const QString NO_CURVE = QStringLiteral("Add the day's readings to build the curve.");

QDateEdit* date_box()
{
    return ui::date_box(present::today());
}

QString with_note(QString entry, const Record& row)
{
    const QString note = row.value(QStringLiteral("note"));
    if (!note.isEmpty())
        entry += QStringLiteral("   ") + note;
    return entry;
}

// Deletes the stored row behind the selected entry of a list; without a
// selection the owner is asked to pick one first. True when a row was
// chosen. The row is matched on every field; of identical rows, which keep
// their file order in every list, the one at the entry's place among them.
bool remove_selected(QWidget* parent, QListWidget* list, const QList<Record>& rows,
                     const QString& pick_text, const std::function<bool(const std::function<void()>&)>& save,
                     const std::function<void(const Record&, int)>& remove)
{
    const QList<QListWidgetItem*> chosen = list->selectedItems();
    const int index = chosen.isEmpty() ? -1 : list->row(chosen.first());
    if (index < 0 || index >= rows.size()) {
        ui::info(parent, QStringLiteral("Pick one"), pick_text);
        return false;
    }
    const Record row = rows[index];
    const int occurrence = int(std::count_if(rows.begin(), rows.begin() + index,
                                             [&](const Record& r) { return storage::same_row(r, row); }));
    save([&] { remove(row, occurrence); });
    return true;
}

QHBoxLayout* row_of(const QList<QWidget*>& widgets)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        row->addWidget(w);
    row->addStretch(1);
    return row;
}

} // namespace

MonitoringPage::MonitoringPage(records::Model& model, QWidget* parent) : Page(model, parent)
{
    // Records changed elsewhere (the injection log's marks, the dose in
    // force, readings from another program) are shown again.
    model.observe(this,
                  {records::Kind::Readings, records::Kind::Settings, records::Kind::Profile,
                   records::Kind::Injections, records::Kind::DoseHistory},
                  [this] {
                      if (!saving_)
                          changed_elsewhere();
                  });
    unit = MMOL;
    ui::guarded(this, ui::Op::Read, [&] { unit = glucose::stored_unit(model.settings()); });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(18, 12, 18, 0);
    outer->setSpacing(8);

    unit_box = new QComboBox;
    unit_box->addItems({MMOL, MGDL});
    unit_box->setCurrentText(unit);
    auto* bar = new QHBoxLayout;
    QLabel* unit_label = ui::label(QStringLiteral("Glucose units:"), QStringLiteral("pageDesc"));
    unit_label->setBuddy(unit_box);
    bar->addWidget(unit_label);
    bar->addWidget(unit_box);
    bar->addStretch(1);
    outer->addLayout(bar);

    // The tabs are put in the page before their pages are built in them:
    // moving a whole built tree of widgets into the window styles every one
    // of them again.
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("sub"));
    outer->addWidget(tabs, 1);
    tabs->addTab(_spot_tab(), QStringLiteral("Spot check"));
    tabs->addTab(_curve_tab(), QStringLiteral("Glucose curve"));
    tabs->addTab(new QWidget, QStringLiteral("Urine && ketones"));
    tabs->addTab(new QWidget, QStringLiteral("Water"));
    tabs->addTab(new QWidget, QStringLiteral("Lab results"));
    tabs->addTab(new QWidget, QStringLiteral("Hypo episodes"));

    connect(unit_box, &QComboBox::currentTextChanged, this, &MonitoringPage::_on_unit);
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        _show_day_steps(false);
        if (index == URINE_TAB)
            urine_tab();
        else if (index == WATER_TAB)
            water_tab();
        else if (index == LABS_TAB)
            labs_tab();
        else if (index == HYPO_TAB)
            hypo_tab();
    });

    _apply_unit();
    reload();
}

QWidget* MonitoringPage::_spot_tab()
{
    auto* page = new QWidget(tabs);
    QVBoxLayout* col = ui::scroll_page(page, QMargins(2, 12, 2, 12), 14);
    col->addWidget(ui::label(QStringLiteral("Spot check"), QStringLiteral("pageTitle")));
    col->addWidget(
        ui::label(QStringLiteral("A single glucose reading on its own."), QStringLiteral("pageDesc")));

    QVBoxLayout* log = nullptr;
    col->addWidget(ui::card(QStringLiteral("Log a spot check"), &log));
    spot_date = date_box();
    spot_time = new EasyTime;
    spot_value = new EasySpin;
    spot_context = new QComboBox;
    spot_context->addItems(glucose::CONTEXTS);
    spot_note = new QLineEdit;
    spot_note->setPlaceholderText(QStringLiteral("Optional"));
    QFormLayout* form = ui::form(10);
    form->addRow(QStringLiteral("Date"), spot_date);
    form->addRow(QStringLiteral("Time"), spot_time);
    form->addRow(QStringLiteral("Reading"), spot_value);
    form->addRow(QStringLiteral("When"), spot_context);
    form->addRow(QStringLiteral("Note"), spot_note);
    log->addLayout(form);
    spot_log = ui::button(QStringLiteral("Log spot check"), QStringLiteral("cta"));
    log->addLayout(ui::right_row({spot_log}));
    spot_alert = ui::caution_banner();
    spot_alert->setAccessibleName(QStringLiteral("About this reading"));
    log->addWidget(spot_alert);

    QVBoxLayout* recent = nullptr;
    col->addWidget(ui::card(QStringLiteral("Recent spot checks"), &recent));
    spot_list = new QListWidget;
    spot_list->setMinimumHeight(170);
    spot_list->setAccessibleName(QStringLiteral("Recent spot checks"));
    recent->addWidget(spot_list);
    spot_remove = ui::button(QStringLiteral("Remove selected"), QStringLiteral("danger"));
    recent->addLayout(ui::right_row({spot_remove}));
    col->addStretch(1);

    connect(spot_log, &QPushButton::clicked, this, &MonitoringPage::_add_spot);
    connect(spot_remove, &QPushButton::clicked, this, &MonitoringPage::_remove_spot);
    return page;
}

QWidget* MonitoringPage::_curve_tab()
{
    auto* page = new QWidget(tabs);
    QVBoxLayout* col = ui::scroll_page(page, QMargins(2, 12, 2, 12), 14);
    col->addWidget(ui::label(QStringLiteral("Glucose curve"), QStringLiteral("pageTitle")));
    col->addWidget(ui::label(
        QStringLiteral(
            "Enter the day's readings every couple of hours and the curve builds itself — about 7 "
            "readings across ~12 hours on twice-daily insulin. On a once-daily long-acting insulin "
            "the low point comes later in the day; a continuous sensor is the easiest way to "
            "capture the full 24 hours. Add walks to see them as shaded bands."),
        QStringLiteral("pageDesc"), true));

    QVBoxLayout* build = nullptr;
    col->addWidget(ui::card(QStringLiteral("Build the curve"), &build));
    curve_date = date_box();
    curve_date->setAccessibleName(QStringLiteral("Curve date"));
    curve_time = new EasyTime;
    curve_time->setAccessibleName(QStringLiteral("Reading time"));
    curve_value = new EasySpin;
    curve_value->setAccessibleName(QStringLiteral("Reading value"));
    curve_note = new QLineEdit;
    curve_note->setPlaceholderText(QStringLiteral("Note (e.g. storm, hot walk) — optional"));
    curve_note->setAccessibleName(QStringLiteral("Reading note"));
    curve_add = ui::button(QStringLiteral("Add reading"), QStringLiteral("action"));
    walk_start = new EasyTime(QStringLiteral("10:00"));
    walk_start->setAccessibleName(QStringLiteral("Walk start"));
    walk_end = new EasyTime(QStringLiteral("10:45"));
    walk_end->setAccessibleName(QStringLiteral("Walk end"));
    walk_add = ui::button(QStringLiteral("Add walk"), QStringLiteral("action"));
    // The labels share one column, so the reading's boxes and the walk's line
    // up; the note and the reading's button wrap to a row of their own, which
    // keeps the card within a 1024-pixel-wide window.
    auto* entry = new QGridLayout;
    entry->setContentsMargins(0, 0, 0, 0);
    entry->setHorizontalSpacing(8);
    entry->setVerticalSpacing(10);
    const auto add_row = [&](int r, const QString& text, QWidget* buddy, const QList<QWidget*>& rest) {
        QLabel* label = ui::label(text);
        label->setBuddy(buddy);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        entry->addWidget(label, r, 0);
        QHBoxLayout* boxes = row_of(QList<QWidget*>{buddy} + rest);
        boxes->setSpacing(8);
        entry->addLayout(boxes, r, 1);
    };
    curve_kept_text = ui::label(QString());
    curve_kept_text->setAccessibleName(QStringLiteral("Curve being added to"));
    new_curve = ui::button(QStringLiteral("Start a new curve"), QStringLiteral("action"));
    add_row(0, QStringLiteral("Curve date:"), curve_date, {});
    // Under the date, shown once something is saved under it: beside it the
    // row would be wider than a 1024-pixel-wide window.
    QHBoxLayout* kept = row_of({curve_kept_text, new_curve});
    kept->setSpacing(12);
    entry->addLayout(kept, 1, 1);
    // The rows that show up after a save keep their room from the start, so
    // the boxes and buttons under them stay where the owner last saw them.
    for (QWidget* w : std::initializer_list<QWidget*>{curve_kept_text, new_curve}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    add_row(2, QStringLiteral("Reading:"), curve_time, {curve_value});
    auto* note_row = new QHBoxLayout;
    note_row->setContentsMargins(0, 0, 0, 0);
    note_row->addWidget(curve_note, 1);  // as wide as the row allows, so its hint shows whole
    note_row->addWidget(curve_add);
    note_row->addStretch(0);
    entry->addLayout(note_row, 3, 1);
    // One short line: a wrapped one in the grid would squeeze the rows.
    curve_added = ui::label(QString());
    curve_added->setAccessibleName(QStringLiteral("Reading added"));
    QSizePolicy added_policy = curve_added->sizePolicy();
    added_policy.setRetainSizeWhenHidden(true);
    curve_added->setSizePolicy(added_policy);
    curve_added->hide();
    entry->addWidget(curve_added, 4, 1);
    add_row(5, QStringLiteral("Walk:"), walk_start, {ui::label(QStringLiteral("to")), walk_end, walk_add});
    build->addLayout(entry);
    // The curve so far, small, once a reading is added: the full chart is a
    // screen further down on a small window.
    preview = new GlucoseCurveChart(nullptr, 170);
    preview->setAccessibleName(QStringLiteral("The curve so far"));
    preview->hide();
    build->addWidget(preview);
    curve_alert = ui::caution_banner();
    curve_alert->setAccessibleName(QStringLiteral("About this reading"));
    build->addWidget(curve_alert);
    sensor_import = ui::button(QStringLiteral("Import sensor readings…"), QStringLiteral("action"));
    build->addLayout(ui::right_row({sensor_import}));

    QVBoxLayout* range = nullptr;
    col->addWidget(ui::card(QStringLiteral("Target range"), &range));
    target_low = new EasySpin;
    target_low->setAccessibleName(QStringLiteral("Low target"));
    target_high = new EasySpin;
    target_high->setAccessibleName(QStringLiteral("High target"));
    // The sentence above its two boxes, so the row fits a small window.
    range->addWidget(ui::label(QStringLiteral("Aim to keep between")));
    range->addLayout(row_of({target_low, ui::label(QStringLiteral("and")), target_high}));
    target_warning = ui::label(QString(), QString(), true);
    target_warning->setStyleSheet(QStringLiteral("color:#c0392b; font-size:15px;"));
    range->addWidget(target_warning);
    range->addWidget(ui::label(
        QStringLiteral("Default 5–14 mmol/L; Caninsulin's maker aims for 5.5–14 mmol/L over the "
                       "day. Your vet may set different targets for your dog — some are kept a "
                       "little higher. Below the low line is heading toward a hypo (the maker counts "
                       "under 3.3 mmol/L as hypoglycaemia)."),
        QStringLiteral("fieldHint"), true));

    QVBoxLayout* curve = nullptr;
    col->addWidget(ui::card(QStringLiteral("Curve"), &curve));
    nadir_text = ui::label(NO_CURVE, QStringLiteral("pageDesc"), true);
    smooth_box = new QCheckBox(
        QStringLiteral("Smooth the curve (on-screen only — the vet report stays exact)"));
    // One above the other: side by side they need more than a small window's width.
    curve_dose = ui::label(QString(), QStringLiteral("pageDesc"), true);
    curve_dose->hide();
    curve->addWidget(nadir_text);
    curve->addWidget(curve_dose);
    curve->addWidget(smooth_box);
    previous_day = ui::button(QStringLiteral("‹ Previous day"), QStringLiteral("action"));
    previous_day->setToolTip(QStringLiteral("The day before with a curve (Alt+Left)"));
    next_day = ui::button(QStringLiteral("Next day ›"), QStringLiteral("action"));
    next_day->setToolTip(QStringLiteral("The next day with a curve (Alt+Right)"));
    curve_day_text = ui::label(QString(), QStringLiteral("sectionTitle"));
    curve_day_text->setAccessibleName(QStringLiteral("Day shown"));
    curve->addLayout(row_of({previous_day, curve_day_text, next_day}));
    chart = new GlucoseCurveChart;
    chart->setAccessibleName(QStringLiteral("Glucose curve"));
    curve->addWidget(chart);
    range_text = ui::label(QString(), QStringLiteral("pageDesc"), true);
    range_text->setAccessibleName(QStringLiteral("Time in range"));
    range_text->hide();
    curve->addWidget(range_text);
    save_image = ui::button(QStringLiteral("Save curve as image…"), QStringLiteral("action"));
    curve->addLayout(ui::right_row({save_image}));

    QVBoxLayout* entries = nullptr;
    col->addWidget(ui::card(QStringLiteral("Entries (select one, then Remove, to fix a mistake)"), &entries));
    auto* columns = new QHBoxLayout;
    auto column = [&](const QString& title, QListWidget*& list, QPushButton*& remove,
                      const QString& remove_text) {
        auto* c = new QVBoxLayout;
        c->addWidget(ui::label(title));
        list = new QListWidget;
        list->setAccessibleName(title);
        list->setMinimumHeight(150);
        c->addWidget(list);
        remove = ui::button(remove_text, QStringLiteral("danger"));
        c->addLayout(ui::right_row({remove}));
        columns->addLayout(c, 1);
    };
    column(QStringLiteral("Readings"), readings_list, remove_reading, QStringLiteral("Remove reading"));
    column(QStringLiteral("Walks"), walks_list, remove_walk, QStringLiteral("Remove walk"));
    entries->addLayout(columns);
    col->addStretch(1);

    bool smooth = false;
    ui::guarded(this, ui::Op::Read, [&] {
        smooth = model().settings().flag(records::Setting::SmoothCurve);
    });
    smooth_box->setChecked(smooth);

    connect(curve_date, &QDateEdit::dateChanged, this, [this] {
        // What was just added belongs to the day before.
        curve_added->hide();
        preview->hide();
        _show_curve_kept();
        _refresh_curve();
    });
    connect(previous_day, &QPushButton::clicked, this, [this] { _step_day(-1); });
    connect(next_day, &QPushButton::clicked, this, [this] { _step_day(1); });
    for (const auto& [key, direction] : {std::pair{Qt::Key_Left, -1}, std::pair{Qt::Key_Right, 1}}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | key), page);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, d = direction] { _step_day(d); });
    }
    connect(new_curve, &QPushButton::clicked, this, &MonitoringPage::_start_new_curve);
    // The card has two buttons: Return in a reading's box adds the reading,
    // in a walk's box the walk.
    for (QWidget* box : std::initializer_list<QWidget*>{curve_time, curve_value, curve_note})
        ui::presses_on_return(box, curve_add);
    for (QWidget* box : std::initializer_list<QWidget*>{walk_start, walk_end})
        ui::presses_on_return(box, walk_add);
    connect(curve_add, &QPushButton::clicked, this, &MonitoringPage::_add_curve_reading);
    connect(walk_add, &QPushButton::clicked, this, &MonitoringPage::_add_curve_exercise);
    // Saved when the owner finishes typing a value (or steps it), not on each
    // keystroke: a save that is refused is then reported once.
    for (EasySpin* box : {target_low, target_high})
        box->setKeyboardTracking(false);
    connect(target_low, &QDoubleSpinBox::valueChanged, this, [this] { _save_targets(); });
    connect(target_high, &QDoubleSpinBox::valueChanged, this, [this] { _save_targets(); });
    connect(smooth_box, &QCheckBox::toggled, this, &MonitoringPage::_on_smooth);
    connect(save_image, &QPushButton::clicked, this, &MonitoringPage::_save_curve_image);
    connect(sensor_import, &QPushButton::clicked, this, &MonitoringPage::_import_sensor);
    run_import_dialog = [](SensorImportDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    connect(remove_reading, &QPushButton::clicked, this, &MonitoringPage::_remove_curve_reading);
    connect(remove_walk, &QPushButton::clicked, this, &MonitoringPage::_remove_curve_walk);
    _show_curve_kept();
    return page;
}

void MonitoringPage::_config_spin(EasySpin* box) const
{
    const QSignalBlocker block(box);
    if (unit == MGDL) {
        box->setDecimals(0);
        box->setRange(0, 900);
        box->setSingleStep(1);
        box->setSuffix(QStringLiteral(" mg/dL"));
    } else {
        box->setDecimals(1);
        box->setRange(0.0, 60.0);
        box->setSingleStep(0.1);
        box->setSuffix(QStringLiteral(" mmol/L"));
    }
    box->setValue(0);
}

void MonitoringPage::_apply_unit()
{
    for (EasySpin* box : {spot_value, curve_value, target_low, target_high})
        _config_spin(box);
    _show_targets();
}

void MonitoringPage::_show_targets()
{
    ui::guarded(this, ui::Op::Read, [&] {
        const auto [low, high] = glucose::stored_targets(model().settings());
        const QSignalBlocker block_low(target_low);
        const QSignalBlocker block_high(target_high);
        target_low->setValue(glucose::_convert(low, MMOL, unit));
        target_high->setValue(glucose::_convert(high, MMOL, unit));
    });
}

void MonitoringPage::_on_unit(const QString& text)
{
    unit = text == MGDL ? MGDL : MMOL;
    _save([&] { model().set(records::Setting::GlucoseUnit, unit); });
    _apply_unit();
    reload();
}

void MonitoringPage::_add_spot()
{
    if (!date_readable(spot_date, this))
        return;
    if (spot_value->value() <= 0) {
        ui::warn(this, QStringLiteral("Reading needed"),
                 QStringLiteral("Please enter a reading above zero."));
        return;
    }
    const bool saved = _save([&] {
        model().add_reading(dates::iso(spot_date->date()),
                            spot_time->time().toString(QStringLiteral("HH:mm")),
                            spot_value->value(), unit, spot_context->currentText(),
                            spot_note->text().trimmed(), QString());
    });
    if (!saved)
        return;
    _alert(spot_alert, spot_value->value());
    spot_note->clear();
    const QDateTime moment = present::now();
    ui::follow_clock(spot_date, moment.date(), true);
    ui::follow_clock(spot_time, moment.time(), true);
    reload();
}

void MonitoringPage::_remove_spot()
{
    if (remove_selected(this, spot_list, spot_rows_, QStringLiteral("Select a reading in the list first."),
                        [this](const std::function<void()>& f) { return _save(f); },
                        [this](const Record& r, int n) { model().delete_reading(r, n); }))
        reload();
}

void MonitoringPage::_follow_clock(bool after_save)
{
    const QDateTime moment = present::now();
    ui::follow_clock(spot_date, moment.date(), after_save);
    ui::follow_clock(spot_time, moment.time(), after_save);
    ui::follow_clock(curve_time, moment.time(), after_save);
    // The curve date follows only while untouched and nothing has been saved
    // under it: a curve entered across midnight stays one curve.
    if (!curve_kept_) {
        const QSignalBlocker block(curve_date);
        ui::follow_clock(curve_date, moment.date());
    }
    _show_curve_kept();
}

void MonitoringPage::_keep_curve_date()
{
    curve_kept_ = true;
    _show_curve_kept();
}

void MonitoringPage::_show_curve_kept()
{
    curve_kept_text->setText(curve_kept_ ? QStringLiteral("Adding to the curve of ") +
                                               dates::day_month(_curve_date())
                                         : QString());
    curve_kept_text->setVisible(curve_kept_);
    new_curve->setVisible(curve_kept_);
}

void MonitoringPage::_start_new_curve()
{
    curve_kept_ = false;
    ui::follow_clock(curve_date, present::today(), true);
    _show_curve_kept();
    _refresh_curve();
}

template <typename Tab> Tab* MonitoringPage::_records_tab(Tab*& tab, int index)
{
    if (tab)
        return tab;
    tab = new Tab(model());  // reads its records
    ui::replace_tab(tabs, index, tab);
    ui::name_from_labels(tab);
    return tab;
}

UrineTab* MonitoringPage::urine_tab()
{
    return _records_tab(urine_, URINE_TAB);
}

WaterTab* MonitoringPage::water_tab()
{
    return _records_tab(water_, WATER_TAB);
}

LabsTab* MonitoringPage::labs_tab()
{
    return _records_tab(labs_, LABS_TAB);
}

HypoTab* MonitoringPage::hypo_tab()
{
    return _records_tab(hypo_, HYPO_TAB);
}

void MonitoringPage::reload()
{
    for (RecordsTab* tab : std::initializer_list<RecordsTab*>{urine_, water_, labs_, hypo_})
        if (tab)
            tab->reload();
    _follow_clock(false);
    // One read of the readings file serves both tabs, and only the rows shown
    // are made into records: the file can hold years of them, and this runs
    // on every visit.
    QList<Record> curve_rows;
    const QString date = _curve_date();
    const bool ok = ui::guarded(this, ui::Op::Read, [&] {
        storage::ReadingsShown shown = storage::readings_shown(date, 15);
        spot_rows_ = shown.spots;
        curve_rows = shown.curve;
        spot_list->clear();
        for (const Record& r : spot_rows_) {
            const QString stored_unit = glucose::unit_name(r.value(QStringLiteral("unit")));
            const QString entry = dates::day_month(r.value(QStringLiteral("date"))) +
                                  QStringLiteral(" · ") + r.value(QStringLiteral("time")) +
                                  QStringLiteral(" — ") +
                                  glucose::_disp(r.value(QStringLiteral("value")), stored_unit) +
                                  QLatin1Char(' ') + stored_unit + QStringLiteral(" · ") +
                                  r.value(QStringLiteral("context"));
            spot_list->addItem(with_note(entry, r));
        }
    });
    _show_day_steps(true);
    if (ok) {
        _show_curve(curve_rows);
        return;
    }
    // Nothing readable: empty lists rather than stale ones.
    spot_rows_.clear();
    spot_list->clear();
    _show_curve(std::nullopt);
}

bool MonitoringPage::_save(const std::function<void()>& save)
{
    const QScopedValueRollback<bool> own(saving_, true);
    return ui::guarded(this, ui::Op::Save, save);
}

QString MonitoringPage::_curve_date() const
{
    return dates::iso(curve_date->date());
}

void MonitoringPage::_alert(QLabel* banner, double value)
{
    QPair<double, double> targets{5.0, 14.0};
    ui::guarded(this, ui::Op::Read, [&] { targets = glucose::stored_targets(model().settings()); });
    ui::set_caution(banner, glucose::reading_alert(glucose::_convert(value, unit, MMOL), targets.first,
                                                   targets.second));
}

void MonitoringPage::_save_targets()
{
    const double low = glucose::_convert(target_low->value(), unit, MMOL);
    const double high = glucose::_convert(target_high->value(), unit, MMOL);
    if (low >= high) {
        target_warning->setText(
            QStringLiteral("The lower target must be below the upper target — please adjust."));
        return;
    }
    // Saved as set, with a warning: the vet may have a reason.
    target_warning->setText(glucose::low_target_warning(low));
    _save([&] {
        model().set({{records::Setting::TargetLow, num::fixed(low, 2)},
                     {records::Setting::TargetHigh, num::fixed(high, 2)}});
    });
    _refresh_curve();
}

void MonitoringPage::_refresh_curve()
{
    QList<Record> rows;
    if (ui::guarded(this, ui::Op::Read, [&] { rows = storage::curve_readings(_curve_date()); }))
        _show_curve(rows);
    else
        _show_curve(std::nullopt);
}

void MonitoringPage::_show_curve(std::optional<QList<Record>> readings)
{
    const QString date = _curve_date();
    const int decimals = glucose::decimals(unit);
    const bool ok = readings && ui::guarded(this, ui::Op::Read, [&] {
        // In the order of the curve's axis: a reading after midnight comes
        // after the evening's.
        const QDate curve_day = curve_date->date();
        // Readings whose time can't be read come last, in stored order.
        QList<std::pair<double, Record>> ordered;
        for (const Record& r : *readings)
            ordered.append({curves::minute_of(r, curve_day).value_or(std::numeric_limits<double>::max()), r});
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });

        const QList<CurvePoint> points = curves::points(*readings, curve_day, unit);
        curve_rows_.clear();
        readings_list->clear();
        for (const auto& [minute, r] : ordered) {
            const QString value = r.value(QStringLiteral("value"));
            const int beyond = glucose::beyond_of(value);
            if (!num::parse(value) && beyond == 0)
                continue;
            // The reading's own day when it is not the curve's.
            const QString taken = r.value(QStringLiteral("date"));
            const QString when = (taken.isEmpty() || taken == date ? QString() : dates::day_month(taken) + " ")
                                 + r.value(QStringLiteral("time"));
            curve_rows_.append(r);
            const QString shown_value =
                beyond != 0 ? glucose::point_text(CurvePoint{0, 0, QString(), beyond}, 0, QString())
                            : glucose::_disp(value, r.value(QStringLiteral("unit"))) + QLatin1Char(' ')
                                  + glucose::unit_name(r.value(QStringLiteral("unit")));
            readings_list->addItem(with_note(when + QStringLiteral(" — ") + shown_value, r));
        }

        QList<ExerciseBand> bands;
        walk_rows_ = storage::load_exercise(date);
        walks_list->clear();
        for (const Record& w : walk_rows_) {
            const QString start = w.value(QStringLiteral("start")), end = w.value(QStringLiteral("end"));
            const std::optional<int> s = times::minutes(start), e = times::minutes(end);
            if (s && e && !points.isEmpty())
                bands.append(curves::walk_minutes(*s, *e, points.first().minute, points.last().minute));
            else if (s && e)
                bands.append({double(*s), double(*e)});
            walks_list->addItem(start + QStringLiteral(" – ") + end);
        }

        const auto [low_mmol, high_mmol] = glucose::stored_targets(model().settings());
        const double low = glucose::_convert(low_mmol, MMOL, unit);
        const double high = glucose::_convert(high_mmol, MMOL, unit);
        const storage::Profile profile = model().profile();
        const std::shared_ptr<const injections::Log> log = model().log_for_days(curve_day, curve_day.addDays(2));
        // The marks of each day the curve reaches: its recorded injections
        // where there are any, as the vet report marks them; the profile's
        // times otherwise.
        const QList<glucose::FeedMark> marks =
            points.isEmpty() ? glucose::feed_marks(profile) : curves::day_marks(profile, *log, curve_day, points);
        for (GlucoseCurveChart* view : {chart, preview})
            view->set_data(points, bands, low, high, low, high, smooth_box->isChecked(), decimals, marks);

        range_text->setText(points.isEmpty() ? QString() : glucose::range_line(points, low, high, unit));
        // The dose the vet had set on that day, which may not be today's.
        const std::optional<QDate> day = dates::parse_iso(_curve_date());
        curve_dose->setText(points.isEmpty() || !day
                                ? QString()
                                : QStringLiteral("Dose in force that day: %1.")
                                      .arg(dose_history::describe(dose_history::in_force(
                                          model().dose_history(), profile,
                                          injections::curve_injection(profile, *log, *day)))));
        if (points.isEmpty()) {
            nadir_text->setText(NO_CURVE);
        } else {
            QString sentence = curves::nadir_sentence(points, curve_day, unit, marks);
            sentence.chop(1);  // the full stop
            nadir_text->setText(
                sentence +
                QStringLiteral(". The vet sets the insulin dose from the nadir, not from a single "
                               "high reading (which can be a rebound) — but a very high reading "
                               "still matters and is worth telling the vet."));
        }
    });
    if (!ok) {
        // Nothing readable to draw: an empty curve rather than a stale one.
        curve_rows_.clear();
        readings_list->clear();
        const GlucoseCurveRenderer& drawn = chart->renderer();
        for (GlucoseCurveChart* view : {chart, preview})
            view->set_data({}, {}, drawn.low(), drawn.high(), drawn.low(), drawn.high(),
                           smooth_box->isChecked(), decimals);
        nadir_text->setText(NO_CURVE);
        range_text->clear();
        curve_dose->clear();
    }
    range_text->setVisible(!range_text->text().isEmpty());
    curve_dose->setVisible(!curve_dose->text().isEmpty());
    _show_day_steps(false);
    chart->setAccessibleDescription(
        QStringList{nadir_text->text(), range_text->text()}.join(QLatin1Char(' ')).trimmed());
}

void MonitoringPage::_add_curve_reading()
{
    if (!date_readable(curve_date, this))
        return;
    if (curve_value->value() <= 0) {
        ui::warn(this, QStringLiteral("Reading needed"),
                 QStringLiteral("Please enter a reading above zero."));
        return;
    }
    const QString date = _curve_date();
    const QString time = curve_time->time().toString(QStringLiteral("HH:mm"));
    QString taken = date;
    const bool saved = _save([&] {
        // Stored under the day it was taken: the curve's, or the next for a
        // reading after midnight.
        const int minute = curve_time->time().hour() * 60 + curve_time->time().minute();
        taken = dates::iso(curves::reading_day(curve_date->date(), storage::curve_readings(date), minute,
                                               present::now()));
        model().add_reading(taken, time, curve_value->value(), unit, QStringLiteral("Curve"),
                            curve_note->text().trimmed(), date);
    });
    if (!saved)
        return;
    const QString added = time + (taken == date ? QString() : " on " + dates::day_month(taken))
                          + QStringLiteral(" — ") + num::fixed(curve_value->value(), glucose::decimals(unit))
                          + QLatin1Char(' ') + unit;
    _alert(curve_alert, curve_value->value());
    _keep_curve_date();
    curve_note->clear();
    ui::follow_clock(curve_time, present::now().time(), true);
    _refresh_curve();
    _show_day_steps(true);
    curve_added->setText(QStringLiteral("Added %1 · %2 %3")
                             .arg(added, num::counted(curve_rows_.size(), QStringLiteral("reading")),
                                  (taken == date ? QStringLiteral("on ") : QStringLiteral("on the curve of "))
                                      + dates::day_month(date)));
    curve_added->show();
    preview->show();
}

void MonitoringPage::_add_curve_exercise()
{
    if (!date_readable(curve_date, this))
        return;
    const QString start = walk_start->time().toString(QStringLiteral("HH:mm"));
    const QString end = walk_end->time().toString(QStringLiteral("HH:mm"));
    const std::optional<int> s = times::minutes(start), e = times::minutes(end);
    if (s && e && *e <= *s) {
        ui::warn(this, QStringLiteral("Check the walk times"),
                 QStringLiteral("The walk's end time must be after its start time."));
        return;
    }
    const QString date = _curve_date();
    if (_save([&] { model().add_walk(date, start, end); })) {
        _keep_curve_date();
        _refresh_curve();
    }
}

void MonitoringPage::_remove_curve_reading()
{
    if (remove_selected(this, readings_list, curve_rows_,
                        QStringLiteral("Select a reading in the list first."),
                        [this](const std::function<void()>& f) { return _save(f); },
                        [this](const Record& r, int n) { model().delete_reading(r, n); })) {
        _refresh_curve();
        _show_day_steps(true);
    }
}

void MonitoringPage::_remove_curve_walk()
{
    if (remove_selected(this, walks_list, walk_rows_, QStringLiteral("Select a walk in the list first."),
                        [this](const std::function<void()>& f) { return _save(f); },
                        [this](const Record& r, int n) { model().delete_walk(r, n); }))
        _refresh_curve();
}

void MonitoringPage::_show_day_steps(bool reread)
{
    // The days are read when the curve tab is shown: a visit to the spot
    // checks need not read every curve of the years.
    days_stale_ = days_stale_ || reread;
    if (tabs && tabs->currentIndex() != 1)
        return;
    if (days_stale_) {
        QStringList texts;
        ui::guarded(this, ui::Op::Read, [&] { texts = storage::curve_dates(); });
        curve_days_ = glucose::curve_days(texts);
        days_stale_ = false;
    }
    const QDate day = curve_date->date();
    curve_day_text->setText(dates::format(day, QStringLiteral("ddd d MMM yyyy")));
    previous_day->setEnabled(glucose::step_curve_day(curve_days_, day, -1).has_value());
    next_day->setEnabled(glucose::step_curve_day(curve_days_, day, 1).has_value());
}

void MonitoringPage::_step_day(int direction)
{
    if (const std::optional<QDate> day = glucose::step_curve_day(curve_days_, curve_date->date(), direction))
        curve_date->setDate(*day);  // refreshes the curve
}

void MonitoringPage::_on_smooth(bool on)
{
    _save([&] { model().set(records::Setting::SmoothCurve, records::flag_text(on)); });
    _refresh_curve();
}

void MonitoringPage::_save_curve_image()
{
    const QString date = _curve_date();
    bool has_readings = false;
    QString name;
    if (!ui::guarded(this, ui::Op::Read, [&] {
            has_readings = !storage::curve_readings(date).isEmpty();
            name = chart_image::dog_name(model().profile());
        }))
        return;
    if (!has_readings) {
        ui::info(this, QStringLiteral("Nothing to save"), QStringLiteral("Add some readings first."));
        return;
    }

    const QString path = ui::save_file_name(this, QStringLiteral("Save curve as image"),
                                            file_names::clean(name + QStringLiteral(" curve ") + date,
                                                              QStringLiteral(".png")),
                                            QStringLiteral("PNG image (*.png)"));
    if (path.isEmpty())
        return;
    const QImage image = chart_image::compose(
        name + QStringLiteral(" — glucose curve, ") + dates::day_month(date), nadir_text->text(),
        chart->render_image());
    if (chart_image::save_png(image, path))
        ui::info(this, QStringLiteral("Saved"), QStringLiteral("Curve image saved."));
    else
        ui::warn(this, QStringLiteral("Could not save"),
                 QStringLiteral("Sorry, that couldn't be saved there."));
}

void MonitoringPage::_import_sensor()
{
    const QString title = QStringLiteral("Import sensor readings");
    const QString path =
        ui::open_file_name(this, title, QString(), QStringLiteral("Sensor export (*.csv *.txt)"));
    if (path.isEmpty())
        return;
    sensor::Parsed parsed;
    {
        // Shown only when reading takes a while: a large export.
        QProgressDialog progress(QStringLiteral("Reading the sensor export…"), QStringLiteral("Cancel"),
                                 0, 1, this);
        progress.setWindowTitle(title);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(400);
        // The export is read from the file a piece at a time, however large.
        const auto read = [&](std::optional<sensor::DateOrder> order) {
            return ui::guarded(this, ui::Op::Read, [&] {
                parsed = sensor::parse_export_file(path, [&](qsizetype done, qsizetype total) {
                    progress.setMaximum(int(std::max<qsizetype>(total, 1) / 1024 + 1));
                    progress.setValue(int(std::min(done, total) / 1024));
                    return !progress.wasCanceled();
                }, order);
            });
        };
        if (!read(std::nullopt))
            return;
        if (parsed.data && !parsed.data->unsure_stamp.isEmpty()) {
            // Dates that read both ways, with days far apart one way: the
            // owner says which, shown the first date both ways.
            const QString stamp = parsed.data->unsure_stamp;
            const auto as = [&](sensor::DateOrder order) {
                const auto when = sensor::read_timestamp(stamp, order);
                return when ? dates::format(when->first, QStringLiteral("d MMMM yyyy")) : QString();
            };
            const bool day_first = ui::ask_yes_no(
                this, QStringLiteral("Which way are the dates written?"),
                QStringLiteral("The dates in this file can be read two ways. Its first, “%1”, is "
                               "either %2 (day first, as in the UK) or %3 (month first, as in "
                               "the US).\n\nIs it %2?")
                    .arg(stamp.trimmed(), as(sensor::DateOrder::DayFirst),
                         as(sensor::DateOrder::MonthFirst)));
            const sensor::DateOrder order =
                day_first ? sensor::DateOrder::DayFirst : sensor::DateOrder::MonthFirst;
            if (order != parsed.data->order && !read(order))
                return;
        }
    }
    if (parsed.stopped)
        return;
    if (!parsed.data) {
        ui::warn(this, QStringLiteral("Not a sensor export"),
                 sensor::not_an_export_text());
        return;
    }

    // Dates far from the dog's own are asked about before anything is chosen.
    QString question;
    if (!ui::guarded(this, ui::Op::Read, [&] {
            question = sensor::dates_question(*parsed.data, sensor::first_record_date(), present::today(),
                                              model().profile().value(QStringLiteral("name")));
        }))
        return;
    if (!question.isEmpty() && !ui::ask_yes_no(this, QStringLiteral("Check the dates"), question))
        return;

    const QString range_note = sensor::range_note(*parsed.data);
    SensorImportDialog dialog(parsed.data->days, this, range_note);
    if (!run_import_dialog(dialog))
        return;
    const QSet<QDate> days = dialog.chosen_days();
    if (days.isEmpty())
        return;
    const QList<Record> rows = sensor::curve_rows(*parsed.data, days);
    qsizetype added = 0;
    if (!_save([&] { added = model().add_new_readings(rows); }))
        return;

    QString message = QStringLiteral("Imported %1 for %2.")
                          .arg(num::counted(added, QStringLiteral("reading")),
                               num::counted(days.size(), QStringLiteral("day")));
    if (const qsizetype there = rows.size() - added; there > 0)
        message += QStringLiteral(" %1 already there.")
                       .arg(num::whole(there) + (there == 1 ? QStringLiteral(" was") : QStringLiteral(" were")));
    for (const QString& note : {range_note, sensor::left_out_note(*parsed.data)})
        if (!note.isEmpty())
            message += QLatin1Char(' ') + note;
    // Show the newest imported day's curve; the buttons over it step
    // through the others.
    _show_day_steps(true);
    const QDate newest = *std::max_element(days.begin(), days.end());
    if (curve_date->date() != newest)
        curve_date->setDate(newest);  // refreshes the curve
    else
        _refresh_curve();
    ui::info(this, QStringLiteral("Readings imported"), message);
}
