// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The controls of the tabs of records besides glucose (urine tests, water,
// lab results, hypo episodes, other medicines and seasons) as their tests
// reach them: by the handles each tab gives them, found once it is built.

#include "gui_testing.h"

#include "widgets/chart_view.h"
#include "widgets/inputs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace testing {

// What every tab of records has: its list and the button removing the
// selected row.
struct RecordsListControls {
    explicit RecordsListControls(const QWidget* tab) : tab_(tab) {}

protected:
    const QWidget* tab_;

public:
    QListWidget* list = control<QListWidget>(tab_, "list");
    QPushButton* remove = control<QPushButton>(tab_, "remove");
};

struct UrineControls : RecordsListControls {
    using RecordsListControls::RecordsListControls;
    QDateEdit* date = control<QDateEdit>(tab_, "date");
    EasyTime* time = control<EasyTime>(tab_, "time");
    QComboBox* glucose = control<QComboBox>(tab_, "glucose");
    QComboBox* ketones = control<QComboBox>(tab_, "ketones");
    QLineEdit* note = control<QLineEdit>(tab_, "note");
    QPushButton* save = control<QPushButton>(tab_, "save");
    QLabel* ketone_alert = control<QLabel>(tab_, "ketone_alert");
};

struct WaterControls : RecordsListControls {
    using RecordsListControls::RecordsListControls;
    QDateEdit* date = control<QDateEdit>(tab_, "date");
    EasySpin* ml = control<EasySpin>(tab_, "ml");
    QLineEdit* note = control<QLineEdit>(tab_, "note");
    QPushButton* save = control<QPushButton>(tab_, "save");
    QLabel* per_kg = control<QLabel>(tab_, "per_kg");
    WeightChart* chart = control<WeightChart>(tab_, "chart");
};

struct LabsControls : RecordsListControls {
    using RecordsListControls::RecordsListControls;
    QDateEdit* date = control<QDateEdit>(tab_, "date");
    QComboBox* test = control<QComboBox>(tab_, "test");
    QLineEdit* value = control<QLineEdit>(tab_, "value");
    QComboBox* unit = control<QComboBox>(tab_, "unit");
    QLineEdit* note = control<QLineEdit>(tab_, "note");
    QPushButton* save = control<QPushButton>(tab_, "save");
};

// The hypo's form with its Save button, on the Hypo episodes tab or in the
// dialog the Emergency card opens.
struct HypoControls {
    explicit HypoControls(const QWidget* holder) : holder_(holder) {}

private:
    const QWidget* holder_;

public:
    QDateEdit* date = control<QDateEdit>(holder_, "date");
    EasyTime* time = control<EasyTime>(holder_, "time");
    QLineEdit* signs = control<QLineEdit>(holder_, "signs");
    QLineEdit* given = control<QLineEdit>(holder_, "given");
    QLineEdit* after = control<QLineEdit>(holder_, "after");
    QPushButton* save = control<QPushButton>(holder_, "save");
};

struct MedicinesControls : RecordsListControls {
    using RecordsListControls::RecordsListControls;
    QLineEdit* name = control<QLineEdit>(tab_, "name");
    QLineEdit* dose = control<QLineEdit>(tab_, "dose");
    QDateEdit* from = control<QDateEdit>(tab_, "from");
    DateBox* to = control<DateBox>(tab_, "to");
    QPushButton* save = control<QPushButton>(tab_, "save");
};

struct SeasonsControls : RecordsListControls {
    using RecordsListControls::RecordsListControls;
    QDateEdit* from = control<QDateEdit>(tab_, "from");
    DateBox* to = control<DateBox>(tab_, "to");
    QPushButton* save = control<QPushButton>(tab_, "save");
};

} // namespace testing
