// SPDX-License-Identifier: GPL-3.0-or-later
// One running copy per data folder, with the built program itself: a second
// start on the same records asks the first to show its window and ends with
// 0, without touching the records; a start on other records runs alongside.

#include "app/single_copy.h"
#include "core/storage.h"
#include "core/storage/file_set.h"
#include "gui_testing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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
};

void start(QProcess& p, const Copy& copy, const QStringList& args = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUILLABY_TEST_HAND_OVER", "1");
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
    QVERIFY(before.contains(storage::LOCK_FILE));

    QProcess second;
    start(second, copy);
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(files(copy.data()), before);  // the records and the lock untouched

    QTRY_VERIFY_WITH_TIMEOUT(first.canReadLine(), 10000);
    QCOMPARE(first.readLine().trimmed(), QByteArray("raised visible=1 active=1"));

    // The first ends on SIGTERM as on Quit, and lets the folder go.
    first.terminate();
    QVERIFY(first.waitForFinished(10000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(QDir(copy.data()).filePath(storage::LOCK_FILE)));
}

QTEST_GUILESS_MAIN(TestSingleCopy)
#include "test_single_copy.moc"
