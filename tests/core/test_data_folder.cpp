// SPDX-License-Identifier: GPL-3.0-or-later
// Where the records live: a `data` folder beside the executable when there is
// one or one can be made there, otherwise the per-user folder.

#include "core/storage.h"
#include "testing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class TestDataFolder : public QObject {
    Q_OBJECT
private slots:
    void pick_data();
    void pick();
    void never_made_under_usr();
    void system_folder_data();
    void system_folder();
};

void TestDataFolder::pick_data()
{
    QTest::addColumn<QString>("beside");       // what is beside the executable: "", "folder", "file"
    QTest::addColumn<bool>("read_only");       // the data folder (and its parent) read-only
    QTest::addColumn<bool>("per_user_known");  // the system names a per-user folder
    QTest::addColumn<QString>("expected");     // "beside" or "per-user"
    QTest::addColumn<bool>("theirs");          // the data folder belongs to another user

    QTest::newRow("nothing yet: made beside") << "" << false << true << "beside" << false;
    QTest::newRow("an existing folder wins") << "folder" << false << true << "beside" << false;
    QTest::newRow("an existing read-only folder still wins") << "folder" << true << true << "beside" << false;
    QTest::newRow("a file named data can't hold records") << "file" << false << true << "per-user" << false;
    QTest::newRow("no per-user folder known: beside") << "" << false << false << "beside" << false;
    QTest::newRow("nowhere to go: beside, so saves name it") << "file" << false << false << "beside" << false;
    // Another user's portable copy: their records are neither read nor written.
    QTest::newRow("another user's folder: per-user") << "folder" << false << true << "per-user" << true;
    QTest::newRow("another user's, no per-user folder: beside, so saves name it")
        << "folder" << false << false << "beside" << true;
}

void TestDataFolder::pick()
{
    QFETCH(QString, beside);
    QFETCH(bool, read_only);
    QFETCH(bool, per_user_known);
    QFETCH(QString, expected);
    QFETCH(bool, theirs);
    if (theirs && ::geteuid() != 0)
        QSKIP("giving a folder to another user needs root");

    QTemporaryDir root;
    const QString exe = root.filePath("bin");
    const QString per_user = root.filePath("home/.local/share/quillaby");
    QVERIFY(QDir().mkpath(exe));
    const QString data = QDir(exe).filePath("data");
    if (beside == "folder") {
        QVERIFY(QDir().mkpath(data));
        QFile keep(QDir(data).filePath(storage::WEIGHT_FILE));
        QVERIFY(keep.open(QIODevice::WriteOnly));
    } else if (beside == "file") {
        QFile f(data);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    if (theirs) {
        QCOMPARE(::chown(QFile::encodeName(data).constData(), 65534, 65534), 0);
        QVERIFY(storage::_someone_elses(data));
    }
    QVERIFY(!storage::_someone_elses(exe));
    const auto ro = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    if (read_only) {
        QFile::setPermissions(data, ro);
        QFile::setPermissions(exe, ro);
    }

    const QString picked = storage::_pick_data_dir(exe, per_user_known ? per_user : QString());

    QFile::setPermissions(exe, ro | QFileDevice::WriteOwner);
    QFile::setPermissions(data, ro | QFileDevice::WriteOwner);
    QCOMPARE(picked, expected == "beside" ? data : per_user);
    QVERIFY(QFileInfo(picked).isDir() || beside == "file");
    // The folder not chosen is never made.
    if (expected == "beside")
        QVERIFY(!QFileInfo::exists(per_user));
    else
        QVERIFY(!QFileInfo(data).isDir() || theirs);
}

// An installed copy run by root could write /usr/bin, but must not put the
// owner's records there.
void TestDataFolder::never_made_under_usr()
{
    const QString system = QStringLiteral("/usr/share");
    if (!QFileInfo(system).isDir() || QFileInfo::exists(system + "/data"))
        QSKIP("needs /usr/share without a data folder");
    QTemporaryDir root;
    const QString link = root.filePath("bin");
    QVERIFY(QFile::link(system, link));
    const QString per_user = root.filePath("per-user");

    const QString picked = storage::_pick_data_dir(link, per_user);

    const bool made = QFileInfo(system + "/data").isDir();
    if (made)
        QDir().rmdir(system + "/data");
    QVERIFY2(!made, "made a data folder under /usr");
    QCOMPARE(picked, per_user);
    QVERIFY(QFileInfo(per_user).isDir());
}

void TestDataFolder::system_folder_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<bool>("system");
    QTest::newRow("/usr/bin") << "/usr/bin" << true;
    QTest::newRow("/usr/local/bin") << "/usr/local/bin" << true;
    QTest::newRow("/usr itself") << "/usr" << true;
    QTest::newRow("/bin") << "/bin" << true;
    QTest::newRow("a look-alike beside /usr") << "/usrlocal/bin" << false;
    QTest::newRow("a usr folder in a portable copy") << "/home/owner/quillaby/usr/bin" << false;
    QTest::newRow("/opt") << "/opt/quillaby/bin" << false;
    QTest::newRow("dot-dot out of /usr") << "/usr/../home/owner/bin" << false;
}

void TestDataFolder::system_folder()
{
    QFETCH(QString, dir);
    QFETCH(bool, system);
    QCOMPARE(storage::_system_folder(dir), system);
}

QTEST_MAIN(TestDataFolder)
#include "test_data_folder.moc"
