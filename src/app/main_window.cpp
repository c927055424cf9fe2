// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "content/dose_texts.h"
#include "app/assets.h"
#include "app/copies_notice.h"
#include "app/notice_band.h"
#include "app/look.h"
#include "app/reminder_clock.h"
#include "app/sections.h"
#include "app/tray.h"

#include "core/dosing.h"
#include "core/injections.h"
#include "core/present.h"
#include "core/records/model.h"
#include "core/reminders.h"
#include "core/storage.h"
#include "core/storage/atomic_file.h"
#include "core/storage/data_folder.h"
#include "core/sync/presence.h"
#include "core/window_place.h"
#include "pages/about_dialog.h"
#include "pages/care_records_tabs.h"
#include "pages/diet_page.h"
#include "pages/emergency.h"
#include "pages/home_page.h"
#include "pages/injection_dialog.h"
#include "pages/insulin_page.h"
#include "pages/learn_page.h"
#include "pages/page.h"
#include "pages/monitoring_page.h"
#include "pages/profile_page.h"
#include "pages/reports_page.h"
#include "pages/sources_page.h"
#include "pages/support_page.h"
#include "pages/weight_page.h"
#include "render/fonts.h"
#include "widgets/ui.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QStyle>
#include <QSignalBlocker>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

using dog_app::Section;
using dog_app::SECTIONS;

// ---- Main window ------------------------------------------------------------------------

// "&&": a plain ampersand, not a shortcut
const QString MainWindow::WEIGHT_TAB = QStringLiteral("Weight && body condition");


MainWindow::MainWindow(records::Model& model) : model_(model)
{
    setWindowTitle(QStringLiteral("Quillaby"));
    // The window takes the application's icon, read once at start-up.
    if (qApp->windowIcon().isNull())
        setWindowIcon(QIcon(dog_app::_asset(dog_app::APP_ICON)));

    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("central"));
    setCentralWidget(central);
    // The program's style sheet is the application's (setup_application);
    // given again to the window it would be matched twice against every
    // widget, the greater part of building and painting the first frame.
    if (qApp->styleSheet() != dog_app::style_sheet())
        setStyleSheet(dog_app::style_sheet());

    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_build_header());
    copies_notice_ = new CopiesNotice(model_, central);
    column->addWidget(copies_notice_);
    also_open_ = new AlsoOpenNotice(central);
    column->addWidget(also_open_);

    _build_body(column);

    // Reading order: the header's Emergency button, the sidebar, then the page.
    nav_->setAccessibleName(QStringLiteral("Sections"));
    QWidget::setTabOrder(emergency_, also_open_->text_label());
    QWidget::setTabOrder(also_open_->text_label(), nav_);
    QWidget::setTabOrder(nav_, about_button_);
    ui::name_from_labels(this);

    // Home is chosen before the sidebar is listened to: it has just read its
    // data, and the header's chip is filled once, here.
    nav_->setCurrentRow(0);
    connect(nav_, &QListWidget::currentRowChanged, this, &MainWindow::_on_nav);
    nav_->setFocus(Qt::OtherFocusReason);
    _refresh_time();
    _place();

    _start_services();
    ui::set_handles({{nav_, "sections"}, {stack_, "section_pages"}, {chip_, "chip"},
                     {emergency_, "emergency_button"}, {home_page_, "home_page"},
                     {copies_notice_, "copies_notice"}, {also_open_, "also_open"},
                     {timer_, "minute_timer"}, {heartbeat_timer_, "heartbeat_timer"},
                     {reminder_clock_, "reminder_clock"}, {tray_, "tray"}});
}

void MainWindow::_build_body(QVBoxLayout* column)
{
    // The body is put in place before the pages are built, so each page is
    // styled once, where it will stay.
    auto* body = new QWidget(centralWidget());
    body->setMaximumWidth(1120);
    auto* body_row = new QHBoxLayout(body);
    body_row->setContentsMargins(0, 0, 0, 0);
    body_row->setSpacing(0);
    auto* band = new QHBoxLayout;
    band->setContentsMargins(0, 0, 0, 0);
    band->setSpacing(0);
    band->addStretch(1);
    band->addWidget(body, 50);
    band->addStretch(1);
    column->addLayout(band, 1);

    body_row->addWidget(_build_sidebar(body));

    // Only Home is built now; every other section is built, in place, the
    // first time it is chosen, so start-up costs the same however much has
    // been recorded.
    stack_ = new QStackedWidget(body);
    body_row->addWidget(stack_, 1);
    for (int row = 0; row < SECTIONS.size(); ++row)
        stack_->addWidget(row == 0 ? _build_page(SECTIONS.at(row)) : new QWidget);
    built_.fill(false, SECTIONS.size());
    built_[0] = true;
}

QWidget* MainWindow::_build_sidebar(QWidget* body)
{
    // The sidebar: the sections, and under them the way to the About box.
    auto* sidebar = new QWidget(body);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setAttribute(Qt::WA_StyledBackground, true);
    sidebar->setFixedWidth(196);
    auto* side_column = new QVBoxLayout(sidebar);
    side_column->setContentsMargins(0, 0, 1, 8);
    side_column->setSpacing(0);
    nav_ = new QListWidget(sidebar);
    nav_->setObjectName(QStringLiteral("nav"));
    nav_->ensurePolished();  // item sizes then take the padded look
    for (int row = 0; row < SECTIONS.size(); ++row) {
        nav_->addItem(SECTIONS.at(row).title);
        if (row >= 9)
            continue;
        // Ctrl+1 … Ctrl+9 choose the sections from anywhere in the window.
        const QKeySequence keys(Qt::CTRL | Qt::Key(Qt::Key_1 + row));
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, row] {
            nav_->setCurrentRow(row);
            nav_->setFocus(Qt::ShortcutFocusReason);
        });
        ui::set_handle(shortcut, "section_shortcut", row);
        section_shortcuts_.append(shortcut);
        nav_->item(row)->setToolTip(QStringLiteral("%1 (%2)").arg(
            SECTIONS.at(row).title, keys.toString(QKeySequence::NativeText)));
    }
    side_column->addWidget(nav_, 1);
    about_button_ = ui::button(QStringLiteral("About Quillaby"), QStringLiteral("aboutLink"));
    about_button_->setToolTip(QStringLiteral("The release, the licence and where your records are kept"));
    about_button_->setAccessibleDescription(about_button_->toolTip());
    connect(about_button_, &QPushButton::clicked, this, &MainWindow::_show_about);
    side_column->addWidget(about_button_, 0, Qt::AlignLeft);
    return sidebar;
}

void MainWindow::_start_services()
{
    // The chip turns with the clock's minute, not a minute after the window
    // was made: the timer is set afresh for the next minute each time.
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this] {
        _refresh_time();
        _arm_timer();
        reminder_clock_->tick();
        copies_notice_->check();
        also_open_->show_computers(shared_care::others_now());
    });
    _arm_timer();
    heartbeat_timer_ = new QTimer(this);
    heartbeat_timer_->setInterval(shared_care::HEARTBEAT_SECONDS * 1000);
    connect(heartbeat_timer_, &QTimer::timeout, this, [this] {
        shared_care::beat();
        if (isVisible())
            also_open_->show_computers(shared_care::others_now());
    });
    heartbeat_timer_->start();
    also_open_->show_computers(shared_care::others_now());

    tray_ = new Tray(this);
    connect(tray_, &Tray::open_requested, this, &MainWindow::raise_window);
    connect(tray_, &Tray::record_requested, this, [this] { record_injection(std::nullopt); });
    connect(tray_, &Tray::emergency_requested, this, [this] {
        raise_window();
        _show_emergency();
    });
    connect(tray_, &Tray::quit_requested, this, &MainWindow::quit);
    connect(tray_, &Tray::tooltip_wanted, this, &MainWindow::_refresh_time);
    connect(tray_, &Tray::message_clicked, this, [this] {
        if (message_slot_)
            record_injection(message_slot_);
        else
            raise_window();
    });
    // Logging out ends the program, tray or not.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { quitting_ = true; });
    reminder_clock_ = new ReminderClock(model_, this);
    connect(reminder_clock_, &ReminderClock::record_requested, this,
            [this](const injections::DaySlot& slot) { record_injection(slot); });
    connect(reminder_clock_, &ReminderClock::not_delivered, this,
            &MainWindow::_reminder_not_delivered);
    tray_->set_tooltip(chip_->text());
    apply_settings();
    // A record made anywhere (a page, a dialog, the tray, a notification, a
    // file changed on disk) moves the chip and the tray's tooltip on; the
    // pages and the reminders follow the records themselves.
    // Home follows them itself.
    model_.observe(this, {records::Kind::Profile, records::Kind::Injections}, [this] { _show_day(false); });
    model_.observe(this, {records::Kind::Settings}, [this] { apply_settings(); });
    connect(&model_, &records::Model::changed_together, copies_notice_, &CopiesNotice::check);
    copies_notice_->check();
}

void MainWindow::apply_settings()
{
    reminders::Settings settings;
    try {
        settings = reminders::settings_of(model_.settings());
    } catch (const std::exception&) {
    }
    tray_wanted_ = settings.tray && Tray::available();
    reminders_on_ = settings.on;
    tray_->set_shown(tray_wanted_);
    reminder_clock_->rearm();
}

void MainWindow::raise_window()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::record_injection(const std::optional<injections::DaySlot>& slot)
{
    raise_window();
    // Not from inside the tray's or the bus's own handler: the dialog runs
    // its own loop.
    QTimer::singleShot(0, this, [this, slot] {
        if (QApplication::activeModalWidget())
            return;  // a dialog is open already: that comes first
        InjectionDialog::record(model_, this, slot);
    });
}

void MainWindow::_reminder_not_delivered(const QString& summary, const QString& body,
                                         const injections::DaySlot& slot)
{
    if (Tray::available()) {
        message_slot_ = slot;
        tray_->show_message(summary, body);
        return;
    }
    note_slot_ = slot;
    chip_note_ = summary + QStringLiteral(". ") + body
        + QStringLiteral("\n\nShown here because this desktop has neither a notification service "
                         "nor a system tray for Quillaby's reminders.");
    raise_window();
    _refresh_time();
}

void MainWindow::wait_in_tray()
{
    timer_->stop();
}

void MainWindow::_arm_timer()
{
    // A few milliseconds past the minute, so the clock has surely turned.
    timer_->start(injections::msecs_to_next_minute(present::now()) + 5);
}

QWidget* MainWindow::_build_header()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("header"));
    header->setAttribute(Qt::WA_StyledBackground, true);
    header->setFixedHeight(58);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(18, 9, 18, 9);
    row->setSpacing(10);

    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("logo"));
    logo->setFixedSize(40, 40);
    // The icon's picture, smoothly scaled to fit, at the screen's pixel density.
    const QPixmap pix = windowIcon().pixmap(QSize(40, 40));
    if (!pix.isNull())
        logo->setPixmap(pix);
    row->addWidget(logo);

    auto* title_block = new QWidget;
    auto* title_col = new QVBoxLayout(title_block);
    title_col->setContentsMargins(2, 0, 0, 0);
    title_col->setSpacing(0);
    title_col->addStretch(1);
    title_col->addWidget(ui::label(QStringLiteral("Quillaby"), QStringLiteral("brandTitle")));
    title_col->addStretch(1);
    row->addWidget(title_block);
    row->addStretch(1);

    chip_ = ui::label(QString::fromUtf8("Next dose —"), QStringLiteral("chip"));
    row->addWidget(chip_);

    emergency_ = ui::button(QStringLiteral("Emergency"), QStringLiteral("emergency"));
    connect(emergency_, &QPushButton::clicked, this, &MainWindow::_show_emergency);
    row->addWidget(emergency_);
    const QKeySequence keys(Qt::ALT | Qt::Key_E);
    emergency_shortcut_ = new QShortcut(keys, this);
    connect(emergency_shortcut_, &QShortcut::activated, this, &MainWindow::_show_emergency);
    emergency_->setToolTip(QStringLiteral("Hypo and ketones steps, with your vet's number (%1)")
                              .arg(keys.toString(QKeySequence::NativeText)));
    emergency_->setAccessibleDescription(emergency_->toolTip());
    return header;
}

void MainWindow::_refresh_time()
{
    _show_day(true);
}

void MainWindow::_show_day(bool with_home)
{
    // One moment for the chip and Home, so the two always agree.
    const QDateTime now = present::now();
    // The chip is refreshed every minute; a profile that cannot be read is
    // reported by the pages that show it, not by the clock.
    std::optional<storage::Profile> profile;
    std::shared_ptr<const injections::Log> log;
    try {
        profile = model_.profile();
        log = model_.log_near(now);
    } catch (const std::exception&) {
    }
    injections::DayState day = injections::day_state(profile.value_or(storage::Profile()),
                                                     log ? *log : injections::Log(), now);
    // A log that can't be read says nothing of what was given: the chip
    // then tells the next dose time only.
    if (!log && day.kind != injections::ChipKind::NoTimes) {
        day.kind = injections::ChipKind::Upcoming;
        day.chip = dosing::chip_text(profile.value_or(storage::Profile()), now);
    }
    chip_->setText(day.chip);
    const QString state = day.kind == injections::ChipKind::Late ? QStringLiteral("late") : QString();
    if (chip_->property("state").toString() != state) {
        chip_->setProperty("state", state);
        chip_->style()->unpolish(chip_);
        chip_->style()->polish(chip_);
    }
    // A reminder that came to the window says so until its slot is recorded.
    if (note_slot_ && log && injections::record_for(*log, *note_slot_)) {
        note_slot_.reset();
        chip_note_.clear();
    }
    chip_->setToolTip(chip_note_.isEmpty() ? dose_texts::MISSED_DOSE_RULE
                                           : chip_note_ + QStringLiteral("\n\n") + dose_texts::MISSED_DOSE_RULE);
    if (tray_)
        tray_->set_tooltip(day.chip);
    chip_->setAccessibleName(day.chip);
    chip_->setAccessibleDescription(dose_texts::MISSED_DOSE_RULE);
    // Home shows the same records at the same moment, or reads them again
    // to report the failure.
    if (!with_home || !home_page_)
        return;
    if (profile && log)
        home_page_->refresh_time(*profile, *log, now);
    else
        home_page_->refresh_time();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous() && !timer_->isActive()) {
        _refresh_time();
        _arm_timer();
        also_open_->show_computers(shared_care::others_now());
    }
}

void MainWindow::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    if (!event->spontaneous() && !isVisible())
        timer_->stop();
}

void MainWindow::_show_about()
{
    AboutDialog dialog(this);
    dialog.exec();
}

void MainWindow::_show_emergency()
{
    EmergencyDialog dialog(model_, this);
    dialog.exec();
}
