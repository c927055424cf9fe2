// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Insulin & doses page's controls as its tests reach them: by the handles
// the page gives them, found once the page is built.

#include "gui_testing.h"

#include "widgets/inputs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace testing {

// Looks up the widgets of one page when the object is made and keeps them as plain pointers, so a
// test can set a choice and read the resulting labels without searching again. The page has to be
// built before this object and has to outlive its use, since the pointers own nothing and are not
// looked up a second time.
struct InsulinControls {
    explicit InsulinControls(const QWidget* page) : page_(page) {}

private:
    // Stands ahead of the controls because members are initialised in the order they are declared,
    // and each lookup below reads it.
    const QWidget* page_;

public:
    QLabel* dose_label = control<QLabel>(page_, "dose_label");
    QComboBox* part_rule = control<QComboBox>(page_, "part_rule");
    QWidget* meal_row = control<QWidget>(page_, "meal_row");
    QComboBox* meal = control<QComboBox>(page_, "meal");
    QLabel* result = control<QLabel>(page_, "result");
    QPushButton* record_button = control<QPushButton>(page_, "record_button");
    QLabel* caution = control<QLabel>(page_, "caution");
    QLabel* low_reading = control<QLabel>(page_, "low_reading");
    QLabel* product_notes = control<QLabel>(page_, "product_notes");
    QLabel* handling_notes = control<QLabel>(page_, "handling_notes");
    DateBox* opened = control<DateBox>(page_, "opened");
    QLabel* opened_text = control<QLabel>(page_, "opened_text");
    QLabel* opened_caution = control<QLabel>(page_, "opened_caution");
    QLabel* vet_numbers = control<QLabel>(page_, "vet_numbers");
    QCheckBox* remind_on = control<QCheckBox>(page_, "remind_on");
    QComboBox* lead = control<QComboBox>(page_, "lead");
    QCheckBox* repeat = control<QCheckBox>(page_, "repeat");
    QCheckBox* in_tray = control<QCheckBox>(page_, "in_tray");
    QCheckBox* at_login = control<QCheckBox>(page_, "at_login");
    QLabel* reminder_hint = control<QLabel>(page_, "reminder_hint");
};

} // namespace testing
