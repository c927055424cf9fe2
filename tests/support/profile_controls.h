// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Profile tab's fields as its tests reach them: by the handles the page
// gives them, found once the page is built.

#include "gui_testing.h"

#include "widgets/inputs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace testing {

// Resolves the fields of one built page into typed pointers when constructed, so that a test can
// fill in the form, press Save and read the hints through members. Nothing is owned or refreshed:
// if the page is rebuilt or destroyed, a new object is needed. The values themselves are read from
// the widgets at each use, so they are current.
struct ProfileControls {
    explicit ProfileControls(const QWidget* page) : page_(page) {}

private:
    // Kept first among the data members, since the initialisers below use it and run from top to
    // bottom; below them it would still be unset when they read it.
    const QWidget* page_;

public:
    // From here on each member has the same name as the handle it looks up. When the page renames
    // a handle, the string here has to follow.
    QLineEdit* name = control<QLineEdit>(page_, "name");
    QLineEdit* breed = control<QLineEdit>(page_, "breed");
    QComboBox* sex = control<QComboBox>(page_, "sex");
    QComboBox* neutered = control<QComboBox>(page_, "neutered");
    QDateEdit* dob = control<QDateEdit>(page_, "dob");
    EasySpin* weight_now = control<EasySpin>(page_, "weight_now");
    EasySpin* weight_ideal = control<EasySpin>(page_, "weight_ideal");
    QComboBox* insulin_type = control<QComboBox>(page_, "insulin_type");
    // A DoseSpin, where the two weights are EasySpin: the template argument has to follow the
    // widget class the page uses for the field.
    DoseSpin* dose = control<DoseSpin>(page_, "dose");
    QComboBox* strength = control<QComboBox>(page_, "strength");
    QComboBox* device = control<QComboBox>(page_, "device");
    QComboBox* pen_step = control<QComboBox>(page_, "pen_step");
    QComboBox* frequency = control<QComboBox>(page_, "frequency");
    EasyTime* time_am = control<EasyTime>(page_, "time_am");
    EasyTime* time_pm = control<EasyTime>(page_, "time_pm");
    QLineEdit* vet_name = control<QLineEdit>(page_, "vet_name");
    QLineEdit* vet_practice = control<QLineEdit>(page_, "vet_practice");
    QLineEdit* vet_phone = control<QLineEdit>(page_, "vet_phone");
    QLineEdit* vet_oh_name = control<QLineEdit>(page_, "vet_oh_name");
    QLineEdit* vet_oh_phone = control<QLineEdit>(page_, "vet_oh_phone");
    QLineEdit* owner_name = control<QLineEdit>(page_, "owner_name");
    QLineEdit* owner_phone = control<QLineEdit>(page_, "owner_phone");
    QLineEdit* vet_address = control<QLineEdit>(page_, "vet_address");
    QLineEdit* out_of_hours_address = control<QLineEdit>(page_, "out_of_hours_address");
    QLineEdit* insulin_kept = control<QLineEdit>(page_, "insulin_kept");
    QLineEdit* sharps_disposal = control<QLineEdit>(page_, "sharps_disposal");
    QLineEdit* meter = control<QLineEdit>(page_, "meter");
    QLabel* setup_note = control<QLabel>(page_, "setup_note");
    QLabel* insulin_hint = control<QLabel>(page_, "insulin_hint");
    QLabel* caution = control<QLabel>(page_, "caution");
    QLabel* weight_now_hint = control<QLabel>(page_, "weight_now_hint");
    QLabel* weight_ideal_hint = control<QLabel>(page_, "weight_ideal_hint");
    QLabel* dose_hint = control<QLabel>(page_, "dose_hint");
    QPushButton* save_button = control<QPushButton>(page_, "save_button");
};

} // namespace testing
