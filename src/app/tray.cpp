// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray.h"

#include "widgets/ui.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>

Tray::Tray(QObject* parent) : QObject(parent)
{
    menu_ = new QMenu;
    open_action_ = menu_->addAction(QStringLiteral("Open Quillaby"));
    record_action_ = menu_->addAction(QString::fromUtf8("Record injection…"));
    emergency_action_ = menu_->addAction(QStringLiteral("Emergency steps"));
    menu_->addSeparator();
    quit_action_ = menu_->addAction(QStringLiteral("Quit"));
    connect(open_action_, &QAction::triggered, this, &Tray::open_requested);
    connect(record_action_, &QAction::triggered, this, &Tray::record_requested);
    connect(emergency_action_, &QAction::triggered, this, &Tray::emergency_requested);
    connect(quit_action_, &QAction::triggered, this, &Tray::quit_requested);

    icon_ = new QSystemTrayIcon(qApp->windowIcon(), this);
    icon_->setToolTip(QStringLiteral("Quillaby"));
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick)
            emit open_requested();
    });
    connect(icon_, &QSystemTrayIcon::messageClicked, this, &Tray::message_clicked);
    // The X11 tray hands its tooltip event to the icon before showing it.
    icon_->installEventFilter(this);
    ui::set_handles({{icon_, "tray_icon"}, {open_action_, "open_action"}, {record_action_, "record_action"},
                     {emergency_action_, "emergency_action"}, {quit_action_, "quit_action"}});
}

bool Tray::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == icon_ && event->type() == QEvent::ToolTip)
        emit tooltip_wanted();
    return QObject::eventFilter(watched, event);
}

Tray::~Tray()
{
    delete menu_;  // a context menu is not owned by its icon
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
    icon_->setVisible(on);
}

bool Tray::shown() const
{
    return icon_->isVisible();
}

void Tray::set_tooltip(const QString& text)
{
    if (icon_->toolTip() != text)
        icon_->setToolTip(text);
}

void Tray::show_message(const QString& title, const QString& text)
{
    last_message_ = title + QLatin1Char('\n') + text;
    if (!icon_->isVisible())
        icon_->show();
    icon_->showMessage(title, text, qApp->windowIcon(), 0);
}
