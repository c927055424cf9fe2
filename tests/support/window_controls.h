// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's controls and services, its tray's and its reminder
// clock's, as tests reach them: by the handles the window gives them. What
// exists from the start is found once; My dog and its tabs, built the first
// time they are chosen, are looked for each time and are null until then.

#include "gui_testing.h"

#include "app/copies_notice.h"
#include "app/main_window.h"
#include "app/notice_band.h"
#include "app/reminder_clock.h"
#include "app/tray.h"
#include "pages/home_page.h"
#include "pages/profile_page.h"
#include "pages/weight_page.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>

namespace testing {

struct WindowControls {
    explicit WindowControls(const MainWindow& window) : window_(&window) {}

private:
    const MainWindow* window_;

public:
    QListWidget* nav = control<QListWidget>(window_, "sections");
    QStackedWidget* stack = control<QStackedWidget>(window_, "section_pages");  // a page per section
    QLabel* chip = control<QLabel>(window_, "chip");
    QPushButton* emergency = control<QPushButton>(window_, "emergency_button");
    QList<QShortcut*> section_shortcuts = object_row<QShortcut>(window_, "section_shortcut");
    HomePage* home_page = control<HomePage>(window_, "home_page");
    CopiesNotice* copies_notice = control<CopiesNotice>(window_, "copies_notice");
    AlsoOpenNotice* also_open = control<AlsoOpenNotice>(window_, "also_open");
    QTimer* timer = object<QTimer>(window_, "minute_timer");
    QTimer* heartbeat_timer = object<QTimer>(window_, "heartbeat_timer");

    ReminderClock* reminder_clock = object<ReminderClock>(window_, "reminder_clock");
    QTimer* reminder_timer = object<QTimer>(reminder_clock, "reminder_timer");

    Tray* tray = object<Tray>(window_, "tray");
    QSystemTrayIcon* tray_icon = object<QSystemTrayIcon>(tray, "tray_icon");
    QMenu* tray_menu = tray_icon->contextMenu();
    QAction* open_action = object<QAction>(tray_menu, "open_action");
    QAction* record_action = object<QAction>(tray_menu, "record_action");
    QAction* emergency_action = object<QAction>(tray_menu, "emergency_action");
    QAction* quit_action = object<QAction>(tray_menu, "quit_action");

    // Built the first time My dog is chosen (or its page asked for).
    QTabWidget* my_dog() const { return built_object<QTabWidget>(window_, "my_dog"); }
    ProfilePage* profile_page() const { return built_object<ProfilePage>(window_, "profile_page"); }
    // Built the first time the weight tab is chosen (MainWindow::weight_tab()).
    WeightPage* weight_page() const { return built_object<WeightPage>(window_, "weight_page"); }
};

} // namespace testing
