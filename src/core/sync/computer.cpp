// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/computer.h"

#include "core/storage/data_folder.h"

#include "core/storage/atomic_file.h"
#include "core/storage/records.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>

namespace shared_care {

namespace {

constexpr int ID_DIGITS = 16;

QString& test_settings_dir()
{
    static QString dir;
    return dir;
}

// The id kept in `path`, or nothing when the file is missing or holds no id.
QString kept_id(const QString& path)
{
    const std::optional<QString> text = storage::_read_text(path);
    const QString id = text ? text->trimmed() : QString();
    return is_computer_id(id) ? id : QString();
}

} // namespace

QString new_id()
{
    return QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), ID_DIGITS, 16,
                                    QLatin1Char('0'));
}

bool is_computer_id(const QString& text)
{
    return text.size() == ID_DIGITS
        && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                   || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
           });
}

QString settings_dir()
{
    if (!test_settings_dir().isEmpty())
        return test_settings_dir();
    // A test's folder of its own stands in for this computer's settings too.
    if (const QString test_app = storage::_app_dir_for_tests(); !test_app.isEmpty())
        return QDir(test_app).filePath(QStringLiteral("settings"));
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

void set_settings_dir_for_tests(const QString& dir)
{
    test_settings_dir() = dir;
}

QString computer_id_file()
{
    return QDir(settings_dir()).filePath(QStringLiteral("computer_id.txt"));
}

Computer this_computer()
{
    const QString path = computer_id_file();
    QString id = kept_id(path);
    if (id.isEmpty()) {
        if (!QDir().mkpath(settings_dir()))
            throw storage::StorageError(
                QStringLiteral("Could not make the settings folder “%1”").arg(settings_dir()));
        const QString made = new_id();
        if (QFile::exists(path)) {
            // Damaged: this computer starts again under a new id (what it
            // wrote under the old one stays where it is, and is still read).
            storage::_atomic_write_bytes(path, made.toUtf8() + "\n");
            id = made;
        } else {
            // Written whole beside the file, then moved into place only if no
            // other copy of the program has kept an id meanwhile.
            const QString staged = path + QStringLiteral(".") + new_id();
            storage::_atomic_write_bytes(staged, made.toUtf8() + "\n");
            if (QFile::rename(staged, path))
                id = made;
            QFile::remove(staged);
            if (id.isEmpty())
                id = kept_id(path);
            if (id.isEmpty())
                throw storage::StorageError(
                    QStringLiteral("Could not keep this computer’s id in “%1”").arg(path));
        }
    }
    return {id, computer_name()};
}

QString computer_name()
{
    const QString set = qEnvironmentVariable(HOST_NAME_VARIABLE).trimmed();
    if (!set.isEmpty())
        return set;
    return QSysInfo::machineHostName();
}

} // namespace shared_care
