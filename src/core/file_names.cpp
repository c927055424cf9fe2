// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/file_names.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace file_names {

QString clean(const QString& stem, const QString& extension)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(stem.size());
    for (const QChar c : stem) {
        const bool bad = forbidden.contains(c) || c.category() == QChar::Other_Control ||
                         c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        out += bad || c.isSpace() ? QChar(' ') : c;
    }
    out = out.simplified();
    // Windows drops trailing dots and blanks; a leading dot hides the file.
    while (!out.isEmpty() && (out.front() == QLatin1Char('.') || out.front() == QLatin1Char(' ')))
        out.remove(0, 1);
    while (!out.isEmpty() && (out.back() == QLatin1Char('.') || out.back() == QLatin1Char(' ')))
        out.chop(1);
    if (out.isEmpty())
        out = QStringLiteral("Quillaby");
    return out + extension;
}

QString filter_extension(const QString& filter)
{
    static const QRegularExpression first(QStringLiteral("\\*(\\.[A-Za-z0-9]+)"));
    const QRegularExpressionMatch m = first.match(filter);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

QString with_extension(const QString& path, const QString& extension)
{
    if (path.isEmpty() || extension.isEmpty())
        return path;
    // An ending of the owner's own ("chart.jpg") is kept; a dot inside a
    // name ("Pip. Jr report") is no ending.
    static const QRegularExpression ending(QStringLiteral("\\.[A-Za-z0-9]{1,5}$"));
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty() || ending.match(name).hasMatch())
        return path;
    return path + extension;
}

} // namespace file_names
