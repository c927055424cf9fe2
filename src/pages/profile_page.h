#pragma once
// The Profile tab of My dog: one form in four cards that edits every key of
// the profile record, loaded when shown and written on Save.

#include <QWidget>

class QComboBox;
class QDateEdit;
class QFormLayout;
class QLineEdit;
class QPushButton;
class EasySpin;
class EasyTime;

class ProfilePage : public QWidget {
    Q_OBJECT
public:
    explicit ProfilePage(QWidget* parent = nullptr);

    // Loads the saved profile into the form again.
    Q_INVOKABLE void reload();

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
    void _save();
    void _on_freq();

    QFormLayout* insulin_form_ = nullptr;
};
