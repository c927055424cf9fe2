// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/notifier.h"

#include "app/assets.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QVariantMap>

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");
const QString INTERFACE = QStringLiteral("org.freedesktop.Notifications");
// A desktop that doesn't answer within this is taken to have no service:
// the reminder goes to the tray or the window instead.
constexpr int TIMEOUT_MS = 5000;
int timeout_ms = TIMEOUT_MS;

QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, method);
}

} // namespace

const QString Notifier::RECORD = QStringLiteral("record");
const QString Notifier::LATER = QStringLiteral("later");

Notifier::Notifier(QObject* parent) : QObject(parent) {}

bool Notifier::_listen()
{
    // The bus is reached with the first notification, not at start-up.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!listening_) {
        bus.connect(SERVICE, PATH, INTERFACE, QStringLiteral("ActionInvoked"), this,
                    SLOT(_on_action(uint, QString)));
        bus.connect(SERVICE, PATH, INTERFACE, QStringLiteral("NotificationClosed"), this,
                    SLOT(_on_closed(uint, uint)));
        listening_ = true;
    }
    return true;
}

QString Notifier::icon()
{
    const QString file = dog_app::_asset(dog_app::APP_ICON);
    return QFileInfo::exists(file) ? QFileInfo(file).absoluteFilePath() : QStringLiteral(QUILLABY_APP_ID);
}

void Notifier::set_timeout_for_tests(int ms)
{
    timeout_ms = ms > 0 ? ms : TIMEOUT_MS;
}

void Notifier::show(const QString& summary, const QString& body, const QString& tag)
{
    if (!_listen()) {
        emit failed(summary, body, tag);
        return;
    }
    const quint64 call_id = ++calls_;
    pending_.insert(call_id, tag);
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(call(QStringLiteral("GetCapabilities")), timeout_ms), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, summary, body, tag, call_id](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<QStringList> caps = *w;
                if (!pending_.contains(call_id))
                    return;  // withdrawn meanwhile: nothing to show
                if (caps.isError()) {
                    pending_.remove(call_id);
                    emit failed(summary, body, tag);
                    return;
                }
                _notify(summary, body, tag, caps.value().contains(QStringLiteral("actions")), call_id);
            });
}

void Notifier::_notify(const QString& summary, const QString& body, const QString& tag, bool actions,
                       quint64 call_id)
{
    const uint replaces = tags_.key(tag, 0);
    QStringList list;
    if (actions)
        list = {RECORD, QStringLiteral("Record injection"), LATER,
                QStringLiteral("Remind me in 15 minutes")};
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral(QUILLABY_APP_ID));
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    hints.insert(QStringLiteral("category"), QStringLiteral("x-quillaby.reminder"));
    QDBusMessage msg = call(QStringLiteral("Notify"));
    // Shown until the owner deals with it: a reminder that times out unseen
    // reminds nobody.
    msg << QStringLiteral("Quillaby") << replaces << icon() << summary << body << list << hints
        << int(0);
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(msg, timeout_ms), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, summary, body, tag, replaces, call_id](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<uint> id = *w;
                const bool withdrawn = !pending_.remove(call_id);
                if (id.isError()) {
                    if (!withdrawn)
                        emit failed(summary, body, tag);
                    return;
                }
                if (replaces)
                    tags_.remove(replaces);
                if (withdrawn) {
                    // Withdrawn while the service was still answering: it
                    // goes now that it has an id.
                    _close(id.value());
                    return;
                }
                tags_.insert(id.value(), tag);
            });
}

void Notifier::withdraw(const QString& tag)
{
    // A call still waiting for its answer is closed when the answer comes.
    for (auto it = pending_.begin(); it != pending_.end();)
        it = it.value() == tag ? pending_.erase(it) : std::next(it);
    const uint id = tags_.key(tag, 0);
    if (!id)
        return;
    tags_.remove(id);
    _close(id);
}

void Notifier::_close(uint id)
{
    QDBusMessage msg = call(QStringLiteral("CloseNotification"));
    msg << id;
    QDBusConnection::sessionBus().asyncCall(msg, timeout_ms);
}

void Notifier::_on_action(uint id, const QString& key)
{
    // Other programs' notifications share the signal.
    const auto it = tags_.constFind(id);
    if (it != tags_.constEnd())
        emit action(*it, key);
}

void Notifier::_on_closed(uint id, uint)
{
    tags_.remove(id);
}
