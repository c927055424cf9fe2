// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/insulin_page.h"

#include "content/emergency_texts.h"
#include "content/insulin_texts.h"
#include "content/learn_content.h"
#include "core/dosing.h"
#include "core/glucose.h"
#include "core/dates.h"
#include "core/insulin_opened.h"
#include "core/insulin_setup.h"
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
};

} // namespace insulin

namespace {

// The setting that keeps the day the bottle in use was opened.
const QString OPENED = QStringLiteral("insulin_opened");

QLabel* rich(const QString& html, const QString& role)
{
    QLabel* label = ui::label(html, role, true);
    label->setTextFormat(Qt::RichText);
    return label;
}

const char* const PART_MEAL_HINT =
    "If your vet has agreed a part-meal rule with you, such as half a meal, half the dose, this "
    "works out the matching part and rounds it down to a mark on the syringe or a step of the "
    "pen. If they haven't, "
    "phone them before giving a part dose. This is for this injection only — the everyday dose "
    "above stays exactly as your vet set it. If your dog has eaten hardly anything, don't guess: "
    "phone your vet before giving any insulin.";

const char* const PART_MEAL_CAUTION =
    "This arithmetic is for the occasional part-eaten meal. A second missed meal in a row, poor "
    "eating that carries on, or any sign that your dog is unwell is more than a dose question — "
    "that needs your vet. A diabetic dog going off its food can be an early sign of illness or of "
    "ketoacidosis (DKA), so it is worth checking a urine strip for ketones. If there are ketones, "
    "or your dog is vomiting or lethargic, phone your vet now (out of hours if needed). The "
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
    "Never freeze it: insulin that has frozen must not be used. Once a bottle is opened, use it for "
    "as long as its leaflet says (often around 42 days). Always keep it cool — never leave it in a "
    "hot car or in direct sun.</p>";

const char* const COMMUNITY_NOTE =
    "The part-meal adjustments follow Hollowmere community guidance — always confirm the details "
    "with your own vet.";

QString sources_html()
{
    QString html;
    for (const learn_content::Reference& ref : insulin::SOURCES)
        html += learn_content::link_html(ref) + QStringLiteral("<br>");
    return html + QString::fromUtf8(COMMUNITY_NOTE);
}

} // namespace

InsulinDosesPage::InsulinDosesPage(QWidget* parent) : Page(parent)
{
    _build();
    reload();
}

QVBoxLayout* InsulinDosesPage::_card(const QString& heading)
{
    QVBoxLayout* layout = nullptr;
    column_->addWidget(ui::card(heading, &layout));
    return layout;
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
    meal = new QComboBox;
    for (const insulin::MealOption& option : insulin::MEAL_OPTIONS)
        meal->addItem(option.label);
    auto* row = new QHBoxLayout;
    QLabel* question = ui::label(QStringLiteral("How much did your dog eat?"));
    question->setBuddy(meal);
    row->addWidget(question);
    row->addWidget(meal);
    row->addStretch(1);
    part->addLayout(row);
    result = rich(QString(), QString());
    result->setStyleSheet(QStringLiteral("font-size:16px;"));
    part->addWidget(result);
    record_button = ui::button(QStringLiteral("Record this dose"));
    record_button->setAccessibleName(QStringLiteral("Record this dose in the injection log"));
    connect(record_button, &QPushButton::clicked, this, [this] { _record(); });
    part->addLayout(ui::right_row({record_button}));
    part->addWidget(ui::label(QString::fromUtf8(PART_MEAL_HINT), QStringLiteral("fieldHint"), true));
    part->addWidget(rich(QString::fromUtf8(PART_MEAL_CAUTION), QStringLiteral("fieldHint")));
    connect(meal, &QComboBox::currentIndexChanged, this, [this] { _refresh_meal(); });

    low_reading = rich(QString(), QStringLiteral("pageDesc"));
    _card(QStringLiteral("If the reading is low before an injection"))->addWidget(low_reading);
    QVBoxLayout* mishaps = _card(QStringLiteral("If something goes wrong with a dose"));
    mishaps->addWidget(rich(emergency::mishaps_html(), QStringLiteral("pageDesc")));
    vet_numbers = ui::label(QString(), QStringLiteral("pageDesc"), true);
    vet_numbers->setStyleSheet(QStringLiteral("font-weight:600;"));
    vet_numbers->setAccessibleName(QStringLiteral("Vet's numbers"));
    mishaps->addWidget(vet_numbers);
    QVBoxLayout* handling = _card(QStringLiteral("Handling your insulin safely"));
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
    handling->addWidget(rich(QString::fromUtf8(HANDLING), QStringLiteral("pageDesc")));

    QLabel* sources = rich(sources_html(), QStringLiteral("fieldHint"));
    sources->setOpenExternalLinks(true);
    sources->setTextInteractionFlags(Qt::TextBrowserInteraction);
    _card(QStringLiteral("Sources"))->addWidget(sources);
    column_->addStretch(1);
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

    const auto flag = [this](QCheckBox* box, const QString& key) {
        connect(box, &QCheckBox::toggled, this, [this, box, key](bool on) {
            if (ui::guarded(this, ui::Op::Save, [&] {
                    storage::set_setting(key, on ? QStringLiteral("1") : QStringLiteral("0"));
                })) {
                emit settings_changed();
            } else {
                const QSignalBlocker block(box);
                box->setChecked(!on);
            }
            _refresh_reminders();
        });
    };
    flag(remind_on, reminders::KEY_ON);
    flag(repeat, reminders::KEY_REPEAT);
    flag(in_tray, reminders::KEY_TRAY);
    connect(lead, &QComboBox::currentIndexChanged, this, [this] {
        if (ui::guarded(this, ui::Op::Save, [&] {
                storage::set_setting(reminders::KEY_LEAD, QString::number(lead->currentData().toInt()));
            }))
            emit settings_changed();
        _refresh_reminders();
    });
    connect(at_login, &QCheckBox::toggled, this, [this](bool on) {
        // The entry starts this very program, wherever it was started from.
        if (ui::guarded(this, ui::Op::Save, [&] {
                autostart::set_enabled(on, QCoreApplication::applicationFilePath(), APP_ID);
                storage::set_setting(reminders::KEY_AUTOSTART, on ? QStringLiteral("1") : QStringLiteral("0"));
            })) {
            emit settings_changed();
        } else {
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
        hint += QStringLiteral(" This desktop has no system tray, so closing the window ends Quillaby "
                               "and its reminders.");
    reminder_hint->setText(hint);
}

void InsulinDosesPage::reload()
{
    storage::Profile profile;
    double low = 5.0;
    QString unit = glucose::MMOL;
    ui::guarded(this, ui::Op::Read, [&] {
        profile = storage::load_profile();
        low = glucose::stored_targets().first;
        unit = glucose::stored_unit();
    });
    reminders::Settings remind;
    bool login = false;
    ui::guarded(this, ui::Op::Read, [&] {
        remind = reminders::read_settings();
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
    std::optional<QString> opened_on;
    ui::guarded(this, ui::Op::Read, [&] { opened_on = storage::get_setting(OPENED); });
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
    ui::guarded(this, ui::Op::Save, [&] { storage::set_setting(OPENED, day); });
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
    const int index = std::max(0, meal->currentIndex());
    const insulin::MealResult r = insulin::meal_result(dose_, insulin::MEAL_OPTIONS[index], step_);
    result->setText(r.text);
    if (!r.style.isEmpty())
        result->setStyleSheet(r.style);
    const auto fraction = insulin::MEAL_OPTIONS[index].fraction;
    record_button->setVisible(fraction && dosing::part_meal_dose(dose_, *fraction).give > 0);
}

void InsulinDosesPage::_record()
{
    const auto fraction = insulin::MEAL_OPTIONS[std::max(0, meal->currentIndex())].fraction;
    if (!fraction)
        return;
    const dosing::PartMealDose part = dosing::part_meal_dose(dose_, *fraction);
    const InjectionDialog::Start start{
        num::general(part.give),
        *fraction < 1.0 ? injections::Outcome::Part : injections::Outcome::Given};
    if (InjectionDialog::record(this, std::nullopt, start))
        emit records_changed();
}
