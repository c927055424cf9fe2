#include "core/storage/refusals.h"

#include "core/storage/csv_scan.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"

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

} // namespace

QString _row_file_refusal(const QList<QStringList>& records, const QStringList& fields)
{
    qsizetype i = 0;
    while (i < records.size() && records.at(i).isEmpty())
        ++i;
    if (i >= records.size())
        return QString();  // nothing stored yet
    const QStringList& header = records.at(i);
    QStringList missing;
    for (const QString& f : fields)
        if (!header.contains(f))
            missing << f;
    if (!missing.isEmpty())
        return QStringLiteral("its first line doesn't name the column%1 %2 (it may have been "
                              "saved by another program, with semicolons or in another layout), "
                              "so its rows can't be read safely")
            .arg(missing.size() > 1 ? QStringLiteral("s") : QString(),
                 QStringLiteral("“") + missing.join(QStringLiteral("”, “")) + QStringLiteral("”"));
    for (qsizetype c = 0; c < header.size(); ++c)
        if (!header.at(c).isEmpty() && header.indexOf(header.at(c)) < c)
            return QStringLiteral("its first line names the column “%1” twice (a column added in a "
                                  "spreadsheet?), so saving would write one of them over the "
                                  "other. Rename one of them in the file and save again")
                .arg(header.at(c));
    for (qsizetype row = i + 1; row < records.size(); ++row) {
        if (records.at(row).size() > header.size())
            return QStringLiteral("row %1 holds more values than its first line names (a "
                                  "decimal comma, or a comma in an unquoted text?), so it can't "
                                  "be read safely")
                .arg(row + 1);
    }
    return QString();
}

QString _key_value_refusal(const QList<QStringList>& records, bool two_fields_only)
{
    for (qsizetype row = 0; row < records.size(); ++row) {
        const qsizetype n = records.at(row).size();
        if (n == 1 || (two_fields_only && n > 2))
            return QStringLiteral("row %1 isn't a name and a value separated by a comma (it may "
                                  "have been saved by another program), so it can't be read "
                                  "safely")
                .arg(row + 1);
    }
    return QString();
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
    const QString reason = _row_file_refusal(records, fields);
    if (!reason.isEmpty())
        refuse(path, reason);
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
    const QString reason = _key_value_refusal(records, two_fields_only);
    if (!reason.isEmpty())
        refuse(path, reason);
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
