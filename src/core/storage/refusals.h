// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rewrites that would lose rows are refused: a file the program can't
// rewrite faithfully is left byte-identical and the owner told why.

#include "core/storage/records.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace storage {

// Why a row file of these records can't be rewritten with `fields` without
// losing or changing rows it could not read (its first line lacks one of
// the fields, or a row holds more values than the first line names); empty
// when it can. When the reason is only some rows, `lines` (if given) gets
// every such record, counted from 0.
QString _row_file_refusal(const QList<QStringList>& records, const QStringList& fields,
                          QList<qsizetype>* lines = nullptr);
// The same for a key-value file: a record of one field; with two_fields_only,
// also a record of more than two.
QString _key_value_refusal(const QList<QStringList>& records, bool two_fields_only,
                           QList<qsizetype>* lines = nullptr);

// The name of the dated copy beside a data file that set_aside_lines() puts
// lines in: "glucose_readings.set-aside-2026-12-21.csv" on that day.
QString _set_aside_name(const QString& path);
// Moves the refused lines of a file to its dated copy (after the column
// names of a row file, added to the end of an earlier copy of the same day)
// and leaves the file without them, both files changed together. Returns
// the copy's path.
QString set_aside_lines(const LinesRefused& refusal);

// True when the UTF-8 text reads as records of at most `width` fields and
// does not end inside a quoted field, cutting it as the reader does (a quote
// opens a quoted field only where a field starts).
bool _rows_fit(QByteArrayView text, qsizetype width);

} // namespace storage
