// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/reminder_clock.h"

#include "core/records/model.h"

#include "app/notifier.h"
#include "content/dose_texts.h"
#include "core/dates.h"
#include "core/present.h"
#include "core/storage.h"
#include "widgets/ui.h"

#include <QDBusConnection>
#include <QSocketNotifier>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <sys/timerfd.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>

namespace {
// Tried again after this when the records can't be read.
constexpr int RETRY_MS = 15 * 60 * 1000;
// A wall clock this far from the steady one means a sleep or a clock set by hand.
constexpr qint64 JUMP_MS = 60 * 1000;
} // namespace

QString reminder_tag(const injections::DaySlot& slot)
{
    return dates::iso(slot.day) + QLatin1Char(' ') + injections::slot_key(slot.slot);
}

ReminderClock::ReminderClock(records::Model& model, QObject* parent) : QObject(parent), model_(model)
{
    model_.observe(this, {records::Kind::Settings, records::Kind::Profile, records::Kind::Injections},
                   [this] { rearm(); });
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &ReminderClock::_fire);
    notifier_ = new Notifier(this);
    connect(notifier_, &Notifier::action, this, &ReminderClock::_on_action);
    connect(notifier_, &Notifier::failed, this,
            [this](const QString& summary, const QString& body, const QString& tag) {
                if (tags_.contains(tag))
                    emit not_delivered(summary, body, tags_.value(tag));
            });
    ui::set_handle(timer_, "reminder_timer");
#ifdef Q_OS_LINUX
    wall_fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (wall_fd_ >= 0) {
        auto* wall = new QSocketNotifier(wall_fd_, QSocketNotifier::Read, this);
        connect(wall, &QSocketNotifier::activated, this, &ReminderClock::_on_wall_clock);
    }
#endif
    // Not every system has logind; the wall-clock timer and the check in
    // tick() cover that. The system bus is reached once the window is up.
    QTimer::singleShot(2000, this, [this] {
        QDBusConnection system = QDBusConnection::systemBus();
        if (system.isConnected())
            system.connect(QStringLiteral("org.freedesktop.login1"),
                           QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"),
                           QStringLiteral("PrepareForSleep"), this, SLOT(_on_sleep(bool)));
    });
}

ReminderClock::~ReminderClock()
{
#ifdef Q_OS_LINUX
    if (wall_fd_ >= 0)
        ::close(wall_fd_);
#endif
}

void ReminderClock::_arm_wall_clock(const QDateTime& at)
{
#ifdef Q_OS_LINUX
    if (wall_fd_ < 0)
        return;
    itimerspec due = {};
    if (at.isValid()) {
        const qint64 ms = std::max<qint64>(at.toMSecsSinceEpoch(), 1);
        due.it_value.tv_sec = ms / 1000;
        due.it_value.tv_nsec = (ms % 1000) * 1000000;
    }
    ::timerfd_settime(wall_fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &due, nullptr);
#else
    Q_UNUSED(at);
#endif
}

void ReminderClock::_on_wall_clock()
{
#ifdef Q_OS_LINUX
    quint64 expirations = 0;
    const ssize_t n = ::read(wall_fd_, &expirations, sizeof expirations);
    // ECANCELED: the clock was set; either way the moment is looked at again.
    if (n < 0 && errno == EAGAIN)
        return;
    if (n < 0)
        rearm();
    else
        _fire();
#endif
}

void ReminderClock::_on_sleep(bool going)
{
    if (!going)
        woke();
}

void ReminderClock::woke()
{
    rearm();
}

void ReminderClock::tick()
{
    if (!armed_steady_.isValid())
        return;
    const qint64 wall = armed_wall_.msecsTo(present::now());
    if (std::llabs(wall - armed_steady_.elapsed()) > JUMP_MS)
        rearm();
}

void ReminderClock::_withdraw_done(const storage::Profile& profile, const injections::Log& log,
                                   const QDateTime& now)
{
    // A slot recorded since its reminder was shown, or passed (the chip has
    // moved on to the next one): its reminder goes.
    for (auto it = tags_.begin(); it != tags_.end();) {
        if (injections::record_for(log, *it) || reminders::slot_passes(profile, *it) <= now) {
            notifier_->withdraw(it.key());
            it = tags_.erase(it);
        } else {
            ++it;
        }
    }
}

void ReminderClock::rearm()
{
    const QDateTime now = present::now();
    try {
        const reminders::Settings settings = reminders::settings_of(model_.settings());
        const storage::Profile profile = model_.profile();
        const auto log = model_.log_near(now);
        _withdraw_done(profile, *log, now);
        _schedule(reminders::next_reminder(settings, profile, *log, shown_, now), profile, now);
    } catch (const std::exception&) {
        next_.reset();
        timer_->start(RETRY_MS);
        _arm_wall_clock(QDateTime());
    }
}

void ReminderClock::_schedule(const std::optional<reminders::Next>& next_reminder,
                              const storage::Profile& profile, const QDateTime& now)
{
    next_ = next_reminder;
    armed_wall_ = now;
    armed_steady_.start();
    // The timer wakes for the next reminder, or sooner when a reminder shown
    // has to go because its slot passes.
    std::optional<QDateTime> wake;
    if (next_)
        wake = next_->at;
    for (const injections::DaySlot& slot : std::as_const(tags_)) {
        const QDateTime passes = reminders::slot_passes(profile, slot);
        if (!wake || passes < *wake)
            wake = passes;
    }
    if (wake) {
        const int ms = int(std::clamp<qint64>(now.msecsTo(*wake), 0, INT_MAX));
        timer_->start(ms);
        // The wall clock's own timer, for the real clock's moment (a test's
        // pinned clock has only the steady timer).
        _arm_wall_clock(ms > 0 && !present::pinned() ? QDateTime::currentDateTime().addMSecs(ms)
                                                     : QDateTime());
    } else {
        timer_->stop();
        _arm_wall_clock(QDateTime());
    }
}

void ReminderClock::_fire()
{
    const QDateTime now = present::now();
    reminders::Settings settings;
    storage::Profile profile;
    std::shared_ptr<const injections::Log> log;
    try {
        // Read afresh: another run of the program may have recorded the slot.
        settings = reminders::settings_of(model_.settings());
        profile = model_.profile();
        log = model_.log_near(now);
    } catch (const std::exception&) {
        next_.reset();
        timer_->start(RETRY_MS);
        return;
    }
    _withdraw_done(profile, *log, now);
    const auto due = reminders::next_reminder(settings, profile, *log, shown_, now);
    // A timer can come a moment early; within a second is due.
    if (due && now.msecsTo(due->at) <= 1000) {
        const dose_texts::Words w = dose_texts::reminder_words(profile, due->slot, now);
        const QString tag = reminder_tag(due->slot);
        tags_.insert(tag, due->slot);
        reminders::mark_shown(shown_, due->slot, now);
        notifier_->show(w.summary, w.body, tag);
        _schedule(reminders::next_reminder(settings, profile, *log, shown_, now), profile, now);
        return;
    }
    _schedule(due, profile, now);
}

void ReminderClock::_on_action(const QString& tag, const QString& key)
{
    const auto it = tags_.constFind(tag);
    if (it == tags_.constEnd())
        return;
    const injections::DaySlot slot = *it;
    if (key == Notifier::LATER) {
        reminders::mark_put_off(shown_, slot, present::now());
        rearm();
    } else if (key == Notifier::RECORD || key == QLatin1String("default")) {
        emit record_requested(slot);
    }
}
