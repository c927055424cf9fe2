// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The injection dialog's controls as its tests reach them: by the handles
// the dialog gives them.

#include "gui_testing.h"

#include "widgets/inputs.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace testing {

struct InjectionControls {
    explicit InjectionControls(const QWidget* page) : page_(page) {}

private:
    const QWidget* page_;

public:
    QLabel* heading = control<QLabel>(page_, "heading");
    QLabel* dose_line = control<QLabel>(page_, "dose_line");
    QComboBox* dose = control<QComboBox>(page_, "dose");
    EasyTime* time = control<EasyTime>(page_, "time");
    EasySpin* units = control<EasySpin>(page_, "units");
    QComboBox* outcome = control<QComboBox>(page_, "outcome");
    QLabel* reason_label = control<QLabel>(page_, "reason_label");
    QLineEdit* reason = control<QLineEdit>(page_, "reason");
    QComboBox* who = control<QComboBox>(page_, "who");
    QLineEdit* note = control<QLineEdit>(page_, "note");
    QPushButton* save_button = control<QPushButton>(page_, "save_button");
};

} // namespace testing
