// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program says about itself: its release, its licence, the
// libraries it is built on, and that it never decides treatment.

#include <QList>
#include <QString>

namespace about {

// "1.0".
QString version();

// The licence in one sentence, with where to read it.
extern const QString LICENCE;
// Where the full text of the licence is, as the owner can open it: the
// COPYING file beside an installed copy, or the GNU project's page.
extern const QString LICENCE_URL;

// A library the program uses, with its licence.
struct Library {
    QString name;
    QString version;
    QString licence;
};
// Qt (the version running now) and QuaZip.
QList<Library> libraries();

// The plain statement the program makes everywhere it gives advice.
extern const QString NEVER_DECIDES;

// What `quillaby --version` prints: the name and release on the first line,
// then the licence and the libraries.
QString version_text();

} // namespace about
