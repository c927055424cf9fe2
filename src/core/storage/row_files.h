// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Row files read whole, rewritten whole, or added to: a header naming the
// columns, then one record a row.

#include "core/storage/records.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace storage {

// Every row of a file, kept once read until the file changes on disk.
QList<Record> _load_rows(const QString& filename);
// Forgets the rows kept (for the benchmark, to time a read from the disk).
void _forget_kept_rows();
void _rewrite(const QString& filename, const QStringList& fields, const QList<Record>& rows);
void _append_row(const QString& filename, const QStringList& fields, const Record& row);

} // namespace storage
