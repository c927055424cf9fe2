// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/about.h"

#include <QtGlobal>

namespace about {

QString version()
{
    return QStringLiteral(QUILLABY_VERSION);
}

const QString LICENCE = QStringLiteral(
    "Quillaby is free software: you may use it, share it and change it under the terms of the "
    "GNU General Public License, version 3 or (at your choice) any later version "
    "(GPL-3.0-or-later). It comes with no warranty. The full licence is in the file COPYING "
    "that comes with the program.");

const QString LICENCE_URL = QStringLiteral("https://www.gnu.org/licenses/gpl-3.0.html");

QList<Library> libraries()
{
    return {
        {QStringLiteral("Qt"), QString::fromLatin1(qVersion()),
         QStringLiteral("GNU Lesser General Public License, version 3")},
        {QStringLiteral("QuaZip"), QStringLiteral(QUILLABY_QUAZIP_VERSION),
         QStringLiteral("GNU Lesser General Public License, version 2.1 or later, with a "
                        "static linking exception")},
    };
}

const QString NEVER_DECIDES = QStringLiteral(
    "Quillaby never decides anything about your dog's treatment: that is always your vet's job.");

QString version_text()
{
    QString text = QStringLiteral("Quillaby ") + version() + QLatin1Char('\n');
    text += QStringLiteral("Licence: GPL-3.0-or-later (GNU General Public License, version 3 or "
                           "later); no warranty.\n");
    for (const Library& lib : libraries())
        text += QStringLiteral("Uses %1 %2 (%3).\n").arg(lib.name, lib.version, lib.licence);
    return text;
}

} // namespace about
