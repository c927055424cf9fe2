// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reminders while the program runs: one timer set to the moment the next
// reminder is due, re-armed when it fires, when the settings or the log
// change, and after the computer wakes. On Linux the moment is also set on
// the wall clock itself (a CLOCK_REALTIME timerfd), which the kernel fires on
// waking when the moment passed during a sleep and cancels when the clock is
// set by hand, so nothing needs to look at the clock in between; logind's
// PrepareForSleep, where the system bus has it, and a jump of the wall clock
// against the steady one at the window's minute tick re-arm it as well. Before a reminder is shown the
// settings, the profile and the log are read again, so a slot recorded by
// another run of the program is never reminded of.

#include "core/reminders.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>

class Notifier;
class QTimer;
namespace records {
class Model;
}

class ReminderClock : public QObject {
    Q_OBJECT
public:
    // Reads the settings, the profile and the log from `model`, and re-arms
    // whenever any of them changes, from whatever route.
    explicit ReminderClock(records::Model& model, QObject* parent = nullptr);
    ~ReminderClock() override;

    // Reads the settings, the profile and the log, and sets the timer to the
    // next reminder (showing it at once when it is due).
    void rearm();
    // The minute's tick of the window: re-arms when the wall clock has moved
    // otherwise than the steady clock since the timer was set.
    void tick();
    // After a sleep: re-arms at once.
    void woke();

    // The next reminder the timer is set for (tests).
    const std::optional<reminders::Next>& next() const { return next_; }

signals:
    // The owner asked, on a notification, to record the slot's injection.
    void record_requested(const injections::DaySlot& slot);
    // No notification service: the window shows the reminder its own way.
    void not_delivered(const QString& summary, const QString& body, const injections::DaySlot& slot);

private slots:
    void _on_sleep(bool going);

private:
    void _fire();
    void _on_action(const QString& tag, const QString& key);
    void _schedule(const std::optional<reminders::Next>& next_reminder, const storage::Profile& profile,
                   const QDateTime& now);
    void _withdraw_done(const storage::Profile& profile, const injections::Log& log,
                        const QDateTime& now);
    records::Model& model_;
    // Tests reach the timer by its handle (ui::set_handle).
    QTimer* timer_ = nullptr;
    Notifier* notifier_ = nullptr;
    std::optional<reminders::Next> next_;

    void _arm_wall_clock(const QDateTime& at);
    void _on_wall_clock();

    QList<reminders::Shown> shown_;
    int wall_fd_ = -1;
    QHash<QString, injections::DaySlot> tags_;
    QDateTime armed_wall_;
    QElapsedTimer armed_steady_;
};

// The tag of a slot's notification: "2026-03-29 morning".
QString reminder_tag(const injections::DaySlot& slot);
