#include "pages/profile_page.h"

#include "core/dates.h"
#include "core/dosing.h"
#include "core/numbers.h"
#include "core/present.h"
#include "core/storage.h"
#include "core/times.h"
#include "widgets/inputs.h"
#include "widgets/ui.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

const QString TWICE_LABEL = QStringLiteral("Morning feed / injection");
const QString ONCE_LABEL = QStringLiteral("Feed / injection time");

QComboBox* combo(const QStringList& choices)
{
    auto* box = new QComboBox;
    box->addItems(choices);
    return box;
}

EasySpin* spin(double maximum, double step, const QString& suffix)
{
    auto* box = new EasySpin;
    box->setRange(0.0, maximum);
    box->setSingleStep(step);
    box->setDecimals(1);
    box->setSuffix(suffix);
    box->setValue(0.0);
    return box;
}

// A card headed `heading` holding a form; the form is handed back.
QFormLayout* form_card(QVBoxLayout* column, const QString& heading, QVBoxLayout** card_layout = nullptr)
{
    QVBoxLayout* layout = nullptr;
    column->addWidget(ui::card(heading, &layout));
    QFormLayout* form = ui::form();
    layout->addLayout(form);
    if (card_layout)
        *card_layout = layout;
    return form;
}

// A stored choice is taken only when it is one of the box's choices exactly.
void _set_combo(QComboBox* box, const QString& text)
{
    if (text.isEmpty())
        return;
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
}

void _set_spin(EasySpin* box, const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return;
    if (const auto value = num::parse(*text))
        box->setValue(*value);
}

// Only a stored "HH:mm" that is a real time of day replaces what is shown.
void _set_time(EasyTime* box, const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d\\d:\\d\\d$"));
    if (!shape.match(text).hasMatch())
        return;
    if (const std::optional<QTime> t = times::time_of_day(text))
        box->setTime(*t);
}

} // namespace

ProfilePage::ProfilePage(QWidget* parent) : Page(parent)
{
    _build();
    _load();
}

void ProfilePage::_build()
{
    QVBoxLayout* column = ui::scroll_page(this);
    column->addWidget(ui::label(QStringLiteral("Profile"), QStringLiteral("pageTitle")));
    column->addWidget(ui::label(
        QStringLiteral("Your dog's details. This is the record everything else builds on. Fill in "
                       "what you can and press Save — you can come back and change anything any time."),
        QStringLiteral("pageDesc"), true));

    name = new QLineEdit;
    name->setPlaceholderText(QStringLiteral("e.g. Fennick"));
    breed = new QLineEdit;
    breed->setPlaceholderText(QStringLiteral("e.g. Border Collie"));
    sex = combo({QStringLiteral("Female"), QStringLiteral("Male")});
    neutered = combo({QStringLiteral("Yes"), QStringLiteral("No")});
    dob = ui::date_box(present::today().addYears(-8));

    QFormLayout* about = form_card(column, QStringLiteral("About"));
    about->addRow(QStringLiteral("Name"), name);
    about->addRow(QStringLiteral("Breed"), breed);
    about->addRow(QStringLiteral("Sex"), sex);
    about->addRow(QStringLiteral("Neutered / spayed"), neutered);
    about->addRow(QStringLiteral("Date of birth"), dob);

    weight_now = spin(120.0, 0.1, QStringLiteral(" kg"));
    weight_ideal = spin(120.0, 0.1, QStringLiteral(" kg"));
    QVBoxLayout* weight_card = nullptr;
    QFormLayout* weight = form_card(column, QStringLiteral("Weight"), &weight_card);
    weight->addRow(QStringLiteral("Current weight"), weight_now);
    weight->addRow(QStringLiteral("Ideal weight"), weight_ideal);
    weight_card->addWidget(ui::label(
        QStringLiteral("Use the IDEAL weight — judged by body condition (ribs, waist, tummy tuck) and "
                       "set with your vet, not by a breed chart. The body-condition helper on the "
                       "Weight & body condition tab can estimate it for you."),
        QStringLiteral("fieldHint"), true));

    insulin_type = combo({QStringLiteral("Caninsulin (blue-top)"), QStringLiteral("Caninsulin (purple-top)"),
                          QStringLiteral("VetPen"), QStringLiteral("Other")});
    dose = spin(60.0, 0.5, QStringLiteral(" units"));
    syringe = combo({QStringLiteral("U-40 (recommended)"), QStringLiteral("U-100")});
    frequency = combo({QStringLiteral("Twice daily"), QStringLiteral("Once daily")});
    time_am = new EasyTime;
    time_am->setTime(QTime(7, 30));
    time_pm = new EasyTime;
    time_pm->setTime(QTime(19, 30));
    QVBoxLayout* insulin_card = nullptr;
    insulin_form_ = form_card(column, QStringLiteral("Insulin"), &insulin_card);
    insulin_form_->addRow(QStringLiteral("Insulin"), insulin_type);
    insulin_form_->addRow(QStringLiteral("Dose (the vet's dose)"), dose);
    insulin_form_->addRow(QStringLiteral("Syringe"), syringe);
    insulin_form_->addRow(QStringLiteral("Injections per day"), frequency);
    insulin_form_->addRow(TWICE_LABEL, time_am);
    insulin_form_->addRow(QStringLiteral("Evening feed / injection"), time_pm);
    insulin_card->addWidget(ui::label(
        QStringLiteral("This is the everyday dose your vet has set — the app uses it for arithmetic "
                       "only, and never changes it."),
        QStringLiteral("fieldHint"), true));
    _on_freq();
    connect(frequency, &QComboBox::currentIndexChanged, this, [this] { _on_freq(); });

    vet_name = new QLineEdit;
    vet_practice = new QLineEdit;
    vet_phone = new QLineEdit;
    QFormLayout* vet = form_card(column, QStringLiteral("Vet"));
    vet->addRow(QStringLiteral("Vet's name"), vet_name);
    vet->addRow(QStringLiteral("Practice"), vet_practice);
    vet->addRow(QStringLiteral("Phone"), vet_phone);

    save_button = ui::button(QStringLiteral("Save"), QStringLiteral("cta"));
    connect(save_button, &QPushButton::clicked, this, [this] { _save(); });
    column->addLayout(ui::right_row({save_button}));
    column->addStretch(1);
}

// Once a day there is one time row; the evening time is kept, only hidden.
void ProfilePage::_on_freq()
{
    const bool twice = dosing::is_twice(frequency->currentText());
    if (auto* label = qobject_cast<QLabel*>(insulin_form_->labelForField(time_am)))
        label->setText(twice ? TWICE_LABEL : ONCE_LABEL);
    insulin_form_->setRowVisible(time_pm, twice);
}

void ProfilePage::reload()
{
    _load();
}

void ProfilePage::_load()
{
    // Whatever happens below, the form as loaded is what counts as saved.
    struct Snapshot {
        ProfilePage* page;
        ~Snapshot() { page->saved_ = page->_form_record(); }
    } snapshot{this};
    storage::Profile p;
    if (!ui::guarded(this, ui::Op::Read, [&] { p = storage::load_profile(); }))
        return;
    if (p.isEmpty())
        return;

    _show(p);
}

void ProfilePage::_show(const storage::Profile& p)
{
    name->setText(p.value(QStringLiteral("name")));
    breed->setText(p.value(QStringLiteral("breed")));
    vet_name->setText(p.value(QStringLiteral("vet_name")));
    vet_practice->setText(p.value(QStringLiteral("vet_practice")));
    vet_phone->setText(p.value(QStringLiteral("vet_phone")));

    _set_combo(sex, p.value(QStringLiteral("sex")));
    _set_combo(neutered, p.value(QStringLiteral("neutered")));
    _set_combo(insulin_type, p.value(QStringLiteral("insulin_type")));
    _set_combo(syringe, p.value(QStringLiteral("syringe")));
    _set_combo(frequency, p.value(QStringLiteral("frequency")));

    if (const auto born = dates::parse_iso(p.value(QStringLiteral("dob"))))
        dob->setDate(*born);

    _set_spin(weight_now, p.find(QStringLiteral("weight_now")));
    _set_spin(weight_ideal, p.find(QStringLiteral("weight_ideal")));
    _set_spin(dose, p.find(QStringLiteral("dose")));

    _set_time(time_am, p.value(QStringLiteral("time_am")));
    _set_time(time_pm, p.value(QStringLiteral("time_pm")));
}

QList<QPair<QString, QString>> ProfilePage::_form_record() const
{
    return {
        {QStringLiteral("name"), name->text().trimmed()},
        {QStringLiteral("breed"), breed->text().trimmed()},
        {QStringLiteral("sex"), sex->currentText()},
        {QStringLiteral("neutered"), neutered->currentText()},
        {QStringLiteral("dob"), dates::iso(dob->date())},
        {QStringLiteral("weight_now"), num::fixed(weight_now->value(), 1)},
        {QStringLiteral("weight_ideal"), num::fixed(weight_ideal->value(), 1)},
        {QStringLiteral("insulin_type"), insulin_type->currentText()},
        {QStringLiteral("dose"), num::fixed(dose->value(), 1)},
        {QStringLiteral("syringe"), syringe->currentText()},
        {QStringLiteral("frequency"), frequency->currentText()},
        {QStringLiteral("time_am"), time_am->time().toString(QStringLiteral("HH:mm"))},
        {QStringLiteral("time_pm"), time_pm->time().toString(QStringLiteral("HH:mm"))},
        {QStringLiteral("vet_name"), vet_name->text().trimmed()},
        {QStringLiteral("vet_practice"), vet_practice->text().trimmed()},
        {QStringLiteral("vet_phone"), vet_phone->text().trimmed()},
    };
}

void ProfilePage::discard_changes()
{
    storage::Profile p;
    for (const auto& [key, value] : saved_)
        p.set(key, value);
    _show(p);
}

bool ProfilePage::has_unsaved_changes() const
{
    return _form_record() != saved_;
}

void ProfilePage::_save()
{
    save();
}

bool ProfilePage::save()
{
    const QList<QPair<QString, QString>> record = _form_record();
    storage::Profile p;
    for (const auto& [key, value] : record)
        p.set(key, value);
    if (!ui::guarded(this, ui::Op::Save, [&] { storage::save_profile(p); }))
        return false;
    saved_ = record;
    ui::info(this, QStringLiteral("Saved"), QStringLiteral("Your dog's details have been saved."));
    return true;
}
