// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The injection dialog, for two commands that never mix:
// - "Record a dose" (record()) always adds a row and always goes through
//   the guard against a second dose. It names the dose it records and lets
//   the owner choose among the doses of the last 36 hours, the one due now
//   first.
// - "Correct this record" (correct()) comes only from a record's own
//   "Change…", names the record it changes, and replaces that row alone.

#include "core/injections.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class EasySpin;
class EasyTime;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace records {
class Model;
}

class InjectionDialog : public QDialog {
    Q_OBJECT
public:
    // What the boxes start with besides the profile.
    struct Start {
        std::optional<QString> units;  // the vet's dose otherwise
        std::optional<injections::Outcome> outcome;
        QString reason;  // a skip's reason to start with
    };

    // `choices` are the doses to choose from, the first chosen; a correction
    // has its record's dose alone and starts from `correcting`.
    InjectionDialog(const storage::Profile& profile, const QList<injections::DaySlot>& choices,
                    const std::optional<injections::Injection>& correcting, const QStringList& names,
                    const Start& start, QWidget* parent = nullptr);
    // A dialog recording a dose tells the other computers it no longer is.
    ~InjectionDialog() override;

    // Records a dose for `slot` (the dose due now when none is given). With
    // `ask_first`, a slot that has a record already says so before the
    // dialog opens, with "Don't record" as the default. True when a row was
    // added.
    static bool record(records::Model& model, QWidget* parent,
                       const std::optional<injections::DaySlot>& slot,
                       const Start& start = {}, bool ask_first = true);
    // Corrects `record`: the row saved replaces that one alone. True when saved.
    static bool correct(records::Model& model, QWidget* parent, const injections::Injection& record);
    // The names used before, the latest first, each once.
    static QStringList names_used(const injections::Log& log);

    // The row the boxes describe, at the moment `at`.
    storage::Record row(const QDateTime& at) const;
    injections::Outcome chosen_outcome() const;
    injections::DaySlot chosen_slot() const;
    // The moment the time typed stands for, on the chosen dose's day.
    QDateTime chosen_moment() const;

private:
    QLabel* heading = nullptr;
    QLabel* dose_line = nullptr;
    QComboBox* dose = nullptr;
    EasyTime* time = nullptr;
    EasySpin* units = nullptr;
    QComboBox* outcome = nullptr;
    QLabel* reason_label = nullptr;
    QLineEdit* reason = nullptr;
    QComboBox* who = nullptr;
    QLineEdit* note = nullptr;
    QPushButton* save_button = nullptr;
    // Another computer recording the dose chosen, in words; hidden otherwise.
    QLabel* elsewhere = nullptr;

    void _outcome_changed();
    void _dose_changed();
    // This computer's heartbeat names the dose chosen, and the dialog says
    // whether another computer is recording it too.
    void _tell_recording();
    void _show_elsewhere();
    // The form: the dose, its time, the units, what happened, the reason a
    // dose was skipped, who and a note.
    void _build_form(QVBoxLayout* column, const QStringList& names, bool correcting);
    // What the boxes start with: the record corrected, or the present moment
    // and the vet's dose.
    void _fill_start(const storage::Profile& profile, const std::optional<injections::Injection>& correcting,
                     const Start& start);

    QList<injections::DaySlot> choices_;
    bool correcting_ = false;
    std::optional<injections::DaySlot> current_;  // the dose nearest now
    QTimer* clock_ = nullptr;
    QDateTime opened_;  // when the dialog opened, UTC
    int ticks_ = 0;     // of clock_, since the other computers were last read
};
