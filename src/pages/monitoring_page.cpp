// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/monitoring_page.h"
#include "pages/care_records_tabs.h"
#include "pages/monitoring_curve_tab.h"
#include "pages/monitoring_spot_tab.h"
#include "pages/vet_records_tabs.h"

#include "core/glucose.h"
#include "core/records/model.h"
#include "core/storage.h"
#include "widgets/ui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

using glucose::MGDL;
using glucose::MMOL;
using storage::Record;

namespace {

// Where each tab sits.
constexpr int CURVE_TAB = 1;
constexpr int URINE_TAB = 2;
constexpr int WATER_TAB = 3;
constexpr int LABS_TAB = 4;
constexpr int HYPO_TAB = 5;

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
    unit_ = MMOL;
    ui::guarded(this, ui::Op::Read, [&] { unit_ = glucose::stored_unit(model.settings()); });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(18, 12, 18, 0);
    outer->setSpacing(8);

    unit_box_ = new QComboBox;
    unit_box_->addItems({MMOL, MGDL});
    unit_box_->setCurrentText(unit_);
    ui::set_handle(unit_box_, "unit_box");
    auto* bar = new QHBoxLayout;
    QLabel* unit_label = ui::label(QStringLiteral("Glucose units:"), QStringLiteral("pageDesc"));
    unit_label->setBuddy(unit_box_);
    bar->addWidget(unit_label);
    bar->addWidget(unit_box_);
    bar->addStretch(1);
    outer->addLayout(bar);

    // The tabs are put in the page before their pages are built in them:
    // moving a whole built tree of widgets into the window styles every one
    // of them again.
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("sub"));
    outer->addWidget(tabs_, 1);
    const monitoring::Records records{model, [this](const std::function<void()>& save) { return _save(save); }};
    spot_ = new SpotCheckTab(records, ui::tab_pages(tabs_));
    tabs_->addTab(spot_, QStringLiteral("Spot check"));
    curve_ = new CurveTab(records, ui::tab_pages(tabs_));
    tabs_->addTab(curve_, QStringLiteral("Glucose curve"));
    tabs_->addTab(new QWidget, QStringLiteral("Urine && ketones"));
    tabs_->addTab(new QWidget, QStringLiteral("Water"));
    tabs_->addTab(new QWidget, QStringLiteral("Lab results"));
    tabs_->addTab(new QWidget, QStringLiteral("Hypo episodes"));

    connect(unit_box_, &QComboBox::currentTextChanged, this, &MonitoringPage::_on_unit);
    connect(tabs_, &QTabWidget::currentChanged, this, &MonitoringPage::_on_tab);
    connect(spot_, &SpotCheckTab::readings_changed, this, &MonitoringPage::reload);

    _apply_unit();
    reload();
}

void MonitoringPage::_apply_unit()
{
    spot_->set_unit(unit_);
    curve_->set_unit(unit_);
}

void MonitoringPage::_on_unit(const QString& text)
{
    unit_ = text == MGDL ? MGDL : MMOL;
    _save([&] { model().set(records::Setting::GlucoseUnit, unit_); });
    _apply_unit();
    reload();
}

void MonitoringPage::_on_tab(int index)
{
    curve_->set_chosen(index == CURVE_TAB);
    if (index == URINE_TAB)
        _records_tab(urine_, URINE_TAB);
    else if (index == WATER_TAB)
        _records_tab(water_, WATER_TAB);
    else if (index == LABS_TAB)
        _records_tab(labs_, LABS_TAB);
    else if (index == HYPO_TAB)
        _records_tab(hypo_, HYPO_TAB);
}

template <typename Tab> void MonitoringPage::_records_tab(Tab*& tab, int index)
{
    if (tab)
        return;
    tab = new Tab(model());  // reads its records
    ui::replace_tab(tabs_, index, tab);
    ui::name_from_labels(tab);
}

bool MonitoringPage::_save(const std::function<void()>& save)
{
    const QScopedValueRollback<bool> own(saving_, true);
    return ui::guarded(this, ui::Op::Save, save);
}

void MonitoringPage::reload()
{
    for (RecordsTab* tab : std::initializer_list<RecordsTab*>{urine_, water_, labs_, hypo_})
        if (tab)
            tab->reload();
    spot_->follow_clock(false);
    curve_->follow_clock(false);
    // One read of the readings file serves both tabs, and only the rows shown
    // are made into records: the file can hold years of them, and this runs
    // on every visit.
    QList<Record> curve_rows;
    const bool ok = ui::guarded(this, ui::Op::Read, [&] {
        storage::ReadingsShown shown = model().readings_shown(curve_->curve_date(), 15);
        spot_->show_rows(shown.spots);
        curve_rows = shown.curve;
    });
    curve_->show_day_steps(true);
    if (ok) {
        curve_->show_curve(curve_rows);
        return;
    }
    // Nothing readable: empty lists rather than stale ones.
    spot_->show_rows({});
    curve_->show_curve(std::nullopt);
}
