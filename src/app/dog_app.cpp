// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dog_app.h"

#include "app/install_check.h"
#include "app/main_window.h"
#include "app/single_copy.h"
#include "app/tray.h"
#include "core/autostart.h"
#include "core/reminders.h"
#include "content/about.h"
#include "core/dates.h"
#include "core/storage/file_set.h"
#include "core/records/model.h"
#include "core/storage.h"
#include "core/sync/computer.h"
#include "core/sync/layout.h"
#include "core/sync/shared_folder.h"
#include "core/sync/presence.h"
#include "render/fonts.h"
#include "widgets/ui.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace dog_app {


const QString ALREADY_OPEN = QStringLiteral(
    "Quillaby is already open on this computer, with the same records.\n\nPlease use the window "
    "that is open already: two copies saving the same records would lose each other's "
    "changes.");



QString other_computer_text(const storage::FolderLock& lock, const QString& dir)
{
    const QDateTime at = lock.taken_at();
    const QString since =
        at.isValid() ? QStringLiteral(" since %1 at %2")
                           .arg(dates::day_month_year(dates::iso(at.date())),
                                at.time().toString(QStringLiteral("HH:mm")))
                     : QString();
    return QStringLiteral(
               "Your records in “%1” are marked as open in Quillaby on another computer, "
               "“%2”%3, which Quillaby takes for this one. That happens when Quillaby's settings "
               "folder was copied from one computer to the other, or when this computer's name "
               "changed after Quillaby crashed or was not closed properly.\n\n"
               "If Quillaby is still open there, choose No: your records open here for reading "
               "only, and you can close it there and start it here again. Taking over while it "
               "is still open there would lose the changes one of the two copies saves. To let "
               "both computers have the records open at once, close Quillaby on this one and "
               "remove “%4”: it makes itself a new one at the next start.\n\n"
               "Take over the records on this computer?")
        .arg(QDir::toNativeSeparators(dir), lock.other_computer(), since,
             QDir::toNativeSeparators(shared_care::computer_id_file()));
}

QString lock_folder(const QString& data_dir, QString* own_id)
{
    QString id;
    try {
        id = shared_care::this_computer().id;
    } catch (const std::exception&) {
    }
    if (own_id)
        *own_id = id;
    if (id.isEmpty())
        return data_dir;
    const QString folder = shared_care::computer_folder(data_dir, id);
    QDir().mkpath(folder);  // one that can't be made fails to lock, and says so
    return folder;
}

QString read_only_text(const QString& reason, bool change_pending)
{
    QString text = QStringLiteral(
                       "Quillaby can't save your records, because %1.\n\nThey are open for "
                       "reading only: you can look at everything, print a report or save it to "
                       "another folder, and use the Emergency card, but nothing new can be "
                       "saved. Free some space on the disk (or make the folder writable), then "
                       "close Quillaby and start it again.")
                       .arg(reason);
    if (change_pending)
        text += QStringLiteral(
            "\n\nA change that was cut off last time is still waiting to be finished, so some "
            "records may show how they were before it. It will be finished when Quillaby starts "
            "with room to save.");
    return text;
}

// For reading only: this computer's own folder, once made, holds its records.
void read_own_folder(const QString& dir)
{
    try {
        const QString own = shared_care::computer_folder(dir, shared_care::this_computer().id);
        if (QFileInfo(own).isDir())
            storage::_use_records_dir(own);
    } catch (const storage::StorageError&) {
        // No id can be kept: the folder's own files are shown.
    }
}

// This computer's own folder of the data folder becomes the folder of the
// record files: a change of its own cut off last time is finished first
// (never another computer's), the old layout's files are moved in the first
// time, and what the other computers wrote is taken in.
void open_own_folder(const QString& dir)
{
    try {
        const shared_care::Computer me = shared_care::this_computer();
        const QString own = shared_care::computer_folder(dir, me.id);
        if (QFileInfo(own).isDir()) {
            storage::finish_pending_writes(own);
            storage::remove_stray_temp_files(own);
        }
        shared_care::open_shared_folder(dir, me.id);
    } catch (const storage::StorageError& e) {
        // Nothing is saved until this computer's folder is open: a save now
        // would go to the old layout's files beside the moved ones.
        storage::_refuse_saves_in(dir, QStringLiteral("this computer's own folder of the records couldn't be opened"));
        ui::warn(nullptr, QStringLiteral("Your records are open for reading only"),
                 QStringLiteral("Sorry, Quillaby couldn't open this computer's own folder of your "
                                "records, so nothing can be saved.\n\n")
                     + e.message());
    }
}

std::unique_ptr<storage::FolderLock> take_data_folder(const std::function<bool()>& hand_over)
{
    const QString dir = storage::data_dir();
    auto lock = std::make_unique<storage::FolderLock>(lock_folder(dir), dir);
    if (lock->result() == storage::FolderLock::Result::HeldOnAnotherComputer) {
        if (!ui::ask_yes_no(nullptr, QStringLiteral("Quillaby is in use on another computer"),
                            other_computer_text(*lock, dir))) {
            // The records still open, for reading only: the Emergency card
            // and everything on show, and nothing written beside that copy.
            storage::_refuse_saves_in(
                dir, QStringLiteral("they are open in Quillaby on another computer, “%1”")
                         .arg(lock->other_computer()));
            read_own_folder(dir);
            return lock;
        }
        if (!lock->take_over() && lock->result() != storage::FolderLock::Result::Failed) {
            ui::warn(nullptr, QStringLiteral("Quillaby is already open"), ALREADY_OPEN);
            return nullptr;
        }
    }
    switch (lock->result()) {
    case storage::FolderLock::Result::HeldOnAnotherComputer:
    case storage::FolderLock::Result::HeldElsewhere:
        // A copy that is still starting holds the folder before it listens.
        if (lock->result() == storage::FolderLock::Result::HeldElsewhere && hand_over && hand_over())
            return nullptr;
        ui::warn(nullptr, QStringLiteral("Quillaby is already open"), ALREADY_OPEN);
        return nullptr;
    case storage::FolderLock::Result::Failed:
        // A folder that can't be locked is shown for reading only: nothing
        // is finished or tidied up in it, and no save runs, so that a second
        // copy started on it can never write beside this one.
        storage::_refuse_saves_in(dir, lock->reason());
        read_own_folder(dir);
        ui::warn(nullptr, QStringLiteral("Your records are open for reading only"),
                 read_only_text(lock->reason(),
                                QFileInfo::exists(QDir(dir).filePath(storage::JOURNAL_FILE))
                                    || QFileInfo::exists(QDir(lock_folder(dir)).filePath(storage::JOURNAL_FILE))));
        return lock;
    case storage::FolderLock::Result::Locked:
        break;
    }
    try {
        storage::finish_pending_writes(dir);
    } catch (const storage::StorageError& e) {
        ui::warn(nullptr, QStringLiteral("Quillaby"),
                 QStringLiteral("Sorry, a change that was cut off last time couldn't be "
                                "finished.\n\n")
                     + e.message());
        return lock;   // the stray files stay for the journal's next try
    }
    storage::remove_stray_temp_files(dir);
    open_own_folder(dir);
    return lock;
}

void report_raise_for_tests(MainWindow& window)
{
    if (!qEnvironmentVariableIsSet(HAND_OVER_VARIABLE))
        return;
    // Says once the window is active, or after five seconds that it isn't.
    auto* waited = new QElapsedTimer;
    waited->start();
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, waited] {
        if (!window.isActiveWindow() && waited->elapsed() < 5000)
            return;
        std::printf("raised visible=%d active=%d\n", int(window.isVisible()), int(window.isActiveWindow()));
        std::fflush(stdout);
        poll->deleteLater();
        delete waited;
    });
    poll->start(20);
}

int main(int argc, char** argv)
{
    // --version answers without a window and without touching the records.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--version") == 0) {
            std::fputs(about::version_text().toUtf8().constData(), stdout);
            return 0;
        }
    // The per-user data folder of an installed copy is named after the
    // program, whatever its executable is called.
    QCoreApplication::setApplicationName(QStringLiteral("quillaby"));
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLABY_APP_ID));
    QApplication app(argc, argv);
    const bool minimized = QCoreApplication::arguments().contains(autostart::MINIMIZED);
    // A copy already running on these records shows its window instead, and
    // this one ends before it touches them.
    const QString copy_name = single_copy::server_name(storage::data_dir());
    if (single_copy::hand_over(copy_name))
        return 0;
    setup_application(app);
    bool handed_over = false;
    std::unique_ptr<storage::FolderLock> lock = take_data_folder([&] {
        for (int tries = 0; tries < 30 && !handed_over; ++tries) {
            handed_over = single_copy::hand_over(copy_name);
            if (!handed_over)
                QThread::msleep(100);
        }
        return handed_over;
    });
    if (!lock)
        return handed_over ? 0 : 1;
    // The other computers sharing the folder see this one open from now on;
    // a copy open for reading only says nothing (another copy may be
    // writing this computer's folder).
    if (lock->result() == storage::FolderLock::Result::Locked) {
        QString id;
        const QString folder = lock_folder(storage::data_dir(), &id);
        if (!id.isEmpty())
            shared_care::start_heartbeat(folder, shared_care::computer_name());
    }
    // Listening from now on: a second start in the moment it takes to build
    // the window is answered once the window is there.
    SingleCopyServer copy_server(copy_name);
    // The window closes to the tray, and a dialog opened from the tray must
    // not end the program when it closes: the window says when to quit.
    app.setQuitOnLastWindowClosed(false);
    try {
        // The records in memory, for the window, its pages and the reminders.
        records::Model model;
        MainWindow window(model);
        // A logout's SIGTERM, Ctrl+C or a closed terminal: the program ends
        // at once (Qt's own quit gives way to a window that closes to the
        // tray), and the folder is let go below.
        single_copy::quit_on_signals(&window, [&window] { window.end_now(); });
        QObject::connect(&copy_server, &SingleCopyServer::raise_requested, &window, [&window] {
            window.raise_window();
            report_raise_for_tests(window);
        });
        // Started at login it waits in the tray, where there is one.
        if (minimized && window.closes_to_tray())
            window.wait_in_tray();  // no chip to keep turning while nothing shows it
        else
            window.show();
        install_check::start(window);
        const int code = app.exec();
        shared_care::stop_heartbeat();  // "closed": a clean close
        lock.reset();  // the records are let go before anything else ends
        return code;
    } catch (const std::exception& e) {
        // The last net: handlers catch their own failures.
        ui::warn(nullptr, QStringLiteral("Quillaby"),
                 QStringLiteral("Sorry, something went wrong.\n\n") + QString::fromLocal8Bit(e.what()));
        return 1;
    }
}

} // namespace dog_app
