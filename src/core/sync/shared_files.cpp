// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/shared_files.h"

#include "core/storage/atomic_file.h"
#include "core/storage/csv.h"
#include "core/storage/detail.h"
#include "core/storage/shared_rows.h"

#include <QFile>

namespace shared_care::files {

using storage::Record;

// Small helpers for telling key and value files from row files, reading rows with their header,
// naming the mark columns and fetching a byte range.
bool key_value_file(const QString& name)
{
    return name == storage::PROFILE_FILE || name == storage::SETTINGS_FILE;
}

// The header is the first record that isn't empty, so blank lines above it are passed over; a file
// without records gives an empty header.
Rows rows_at(const QString& path)
{
    const QList<QStringList> records = storage::detail::read_records(path);
    Rows out;
    for (const QStringList& r : records)
        if (!r.isEmpty()) {
            out.header = r;
            break;
        }
    out.rows = storage::detail::rows_of(records);
    return out;
}

QString when_of(const Record& row)
{
    return row.value(storage::field::DATE) + QLatin1Char(' ') + row.value(storage::field::TIME);
}

// The id stands first in id_columns() and the clock second; changing that order would swap the two
// marks.
const QString& id_of_field() { return storage::id_columns().at(0); }
const QString& clock_of_field() { return storage::id_columns().at(1); }

QStringList own_columns(const QStringList& header)
{
    QStringList out;
    for (const QString& c : header)
        if (!storage::id_columns().contains(c))
            out << c;
    return out;
}

std::optional<QByteArray> bytes_at(const QString& path, qint64 from, qint64 to)
{
    QFile f(path);
    if (from < 0 || to < from || !f.open(QIODevice::ReadOnly) || !f.seek(from))
        return std::nullopt;
    QByteArray bytes = f.read(to - from);
    // A short read gives nothing rather than part of the range: asking for 10 to 14 of a 12-byte
    // file fails instead of returning 2 bytes.
    if (bytes.size() != to - from)
        return std::nullopt;
    return bytes;
}

} // namespace shared_care::files
