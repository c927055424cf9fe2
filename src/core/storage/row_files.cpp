// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/row_files.h"

#include "core/storage/append_file.h"
#include "core/storage/atomic_file.h"
#include "core/storage/csv.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/file_set.h"
#include "core/storage/file_stamp.h"
#include "core/storage/refusals.h"
#include "core/storage/row_reader.h"
#include "core/storage/shared_rows.h"
#include "core/utf8.h"

#include <QDateTime>
#include <QHash>

#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace storage {

using namespace detail;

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

void detail::append_row(QString& out, const QStringList& fields, const Record& row)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        if (const std::optional<QString> v = row.find(fields.at(i)))
            append_field(out, *v);
    }
    out += QLatin1String("\r\n");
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
                with_field_text(row.at(i), [&](QStringView text) { append_field(out, text); });
            }
            out += QLatin1String("\r\n");
            continue;
        }
        append_row(out, fields, row);
    }
}

qsizetype detail::check_rows(const QString& path, QByteArrayView bytes, const QStringList& fields,
                             QStringList* header)
{
    RowFileCheck check(fields);
    QStringList names;
    qsizetype record = 0, stored = 0;
    std::deque<QByteArray> kept;
    scan_csv(bytes.data(), bytes.data() + bytes.size(), kept, [&](std::span<const QByteArrayView> f) {
        const qsizetype i = record++;
        if (!f.empty()) {
            if (check.wants_header()) {
                for (const QByteArrayView name : f)
                    names << utf8_field_text(name);
                check.header(names);
            } else {
                check.row(i, qsizetype(f.size()), [&](qsizetype c) { return !f[size_t(c)].isEmpty(); });
                ++stored;
            }
        }
        kept.clear();
    });
    QList<qsizetype> lines;
    const QString reason = check.reason(&lines);
    if (!reason.isEmpty())
        refuse_lines(path, reason, lines, true);
    if (header)
        *header = names;
    return stored;
}

qsizetype detail::write_rows(const QString& filename, const QStringList& fields,
                             const KeepRow& keep, const QList<Record>& added, TempFile& out)
{
    const QString path = data_path(filename);
    const QByteArray bytes = read_utf8(path).value_or(QByteArray());
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    std::deque<QByteArray> kept;  // quoted fields with doubled quotes, one record's
    QStringList header;
    const qsizetype stored = check_rows(path, bytes, fields, &header);

    // The program's columns, then any others the first line names, then any
    // an added row brings that the file doesn't have yet (a column the
    // program came to keep later, such as the dose history's time).
    QStringList columns = fields;
    if (stored > 0)
        for (const QString& name : std::as_const(header))
            if (!columns.contains(name))
                columns << name;
    for (const Record& row : added)
        for (const QString& name : row.keys())
            if (!columns.contains(name))
                columns << name;
    // In this computer's own folder of a shared one, every row carries its
    // marks: a row kept without them (added by hand) gets them now, a row
    // left out is noted as removed, and a row added in the place of one
    // left out is its correction.
    const bool marked = _shared_layout() && _carries_ids(filename);
    if (marked)
        columns = _with_id_columns(columns);
    const qsizetype id_at = marked ? columns.indexOf(id_columns().at(0)) : -1;
    QStringList left_ids;
    std::vector<Column> from;
    for (const QString& name : std::as_const(columns))
        from.emplace_back(header, name);

    QByteArray buffer = csv_record(columns).toUtf8();
    const auto flush = [&](qsizetype above) {
        if (buffer.size() > above) {
            out.write(buffer);
            buffer.clear();
        }
    };
    qsizetype left_out = 0;
    bool first = true;
    scan_csv(begin, end, kept, [&](std::span<const QByteArrayView> f) {
        if (f.empty() || std::exchange(first, false)) {
            kept.clear();
            return;
        }
        if (keep && !keep(header, f.first(std::min(f.size(), size_t(header.size()))))) {
            ++left_out;
            if (marked)
                if (const std::optional<QByteArrayView> id = from[size_t(id_at)].in(f); id && !id->isEmpty())
                    left_ids << utf8_field_text(*id);
        } else {
            const bool unmarked = marked && from[size_t(id_at)].in(f).value_or(QByteArrayView()).isEmpty();
            const QStringList marks =
                unmarked ? _with_marks(Record(), id_columns()).values() : QStringList();
            for (size_t c = 0; c < from.size(); ++c) {
                if (c)
                    buffer += ',';
                if (unmarked && qsizetype(c) >= id_at && qsizetype(c) < id_at + 3)
                    append_field_utf8(buffer, marks.at(qsizetype(c) - id_at).toUtf8());
                else if (const std::optional<QByteArrayView> v = from[c].in(f))
                    append_field_utf8(buffer, *v);
            }
            buffer += "\r\n";
            flush(1 << 20);
        }
        kept.clear();
    });
    QString rest;
    for (qsizetype k = 0; k < added.size(); ++k) {
        if (!marked) {
            append_row(rest, columns, added.at(k));
            continue;
        }
        Record row = added.at(k);
        if (row.value(id_columns().at(0)).isEmpty() && k < left_ids.size()) {
            row = Record(row.keys(), row.values());
            row.insert(id_columns().at(0), left_ids.at(k));
        }
        append_row(rest, columns, _with_marks(row, columns));
    }
    buffer += rest.toUtf8();
    flush(0);
    if (marked && left_ids.size() > added.size())
        _note_removed(filename, left_ids.mid(added.size()));
    return left_out;
}

qsizetype detail::rewrite_rows(const QString& filename, const QStringList& fields,
                               const KeepRow& keep, const QList<Record>& added,
                               bool only_when_left_out)
{
    const QString target = _write_target(data_path(filename));
    // What a save of this file killed earlier left beside it goes first.
    _remove_temp_files_beside(target);
    TempFile file(target);
    const qsizetype left_out = write_rows(filename, fields, keep, added, file);
    if (only_when_left_out && left_out == 0)
        return 0;  // the unfinished file goes with `file`
    file.finish();
    file.commit();
    return left_out;
}

KeepRow detail::all_but(const Record& row, int occurrence)
{
    // Every name of the stored rows' first line and of `row`, with the
    // column each is read from and the UTF-8 text `row` holds under it.
    struct Match {
        QStringList header;
        std::vector<Column> columns;
        std::vector<QByteArray> wanted;
        int seen = 0;
        bool done = false;
    };
    auto match = std::make_shared<Match>();
    return [row, occurrence, match](const QStringList& header,
                                    std::span<const QByteArrayView> fields) {
        Match& m = *match;
        if (m.done)
            return true;
        if (m.columns.empty() || header != m.header) {
            m.header = header;
            m.columns.clear();
            m.wanted.clear();
            QStringList names = header;
            for (const QString& k : row.keys())
                names << k;
            names.removeDuplicates();
            // The marks of a shared folder count only when `row` has them
            // (a row rebuilt from what a page shows has none).
            for (const QString& k : id_columns())
                if (!row.contains(k))
                    names.removeAll(k);
            for (const QString& name : std::as_const(names)) {
                m.columns.emplace_back(header, name);
                m.wanted.push_back(row.value(name).toUtf8());
            }
        }
        // An absent field reads as an empty one, as in same_row.
        for (size_t k = 0; k < m.columns.size(); ++k) {
            const std::optional<QByteArrayView> v = m.columns[k].in(fields);
            if (v.value_or(QByteArrayView()) != QByteArrayView(m.wanted[k]))
                return true;
        }
        if (m.seen++ != occurrence)
            return true;
        m.done = true;
        return false;
    };
}

void detail::rewrite_path(const QString& path, const QStringList& fields, const QList<Record>& rows)
{
    QString name;
    if (_own_row_file(path, &name)) {
        QStringList marked_fields = fields;
        QList<Record> marked = rows;
        _mark_rows(name, marked_fields, marked);
        _atomic_write(path, [&](QString& out) { append_rows(out, marked_fields, marked); });
        return;
    }
    _atomic_write(path, [&](QString& out) { append_rows(out, fields, rows); });
}

namespace {
// What is known of a row file at one stamp: its rows once read (with the
// rows this program has added since, joined to them at the next read), and
// the layout a row may be appended under once the file has been checked.
struct Kept {
    FileStamp stamp;
    std::optional<QList<Record>> rows;
    QList<Record> added;
    QStringList appends_as;
    // The stamp is the one this program's own add left: the file holds
    // what it held before and the row, however recently it changed.
    bool own = false;
    // Whether what is kept may be trusted now.
    bool trusted(const FileStamp& now, qint64 now_ms) const
    {
        return stamp == now && (own || now.settled(now_ms));
    }
};
std::mutex kept_lock;
QHash<QString, Kept>& kept_rows()
{
    static QHash<QString, Kept> kept;
    return kept;
}

// Whether a row can be added to the file's bytes by writing it after them,
// surely reading back as the rows already there followed by the new one:
// the file begins with exactly the header `fields`, no row holds more
// values than it names, and it ends with a line break outside a quoted
// field. Throws when the file cannot be read.
bool appendable(const QString& path, const QStringList& fields,
                const std::function<bool(QByteArrayView)>& readable)
{
    const std::optional<QByteArray> bytes = read_utf8(path);
    return bytes && bytes->startsWith(csv_record(fields).toUtf8()) && bytes->endsWith('\n')
        && _rows_fit(*bytes, fields.size()) && (!readable || readable(*bytes));
}
} // namespace

void _forget_kept_rows()
{
    const std::lock_guard<std::mutex> hold(kept_lock);
    kept_rows().clear();
}

QList<Record> _load_rows(const QString& filename)
{
    // A file's rows are kept once read, and read again only when the file
    // changes on disk (a save renames a new file into place; an edit by
    // hand changes its time or size); a file changed within the last
    // second isn't kept (FileStamp::settled), unless the change was this
    // program's own add.
    QHash<QString, Kept>& kept = kept_rows();
    const FileStamp stamp = file_stamp(filename);
    const qint64 now_ms = QDateTime::currentMSecsSinceEpoch();
    {
        const std::lock_guard<std::mutex> hold(kept_lock);
        const auto it = kept.find(stamp.path);
        if (it != kept.end() && it->rows && it->trusted(stamp, now_ms)) {
            if (!it->added.isEmpty()) {
                *it->rows += it->added;
                it->added.clear();
            }
            return *it->rows;
        }
    }
    QList<Record> rows = rows_where(
        filename, QString(), [](const std::optional<QByteArrayView>&) { return true; }, true);
    const std::lock_guard<std::mutex> hold(kept_lock);
    const auto it = kept.find(stamp.path);
    if (it != kept.end() && it->trusted(stamp, now_ms)) {
        it->rows = rows;
        it->added.clear();
    } else if (stamp.settled(now_ms)) {
        kept.insert(stamp.path, Kept{stamp, rows, {}, {}, false});
    } else {
        kept.remove(stamp.path);
    }
    return rows;
}

void _rewrite(const QString& filename, const QStringList& fields, const QList<Record>& rows)
{
    const QString path = data_path(filename);
    ensure_readable(path);
    rewrite_path(path, fields, rows);
}

std::optional<FileStamp> _try_append_row(const QString& filename, const QStringList& given_fields,
                                         const Record& given_row, const FileStamp& seen,
                                         const std::function<bool(QByteArrayView)>& readable)
{
    // In this computer's own folder of a shared one the row carries its marks.
    const bool marked = _shared_layout() && _carries_ids(filename);
    const QStringList fields = marked ? _with_id_columns(given_fields) : given_fields;
    const Record row = marked ? _with_marks(given_row, fields) : given_row;
    // A column the file doesn't have yet is added by a rewrite.
    for (const QString& name : row.keys())
        if (!fields.contains(name))
            return std::nullopt;
    const qint64 now_ms = QDateTime::currentMSecsSinceEpoch();
    if (!seen.known())
        return std::nullopt;
    bool checked = false;
    {
        const std::lock_guard<std::mutex> hold(kept_lock);
        const auto it = kept_rows().constFind(seen.path);
        checked = it != kept_rows().constEnd() && it->trusted(seen, now_ms) && it->appends_as == fields;
    }
    // What was checked at an earlier add is trusted as the rows kept are;
    // otherwise the file is checked now, just before the add (which is made
    // only when the file is still as `seen`).
    if (!checked && !appendable(seen.path, fields, readable))
        return std::nullopt;
    QStringList values;
    for (const QString& f : fields)
        values << row.value(f);
    QString record;
    append_record(record, values);
    const QByteArray bytes = record.toUtf8();
    const std::optional<FileStamp> after = _append_bytes(filename, seen, bytes);
    if (!after)
        return std::nullopt;

    const std::lock_guard<std::mutex> hold(kept_lock);
    QHash<QString, Kept>& kept = kept_rows();
    const auto it = kept.find(seen.path);
    Kept next{*after, std::nullopt, {}, fields, true};
    // The rows kept take the new one, unless something else changed the
    // file as it was added.
    if (it != kept.end() && it->rows && it->trusted(seen, now_ms)
        && after->size == seen.size + bytes.size()) {
        next.rows = std::move(it->rows);
        next.added = std::move(it->added);
        next.added << Record(fields, values);
    }
    if (after->size != seen.size + bytes.size())
        kept.remove(seen.path);
    else
        kept.insert(seen.path, std::move(next));
    return after;
}

void _append_row(const QString& filename, const QStringList& fields, const Record& row)
{
    if (_try_append_row(filename, fields, row, file_stamp(filename)))
        return;
    rewrite_rows(filename, fields, nullptr, {row});
}

} // namespace storage
