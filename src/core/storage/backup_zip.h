// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inside backup and restore only: reading and writing the members of a
// backup's zip archive, and the names and limits both keep to.

#include "core/numbers.h"
#include "core/storage/backup.h"
#include "core/storage/file_set.h"
#include "core/storage/records.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace storage::backup_zip {

extern const QString NOT_A_BACKUP;

// Where a file of a computer's folder lies in the data folder, and in a
// backup: computers/<id>/<name>.
QString computer_path(const QString& id, const QString& name);
// What the zip library's error code means, in words.
QString zip_reason(int code);
// The name a member is filed under: the text after its last folder separator.
QString base_name(const QString& member);
// A file's bytes, or a StorageError naming it.
QByteArray read_file(const QString& path);
// Why members adding up to `total` bytes can't be restored, or nothing.
QString total_refusal(qint64 total);
// Writes the files `names` of `dir` into a new archive at `zip_path`.
void write_archive(const QString& zip_path, const QString& dir, const QStringList& names,
                   bool check_restorable);

// Walks the members of an open archive in stored order.
template <typename Fn>
void for_each_member(QuaZip& zip, const QString& zip_path, Fn&& fn)
{
    int index = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            throw StorageError(QStringLiteral("%1: the list of files in the backup is damaged "
                                              "(%2).").arg(zip_path, zip_reason(zip.getZipError())));
        fn(index++, info);
    }
    if (zip.getZipError() != UNZ_OK)
        throw StorageError(QStringLiteral("%1: the list of files in the backup is damaged (%2).")
                               .arg(zip_path, zip_reason(zip.getZipError())));
}

// Reads the current member of an open archive, in pieces handed to `sink`,
// refusing anything that would hand back less, more or other than what was
// stored, or more than MAX_MEMBER_BYTES.
template <typename Sink>
void read_member(QuaZip& zip, const QuaZipFileInfo64& info, const QString& zip_path, Sink&& sink)
{
    const QString where = QStringLiteral("%1 (%2)").arg(zip_path, info.name);
    if (info.isEncrypted())
        throw StorageError(QStringLiteral("%1: the file inside the backup is protected by a "
                                          "password and can't be read.").arg(where));
    const auto too_large = [&] {
        throw StorageError(QStringLiteral("%1: the file inside the backup is larger than %2 MB, "
                                          "more than forty years of records take, so this backup "
                                          "can't be restored.")
                               .arg(where)
                               .arg(MAX_MEMBER_BYTES >> 20));
    };
    if (info.uncompressedSize > quint64(MAX_MEMBER_BYTES))
        too_large();
    QuaZipFile member(&zip);
    if (!member.open(QIODevice::ReadOnly))
        throw StorageError(QStringLiteral("%1: can't be opened (%2).")
                               .arg(where, zip_reason(member.getZipError())));
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 n = member.read(chunk.data(), chunk.size());
        if (n <= 0)
            break;
        total += n;
        if (total > qint64(info.uncompressedSize) || total > MAX_MEMBER_BYTES) {
            member.close();
            if (total > MAX_MEMBER_BYTES)
                too_large();
            throw StorageError(QStringLiteral("%1: the file inside the backup is damaged (it "
                                              "holds more than the %2 bytes it declares).")
                                   .arg(where, num::whole(qint64(info.uncompressedSize))));
        }
        sink(chunk.constData(), n);
    }
    // Read errors must be taken now: close() resets them.
    const int read_error = member.getZipError();
    member.close();
    const int close_error = member.getZipError();   // a CRC mismatch shows only here
    if (read_error != UNZ_OK || close_error != UNZ_OK)
        throw StorageError(QStringLiteral("%1: the file inside the backup is damaged (%2).")
                               .arg(where, zip_reason(read_error != UNZ_OK ? read_error
                                                                           : close_error)));
    if (quint64(total) != info.uncompressedSize)
        throw StorageError(QStringLiteral("%1: the file inside the backup is incomplete "
                                          "(%2 of %3 bytes).")
                               .arg(where, num::whole(total), num::whole(qint64(info.uncompressedSize))));
}

// The current member of an open archive, read into a staged file beside its
// target.
std::unique_ptr<TempFile> stage_member(QuaZip& zip, const QuaZipFileInfo64& info,
                                       const QString& zip_path, const QString& target);

} // namespace storage::backup_zip
