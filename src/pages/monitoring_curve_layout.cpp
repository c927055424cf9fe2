// SPDX-License-Identifier: GPL-3.0-or-later
// The curve tab's widgets, laid out card by card, and what each one does
// when used.
#include "pages/monitoring_curve_tab.h"

#include "core/records/model.h"
#include "pages/monitoring_parts.h"

#include "core/storage.h"
#include "pages/sensor_dialog.h"
#include "widgets/chart_view.h"
#include "widgets/inputs.h"
#include "widgets/ui.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using monitoring::row_of;

namespace {

// Keeps the widget's room in its layout while it is hidden.
void keep_room_when_hidden(QWidget* w)
{
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

} // namespace

CurveTab::CurveTab(const monitoring::Records& records, QWidget* parent)
    : QWidget(parent), records_(records)
{
    QVBoxLayout* col = ui::scroll_page(this, QMargins(2, 12, 2, 12), 14);
    col->addWidget(ui::label(QStringLiteral("Glucose curve"), QStringLiteral("pageTitle")));
    col->addWidget(ui::label(
        QStringLiteral(
            "Enter the day's readings every couple of hours and the curve builds itself — about 7 "
            "readings across ~12 hours on twice-daily insulin. On a once-daily long-acting insulin "
            "the low point comes later in the day; a continuous sensor is the easiest way to "
            "capture the full 24 hours. Add walks to see them as shaded bands."),
        QStringLiteral("pageDesc"), true));
    _build_entry(col);
    _build_range(col);
    _build_curve(col);
    _build_lists(col);
    col->addStretch(1);

    bool smooth = false;
    ui::guarded(this, ui::Op::Read, [&] {
        smooth = records_.model.settings().flag(records::Setting::SmoothCurve);
    });
    smooth_box_->setChecked(smooth);

    _connect();
    run_import_dialog_ = [](SensorImportDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    _show_kept();
}

void CurveTab::_build_entry(QVBoxLayout* col)
{
    QVBoxLayout* build = nullptr;
    col->addWidget(ui::card(QStringLiteral("Build the curve"), &build));
    date_ = monitoring::date_box();
    date_->setAccessibleName(QStringLiteral("Curve date"));
    time_ = new EasyTime;
    time_->setAccessibleName(QStringLiteral("Reading time"));
    value_ = new EasySpin;
    value_->setAccessibleName(QStringLiteral("Reading value"));
    note_ = new QLineEdit;
    note_->setPlaceholderText(QStringLiteral("Note (e.g. storm, hot walk) — optional"));
    note_->setAccessibleName(QStringLiteral("Reading note"));
    add_ = ui::button(QStringLiteral("Add reading"), QStringLiteral("action"));
    walk_start_ = new EasyTime(QStringLiteral("10:00"));
    walk_start_->setAccessibleName(QStringLiteral("Walk start"));
    walk_end_ = new EasyTime(QStringLiteral("10:45"));
    walk_end_->setAccessibleName(QStringLiteral("Walk end"));
    walk_add_ = ui::button(QStringLiteral("Add walk"), QStringLiteral("action"));
    // The labels share one column, so the reading's boxes and the walk's line
    // up; the note and the reading's button wrap to a row of their own, which
    // keeps the card within a 1024-pixel-wide window.
    auto* entry = new QGridLayout;
    entry->setContentsMargins(0, 0, 0, 0);
    entry->setHorizontalSpacing(8);
    entry->setVerticalSpacing(10);
    _build_entry_rows(entry);
    build->addLayout(entry);
    // The curve so far, small, once a reading is added: the full chart is a
    // screen further down on a small window.
    preview_ = new GlucoseCurveChart(nullptr, 170);
    preview_->setAccessibleName(QStringLiteral("The curve so far"));
    preview_->hide();
    build->addWidget(preview_);
    alert_ = ui::caution_banner();
    alert_->setAccessibleName(QStringLiteral("About this reading"));
    build->addWidget(alert_);
    sensor_import_ = ui::button(QStringLiteral("Import sensor readings…"), QStringLiteral("action"));
    build->addLayout(ui::right_row({sensor_import_}));
}

void CurveTab::_build_entry_rows(QGridLayout* entry)
{
    const auto add_row = [&](int r, const QString& text, QWidget* buddy, const QList<QWidget*>& rest) {
        QLabel* label = ui::label(text);
        label->setBuddy(buddy);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        entry->addWidget(label, r, 0);
        QHBoxLayout* boxes = row_of(QList<QWidget*>{buddy} + rest);
        boxes->setSpacing(8);
        entry->addLayout(boxes, r, 1);
    };
    kept_text_ = ui::label(QString());
    kept_text_->setAccessibleName(QStringLiteral("Curve being added to"));
    new_curve_ = ui::button(QStringLiteral("Start a new curve"), QStringLiteral("action"));
    add_row(0, QStringLiteral("Curve date:"), date_, {});
    // Under the date, shown once something is saved under it: beside it the
    // row would be wider than a 1024-pixel-wide window.
    QHBoxLayout* kept = row_of({kept_text_, new_curve_});
    kept->setSpacing(12);
    entry->addLayout(kept, 1, 1);
    // The rows that show up after a save keep their room from the start, so
    // the boxes and buttons under them stay where the owner last saw them.
    keep_room_when_hidden(kept_text_);
    keep_room_when_hidden(new_curve_);
    add_row(2, QStringLiteral("Reading:"), time_, {value_});
    auto* note_row = new QHBoxLayout;
    note_row->setContentsMargins(0, 0, 0, 0);
    note_row->addWidget(note_, 1);  // as wide as the row allows, so its hint shows whole
    note_row->addWidget(add_);
    note_row->addStretch(0);
    entry->addLayout(note_row, 3, 1);
    // One short line: a wrapped one in the grid would squeeze the rows.
    added_ = ui::label(QString());
    added_->setAccessibleName(QStringLiteral("Reading added"));
    keep_room_when_hidden(added_);
    added_->hide();
    entry->addWidget(added_, 4, 1);
    add_row(5, QStringLiteral("Walk:"), walk_start_, {ui::label(QStringLiteral("to")), walk_end_, walk_add_});
}

void CurveTab::_build_range(QVBoxLayout* col)
{
    QVBoxLayout* range = nullptr;
    col->addWidget(ui::card(QStringLiteral("Target range"), &range));
    target_low_ = new EasySpin;
    target_low_->setAccessibleName(QStringLiteral("Low target"));
    target_high_ = new EasySpin;
    target_high_->setAccessibleName(QStringLiteral("High target"));
    // The sentence above its two boxes, so the row fits a small window.
    range->addWidget(ui::label(QStringLiteral("Aim to keep between")));
    range->addLayout(row_of({target_low_, ui::label(QStringLiteral("and")), target_high_}));
    target_warning_ = ui::label(QString(), QString(), true);
    target_warning_->setStyleSheet(QStringLiteral("color:#c0392b; font-size:15px;"));
    range->addWidget(target_warning_);
    range->addWidget(ui::label(
        QStringLiteral("Default 5–14 mmol/L; Caninsulin's maker aims for 5.5–14 mmol/L over the "
                       "day. Your vet may set different targets for your dog — some are kept a "
                       "little higher. Below the low line is heading toward a hypo (the maker counts "
                       "under 3.3 mmol/L as hypoglycaemia)."),
        QStringLiteral("fieldHint"), true));
}

void CurveTab::_build_curve(QVBoxLayout* col)
{
    QVBoxLayout* curve = nullptr;
    col->addWidget(ui::card(QStringLiteral("Curve"), &curve));
    nadir_text_ = ui::label(NO_CURVE, QStringLiteral("pageDesc"), true);
    smooth_box_ = new QCheckBox(
        QStringLiteral("Smooth the curve (on-screen only — the vet report stays exact)"));
    // One above the other: side by side they need more than a small window's width.
    dose_ = ui::label(QString(), QStringLiteral("pageDesc"), true);
    dose_->hide();
    curve->addWidget(nadir_text_);
    curve->addWidget(dose_);
    curve->addWidget(smooth_box_);
    previous_day_ = ui::button(QStringLiteral("‹ Previous day"), QStringLiteral("action"));
    previous_day_->setToolTip(QStringLiteral("The day before with a curve (Alt+Left)"));
    next_day_ = ui::button(QStringLiteral("Next day ›"), QStringLiteral("action"));
    next_day_->setToolTip(QStringLiteral("The next day with a curve (Alt+Right)"));
    day_text_ = ui::label(QString(), QStringLiteral("sectionTitle"));
    day_text_->setAccessibleName(QStringLiteral("Day shown"));
    curve->addLayout(row_of({previous_day_, day_text_, next_day_}));
    chart_ = new GlucoseCurveChart;
    chart_->setAccessibleName(QStringLiteral("Glucose curve"));
    curve->addWidget(chart_);
    range_text_ = ui::label(QString(), QStringLiteral("pageDesc"), true);
    range_text_->setAccessibleName(QStringLiteral("Time in range"));
    range_text_->hide();
    curve->addWidget(range_text_);
    save_image_ = ui::button(QStringLiteral("Save curve as image…"), QStringLiteral("action"));
    curve->addLayout(ui::right_row({save_image_}));
}

void CurveTab::_build_lists(QVBoxLayout* col)
{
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
    column(QStringLiteral("Readings"), readings_list_, remove_reading_, QStringLiteral("Remove reading"));
    column(QStringLiteral("Walks"), walks_list_, remove_walk_, QStringLiteral("Remove walk"));
    entries->addLayout(columns);
}

void CurveTab::_connect()
{
    ui::set_handles({
        {date_, "curve_date"}, {kept_text_, "curve_kept_text"}, {new_curve_, "new_curve"},
        {time_, "curve_time"}, {value_, "curve_value"}, {note_, "curve_note"}, {add_, "curve_add"},
        {added_, "curve_added"}, {preview_, "preview"}, {walk_start_, "walk_start"},
        {walk_end_, "walk_end"}, {walk_add_, "walk_add"}, {alert_, "curve_alert"},
        {sensor_import_, "sensor_import"}, {target_low_, "target_low"}, {target_high_, "target_high"},
        {target_warning_, "target_warning"}, {nadir_text_, "nadir_text"}, {dose_, "curve_dose"},
        {smooth_box_, "smooth_box"}, {chart_, "chart"}, {previous_day_, "previous_day"},
        {day_text_, "curve_day_text"}, {next_day_, "next_day"}, {range_text_, "range_text"},
        {save_image_, "save_image"}, {readings_list_, "readings_list"}, {walks_list_, "walks_list"},
        {remove_reading_, "remove_reading"}, {remove_walk_, "remove_walk"}});

    connect(date_, &QDateEdit::dateChanged, this, [this] {
        // What was just added belongs to the day before.
        added_->hide();
        preview_->hide();
        _show_kept();
        _refresh();
    });
    connect(previous_day_, &QPushButton::clicked, this, [this] { _step_day(-1); });
    connect(next_day_, &QPushButton::clicked, this, [this] { _step_day(1); });
    for (const auto& [key, direction] : {std::pair{Qt::Key_Left, -1}, std::pair{Qt::Key_Right, 1}}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, d = direction] { _step_day(d); });
    }
    connect(new_curve_, &QPushButton::clicked, this, &CurveTab::_start_new_curve);
    // The card has two buttons: Return in a reading's box adds the reading,
    // in a walk's box the walk.
    for (QWidget* box : std::initializer_list<QWidget*>{time_, value_, note_})
        ui::presses_on_return(box, add_);
    for (QWidget* box : std::initializer_list<QWidget*>{walk_start_, walk_end_})
        ui::presses_on_return(box, walk_add_);
    connect(add_, &QPushButton::clicked, this, &CurveTab::_add_reading);
    connect(walk_add_, &QPushButton::clicked, this, &CurveTab::_add_walk);
    // Saved when the owner finishes typing a value (or steps it), not on each
    // keystroke: a save that is refused is then reported once.
    for (EasySpin* box : {target_low_, target_high_})
        box->setKeyboardTracking(false);
    connect(target_low_, &QDoubleSpinBox::valueChanged, this, [this] { _save_targets(); });
    connect(target_high_, &QDoubleSpinBox::valueChanged, this, [this] { _save_targets(); });
    connect(smooth_box_, &QCheckBox::toggled, this, &CurveTab::_on_smooth);
    connect(save_image_, &QPushButton::clicked, this, &CurveTab::_save_image);
    connect(sensor_import_, &QPushButton::clicked, this, &CurveTab::_import_sensor);
    connect(remove_reading_, &QPushButton::clicked, this, &CurveTab::_remove_reading);
    connect(remove_walk_, &QPushButton::clicked, this, &CurveTab::_remove_walk);
}
