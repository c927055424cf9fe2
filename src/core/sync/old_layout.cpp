// SPDX-License-Identifier: GPL-3.0-or-later
// Moving the old layout's record files into this computer's own folder.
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

namespace {

// Carries record files from the top of a data folder into one computer's own folder. Rows get an
// id that depends only on the file name, the row's position and its text, while key and value
// files are merged by key. move_old_layout picks the path for each known file, and removes or sets
// aside the old one only after its content is written at the destination. With the repeatable ids,
// that order lets an interrupted move be run again. write_marked is the direct path for a
// destination that doesn't exist yet, and must give the same ids as old_layout_id.
QString old_layout_id(const QString& name, qsizetype index, const QStringList& values)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(name.toUtf8());
    hash.addData(QByteArrayView("\n"));
    // The position keeps rows with the same text apart: equal rows at 3 and 7 get different ids,
    // so both are kept.
    hash.addData(QByteArray::number(index));
    for (const QString& v : values) {
        // A separator before each value keeps the field boundaries in the hash, so the values ab,
        // c and a, bc don't give the same id.
        hash.addData(QByteArrayView("\x1f"));
        hash.addData(v.toUtf8());
    }
    return QString::fromLatin1(hash.result().toHex().left(16));
}

// Where an old file goes: before-sharing/<name>, or a free name beside it
// when an earlier move left one there.
QString kept_name(const QDir& kept, const QString& name)
{
    if (!kept.exists(name))
        return kept.filePath(name);
    const QFileInfo info(name);
    // With doses.csv already kept, the next one becomes doses (2).csv, then doses (3).csv.
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix());
        if (!kept.exists(candidate))
            return kept.filePath(candidate);
    }
}

// Adds only the keys that `to` lacks. A key already there keeps its value and clock, and of a key
// repeated in `from` the first one counts.
void move_key_values(const QString& from, const QString& to)
{
    QList<QStringList> own = storage::detail::read_records(to);
    QSet<QString> keys;
    for (const QStringList& r : std::as_const(own))
        if (r.size() >= 2)
            keys.insert(r.at(0));
    // A missing destination counts as a change, so it is written even when the old file yields no
    // pairs.
    bool changed = !QFileInfo::exists(to);
    for (const QStringList& r : storage::detail::read_records(from)) {
        if (r.size() < 2 || keys.contains(r.at(0)))
            continue;
        keys.insert(r.at(0));
        own << QStringList{r.at(0), r.at(1), OLD_LAYOUT_CLOCK};
        changed = true;
    }
    if (changed)
        storage::detail::write_records(to, own);
}

// The old file `from` written to `to` (which doesn't exist yet) with its
// rows marked, straight from its bytes: the same ids as move_rows gives.
// False, with nothing written, when its first line names a mark already.
bool write_marked(const QString& name, const QString& from, const QString& to)
{
    const QByteArray bytes = storage::detail::read_utf8(from).value_or(QByteArray());
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 2 + 256);
    std::deque<QByteArray> kept;
    qsizetype width = -1, index = 0;
    bool marked_already = false;
    const QByteArray name_bytes = name.toUtf8();
    // Ends each row after its id: the old layout's clock, then an empty third mark. The rows are
    // put together by hand, so _with_id_columns must leave the three marks last in the header, in
    // this same order.
    const QByteArray tail = "," + OLD_LAYOUT_CLOCK.toLatin1() + ",\r\n";
    storage::detail::scan_csv(bytes.constData(), bytes.constData() + bytes.size(), kept,
                              [&](std::span<const QByteArrayView> f) {
        // Skipped before index moves on, so an empty record doesn't shift the ids of the rows
        // below it.
        if (f.empty() || marked_already) {
            kept.clear();
            return;
        }
        if (width < 0) {
            QStringList header;
            for (const QByteArrayView v : f)
                header << utf8_field_text(v);
            for (const QString& c : storage::id_columns())
                marked_already = marked_already || header.contains(c);
            width = header.size();
            out += storage::csv_record(storage::_with_id_columns(header)).toUtf8();
            kept.clear();
            return;
        }
        // The header sets the width: longer rows are cut to it and shorter ones padded, but only
        // the fields present are hashed. Under three columns the row a,b is written as
        // a,b,,id,clock, and its id comes from a and b alone.
        const qsizetype n = std::min<qsizetype>(qsizetype(f.size()), width);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(name_bytes);
        hash.addData(QByteArrayView("\n"));
        // Counts from 0 at the first row under the header, like the index move_rows passes to
        // old_layout_id. Any other count would give the same row a second id when a move is
        // repeated.
        hash.addData(QByteArray::number(index++));
        for (qsizetype k = 0; k < width; ++k) {
            if (k)
                out += ',';
            if (k < n) {
                hash.addData(QByteArrayView("\x1f"));
                hash.addData(f[size_t(k)]);
                storage::detail::append_field_utf8(out, f[size_t(k)]);
            }
        }
        out += ',';
        out += hash.result().toHex().left(16);
        out += tail;
        kept.clear();
    });
    if (marked_already)
        return false;
    storage::_atomic_write_bytes(to, out);
    return true;
}

void move_rows(const QString& name, const QString& from, const QString& to)
{
    // With no destination there is nothing to merge, so the old file is converted directly. The
    // merge below serves an existing destination, or an old file whose header already names a
    // mark.
    if (!QFileInfo::exists(to) && write_marked(name, from, to))
        return;
    const Rows old = rows_at(from);
    Rows own = rows_at(to);
    // The destination's columns come first and those only the old file has follow: a,b there and
    // b,c in the old file give a,b,c.
    QStringList fields = own.header.isEmpty() ? old.header : own.header;
    for (const QString& c : std::as_const(old.header))
        if (!fields.contains(c))
            fields << c;
    fields = storage::_with_id_columns(fields);
    QSet<QString> ids;
    for (const Record& r : std::as_const(own.rows))
        ids.insert(r.value(id_of_field()));
    bool changed = !QFileInfo::exists(to);
    for (qsizetype i = 0; i < old.rows.size(); ++i) {
        const Record& row = old.rows.at(i);
        const QString id = old_layout_id(name, i, row.values());
        // An earlier run that stopped before the old file was taken away has already written this
        // row under the same id.
        if (ids.contains(id))
            continue;
        ids.insert(id);
        Record marked(row.keys(), row.values());
        marked.insert(storage::id_columns().at(0), id);
        marked.insert(storage::id_columns().at(1), OLD_LAYOUT_CLOCK);
        marked.insert(storage::id_columns().at(2), QString());
        own.rows << marked;
        changed = true;
    }
    if (changed)
        storage::detail::rewrite_path(to, fields, own.rows);
}

} // namespace

// Known files go first, then conflict copies. An error leaves the files before it moved, and a
// later run passes over those because they are no longer at the top.
int move_old_layout(const QString& data_dir, const QString& own_folder, bool keep_old)
{
    const QDir top(data_dir);
    const QDir kept(top.filePath(QLatin1String(BEFORE_SHARING_FOLDER)));
    int moved = 0;
    for (const QString& name : storage::known_files()) {
        const QString from = top.filePath(name);
        if (!QFileInfo(from).isFile())
            continue;
        const QString to = QDir(own_folder).filePath(name);
        if (key_value_file(name))
            move_key_values(from, to);
        else
            move_rows(name, from, to);
        // Reached only once the destination write has returned. A stop in between leaves both
        // files, and the next run merges again, skipping the ids and keys already there.
        if (!keep_old) {
            if (!QFile::remove(from))
                throw storage::StorageError(QStringLiteral("Could not remove “%1”.")
                                                .arg(QDir::toNativeSeparators(from)));
            storage::_write_step_done();
            storage::_sync_folder(data_dir);
            ++moved;
            continue;
        }
        if (!QDir().mkpath(kept.path()))
            throw storage::StorageError(QStringLiteral("Could not make the folder “%1”.")
                                            .arg(QDir::toNativeSeparators(kept.path())));
        // QFile::rename doesn't replace an existing file, so the move needs a name that is still
        // free.
        const QString keep_at = kept_name(kept, name);
        if (!QFile::rename(from, keep_at))
            throw storage::StorageError(QStringLiteral("Could not move “%1” to “%2”.")
                                            .arg(QDir::toNativeSeparators(from),
                                                 QDir::toNativeSeparators(keep_at)));
        storage::_write_step_done();
        storage::_sync_folder(data_dir);
        ++moved;
    }
    // A sync engine's conflict copies of the old files go with them, to be
    // found and merged there.
    for (const QString& name : top.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const std::optional<QString> live = live_name_of(name);
        if (!live || !storage::known_files().contains(*live))
            continue;
        const QString to = QDir(own_folder).filePath(name);
        // Copies move unchanged, without marks, whatever keep_old says, and aren't counted in the
        // result. A name already taken or a failed rename is passed over rather than thrown.
        if (QFileInfo::exists(to) || !QFile::rename(top.filePath(name), to))
            continue;  // left where it is, for the owner
        storage::_write_step_done();
        storage::_sync_folder(data_dir);
    }
    return moved;
}

} // namespace shared_care
