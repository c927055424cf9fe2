#pragma once
// The Profile tab of My dog: one form in four cards that edits every key of
// the profile record, loaded when shown and written on Save.

#include "pages/page.h"
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

namespace storage {
class Profile;
}
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLineEdit;
class QPushButton;
class EasySpin;
class EasyTime;

class ProfilePage : public Page {
    Q_OBJECT
public:
    explicit ProfilePage(QWidget* parent = nullptr);

    // Loads the saved profile into the form again.
    void reload() override;

    // True when the form holds edits that Save has not written.
    bool has_unsaved_changes() const;
    // Writes the form as Save does; false when it could not be written.
    bool save();
    // Puts the form back as it was last loaded or saved.
    void discard_changes();

    // The form's fields, in the order they are saved.
    QLineEdit* name = nullptr;
    QLineEdit* breed = nullptr;
    QComboBox* sex = nullptr;
    QComboBox* neutered = nullptr;
    QDateEdit* dob = nullptr;
    EasySpin* weight_now = nullptr;
    EasySpin* weight_ideal = nullptr;
    QComboBox* insulin_type = nullptr;
    EasySpin* dose = nullptr;
    QComboBox* syringe = nullptr;
    QComboBox* frequency = nullptr;
    EasyTime* time_am = nullptr;
    EasyTime* time_pm = nullptr;
    QLineEdit* vet_name = nullptr;
    QLineEdit* vet_practice = nullptr;
    QLineEdit* vet_phone = nullptr;
    QPushButton* save_button = nullptr;

private:
    void _build();
    void _load();
    void _show(const storage::Profile& p);
    void _save();
    void _on_freq();
    // What Save writes, in the order it is saved.
    QList<QPair<QString, QString>> _form_record() const;

    // The form as last loaded or saved.
    QList<QPair<QString, QString>> saved_;

    QFormLayout* insulin_form_ = nullptr;
};
