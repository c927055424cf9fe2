// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Home's controls as its tests reach them: by the handles the page gives
// them, found once the page is built.

#include "gui_testing.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace testing {

struct HomeControls {
    explicit HomeControls(const QWidget* page) : page_(page) {}

private:
    const QWidget* page_;

public:
    QLabel* subtitle = control<QLabel>(page_, "subtitle");
    QLabel* card_subtitle = control<QLabel>(page_, "card_subtitle");
    QLabel* dog_value = control<QLabel>(page_, "dog_value");
    QLabel* dog_sub = control<QLabel>(page_, "dog_sub");
    QLabel* dose_value = control<QLabel>(page_, "dose_value");
    QLabel* dose_sub = control<QLabel>(page_, "dose_sub");
    QLabel* weight_value = control<QLabel>(page_, "weight_value");
    QLabel* weight_sub = control<QLabel>(page_, "weight_sub");
    QLabel* status = control<QLabel>(page_, "status");
    QLabel* caution = control<QLabel>(page_, "caution");
    QLineEdit* notes = control<QLineEdit>(page_, "notes");
    QPushButton* save_button = control<QPushButton>(page_, "save_button");
    QLabel* injections_day = control<QLabel>(page_, "injections_day");
    QLabel* injections_hint = control<QLabel>(page_, "injections_hint");
    QWidget* start_here = control<QWidget>(page_, "start_here");
    QPushButton* start_button = control<QPushButton>(page_, "start_button");
    QList<QComboBox*> answers = control_row<QComboBox>(page_, "answer");  // one per daily check item
    QList<QLabel*> injection_lines = control_row<QLabel>(page_, "injection_line");
    QList<QPushButton*> injection_buttons = control_row<QPushButton>(page_, "injection_button");

    // The texts of today's injection lines that are shown.
    QStringList shown_injection_lines() const
    {
        QStringList out;
        for (const QLabel* l : injection_lines)
            if (!l->isHidden())
                out << l->text();
        return out;
    }
};

} // namespace testing
