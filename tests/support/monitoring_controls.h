// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Monitoring page's controls as its tests reach them: by the handles
// the page gives them, found once the page is built.

#include "gui_testing.h"

#include "pages/monitoring_curve_tab.h"
#include "render/glucose_chart.h"
#include "widgets/chart_view.h"
#include "widgets/inputs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace testing {

// Collects pointers to one page's widgets as the object is constructed, for tests that log spot
// readings and build or look at curves. The lookups run once, in declaration order, so the page
// must exist with these widgets in it beforehand, and the pointers are good for as long as the
// page keeps them. Tabs that come into being when they are chosen can't be found that early;
// records_tab() switches to one and searches for it at the time of the call.
struct MonitoringControls {
    explicit MonitoringControls(const QWidget* page) : page_(page) {}

    // A tab of records besides glucose, chosen (and so built) by the owner.
    template <typename Tab> Tab* records_tab(int index) const
    {
        // The switch has to come before the search, because choosing the tab is what builds it.
        // The index and `Tab` must belong together: findChild goes by type alone and gives null
        // when the page holds no such widget.
        tabs->setCurrentIndex(index);
        return page_->findChild<Tab*>();
    }

private:
    // Must stay above the public members: their initialisers read it, and C++ runs them in
    // declaration order whatever the access labels say.
    const QWidget* page_;

public:
    QComboBox* unit_box = control<QComboBox>(page_, "unit_box");
    // The handle here is "sub", unlike the member's name. records_tab() relies on this pointer.
    QTabWidget* tabs = page_->findChild<QTabWidget*>(QStringLiteral("sub"));

    QDateEdit* spot_date = control<QDateEdit>(page_, "spot_date");
    EasyTime* spot_time = control<EasyTime>(page_, "spot_time");
    EasySpin* spot_value = control<EasySpin>(page_, "spot_value");
    QComboBox* spot_context = control<QComboBox>(page_, "spot_context");
    QLineEdit* spot_note = control<QLineEdit>(page_, "spot_note");
    QPushButton* spot_log = control<QPushButton>(page_, "spot_log");
    QLabel* spot_alert = control<QLabel>(page_, "spot_alert");
    QListWidget* spot_list = control<QListWidget>(page_, "spot_list");
    QPushButton* spot_remove = control<QPushButton>(page_, "spot_remove");

    // Found by its class instead of a handle, so it is the page's first CurveTab, or null if there
    // is none yet.
    CurveTab* curve_tab = page_->findChild<CurveTab*>();
    QDateEdit* curve_date = control<QDateEdit>(page_, "curve_date");
    QLabel* curve_kept_text = control<QLabel>(page_, "curve_kept_text");
    QPushButton* new_curve = control<QPushButton>(page_, "new_curve");
    EasyTime* curve_time = control<EasyTime>(page_, "curve_time");
    EasySpin* curve_value = control<EasySpin>(page_, "curve_value");
    QLineEdit* curve_note = control<QLineEdit>(page_, "curve_note");
    QPushButton* curve_add = control<QPushButton>(page_, "curve_add");
    QLabel* curve_added = control<QLabel>(page_, "curve_added");
    GlucoseCurveChart* preview = control<GlucoseCurveChart>(page_, "preview");
    EasyTime* walk_start = control<EasyTime>(page_, "walk_start");
    EasyTime* walk_end = control<EasyTime>(page_, "walk_end");
    QPushButton* walk_add = control<QPushButton>(page_, "walk_add");
    QLabel* curve_alert = control<QLabel>(page_, "curve_alert");
    QPushButton* sensor_import = control<QPushButton>(page_, "sensor_import");
    EasySpin* target_low = control<EasySpin>(page_, "target_low");
    EasySpin* target_high = control<EasySpin>(page_, "target_high");
    QLabel* target_warning = control<QLabel>(page_, "target_warning");
    QLabel* nadir_text = control<QLabel>(page_, "nadir_text");
    QLabel* curve_dose = control<QLabel>(page_, "curve_dose");
    QCheckBox* smooth_box = control<QCheckBox>(page_, "smooth_box");
    GlucoseCurveChart* chart = control<GlucoseCurveChart>(page_, "chart");
    QPushButton* previous_day = control<QPushButton>(page_, "previous_day");
    QLabel* curve_day_text = control<QLabel>(page_, "curve_day_text");
    QPushButton* next_day = control<QPushButton>(page_, "next_day");
    QLabel* range_text = control<QLabel>(page_, "range_text");
    QPushButton* save_image = control<QPushButton>(page_, "save_image");
    QListWidget* readings_list = control<QListWidget>(page_, "readings_list");
    QListWidget* walks_list = control<QListWidget>(page_, "walks_list");
    QPushButton* remove_reading = control<QPushButton>(page_, "remove_reading");
    QPushButton* remove_walk = control<QPushButton>(page_, "remove_walk");
};

} // namespace testing
