// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which computers have the records open: while the program runs it keeps a
// heartbeat in this computer's own folder (open.csv: the computer's name,
// "open" or "closed", when it was written, and the dose being recorded, if
// any), written at start, every HEARTBEAT_SECONDS and "closed" at a clean
// close. Every other computer's heartbeat is read with its age, so the window
// can say who else has the records open and the guard can warn of a dose
// being recorded there, or of a computer gone quiet. A heartbeat that can't be
// read (damaged by hand, or half-synced) is left out, never a failure.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace shared_care {

inline constexpr char HEARTBEAT_FILE[] = "open.csv";
// How often a running copy writes its heartbeat.
inline constexpr int HEARTBEAT_SECONDS = 30;
// A heartbeat this old or younger that says "open" shows in the window.
inline constexpr qint64 RECENT_SECONDS = 10 * 60;
// How long a sync program may take to bring a heartbeat across.
inline constexpr qint64 SYNC_ALLOWANCE_SECONDS = 2 * 60;

// The dose a computer is recording: its day and its slot's stored word
// ("morning", "evening", "daily"), and when the dialog opened.
struct Recording {
    QDate day;
    QString slot;
    QDateTime since;  // UTC
    bool operator==(const Recording&) const = default;
};

struct Heartbeat {
    QString name;       // the computer's readable name
    bool open = false;  // false: it said "closed" at a clean close
    QDateTime written;  // UTC
    std::optional<Recording> recording;
};

// "recording the evening dose" ("recording the dose" for once daily).
QString recording_words(const QString& slot);

// The file's bytes, and the heartbeat read back from them (nothing when they
// don't hold a whole heartbeat).
QByteArray heartbeat_bytes(const Heartbeat& beat);
std::optional<Heartbeat> heartbeat_from(const QByteArray& bytes);

// Writes `beat` into `folder` (made when missing) through the atomic writer.
// Throws storage::StorageError.
void write_heartbeat(const QString& folder, const Heartbeat& beat);

// Another computer's heartbeat as this one reads it.
struct Seen {
    QString id;         // its computer id
    Heartbeat beat;
    qint64 age_seconds = 0;  // since it was written (0 for a clock ahead of ours)
    // It says open, and was heard from within `seconds`.
    bool open_within(qint64 seconds) const { return beat.open && age_seconds <= seconds; }
};
// The heartbeats of every computer with a folder in `data_dir` but
// `own_id`, in the order of their ids; the unreadable ones left out.
QList<Seen> other_heartbeats(const QString& data_dir, const QString& own_id, const QDateTime& now);

// An age as the owner reads it: "20 s", "3 min", "2 h".
QString age_text(qint64 seconds);
// "Also open on laptop-A (seen 20 s ago)", several joined ("… and laptop-B
// (seen 1 min ago)"), for the computers open within RECENT_SECONDS; empty
// when there are none.
QString also_open_text(const QList<Seen>& others);

// This copy of the program's own heartbeat. Nothing is written until it is
// started; each call after that writes it again. Failures are kept quiet
// (false): a heartbeat that can't be written only means another computer
// doesn't see this one.
bool start_heartbeat(const QString& folder, const QString& name);
bool heartbeat_started();
bool beat();
// The dose the injection dialog is recording, or none once it closes.
bool set_recording(const std::optional<Recording>& recording);
// "closed", at a clean close; nothing is written after it.
bool stop_heartbeat();
// This computer's id, or empty when it can't be known.
QString own_id();
// The other computers' heartbeats now (none on any failure).
QList<Seen> others_now();

} // namespace shared_care
