// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/autostart.h"

#include "core/storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace autostart {

const QString MINIMIZED = QStringLiteral("--minimized");

QString entry_path(const QString& app_id)
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::home().filePath(QStringLiteral(".config"));
    return QDir(config).filePath(QStringLiteral("autostart/") + app_id + QStringLiteral(".desktop"));
}

QString exec_argument(const QString& arg)
{
    // Inside double quotes ", `, $ and \ take a backslash; then the value as
    // a whole escapes every backslash once more, and % is doubled.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = arg.isEmpty();
    for (const QChar c : arg)
        quote = quote || reserved.contains(c);
    QString out;
    for (const QChar c : arg) {
        if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            out += u'\\';
        out += c;
    }
    if (quote)
        out = u'"' + out + u'"';
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'%', QStringLiteral("%%"));
    return out;
}

QString entry_text(const QString& program, const QString& app_id)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quillaby\n"
                          "Comment=Reminders at your dog's injection times\n"
                          "Exec=%1 %2\n"
                          "Icon=%3\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(exec_argument(program), MINIMIZED, app_id);
}

void set_enabled(bool on, const QString& program, const QString& app_id)
{
    const QString path = entry_path(app_id);
    if (on) {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw storage::StorageError(QStringLiteral("%1: the folder can't be made")
                                            .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
        const QString text = entry_text(program, app_id);
        storage::_atomic_write(path, [&](QString& out) { out += text; });
    } else if (QFileInfo::exists(path) && !QFile::remove(path)) {
        throw storage::StorageError(QStringLiteral("%1: it can't be removed")
                                        .arg(QDir::toNativeSeparators(path)));
    }
}

bool is_enabled(const QString& app_id)
{
    return QFileInfo::exists(entry_path(app_id));
}

} // namespace autostart
