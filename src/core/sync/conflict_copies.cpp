// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/conflict_copies.h"

#include <QRegularExpression>

namespace shared_care {

namespace {

// Each marker stands between the name's stem and its extension (or at its
// end), so a marker must be followed by a dot or nothing.
const QRegularExpression& syncthing_marker()
{
    static const QRegularExpression re(
        QStringLiteral(R"(\.sync-conflict-\d{8}-\d{6}(?:-[A-Z0-9]{7})?(?=\.|$))"));
    return re;
}

const QRegularExpression& underscore_marker()
{
    static const QRegularExpression re(QStringLiteral(R"(_conflict-\d[\d-]*(?=\.|$))"));
    return re;
}

// " (…)" whose words say it is a conflicted copy; Dropbox may number it
// inside: " (Sam's conflicted copy 2025-01-05 (1))".
const QRegularExpression& bracket_marker()
{
    static const QRegularExpression re(
        QStringLiteral(R"( \(((?:[^()]*conflicted copy[^()]*|SFConflict [^()]*)(?:\(\d+\)[^()]*)?)\)(?=\.|$))"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

std::optional<QString> live_name_of(const QString& file_name)
{
    QString name = file_name;
    for (;;) {
        const qsizetype before = name.size();
        name.remove(syncthing_marker());
        name.remove(underscore_marker());
        name.remove(bracket_marker());
        if (name.size() == before)
            break;
    }
    // Nothing but a marker and an extension names no file.
    if (name.size() == file_name.size() || name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return std::nullopt;
    return name;
}

QStringList conflict_copies_of(const QString& live_name, const QStringList& names)
{
    QStringList copies;
    for (const QString& name : names)
        if (live_name_of(name) == live_name)
            copies.append(name);
    return copies;
}

} // namespace shared_care
