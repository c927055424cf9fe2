// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Profile tab of My dog: one form in six cards that edits every key of
// the profile record, loaded when shown and written on Save.

#include "pages/page.h"
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

namespace storage {
class Profile;
}
namespace insulin {
struct Setup;
}
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class DoseSpin;
class EasySpin;
class EasyTime;

class ProfilePage : public Page {
    Q_OBJECT
public:
    explicit ProfilePage(records::Model& model, QWidget* parent = nullptr);

    // Loads the saved profile into the form again.
    void reload() override;

    // True when the form holds edits that Save has not written.
    bool has_unsaved_changes() const;
    // Writes the form as Save does; false when it could not be written.
    bool save();
    // Puts the form back as it was last loaded or saved.
    void discard_changes();

private:
    // The form's fields, in the order they are saved.
    QLineEdit* name = nullptr;
    QLineEdit* breed = nullptr;
    QComboBox* sex = nullptr;
    QComboBox* neutered = nullptr;
    QDateEdit* dob = nullptr;
    EasySpin* weight_now = nullptr;
    EasySpin* weight_ideal = nullptr;
    QComboBox* insulin_type = nullptr;
    DoseSpin* dose = nullptr;
    // Shown for "Other" only: the strength the vet named, with no default.
    QComboBox* strength = nullptr;
    // A syringe of a strength or a pen.
    QComboBox* device = nullptr;
    // Shown for "Another pen" only: the step it dials in.
    QComboBox* pen_step = nullptr;
    QComboBox* frequency = nullptr;
    EasyTime* time_am = nullptr;
    EasyTime* time_pm = nullptr;
    QLineEdit* vet_name = nullptr;
    QLineEdit* vet_practice = nullptr;
    QLineEdit* vet_phone = nullptr;
    QLineEdit* vet_oh_name = nullptr;
    QLineEdit* vet_oh_phone = nullptr;
    // Saved after the keys above, in this order.
    QLineEdit* owner_name = nullptr;
    QLineEdit* owner_phone = nullptr;
    QLineEdit* vet_address = nullptr;
    QLineEdit* out_of_hours_address = nullptr;
    QLineEdit* insulin_kept = nullptr;
    QLineEdit* sharps_disposal = nullptr;
    QLineEdit* meter = nullptr;
    // Why the insulin and device can't be saved as they are, or what to check.
    QLabel* setup_note = nullptr;
    QLabel* insulin_hint = nullptr;  // which insulin the choice is, in words
    // The stored profile's mismatch, until it is mended.
    QLabel* caution = nullptr;
    // Under each number field: the stored value that couldn't be read.
    QLabel* weight_now_hint = nullptr;
    QLabel* weight_ideal_hint = nullptr;
    QLabel* dose_hint = nullptr;
    QPushButton* save_button = nullptr;

    void _build();
    void _build_about(QVBoxLayout* column);
    void _build_owner(QVBoxLayout* column);
    QFormLayout* _build_weight(QVBoxLayout* column);
    void _build_insulin(QVBoxLayout* column);
    void _build_vet(QVBoxLayout* column);
    void _build_home(QVBoxLayout* column);
    void _load();
    void _show(const storage::Profile& p);
    void _show_setup(const storage::Profile& p);
    void _save();
    void _on_freq();
    void _on_setup();
    insulin::Setup _form_setup() const;
    // What Save writes, in the order it is saved.
    QList<QPair<QString, QString>> _form_record() const;
    // A plain text field saved under key, trimmed, in the order made; an
    // older profile without the key shows it blank.
    QLineEdit* _text_row(QFormLayout* form, const QString& label, const QString& key,
                         const QString& placeholder = {});
    QList<QPair<QString, QLineEdit*>> texts_;

    // A number field whose stored text isn't a number: that text is written
    // back as it was until the owner changes the box.
    struct Unread {
        QString key;
        EasySpin* box = nullptr;
        QFormLayout* form = nullptr;
        QLabel* hint = nullptr;
        QString label;
        QString stored;     // empty when the stored value was read
        double shown = 0.0; // what the box held when the value was loaded
    };
    QList<Unread> numbers_;
    void _show_number(Unread& field, const storage::Profile& p);
    // The text Save writes for a number field.
    QString _number_text(const QString& key, const QString& typed) const;

    // The form as last loaded or saved.
    QList<QPair<QString, QString>> saved_;
    // The profile as last loaded or saved, with the keys the form doesn't show.
    QList<QPair<QString, QString>> stored_;

    QFormLayout* insulin_form_ = nullptr;
    // The loaded profile named "VetPen" as the insulin: until a device is
    // picked, the form holds that pen, its size and insulin still to pick.
    bool legacy_vetpen_ = false;
};
