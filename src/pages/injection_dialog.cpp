// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/injection_dialog.h"

#include "core/dates.h"
#include "core/insulin.h"
#include "core/numbers.h"
#include "core/present.h"
#include "core/storage.h"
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

// The moment a time typed in the dialog stands for: today, or yesterday when
// today's would still be to come (an evening dose entered after midnight).
QDateTime moment_of(const QTime& t, const QDateTime& now)
{
    const QDateTime today(now.date(), t);
    return today > now.addSecs(5 * 60) ? QDateTime(now.date().addDays(-1), t) : today;
}

} // namespace

InjectionDialog::InjectionDialog(const storage::Profile& profile, const injections::DaySlot& slot,
                                 const std::optional<injections::Injection>& existing,
                                 const QStringList& names, const Start& start, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Record the injection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    column->addWidget(ui::label(QStringLiteral("Record the injection"), QStringLiteral("sectionTitle")));
    column->addWidget(ui::label(
        QStringLiteral("%1 dose, %2 at %3.")
            .arg(injections::slot_label(slot.slot),
                 dates::format(slot.day, QStringLiteral("dddd d MMMM")),
                 slot.time.toString(QStringLiteral("HH:mm"))),
        QStringLiteral("pageDesc"), true));

    QFormLayout* form = ui::form();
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
    reason = new QLineEdit;
    reason->setPlaceholderText(QStringLiteral("Why it was skipped, e.g. not eating"));
    form->addRow(QStringLiteral("&Reason"), reason);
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
    column->addWidget(ui::label(injections::MISSED_DOSE_RULE, QStringLiteral("fieldHint"), true));

    save_button = ui::button(QStringLiteral("Save"), QStringLiteral("cta"));
    save_button->setDefault(true);
    auto* cancel = ui::button(QStringLiteral("Cancel"), QStringLiteral("action"));
    cancel->setAutoDefault(false);
    connect(save_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    column->addLayout(ui::right_row({cancel, save_button}));

    // What the boxes start with: the slot's record, or the present moment,
    // the vet's dose and whoever recorded last.
    const QDateTime now = present::now();
    if (existing) {
        ui::follow_clock(time, existing->time, true);
        units->setValue(num::parse_or(existing->units, 0.0));
        outcome->setCurrentIndex(int(existing->outcome));
        who->setCurrentText(existing->by);
        (existing->outcome == Outcome::Skipped ? reason : note)->setText(existing->note);
    } else {
        ui::follow_clock(time, now.time(), true);
        units->setValue(start.units ? num::parse_or(*start.units, 0.0)
                                    : insulin::profile_dose(profile));
        outcome->setCurrentIndex(int(start.outcome.value_or(Outcome::Given)));
        who->setCurrentText(names.value(0));
        // The time shows the clock until the owner changes it.
        clock_ = new QTimer(this);
        clock_->setInterval(1000);
        connect(clock_, &QTimer::timeout, this, [this] { ui::follow_clock(time, present::now().time()); });
        clock_->start();
    }
    connect(outcome, &QComboBox::currentIndexChanged, this, [this] { _outcome_changed(); });
    _outcome_changed();

    ui::name_from_labels(this);
    save_button->setAccessibleName(QStringLiteral("Save the injection"));
    cancel->setAccessibleName(QStringLiteral("Cancel, record nothing"));
    setTabOrder(time, units);
    setTabOrder(units, outcome);
    setTabOrder(outcome, reason);
    setTabOrder(reason, who);
    setTabOrder(who, note);
    setTabOrder(note, cancel);
    setTabOrder(cancel, save_button);
    time->setFocus(Qt::OtherFocusReason);
}

void InjectionDialog::_outcome_changed()
{
    const bool skipped = chosen_outcome() == Outcome::Skipped;
    reason->setVisible(skipped);
    reason_label->setVisible(skipped);
    units->setEnabled(!skipped);
}

Outcome InjectionDialog::chosen_outcome() const
{
    return Outcome(outcome->currentData().toInt());
}

storage::Record InjectionDialog::row(const QDate& day, injections::Slot slot) const
{
    const Outcome o = chosen_outcome();
    return storage::Record{
        {QStringLiteral("date"), dates::iso(day)},
        {QStringLiteral("time"), time->time().toString(QStringLiteral("HH:mm"))},
        {QStringLiteral("slot"), injections::slot_key(slot)},
        {QStringLiteral("units"), o == Outcome::Skipped ? QString() : num::general(units->value())},
        {QStringLiteral("outcome"), injections::outcome_key(o)},
        {QStringLiteral("by"), who->currentText().trimmed()},
        {QStringLiteral("note"), (o == Outcome::Skipped ? reason : note)->text().trimmed()},
    };
}

QStringList InjectionDialog::names_used(const QList<injections::Injection>& log)
{
    QStringList names;
    for (auto i = log.crbegin(); i != log.crend(); ++i)
        if (!i->by.isEmpty() && !names.contains(i->by))
            names << i->by;
    return names;
}

bool InjectionDialog::record(QWidget* parent, const std::optional<injections::DaySlot>& slot_arg,
                             const Start& start)
{
    storage::Profile profile;
    QList<injections::Injection> log;
    if (!ui::guarded(parent, ui::Op::Read, [&] {
            profile = storage::load_profile();
            log = injections::readable(storage::load_injections());
        }))
        return false;
    const std::optional<injections::DaySlot> slot =
        slot_arg ? slot_arg : injections::nearest_slot(profile, present::now());
    if (!slot) {
        ui::warn(parent, QStringLiteral("No dose times"),
                 QStringLiteral("Set your dog's injection times in My dog first."));
        return false;
    }
    const std::optional<injections::Injection> existing = injections::record_for(profile, log, *slot);
    InjectionDialog dialog(profile, *slot, existing, names_used(log), start, parent);
    while (dialog.exec() == QDialog::Accepted) {
        // Read again: someone else may have recorded while the dialog was open.
        if (!ui::guarded(parent, ui::Op::Read,
                         [&] { log = injections::readable(storage::load_injections()); }))
            return false;
        const QDateTime at = moment_of(dialog.time->time(), present::now());
        const auto belongs = injections::slot_for(profile, slot->slot, at);
        if (!belongs || belongs->day != slot->day) {
            ui::warn(parent, QStringLiteral("Check the time"),
                     QStringLiteral("%1 is nearer another day's %2 dose than this one. Check the "
                                    "time, or record it from that day's line.")
                         .arg(at.time().toString(QStringLiteral("HH:mm")),
                              injections::slot_key(slot->slot)));
            continue;
        }
        const std::optional<storage::Record> replacing =
            existing ? std::optional<storage::Record>(existing->row) : std::nullopt;
        if (const auto earlier = injections::second_dose(profile, log, *slot, dialog.chosen_outcome(),
                                                         at, replacing)) {
            if (!ui::ask_hold_back(parent, QStringLiteral("Already given"),
                                   injections::second_dose_warning(*earlier, present::now().date()),
                                   QStringLiteral("Record anyway"), QStringLiteral("Don't record")))
                return false;
        }
        const storage::Record row = dialog.row(at.date(), slot->slot);
        return ui::guarded(parent, ui::Op::Save, [&] { storage::save_injection(row, replacing); });
    }
    return false;
}
