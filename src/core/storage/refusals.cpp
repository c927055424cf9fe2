// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/refusals.h"

#include "core/storage/csv_scan.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/atomic_file.h"
#include "core/storage/csv.h"
#include "core/storage/file_set.h"
#include "core/dates.h"
#include "core/present.h"
#include "core/sync/clock.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace storage {

using namespace detail;

namespace {

// How many commas [p, end) holds, counted in a byte for up to 255 bytes at a
// time, which the compiler turns into a count of many bytes at once.
qsizetype commas_in(const char* p, const char* const end)
{
    qsizetype n = 0;
    while (p < end) {
        const char* const stop = p + std::min<qsizetype>(end - p, 255);
        quint8 k = 0;
        for (; p < stop; ++p)
            k += *p == ',';
        n += k;
    }
    return n;
}

// The reason (`why`, naming the first such row) when some record from
// `first` on is `in_the_way`; every such record goes to `lines` when given.
template <typename InTheWay>
QString lines_in_the_way(const QList<QStringList>& records, qsizetype first,
                         QList<qsizetype>* lines, InTheWay in_the_way, const QString& why)
{
    QString reason;
    for (qsizetype row = first; row < records.size(); ++row) {
        if (!in_the_way(records.at(row)))
            continue;
        if (reason.isEmpty())
            reason = why.arg(row + 1);
        if (!lines)
            break;
        *lines << row;
    }
    return reason;
}

} // namespace

detail::RowFileCheck::RowFileCheck(const QStringList& fields) : fields_(fields) {}

void detail::RowFileCheck::header(const QStringList& names)
{
    have_header_ = true;
    width_ = names.size();
    QStringList missing;
    for (const QString& f : fields_)
        if (!names.contains(f))
            missing << f;
    if (!missing.isEmpty()) {
        header_reason_ =
            QStringLiteral("its first line doesn't name the column%1 %2 (it may have been "
                           "saved by another program, with semicolons or in another layout), "
                           "so its rows can't be read safely")
                .arg(missing.size() > 1 ? QStringLiteral("s") : QString(),
                     QStringLiteral("“") + missing.join(QStringLiteral("”, “")) + QStringLiteral("”"));
        return;
    }
    for (qsizetype c = 0; c < names.size(); ++c)
        if (!names.at(c).isEmpty() && names.indexOf(names.at(c)) < c) {
            header_reason_ =
                QStringLiteral("its first line names the column “%1” twice (a column added in a "
                               "spreadsheet?), so saving would write one of them over the "
                               "other. Rename one of them in the file and save again")
                    .arg(names.at(c));
            return;
        }
    // Columns left unnamed are one column to a rewrite by name: of several,
    // only the last one's values would be written, in each of them.
    for (qsizetype c = 0; c < names.size(); ++c)
        if (names.at(c).isEmpty())
            unnamed_ << c;
    if (unnamed_.size() < 2)
        unnamed_.clear();
}

QString detail::RowFileCheck::reason(QList<qsizetype>* lines) const
{
    if (!header_reason_.isEmpty())
        return header_reason_;
    if (unnamed_row_ >= 0)
        return QStringLiteral("its first line leaves %1 columns unnamed and row %2 holds a value "
                              "in one of them, so saving would write one over the other. Name "
                              "those columns in the file and save again")
            .arg(unnamed_.size())
            .arg(unnamed_row_ + 1);
    if (wide_.isEmpty())
        return QString();
    if (lines)
        *lines << wide_;
    return QStringLiteral("row %1 holds more values than its first line names (a decimal comma, "
                          "or a comma in an unquoted text?), so it can't be read safely")
        .arg(wide_.first() + 1);
}

QString _row_file_refusal(const QList<QStringList>& records, const QStringList& fields,
                          QList<qsizetype>* lines)
{
    RowFileCheck check(fields);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QStringList& r = records.at(i);
        if (r.isEmpty())
            continue;
        if (check.wants_header())
            check.header(r);
        else
            check.row(i, r.size(), [&](qsizetype c) { return !r.at(c).isEmpty(); });
    }
    return check.reason(lines);
}

QString _key_value_refusal(const QList<QStringList>& records, bool two_fields_only,
                           QList<qsizetype>* lines)
{
    return lines_in_the_way(
        records, 0, lines,
        [&](const QStringList& r) {
            // A third field in a shared folder is the clock value of the change.
            return r.size() == 1
                   || (two_fields_only && r.size() > 2
                       && !(r.size() == 3 && shared_care::is_clock_text(QStringView(r.at(2)))));
        },
        QStringLiteral("row %1 isn't a name and a value separated by a comma (it may have been "
                       "saved by another program), so it can't be read safely"));
}

[[noreturn]] void detail::refuse_lines(const QString& path, const QString& reason,
                                      const QList<qsizetype>& records, bool has_header)
{
    try {
        refuse(path, reason);
    } catch (const StorageError& e) {
        if (records.isEmpty())
            throw;
        throw LinesRefused(e.message(), path, records, has_header);
    }
}

QString _set_aside_name(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".set-aside-")
                               + dates::iso(present::today()) + QLatin1Char('.') + info.suffix());
}

QString set_aside_lines(const LinesRefused& refusal)
{
    const QList<QStringList> records = read_records(refusal.path);
    const QString copy = _set_aside_name(refusal.path);
    QString kept, aside;
    if (QFileInfo::exists(copy)) {
        const std::optional<QString> earlier = _read_text(copy);
        aside = earlier.value_or(QString());
        if (!aside.isEmpty() && !aside.endsWith(QLatin1Char('\n')))
            aside += QLatin1String("\r\n");
    }
    qsizetype first = 0;
    while (first < records.size() && records.at(first).isEmpty())
        ++first;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QStringList& r = records.at(i);
        if (refusal.records.contains(i))
            append_record(aside, r);
        else if (!r.isEmpty())
            append_record(kept, r);
        if (refusal.has_header && i == first && aside.isEmpty())
            append_record(aside, r);  // the copy names its columns too
    }
    const QString dir = QFileInfo(refusal.path).absolutePath();
    _write_files(dir, {{QFileInfo(copy).fileName(), aside.toUtf8()},
                       {QFileInfo(refusal.path).fileName(), kept.toUtf8()}});
    return copy;
}

[[noreturn]] void detail::refuse(const QString& path, const QString& reason)
{
    fail(QStringLiteral("Could not save"), path,
         reason + QStringLiteral(". The file was left as it is."));
}

RowsToRewrite detail::rows_for_rewrite(const QString& filename, const QStringList& fields)
{
    const QString path = data_path(filename);
    const QList<QStringList> records = read_records(path);
    QList<qsizetype> lines;
    const QString reason = _row_file_refusal(records, fields, &lines);
    if (!reason.isEmpty())
        refuse_lines(path, reason, lines, true);
    RowsToRewrite out{fields, rows_of(records)};
    if (!out.rows.isEmpty())
        for (const QString& name : out.rows.first().names())
            if (!out.fields.contains(name))
                out.fields << name;
    return out;
}

QList<QStringList> detail::key_values_for_rewrite(const QString& path, bool two_fields_only)
{
    const QList<QStringList> records = read_records(path);
    QList<qsizetype> lines;
    const QString reason = _key_value_refusal(records, two_fields_only, &lines);
    if (!reason.isEmpty())
        refuse_lines(path, reason, lines, false);
    return records;
}

bool _rows_fit(QByteArrayView text, qsizetype width)
{
    qsizetype fields = 1;  // of the line so far
    // Counts the fields of [p, end) on from `fields`, a CR or LF starting a new line.
    const auto fits_exactly = [&](const char* p, const char* const end) {
        for (; p < end; ++p) {
            if (*p == ',') {
                if (++fields > width)
                    return false;
            } else if (*p == '\r' || *p == '\n') {
                fields = 1;
            }
        }
        return true;
    };
    const auto fit = [&](const char* p, const char* const end) {
        while (p < end) {
            const auto* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            if (!nl)
                break;
            // Mostly a line's commas alone keep it within the width (a CR
            // among them could only cut it shorter).
            if (fields + commas_in(p, nl) > width && !fits_exactly(p, nl))
                return false;
            fields = 1;
            p = nl + 1;
        }
        return fits_exactly(p, end);  // the line goes on after a quoted field
    };
    return walk_csv(text.data(), text.data() + text.size(), fit) == Walk::Done;
}

} // namespace storage
