// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Desktop notifications through the freedesktop Notifications service on
// the session bus. Every call is asynchronous, so a slow or missing service
// never holds up the window. The owner's choices on a notification come back
// as signals; a service that can't be reached is reported so the caller can
// fall back to the tray or the window.

#include <QHash>
#include <QObject>
#include <QString>

class Notifier : public QObject {
    Q_OBJECT
public:
    // The actions' keys.
    static const QString RECORD;  // "Record injection"
    static const QString LATER;   // "Remind me in 15 minutes"

    explicit Notifier(QObject* parent = nullptr);

    // Shows a notification with the program's name and icon; `tag` comes
    // back with the owner's choice. It replaces the notification last shown
    // under the same tag. The actions are offered only where the service
    // lists "actions" among its capabilities.
    void show(const QString& summary, const QString& body, const QString& tag);
    // Takes the notification shown under `tag` away, if it is still there,
    // or as soon as the service answers when it is still being shown.
    void withdraw(const QString& tag);

    // The icon sent: the program's picture as a file, or its icon name.
    static QString icon();
    // How long a call to the service may take before the notification is
    // taken as not shown (five seconds; tests make it shorter); 0 restores it.
    static void set_timeout_for_tests(int ms);

signals:
    void action(const QString& tag, const QString& key);
    // The service couldn't be reached or refused: the notification was not shown.
    void failed(const QString& summary, const QString& body, const QString& tag);

private slots:
    void _on_action(uint id, const QString& key);
    void _on_closed(uint id, uint reason);

private:
    void _notify(const QString& summary, const QString& body, const QString& tag, bool actions,
                 quint64 call_id);
    void _close(uint id);
    bool _listen();
    QHash<uint, QString> tags_;  // notification id → tag
    // Calls to show not yet answered, by their number; a withdrawn one is
    // taken out and closed when its answer comes.
    QHash<quint64, QString> pending_;
    quint64 calls_ = 0;
    bool listening_ = false;
};
