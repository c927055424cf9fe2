// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small records of the dog's care: hypo episodes (a form of their own,
// used on Monitoring's tab and in the dialog the Emergency card opens), and
// My dog's other medicines and, for an entire bitch, her seasons.

#include "pages/page.h"
#include "pages/vet_records_tabs.h"

#include <QDialog>

class DateBox;
class EasyTime;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// When a hypo happened, the signs seen, what was given and what happened
// after.
class HypoForm : public QWidget {
    Q_OBJECT
public:
    explicit HypoForm(records::Model& model, QWidget* parent = nullptr);
    // Adds the episode the boxes hold and empties them; false, with the
    // reason shown, when there is nothing to save or it couldn't be saved.
    bool save();
    // Date and time boxes the owner has not changed follow the clock.
    void follow_clock(bool always = false);
    // The form's last box, for the tab order into what follows it.
    QWidget* last_box() const;

private:
    QDateEdit* date = nullptr;
    EasyTime* time = nullptr;
    QLineEdit* signs = nullptr;
    QLineEdit* given = nullptr;
    QLineEdit* after = nullptr;

private:
    records::Model& model_;
};

// "Note what happened", opened from the Emergency card once its steps are
// shown.
class HypoDialog : public QDialog {
    Q_OBJECT
public:
    explicit HypoDialog(records::Model& model, QWidget* parent = nullptr);

private:
    HypoForm* form = nullptr;
    QPushButton* save = nullptr;
};

// Monitoring's tab: the form and the episodes stored, newest first.
class HypoTab : public RecordsTab {
    Q_OBJECT
public:
    explicit HypoTab(records::Model& model, QWidget* parent = nullptr);
    void reload() override;

private:
    HypoForm* form = nullptr;
    QPushButton* save = nullptr;
};

// Other medicines: name, dose, from and to (none while still given).
class MedicinesBox : public RecordsTab {
    Q_OBJECT
public:
    explicit MedicinesBox(records::Model& model, QWidget* parent = nullptr);
    void reload() override;

protected:
    QString _when(const storage::Record& row) const override;

private:
    void _save();

    QLineEdit* name = nullptr;
    QLineEdit* dose = nullptr;
    QDateEdit* from = nullptr;
    DateBox* to = nullptr;
    QPushButton* save = nullptr;
};

// An entire bitch's seasons: from and to.
class SeasonsBox : public RecordsTab {
    Q_OBJECT
public:
    explicit SeasonsBox(records::Model& model, QWidget* parent = nullptr);
    void reload() override;

protected:
    QString _when(const storage::Record& row) const override;

private:
    void _save();

    QDateEdit* from = nullptr;
    DateBox* to = nullptr;
    QPushButton* save = nullptr;
};

// My dog's tab of other medicines and seasons; the seasons only for an
// entire bitch (as the profile says), with a line saying so otherwise.
class CareRecordsPage : public Page {
    Q_OBJECT
public:
    explicit CareRecordsPage(records::Model& model, QWidget* parent = nullptr);
    void reload() override;

private:
    MedicinesBox* medicines = nullptr;
    SeasonsBox* seasons = nullptr;
    QLabel* seasons_note = nullptr;
};
