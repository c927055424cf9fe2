// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/home_page.h"

#include "content/daily_check_texts.h"
#include "content/dose_texts.h"
#include "core/dates.h"
#include "core/insulin_setup.h"
#include "core/dosing.h"
#include "core/numbers.h"
#include "core/weigh_ins.h"
#include "core/palette.h"
#include "core/present.h"
#include "core/storage.h"
#include "pages/injection_dialog.h"
#include "widgets/ui.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A label showing the owner's own text exactly as typed.
QLabel* plain(const QString& role, bool wrap = false)
{
    QLabel* label = ui::label(QString(), role, wrap);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

HomePage::HomePage(records::Model& model, QWidget* parent) : Page(model, parent)
{
    _build();
    reload();
    follow({records::Kind::Profile, records::Kind::Weights, records::Kind::Observations});
    // A dose recorded from anywhere: the day's injections and the next dose.
    model.observe(this, {records::Kind::Injections}, [this] { refresh_time(); });
}

// The line that sends a new owner to My dog, hidden until there is no profile.
void HomePage::_build_start_here(QVBoxLayout* column)
{
    start_here = new QWidget;
    auto* start_row = new QHBoxLayout(start_here);
    start_row->setContentsMargins(0, 0, 0, 0);
    start_row->addWidget(ui::label(QStringLiteral("Start here: fill in My dog"),
                                   QStringLiteral("sectionTitle")));
    start_button = ui::button(QStringLiteral("Open My dog"), QStringLiteral("action"));
    connect(start_button, &QPushButton::clicked, this, &HomePage::start_here_chosen);
    start_row->addWidget(start_button);
    start_row->addStretch(1);
    start_here->hide();
    column->addWidget(start_here);
}

// The three small cards: the dog, the next dose due and the latest weight.
void HomePage::_build_metrics(QVBoxLayout* column)
{
    auto* metrics = new QHBoxLayout;
    metrics->setSpacing(10);
    const auto metric = [&](const QString& caption, QLabel** value, QLabel** sub) {
        QVBoxLayout* layout = nullptr;
        metrics->addWidget(ui::card(QString(), &layout, QMargins(16, 12, 16, 12), 2));
        layout->addWidget(ui::label(caption, QStringLiteral("cardKey")));
        *value = plain(QStringLiteral("cardVal"));
        (*value)->setText(QStringLiteral("—"));
        layout->addWidget(*value);
        *sub = plain(QStringLiteral("cardSub"));
        layout->addWidget(*sub);
    };
    metric(QStringLiteral("Your dog"), &dog_value, &dog_sub);
    dog_value->setWordWrap(true);
    dog_sub->setWordWrap(true);
    metric(QStringLiteral("Next dose due"), &dose_value, &dose_sub);
    dose_value->setWordWrap(true);
    metric(QStringLiteral("Latest weight"), &weight_value, &weight_sub);
    column->addLayout(metrics);
}

// Today's injections: a line and a button for each of the day's doses.
void HomePage::_build_injections_card(QVBoxLayout* column)
{
    QVBoxLayout* doses = nullptr;
    column->addWidget(ui::card(QStringLiteral("Today's injections"), &doses));
    injections_day = plain(QStringLiteral("pageDesc"), true);
    doses->addWidget(injections_day);
    for (int i = 0; i < 2; ++i) {
        auto* line = plain(QString(), true);
        line->setStyleSheet(QStringLiteral("font-size:15px;"));
        auto* button = ui::button(QString(), QStringLiteral("action"));
        connect(button, &QPushButton::clicked, this, [this, i] { _record(i); });
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(line, 1);
        row->addWidget(button);
        doses->addLayout(row);
        injection_lines.append(line);
        injection_buttons.append(button);
    }
    injections_hint = ui::label(dose_texts::MISSED_DOSE_RULE, QStringLiteral("fieldHint"), true);
    doses->addWidget(injections_hint);
}

// The daily record: a box for each check, the notes and Save.
void HomePage::_build_record_card(QVBoxLayout* column)
{
    QVBoxLayout* record = nullptr;
    column->addWidget(ui::card(QStringLiteral("Daily record"), &record));
    card_subtitle = plain(QStringLiteral("pageDesc"), true);
    record->addWidget(card_subtitle);
    status = ui::label(QString(), QString(), true);
    record->addWidget(status);

    QFormLayout* form = ui::form();
    for (const home::ObsItem& item : home::OBS_ITEMS) {
        auto* box = new QComboBox;
        box->addItems(home::option_words(item.key));
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            edited_ = true;
            _update_status();
        });
        // The label is the box's buddy, so a plain "&" would become a shortcut mark.
        form->addRow(QString(item.label).replace(QLatin1Char('&'), QStringLiteral("&&")), box);
        answers.append(box);
    }
    notes = new QLineEdit;
    notes->setPlaceholderText(QStringLiteral("Anything else you've noticed (optional)"));
    connect(notes, &QLineEdit::textEdited, this, [this] { edited_ = true; });
    form->addRow(QStringLiteral("Notes"), notes);
    record->addLayout(form);

    save_button = ui::button(QStringLiteral("Save today's record"), QStringLiteral("cta"));
    connect(save_button, &QPushButton::clicked, this, [this] { _save_obs(); });
    record->addLayout(ui::right_row({save_button}));
    record->addWidget(ui::label(
        QStringLiteral("You'll usually spot changes yourself — the real value here is the dated record "
                       "this builds for your vet. (A blood test is for when something changes, not a "
                       "daily job, unless your vet asks for regular tests.)"),
        QStringLiteral("fieldHint"), true));
}

void HomePage::_build()
{
    QVBoxLayout* column = ui::scroll_page(this);
    column->addWidget(ui::label(QStringLiteral("Home"), QStringLiteral("pageTitle")));
    subtitle = plain(QStringLiteral("pageDesc"), true);
    column->addWidget(subtitle);
    _build_start_here(column);
    caution = ui::caution_banner();
    column->addWidget(caution);

    _build_metrics(column);
    _build_injections_card(column);
    _build_record_card(column);
    column->addStretch(1);
    ui::set_handles({{subtitle, "subtitle"}, {card_subtitle, "card_subtitle"}, {dog_value, "dog_value"},
                     {dog_sub, "dog_sub"}, {dose_value, "dose_value"}, {dose_sub, "dose_sub"},
                     {weight_value, "weight_value"}, {weight_sub, "weight_sub"}, {status, "status"},
                     {caution, "caution"}, {notes, "notes"}, {save_button, "save_button"},
                     {injections_day, "injections_day"}, {injections_hint, "injections_hint"},
                     {start_here, "start_here"}, {start_button, "start_button"}});
    ui::set_handles(QList<QWidget*>(answers.begin(), answers.end()), "answer");
    ui::set_handles(QList<QWidget*>(injection_lines.begin(), injection_lines.end()), "injection_line");
    ui::set_handles(QList<QWidget*>(injection_buttons.begin(), injection_buttons.end()), "injection_button");
}

void HomePage::reload()
{
    storage::Profile profile;
    ui::guarded(this, ui::Op::Read, [&] { profile = model().profile(); });
    const QString dog = profile.value(QStringLiteral("name")).trimmed();
    // A very long name folds within the cards instead of clipping them.
    const QString name = dog.isEmpty() ? QStringLiteral("your dog") : ui::breakable(dog);
    subtitle->setText(QStringLiteral("%1 at a glance — and today's record for the vet.")
                          .arg(dog.isEmpty() ? QStringLiteral("Your dog") : name));
    start_here->setVisible(profile.items().isEmpty());
    card_subtitle->setText(
        QStringLiteral("A quick daily note on how %1 is doing — it builds up a history your vet can see.")
            .arg(name));
    dog_value->setText(dog.isEmpty() ? QStringLiteral("—") : name);
    dog_sub->setText(ui::breakable(profile.value(QStringLiteral("breed")).trimmed()));

    // Before the first weigh-in, the weight typed in the profile.
    const auto [weight, weight_under] =
        weigh_ins::latest_text(_latest_weight(), profile.value(QStringLiteral("weight_now")));
    weight_value->setText(weight);
    weight_sub->setText(weight_under);

    ui::set_caution(caution, insulin::caution_text(profile));
    // Today's check first: the dose card's refresh then finds it shown and
    // doesn't read it a second time.
    if (!edited_)
        _load_today_obs();
    refresh_time(profile);
}

void HomePage::refresh_time()
{
    storage::Profile profile;
    ui::guarded(this, ui::Op::Read, [&] { profile = model().profile(); });
    refresh_time(profile);
}

void HomePage::refresh_time(const storage::Profile& profile)
{
    const QDateTime now = present::now();
    std::shared_ptr<const injections::Log> log;
    ui::guarded(this, ui::Op::Read, [&] { log = model().log_near(now); });
    refresh_time(profile, log ? *log : injections::Log(), now);
}

void HomePage::refresh_time(const storage::Profile& profile, const injections::Log& log,
                            const QDateTime& now)
{
    if (!edited_ && check_day_ != now.date())
        _load_today_obs();
    _show_next_dose(profile, log, now);
    _show_injections(injections::day_state(profile, log, now), now);
}

void HomePage::_show_injections(const injections::DayState& day, const QDateTime& now)
{
    day_ = day;
    bool missed = false;
    for (int i = 0; i < injection_lines.size(); ++i) {
        QLabel* line = injection_lines.at(i);
        QPushButton* button = injection_buttons.at(i);
        const bool shown = i < day.entries.size();
        line->setVisible(shown);
        button->setVisible(shown);
        if (!shown)
            continue;
        const injections::SlotState& e = day.entries.at(i);
        const bool late = !e.record && e.passed;
        missed = missed || late;
        line->setText(injections::slot_line(e, now));
        line->setStyleSheet(QStringLiteral("font-size:15px; color:%1;")
                                .arg(late && e.current ? palette::AMBER_TEXT : palette::INK));
        const QString slot = injections::slot_label(e.slot.slot).toLower();
        button->setText(e.record ? QStringLiteral("Change…") : QStringLiteral("Record injection…"));
        button->setAccessibleName(e.record ? QStringLiteral("Change the %1 record").arg(slot)
                                           : QStringLiteral("Record the %1 injection").arg(slot));
        // A slot with more than one record: Change… asks which.
        QMenu* menu = button->menu();
        if (e.record && !e.more.isEmpty()) {
            if (!menu)
                menu = new QMenu(button);
            menu->clear();
            QList<injections::Injection> all{*e.record};
            all << e.more;
            for (const injections::Injection& r : all)
                connect(menu->addAction(injections::correction_title(r)), &QAction::triggered, this,
                        [this, r] { _correct(r); });
            button->setMenu(menu);
        } else if (menu) {
            button->setMenu(nullptr);
            menu->deleteLater();
        }
    }
    if (day.entries.isEmpty())
        injections_day->setText(QStringLiteral("Set the injection times in My dog to keep a log of each dose."));
    else
        injections_day->setText(
            dates::format(day.day, QStringLiteral("dddd d MMMM"))
            + QStringLiteral(" — mark each injection off as soon as it's given, so nobody gives it twice."));
    injections_hint->setVisible(missed);
}

void HomePage::_record(int index)
{
    if (index >= day_.entries.size())
        return;
    const injections::SlotState& e = day_.entries.at(index);
    if (e.record) {
        if (e.more.isEmpty())
            _correct(*e.record);
        return;  // several records: the button's menu chooses
    }
    InjectionDialog::record(model(), this, e.slot);
}

void HomePage::_correct(const injections::Injection& record)
{
    InjectionDialog::correct(model(), this, record);
}

void HomePage::_show_next_dose(const storage::Profile& profile, const injections::Log& log,
                               const QDateTime& now)
{
    if (const auto next = injections::next_dose(profile, log, now)) {
        dose_value->setText(next->value);
        dose_sub->setText(next->sub);
        dose_value->setStyleSheet(next->late ? QStringLiteral("color:%1; font-size:18px;").arg(palette::AMBER_TEXT)
                                             : QString());
    } else {
        dose_value->setText(QStringLiteral("—"));
        dose_sub->setText(QStringLiteral("set times in My dog"));
        dose_value->setStyleSheet(QString());
    }
}

std::optional<QPair<QDate, double>> HomePage::_latest_weight()
{
    std::optional<QPair<QDate, double>> latest;
    ui::guarded(this, ui::Op::Read, [&] { latest = model().newest_weight(); });
    return latest;
}

void HomePage::_update_status()
{
    QList<int> shown;
    for (const QComboBox* box : answers)
        shown << box->currentIndex();
    // Nothing is claimed of a check that hasn't been given.
    if (!saved_ && !edited_) {
        status->setText(QStringLiteral("Today's check is not saved yet."));
        status->setStyleSheet(QStringLiteral("color:#465d72; font-size:13px;"));
        return;
    }
    const daily_check_texts::Status s = daily_check_texts::status_for(shown);
    status->setText(s.text);
    status->setStyleSheet(QStringLiteral("color:%1; font-size:13px;").arg(s.colour));
}

void HomePage::_save_obs()
{
    storage::Record fields;
    for (int i = 0; i < home::OBS_ITEMS.size(); ++i)
        // The file keeps the stored answers, whatever words they are shown with.
        fields.insert(home::OBS_ITEMS[i].key, home::OBS_OPTIONS.value(answers[i]->currentIndex()));
    fields.insert(QStringLiteral("notes"), notes->text().trimmed());
    // Answers given before midnight are filed under the day they were for.
    const QDate day = check_day_;
    if (!ui::guarded(this, ui::Op::Save, [&] { model().save_observation(dates::iso(day), fields); }))
        return;
    edited_ = false;
    saved_ = true;
    _update_status();
    if (day == present::now().date()) {
        ui::info(this, QStringLiteral("Saved"), QStringLiteral("Today's check has been saved."));
    } else {
        ui::info(this, QStringLiteral("Saved"),
                 QStringLiteral("The check for %1 has been saved.")
                     .arg(dates::format(day, QStringLiteral("d MMM yyyy"))));
        _load_today_obs();
    }
}

void HomePage::_load_today_obs()
{
    std::optional<storage::Record> saved;
    check_day_ = present::now().date();
    edited_ = false;
    ui::guarded(this, ui::Op::Read,
                [&] { saved = model().observation(dates::iso(check_day_)); });
    saved_ = saved.has_value();
    for (int i = 0; i < home::OBS_ITEMS.size(); ++i) {
        QComboBox* box = answers[i];
        int index = 0;
        if (saved) {
            const int found = home::OBS_OPTIONS.indexOf(saved->value(home::OBS_ITEMS[i].key));
            if (found >= 0)
                index = found;
        }
        const QSignalBlocker block(box);
        box->setCurrentIndex(index);
    }
    notes->setText(saved ? saved->value(QStringLiteral("notes")) : QString());
    _update_status();
}
