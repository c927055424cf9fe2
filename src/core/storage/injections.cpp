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
    if (!replacing) {
        _append_row(INJECTIONS_FILE, INJECTION_FIELDS, row);
        return;
    }
    // Written row by row from the file's bytes: the log may hold decades.
    rewrite_rows(INJECTIONS_FILE, INJECTION_FIELDS, replacing ? all_but(*replacing) : KeepRow(),
                 {row});
}

} // namespace storage
