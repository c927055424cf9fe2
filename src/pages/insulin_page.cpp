// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/insulin_page.h"

#include "content/emergency_texts.h"
#include "content/insulin_texts.h"
#include "content/learn_content.h"
#include "content/part_meal_texts.h"
#include "core/dosing.h"
#include "core/glucose.h"
#include "core/dates.h"
#include "core/insulin_opened.h"
#include "core/insulin_setup.h"
#include "core/ketones.h"
#include "core/present.h"
#include "core/numbers.h"
#include "core/autostart.h"
#include "core/reminders.h"
#include "pages/injection_dialog.h"
#include "widgets/inputs.h"
#include "widgets/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QCoreApplication>
#include <QSignalBlocker>
#include <QSystemTrayIcon>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace insulin {

const QList<learn_content::Reference> SOURCES = {
    learn_content::refs::CANINSULIN,
    learn_content::refs::CANINSULIN_DOSING,
    learn_content::refs::CANINSULIN_EMERGENCY,
    learn_content::refs::VETPEN_MANUAL,
    learn_content::refs::PROZINC_BI,
    learn_content::refs::PROZINC_EMA,
    learn_content::refs::VETSULIN,
    learn_content::refs::AAHA_GUIDELINES,
    learn_content::refs::PDSA,
    learn_content::refs::PART_MEAL_TEXTBOOK,
};

} // namespace insulin

namespace {

QLabel* rich(const QString& html, const QString& role)
{
    QLabel* label = ui::label(html, role, true);
    label->setTextFormat(Qt::RichText);
    return label;
}

const char* const PART_MEAL_HINT =
    "What to give after a part-eaten meal is your vet's decision, and vets' advice differs, so "
    "pick the rule your own vet gave you. For a share of the dose, this works out the share for "
    "what was eaten and rounds it down to a mark on the syringe or a step of the pen. This is for "
    "this injection only — the everyday dose above stays exactly as your vet set it. If your dog "
    "has eaten hardly anything, don't guess: phone your vet before giving any insulin.";

const char* const PART_MEAL_CAUTION =
    "This is for the occasional part-eaten meal. A second missed meal in a row, poor "
    "eating that carries on, or any sign that your dog is unwell is more than a dose question — "
    "that needs your vet. A diabetic dog going off its food can be an early sign of illness or of "
    "ketoacidosis (DKA), so it is worth checking a urine strip for ketones. %1 The "
    "<b>Urine testing</b> guide in <b>Learn</b> shows how to test, and the red <b>Emergency</b> "
    "button has the warning signs.";

// %1: the dog's low target with its unit.
const char* const LOW_READING =
    "Whether a dose should change because of a reading is always your vet's decision — the app "
    "never sets one. <b>If the reading before an injection is low — below your dog's low target "
    "of %1 — phone your vet before injecting.</b> The "
    "firm safety rule: <b>never give insulin to a dog that is showing signs of a hypo, or to one that hasn't "
    "eaten.</b> If you suspect a hypo, treat it straight away (the red Emergency button shows how) "
    "and phone your vet.";

const char* const HANDLING =
    "<p><b>Match the syringe to the insulin.</b> The syringe must match the strength of the "
    "insulin: U-40 insulin (such as Caninsulin or Vetsulin) needs U-40 syringes, and U-100 insulin "
    "needs U-100 syringes. A mismatch goes wrong either way: a U-100 syringe with U-40 insulin "
    "gives too little (well under half the dose), and a U-40 syringe with U-100 insulin gives 2½ "
    "times too much, which is dangerous. If you are ever unsure, check with your vet or "
    "pharmacist.</p>"
    "<p><b>Storage.</b> Keep insulin in the fridge at 2–8 °C, standing upright and not in the door. "
    "Never freeze it: insulin that has frozen must not be used. %1 Always keep it cool — never "
    "leave it in a hot car or in direct sun.</p>";

QString sources_html()
{
    QStringList links;
    for (const learn_content::Reference& ref : insulin::SOURCES)
        links << learn_content::link_html(ref);
    return links.join(QStringLiteral("<br>"));
}

} // namespace

InsulinDosesPage::InsulinDosesPage(records::Model& model, QWidget* parent) : Page(model, parent)
{
    _build();
    reload();
    follow({records::Kind::Profile, records::Kind::Settings});
}

QVBoxLayout* InsulinDosesPage::_card(const QString& heading)
{
    QVBoxLayout* layout = nullptr;
    column_->addWidget(ui::card(heading, &layout));
    return layout;
}

// The card for a meal eaten in part: the vet's rule, how much was eaten,
// the share of the dose and its Record button.
void InsulinDosesPage::_build_part_meal(QVBoxLayout* part)
{
    // The vet's rule first: the arithmetic is offered only for a share of
    // the dose, and only once the vet has said so.
    part_rule = new QComboBox;
    for (const insulin::PartMealRuleOption& option : insulin::PART_MEAL_RULES)
        part_rule->addItem(option.label);
    part_rule->setCurrentIndex(insulin::part_meal_rule_index(insulin::PartMealRule::NotToldYet));
    part_rule->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QLabel* rule_question =
        ui::label(QStringLiteral("What did your vet say to do when only part of a meal is eaten?"), QString(), true);
    rule_question->setBuddy(part_rule);
    part->addWidget(rule_question);
    auto* rule_row = new QHBoxLayout;
    rule_row->addWidget(part_rule);
    rule_row->addStretch(1);
    part->addLayout(rule_row);
    meal = new QComboBox;
    for (const insulin::MealOption& option : insulin::MEAL_OPTIONS)
        meal->addItem(option.label);
    meal_row = new QWidget;
    auto* row = new QHBoxLayout(meal_row);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel* question = ui::label(QStringLiteral("How much did your dog eat?"));
    question->setBuddy(meal);
    row->addWidget(question);
    row->addWidget(meal);
    row->addStretch(1);
    part->addWidget(meal_row);
    result = rich(QString(), QString());
    result->setStyleSheet(QStringLiteral("font-size:16px;"));
    part->addWidget(result);
    record_button = ui::button(QStringLiteral("Record this dose"));
    record_button->setAccessibleName(QStringLiteral("Record this dose in the injection log"));
    connect(record_button, &QPushButton::clicked, this, [this] { _record(); });
    part->addLayout(ui::right_row({record_button}));
    part->addWidget(ui::label(QString::fromUtf8(PART_MEAL_HINT), QStringLiteral("fieldHint"), true));
    part->addWidget(rich(QString::fromUtf8(PART_MEAL_CAUTION).arg(QString::fromUtf8(ketones::RULE)),
                         QStringLiteral("fieldHint")));
    connect(meal, &QComboBox::currentIndexChanged, this, [this] { _refresh_meal(); });
    connect(part_rule, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            ui::guarded(this, ui::Op::Save, [&] {
                model().set(records::Setting::PartMealRule, insulin::PART_MEAL_RULES[index].key);
            });
        _refresh_meal();
    });
}

// The card on handling the insulin, with the day the bottle in use was
// opened and how long it keeps.
void InsulinDosesPage::_build_handling(QVBoxLayout* handling)
{
    product_notes = rich(QString(), QStringLiteral("pageDesc"));
    handling->addWidget(product_notes);
    opened = new DateBox(present::today());
    opened->set_blank_allowed(true);
    opened->set_blank();
    opened->set_blank_page(present::today());
    opened->setMaximumDate(present::today());
    opened->setAccessibleName(QStringLiteral("Day the bottle in use was opened"));
    auto* opened_row = new QHBoxLayout;
    QLabel* opened_label = ui::label(QStringLiteral("The bottle in use was opened on"));
    opened_label->setBuddy(opened);
    opened_row->addWidget(opened_label);
    opened_row->addWidget(opened);
    opened_row->addStretch(1);
    handling->addLayout(opened_row);
    opened_text = ui::label(QString(), QStringLiteral("fieldHint"), true);
    opened_text->setAccessibleName(QStringLiteral("How long the bottle keeps"));
    handling->addWidget(opened_text);
    opened_caution = ui::caution_banner();
    opened_caution->setAccessibleName(QStringLiteral("The bottle in use"));
    handling->addWidget(opened_caution);
    connect(opened, &QDateEdit::dateChanged, this, [this] { _save_opened(); });
    handling_notes = rich(QString(), QStringLiteral("pageDesc"));
    handling->addWidget(handling_notes);
}

void InsulinDosesPage::_build()
{
    column_ = ui::scroll_page(this);
    column_->addWidget(ui::label(QStringLiteral("Insulin & doses"), QStringLiteral("pageTitle")));
    caution = ui::caution_banner();
    column_->addWidget(caution);
    column_->addWidget(ui::label(
        QStringLiteral("This helps with the arithmetic and safe handling. It never decides or changes "
                       "the dose your vet has set — that is always your vet's job."),
        QStringLiteral("pageDesc"), true));

    QVBoxLayout* everyday = _card(QStringLiteral("The everyday dose (set by your vet)"));
    dose_label = rich(QString(), QStringLiteral("pageDesc"));
    everyday->addWidget(dose_label);
    everyday->addWidget(ui::label(QStringLiteral("This is the standing dose your vet decided. The app "
                                                 "never changes it. You set it in My dog."),
                                  QStringLiteral("fieldHint"), true));

    _build_reminders(_card(QStringLiteral("Reminders")));

    QVBoxLayout* part = _card(QStringLiteral("Just this injection — if your dog ate only part of its meal"));
    _build_part_meal(part);

    low_reading = rich(QString(), QStringLiteral("pageDesc"));
    _card(QStringLiteral("If the reading is low before an injection"))->addWidget(low_reading);
    QVBoxLayout* mishaps = _card(QStringLiteral("If something goes wrong with a dose"));
    mishaps->addWidget(rich(emergency::mishaps_html(), QStringLiteral("pageDesc")));
    vet_numbers = ui::label(QString(), QStringLiteral("pageDesc"), true);
    vet_numbers->setStyleSheet(QStringLiteral("font-weight:600;"));
    vet_numbers->setAccessibleName(QStringLiteral("Vet's numbers"));
    mishaps->addWidget(vet_numbers);
    QVBoxLayout* handling = _card(QStringLiteral("Handling your insulin safely"));
    _build_handling(handling);

    QLabel* sources = rich(sources_html(), QStringLiteral("fieldHint"));
    sources->setOpenExternalLinks(true);
    sources->setTextInteractionFlags(Qt::TextBrowserInteraction);
    _card(QStringLiteral("Sources"))->addWidget(sources);
    column_->addStretch(1);
    ui::set_handles({{dose_label, "dose_label"}, {part_rule, "part_rule"}, {meal_row, "meal_row"}, {meal, "meal"}, {result, "result"}, {record_button, "record_button"}, {caution, "caution"}, {low_reading, "low_reading"}, {product_notes, "product_notes"}, {handling_notes, "handling_notes"}, {opened, "opened"}, {opened_text, "opened_text"}, {opened_caution, "opened_caution"}, {vet_numbers, "vet_numbers"}, {remind_on, "remind_on"}, {lead, "lead"}, {repeat, "repeat"}, {in_tray, "in_tray"}, {at_login, "at_login"}, {reminder_hint, "reminder_hint"}});
}

namespace {
// The launcher's id, which names the start-at-login entry too.
const QString APP_ID = QStringLiteral(QUILLABY_APP_ID);
} // namespace

void InsulinDosesPage::_build_reminders(QVBoxLayout* card)
{
    remind_on = new QCheckBox(QStringLiteral("Remind me at injection times"));
    card->addWidget(remind_on);
    lead = new QComboBox;
    for (const int minutes : reminders::LEADS)
        lead->addItem(QString::number(minutes), minutes);
    lead->setMinimumWidth(0);
    lead->setStyleSheet(QStringLiteral("min-width: 60px;"));
    lead->setAccessibleName(QString::fromUtf8("Remind me … minutes before"));
    auto* lead_row = new QHBoxLayout;
    QLabel* before = ui::label(QStringLiteral("Remind me"));
    before->setBuddy(lead);
    lead_row->addWidget(before);
    lead_row->addWidget(lead);
    lead_row->addWidget(ui::label(QStringLiteral("minutes before")));
    lead_row->addStretch(1);
    card->addLayout(lead_row);
    repeat = new QCheckBox(QStringLiteral("Keep reminding every 15 minutes until the injection is recorded"));
    card->addWidget(repeat);
    in_tray = new QCheckBox(QStringLiteral("Keep running in the tray when the window is closed"));
    card->addWidget(in_tray);
    at_login = new QCheckBox(QStringLiteral("Start Quillaby when I log in"));
    card->addWidget(at_login);
    reminder_hint = ui::label(QString(), QStringLiteral("fieldHint"), true);
    card->addWidget(reminder_hint);

    const auto flag = [this](QCheckBox* box, records::Setting setting) {
        connect(box, &QCheckBox::toggled, this, [this, box, setting](bool on) {
            if (!ui::guarded(this, ui::Op::Save, [&] { model().set(setting, records::flag_text(on)); })) {
                const QSignalBlocker block(box);
                box->setChecked(!on);
            }
            _refresh_reminders();
        });
    };
    flag(remind_on, records::Setting::RemindOn);
    flag(repeat, records::Setting::RemindRepeat);
    flag(in_tray, records::Setting::RunInTray);
    connect(lead, &QComboBox::currentIndexChanged, this, [this] {
        ui::guarded(this, ui::Op::Save, [&] {
            model().set(records::Setting::RemindLead, QString::number(lead->currentData().toInt()));
        });
        _refresh_reminders();
    });
    connect(at_login, &QCheckBox::toggled, this, [this](bool on) {
        // The entry starts this very program, wherever it was started from.
        if (!ui::guarded(this, ui::Op::Save, [&] {
                autostart::set_enabled(on, QCoreApplication::applicationFilePath(), APP_ID);
                model().set(records::Setting::StartAtLogin, records::flag_text(on));
            })) {
            const QSignalBlocker block(at_login);
            at_login->setChecked(autostart::is_enabled(APP_ID));
        }
    });
}

void InsulinDosesPage::_refresh_reminders()
{
    const bool on = remind_on->isChecked();
    lead->setEnabled(on);
    repeat->setEnabled(on);
    QStringList times;
    for (const injections::SlotTime& t : injections::day_slots(profile_))
        times.append(t.time.toString(QStringLiteral("HH:mm")));
    QString hint;
    if (times.isEmpty())
        hint = QStringLiteral("Set your dog's injection times in My dog and the reminders come at them.");
    else if (on)
        hint = QStringLiteral("Reminders come as desktop notifications at %1, with a button to record "
                              "the injection. They stop once it is recorded as given, a part dose or "
                              "skipped.")
                   .arg(times.join(QStringLiteral(" and ")));
    else
        hint = QStringLiteral("No reminders: the header still shows when the next dose is due.");
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        hint += QStringLiteral(" This desktop shows no tray, so Quillaby can't keep running in one: "
                               "closing the window ends it and its reminders. Minimise the window "
                               "instead to keep them coming.");
    reminder_hint->setText(hint);
}

void InsulinDosesPage::reload()
{
    storage::Profile profile;
    records::Settings settings;
    ui::guarded(this, ui::Op::Read, [&] {
        profile = model().profile();
        settings = model().settings();
    });
    const double low = glucose::stored_targets(settings).first;
    const QString unit = glucose::stored_unit(settings);
    const QString rule_key = settings.text(records::Setting::PartMealRule);
    {
        const QSignalBlocker block(part_rule);
        part_rule->setCurrentIndex(insulin::part_meal_rule_index(insulin::part_meal_rule_of(rule_key)));
    }
    reminders::Settings remind;
    bool login = false;
    ui::guarded(this, ui::Op::Read, [&] {
        remind = reminders::settings_of(settings);
        login = autostart::is_enabled(APP_ID);
    });
    {
        const QSignalBlocker b1(remind_on), b2(lead), b3(repeat), b4(in_tray), b5(at_login);
        remind_on->setChecked(remind.on);
        lead->setCurrentIndex(std::max<int>(0, int(reminders::LEADS.indexOf(remind.lead_minutes))));
        repeat->setChecked(remind.repeat);
        in_tray->setChecked(remind.tray);
        at_login->setChecked(login);
    }
    profile_ = profile;
    _refresh_reminders();
    dose_ = insulin::profile_dose(profile);
    const insulin::Setup setup = insulin::setup_of(profile);
    step_ = insulin::step(setup);
    dose_label->setText(insulin::dose_line(profile));
    ui::set_caution(caution, insulin::caution_text(profile));
    vet_numbers->setText(emergency::numbers_line(profile));
    low_reading->setText(QString::fromUtf8(LOW_READING)
                             .arg(glucose::_disp(num::shortest(glucose::_convert(low, glucose::MMOL, unit)),
                                                 unit)
                                  + QStringLiteral(" ") + unit));
    const bool pen = insulin::is_vetpen(setup.device);
    product_notes->setText(QStringLiteral("<p><b>Your insulin.</b> ")
                           + insulin_texts::action(setup.insulin) + QStringLiteral("</p><p><b>Mixing.</b> ")
                           + insulin_texts::mixing(setup.insulin, pen)
                           + QStringLiteral(" Always follow the leaflet that comes with it.</p>"));
    handling_notes->setText(QString::fromUtf8(HANDLING).arg(insulin_texts::opened(setup.insulin, pen)));
    const std::optional<QString> opened_on = settings.stored(records::Setting::InsulinOpened);
    {
        const QSignalBlocker quiet(opened);
        opened->setMaximumDate(present::today());
        if (const std::optional<QDate> d = opened_on ? dates::parse_iso(*opened_on) : std::nullopt)
            opened->setDate(*d);
        else
            opened->set_blank();
    }
    _show_opened();
    _refresh_meal();
}

void InsulinDosesPage::_save_opened()
{
    const QString day = opened->is_blank() ? QString() : dates::iso(opened->date());
    ui::guarded(this, ui::Op::Save, [&] { model().set(records::Setting::InsulinOpened, day); });
    _show_opened();
}

void InsulinDosesPage::_show_opened()
{
    const std::optional<QDate> day = opened->is_blank() ? std::nullopt : std::optional<QDate>(opened->date());
    const insulin::OpenedWords words = insulin::opened_words(insulin::setup_of(profile_), day, present::today());
    opened_text->setText(words.text);
    ui::set_caution(opened_caution, words.caution);
}

void InsulinDosesPage::_refresh_meal()
{
    const insulin::PartMealRule rule = insulin::PART_MEAL_RULES[std::max(0, part_rule->currentIndex())].rule;
    const bool share = rule == insulin::PartMealRule::Share;
    meal_row->setVisible(share);
    const int index = std::max(0, meal->currentIndex());
    const part_meal_texts::MealResult r =
        share ? part_meal_texts::meal_result(dose_, insulin::MEAL_OPTIONS[index], step_)
              : part_meal_texts::rule_result(rule, dose_);
    result->setText(r.text);
    if (!r.style.isEmpty())
        result->setStyleSheet(r.style);
    // The button carries what the card says: the dose to give on the
    // device's step, or a skip where the card says not to inject.
    const auto fraction = insulin::MEAL_OPTIONS[index].fraction;
    const bool skip = fraction && dose_ > 0 && dosing::part_meal_dose(dose_, *fraction, step_).give <= 0;
    record_button->setText(skip ? QStringLiteral("Record as skipped") : QStringLiteral("Record this dose"));
    record_button->setAccessibleName(skip ? QStringLiteral("Record this dose as skipped in the injection log")
                                          : QStringLiteral("Record this dose in the injection log"));
    record_button->setVisible(share && fraction && dose_ > 0);
}

void InsulinDosesPage::_record()
{
    const auto fraction = insulin::MEAL_OPTIONS[std::max(0, meal->currentIndex())].fraction;
    if (!fraction)
        return;
    const dosing::PartMealDose part = dosing::part_meal_dose(dose_, *fraction, step_);
    const InjectionDialog::Start start{
        num::general(part.give),
        part.give <= 0 ? injections::Outcome::Skipped
        : *fraction < 1.0 ? injections::Outcome::Part
                          : injections::Outcome::Given,
        part.give <= 0 ? QStringLiteral("ate too little for a dose that can be measured") : QString()};
    InjectionDialog::record(model(), this, std::nullopt, start);
}
