// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the main window and ending the program: to the tray, or with the
// word that the reminders stop where there is no tray; and the window's
// place, kept when it closes and taken again when it opens.
#include "app/main_window.h"

#include "app/tray.h"
#include "core/records/model.h"
#include "core/storage/atomic_file.h"
#include "core/storage/data_folder.h"
#include "core/window_place.h"
#include "widgets/ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QScreen>

#include <exception>

bool MainWindow::closes_to_tray() const
{
    // A tray message shows the icon too; only the setting keeps it running.
    return !quitting_ && tray_wanted_ && tray_->shown();
}

void MainWindow::quit()
{
    quitting_ = true;
    if (close())
        QCoreApplication::quit();
    else
        quitting_ = false;
}

void MainWindow::end_now()
{
    quitting_ = ending_ = true;
    close();
    QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!ending_ && !_leave_profile()) {
        event->ignore();
        return;
    }
    // Without a tray nothing keeps the reminders going once the window is
    // closed: the owner is told, and may keep it open, minimised.
    if (!quitting_ && !ending_ && reminders_on_ && !Tray::available() && isVisible()
        && !ui::ask_hold_back(this, QStringLiteral("Reminders stop when Quillaby is closed"),
                              QStringLiteral("This desktop shows no tray for Quillaby to keep running "
                                             "in, so closing the window ends it, and the injection "
                                             "reminders stop until you start it again.\n\nMinimise "
                                             "the window instead to keep the reminders coming."),
                              QStringLiteral("Close and stop reminders"), QStringLiteral("Minimise instead"))) {
        event->ignore();
        showMinimized();
        return;
    }
    if (!closes_to_tray()) {
        _remember_place();
        event->accept();
        // Dialogs opened from the tray must not end the program, so the
        // application doesn't quit on its own when its last window closes.
        if (!QGuiApplication::quitOnLastWindowClosed())
            QCoreApplication::quit();
        return;
    }
    event->ignore();
    _remember_place();
    hide();
    bool told = true;
    try {
        told = model_.settings().flag(records::Setting::TrayTold);
        if (!told)
            model_.set(records::Setting::TrayTold, records::flag_text(true));
    } catch (const std::exception&) {
    }
    if (!told) {
        message_slot_.reset();
        tray_->show_message(QStringLiteral("Quillaby is still running"),
                           QStringLiteral("Quillaby keeps running in the tray so it can remind you "
                                          "at injection times. To end it, choose Quit in the tray "
                                          "icon's menu."));
    }
}

void MainWindow::_place()
{
    QString text;
    try {
        text = storage::_read_text(storage::window_place_file()).value_or(QString()).trimmed();
    } catch (const std::exception&) {
    }
    const QRect saved = window_place::from_text(text);
    const QScreen* where = screen();
    if (!where) {
        resize(WANTED_SIZE);
        return;
    }
    // A screen that has gone (a second monitor unplugged) or shrunk since:
    // the saved place is used only where the whole window still shows.
    const QRect available = where->availableGeometry();
    const QRect r = window_place::place(available, WANTED_SIZE, minimumSize().expandedTo(LEAST_SIZE),
                                        saved);
    setGeometry(r);
    // Left maximised: it opens maximised, and goes back to its place.
    if (window_place::maximized_in(text))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::_remember_place()
{
    try {
        const QString file = storage::window_place_file();
        const QString text = window_place::to_text(normalGeometry(), isMaximized());
        if (storage::_read_text(file).value_or(QString()).trimmed() != text) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            storage::_atomic_write_bytes(file, text.toUtf8() + '\n');
        }
    } catch (const std::exception&) {
        // A place that can't be kept only means the next start opens centred.
    }
}
