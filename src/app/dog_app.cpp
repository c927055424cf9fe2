#include "app/dog_app.h"

#include "app/install_check.h"
#include "core/dosing.h"
#include "core/file_set.h"
#include "core/storage.h"
#include "pages/diet_page.h"
#include "pages/emergency.h"
#include "pages/home_page.h"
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
#include <QKeyEvent>
#include <QShortcut>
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
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace dog_app {

const QString APP_ICON = QStringLiteral("dog_icon3_header.png");

const QString APP_QSS = QStringLiteral(R"(
QWidget#central { background: #eef3f9; }
QLabel { color: #1b2d3d; font-size: 16px; }
QWidget#header { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #143a5e, stop:1 #1f5fa6); }
QLabel#brandTitle { color: #ffffff; font-size: 17px; font-weight: 600; }
QLabel#logo { background: transparent; }
QLabel#chip { background: #27659f; color: #ffffff; border-radius: 7px; padding: 6px 10px; font-size: 13px; }
QPushButton#emergency { background: #c0392b; color: #ffffff; border: 2px solid #c0392b; border-radius: 7px; padding: 4px 11px; font-size: 13px; font-weight: 600; }
QPushButton#emergency:hover { background: #a93226; border-color: #a93226; }
QPushButton#emergency:focus { border: 2px solid #ffffff; }

QListWidget#nav { background: #ffffff; border: none; border-right: 1px solid #dbe5ef; outline: 0; }
QListWidget#nav::item { padding: 9px 14px; color: #37495c; font-size: 15px; border: 2px solid transparent; border-left: 3px solid transparent; }
QListWidget#nav::item:hover { background: #f3f7fc; }
QListWidget#nav::item:selected { background: #eaf2fb; color: #16293b; border-left: 3px solid #2c7bbf; }
QListWidget#nav::item:focus { border: 2px solid #1f5fa6; border-left: 3px solid #1f5fa6; }

QFrame#card { background: #ffffff; border: 1px solid #dbe5ef; border-radius: 12px; }
QLabel#pageTitle { color: #16293b; font-size: 21px; font-weight: 600; }
QLabel#pageDesc { color: #23384a; font-size: 16px; }
QLabel#comingSoon { color: #465d72; font-size: 16px; }
QLabel#sectionTitle { color: #16293b; font-size: 17px; font-weight: 600; }
QLabel#fieldHint { color: #33485c; font-size: 16px; font-style: italic; }
QLabel#cardKey { color: #465d72; font-size: 14px; }
QLabel#cardVal { color: #16293b; font-size: 21px; font-weight: 600; }
QLabel#cardSub { color: #465d72; font-size: 14px; }
QScrollArea#scroll { border: none; background: transparent; }

QTextBrowser#reader { background: #ffffff; border: 1px solid #dbe5ef; border-radius: 12px; padding: 8px 14px; }
QListWidget#learnlist { background: #ffffff; border: 1px solid #dbe5ef; border-radius: 12px; outline: 0; padding: 4px; }
QListWidget#learnlist::item { padding: 6px 8px; color: #243747; font-size: 15px; border-radius: 8px; border: 2px solid transparent; }
QListWidget#learnlist::item:hover { background: #f3f7fc; }
QListWidget#learnlist::item:selected { background: #eaf2fb; color: #16293b; }
QListWidget#learnlist::item:focus { border: 2px solid #1f5fa6; }
QTextBrowser#reader:focus { border: 2px solid #1f5fa6; padding: 7px 13px; }
QListWidget { background: #ffffff; border: 1px solid #cdd9e6; border-radius: 7px; outline: 0; }
QListWidget:focus { border: 2px solid #1f5fa6; }
QListWidget::item { border: 2px solid transparent; }
QListWidget::item:focus { border: 2px solid #1f5fa6; }

QLineEdit, QComboBox, QDoubleSpinBox, QDateEdit, QTimeEdit { background: #ffffff; border: 1px solid #cdd9e6; border-radius: 7px; padding: 6px 8px; font-size: 16px; color: #16293b; min-height: 20px; min-width: 200px; max-width: 440px; }
QComboBox#foodpick { max-width: 600px; }
QLineEdit:focus, QComboBox:focus, QDoubleSpinBox:focus, QDateEdit:focus, QTimeEdit:focus { border: 2px solid #1f5fa6; padding: 5px 7px; }
QLineEdit#timebox { min-width: 64px; max-width: 96px; }
QComboBox, QDateEdit { padding-right: 30px; }
QComboBox:focus, QDateEdit:focus { padding-right: 29px; }
QComboBox::drop-down, QDateEdit::drop-down { subcontrol-origin: padding; subcontrol-position: top right; width: 26px; border: none; border-left: 1px solid #dbe5ef; }
QComboBox::down-arrow, QDateEdit::down-arrow { image: url(:/style/arrow-down.xpm); width: 11px; height: 6px; }
QDoubleSpinBox { padding-right: 30px; }
QDoubleSpinBox:focus { padding-right: 29px; }
QDoubleSpinBox::up-button, QDoubleSpinBox::down-button { subcontrol-origin: border; width: 24px; margin-right: 2px; border: none; border-left: 1px solid #dbe5ef; background: transparent; }
QDoubleSpinBox::up-button { subcontrol-position: top right; margin-top: 2px; border-top-right-radius: 5px; }
QDoubleSpinBox::down-button { subcontrol-position: bottom right; margin-bottom: 2px; border-bottom-right-radius: 5px; border-top: 1px solid #dbe5ef; }
QDoubleSpinBox::up-button:hover, QDoubleSpinBox::down-button:hover { background: #eaf2fb; }
QDoubleSpinBox::up-arrow { image: url(:/style/plus.xpm); width: 10px; height: 10px; }
QDoubleSpinBox::down-arrow { image: url(:/style/minus.xpm); width: 10px; height: 10px; }
QDoubleSpinBox::up-arrow:disabled, QDoubleSpinBox::up-arrow:off { image: url(:/style/plus-off.xpm); }
QDoubleSpinBox::down-arrow:disabled, QDoubleSpinBox::down-arrow:off { image: url(:/style/minus-off.xpm); }

QPushButton#cta { background: #2c7bbf; color: #ffffff; border: 2px solid #2c7bbf; border-radius: 8px; padding: 7px 18px; font-size: 16px; font-weight: 600; }
QPushButton#cta:hover { background: #1f5fa6; border-color: #1f5fa6; }
QPushButton#cta:focus { border: 2px solid #16293b; }
QPushButton#action { background: #ffffff; color: #1f5fa6; border: 1px solid #2c7bbf; border-radius: 8px; padding: 7px 14px; font-size: 16px; font-weight: 700; }
QPushButton#action:hover { background: #eaf2fb; }
QPushButton#action:focus { border: 2px solid #16293b; padding: 6px 13px; }
QPushButton#danger { background: #ffffff; color: #c0392b; border: 1px solid #e3b4ae; border-radius: 8px; padding: 7px 14px; font-size: 16px; font-weight: 700; }
QPushButton#danger:hover { background: #fbece9; }
QPushButton#danger:focus { border: 2px solid #16293b; padding: 6px 13px; }

QTabWidget#sub::pane { border: none; }
QTabBar::tab { background: transparent; color: #465d72; padding: 9px 16px; font-size: 15px; margin-right: 4px; border: none; }
QTabBar::tab:selected { color: #16293b; border-bottom: 2px solid #2c7bbf; }
QTabBar::tab:hover { color: #16293b; }
QTabBar::tab:focus { color: #16293b; border: 2px solid #1f5fa6; border-radius: 6px; padding: 7px 14px; }
QTabBar:focus { outline: 0; }
)");

const QList<Section> SECTIONS = {
    {QStringLiteral("Home"),
     QStringLiteral("How Fennick is right now: the next dose due, the daily observation check, and "
                    "at-a-glance cards for his weight and routine.")},
    {QStringLiteral("My dog"),
     QStringLiteral("Fennick's profile and photo, weight & body condition, his insulin set-up (the "
                    "dose your vet set), and your vet's contact details.")},
    {QStringLiteral("Monitoring"),
     QStringLiteral("Glucose readings: a quick spot check, or a full curve that builds itself with "
                    "exercise shown as shaded bands and the nadir flagged.")},
    {QStringLiteral("Insulin & doses"),
     QStringLiteral("The dose helper (safe fractions of the dose you've set -- never an invented "
                    "one), the U-100 syringe converter, storage rules and reminders.")},
    {QStringLiteral("Diet & weight"),
     QStringLiteral("The calorie calculator (on ideal weight), our own low-fat food list, the "
                    "true-fat-percentage converter, and treats.")},
    {QStringLiteral("Learn"),
     QStringLiteral("Plain-English guides covering the whole subject -- all written in our own "
                    "words and credited to their sources.")},
    {QStringLiteral("Support"),
     QStringLiteral("A gentle, opt-in space: the quality-of-life check, help with coping and after "
                    "a loss, and UK helplines and community.")},
    {QStringLiteral("Reports"),
     QStringLiteral("A clean PDF to hand the vet -- Fennick's details, weight, a glucose curve, the "
                    "saved diet and recent records.")},
    {QStringLiteral("Sources"),
     QString::fromUtf8("Every source the app's information is built on — the calorie science, the "
                       "food data, and the veterinary and support references — gathered in one "
                       "place.")},
};

const QString ALREADY_OPEN = QStringLiteral(
    "Quillaby is already open on this computer, with the same records.\n\nPlease use the window "
    "that is open already: two copies saving the same records would lose each other's "
    "changes.");

QString _asset(const QString& name)
{
    const QDir exe(QCoreApplication::applicationDirPath());
    const QStringList candidates = {
        exe.filePath(name),
        exe.filePath(QStringLiteral("../share/quillaby/") + name),
        exe.filePath(QStringLiteral("../Resources/") + name),
    };
    for (const QString& c : candidates)
        if (QFileInfo::exists(c))
            return QDir::cleanPath(c);
    return QDir::cleanPath(candidates.first());
}

const QStringList UI_FACES = {QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"),
                               QStringLiteral("Helvetica Neue"), QStringLiteral("Arial")};

void setup_application(QApplication& app)
{
    setup_application(app, QFont(fonts::installed_face(UI_FACES), 11));
}

void setup_application(QApplication& app, QFont font)
{
    app.setWindowIcon(QIcon(_asset(APP_ICON)));
    font.setStyleHint(QFont::SansSerif);
    app.setFont(font);
    app.setStyleSheet(APP_QSS);
    app.installEventFilter(new WheelGuard(&app));
    app.installEventFilter(new ReturnPresses(&app));
}

std::unique_ptr<storage::FolderLock> take_data_folder()
{
    const QString dir = storage::data_dir();
    auto lock = std::make_unique<storage::FolderLock>(dir);
    switch (lock->result()) {
    case storage::FolderLock::Result::HeldElsewhere:
        ui::warn(nullptr, QStringLiteral("Quillaby is already open"), ALREADY_OPEN);
        return nullptr;
    case storage::FolderLock::Result::Failed:
        // A folder that can't be locked can't be saved to either: each save
        // will say why. Nothing is tidied up in a folder another copy may use.
        return lock;
    case storage::FolderLock::Result::Locked:
        break;
    }
    try {
        storage::finish_pending_writes(dir);
    } catch (const storage::StorageError& e) {
        ui::warn(nullptr, QStringLiteral("Quillaby"),
                 QStringLiteral("Sorry, a change that was cut off last time couldn't be "
                                "finished.\n\n")
                     + e.message());
        return lock;   // the stray files stay for the journal's next try
    }
    storage::remove_stray_temp_files(dir);
    return lock;
}

int main(int argc, char** argv)
{
    // The per-user data folder of an installed copy is named after the
    // program, whatever its executable is called.
    QCoreApplication::setApplicationName(QStringLiteral("quillaby"));
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLABY_APP_ID));
    QApplication app(argc, argv);
    setup_application(app);
    const std::unique_ptr<storage::FolderLock> lock = take_data_folder();
    if (!lock)
        return 1;
    try {
        MainWindow window;
        window.show();
        install_check::start(window);
        return app.exec();
    } catch (const std::exception& e) {
        // The last net: handlers catch their own failures.
        ui::warn(nullptr, QStringLiteral("Quillaby"),
                 QStringLiteral("Sorry, something went wrong.\n\n") + QString::fromLocal8Bit(e.what()));
        return 1;
    }
}

} // namespace dog_app

using dog_app::Section;
using dog_app::SECTIONS;

// ---- Wheel guard ----------------------------------------------------------------------

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel
        && (qobject_cast<QComboBox*>(watched) || qobject_cast<QAbstractSpinBox*>(watched)))
        return true;
    return QObject::eventFilter(watched, event);
}

// ---- Return presses buttons ------------------------------------------------------------

bool ReturnPresses::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QPushButton*>(watched);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (enter && mods == Qt::NoModifier && button && button->hasFocus() && button->isEnabled()) {
            if (!key->isAutoRepeat())
                button->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- The reload protocol --------------------------------------------------------------

bool reload_page(QWidget* page)
{
    auto* shown = qobject_cast<Page*>(page);
    if (!shown)
        return false;
    shown->reload();
    return true;
}

// ---- Main window ------------------------------------------------------------------------

MainWindow::MainWindow()
{
    setWindowTitle(QStringLiteral("Quillaby"));
    // The window takes the application's icon, read once at start-up.
    if (qApp->windowIcon().isNull())
        setWindowIcon(QIcon(dog_app::_asset(dog_app::APP_ICON)));
    resize(1180, 760);

    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("central"));
    setCentralWidget(central);
    // The program's style sheet is the application's (setup_application);
    // given again to the window it would be matched twice against every
    // widget, the greater part of building and painting the first frame.
    if (qApp->styleSheet() != dog_app::APP_QSS)
        setStyleSheet(dog_app::APP_QSS);

    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_build_header());

    // The body is put in place before the pages are built, so each page is
    // styled once, where it will stay.
    auto* body = new QWidget(central);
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

    nav = new QListWidget(body);
    nav->setObjectName(QStringLiteral("nav"));
    nav->setFixedWidth(196);
    nav->ensurePolished();  // item sizes then take the padded look
    for (const Section& s : SECTIONS)
        nav->addItem(s.title);
    body_row->addWidget(nav);

    // Only Home is built now; every other section is built, in place, the
    // first time it is chosen, so start-up costs the same however much has
    // been recorded.
    stack = new QStackedWidget(body);
    body_row->addWidget(stack, 1);
    for (int row = 0; row < SECTIONS.size(); ++row)
        stack->addWidget(row == 0 ? _build_page(SECTIONS.at(row)) : new QWidget);
    built_.fill(false, SECTIONS.size());
    built_[0] = true;

    // Reading order: the header's Emergency button, the sidebar, then the page.
    nav->setAccessibleName(QStringLiteral("Sections"));
    QWidget::setTabOrder(emergency, nav);
    ui::name_from_labels(this);

    // Home is chosen before the sidebar is listened to: it has just read its
    // data, and the header's chip is filled once, here.
    nav->setCurrentRow(0);
    connect(nav, &QListWidget::currentRowChanged, this, &MainWindow::_on_nav);
    nav->setFocus(Qt::OtherFocusReason);
    _refresh_time();

    timer = new QTimer(this);
    timer->setInterval(60000);
    connect(timer, &QTimer::timeout, this, &MainWindow::_refresh_time);
    timer->start();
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

    chip = ui::label(QString::fromUtf8("Next dose —"), QStringLiteral("chip"));
    row->addWidget(chip);

    emergency = ui::button(QStringLiteral("Emergency"), QStringLiteral("emergency"));
    connect(emergency, &QPushButton::clicked, this, &MainWindow::_show_emergency);
    row->addWidget(emergency);
    const QKeySequence keys(Qt::ALT | Qt::Key_E);
    emergency_shortcut = new QShortcut(keys, this);
    connect(emergency_shortcut, &QShortcut::activated, this, &MainWindow::_show_emergency);
    emergency->setToolTip(QStringLiteral("Hypo and ketones steps, with your vet's number (%1)")
                              .arg(keys.toString(QKeySequence::NativeText)));
    emergency->setAccessibleDescription(emergency->toolTip());
    return header;
}

QWidget* MainWindow::_build_page(const Section& section)
{
    const QString& t = section.title;
    if (t == QLatin1String("Home"))
        return home_page = new HomePage(stack);
    if (t == QLatin1String("My dog"))
        return _my_dog_tabs();
    if (t == QLatin1String("Monitoring"))
        return new MonitoringPage(stack);
    if (t == QLatin1String("Insulin & doses"))
        return new InsulinDosesPage(stack);
    if (t == QLatin1String("Diet & weight"))
        return new DietPage(stack);
    if (t == QLatin1String("Learn"))
        return new LearnPage(stack);
    if (t == QLatin1String("Support"))
        return new SupportPage(stack);
    if (t == QLatin1String("Reports"))
        return new ReportsPage(stack);
    if (t == QLatin1String("Sources"))
        return new SourcesPage(stack);
    return _placeholder(section);
}

QWidget* MainWindow::_placeholder(const Section& section)
{
    auto* page = new QWidget(stack);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(18, 16, 18, 16);
    QVBoxLayout* v = nullptr;
    QFrame* frame = ui::card(QString(), &v, QMargins(22, 20, 22, 22), 10);
    v->addWidget(ui::label(section.title, QStringLiteral("pageTitle")));
    v->addWidget(ui::label(section.description, QStringLiteral("pageDesc"), true));
    v->addSpacing(4);
    v->addWidget(ui::label(
        QString::fromUtf8("Coming soon — we'll build this screen together, one step at a time."),
        QStringLiteral("comingSoon"), true));
    outer->addWidget(frame);
    outer->addStretch(1);
    return page;
}

QWidget* MainWindow::_my_dog_tabs()
{
    my_dog = new QTabWidget(stack);
    my_dog->setObjectName(QStringLiteral("sub"));
    profile_page = new ProfilePage(my_dog);
    my_dog->addTab(profile_page, QStringLiteral("Profile"));
    weight_page = new WeightPage(my_dog);
    // "&&": a plain ampersand, not a shortcut
    my_dog->addTab(weight_page, QStringLiteral("Weight && body condition"));
    // Connected after both tabs exist, so building the widget reloads nothing.
    connect(my_dog, &QTabWidget::currentChanged, this, [this](int index) {
        if (dog_tab_ == 0 && index != 0 && !_leave_profile()) {
            const QSignalBlocker block(my_dog);
            my_dog->setCurrentIndex(0);
            return;
        }
        dog_tab_ = index;
        reload_page(my_dog->widget(index));
        ui::name_from_labels(my_dog->widget(index));
    });
    return my_dog;
}

void MainWindow::_refresh_time()
{
    // The chip is refreshed every minute; a profile that cannot be read is
    // reported by the pages that show it, not by the clock.
    std::optional<storage::Profile> profile;
    try {
        profile = storage::load_profile();
    } catch (const std::exception&) {
    }
    chip->setText(dosing::chip_text(profile.value_or(storage::Profile())));
    // Home shows the same profile, or reads it again to report the failure.
    if (home_page && profile)
        home_page->refresh_time(*profile);
    else if (home_page)
        home_page->refresh_time();
}

QWidget* MainWindow::page(int row)
{
    if (row < 0 || row >= stack->count())
        return nullptr;
    if (!built_.at(row)) {
        built_[row] = true;
        QWidget* empty = stack->widget(row);
        QWidget* page = _build_page(SECTIONS.at(row));
        stack->insertWidget(row, page);
        stack->removeWidget(empty);
        delete empty;
        ui::name_from_labels(page);
    }
    return stack->widget(row);
}

void MainWindow::_on_nav(int row)
{
    if (row < 0)
        return;
    if (stack->widget(nav_row_) == my_dog && row != nav_row_ && dog_tab_ == 0 && !_leave_profile()) {
        const QSignalBlocker block(nav);
        nav->setCurrentRow(nav_row_);
        return;
    }
    nav_row_ = row;
    const bool fresh = !built_.value(row, true);
    stack->setCurrentWidget(page(row));
    if (!fresh)  // a page just built has just read its data
        reload_page(stack->widget(row));
    _refresh_time();
}

bool MainWindow::_leave_profile()
{
    if (!profile_page || !profile_page->has_unsaved_changes())
        return true;
    switch (ui::ask_save_discard(
        this, QStringLiteral("Unsaved changes"),
        QStringLiteral("Your dog's profile has changes that haven't been saved.\n\n"
                       "Save them now?"))) {
    case ui::Choice::Save:
        return profile_page->save();
    case ui::Choice::Discard:
        profile_page->discard_changes();
        return true;
    case ui::Choice::Cancel:
        break;
    }
    return false;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (_leave_profile())
        event->accept();
    else
        event->ignore();
}

void MainWindow::_show_emergency()
{
    EmergencyDialog dialog(this);
    dialog.exec();
}
