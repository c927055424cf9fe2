// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Insulin & doses page: the everyday dose the vet set, the dose for one
// injection after a part-eaten meal, and safe handling of insulin. It reads
// the profile and never writes.

#include "content/learn_content.h"
#include "core/insulin.h"
#include "core/storage.h"
#include "pages/page.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class DateBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace insulin {

// The references in the page's Sources card, the same ones (and addresses)
// the Learn guides and the Sources page cite.
extern const QList<learn_content::Reference> SOURCES;

} // namespace insulin

class InsulinDosesPage : public Page {
    Q_OBJECT
public:
    explicit InsulinDosesPage(records::Model& model, QWidget* parent = nullptr);

    // Re-reads the dose from the profile and refreshes the dose line and the
    // part-meal result.
    void reload() override;

private:
    QLabel* dose_label = nullptr;
    // What the vet said to do after a part-eaten meal, kept in the settings;
    // "not told yet" until the owner picks one.
    QComboBox* part_rule = nullptr;
    // How much was eaten, shown for the share rule only.
    QWidget* meal_row = nullptr;
    QComboBox* meal = nullptr;
    QLabel* result = nullptr;
    // Opens Record the injection with the part-meal result, as a part dose
    // (the vet's dose for a full meal); hidden when there is none to give.
    QPushButton* record_button = nullptr;
    // The stored profile's insulin and syringe mismatch, until it is mended.
    QLabel* caution = nullptr;
    // The rule for a low reading before an injection, with the dog's low target.
    QLabel* low_reading = nullptr;
    // How the dog's insulin acts and is mixed.
    QLabel* product_notes = nullptr;
    // Matching the syringe, and storage with the days the insulin in use
    // lasts once opened.
    QLabel* handling_notes = nullptr;
    // The day the bottle in use was opened (the setting "insulin_opened"),
    // how long it keeps, and the caution once that time has passed.
    DateBox* opened = nullptr;
    QLabel* opened_text = nullptr;
    QLabel* opened_caution = nullptr;
    void _save_opened();
    void _show_opened();
    // The vet's and the out-of-hours numbers, beside what to do when a dose goes wrong.
    QLabel* vet_numbers = nullptr;

    // The Reminders card: each change is stored and acted on at once.
    QCheckBox* remind_on = nullptr;
    QComboBox* lead = nullptr;
    QCheckBox* repeat = nullptr;
    QCheckBox* in_tray = nullptr;
    QCheckBox* at_login = nullptr;
    QLabel* reminder_hint = nullptr;

    void _build();
    void _build_part_meal(QVBoxLayout* part);
    void _build_handling(QVBoxLayout* handling);
    void _build_reminders(QVBoxLayout* card);
    void _refresh_reminders();
    storage::Profile profile_;
    void _refresh_meal();
    QVBoxLayout* _card(const QString& heading);

    QVBoxLayout* column_ = nullptr;
    void _record();

    double dose_ = 0.0;
    double step_ = 0.5;
};
