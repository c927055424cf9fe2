// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace storage {

namespace {

QString& test_app_dir()
{
    static QString dir;
    return dir;
}

// This computer's own folder of a shared data folder, once chosen; empty
// while the record files are those of the data folder itself.
QString& own_records_dir()
{
    static QString dir;
    return dir;
}

} // namespace

void set_app_dir_for_tests(const QString& dir)
{
    test_app_dir() = dir;
    own_records_dir().clear();
}

QString _app_dir_for_tests()
{
    return test_app_dir();
}

QString records_dir()
{
    return own_records_dir().isEmpty() ? data_dir() : own_records_dir();
}

void _use_records_dir(const QString& dir)
{
    own_records_dir() = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
}

bool _shared_layout()
{
    return !own_records_dir().isEmpty();
}

QString window_place_file()
{
    const QString dir = !test_app_dir().isEmpty()
                            ? test_app_dir()
                            : QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(dir).filePath(QStringLiteral("window_place.txt"));
}

QString app_dir()
{
    if (!test_app_dir().isEmpty())
        return test_app_dir();
    return QCoreApplication::applicationDirPath();
}

bool _system_folder(const QString& dir)
{
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    const QString path = QDir::cleanPath(canonical.isEmpty() ? QDir(dir).absolutePath() : canonical);
    return path == QStringLiteral("/usr") || path.startsWith(QStringLiteral("/usr/"))
        || path == QStringLiteral("/bin") || path == QStringLiteral("/sbin");
}

bool _someone_elses(const QString& dir)
{
#ifdef Q_OS_UNIX
    const QFileInfo info(dir);
    return info.exists() && info.ownerId() != uint(::geteuid());
#else
    Q_UNUSED(dir);
    return false;
#endif
}

QString _pick_data_dir(const QString& exe_dir, const QString& per_user)
{
    const QString beside = QDir(exe_dir).filePath(QStringLiteral("data"));
    // Another user's portable copy, started by this user, keeps away from
    // that user's records: this user's own are in the per-user folder.
    const bool theirs = !per_user.isEmpty() && _someone_elses(beside);
    if (QFileInfo(beside).isDir() && !theirs)
        return beside;
    if (!theirs && !_system_folder(exe_dir) && QDir().mkpath(beside))
        return beside;
    // With no per-user folder to turn to, saves fail naming the folder beside
    // the program, rather than writing somewhere unexpected.
    if (per_user.isEmpty())
        return beside;
    QDir().mkpath(per_user);
    return per_user;
}

QString per_user_data_dir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString data_dir()
{
    if (!test_app_dir().isEmpty()) {
        const QString dir = QDir(test_app_dir()).filePath(QStringLiteral("data"));
        QDir().mkpath(dir);
        return dir;
    }
    return _pick_data_dir(app_dir(), per_user_data_dir());
}

QString data_path(const QString& filename)
{
    return QDir(records_dir()).filePath(filename);
}

} // namespace storage
