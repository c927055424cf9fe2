// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Two computers sharing the data folder, on one machine: two Syncthing
// instances (Debian's syncthing package) on the loopback address, each with a
// home folder, device id and host name of its own, introduced to each other
// and sharing one folder per side. Nothing reaches outside the machine:
// global and local discovery, relays, NAT traversal, STUN, upgrades, usage
// and crash reporting are off, and each instance's REST address is on
// 127.0.0.1 with an API key. Everything is stopped and removed when the pair
// goes, and a side is stopped with the test process should that die.
//
// The program on a side is told its host name by the variable
// QUILLABY_TEST_HOST_NAME, and finds its own per-user settings (and so its
// own computer id) through XDG_CONFIG_HOME: SyncSide::environment() holds
// both, for a program started on that side; a test in the same process sets
// settings_dir() as the settings folder instead.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <optional>

class QJsonObject;

namespace testing {

class SyncPair;

// One computer of the pair.
class SyncSide {
public:
    QString name() const { return name_; }            // its host name, "laptop-A"
    QString device_id() const { return device_id_; }  // its Syncthing device id
    QString folder() const;                           // the shared folder, as this side has it
    QString settings_dir() const;                     // the program's per-user settings here
    QProcessEnvironment environment() const;          // for the program started on this side
    bool running() const;
    quint16 gui_port() const { return gui_port_; }    // its REST address, on 127.0.0.1
    QString api_key() const { return api_key_; }

    // Files in the shared folder, by path relative to it.
    void write(const QString& path, const QByteArray& bytes) const;
    QByteArray read(const QString& path) const;
    bool exists(const QString& path) const;
    bool remove(const QString& path) const;
    // Every file below `under` (relative paths, sorted), but the sync
    // engine's own (its folder marker and its temporary files).
    QStringList files(const QString& under = QString()) const;

private:
    friend class SyncPair;
    QString name_, root_, device_id_, api_key_, log_;
    quint16 gui_port_ = 0, listen_port_ = 0;
    std::unique_ptr<QProcess> process_;
};

class SyncPair {
public:
    SyncPair();
    ~SyncPair();
    SyncPair(const SyncPair&) = delete;
    SyncPair& operator=(const SyncPair&) = delete;

    // Sets up both sides and starts them, connected to each other. Each step
    // below returns false on failure, error() then says why.
    bool start();
    SyncSide& a() { return a_; }
    SyncSide& b() { return b_; }
    QString error() const { return error_; }

    // Until both folders are settled: each side has scanned its folder, both
    // are connected, idle, need nothing, each sees the other complete, and
    // both folders hold the same files with the same bytes.
    bool settle(std::chrono::milliseconds deadline = std::chrono::seconds(60));

    // A side goes offline (its instance stopped) and comes back.
    bool stop(SyncSide& side);
    bool start(SyncSide& side);

    // The two sides stop seeing each other (both instances stopped), then
    // meet again: each side first scans what was written meanwhile, as though
    // both had saved within the sync delay.
    bool cut_off();
    bool reconnect();

private:
    bool fail(const QString& why);
    bool set_up(SyncSide& side, const QString& name);
    bool write_config(const SyncSide& side, const SyncSide& other);
    bool launch(SyncSide& side);
    bool wait_ready(SyncSide& side);
    void end(SyncSide& side);
    bool connected(SyncSide& side, SyncSide& other, bool want, std::chrono::milliseconds deadline);
    bool scan(std::initializer_list<SyncSide*> sides);
    SyncSide& other(const SyncSide& side) { return &side == &a_ ? b_ : a_; }
    std::optional<QJsonObject> get(const SyncSide& side, const QString& path);
    bool post(const SyncSide& side, const QString& path);
    QString log_tail(const SyncSide& side) const;

    std::unique_ptr<QTemporaryDir> dir_;
    QString program_;
    QNetworkAccessManager net_;
    SyncSide a_, b_;
    QString error_;
};

} // namespace testing
