// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tray icon that keeps the program at hand while its window is closed:
// its menu ("Open Quillaby", "Record injection…", "Emergency steps", "Quit")
// and its tooltip, the header chip's text.

#include <QObject>
#include <QString>
#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;

class Tray : public QObject {
    Q_OBJECT
public:
    explicit Tray(QObject* parent = nullptr);
    ~Tray() override;

    // Whether the desktop has a system tray at all.
    static bool available();
    // Tests stand in for a desktop with (true) or without (false) a tray;
    // absent asks the desktop again.
    static void set_available_for_tests(std::optional<bool> available);

    void set_shown(bool shown);
    bool shown() const;
    void set_tooltip(const QString& text);
    // A message from the tray icon (shows the icon when it is hidden).
    void show_message(const QString& title, const QString& text);

    // The last message shown, until forgotten (tests).
    const QString& last_message() const { return last_message_; }
    void forget_last_message() { last_message_.clear(); }

signals:
    void open_requested();
    void record_requested();
    void emergency_requested();
    void quit_requested();
    void message_clicked();
    // The tooltip is about to show: its text can be brought up to date.
    void tooltip_wanted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Tests reach the icon and the menu's actions by their handles
    // (ui::set_handle), the menu as the icon's context menu.
    QSystemTrayIcon* icon_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* open_action_ = nullptr;
    QAction* record_action_ = nullptr;
    QAction* emergency_action_ = nullptr;
    QAction* quit_action_ = nullptr;
    QString last_message_;
};
