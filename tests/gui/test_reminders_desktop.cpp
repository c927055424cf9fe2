// SPDX-License-Identifier: GPL-3.0-or-later
// Reminders as the desktop shows them, on a private session bus (the test
// runs under dbus-run-session): a small notification server of the test's
// own records every Notify it is sent and plays the owner's clicks. Also the
// fallbacks with no service, the tray and closing to it, the Reminders card
// and the start-at-login entry.

#include "app/main_window.h"
#include "app/notifier.h"
#include "app/reminder_clock.h"
#include "app/tray.h"
#include "core/autostart.h"
#include "core/clock_watch.h"
#include "core/present.h"
#include "core/reminders.h"
#include "core/storage.h"
#include "gui_testing.h"
#include "profile_controls.h"
#include "injection_controls.h"
#include "insulin_controls.h"
#include "window_controls.h"
#include "pages/emergency.h"
#include "pages/injection_dialog.h"
#include "pages/insulin_page.h"
#include "pages/profile_page.h"
#include "widgets/ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The injection dialog's controls, found by their handles.
using Boxes = testing::InjectionControls;

namespace {

// Drives real main windows against a recording notification service on the same session bus, with
// the present pinned to chosen moments. A due reminder travels from the window's reminder clock
// over the bus into the server's list of calls; a click travels back as bus signals and ends in a
// dialog, a postponed reminder or a stored record. One server serves the whole run, while each
// test gets a fresh data folder, the same profile and emptied lists. Settings that shape a
// window's first reminder have to be in place before that window is built, and a test that takes
// the service off the bus has to put it back for the next.
const QString SERVICE = "org.freedesktop.Notifications";
const QString PATH = "/org/freedesktop/Notifications";

// One Notify call as it arrived, plus the id the server answered with. Notify fills it by
// position, so the order of the fields here must match the order of the values there.
struct Notification {
    QString app_name;
    uint replaces = 0;
    QString icon, summary, body;
    QStringList actions;
    QVariantMap hints;
    int expire = -1;
    uint id = 0;
};

// The desktop's notification service, as far as a reminder needs it. It can
// be made to take a Notify call and never answer it, answer it only when told
// (Held), or end (its connection to the bus gone) while the call waits.
class NotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    enum class Answer { At_once, Never, Held, Dies };
    QList<Notification> sent;
    QList<uint> closed;
    bool offers_actions = true;
    Answer answer = Answer::At_once;
    // The Notify calls held, answered by answer_held().
    QList<QPair<QDBusMessage, uint>> held;
    void answer_held()
    {
        for (const auto& [call, id] : std::as_const(held))
            bus_->send(call.createReply(QVariant::fromValue(id)));
        held.clear();
    }

    bool start()
    {
        name_ = QStringLiteral("notification-server-%1").arg(++starts_);
        bus_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_));
        return bus_->isConnected()
            && bus_->registerObject(PATH, this, QDBusConnection::ExportAllSlots)
            && bus_->registerService(SERVICE);
    }
    bool running() const { return bus_ != nullptr; }
    void stop() { bus_->unregisterService(SERVICE); }
    bool resume() { return bus_->registerService(SERVICE); }

    // The owner clicks an action of notification `id`.
    void click(uint id, const QString& key)
    {
        // The third argument is the interface; SERVICE serves for it because the interface and the
        // bus name are spelt the same.
        QDBusMessage signal = QDBusMessage::createSignal(PATH, SERVICE, "ActionInvoked");
        signal << id << key;
        bus_->send(signal);
        // The close follows the action, as when a desktop takes a notification away once a button
        // is pressed. Sent the other way round, a program that forgets an id on closing would no
        // longer know what the action was for.
        QDBusMessage gone = QDBusMessage::createSignal(PATH, SERVICE, "NotificationClosed");
        // The cast matters: a plain 2 would go out as a signed integer and change the signal's
        // signature. Reason 2 is a notification dismissed by the user.
        gone << id << uint(2);
        bus_->send(gone);
    }

public slots:
    QStringList GetCapabilities()
    {
        return offers_actions ? QStringList{"actions", "body"} : QStringList{"body"};
    }
    uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expire_timeout)
    {
        const uint id = replaces_id ? replaces_id : ++last_id_;
        sent.append({app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout, id});
        if (answer != Answer::At_once) {
            setDelayedReply(true);  // answered later when held, else never
            if (answer == Answer::Held)
                held.append({message(), id});
            if (answer == Answer::Dies)
                QTimer::singleShot(0, this, [this] {
                    bus_.reset();
                    QDBusConnection::disconnectFromBus(name_);
                });
        }
        return id;
    }
    void CloseNotification(uint id) { closed.append(id); }

private:
    std::unique_ptr<QDBusConnection> bus_;
    QString name_;
    int starts_ = 0;
    // Runs on from test to test, so tests compare against the ids in `sent` and not against fixed
    // numbers.
    uint last_id_ = 0;
};

// The expected times in the tests all follow from these two doses, 07:30 and 19:30.
storage::Profile pip()
{
    storage::Profile p;
    p.set("name", "Pip");
    p.set("frequency", "Twice daily");
    p.set("time_am", "07:30");
    p.set("time_pm", "19:30");
    return p;
}

// Every test happens on Wednesday 10 June 2026, the day named in the dialog texts and in the
// records saved by hand.
QDateTime at(const QString& hhmm)
{
    return QDateTime(QDate(2026, 6, 10), QTime::fromString(hhmm, "HH:mm"));
}

// Searches children at every depth, but labels only: what stands on buttons or in edit fields
// isn't in the result.
QString dialog_text(QWidget* dialog)
{
    QStringList texts;
    for (QLabel* l : dialog->findChildren<QLabel*>())
        texts.append(l->text());
    return texts.join('\n');
}

// Answers the next modal dialog of type T from inside its own loop: `act`
// gets it and closes it. Returns the dialog's texts (empty until then).
template <typename T> std::shared_ptr<QString> answer(const std::function<void(T*)>& act)
{
    // Shared between the caller and the timer's function, because the text arrives long after this
    // function has returned.
    auto seen = std::make_shared<QString>();
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, seen, act] {
        // Another kind of modal dialog, or none, fails the cast and the polling goes on until a T
        // is in front.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before `act` runs, so an event loop turning inside `act` can't answer the
            // same dialog twice.
            poll->stop();
            poll->deleteLater();
            *seen = dialog_text(dialog);
            // The texts are taken first, since `act` closes the dialog. A filled result therefore
            // means the dialog was seen, not that it has gone; tests that need it gone wait for
            // that separately.
            act(dialog);
        }
    });
    // Has to be running before the dialog opens, because a modal loop would hold the test's own
    // code until something closes it.
    poll->start(20);
    return seen;
}
// Takes the base class, so it serves for the injection and the emergency dialog alike.
void reject_dialog(QDialog* d)
{
    d->reject();
}

} // namespace

class TestRemindersDesktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void reminder_shows_name_slot_icon_and_actions();
    void repeats_until_recorded_then_never_again();
    void withdrawn_when_its_slot_passes();
    void withdrawn_while_still_being_shown();
    void record_action_opens_the_dialog_for_that_slot();
    void remind_me_later_puts_it_off_fifteen_minutes();
    void no_actions_where_the_server_offers_none();
    void no_service_falls_back_to_the_tray();
    void no_service_and_no_tray_comes_to_the_window();
    void service_that_never_answers_is_timed_out_to_the_tray();
    void service_that_ends_mid_call_falls_back_at_once();
    void no_system_bus();
    void wall_clock_jumps_back_and_forward();
    void wake_from_sleep_shows_an_overdue_reminder_once();
    void closing_leaves_it_in_the_tray_and_says_so_once();
    void started_at_login_waits_in_the_tray_without_the_minute_tick();
    void closing_without_a_tray_says_reminders_stop_data();
    void closing_without_a_tray_says_reminders_stop();
    void tray_menu();
    void reminders_card_takes_effect_at_once();
    void start_at_login_entry();

private:
    NotificationServer server_;
    std::unique_ptr<testing::AppDir> dir_;
};

void TestRemindersDesktop::initTestCase()
{
    // No system bus here, whatever the machine has: the reminders may not
    // depend on one (logind's word of a sleep is a help, never a need).
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/quillaby-test/system_bus_socket");
    testing::setup_app();
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    QVERIFY(server_.start());
}

void TestRemindersDesktop::init()
{
    dir_ = std::make_unique<testing::AppDir>();
    storage::save_profile(pip());
    server_.sent.clear();
    server_.closed.clear();
    server_.held.clear();
    server_.offers_actions = true;
    server_.answer = NotificationServer::Answer::At_once;
    if (!server_.running())
        QVERIFY(server_.start());
    Tray::set_available_for_tests(false);
    present::pin(at("07:30"));
}

void TestRemindersDesktop::cleanup()
{
    clock_watch::pin_steady(-1);
    clock_watch::reset();
    Notifier::set_timeout_for_tests(0);
    present::pin(QDateTime());
    Tray::set_available_for_tests(std::nullopt);
    dir_.reset();
}

void TestRemindersDesktop::reminder_shows_name_slot_icon_and_actions()
{
    MainWindow window(testing::model());
    const testing::WindowControls wc(window);
    QTRY_COMPARE(server_.sent.size(), 1);
    const Notification& n = server_.sent.first();
    QCOMPARE(n.app_name, QString("Quillaby"));
    QCOMPARE(n.summary, QString("Pip's morning injection is due at 07:30"));
    QCOMPARE(n.body, QString("Record it in Quillaby once it's given."));
    QCOMPARE(n.actions, (QStringList{"record", "Record injection", "later", "Remind me in 15 minutes"}));
    // The program's picture beside it, or its icon's name where there is none.
    QCOMPARE(n.icon, Notifier::icon());
    QVERIFY2(QFileInfo(n.icon).isAbsolute() ? QFile::exists(n.icon) : n.icon == QUILLABY_APP_ID,
             qPrintable(n.icon));
    QCOMPARE(n.hints.value("desktop-entry").toString(), QString(QUILLABY_APP_ID));
    QCOMPARE(n.expire, 0);
    // The next is the repeat, a quarter of an hour on.
    QVERIFY(wc.reminder_clock->next());
    QCOMPARE(wc.reminder_clock->next()->at, at("07:45"));
    QTest::qWait(100);
    QCOMPARE(server_.sent.size(), 1);
}

void TestRemindersDesktop::repeats_until_recorded_then_never_again()
{
    MainWindow window(testing::model());
    const testing::WindowControls wc(window);
    QTRY_COMPARE(server_.sent.size(), 1);
    present::pin(at("07:45"));
    wc.reminder_timer->start(0);
    QTRY_COMPARE(server_.sent.size(), 2);
    QCOMPARE(server_.sent[1].replaces, server_.sent[0].id);  // one notification, brought back
    QCOMPARE(server_.sent[1].summary, QString("Pip's morning injection was due at 07:30"));
    QCOMPARE(server_.sent[1].body, QString("Not recorded yet, 15m late. Record it in Quillaby (given, "
                                           "part dose or skipped) and the reminders stop."));

    // Recorded by another run of the program: the file changes under it.
    storage::save_injection({{"date", "2026-06-10"}, {"time", "07:52"}, {"slot", "morning"},
                             {"units", "4"}, {"outcome", "skipped"}, {"by", "Sam"}, {"note", "sick"}});
    present::pin(at("08:00"));
    wc.reminder_timer->start(0);  // the timer set for 08:00 fires
    QTest::qWait(200);
    QCOMPARE(server_.sent.size(), 2);
    QVERIFY(wc.reminder_clock->next());
    QCOMPARE(wc.reminder_clock->next()->at, at("19:30"));
    // Told of the record, it takes the notification away.
    wc.reminder_clock->rearm();
    QTRY_COMPARE(server_.closed, QList<uint>{server_.sent[1].id});
}

// A reminder whose dose passes unrecorded (the chip moves on to the next
// one, half way to it) is taken away then: the timer wakes for it.
void TestRemindersDesktop::withdrawn_when_its_slot_passes()
{
    storage::set_setting(reminders::KEY_REPEAT, "0");
    MainWindow window(testing::model());
    const testing::WindowControls wc(window);
    QTRY_COMPARE(server_.sent.size(), 1);
    QVERIFY(wc.reminder_clock->next());
    QCOMPARE(wc.reminder_clock->next()->at, at("19:30"));  // no repeat: the evening's is next
    // But the timer wakes at 13:30, when the morning's passes.
    const int ms = wc.reminder_timer->remainingTime();
    QVERIFY2(std::abs(ms - 6 * 3600 * 1000) < 5000, qPrintable(QString::number(ms)));
    present::pin(at("13:29"));
    wc.reminder_clock->rearm();
    QTest::qWait(100);
    QVERIFY(server_.closed.isEmpty());
    present::pin(at("13:31"));
    wc.reminder_timer->start(0);
    QTRY_COMPARE(server_.closed, QList<uint>{server_.sent[0].id});
    QCOMPARE(server_.sent.size(), 1);
}

// Withdrawn before the service has answered the call that shows it: it is
// closed as soon as its id comes.
void TestRemindersDesktop::withdrawn_while_still_being_shown()
{
    server_.answer = NotificationServer::Answer::Held;
    Notifier notifier;
    notifier.show("Pip's morning injection is due at 07:30", "Record it.", "2026-06-10 morning");
    QTRY_COMPARE(server_.sent.size(), 1);
    QCOMPARE(server_.held.size(), 1);
    notifier.withdraw("2026-06-10 morning");  // the service hasn't answered yet
    QTest::qWait(50);
    QVERIFY(server_.closed.isEmpty());
    server_.answer_held();
    QTRY_COMPARE(server_.closed, QList<uint>{server_.sent[0].id});
    // Withdrawn before it was even sent, it is never shown.
    server_.answer = NotificationServer::Answer::At_once;
    notifier.show("Pip's evening injection is due at 19:30", "Record it.", "2026-06-10 evening");
    notifier.withdraw("2026-06-10 evening");
    QTest::qWait(200);
    QCOMPARE(server_.sent.size(), 1);
}

void TestRemindersDesktop::record_action_opens_the_dialog_for_that_slot()
{
    present::pin(at("19:35"));
    MainWindow window(testing::model());
    const testing::WindowControls wc(window);
    QTRY_COMPARE(server_.sent.size(), 1);
    QVERIFY(server_.sent[0].summary.startsWith("Pip's evening"));
    bool shown_over_window = false;
    const auto seen = answer<InjectionDialog>([&](InjectionDialog* d) {
        shown_over_window = window.isVisible();
        Boxes(d).save_button->click();
    });
    server_.click(server_.sent[0].id, "record");
    QTRY_VERIFY(!seen->isEmpty());
    QVERIFY(shown_over_window);
    QVERIFY2(seen->contains("Evening dose, Wednesday 10 June at 19:30."), qPrintable(*seen));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(storage::load_injections().size() == 1);
    QCOMPARE(storage::load_injections()[0].value("slot"), QString("evening"));
    // Recorded: no more reminders for it, and its notification is gone.
    QVERIFY(wc.reminder_clock->next());
    QCOMPARE(wc.reminder_clock->next()->at, QDateTime(QDate(2026, 6, 11), QTime(7, 30)));
    QTRY_COMPARE(server_.closed.size(), 0);  // the server closed it itself on the click
}

void TestRemindersDesktop::remind_me_later_puts_it_off_fifteen_minutes()
{
    storage::set_setting(reminders::KEY_REPEAT, "0");
    MainWindow window(testing::model());
    const testing::WindowControls wc(window);
    QTRY_COMPARE(server_.sent.size(), 1);
    QCOMPARE(wc.reminder_clock->next()->at, at("19:30"));  // no repeats
    present::pin(at("07:33"));
    server_.click(server_.sent[0].id, "later");
    QTRY_VERIFY(wc.reminder_clock->next() && wc.reminder_clock->next()->at == at("07:48"));
    QVERIFY(!QApplication::activeModalWidget());
    const int left = wc.reminder_timer->remainingTime();
    QVERIFY2(left > 14 * 60000 && left <= 15 * 60000, qPrintable(QString::number(left)));
}

void TestRemindersDesktop::no_actions_where_the_server_offers_none()
{
    server_.offers_actions = false;
    MainWindow window(testing::model());
    QTRY_COMPARE(server_.sent.size(), 1);
    QVERIFY(server_.sent[0].actions.isEmpty());
    QCOMPARE(server_.sent[0].summary, QString("Pip's morning injection is due at 07:30"));
}

void TestRemindersDesktop::no_service_falls_back_to_the_tray()
{
    Tray::set_available_for_tests(true);
    storage::set_setting(reminders::KEY_TRAY, "0");  // a tray, but not to run in
    server_.stop();
    MainWindow window(testing::model());
    const testing::WindowControls wc(window);
    QTRY_VERIFY(!wc.tray->last_message().isEmpty());
    server_.resume();
    QCOMPARE(wc.tray->last_message(),
             QString("Pip's morning injection is due at 07:30\nRecord it in Quillaby once it's given."));
    QVERIFY(wc.tray->shown());
    QVERIFY(!window.closes_to_tray());  // the message's icon keeps nothing running
    QVERIFY(server_.sent.isEmpty());
    // Its message clicked opens the slot's dialog.
    const auto seen = answer<InjectionDialog>(reject_dialog);
    emit wc.tray->message_clicked();
    QTRY_VERIFY(!seen->isEmpty());
    QVERIFY(seen->contains("Morning dose, Wednesday 10 June at 07:30."));
}

void TestRemindersDesktop::no_service_and_no_tray_comes_to_the_window()
{
    server_.stop();
    MainWindow window(testing::model());
    const testing::WindowControls wc(window);
    QVERIFY(!window.isVisible());
    QTRY_VERIFY(window.isVisible());
    server_.resume();
    QVERIFY2(wc.chip->toolTip().startsWith("Pip's morning injection is due at 07:30. Record it"),
             qPrintable(wc.chip->toolTip()));
    QVERIFY(wc.chip->toolTip().contains("Shown here because this desktop has neither a "
                                            "notification service nor a system tray"));
    // Recorded, the chip's tooltip is its own again.
    storage::save_injection({{"date", "2026-06-10"}, {"time", "07:31"}, {"slot", "morning"},
                             {"units", "4"}, {"outcome", "given"}, {"by", "Sam"}, {"note", ""}});
    window.refresh_time();
    QVERIFY(!wc.chip->toolTip().contains("Shown here"));
}

// A service that takes the Notify call and never answers it: after the
// timeout the reminder comes in the tray, once.
void TestRemindersDesktop::service_that_never_answers_is_timed_out_to_the_tray()
{
    Tray::set_available_for_tests(true);
    storage::set_setting(reminders::KEY_TRAY, "0");
    server_.answer = NotificationServer::Answer::Never;
    Notifier::set_timeout_for_tests(1500);
    MainWindow window(testing::model());
    const testing::WindowControls wc(window);
    QTRY_COMPARE(server_.sent.size(), 1);  // the call reached the service
    QVERIFY(wc.tray->last_message().isEmpty());  // and waits for its answer
    QTRY_VERIFY_WITH_TIMEOUT(!wc.tray->last_message().isEmpty(), 5000);
    QCOMPARE(wc.tray->last_message(),
             QString("Pip's morning injection is due at 07:30\nRecord it in Quillaby once it's given."));
    QTest::qWait(200);
    QCOMPARE(server_.sent.size(), 1);
    QCOMPARE(wc.reminder_clock->next()->at, at("07:45"));  // the repeats go on as usual
}

// A service that ends while the call waits: the reminder comes in the tray
// at once, long before a timeout would say so.
void TestRemindersDesktop::service_that_ends_mid_call_falls_back_at_once()
{
    Tray::set_available_for_tests(true);
    storage::set_setting(reminders::KEY_TRAY, "0");
    server_.answer = NotificationServer::Answer::Dies;
    Notifier::set_timeout_for_tests(60000);
    QElapsedTimer waited;
    waited.start();
    MainWindow window(testing::model());
    const testing::WindowControls wc(window);
    QTRY_VERIFY_WITH_TIMEOUT(!wc.tray->last_message().isEmpty(), 10000);
    QVERIFY2(waited.elapsed() < 10000, qPrintable(QString::number(waited.elapsed())));
    QVERIFY(!server_.running());
    QCOMPARE(server_.sent.size(), 1);
    QVERIFY(wc.tray->last_message().startsWith("Pip's morning injection is due at 07:30"));
    // The service back: the next reminder goes to it again.
    QVERIFY(server_.start());
    server_.answer = NotificationServer::Answer::At_once;
    wc.tray->forget_last_message();
    present::pin(at("07:45"));
    wc.reminder_timer->start(0);
    QTRY_COMPARE(server_.sent.size(), 2);
    QTest::qWait(100);
    QVERIFY(wc.tray->last_message().isEmpty());
}

// No system bus at all: the window opens and the reminders come at their
// times, by the program's own timers.
void TestRemindersDesktop::no_system_bus()
{
    QVERIFY(!QDBusConnection::systemBus().isConnected());
    present::pin(at("06:00"));
    MainWindow window(testing::model());
    const testing::WindowControls wc(window);
    QTest::qWait(2300);  // past the moment it looks for logind on the system bus
    QVERIFY(wc.reminder_clock->next());
    QCOMPARE(wc.reminder_clock->next()->at, at("07:30"));
    present::pin(at("07:30"));
    wc.reminder_timer->start(0);  // the timer set for 07:30 fires
    QTRY_COMPARE(server_.sent.size(), 1);
    QCOMPARE(server_.sent[0].summary, QString("Pip's morning injection is due at 07:30"));
}

// The wall clock set back an hour and then on a day while a reminder is
// armed (the clock pinned, the steady clock running on): at each jump the
// window's minute tick sees it and the reminder is set for the right moment
// again: none comes twice, none is missed, and the guard against a second
// dose still stops one.
void TestRemindersDesktop::wall_clock_jumps_back_and_forward()
{
    // A minute passes on the steady clock between one setting of the wall
    // clock and the next.
    qint64 steady = 5'000'000;
    const auto set_clock = [&](const QDateTime& wall) {
        steady += 60'000;
        clock_watch::pin_steady(steady);
        present::pin(wall);
    };
    set_clock(at("07:00"));
    MainWindow window(testing::model());
    const testing::WindowControls wc(window);
    ReminderClock* clock = wc.reminder_clock;
    QCOMPARE(clock->next()->at, at("07:30"));

    // Back an hour before it is due: still due at 07:30, nothing shown now.
    set_clock(at("06:00"));
    clock->tick();
    QCOMPARE(clock->next()->at, at("07:30"));
    const int left = wc.reminder_timer->remainingTime();
    QVERIFY2(left > 89 * 60000 && left <= 90 * 60000, qPrintable(QString::number(left)));
    // Its moment comes: shown once.
    set_clock(at("07:30"));
    clock->tick();
    QTRY_COMPARE(server_.sent.size(), 1);
    QCOMPARE(server_.sent[0].summary, QString("Pip's morning injection is due at 07:30"));
    // Back an hour after it was shown: not shown again, and not repeated
    // until a quarter of an hour after it was.
    set_clock(at("06:30"));
    clock->tick();
    QTest::qWait(200);
    QCOMPARE(server_.sent.size(), 1);
    QCOMPARE(clock->next()->at, at("07:45"));

    // Given at 07:31 by the clock of then; an hour back, a second dose of
    // that morning, or the evening's so soon after, is stopped.
    const storage::Record given{{"date", "2026-06-10"}, {"time", "07:31"}, {"slot", "morning"},
                                {"units", "4"}, {"outcome", "given"}, {"by", "Sam"}, {"note", ""}};
    storage::save_injection(given);
    clock->rearm();
    QCOMPARE(clock->next()->at, at("19:30"));
    const injections::Log log(pip(), storage::load_injections());
    const QList<injections::DaySlot> doses{{QDate(2026, 6, 10), injections::Slot::Morning, QTime(7, 30)},
                                           {QDate(2026, 6, 10), injections::Slot::Evening, QTime(19, 30)}};
    for (const injections::DaySlot& slot : doses)
        QVERIFY(injections::second_dose(pip(), log, slot, injections::Outcome::Given, present::now(),
                                        std::nullopt));

    // On a day, past the next morning's time: that morning's reminder comes
    // once, at once, not one for every repeat or slot in between.
    const QDateTime next_day(QDate(2026, 6, 11), QTime(7, 40));
    set_clock(next_day);
    clock->tick();
    QTRY_COMPARE(server_.sent.size(), 2);
    QVERIFY2(server_.sent[1].summary.startsWith("Pip's morning injection"),
             qPrintable(server_.sent[1].summary));
    QTest::qWait(200);
    QCOMPARE(server_.sent.size(), 2);
    QCOMPARE(clock->next()->at, next_day.addSecs(15 * 60));
    // And the guard isn't fooled: that morning's dose, given a minute ago by
    // the steady clock, stops a dose "next morning", and says why.
    const auto earlier = injections::second_dose(pip(), log, {QDate(2026, 6, 11), injections::Slot::Morning,
                                                              QTime(7, 30)},
                                                 injections::Outcome::Given, present::now(), std::nullopt);
    QVERIFY(earlier);
    QCOMPARE(earlier->time, QTime(7, 31));
    const QString warning = injections::second_dose_warning(*earlier, next_day.date());
    QVERIFY2(warning.contains("The computer's clock has been set forward 1 day since then: that dose "
                              "was given 1 minute ago."),
             qPrintable(warning));
}

void TestRemindersDesktop::wake_from_sleep_shows_an_overdue_reminder_once()
{
    present::pin(at("06:00"));
    MainWindow window(testing::model());
    const testing::WindowControls wc(window);
    QCOMPARE(wc.reminder_clock->next()->at, at("07:30"));
    // Asleep from 06:00 to 10:40: the steady clock stood still, the wall
    // clock didn't. On waking one reminder comes, not one per missed repeat.
    present::pin(at("10:40"));
    wc.reminder_clock->woke();
    QTRY_COMPARE(server_.sent.size(), 1);
    QCOMPARE(server_.sent[0].summary, QString("Pip's morning injection was due at 07:30"));
    QTest::qWait(200);
    QCOMPARE(server_.sent.size(), 1);
    QCOMPARE(wc.reminder_clock->next()->at, at("10:55"));
}

void TestRemindersDesktop::closing_leaves_it_in_the_tray_and_says_so_once()
{
    Tray::set_available_for_tests(true);
    storage::set_setting(reminders::KEY_ON, "0");
    MainWindow window(testing::model());
    const testing::WindowControls wc(window);
    window.show();
    QVERIFY(wc.tray->shown());
    QVERIFY(wc.timer->isActive());
    window.close();
    QVERIFY(!window.isVisible());
    QVERIFY(!wc.timer->isActive());  // no minute's tick in the tray
    QVERIFY(wc.tray->last_message().startsWith("Quillaby is still running\n"));
    QCOMPARE(storage::get_setting(reminders::KEY_TRAY_TOLD), std::optional<QString>("1"));
    wc.tray->forget_last_message();
    wc.open_action->trigger();
    QVERIFY(window.isVisible());
    QVERIFY(wc.timer->isActive());
    window.close();
    QVERIFY(!window.isVisible());
    QVERIFY(wc.tray->last_message().isEmpty());  // said once only
    // Quit ends it, tray or not, and so does the system ending it (a
    // logout's SIGTERM), even with unsaved profile edits.
    window.show();
    wc.quit_action->trigger();
    QVERIFY(!window.isVisible());
    MainWindow other(testing::model());
    other.show();
    other.page(1);
    ProfilePage* other_profile = testing::WindowControls(other).profile_page();
    testing::ProfileControls(other_profile).name->setText("Edited, not saved");
    QVERIFY(other_profile->has_unsaved_changes());
    other.end_now();
    QVERIFY(!other.isVisible());
    QVERIFY(ui::shown().isEmpty());  // nothing asked
    // With the tray setting off, closing ends the program.
    storage::set_setting(reminders::KEY_TRAY, "0");
    window.apply_settings();
    QVERIFY(!wc.tray->shown());
    QVERIFY(!window.closes_to_tray());
}

// Without a tray, closing the window says the reminders stop, and keeps it
// open, minimised, unless the owner closes it even so; with the reminders
// off, or a tray to keep running in, nothing is asked.
// Started at login with a tray, the window stays hidden and its chip still;
// opened from the tray, the chip turns with the minute again.
void TestRemindersDesktop::started_at_login_waits_in_the_tray_without_the_minute_tick()
{
    Tray::set_available_for_tests(true);
    storage::set_setting(reminders::KEY_ON, "0");
    MainWindow window(testing::model());
    const testing::WindowControls wc(window);
    QVERIFY(window.closes_to_tray());
    window.wait_in_tray();
    QVERIFY(!window.isVisible());
    QVERIFY(!wc.timer->isActive());
    QVERIFY(wc.heartbeat_timer->isActive());  // the other computers still hear of it
    wc.open_action->trigger();
    QVERIFY(window.isVisible());
    QVERIFY(wc.timer->isActive());
}

void TestRemindersDesktop::closing_without_a_tray_says_reminders_stop_data()
{
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("reminders");
    QTest::addColumn<bool>("close_anyway");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::newRow("no tray: minimised instead") << false << true << false << true << false;
    QTest::newRow("no tray: closed even so") << false << true << true << true << true;
    QTest::newRow("no tray, reminders off") << false << false << false << false << true;
    QTest::newRow("a tray") << true << true << false << false << false;
}

void TestRemindersDesktop::closing_without_a_tray_says_reminders_stop()
{
    QFETCH(bool, tray);
    QFETCH(bool, reminders);
    QFETCH(bool, close_anyway);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    Tray::set_available_for_tests(tray);
    storage::set_setting(reminders::KEY_ON, reminders ? "1" : "0");
    MainWindow window(testing::model());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ui::shown().clear();
    ui::queue_answer(close_anyway);
    QCOMPARE(window.close(), closed);
    QCOMPARE(!ui::shown().isEmpty(), asked);
    if (asked) {
        QCOMPARE(ui::shown()[0].kind, "question");
        QCOMPARE(ui::shown()[0].title, "Reminders stop when Quillaby is closed");
        QVERIFY(ui::shown()[0].text.contains("the injection reminders stop"));
    }
    if (asked && !closed)
        QTRY_VERIFY(window.isMinimized());
    // In the tray it keeps running hidden; otherwise it is open or gone.
    QCOMPARE(window.isVisible(), !closed && !tray);
    // Quit from the program's own menu asks nothing more.
    ui::shown().clear();
    window.quit();
    QVERIFY(ui::shown().isEmpty());
}

void TestRemindersDesktop::tray_menu()
{
    Tray::set_available_for_tests(true);
    MainWindow window(testing::model());
    const testing::WindowControls wc(window);
    QStringList texts;
    for (QAction* a : wc.tray_menu->actions())
        if (!a->isSeparator())
            texts.append(a->text());
    QCOMPARE(texts, (QStringList{"Open Quillaby", QString::fromUtf8("Record injection…"),
                                 "Emergency steps", "Quit"}));
    window.refresh_time();
    QCOMPARE(wc.tray_icon->toolTip(), wc.chip->text());
    // Hovered after the clock moved on, it says what the chip would.
    present::pin(at("07:50"));
    QHelpEvent hover(QEvent::ToolTip, QPoint(), QPoint());
    QCoreApplication::sendEvent(wc.tray_icon, &hover);
    QCOMPARE(wc.tray_icon->toolTip(), QString::fromUtf8("Morning dose not recorded  ·  20m late"));
    testing::save_png(wc.tray_menu, "tray_menu");

    const auto record = answer<InjectionDialog>(reject_dialog);
    wc.record_action->trigger();
    QTRY_VERIFY(!record->isEmpty());
    QVERIFY(record->contains("Morning dose, Wednesday 10 June at 07:30."));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    const auto emergency = answer<EmergencyDialog>(reject_dialog);
    wc.emergency_action->trigger();  // runs the card's own loop
    QVERIFY(!emergency->isEmpty());
    QVERIFY(window.isVisible());
}

void TestRemindersDesktop::reminders_card_takes_effect_at_once()
{
    present::pin(at("06:00"));
    MainWindow window(testing::model());
    const testing::WindowControls wc(window);
    wc.nav->setCurrentRow(3);  // Insulin & doses
    auto* page = qobject_cast<InsulinDosesPage*>(wc.stack->currentWidget());
    const testing::InsulinControls c(page);
    QVERIFY(page);
    QVERIFY(c.remind_on->isChecked());
    QCOMPARE(c.lead->currentText(), QString("0"));
    QVERIFY(c.reminder_hint->text().contains("07:30 and 19:30"));
    // This test's desktop shows no tray, and the card says so.
    QCOMPARE(c.reminder_hint->text().contains("This desktop shows no tray"),
             !QSystemTrayIcon::isSystemTrayAvailable());
    window.resize(1180, 900);
    testing::save_png(page, "reminders_card");
    QCOMPARE(wc.reminder_clock->next()->at, at("07:30"));

    c.lead->setCurrentIndex(2);
    QCOMPARE(storage::get_setting(reminders::KEY_LEAD), std::optional<QString>("10"));
    QCOMPARE(wc.reminder_clock->next()->at, at("07:20"));
    c.remind_on->click();
    QCOMPARE(storage::get_setting(reminders::KEY_ON), std::optional<QString>("0"));
    QVERIFY(!wc.reminder_clock->next());
    QVERIFY(!wc.reminder_timer->isActive());
    QVERIFY(!c.lead->isEnabled());
    c.remind_on->click();
    c.repeat->click();
    QCOMPARE(storage::get_setting(reminders::KEY_REPEAT), std::optional<QString>("0"));
    Tray::set_available_for_tests(true);
    c.in_tray->click();
    QCOMPARE(storage::get_setting(reminders::KEY_TRAY), std::optional<QString>("0"));
    QVERIFY(!wc.tray->shown());
    c.in_tray->click();
    QVERIFY(wc.tray->shown());

    // Read back as stored when the page is shown again.
    wc.nav->setCurrentRow(0);
    wc.nav->setCurrentRow(3);
    QCOMPARE(c.lead->currentText(), QString("10"));
    QVERIFY(!c.repeat->isChecked());
    QVERIFY(c.remind_on->isChecked());
}

void TestRemindersDesktop::start_at_login_entry()
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString entry = config.filePath("autostart/" QUILLABY_APP_ID ".desktop");
    {
        MainWindow window(testing::model());
        const testing::WindowControls wc(window);
        wc.nav->setCurrentRow(3);
        auto* page = qobject_cast<InsulinDosesPage*>(wc.stack->currentWidget());
        const testing::InsulinControls c(page);
        QVERIFY(page && !c.at_login->isChecked());
        c.at_login->click();
        QVERIFY(QFile::exists(entry));
        QCOMPARE(storage::get_setting(reminders::KEY_AUTOSTART), std::optional<QString>("1"));
        QFile f(entry);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY2(text.contains("\nExec=" + autostart::exec_argument(QCoreApplication::applicationFilePath())
                               + " --minimized\n"),
                 qPrintable(text));
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate (desktop-file-utils)");
        QProcess check;
        check.start(validator, {entry});
        QVERIFY(check.waitForFinished());
        QVERIFY2(check.exitCode() == 0 && check.readAllStandardOutput().trimmed().isEmpty(),
                 qPrintable(check.readAllStandardOutput()));
        c.at_login->click();
        QVERIFY(!QFile::exists(entry));
        QCOMPARE(storage::get_setting(reminders::KEY_AUTOSTART), std::optional<QString>("0"));
    }
    // A program in a folder with blanks, quotes, a dollar and a percent is
    // still one argument, and the entry stays valid.
    const QString odd = "/opt/My \"dog\" $HOME 100%/quillaby";
    autostart::set_enabled(true, odd, QUILLABY_APP_ID);
    QFile f(entry);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(f.readAll())
                .contains(R"(Exec="/opt/My \\"dog\\" \\$HOME 100%%/quillaby" --minimized)"));
    QProcess check;
    check.start(QStandardPaths::findExecutable("desktop-file-validate"), {entry});
    QVERIFY(check.waitForFinished());
    QCOMPARE(check.exitCode(), 0);
    autostart::set_enabled(false, odd, QUILLABY_APP_ID);
    QVERIFY(!QFile::exists(entry));
    qunsetenv("XDG_CONFIG_HOME");
}

// Written out because the clock format has to be set before the application exists. The test
// object is made after the application, so it and its server are destroyed first.
int main(int argc, char** argv)
{
    testing::use_uk_clock();
    QApplication app(argc, argv);
    // The tests close and hide windows all the time; by default the last one closed would ask the
    // application to quit in the middle of the run.
    app.setQuitOnLastWindowClosed(false);
    TestRemindersDesktop t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_reminders_desktop.moc"
