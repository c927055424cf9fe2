// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/row_files.h"

#include "core/storage/atomic_file.h"
#include "core/storage/csv.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/file_set.h"
#include "core/storage/refusals.h"
#include "core/storage/row_reader.h"

namespace storage {

using namespace detail;

namespace {

// Adds a row to a file already kept in the layout `fields` by writing out its
// bytes as they are with the row's record after them, when that surely reads
// back as the rows already there followed by the new one: the file begins
// with exactly this header, no row holds more values than the header names,
// and it does not end inside a quoted field. False, with nothing written,
// otherwise (the full rewrite then keeps or refuses the file as it must).
// Throws when the file cannot be read.
bool append_to_own_layout(const QString& path, const QStringList& fields, const Record& row)
{
    const std::optional<QByteArray> bytes = read_utf8(path);
    if (!bytes || !bytes->startsWith(csv_record(fields).toUtf8()) || !_rows_fit(*bytes, fields.size()))
        return false;
    QStringList values;
    for (const QString& f : fields)
        values << row.value(f);
    QString record;
    if (!bytes->endsWith('\n') && !bytes->endsWith('\r'))
        record += QLatin1String("\r\n");
    append_record(record, values);
    TempFile file(_write_target(path));
    file.write(*bytes);
    file.write(record.toUtf8());
    file.finish();
    file.commit();
    return true;
}

} // namespace

namespace {

// Calls row(header, i) for each record i of a row file that is a row, in
// order: the blank lines and the header (the first record not blank) are
// left out.
template <typename Row>
void for_each_row(const QList<QStringList>& records, Row row)
{
    qsizetype i = 0;
    while (i < records.size() && records.at(i).isEmpty())
        ++i;  // blank lines before the header
    if (i >= records.size())
        return;
    const QStringList& header = records.at(i);
    for (++i; i < records.size(); ++i)
        if (!records.at(i).isEmpty())
            row(header, i);
}

} // namespace

QList<Record> detail::rows_of(const QList<QStringList>& records)
{
    QList<Record> rows;
    rows.reserve(records.size());
    for_each_row(records, [&](const QStringList& header, qsizetype i) {
        rows << Record(header, records.at(i));  // fields beyond the header are left behind
    });
    return rows;
}

QList<qsizetype> detail::row_lines(const QList<QStringList>& records)
{
    QList<qsizetype> lines;
    for_each_row(records, [&](const QStringList&, qsizetype i) { lines << i; });
    return lines;
}

void detail::append_rows(QString& out, const QStringList& fields, const QList<Record>& rows)
{
    out.reserve(64 + rows.size() * 16 * fields.size());
    append_record(out, fields);
    const QString* same_layout = nullptr;  // names of rows already known to match
    for (const Record& row : rows) {
        // Rows read from a file of this layout are written as they were read.
        if (row.size() == fields.size()
            && (row.names().constData() == same_layout || row.has_layout(fields))) {
            same_layout = row.names().constData();
            for (qsizetype i = 0; i < row.size(); ++i) {
                if (i)
                    out += QLatin1Char(',');
                append_field(out, row.at(i));
            }
            out += QLatin1String("\r\n");
            continue;
        }
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i)
                out += QLatin1Char(',');
            if (const std::optional<QString> v = row.find(fields.at(i)))
                append_field(out, *v);
        }
        out += QLatin1String("\r\n");
    }
}

void detail::rewrite_path(const QString& path, const QStringList& fields, const QList<Record>& rows)
{
    _atomic_write(path, [&](QString& out) { append_rows(out, fields, rows); });
}

QList<Record> _load_rows(const QString& filename)
{
    return rows_where(
        filename, QString(), [](const std::optional<QByteArrayView>&) { return true; }, true);
}

void _rewrite(const QString& filename, const QStringList& fields, const QList<Record>& rows)
{
    const QString path = data_path(filename);
    ensure_readable(path);
    rewrite_path(path, fields, rows);
}

void _append_row(const QString& filename, const QStringList& fields, const Record& row)
{
    if (append_to_own_layout(data_path(filename), fields, row))
        return;
    RowsToRewrite file = rows_for_rewrite(filename, fields);
    file.rows << row;
    rewrite_path(data_path(filename), file.fields, file.rows);
}

} // namespace storage
