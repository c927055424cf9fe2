// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/injection_dialog.h"

#include "core/records/model.h"

#include "content/dose_texts.h"
#include "core/dates.h"
#include "core/dose_clock.h"
#include "core/insulin.h"
#include "core/numbers.h"
#include "core/present.h"
#include "core/storage.h"
#include "core/sync/presence.h"
#include "widgets/inputs.h"
#include "widgets/ui.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using injections::Outcome;

namespace {

const QList<std::pair<Outcome, QString>> OUTCOMES = {
    {Outcome::Given, QStringLiteral("Given")},
    {Outcome::Part, QStringLiteral("Part dose")},
    {Outcome::Skipped, QStringLiteral("Skipped")},
};

QString hhmm(const QTime& t)
{
    return t.toString(QStringLiteral("HH:mm"));
}

// "Evening 19:30, today (Mon 4 Jan)".
QString dose_name(const injections::DaySlot& slot, const QDate& today)
{
    const QString date = dates::format(slot.day, QStringLiteral("ddd d MMM"));
    QString day = date;
    if (slot.day == today)
        day = QStringLiteral("today (%1)").arg(date);
    else if (slot.day == today.addDays(-1))
        day = QStringLiteral("yesterday (%1)").arg(date);
    else if (slot.day == today.addDays(1))
        day = QStringLiteral("tomorrow (%1)").arg(date);
    return QStringLiteral("%1 %2, %3").arg(injections::slot_label(slot.slot), hhmm(slot.time), day);
}

} // namespace

void InjectionDialog::_build_form(QVBoxLayout* column, const QStringList& names, bool correcting)
{
    const QDate today = dose_clock::now().date();
    QFormLayout* form = ui::form();
    dose = new QComboBox;
    for (const injections::DaySlot& s : choices_)
        dose->addItem(dose_name(s, today));
    dose->setEnabled(!correcting && choices_.size() > 1);
    form->addRow(QStringLiteral("&Dose"), dose);
    time = new EasyTime;
    form->addRow(QStringLiteral("&Time"), time);
    units = new EasySpin;
    units->setRange(0.0, 100.0);
    units->setDecimals(1);
    units->setSingleStep(0.5);
    units->setSuffix(QStringLiteral(" units"));
    form->addRow(QStringLiteral("&Units"), units);
    outcome = new QComboBox;
    for (const auto& [value, text] : OUTCOMES)
        outcome->addItem(text, int(value));
    form->addRow(QStringLiteral("&What happened"), outcome);
    // Always in its place, so choosing "Skipped" moves nothing under it.
    reason = new QLineEdit;
    reason->setPlaceholderText(QStringLiteral("Why it was skipped, e.g. not eating"));
    form->addRow(QStringLiteral("&Reason skipped"), reason);
    reason_label = qobject_cast<QLabel*>(form->labelForField(reason));
    who = new QComboBox;
    who->setEditable(true);
    who->setInsertPolicy(QComboBox::NoInsert);
    who->addItems(names);
    who->lineEdit()->setPlaceholderText(QStringLiteral("Who gave it or decided"));
    form->addRow(QStringLiteral("&Who"), who);
    note = new QLineEdit;
    note->setPlaceholderText(QStringLiteral("Anything to remember (optional)"));
    form->addRow(QStringLiteral("&Note"), note);
    column->addLayout(form);
}

void InjectionDialog::_fill_start(const storage::Profile& profile,
                                  const std::optional<injections::Injection>& correcting,
                                  const Start& start)
{
    // What the boxes start with: the record corrected, or the present
    // moment and the vet's dose. Who starts empty: the names used before
    // are in its list, and a record never names the wrong carer by default.
    if (correcting) {
        ui::follow_clock(time, correcting->time, true);
        units->setValue(num::parse_or(correcting->units, 0.0));
        outcome->setCurrentIndex(int(correcting->outcome));
        who->setCurrentText(correcting->by);
        reason->setText(correcting->reason);
        note->setText(correcting->note);
    } else {
        units->setValue(start.units ? num::parse_or(*start.units, 0.0)
                                    : insulin::profile_dose(profile));
        outcome->setCurrentIndex(int(start.outcome.value_or(Outcome::Given)));
        reason->setText(start.reason);
        who->setCurrentIndex(-1);
        who->setCurrentText(QString());
        // The time shows the clock until the owner changes it.
        clock_ = new QTimer(this);
        clock_->setInterval(1000);
        connect(clock_, &QTimer::timeout, this, [this] {
            if (chosen_slot() == current_)
                ui::follow_clock(time, present::now().time());
            // Another computer's heartbeat comes at most twice a minute.
            if (++ticks_ >= 10) {
                ticks_ = 0;
                _show_elsewhere();
            }
        });
        _dose_changed();
        clock_->start();
    }
    if (correcting)
        _dose_changed();
}

InjectionDialog::InjectionDialog(const storage::Profile& profile,
                                 const QList<injections::DaySlot>& choices,
                                 const std::optional<injections::Injection>& correcting,
                                 const QStringList& names, const Start& start, QWidget* parent)
    : QDialog(parent), choices_(choices), correcting_(correcting.has_value()),
      current_(injections::nearest_slot(profile, present::now())), opened_(present::now().toUTC())
{
    const QString title = correcting ? injections::correction_title(*correcting)
                                     : QStringLiteral("Record a dose");
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    heading = ui::label(title, QStringLiteral("sectionTitle"));
    column->addWidget(heading);
    // The dose recorded, in words; it follows the choice below.
    dose_line = ui::label(QString(), QStringLiteral("pageDesc"), true);
    column->addWidget(dose_line);
    elsewhere = ui::label(QString(), QStringLiteral("doseWarning"), true);
    elsewhere->hide();
    column->addWidget(elsewhere);
    if (correcting)
        column->addWidget(ui::label(QStringLiteral("What you save here replaces this record only."),
                                    QStringLiteral("fieldHint"), true));

    _build_form(column, names, correcting.has_value());
    column->addWidget(ui::label(dose_texts::MISSED_DOSE_RULE, QStringLiteral("fieldHint"), true));

    save_button = ui::button(QStringLiteral("Save"), QStringLiteral("cta"));
    save_button->setDefault(true);
    auto* cancel = ui::button(QStringLiteral("Cancel"), QStringLiteral("action"));
    cancel->setAutoDefault(false);
    connect(save_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    column->addLayout(ui::right_row({cancel, save_button}));

    _fill_start(profile, correcting, start);
    connect(outcome, &QComboBox::currentIndexChanged, this, [this] { _outcome_changed(); });
    connect(dose, &QComboBox::currentIndexChanged, this, [this] { _dose_changed(); });
    _outcome_changed();

    ui::name_from_labels(this);
    dose->setAccessibleDescription(QStringLiteral("The dose this record is for"));
    save_button->setAccessibleName(correcting ? QStringLiteral("Save the corrected record")
                                              : QStringLiteral("Save the injection"));
    cancel->setAccessibleName(QStringLiteral("Cancel, record nothing"));
    setTabOrder(dose, time);
    setTabOrder(time, units);
    setTabOrder(units, outcome);
    setTabOrder(outcome, reason);
    setTabOrder(reason, who);
    setTabOrder(who, note);
    setTabOrder(note, cancel);
    setTabOrder(cancel, save_button);
    time->setFocus(Qt::OtherFocusReason);
    ui::set_handles({{heading, "heading"}, {dose_line, "dose_line"}, {elsewhere, "elsewhere"}, {dose, "dose"}, {time, "time"}, {units, "units"}, {outcome, "outcome"}, {reason_label, "reason_label"}, {reason, "reason"}, {who, "who"}, {note, "note"}, {save_button, "save_button"}});
}

void InjectionDialog::_outcome_changed()
{
    const bool skipped = chosen_outcome() == Outcome::Skipped;
    reason->setEnabled(skipped);
    reason_label->setEnabled(skipped);
    units->setEnabled(!skipped);
}

void InjectionDialog::_dose_changed()
{
    const injections::DaySlot slot = chosen_slot();
    dose_line->setText(QStringLiteral("%1 dose, %2 at %3.")
                           .arg(injections::slot_label(slot.slot),
                                dates::format(slot.day, QStringLiteral("dddd d MMMM")), hhmm(slot.time)));
    if (correcting_)
        return;
    _tell_recording();
    // The dose due now takes the clock; another one its own time, to be
    // put right to when it was really given.
    if (chosen_slot() == current_)
        ui::follow_clock(time, present::now().time(), true);
    else if (!ui::owner_changed(time))
        ui::follow_clock(time, chosen_slot().time, true);
}

InjectionDialog::~InjectionDialog()
{
    if (!correcting_)
        shared_care::set_recording(std::nullopt);
}

void InjectionDialog::_tell_recording()
{
    const injections::DaySlot slot = chosen_slot();
    shared_care::set_recording(shared_care::Recording{slot.day, injections::slot_key(slot.slot), opened_});
    _show_elsewhere();
}

void InjectionDialog::_show_elsewhere()
{
    const auto other = injections::recording_elsewhere(shared_care::others_now(), chosen_slot());
    const QString text = other ? injections::recording_elsewhere_warning(*other, present::now()) : QString();
    if (elsewhere->text() == text)
        return;
    elsewhere->setText(text);
    elsewhere->setAccessibleName(text);
    elsewhere->setVisible(!text.isEmpty());
}

Outcome InjectionDialog::chosen_outcome() const
{
    return Outcome(outcome->currentData().toInt());
}

injections::DaySlot InjectionDialog::chosen_slot() const
{
    return choices_.value(std::max(0, dose->currentIndex()));
}

QDateTime InjectionDialog::chosen_moment() const
{
    return injections::moment_for(chosen_slot(), time->time());
}

storage::Record InjectionDialog::row(const QDateTime& at_arg) const
{
    const QDateTime at = dose_clock::local(at_arg);
    const Outcome o = chosen_outcome();
    return storage::Record{
        {storage::field::DATE, dates::iso(at.date())},
        {QStringLiteral("time"), at.time().toString(QStringLiteral("HH:mm"))},
        {QStringLiteral("slot"), injections::slot_key(chosen_slot().slot)},
        {QStringLiteral("units"), o == Outcome::Skipped ? QString() : num::general(units->value())},
        {QStringLiteral("outcome"), injections::outcome_key(o)},
        {QStringLiteral("by"), who->currentText().trimmed()},
        {QStringLiteral("note"), injections::note_column(o, reason->text(), note->text())},
    };
}

QStringList InjectionDialog::names_used(const injections::Log& log)
{
    QStringList names;
    for (auto i = log.rows().crbegin(); i != log.rows().crend() && names.size() < 20; ++i)
        if (!i->by.isEmpty() && !names.contains(i->by))
            names << i->by;
    return names;
}

namespace {

// Runs the dialog until it is cancelled or a row is saved. `correcting` is
// the record a correction replaces; `acknowledged` the record the owner
// was already told of, which needs no second warning.
bool run(records::Model& model, QWidget* parent, const storage::Profile& profile, InjectionDialog& dialog,
         const std::optional<injections::Injection>& correcting,
         const std::optional<injections::Injection>& acknowledged)
{
    while (dialog.exec() == QDialog::Accepted) {
        // Read again: someone else may have recorded while the dialog was open.
        std::shared_ptr<const injections::Log> log;
        if (!ui::guarded(parent, ui::Op::Read, [&] { log = model.log(); }))
            return false;
        const QDateTime now = dose_clock::now();
        const QDateTime at = dialog.chosen_moment();
        if (at > now) {
            // Shown again where it was, not placed afresh.
            const QPoint place = dialog.pos();
            ui::warn(parent, QStringLiteral("Check the time"),
                     QString::fromUtf8("%1 hasn't come yet — check the time.").arg(hhmm(at.time())));
            dialog.move(place);
            continue;
        }
        std::optional<storage::Record> replacing;
        if (correcting) {
            bool still_there = false;
            for (const injections::Injection& i : log->rows())
                still_there = still_there || i.row == correcting->row;
            if (!still_there) {
                ui::warn(parent, QStringLiteral("Record changed"),
                         QStringLiteral("That record was changed or removed meanwhile, perhaps on "
                                        "another computer. Nothing was saved; look at the day "
                                        "again and change the record shown."));
                return false;
            }
            replacing = correcting->row;
        }
        // A correction of a dose already given adds no dose: only a record
        // that becomes a dose meets the guard.
        const bool adds_a_dose = !correcting || !correcting->counts_as_dose();
        if (adds_a_dose) {
            std::optional<injections::Injection> earlier = injections::second_dose(
                profile, *log, dialog.chosen_slot(), dialog.chosen_outcome(), at, replacing);
            if (earlier && acknowledged && earlier->row == acknowledged->row)
                earlier.reset();  // told of already
            // What the other computers sharing the folder say counts too: a
            // dose being recorded there, or one not heard from lately.
            const auto words = injections::guard_words(earlier, shared_care::others_now(),
                                                       dialog.chosen_slot(), dialog.chosen_outcome(), now);
            if (words
                && !ui::ask_hold_back(parent, words->title, words->text, QStringLiteral("Record anyway"),
                                      QStringLiteral("Don't record")))
                return false;
        }
        const storage::Record row = dialog.row(at);
        return ui::guarded(parent, ui::Op::Save, [&] { model.save_injection(row, replacing); });
    }
    return false;
}

// The profile and the log, or false when they can't be read (said).
bool read_records(records::Model& model, QWidget* parent, storage::Profile& profile,
                  std::shared_ptr<const injections::Log>& log)
{
    return ui::guarded(parent, ui::Op::Read, [&] {
        profile = model.profile();
        log = model.log();
    });
}

} // namespace

bool InjectionDialog::record(records::Model& model, QWidget* parent,
                             const std::optional<injections::DaySlot>& slot_arg,
                             const Start& start, bool ask_first)
{
    storage::Profile profile;
    std::shared_ptr<const injections::Log> log;
    if (!read_records(model, parent, profile, log))
        return false;
    const QDateTime now = dose_clock::now();
    QList<injections::DaySlot> choices = injections::recordable_slots(profile, now);
    if (choices.isEmpty()) {
        ui::warn(parent, QStringLiteral("No dose times"),
                 QStringLiteral("Set your dog's injection times in My dog first."));
        return false;
    }
    if (slot_arg) {
        choices.removeAll(*slot_arg);
        choices.prepend(*slot_arg);
    }
    std::optional<injections::Injection> acknowledged;
    const injections::SlotState state = injections::slot_state(*log, choices.first(), now);
    if (ask_first && state.record) {
        if (!ui::ask_hold_back(parent, QStringLiteral("Already recorded"),
                               injections::already_recorded(state),
                               QStringLiteral("Record another dose"), QStringLiteral("Don't record")))
            return false;
        acknowledged = state.record;
    }
    InjectionDialog dialog(profile, choices, std::nullopt, names_used(*log), start, parent);
    return run(model, parent, profile, dialog, std::nullopt, acknowledged);
}

bool InjectionDialog::correct(records::Model& model, QWidget* parent, const injections::Injection& record)
{
    storage::Profile profile;
    std::shared_ptr<const injections::Log> log;
    if (!read_records(model, parent, profile, log))
        return false;
    std::optional<injections::DaySlot> slot;
    for (qsizetype i = 0; i < log->rows().size() && !slot; ++i)
        if (log->rows().at(i).row == record.row)
            slot = log->slot_of(i);
    if (!slot)
        slot = injections::slot_for(profile, record.slot, record.at());
    if (!slot) {
        ui::warn(parent, QStringLiteral("No dose times"),
                 QStringLiteral("Set your dog's injection times in My dog first."));
        return false;
    }
    InjectionDialog dialog(profile, {*slot}, record, names_used(*log), {}, parent);
    return run(model, parent, profile, dialog, record, std::nullopt);
}
