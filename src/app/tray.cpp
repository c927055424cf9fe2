// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>

Tray::Tray(QObject* parent) : QObject(parent)
{
    menu = new QMenu;
    open_action = menu->addAction(QStringLiteral("Open Quillaby"));
    record_action = menu->addAction(QString::fromUtf8("Record injection…"));
    emergency_action = menu->addAction(QStringLiteral("Emergency steps"));
    menu->addSeparator();
    quit_action = menu->addAction(QStringLiteral("Quit"));
    connect(open_action, &QAction::triggered, this, &Tray::open_requested);
    connect(record_action, &QAction::triggered, this, &Tray::record_requested);
    connect(emergency_action, &QAction::triggered, this, &Tray::emergency_requested);
    connect(quit_action, &QAction::triggered, this, &Tray::quit_requested);

    icon = new QSystemTrayIcon(qApp->windowIcon(), this);
    icon->setToolTip(QStringLiteral("Quillaby"));
    icon->setContextMenu(menu);
    connect(icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick)
            emit open_requested();
    });
    connect(icon, &QSystemTrayIcon::messageClicked, this, &Tray::message_clicked);
    // The X11 tray hands its tooltip event to the icon before showing it.
    icon->installEventFilter(this);
}

bool Tray::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == icon && event->type() == QEvent::ToolTip)
        emit tooltip_wanted();
    return QObject::eventFilter(watched, event);
}

Tray::~Tray()
{
    delete menu;  // a context menu is not owned by its icon
}

namespace {
std::optional<bool>& available_for_tests()
{
    static std::optional<bool> available;
    return available;
}
} // namespace

bool Tray::available()
{
    return available_for_tests().value_or(QSystemTrayIcon::isSystemTrayAvailable());
}

void Tray::set_available_for_tests(std::optional<bool> available)
{
    available_for_tests() = available;
}

void Tray::set_shown(bool on)
{
    icon->setVisible(on);
}

bool Tray::shown() const
{
    return icon->isVisible();
}

void Tray::set_tooltip(const QString& text)
{
    if (icon->toolTip() != text)
        icon->setToolTip(text);
}

void Tray::show_message(const QString& title, const QString& text)
{
    last_message = title + QLatin1Char('\n') + text;
    if (!icon->isVisible())
        icon->show();
    icon->showMessage(title, text, qApp->windowIcon(), 0);
}
