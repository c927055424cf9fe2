// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One running copy per data folder: the copy that holds the folder listens
// on a local socket named for it, and a second start asks that copy to show
// its window and ends without touching the records. The ending signals
// (logout's SIGTERM, Ctrl+C, a closed terminal) end the event loop, so the
// folder's lock is released however the program is ended.

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace single_copy {

// The socket's name: a hash of the user and the data folder's canonical path.
QString server_name(const QString& data_dir);
// Asks the copy listening on `name` to show its window. True when it said it
// did; false when no copy listens there (or it didn't answer).
bool hand_over(const QString& name);
// Turns SIGTERM, SIGINT and SIGHUP into a call of `quit` from the event
// loop (Unix), for as long as `context` lives.
void quit_on_signals(QObject* context, const std::function<void()>& quit);

} // namespace single_copy

// The listening side, kept by the copy that holds the folder.
class SingleCopyServer : public QObject {
    Q_OBJECT
public:
    explicit SingleCopyServer(const QString& name, QObject* parent = nullptr);
    bool listening() const;

signals:
    void raise_requested();

private:
    QLocalServer* server_ = nullptr;
};
