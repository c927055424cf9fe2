// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the header with the next-dose chip and the Emergency
// button, the sidebar of sections and the page of the section chosen.

#include <QList>
#include <QMainWindow>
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
class HomePage;
class Page;
class ProfilePage;
class WeightPage;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();

    // The size the window opens at where the screen has room, and the least
    // it shrinks to on a small one.
    static constexpr QSize WANTED_SIZE{1180, 760};
    static constexpr QSize LEAST_SIZE{720, 460};

    QListWidget* nav = nullptr;
    QStackedWidget* stack = nullptr;
    QLabel* chip = nullptr;
    QPushButton* emergency = nullptr;
    QPushButton* about_button = nullptr;  // under the sections: opens the About box
    QShortcut* emergency_shortcut = nullptr;  // Alt+E, from every page
    QList<QShortcut*> section_shortcuts;      // Ctrl+1 … Ctrl+9, the sections in order
    // My dog and its Profile tab exist once that section has been chosen (or
    // built through page()); its weight tab once that is chosen (weight_tab()).
    QTabWidget* my_dog = nullptr;
    HomePage* home_page = nullptr;
    ProfilePage* profile_page = nullptr;
    WeightPage* weight_page = nullptr;
    QTimer* timer = nullptr;

    // The page of a section, built the first time it is asked for.
    QWidget* page(int row);
    // My dog's weight tab, built the first time it is chosen or asked for
    // (none before My dog is built).
    WeightPage* weight_tab();
    static const QString WEIGHT_TAB;

    void _refresh_time();
    // Every page built so far reads its records again, and the chip with it.
    void reload_all();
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
    void _place();
    void _remember_place();
    QWidget* _build_page(const dog_app::Section& section);
    QWidget* _my_dog_tabs();
    Page* _listen(Page* page);

    QList<bool> built_;  // which sections' pages exist
};

// Calls reload() on a page; false for a widget that is no page.
bool reload_page(QWidget* page);
