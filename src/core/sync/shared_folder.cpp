// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/shared_folder.h"

#include "core/storage/atomic_file.h"
#include "core/storage/csv.h"
#include "core/storage/csv_scan.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/file_set.h"
#include "core/storage/file_stamp.h"
#include "core/storage/records.h"
#include "core/storage/row_files.h"
#include "core/storage/shared_rows.h"
#include "core/sync/clock.h"
#include "core/sync/conflict_copies.h"
#include "core/sync/layout.h"
#include "core/sync/shared_files.h"
#include "core/utf8.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <deque>
#include <mutex>

namespace shared_care {

using storage::Record;
using namespace files;

void open_shared_folder(const QString& data_dir, const QString& computer_id)
{
    const QString own = computer_folder(data_dir, computer_id);
    if (!QDir().mkpath(own))
        throw storage::StorageError(QStringLiteral("Could not make the folder “%1”.")
                                        .arg(QDir::toNativeSeparators(own)));
    move_old_layout(data_dir, own);
    storage::_use_records_dir(own);
    // This computer's changes go on after its latest one, even with its
    // wall clock put back since: the ends of its files hold the latest.
    QByteArray latest;
    for (const QString& name : storage::known_files() + QStringList{storage::REMOVED_FILE}) {
        const QString path = QDir(own).filePath(name);
        const qint64 size = QFileInfo(path).size();
        const QByteArray end = bytes_at(path, std::max<qint64>(0, size - 4096), size).value_or(QByteArray());
        for (qsizetype at = end.indexOf('-'); at >= CLOCK_MS_DIGITS; at = end.indexOf('-', at + 1)) {
            const QByteArrayView text(end.constData() + at - CLOCK_MS_DIGITS,
                                      std::min<qsizetype>(end.size() - (at - CLOCK_MS_DIGITS),
                                                          CLOCK_MS_DIGITS + 1 + CLOCK_COUNTER_DIGITS + 1 + 16));
            if (is_clock_text(text) && text > QByteArrayView(latest))
                latest = text.toByteArray();
        }
    }
    if (!latest.isEmpty())
        storage::_saw_clock(QString::fromLatin1(latest));
    take_in_all();
}

QStringList mark_unmarked(const QStringList& names)
{
    QStringList changed;
    if (!storage::_shared_layout())
        return changed;
    for (const QString& name : names) {
        const QString path = storage::data_path(name);
        if (!QFileInfo(path).isFile())
            continue;
        try {
            if (key_value_file(name)) {
                QList<QStringList> records = storage::detail::read_records(path);
                bool unmarked = false;
                for (QStringList& r : records)
                    if (r.size() == 2) {
                        r << storage::_next_clock();
                        unmarked = true;
                    }
                if (unmarked) {
                    storage::detail::write_records(path, records);
                    changed << name;
                }
                continue;
            }
            // The rows as the store keeps them (this computer's own adds and
            // take-ins leave them kept), looked at as their bytes.
            const QList<Record> own = storage::_load_rows(name);
            if (own.isEmpty())
                continue;
            const QStringList header = own.first().names();
            MarkColumns marks;
            const bool unmarked = std::any_of(own.begin(), own.end(), [&](const Record& r) {
                return marks.id(r).isEmpty();
            });
            if (!unmarked)
                continue;
            // Refused, as any rewrite, when it couldn't keep every line.
            const storage::detail::RowsToRewrite file = storage::detail::rows_for_rewrite(name, own_columns(header));
            storage::detail::rewrite_path(path, file.fields, file.rows);
            changed << name;
        } catch (const storage::StorageError&) {
            // A file the program can't rewrite is left as it is, and shown
            // as it is; its next save tells the owner why.
        }
    }
    return changed;
}

} // namespace shared_care
