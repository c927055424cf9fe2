// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Record the injection": the time, the units, what happened (given, part
// dose, skipped with its reason), who and a note, for one slot of a day.
// record() runs it from start to end: it reads the log, asks, stops a second
// dose with a warning and saves one row (a change replaces the slot's row).

#include "core/injections.h"

#include <QDialog>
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

class InjectionDialog : public QDialog {
    Q_OBJECT
public:
    // What the boxes start with besides the slot's record or the profile.
    struct Start {
        std::optional<QString> units;  // the vet's dose otherwise
        std::optional<injections::Outcome> outcome;
    };

    InjectionDialog(const storage::Profile& profile, const injections::DaySlot& slot,
                    const std::optional<injections::Injection>& existing, const QStringList& names,
                    const Start& start, QWidget* parent = nullptr);

    // Records an injection for `slot` (the slot nearest now when none is
    // given). True when a row was saved.
    static bool record(QWidget* parent, const std::optional<injections::DaySlot>& slot,
                       const Start& start = {});
    // The names used before, the latest first, each once.
    static QStringList names_used(const QList<injections::Injection>& log);

    // The row the boxes describe, dated `day`, for `slot`.
    storage::Record row(const QDate& day, injections::Slot slot) const;
    injections::Outcome chosen_outcome() const;

    EasyTime* time = nullptr;
    EasySpin* units = nullptr;
    QComboBox* outcome = nullptr;
    QLabel* reason_label = nullptr;
    QLineEdit* reason = nullptr;
    QComboBox* who = nullptr;
    QLineEdit* note = nullptr;
    QPushButton* save_button = nullptr;

private:
    void _outcome_changed();
    QTimer* clock_ = nullptr;
};
