// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up on the data folder: one copy of the program at a time on one
// computer, while copies on the other computers sharing the folder (each
// locking its own folder in it) start beside it; a lock left by a crashed
// copy taken over, and the clean-up of what a crash left behind done only
// with the lock held.
//
// The copy that holds the folder is this test's own executable, re-run as a
// child that takes the folder as the program does and then waits; given
// settings of its own, it is another computer.

#include "app/dog_app.h"
#include "widgets/ui.h"
#include "core/storage/file_set.h"
#include "core/storage.h"
#include "core/sync/computer.h"
#include "core/sync/layout.h"
#include "gui_testing.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

namespace {

const char CHILD_ENV[] = "QUILLABY_LOCK_CHILD_DIR";
const char CHILD_SETTINGS_ENV[] = "QUILLABY_LOCK_CHILD_SETTINGS";

int run_child(int argc, char** argv)
{
    QApplication app(argc, argv);
    storage::set_app_dir_for_tests(qEnvironmentVariable(CHILD_ENV));
    // This computer's settings (those of the test's folder), or another's.
    const QString settings = qEnvironmentVariable(CHILD_SETTINGS_ENV);
    shared_care::set_settings_dir_for_tests(
        settings.isEmpty() ? QDir(qEnvironmentVariable(CHILD_ENV)).filePath("config") : settings);
    const auto lock = dog_app::take_data_folder();
    if (!lock)
        return 2;
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(30));
    return 3;
}

// Files a crash leaves behind, and files of the owner's that merely look alike.
const QStringList STRAY = {"weight_log.csv.1f2e3d4c5b6a7988.tmp", "app_settings.csv.0.tmp",
                           "pending_changes.journal.abc.tmp"};
const QStringList KEPT = {"notes.tmp", "weight_log.csv.old.tmp", "holiday.csv.12ab.tmp",
                          "weight_log.csv"};

} // namespace

class TestDataLock : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testing::setup_app(); }
    void second_start_is_refused_while_the_first_runs();
    void stale_lock_is_taken_over_data();
    void stale_lock_is_taken_over();
    void another_computers_lock_is_named_and_taken_over_when_asked();
    void computers_sharing_the_folder_start_beside_each_other();
    void start_killed_at_any_moment_never_locks_out();
    void another_computers_cut_off_change_is_left_to_it();
};

namespace {

// A lock this computer writes, as the program writes it.
QByteArray own_lock_bytes()
{
    QTemporaryDir tmp;
    QLockFile probe(tmp.filePath("probe.lock"));
    if (!probe.tryLock(0))
        return {};
    QFile f(tmp.filePath("probe.lock"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lock of a copy of the program still running on another computer: the
// same layout with that computer's name on its third line.
QByteArray other_computer_lock(const QByteArray& host)
{
    QList<QByteArray> lines = own_lock_bytes().split('\n');
    if (lines.size() < 3)
        return {};
    lines[2] = host;
    return lines.join('\n');
}

// The lock of this computer's copies: in its own folder in the data folder.
QString own_lock(const testing::AppDir& dir)
{
    return QDir(dog_app::lock_folder(dir.data_dir())).filePath(storage::LOCK_FILE);
}

void write_file(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Starts this test as a child copy of the program on `dir`'s data folder,
// with `settings` as its settings folder (empty: this computer's), and
// waits until it holds its lock.
void start_child(QProcess& child, const testing::AppDir& dir, const QString& settings = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(CHILD_ENV), dir.path());
    if (!settings.isEmpty())
        env.insert(QString::fromLatin1(CHILD_SETTINGS_ENV), settings);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForStarted(5000));
    QVERIFY(child.waitForReadyRead(10000));
    QCOMPARE(child.readAllStandardOutput(), QByteArray("locked\n"));
}

} // namespace

// A kill or a power cut while a start wrote its lock leaves it empty or
// torn: such a lock is no copy's, and the next start takes the folder.
void TestDataLock::stale_lock_is_taken_over_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut off in its first line") << QByteArray("12");
    QTest::newRow("not a lock") << QByteArray("\xff\xfe\x00garbage\n\n");
}

void TestDataLock::stale_lock_is_taken_over()
{
    QFETCH(QByteArray, bytes);
    testing::AppDir dir;
    write_file(own_lock(dir), bytes);
    ui::shown().clear();
    {
        const auto lock = dog_app::take_data_folder();
        QVERIFY(lock);
        QCOMPARE(lock->result(), storage::FolderLock::Result::Locked);
        QVERIFY(ui::shown().isEmpty());
        qint64 pid = 0;
        QString host, app;
        QVERIFY(QLockFile(own_lock(dir)).getLockInfo(&pid, &host, &app));
        QCOMPARE(pid, QCoreApplication::applicationPid());
    }
    QVERIFY(!QFileInfo::exists(own_lock(dir)));
}

void TestDataLock::another_computers_lock_is_named_and_taken_over_when_asked()
{
    testing::AppDir dir;
    // A computer whose settings were copied from this one: the same id,
    // so its lock is in this computer's folder.
    const QByteArray theirs = other_computer_lock("rescue-laptop");
    QVERIFY(!theirs.isEmpty());
    write_file(own_lock(dir), theirs);
    const QStringList before = dir.entries();

    // Declined: the records open for reading only, and nothing is touched.
    ui::shown().clear();
    {
        const auto read_only = dog_app::take_data_folder();
        QVERIFY(read_only);
        QCOMPARE(read_only->result(), storage::FolderLock::Result::HeldOnAnotherComputer);
        QVERIFY_THROWS_EXCEPTION(storage::StorageError, storage::set_setting("target_low", "4.0"));
    }
    storage::_refuse_saves_in(QString(), QString());
    QCOMPARE(ui::shown().size(), 1);
    const ui::Shown asked = ui::shown().first();
    QCOMPARE(asked.kind, QStringLiteral("question"));
    QVERIFY2(asked.text.contains("“rescue-laptop”"), qPrintable(asked.text));
    const QDateTime at = QFileInfo(own_lock(dir)).lastModified();
    QVERIFY2(asked.text.contains(at.time().toString("HH:mm")), qPrintable(asked.text));
    QVERIFY2(asked.text.contains("lose the changes"), qPrintable(asked.text));
    // How to part the two: the id file named, for the owner to remove.
    QVERIFY2(asked.text.contains("settings folder was copied")
                 && asked.text.contains(QDir::toNativeSeparators(shared_care::computer_id_file())),
             qPrintable(asked.text));
    QVERIFY(!asked.text.contains("on this computer, with the same records"));
    QCOMPARE(read_file(own_lock(dir)), theirs);
    QCOMPARE(dir.entries(), before);

    // Taken over: the lock is this computer's now.
    ui::shown().clear();
    ui::queue_answer(true);
    {
        const auto lock = dog_app::take_data_folder();
        QVERIFY(lock);
        QCOMPARE(lock->result(), storage::FolderLock::Result::Locked);
        qint64 pid = 0;
        QString host, app;
        QLockFile reader(own_lock(dir));
        QVERIFY(reader.getLockInfo(&pid, &host, &app));
        QCOMPARE(pid, QCoreApplication::applicationPid());
        QCOMPARE(host, QSysInfo::machineHostName());
    }
    QVERIFY(!QFileInfo::exists(own_lock(dir)));
}

// Two computers sharing the folder each lock their own folder in it: a copy
// running on one, or the lock another computer left, stops no start here.
void TestDataLock::computers_sharing_the_folder_start_beside_each_other()
{
    testing::AppDir dir;
    QTemporaryDir other_settings;
    QProcess other;
    start_child(other, dir, other_settings.path());
    // And a third computer's lock, taken on another machine.
    const QString third = QDir(shared_care::computer_folder(dir.data_dir(), "00112233445566ff"))
                              .filePath(storage::LOCK_FILE);
    write_file(third, other_computer_lock("kitchen-pc"));
    ui::shown().clear();
    {
        const auto lock = dog_app::take_data_folder();
        QVERIFY(lock);
        QCOMPARE(lock->result(), storage::FolderLock::Result::Locked);
        QVERIFY(ui::shown().isEmpty());
        QVERIFY(QFileInfo::exists(own_lock(dir)));
        // Each computer its own folder, its own lock.
        QCOMPARE(shared_care::computers_in(dir.data_dir()).size(), 3);
    }
    QVERIFY(QFileInfo::exists(third));
    other.kill();
    QVERIFY(other.waitForFinished(5000));
}

void TestDataLock::second_start_is_refused_while_the_first_runs()
{
    testing::AppDir dir;
    for (const QString& name : STRAY + KEPT)
        dir.write(name, "x");
    const QStringList all = dir.entries();

    QProcess first;  // a copy on this computer
    start_child(first, dir);
    // The first copy cleared its own temporary files and nothing else.
    QStringList left = all;
    for (const QString& name : STRAY)
        left.removeAll(name);
    // The weigh-ins went into this computer's own folder, the old file
    // kept beside it.
    left.removeAll(storage::WEIGHT_FILE);
    left.sort();
    QCOMPARE(dir.entries().join(" "), left.join(" "));
    QVERIFY(QFileInfo::exists(own_lock(dir)));

    // A second start while the first runs: told, and nothing touched.
    for (const QString& name : STRAY)
        dir.write(name, "x");
    const QStringList before = dir.entries();
    ui::shown().clear();
    QVERIFY(!dog_app::take_data_folder());
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown().first().kind, QStringLiteral("warn"));
    QCOMPARE(ui::shown().first().title, QStringLiteral("Quillaby is already open"));
    QCOMPARE(ui::shown().first().text, dog_app::ALREADY_OPEN);
    QCOMPARE(dir.entries(), before);
    // A first copy that answers the hand-over (its window shown) ends the
    // second start without a word; one that doesn't answer is told of.
    ui::shown().clear();
    int asked = 0;
    QVERIFY(!dog_app::take_data_folder([&] { return ++asked > 0; }));
    QCOMPARE(asked, 1);
    QVERIFY(ui::shown().isEmpty());
    QVERIFY(!dog_app::take_data_folder([] { return false; }));
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown().first().text, dog_app::ALREADY_OPEN);
    QCOMPARE(dir.entries(), before);

    // The first copy crashes: its lock is stale, and the next start takes over.
    first.kill();
    QVERIFY(first.waitForFinished(5000));
    ui::shown().clear();
    {
        const auto lock = dog_app::take_data_folder();
        QVERIFY(lock);
        QCOMPARE(lock->result(), storage::FolderLock::Result::Locked);
        QVERIFY(ui::shown().isEmpty());
        QCOMPARE(dir.entries(), left);
    }
    // Closing the program lets the folder go.
    QVERIFY(!QFileInfo::exists(own_lock(dir)));
}

// Starts killed at random moments, some while writing the lock: whatever
// they leave, the next start takes the folder without a word.
void TestDataLock::start_killed_at_any_moment_never_locks_out()
{
    testing::AppDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(CHILD_ENV), dir.path());
    QRandomGenerator rng(20261221u);
    int killed_holding = 0;
    for (int round = 0; round < 24; ++round) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted(5000));
        QThread::usleep(rng.bounded(150000));
        child.kill();
        QVERIFY(child.waitForFinished(5000));
        if (QFileInfo::exists(own_lock(dir)))
            ++killed_holding;
        ui::shown().clear();
        const auto lock = dog_app::take_data_folder();
        QVERIFY2(lock, qPrintable(QStringLiteral("locked out after round %1").arg(round)));
        QCOMPARE(lock->result(), storage::FolderLock::Result::Locked);
        QVERIFY(ui::shown().isEmpty());
    }
    qInfo("%d of 24 kills left a lock behind", killed_holding);
    QVERIFY2(killed_holding > 0, "no kill landed while the lock was held");
}


void TestDataLock::another_computers_cut_off_change_is_left_to_it()
{
    // A change cut off on the other computer reached this one with its
    // journal and staged file: only that computer may finish it, over its
    // own files. This one finishes its own and opens its own folder.
    testing::AppDir dir;
    const QString other = shared_care::computer_folder(dir.data_dir(), "bbbbbbbbbbbbbbbb");
    QVERIFY(QDir().mkpath(other));
    const QMap<QString, QByteArray> theirs = {
        {storage::JOURNAL_FILE, "rename weight_log.csv.1f2e3d4c5b6a7988.tmp weight_log.csv\n"},
        {"weight_log.csv.1f2e3d4c5b6a7988.tmp", "date,weight_kg\r\n2027-01-04,19.0\r\n"},
        {storage::WEIGHT_FILE, "date,weight_kg,record_id,clock,computer\r\n"},
    };
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it)
        dir.write("computers/bbbbbbbbbbbbbbbb/" + it.key(), it.value());
    {
        const auto lock = dog_app::take_data_folder();
        QVERIFY(lock);
        QCOMPARE(lock->result(), storage::FolderLock::Result::Locked);
        QCOMPARE(storage::records_dir(),
                 shared_care::computer_folder(dir.data_dir(), shared_care::this_computer().id));
        QVERIFY(shared_care::this_computer().id != "bbbbbbbbbbbbbbbb");
    }
    QCOMPARE(QDir(other).entryList(QDir::Files).size(), theirs.size());
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it)
        QCOMPARE(dir.read("computers/bbbbbbbbbbbbbbbb/" + it.key()), it.value());
    QVERIFY(ui::shown().isEmpty());
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(CHILD_ENV))
        return run_child(argc, argv);
    QApplication app(argc, argv);
    TestDataLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_data_lock.moc"
