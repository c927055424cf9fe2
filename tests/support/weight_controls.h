// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Weight tab's controls as its tests reach them: by the handles the
// page gives them, found once the page is built.

#include "gui_testing.h"

#include "widgets/chart_view.h"
#include "widgets/inputs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListView>
#include <QPushButton>

namespace testing {

struct WeightControls {
    explicit WeightControls(const QWidget* page) : page_(page) {}

private:
    const QWidget* page_;

public:
    QDateEdit* date_box = control<QDateEdit>(page_, "date_box");
    EasySpin* weight_box = control<EasySpin>(page_, "weight_box");
    QPushButton* add_button = control<QPushButton>(page_, "add_button");
    QListView* weigh_in_list = control<QListView>(page_, "weigh_in_list");  // newest first
    // The list's lines as it shows them, and choosing one as a click does.
    int weigh_in_count() const { return weigh_in_list->model()->rowCount(); }
    QString weigh_in_text(int row) const { return weigh_in_list->model()->index(row, 0).data().toString(); }
    void choose_weigh_in(int row) const { weigh_in_list->setCurrentIndex(weigh_in_list->model()->index(row, 0)); }
    QPushButton* remove_button = control<QPushButton>(page_, "remove_button");
    QLabel* current_line = control<QLabel>(page_, "current_line");
    QComboBox* score_box = control<QComboBox>(page_, "score_box");
    QLabel* description_line = control<QLabel>(page_, "description_line");
    QLabel* estimate_line = control<QLabel>(page_, "estimate_line");
    QPushButton* ideal_button = control<QPushButton>(page_, "ideal_button");
    QComboBox* range_box = control<QComboBox>(page_, "range_box");
    QPushButton* save_button = control<QPushButton>(page_, "save_button");
    QPushButton* clear_button = control<QPushButton>(page_, "clear_button");
    QLabel* latest_line = control<QLabel>(page_, "latest_line");
    WeightChart* chart = control<WeightChart>(page_, "chart");
};

} // namespace testing
