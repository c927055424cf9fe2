#pragma once
// The program's shell: the style sheet, the section table, the wheel guard,
// asset lookup and the main window.

#include <QFont>
#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QPair>
#include <QString>
#include <memory>

namespace storage {
class FolderLock;
}

class QApplication;
class QLabel;
class QCloseEvent;
class QListWidget;
class QPushButton;
class QShortcut;
class QStackedWidget;
class QTabWidget;
class QTimer;
class HomePage;
class ProfilePage;
class WeightPage;

namespace dog_app {

extern const QString APP_ICON;
extern const QString APP_QSS;

struct Section {
    QString title;
    QString description;
};
extern const QList<Section> SECTIONS;

// Full path of a read-only asset: beside the executable, then
// ../share/quillaby/, then a macOS bundle's Contents/Resources.
QString _asset(const QString& name);

// Steps 2 to 5 of start-up on an existing application object: icon, font,
// style sheet, wheel guard. The font is Segoe UI where it is installed,
// else the first usual sans-serif face of UI_FACES that is, never a serif.
extern const QStringList UI_FACES;
void setup_application(QApplication& app);
void setup_application(QApplication& app, QFont font);  // with this font

// The text shown when another copy of the program holds the data folder.
extern const QString ALREADY_OPEN;

// Takes the data folder for this copy of the program: its lock, then the
// completion of a change of several files that a crash cut off, then the
// clean-up of temporary files left behind. Null when another copy holds the
// folder (after telling the owner); the program must then end without
// touching the data. The folder stays locked while the result lives.
std::unique_ptr<storage::FolderLock> take_data_folder();

// The whole program: builds the application, shows the window, runs the loop.
int main(int argc, char** argv);

} // namespace dog_app

// Stops the mouse wheel from changing drop-downs and number boxes.
class WheelGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Return or Enter presses the push button that has the focus, as Space does.
class ReturnPresses : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();

    QListWidget* nav = nullptr;
    QStackedWidget* stack = nullptr;
    QLabel* chip = nullptr;
    QPushButton* emergency = nullptr;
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
    // Before the Profile tab is left: unsaved edits are saved, discarded or
    // kept (false: stay on the tab).
    bool _leave_profile();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    int nav_row_ = 0;
    int dog_tab_ = 0;

    QWidget* _build_header();
    QWidget* _build_page(const dog_app::Section& section);
    QWidget* _placeholder(const dog_app::Section& section);
    QWidget* _my_dog_tabs();

    QList<bool> built_;  // which sections' pages exist
};

// Calls reload() on a page; false for a widget that is no page.
bool reload_page(QWidget* page);
