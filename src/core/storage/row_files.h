// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Row files read whole, rewritten whole, or added to: a header naming the
// columns, then one record a row.

#include "core/storage/file_stamp.h"
#include "core/storage/records.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace storage {

// Every row of a file, kept once read until the file changes on disk.
QList<Record> _load_rows(const QString& filename);
// Forgets the rows kept (for the benchmark, to time a read from the disk).
void _forget_kept_rows();
void _rewrite(const QString& filename, const QStringList& fields, const QList<Record>& rows);
// Adds a row under the columns `fields`: appended in place when the file is
// known to take it (append_file.h), else by a rewrite that adds it at the end.
void _append_row(const QString& filename, const QStringList& fields, const Record& row);
// Appends the row in place when the file is still as `seen` (its stamp when
// its rows were looked at), its first line is exactly `fields`, the row has
// no other field, the file ends with a whole record and passes `readable`
// (handed its bytes, when given); the rows kept of it then take the row,
// and the file's stamp after the add is returned. Nothing, with nothing
// written, otherwise.
std::optional<FileStamp> _try_append_row(const QString& filename, const QStringList& fields, const Record& row,
                     const FileStamp& seen,
                     const std::function<bool(QByteArrayView)>& readable = {});

} // namespace storage
