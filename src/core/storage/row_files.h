// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Row files read whole, rewritten whole, or added to: a header naming the
// columns, then one record a row.

#include "core/storage/records.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace storage {

QList<Record> _load_rows(const QString& filename);
void _rewrite(const QString& filename, const QStringList& fields, const QList<Record>& rows);
void _append_row(const QString& filename, const QStringList& fields, const Record& row);

} // namespace storage
