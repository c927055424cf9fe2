// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inside the data store only: what its pieces share. Callers include
// core/storage.h.

#include "core/storage/records.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace storage::detail {

// Throws the store's error: "<what> “<path>”: <reason>", the path as the
// system writes it.
[[noreturn]] void fail(const QString& what, const QString& path, const QString& reason);
// Refuses to save over a file, which is left as it is.
[[noreturn]] void refuse(const QString& path, const QString& reason);
// The same when only the lines `records` (counted from 0) are in the way:
// the refusal offers to set them aside.
[[noreturn]] void refuse_lines(const QString& path, const QString& reason,
                               const QList<qsizetype>& records, bool has_header);

// A file's bytes, checked to be UTF-8 text, without a byte-order mark at the
// start; nothing when the file doesn't exist.
std::optional<QByteArray> read_utf8(const QString& path);
// Refuses to replace a file that exists but cannot be read: whatever it holds
// stays as it is for the owner to rescue.
void ensure_readable(const QString& path);
// Every record of a data file; none when it doesn't exist.
QList<QStringList> read_records(const QString& path);

// Appends one field in the program's dialect: quoted only when it must be.
void append_field(QString& out, QStringView f);

// The rows of a row file's records: the first record that is not a blank
// line is the header; fields beyond it are left behind.
QList<Record> rows_of(const QList<QStringList>& records);
// The record each of rows_of()'s rows was read from, counted from 0.
QList<qsizetype> row_lines(const QList<QStringList>& records);
// A row file's text: the header `fields`, then each row. Rows read from a
// file of this layout are written as they were read.
void append_rows(QString& out, const QStringList& fields, const QList<Record>& rows);
// Replaces a row file with the header `fields` and the rows.
void rewrite_path(const QString& path, const QStringList& fields, const QList<Record>& rows);

// The rows of a row file that is about to be rewritten, with the columns to
// write: the file's own, then any others its first line names, so that a
// column the owner added in a spreadsheet is kept. A file that can't be
// rewritten faithfully is refused.
struct RowsToRewrite {
    QStringList fields;
    QList<Record> rows;
};
RowsToRewrite rows_for_rewrite(const QString& filename, const QStringList& fields);
// The records of a key-value file that is about to be rewritten, or refused.
QList<QStringList> key_values_for_rewrite(const QString& path, bool two_fields_only);

// The profile file's text.
QString profile_text(const Profile& record);
// The settings records with each of `changes` set: earlier records of those
// names dropped, the new ones added at the end.
QList<QStringList> settings_with(const QList<QStringList>& records,
                                 const QList<QPair<QString, QString>>& changes);

} // namespace storage::detail
