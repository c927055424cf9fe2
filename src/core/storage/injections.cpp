// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/injections.h"

#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/readings.h"
#include "core/storage/row_files.h"
#include "core/storage/row_reader.h"

namespace storage {

using namespace detail;

QList<Record> load_injections()
{
    return _load_rows(INJECTIONS_FILE);
}

QList<Record> injections_between(const QDate& from, const QDate& to)
{
    const QByteArray first = from.toString(Qt::ISODate).toUtf8(), last = to.toString(Qt::ISODate).toUtf8();
    // ISO dates compare as text.
    return rows_where(INJECTIONS_FILE, QStringLiteral("date"), [&](const std::optional<QByteArrayView>& date) {
        return date && *date >= QByteArrayView(first) && *date <= QByteArrayView(last);
    });
}

void save_injection(const Record& row, const std::optional<Record>& replacing)
{
    RowsToRewrite file = rows_for_rewrite(INJECTIONS_FILE, INJECTION_FIELDS);
    if (replacing)
        for (qsizetype i = 0; i < file.rows.size(); ++i)
            if (same_row(file.rows.at(i), *replacing)) {
                file.rows.removeAt(i);
                break;
            }
    file.rows << row;
    rewrite_path(data_path(INJECTIONS_FILE), file.fields, file.rows);
}

} // namespace storage
