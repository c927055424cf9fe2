// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the header with the next-dose chip and the Emergency
// button, the sidebar of sections and the page of the section chosen.

#include <QList>
#include <QMainWindow>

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
class HomePage;
class ProfilePage;
class WeightPage;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();

    QListWidget* nav = nullptr;
    QStackedWidget* stack = nullptr;
    QLabel* chip = nullptr;
    QPushButton* emergency = nullptr;
    QPushButton* about_button = nullptr;  // under the sections: opens the About box
    QShortcut* emergency_shortcut = nullptr;  // Alt+E, from every page
    // My dog and its tabs exist once that section has been chosen (or built
    // through page()).
    QTabWidget* my_dog = nullptr;
    HomePage* home_page = nullptr;
    ProfilePage* profile_page = nullptr;
    WeightPage* weight_page = nullptr;
    QTimer* timer = nullptr;

    // The page of a section, built the first time it is asked for.
    QWidget* page(int row);

    void _refresh_time();
    void _on_nav(int row);
    void _show_emergency();
    void _show_about();
    // Before the Profile tab is left: unsaved edits are saved, discarded or
    // kept (false: stay on the tab).
    bool _leave_profile();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    int nav_row_ = 0;
    int dog_tab_ = 0;

    QWidget* _build_header();
    void _arm_timer();
    QWidget* _build_page(const dog_app::Section& section);
    QWidget* _my_dog_tabs();

    QList<bool> built_;  // which sections' pages exist
};

// Calls reload() on a page; false for a widget that is no page.
bool reload_page(QWidget* page);
