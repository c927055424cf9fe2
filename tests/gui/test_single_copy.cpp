// SPDX-License-Identifier: GPL-3.0-or-later
// One running copy per data folder, with the built program itself: a second
// start on the same records asks the first to show its window and ends with
// 0, without touching the records; a start on other records runs alongside.

#include "app/single_copy.h"
#include "core/storage.h"
#include "core/storage/file_set.h"
#include "core/sync/layout.h"
#include "core/sync/presence.h"
#include "gui_testing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// A portable copy of the program in its own folder, so its records are in
// <folder>/data.
struct Copy {
    QTemporaryDir dir;
    QString program;
    Copy()
    {
        program = dir.filePath("quillaby");
        QFile::copy(QStringLiteral(QUILLABY_PROGRAM), program);
        QDir(dir.path()).mkpath("data");
    }
    QString data() const { return dir.filePath("data"); }
    // Its per-user settings (this computer's id among them) are its own.
    QString config() const { return dir.filePath("config"); }
    // This computer's own folder in the records, once the copy has started.
    QString own() const
    {
        QFile id(config() + "/quillaby/computer_id.txt");
        if (!id.open(QIODevice::ReadOnly))
            return QString();
        return shared_care::computer_folder(data(), QString::fromUtf8(id.readAll().trimmed()));
    }
};

void start(QProcess& p, const Copy& copy, const QStringList& args = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUILLABY_TEST_HAND_OVER", "1");
    env.insert("XDG_CONFIG_HOME", copy.config());
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    p.setProcessEnvironment(env);
    p.start(copy.program, args);
}

// Waits until the copy on `data` listens for a second start.
bool listening(const QString& data)
{
    return QTest::qWaitFor(
        [&] {
            QLocalSocket probe;
            probe.connectToServer(single_copy::server_name(data));
            return probe.waitForConnected(100);
        },
        15000);
}

QMap<QString, QByteArray> files(const QString& dir)
{
    QMap<QString, QByteArray> out;
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile file(f.filePath());
        out.insert(f.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?"));
    }
    return out;
}

} // namespace

class TestSingleCopy : public QObject {
    Q_OBJECT
private slots:
    void names_differ_by_folder();
    void second_start_raises_the_first_and_ends();
    void another_users_start_keeps_to_its_own_records();
};

void TestSingleCopy::names_differ_by_folder()
{
    QTemporaryDir a, b;
    QCOMPARE(single_copy::server_name(a.path()), single_copy::server_name(a.path() + "/."));
    QVERIFY(single_copy::server_name(a.path()) != single_copy::server_name(b.path()));
    QVERIFY(!single_copy::hand_over(single_copy::server_name(a.path())));  // nobody there
}

void TestSingleCopy::second_start_raises_the_first_and_ends()
{
    Copy copy;
    QVERIFY(QFileInfo::exists(copy.program));
    QProcess first;
    start(first, copy, {"--minimized"});
    QVERIFY(first.waitForStarted());
    QVERIFY2(listening(copy.data()), first.readAllStandardError().constData());
    const QMap<QString, QByteArray> before = files(copy.data());
    const QMap<QString, QByteArray> own_before = files(copy.own());
    QVERIFY(own_before.contains(storage::LOCK_FILE));
    const auto open_beat = shared_care::heartbeat_from(own_before.value(shared_care::HEARTBEAT_FILE));
    QVERIFY(open_beat && open_beat->open);

    QProcess second;
    start(second, copy);
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(files(copy.data()), before);  // the records and the lock untouched
    QCOMPARE(files(copy.own()).value(storage::LOCK_FILE), own_before.value(storage::LOCK_FILE));

    QTRY_VERIFY_WITH_TIMEOUT(first.canReadLine(), 10000);
    QCOMPARE(first.readLine().trimmed(), QByteArray("raised visible=1 active=1"));

    // The first ends on SIGTERM as on Quit, and lets the folder go.
    first.terminate();
    QVERIFY(first.waitForFinished(10000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(QDir(copy.own()).filePath(storage::LOCK_FILE)));
    // It said so to the other computers sharing the folder as it closed.
    const auto closed = shared_care::heartbeat_from(files(copy.own()).value(shared_care::HEARTBEAT_FILE));
    QVERIFY(closed);
    QVERIFY(!closed->open);
    QVERIFY(closed->written >= open_beat->written);
}

// Another user of this computer starting the same portable copy while the
// first user's runs: no hand-over to the first user's window, and none of
// their records read or written; the second start keeps its own records in
// its own per-user folder.
void TestSingleCopy::another_users_start_keeps_to_its_own_records()
{
    if (::geteuid() != 0)
        QSKIP("starting the program as another user needs root");
    Copy copy;
    QVERIFY(QFile::setPermissions(copy.dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                       | QFileDevice::ExeOther));
    {
        QFile profile(QDir(copy.data()).filePath(storage::PROFILE_FILE));
        QVERIFY(profile.open(QIODevice::WriteOnly));
        profile.write("name,Fennick\r\n");
    }
    QProcess first;
    start(first, copy, {"--minimized"});
    QVERIFY(first.waitForStarted());
    QVERIFY2(listening(copy.data()), first.readAllStandardError().constData());
    const QMap<QString, QByteArray> before = files(copy.data());

    QTemporaryDir home;
    QCOMPARE(::chown(QFile::encodeName(home.path()).constData(), 65534, 65534), 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XDG_DATA_HOME",
                             "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        env.remove(name);
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUILLABY_TEST_HAND_OVER", "1");
    env.insert("QUILLABY_TEST_WEIGH_IN", "21.5");
    QProcess second;
    second.setProcessEnvironment(env);
    second.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--", copy.program});
    QVERIFY(second.waitForFinished(30000));
    const QByteArray said = second.readAllStandardError();
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QVERIFY2(second.exitCode() == 0, said.constData());
    const QString own = home.filePath(".local/share/quillaby");
    QCOMPARE(QString::fromUtf8(second.readAllStandardOutput().trimmed()), own);
    QVERIFY(QFileInfo::exists(testing::record_file(own, storage::WEIGHT_FILE)));
    QFile theirs(testing::record_file(own, storage::PROFILE_FILE));
    QVERIFY(!theirs.open(QIODevice::ReadOnly) || !theirs.readAll().contains("Fennick"));
    QCOMPARE(files(copy.data()), before);

    // The first copy was never asked to show its window.
    QTest::qWait(500);
    QVERIFY2(!first.canReadLine(), first.readLine().constData());
    first.terminate();
    QVERIFY(first.waitForFinished(10000));
    QCOMPARE(first.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestSingleCopy)
#include "test_single_copy.moc"
