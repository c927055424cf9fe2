// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the header with the next-dose chip and the Emergency
// button, the sidebar of sections and the page of the section chosen.

#include "core/injections.h"

#include <QList>
#include <QMainWindow>
#include <optional>
#include <QSize>

namespace dog_app {
struct Section;
}

class QCloseEvent;
class QLabel;
class QListWidget;
class QPushButton;
class QShortcut;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QVBoxLayout;
class HomePage;
class ReminderClock;
class Tray;
class Page;
class ProfilePage;
class WeightPage;
class CareRecordsPage;
class CopiesNotice;
class AlsoOpenNotice;
namespace records {
class Model;
}

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The window shows and changes the records through `model`, which
    // outlives it.
    explicit MainWindow(records::Model& model);

    // The size the window opens at where the screen has room, and the least
    // it shrinks to on a small one.
    static constexpr QSize WANTED_SIZE{1180, 760};
    static constexpr QSize LEAST_SIZE{720, 460};

    // The page of a section, built the first time it is asked for.
    QWidget* page(int row);
    // My dog's weight tab, built the first time it is chosen or asked for
    // (none before My dog is built).
    WeightPage* weight_tab();
    static const QString WEIGHT_TAB;

    // Brings the chip, the tray's tooltip and Home up to date with the
    // clock and the log: what the minute's tick runs.
    void refresh_time() { _refresh_time(); }

    // The tray and the reminders as the stored settings say.
    void apply_settings();
    // Shows the window, raised and active (from the tray, a notification or
    // a second start of the program).
    void raise_window();
    // Ends the program, whatever the tray setting (asking first about
    // unsaved profile edits).
    void quit();
    // Ends the program without asking anything (the system is ending it).
    void end_now();
    // True when closing the window leaves the program in the tray.
    bool closes_to_tray() const;
    // Started at login to wait in the tray: the window stays hidden and
    // keeps no minute's tick until it is first shown.
    void wait_in_tray();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Hidden in the tray, the window keeps no minute's tick: the tray's
    // tooltip is brought up to date when it is about to show, and the
    // reminders keep their own timer.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Every control and service the window keeps. Tests reach them by the
    // handles the window gives them (ui::set_handle).
    QListWidget* nav_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QLabel* chip_ = nullptr;
    QPushButton* emergency_ = nullptr;
    QPushButton* about_button_ = nullptr;  // under the sections: opens the About box
    QShortcut* emergency_shortcut_ = nullptr;  // Alt+E, from every page
    QList<QShortcut*> section_shortcuts_;      // Ctrl+1 … Ctrl+9, the sections in order
    // My dog and its Profile tab exist once that section has been chosen (or
    // built through page()); its weight tab once that is chosen (weight_tab()).
    QTabWidget* my_dog_ = nullptr;
    HomePage* home_page_ = nullptr;
    ProfilePage* profile_page_ = nullptr;
    WeightPage* weight_page_ = nullptr;
    // Other medicines and seasons.
    CareRecordsPage* care_page_ = nullptr;
    QTimer* timer_ = nullptr;
    // The notice of copies a sync program left when two computers saved at
    // once, looked for at start, on the minute's tick and when records change.
    CopiesNotice* copies_notice_ = nullptr;
    // The band naming the other computers sharing the folder that have the
    // records open, brought up to date on the minute's tick and after each
    // heartbeat while the window shows.
    AlsoOpenNotice* also_open_ = nullptr;
    // Writes this computer's heartbeat every shared_care::HEARTBEAT_SECONDS,
    // in the tray too.
    QTimer* heartbeat_timer_ = nullptr;
    // The reminders at injection times, and the tray icon that keeps the
    // program running for them while the window is closed.
    ReminderClock* reminder_clock_ = nullptr;
    Tray* tray_ = nullptr;

    // Why a reminder came to the window, added to the chip's tooltip until
    // its slot is recorded.
    QString chip_note_;

    void _refresh_time();
    // Opens Record the injection for `slot` (the slot nearest now when none)
    // over the window: from the tray, a notification or a tray message.
    void record_injection(const std::optional<injections::DaySlot>& slot);
    // The chip and the tray's tooltip as the records and the clock say, and
    // Home with them at the same moment when `with_home`.
    void _show_day(bool with_home);
    void _on_nav(int row);
    void _show_emergency();
    void _show_about();
    // Before the Profile tab is left: unsaved edits are saved, discarded or
    // kept (false: stay on the tab).
    bool _leave_profile();
    int nav_row_ = 0;
    int dog_tab_ = 0;

    QWidget* _build_header();
    // The body under the header: the sidebar beside the pages, Home built.
    void _build_body(QVBoxLayout* column);
    // The sections' list, their shortcuts, and the way to the About box.
    QWidget* _build_sidebar(QWidget* body);
    // The minute's timer, the tray, the reminders and what follows the records.
    void _start_services();
    void _arm_timer();
    void _reminder_not_delivered(const QString& summary, const QString& body,
                                 const injections::DaySlot& slot);
    bool quitting_ = false;
    bool ending_ = false;
    bool tray_wanted_ = false;  // "Keep running in the tray", where there is one
    bool reminders_on_ = false;  // the reminders' setting
    std::optional<injections::DaySlot> note_slot_;     // the slot chip_note_ is about
    std::optional<injections::DaySlot> message_slot_;  // the tray message's slot
    void _place();
    void _remember_place();
    QWidget* _build_page(const dog_app::Section& section);
    QWidget* _my_dog_tabs();

    records::Model& model_;
    QList<bool> built_;  // which sections' pages exist
};
