// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Emergency card: hypo rescue steps, the high-sugar and ketones warning,
// and the vet's details with the phone number in large type. A new dialog is
// made for every press of the header button, so it shows the profile as
// saved at that moment.

#include "content/emergency_texts.h"
#include "core/records/model.h"
#include "core/storage.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QVBoxLayout;

class EmergencyDialog : public QDialog {
    Q_OBJECT
public:
    explicit EmergencyDialog(records::Model& model, QWidget* parent = nullptr);

    static constexpr int MIN_HEIGHT = 420;

private:
    // Under the hypo steps: opens the note of what happened.
    QPushButton* note_hypo = nullptr;

    void _build();
    QLabel* _banner(const QString& text, const QString& colour);
    QVBoxLayout* _card(QVBoxLayout* column, const QString& heading = QString());
    void _vet_card(QVBoxLayout* column);
    // The out-of-hours vet, or how to find one when none is saved.
    void _out_of_hours_card(QVBoxLayout* column);
    void _address(QVBoxLayout* card, const QString& key);
    // The vet's name and number, and the out-of-hours number when saved,
    // under the scrolling steps, always in view.
    QWidget* _vet_strip();

    records::Model& model_;
    storage::Profile profile_;
};
