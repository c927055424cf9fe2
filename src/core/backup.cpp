// Backup and restore of the data folder as one zip archive.
//
// A backup holds every *.csv file of the data folder under its bare name.
// A restore only ever takes the eight known data files, looked up by the base
// name of each member, and never leaves the owner with less than before:
// every member it will use is read and checked in full first, and if putting
// the files in place fails part way, the files already replaced are put back.

#include "core/dates.h"
#include "core/storage.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <optional>

namespace storage {

namespace {

const QString NOT_A_BACKUP = QStringLiteral("This file doesn't look like a Quillaby backup.");

QString zip_reason(int code)
{
    return QStringLiteral("zip error %1").arg(code);
}

// The name a member is filed under: the text after its last folder separator.
QString base_name(const QString& member)
{
    qsizetype cut = member.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    cut = std::max(cut, member.lastIndexOf(QLatin1Char('\\')));
#endif
    return member.mid(cut + 1);
}

QByteArray read_file(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw StorageError(QStringLiteral("%1: %2").arg(path, f.errorString()));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw StorageError(QStringLiteral("%1: %2").arg(path, f.errorString()));
    return bytes;
}

// Reads the current member of an open archive whole, refusing anything that
// would hand back less or other than what was stored.
QByteArray read_member(QuaZip& zip, const QuaZipFileInfo64& info, const QString& zip_path)
{
    const QString where = QStringLiteral("%1 (%2)").arg(zip_path, info.name);
    if (info.isEncrypted())
        throw StorageError(QStringLiteral("%1: the file inside the backup is protected by a "
                                          "password and can't be read.").arg(where));
    QuaZipFile member(&zip);
    if (!member.open(QIODevice::ReadOnly))
        throw StorageError(QStringLiteral("%1: can't be opened (%2).")
                               .arg(where, zip_reason(member.getZipError())));
    const QByteArray bytes = member.readAll();
    // Read errors must be taken now: close() resets them.
    const int read_error = member.getZipError();
    member.close();
    const int close_error = member.getZipError();   // a CRC mismatch shows only here
    if (read_error != UNZ_OK || close_error != UNZ_OK)
        throw StorageError(QStringLiteral("%1: the file inside the backup is damaged (%2).")
                               .arg(where, zip_reason(read_error != UNZ_OK ? read_error
                                                                           : close_error)));
    if (quint64(bytes.size()) != info.uncompressedSize)
        throw StorageError(QStringLiteral("%1: the file inside the backup is incomplete "
                                          "(%2 of %3 bytes).")
                               .arg(where)
                               .arg(bytes.size())
                               .arg(info.uncompressedSize));
    return bytes;
}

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

// True for a zip archive without members: nothing but an end-of-archive
// record saying so (QuaZip refuses to open one).
bool is_empty_zip(const QString& zip_path)
{
    QFile f(zip_path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 22 || f.size() > 22 + 0xffff)
        return false;
    const QByteArray bytes = f.readAll();
    auto u16 = [&](qsizetype at) { return int(uchar(bytes[at])) | int(uchar(bytes[at + 1])) << 8; };
    return bytes.startsWith(QByteArray("PK\x05\x06", 4)) && u16(8) == 0 && u16(10) == 0
           && u16(20) == bytes.size() - 22;
}

// Everything the restore will put in place, read and checked before any data
// file is touched: known file name -> its bytes.
QHash<QString, QByteArray> read_backup(const QString& zip_path)
{
    QuaZip zip(zip_path);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdUnzip)) {
        if (is_empty_zip(zip_path))
            throw StorageError(NOT_A_BACKUP);
        throw StorageError(QStringLiteral("%1: this file isn't a zip archive, or it is damaged.")
                               .arg(zip_path));
    }

    // Which member provides each known file: the last one of that base name.
    const QStringList& known = known_files();
    QHash<QString, int> winner;
    for_each_member(zip, zip_path, [&](int index, const QuaZipFileInfo64& info) {
        const QString base = base_name(info.name);
        if (!base.isEmpty() && known.contains(base))
            winner.insert(base, index);
    });
    if (winner.isEmpty())
        throw StorageError(NOT_A_BACKUP);

    QHash<QString, QByteArray> contents;
    for_each_member(zip, zip_path, [&](int index, const QuaZipFileInfo64& info) {
        const QString base = base_name(info.name);
        if (winner.value(base, -1) == index)
            contents.insert(base, read_member(zip, info, zip_path));
    });
    zip.close();
    return contents;
}

} // namespace

QString backup_default_name(const std::optional<QDate>& today)
{
    const QDate day = today.value_or(QDate::currentDate());
    return QStringLiteral("Quillaby backup %1.zip").arg(dates::iso(day));
}

void export_backup(const QString& zip_path)
{
    const QDir dir(data_dir());
    QStringList names;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.toLower().endsWith(QLatin1String(".csv")))
            names << name;
    }
    std::sort(names.begin(), names.end());

    // The archive is built in memory and then written in one atomic step, so
    // a failed export never leaves a broken file over an earlier backup.
    QBuffer buffer;
    {
        QuaZip zip(&buffer);
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate))
            throw StorageError(QStringLiteral("%1: the backup can't be started (%2).")
                                   .arg(zip_path, zip_reason(zip.getZipError())));
        for (const QString& name : names) {
            const QString path = dir.filePath(name);
            const QByteArray bytes = read_file(path);
            QuaZipFile member(&zip);
            if (!member.open(QIODevice::WriteOnly, QuaZipNewInfo(name, path), nullptr, 0,
                             Z_DEFLATED, Z_DEFAULT_COMPRESSION)
                || member.write(bytes) != bytes.size()) {
                throw StorageError(QStringLiteral("%1: %2 couldn't be added to the backup (%3).")
                                       .arg(zip_path, name, zip_reason(member.getZipError())));
            }
            member.close();
            if (member.getZipError() != ZIP_OK)
                throw StorageError(QStringLiteral("%1: %2 couldn't be added to the backup (%3).")
                                       .arg(zip_path, name, zip_reason(member.getZipError())));
        }
        zip.close();
        if (zip.getZipError() != ZIP_OK)
            throw StorageError(QStringLiteral("%1: the backup couldn't be finished (%2).")
                                   .arg(zip_path, zip_reason(zip.getZipError())));
    }
    _atomic_write_bytes(zip_path, buffer.data());
}

int restore_backup(const QString& zip_path)
{
    const QHash<QString, QByteArray> contents = read_backup(zip_path);

    // What the folder holds now, so that a failure part way can put it back.
    const QDir dir(data_dir());
    QHash<QString, std::optional<QByteArray>> before;
    for (const QString& name : known_files()) {
        const QString path = dir.filePath(name);
        before.insert(name, QFileInfo(path).isFile() ? std::optional(read_file(path))
                                                      : std::nullopt);
    }

    QStringList changed;
    try {
        for (const QString& name : known_files()) {
            if (contents.contains(name)) {
                changed << name;
                _atomic_write_bytes(dir.filePath(name), contents.value(name));
            }
        }
        for (const QString& name : known_files()) {
            if (contents.contains(name) || !before.value(name))
                continue;
            changed << name;
            QFile f(dir.filePath(name));
            if (!f.remove())
                throw StorageError(QStringLiteral("%1: %2").arg(f.fileName(), f.errorString()));
        }
    } catch (...) {
        // Put back what was there; the first failure is the one reported.
        for (const QString& name : changed) {
            const QString path = dir.filePath(name);
            try {
                if (const auto& old = before.value(name))
                    _atomic_write_bytes(path, *old);
                else
                    QFile::remove(path);
            } catch (...) {
            }
        }
        throw;
    }
    return int(contents.size());
}

} // namespace storage
