// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace dog_app {

const QString APP_ICON = QStringLiteral("dog_icon3_header.png");

QString _asset(const QString& name)
{
    const QDir exe(QCoreApplication::applicationDirPath());
    const QStringList candidates = {
        exe.filePath(name),
        exe.filePath(QStringLiteral("../share/quillaby/") + name),
        exe.filePath(QStringLiteral("../Resources/") + name),
    };
    for (const QString& c : candidates)
        if (QFileInfo::exists(c))
            return QDir::cleanPath(c);
    return QDir::cleanPath(candidates.first());
}

} // namespace dog_app
