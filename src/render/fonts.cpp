// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/fonts.h"

#include <QFontDatabase>

namespace fonts {

QStringList installed_face(const QStringList& wanted, const QStringList& installed)
{
    for (const QString& face : wanted)
        if (installed.contains(face, Qt::CaseInsensitive))
            return {face};
    return wanted + QStringList{QStringLiteral("sans-serif")};
}

QStringList installed_face(const QStringList& wanted)
{
    return installed_face(wanted, QFontDatabase::families());
}

QFont chart(double points, QFont::Weight weight)
{
    // Looked up once: every chart label asks for this face.
    static const QStringList faces = installed_face(
        {QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"), QStringLiteral("Helvetica Neue"),
         QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    QFont f;
    f.setFamilies(faces);
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

} // namespace fonts
