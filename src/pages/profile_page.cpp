// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/profile_page.h"

#include "content/insulin_texts.h"

#include "core/dates.h"
#include "core/dose_history.h"
#include "core/dosing.h"
#include "core/insulin_setup.h"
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
#include <QLabel>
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

// A hint under a number field, hidden until a stored value can't be read.
QLabel* number_hint(QFormLayout* form)
{
    QLabel* hint = ui::label(QString(), QStringLiteral("fieldHint"), true);
    hint->setTextFormat(Qt::PlainText);
    hint->setStyleSheet(QStringLiteral("color:#7a4a00;"));
    form->addRow(QString(), hint);
    form->setRowVisible(hint, false);
    return hint;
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

// Only what the stored profile makes known replaces what is shown; a stored
// "VetPen" insulin leaves the insulin and the pen's size to be picked.
void ProfilePage::_show_setup(const storage::Profile& p)
{
    const insulin::Setup setup = insulin::setup_of(p);
    legacy_vetpen_ = setup.device == insulin::Device::VetPenUnknown;
    if (!setup.insulin.isEmpty())
        insulin_type->setCurrentIndex(insulin_type->findData(setup.insulin));
    else if (setup.device == insulin::Device::VetPenUnknown)
        insulin_type->setCurrentIndex(-1);
    if (setup.insulin == QStringLiteral("Other"))
        strength->setCurrentIndex(setup.strength == 40 ? 0 : setup.strength == 100 ? 1 : -1);
    if (setup.device == insulin::Device::VetPenUnknown)
        device->setCurrentIndex(-1);
    for (int i = 0; i < insulin::DEVICES.size(); ++i)
        if (insulin::DEVICES[i].device == setup.device)
            device->setCurrentIndex(i);
    if (setup.device == insulin::Device::OtherPen)
        pen_step->setCurrentIndex(pen_step->findData(setup.pen_step));
    _on_setup();
}

ProfilePage::ProfilePage(records::Model& model, QWidget* parent) : Page(model, parent)
{
    _build();
    _load();
    // A change made elsewhere (a weigh-in's weight, an edit by hand) is
    // shown, unless the owner is in the middle of changing the form.
    model.observe(this, {records::Kind::Profile}, [this] {
        if (!has_unsaved_changes())
            changed_elsewhere();
    });
}

// A stored number is shown; a stored text that isn't a number leaves the
// box alone, is kept to be saved back as it is, and is named under the box.
void ProfilePage::_show_number(Unread& field, const storage::Profile& p)
{
    field.stored.clear();
    const QString text = p.value(field.key);
    if (!text.isEmpty()) {
        if (const auto value = num::parse(text))
            field.box->setValue(*value);
        else
            field.stored = text;
    }
    field.shown = field.box->value();
    field.hint->setText(field.stored.isEmpty()
                            ? QString()
                            : QStringLiteral("The saved value \u2018%1\u2019 couldn't be read; enter %2 again. "
                                             "Until you do, it is kept as it is.")
                                  .arg(field.stored, field.label));
    field.form->setRowVisible(field.hint, !field.stored.isEmpty());
}

QString ProfilePage::_number_text(const QString& key, const QString& typed) const
{
    for (const Unread& field : numbers_)
        if (field.key == key && !field.stored.isEmpty() && field.box->value() == field.shown)
            return field.stored;
    return typed;
}

QLineEdit* ProfilePage::_text_row(QFormLayout* form, const QString& label, const QString& key,
                                   const QString& placeholder)
{
    auto* box = new QLineEdit;
    box->setPlaceholderText(placeholder);
    form->addRow(label, box);
    texts_.append({key, box});
    return box;
}

// The About card: the dog's name, breed, sex, neutering and date of birth.
void ProfilePage::_build_about(QVBoxLayout* column)
{
    name = new QLineEdit;
    name->setPlaceholderText(QStringLiteral("e.g. Fennick"));
    breed = new QLineEdit;
    breed->setPlaceholderText(QStringLiteral("e.g. Border Collie"));
    // Unchosen until the owner says, like the body-condition score: a
    // choice made for them would be saved and reported as theirs.
    sex = combo({QStringLiteral("Female"), QStringLiteral("Male")});
    sex->setPlaceholderText(QStringLiteral("Choose one"));
    sex->setCurrentIndex(-1);
    neutered = combo({QStringLiteral("Yes"), QStringLiteral("No")});
    neutered->setPlaceholderText(QStringLiteral("Choose one"));
    neutered->setCurrentIndex(-1);
    // Empty until the owner gives it: an invented date would be saved.
    auto* born = new DateBox(present::today());
    born->set_blank_allowed(true);
    born->set_blank_page(present::today().addYears(-8));
    born->set_blank();
    dob = born;

    QFormLayout* about = form_card(column, QStringLiteral("About"));
    about->addRow(QStringLiteral("Name"), name);
    about->addRow(QStringLiteral("Breed"), breed);
    about->addRow(QStringLiteral("Sex"), sex);
    about->addRow(QStringLiteral("Neutered / spayed"), neutered);
    about->addRow(QStringLiteral("Date of birth"), dob);
}

// The owner's own card: their name and phone.
void ProfilePage::_build_owner(QVBoxLayout* column)
{
    QFormLayout* owner = form_card(column, QStringLiteral("You, the owner"));
    owner_name = _text_row(owner, QStringLiteral("Your name"), QStringLiteral("owner_name"));
    owner_phone = _text_row(owner, QStringLiteral("Your phone"), QStringLiteral("owner_phone"),
                            QStringLiteral("For the sitter sheet and the vet report"));
}

// The Weight card: the current and the ideal weight; gives its form.
QFormLayout* ProfilePage::_build_weight(QVBoxLayout* column)
{
    weight_now = spin(120.0, 0.1, QStringLiteral(" kg"));
    weight_ideal = spin(120.0, 0.1, QStringLiteral(" kg"));
    QVBoxLayout* weight_card = nullptr;
    QFormLayout* weight = form_card(column, QStringLiteral("Weight"), &weight_card);
    weight->addRow(QStringLiteral("Current weight"), weight_now);
    weight_now_hint = number_hint(weight);
    weight->addRow(QStringLiteral("Ideal weight"), weight_ideal);
    weight_ideal_hint = number_hint(weight);
    weight_card->addWidget(ui::label(
        QStringLiteral("Use the IDEAL weight — judged by body condition (ribs, waist, tummy tuck) and "
                       "set with your vet, not by a breed chart. The body-condition helper on the "
                       "Weight & body condition tab can estimate it for you."),
        QStringLiteral("fieldHint"), true));

    return weight;
}

// The Insulin card: the insulin, its strength, the vet's dose, what it is given
// with and when.
void ProfilePage::_build_insulin(QVBoxLayout* column)
{
    insulin_type = new QComboBox;
    for (const insulin::Product& product : insulin::PRODUCTS) {
        insulin_type->addItem(insulin::product_label(product), product.name);
        insulin_type->setItemData(insulin_type->count() - 1, insulin_texts::vial(product.name), Qt::ToolTipRole);
    }
    insulin_type->setPlaceholderText(QStringLiteral("Pick the insulin"));
    strength = combo({QStringLiteral("U-40"), QStringLiteral("U-100")});
    strength->setPlaceholderText(QStringLiteral("Pick the strength your vet named"));
    strength->setCurrentIndex(-1);
    dose = new DoseSpin;
    dose->setRange(0.0, 60.0);
    dose->setSingleStep(0.5);
    dose->setDecimals(2);
    dose->setSuffix(QStringLiteral(" units"));
    dose->setValue(0.0);
    device = new QComboBox;
    for (const insulin::DeviceChoice& choice : insulin::DEVICES)
        device->addItem(choice.label, choice.key);
    device->setPlaceholderText(QStringLiteral("Pick the syringe or pen"));
    pen_step = new QComboBox;
    pen_step->addItem(QStringLiteral("0.5 units"), 0.5);
    pen_step->addItem(QStringLiteral("1 unit"), 1.0);
    pen_step->setPlaceholderText(QStringLiteral("Pick the pen's step"));
    pen_step->setCurrentIndex(-1);
    frequency = combo({QStringLiteral("Twice daily"), QStringLiteral("Once daily")});
    time_am = new EasyTime;
    time_am->setTime(QTime(7, 30));
    time_pm = new EasyTime;
    time_pm->setTime(QTime(19, 30));
    QVBoxLayout* insulin_card = nullptr;
    insulin_form_ = form_card(column, QStringLiteral("Insulin"), &insulin_card);
    insulin_form_->addRow(QStringLiteral("Insulin"), insulin_type);
    insulin_hint = ui::label(QString(), QStringLiteral("fieldHint"), true);
    insulin_hint->setAccessibleName(QStringLiteral("About this insulin"));
    insulin_form_->addRow(QString(), insulin_hint);
    insulin_form_->addRow(QStringLiteral("Strength"), strength);
    insulin_form_->addRow(QStringLiteral("Dose (the vet's dose)"), dose);
    dose_hint = number_hint(insulin_form_);
    insulin_form_->addRow(QStringLiteral("Given with"), device);
    insulin_form_->addRow(QStringLiteral("Pen's step"), pen_step);
    insulin_form_->addRow(QStringLiteral("Injections per day"), frequency);
    insulin_form_->addRow(TWICE_LABEL, time_am);
    insulin_form_->addRow(QStringLiteral("Evening feed / injection"), time_pm);
    setup_note = ui::label(QString(), QStringLiteral("setupNote"), true);
    setup_note->setStyleSheet(QStringLiteral("color:#7a4a00; font-size:15px; font-weight:600;"));
    setup_note->setAccessibleName(QStringLiteral("Insulin and syringe check"));
    insulin_card->addWidget(setup_note);
    insulin_card->addWidget(ui::label(
        QStringLiteral("This is the everyday dose your vet has set — the app uses it for arithmetic "
                       "only, and never changes it."),
        QStringLiteral("fieldHint"), true));
    for (QComboBox* box : {insulin_type, strength, device, pen_step})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { _on_setup(); });
    _on_setup();
    _on_freq();
    connect(frequency, &QComboBox::currentIndexChanged, this, [this] { _on_freq(); });
}

// The Vet card: the practice and the out-of-hours service.
void ProfilePage::_build_vet(QVBoxLayout* column)
{
    vet_name = new QLineEdit;
    vet_practice = new QLineEdit;
    vet_phone = new QLineEdit;
    QFormLayout* vet = form_card(column, QStringLiteral("Vet"));
    vet->addRow(QStringLiteral("Vet's name"), vet_name);
    vet->addRow(QStringLiteral("Practice"), vet_practice);
    vet->addRow(QStringLiteral("Phone"), vet_phone);
    vet_address = _text_row(vet, QStringLiteral("Practice address"), QStringLiteral("vet_address"));
    vet_oh_name = new QLineEdit;
    vet_oh_name->setPlaceholderText(QStringLiteral("e.g. the practice's out-of-hours service"));
    vet_oh_phone = new QLineEdit;
    vet->addRow(QStringLiteral("Out-of-hours vet"), vet_oh_name);
    vet->addRow(QStringLiteral("Out-of-hours phone"), vet_oh_phone);
    out_of_hours_address = _text_row(vet, QStringLiteral("Out-of-hours address"),
                                     QStringLiteral("out_of_hours_address"),
                                     QStringLiteral("Often not the practice: where to go at night"));
}

// The At home card: where the insulin, the used needles and the meter are.
void ProfilePage::_build_home(QVBoxLayout* column)
{
    QFormLayout* home = form_card(column, QStringLiteral("At home"));
    insulin_kept = _text_row(home, QStringLiteral("Where the insulin is kept"), QStringLiteral("insulin_kept"),
                             QStringLiteral("e.g. fridge, top shelf, in its box"));
    sharps_disposal = _text_row(home, QStringLiteral("Where used needles go"),
                                QStringLiteral("sharps_disposal"),
                                QStringLiteral("e.g. the sharps bin in the cupboard under the sink"));
    meter = _text_row(home, QStringLiteral("Glucose meter or sensor"), QStringLiteral("meter"),
                      QStringLiteral("Its make and model, so readings can be compared"));
}

void ProfilePage::_build()
{
    QVBoxLayout* column = ui::scroll_page(this);
    column->addWidget(ui::label(QStringLiteral("Profile"), QStringLiteral("pageTitle")));
    caution = ui::caution_banner();
    column->addWidget(caution);
    column->addWidget(ui::label(
        QStringLiteral("Your dog's details. This is the record everything else builds on. Fill in "
                       "what you can and press Save — you can come back and change anything any time."),
        QStringLiteral("pageDesc"), true));

    _build_about(column);
    _build_owner(column);
    QFormLayout* weight = _build_weight(column);
    _build_insulin(column);
    _build_vet(column);
    _build_home(column);
    save_button = ui::button(QStringLiteral("Save"), QStringLiteral("cta"));
    connect(save_button, &QPushButton::clicked, this, [this] { _save(); });
    column->addLayout(ui::right_row({save_button}));
    column->addStretch(1);

    numbers_ = {
        {QStringLiteral("weight_now"), weight_now, weight, weight_now_hint, QStringLiteral("the current weight"), {}, 0.0},
        {QStringLiteral("weight_ideal"), weight_ideal, weight, weight_ideal_hint, QStringLiteral("the ideal weight"), {}, 0.0},
        {QStringLiteral("dose"), dose, insulin_form_, dose_hint, QStringLiteral("the dose"), {}, 0.0},
    };
    ui::set_handles({{name, "name"}, {breed, "breed"}, {sex, "sex"}, {neutered, "neutered"},
                     {dob, "dob"}, {weight_now, "weight_now"}, {weight_ideal, "weight_ideal"},
                     {insulin_type, "insulin_type"}, {dose, "dose"}, {strength, "strength"},
                     {device, "device"}, {pen_step, "pen_step"}, {frequency, "frequency"},
                     {time_am, "time_am"}, {time_pm, "time_pm"}, {vet_name, "vet_name"},
                     {vet_practice, "vet_practice"}, {vet_phone, "vet_phone"},
                     {vet_oh_name, "vet_oh_name"}, {vet_oh_phone, "vet_oh_phone"},
                     {owner_name, "owner_name"}, {owner_phone, "owner_phone"},
                     {vet_address, "vet_address"}, {out_of_hours_address, "out_of_hours_address"},
                     {insulin_kept, "insulin_kept"}, {sharps_disposal, "sharps_disposal"},
                     {meter, "meter"}, {setup_note, "setup_note"}, {insulin_hint, "insulin_hint"},
                     {caution, "caution"}, {weight_now_hint, "weight_now_hint"},
                     {weight_ideal_hint, "weight_ideal_hint"}, {dose_hint, "dose_hint"},
                     {save_button, "save_button"}});
}

// Once a day there is one time row; the evening time is kept, only hidden.
void ProfilePage::_on_freq()
{
    const bool twice = dosing::is_twice(frequency->currentText());
    if (auto* label = qobject_cast<QLabel*>(insulin_form_->labelForField(time_am)))
        label->setText(twice ? TWICE_LABEL : ONCE_LABEL);
    insulin_form_->setRowVisible(time_pm, twice);
}

insulin::Setup ProfilePage::_form_setup() const
{
    insulin::Setup setup;
    const int product = insulin_type->currentIndex();
    if (product >= 0) {
        setup.insulin = insulin::PRODUCTS[product].name;
        setup.strength = insulin::PRODUCTS[product].strength;
    }
    if (setup.strength == 0 && strength->currentIndex() >= 0)
        setup.strength = strength->currentIndex() == 0 ? 40 : 100;
    if (device->currentIndex() >= 0)
        setup.device = insulin::DEVICES[device->currentIndex()].device;
    else if (legacy_vetpen_)
        setup.device = insulin::Device::VetPenUnknown;
    if (setup.device == insulin::Device::OtherPen && pen_step->currentIndex() >= 0)
        setup.pen_step = pen_step->currentData().toDouble();
    return setup;
}

// The strength row shows for "Other" and the step row for another pen; the
// note says at once why a pairing can't be saved.
void ProfilePage::_on_setup()
{
    const int product = insulin_type->currentIndex();
    insulin_hint->setText(insulin_texts::vial(insulin_type->currentData().toString()));
    insulin_form_->setRowVisible(strength, product >= 0 && insulin::PRODUCTS[product].strength == 0);
    insulin_form_->setRowVisible(pen_step, device->currentIndex() >= 0
                                               && insulin::DEVICES[device->currentIndex()].device
                                                   == insulin::Device::OtherPen);
    const insulin::Check result = insulin::check(_form_setup());
    setup_note->setText(result.message);
    setup_note->setVisible(!result.message.isEmpty());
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
    if (!ui::guarded(this, ui::Op::Read, [&] { p = model().profile(); }))
        return;
    stored_ = p.items();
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

    // Saved unchosen, they show unchosen again.
    for (const auto& [box, key] : {std::pair{sex, QStringLiteral("sex")}, std::pair{neutered, QStringLiteral("neutered")}}) {
        if (p.find(key) == QString())
            box->setCurrentIndex(-1);
        _set_combo(box, p.value(key));
    }
    vet_oh_name->setText(p.value(QStringLiteral("vet_oh_name")));
    vet_oh_phone->setText(p.value(QStringLiteral("vet_oh_phone")));
    for (const auto& [key, box] : texts_)
        box->setText(p.value(key));
    _show_setup(p);
    _set_combo(frequency, p.value(QStringLiteral("frequency")));

    if (const auto born = dates::parse_iso(p.value(QStringLiteral("dob"))))
        dob->setDate(*born);
    else if (p.value(QStringLiteral("dob")).trimmed().isEmpty())
        static_cast<DateBox*>(dob)->set_blank();

    for (Unread& field : numbers_)
        _show_number(field, p);

    _set_time(time_am, p.value(QStringLiteral("time_am")));
    _set_time(time_pm, p.value(QStringLiteral("time_pm")));
    ui::set_caution(caution, insulin::caution_text(p));
}

QList<QPair<QString, QString>> ProfilePage::_form_record() const
{
    storage::Profile setup;
    insulin::write_setup(setup, _form_setup());
    QList<QPair<QString, QString>> record = {
        {QStringLiteral("name"), name->text().trimmed()},
        {QStringLiteral("breed"), breed->text().trimmed()},
        {QStringLiteral("sex"), sex->currentText()},
        {QStringLiteral("neutered"), neutered->currentText()},
        {QStringLiteral("dob"),
         static_cast<DateBox*>(dob)->is_blank() ? QString() : dates::iso(dob->date())},
        {QStringLiteral("weight_now"), _number_text(QStringLiteral("weight_now"), num::fixed(weight_now->value(), 1))},
        {QStringLiteral("weight_ideal"),
         _number_text(QStringLiteral("weight_ideal"), num::fixed(weight_ideal->value(), 1))},
        {QStringLiteral("insulin_type"), setup.value(QStringLiteral("insulin_type"))},
        {QStringLiteral("dose"), _number_text(QStringLiteral("dose"), insulin::units_number(dose->value()))},
        {QStringLiteral("syringe"), setup.value(QStringLiteral("syringe"))},
        {QStringLiteral("frequency"), frequency->currentText()},
        {QStringLiteral("time_am"), time_am->time().toString(QStringLiteral("HH:mm"))},
        {QStringLiteral("time_pm"), time_pm->time().toString(QStringLiteral("HH:mm"))},
        {QStringLiteral("vet_name"), vet_name->text().trimmed()},
        {QStringLiteral("vet_practice"), vet_practice->text().trimmed()},
        {QStringLiteral("vet_phone"), vet_phone->text().trimmed()},
        {QStringLiteral("vet_oh_name"), vet_oh_name->text().trimmed()},
        {QStringLiteral("vet_oh_phone"), vet_oh_phone->text().trimmed()},
    };
    // Keys added after the first version go after the ones older versions know.
    for (const char* key : {"insulin_strength", "device", "pen_step"})
        record.insert(record.size() - 2, {QLatin1String(key), setup.value(QLatin1String(key))});
    // Then the owner, the addresses and the things at home, after the
    // out-of-hours vet.
    for (const auto& [key, box] : texts_)
        record.append({key, box->text().trimmed()});
    return record;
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
    if (!static_cast<DateBox*>(dob)->check(this))
        return false;
    const insulin::Check result = insulin::check(_form_setup());
    if (result.verdict == insulin::Verdict::Refuse) {
        ui::warn(this, QStringLiteral("Not saved"), result.message);
        return false;
    }
    const QList<QPair<QString, QString>> record = _form_record();
    // The keys the form doesn't show are written back as they were, in place.
    storage::Profile p;
    for (const auto& [key, value] : stored_)
        p.set(key, value);
    for (const auto& [key, value] : record)
        p.set(key, value);
    // A change of the vet's dose or times is kept in the dose history, so a
    // past day is read with the dose it had.
    if (!ui::guarded(this, ui::Op::Save,
                     [&] {
                         model().save_profile_with_dose_changes(
                             p, dose_history::changes_knowing(model().profile(), p, present::now(),
                                                              model().dose_history().isEmpty()));
                     }))
        return false;
    saved_ = record;
    stored_ = p.items();
    for (Unread& field : numbers_)
        _show_number(field, p);
    ui::set_caution(caution, insulin::caution_text(p));
    ui::info(this, QStringLiteral("Saved"), QStringLiteral("Your dog's details have been saved."));
    return true;
}
