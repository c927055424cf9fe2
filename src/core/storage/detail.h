// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inside the data store only: what its pieces share. Callers include
// core/storage.h.

#include "core/storage/records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>
#include <span>

namespace storage {
class TempFile;
}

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

// The checks of _row_file_refusal, made record by record, so that they can
// run over a file's bytes without keeping its records: the first record
// that is not blank goes to header(), every later one that is not blank to
// row() with its number (counted from 0, blank lines too), its number of
// fields and whether field c holds any text.
class RowFileCheck {
public:
    explicit RowFileCheck(const QStringList& fields);
    bool wants_header() const { return !have_header_; }
    void header(const QStringList& names);
    template <typename HasValue> void row(qsizetype record, qsizetype count, HasValue has_value)
    {
        if (!header_reason_.isEmpty())
            return;
        if (unnamed_row_ < 0)
            for (const qsizetype c : unnamed_)
                if (c < count && has_value(c)) {
                    unnamed_row_ = record;
                    break;
                }
        if (count > width_)
            wide_ << record;
    }
    // Why the file can't be rewritten, empty when it can; when only some
    // rows are in the way, they go to `lines` (if given).
    QString reason(QList<qsizetype>* lines = nullptr) const;

private:
    QStringList fields_;
    bool have_header_ = false;
    qsizetype width_ = 0;
    QString header_reason_;
    QList<qsizetype> unnamed_;
    qsizetype unnamed_row_ = -1;
    QList<qsizetype> wide_;
};

// Refuses a row file's bytes as rows_for_rewrite does (`path` names it);
// otherwise returns how many rows it holds, its first line to `header`.
qsizetype check_rows(const QString& path, QByteArrayView bytes, const QStringList& fields,
                     QStringList* header = nullptr);

// The stored rows of a row file that a rewrite keeps: handed the file's
// first line and each row's fields as UTF-8.
using KeepRow = std::function<bool(const QStringList& header, std::span<const QByteArrayView> fields)>;
// Writes a row file's new text into `out`, straight from the file's bytes
// without making records of its rows: the columns of rows_for_rewrite, the
// stored rows `keep` passes (all without it) as a rewrite of rows_for_rewrite's
// rows writes them, then `added`. Refuses the file as rows_for_rewrite does,
// before anything is written. Returns how many stored rows were left out.
qsizetype write_rows(const QString& filename, const QStringList& fields, const KeepRow& keep,
                     const QList<Record>& added, TempFile& out);
// The same, put in place of the file through the atomic writer; with
// only_when_left_out, only when some stored row was left out.
qsizetype rewrite_rows(const QString& filename, const QStringList& fields, const KeepRow& keep,
                       const QList<Record>& added, bool only_when_left_out = false);
// A KeepRow leaving out the `occurrence`-th (from 0) stored row equal to
// `row` in every field (as same_row compares them), and only that one.
KeepRow all_but(const Record& row, int occurrence = 0);

// Appends one field of UTF-8 bytes in the program's dialect.
void append_field_utf8(QByteArray& out, QByteArrayView f);
// Appends a row's record under the columns `fields`: the row's value of each,
// empty where it has none.
void append_row(QString& out, const QStringList& fields, const Record& row);

// A file of records (a key-value file) written whole through the atomic writer.
void write_records(const QString& path, const QList<QStringList>& records);

// The profile file's text.
QString profile_text(const Profile& record);
// The settings records with each of `changes` set: earlier records of those
// names dropped, the new ones added at the end.
QList<QStringList> settings_with(const QList<QStringList>& records,
                                 const QList<QPair<QString, QString>>& changes);

} // namespace storage::detail
