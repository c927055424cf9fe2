// SPDX-License-Identifier: GPL-3.0-or-later
// Checking a backup archive's own structure.
//
// QuaZip trusts the central directory at the end of the archive. Before any
// member is read, the whole directory is checked against the archive: the
// entry count, every entry's local header (same name, method, flags, CRC and
// sizes), entries that don't overlap, and nothing but the directory between
// the last member and the end record. A damaged archive is refused here, so
// that no known file can seem to be missing from it.

#include "core/numbers.h"
#include "core/storage/backup.h"
#include "core/storage/shared_rows.h"
#include "core/sync/computer.h"
#include "core/sync/layout.h"

#include <QFile>
#include <algorithm>

namespace storage {

void _backup_damaged(const QString& zip_path, const QString& why)
{
    throw StorageError(QStringLiteral("%1: the backup is damaged (%2), so nothing was restored.")
                           .arg(zip_path, why));
}

namespace {

quint32 u32(const QByteArray& b, qsizetype at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16
        | quint32(uchar(b[at + 3])) << 24;
}
quint16 u16(const QByteArray& b, qsizetype at)
{
    return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8);
}

QByteArray read_at(QFile& f, qint64 at, qint64 size, const QString& zip_path)
{
    if (at < 0 || size < 0 || at + size > f.size() || !f.seek(at))
        _backup_damaged(zip_path, QStringLiteral("a record points outside the file"));
    const QByteArray bytes = f.read(size);
    if (bytes.size() != size)
        _backup_damaged(
            zip_path, QStringLiteral("it can't be read in full: %1").arg(f.errorString()));
    return bytes;
}

// Where the archive's list of files lies, from its end record: the last
// signature whose comment runs exactly to the end.
struct EndRecord {
    quint16 total = 0; // the entries it counts
    quint32 cd_size = 0, cd_at = 0;
};

EndRecord read_end_record(QFile& f, const QString& zip_path)
{
    const qint64 size = f.size();
    if (size < 22)
        _backup_damaged(zip_path, QStringLiteral("it is too short to be a zip archive"));

    const qint64 tail_at = std::max<qint64>(0, size - (22 + 0xffff));
    const QByteArray tail = read_at(f, tail_at, size - tail_at, zip_path);
    qsizetype end = -1;
    for (qsizetype at = tail.size() - 22; at >= 0; --at) {
        if (tail.at(at) == 'P' && u32(tail, at) == 0x06054b50
            && at + 22 + u16(tail, at + 20) == tail.size()) {
            end = at;
            break;
        }
    }
    if (end < 0)
        _backup_damaged(zip_path, QStringLiteral("its end record is missing"));
    const qint64 end_at = tail_at + end;
    const quint16 disk = u16(tail, end + 4), cd_disk = u16(tail, end + 6);
    const quint16 on_disk = u16(tail, end + 8), total = u16(tail, end + 10);
    const quint32 cd_size = u32(tail, end + 12), cd_at = u32(tail, end + 16);
    if (disk != 0 || cd_disk != 0 || on_disk != total)
        _backup_damaged(zip_path, QStringLiteral("it claims to be split over several disks"));
    if (total == 0xffff || cd_size == 0xffffffffu || cd_at == 0xffffffffu)
        _backup_damaged(zip_path,
            QStringLiteral("it uses the large-archive format, which no Quillaby "
                           "backup needs"));
    if (qint64(cd_at) + cd_size != end_at)
        _backup_damaged(
            zip_path, QStringLiteral("its list of files isn't where its end record says"));
    return { total, cd_size, cd_at };
}

// The entries of the list of files, as many as the end record counts.
QList<ZipEntry> read_entries(QFile& f, const EndRecord& end, const QString& zip_path)
{
    const QByteArray cd = read_at(f, end.cd_at, end.cd_size, zip_path);
    QList<ZipEntry> entries;
    qsizetype at = 0;
    while (at < cd.size()) {
        if (at + 46 > cd.size() || u32(cd, at) != 0x02014b50)
            _backup_damaged(zip_path,
                QStringLiteral("its list of files is broken at entry %1").arg(entries.size() + 1));
        ZipEntry e;
        e.flags = u16(cd, at + 8);
        e.method = u16(cd, at + 10);
        e.crc = u32(cd, at + 16);
        e.compressed = u32(cd, at + 20);
        e.size = u32(cd, at + 24);
        const quint16 name_len = u16(cd, at + 28), extra_len = u16(cd, at + 30),
                      comment_len = u16(cd, at + 32);
        e.offset = u32(cd, at + 42);
        if (at + 46 + name_len + extra_len + comment_len > cd.size())
            _backup_damaged(zip_path,
                QStringLiteral("its list of files is broken at entry %1").arg(entries.size() + 1));
        e.raw_name = cd.mid(at + 46, name_len);
        e.name = QString::fromUtf8(e.raw_name);
        at += 46 + name_len + extra_len + comment_len;
        entries << e;
    }
    if (entries.size() != end.total)
        _backup_damaged(zip_path,
            QStringLiteral("its end record counts %1 files but its list holds %2")
                .arg(num::whole(end.total), num::whole(entries.size())));
    return entries;
}

// Checks an entry against its member's local header (and the trailer after
// its data, when the sizes and CRC follow the data); gives where the member
// ends, which must be before the list of files at `cd_at`.
qint64 checked_member_end(QFile& f, const ZipEntry& e, quint32 cd_at, const QString& zip_path)
{
    const QByteArray local = read_at(f, e.offset, 30, zip_path);
    if (u32(local, 0) != 0x04034b50)
        _backup_damaged(
            zip_path, QStringLiteral("“%1” isn't where the list of files says").arg(e.name));
    const quint16 name_len = u16(local, 26), extra_len = u16(local, 28);
    const QByteArray name = read_at(f, e.offset + 30, name_len, zip_path);
    const bool descriptor = e.flags & 0x08; // sizes and CRC follow the data
    quint64 local_compressed = u32(local, 18), local_size = u32(local, 22);
    if (local_compressed == 0xffffffffu && local_size == 0xffffffffu) {
        // A writer that always uses the large-archive form (Python's
        // force_zip64) gives the sizes in the header's extra field.
        const QByteArray extra = read_at(f, e.offset + 30 + name_len, extra_len, zip_path);
        for (qsizetype x = 0; x + 4 <= extra.size();) {
            const quint16 id = u16(extra, x), len = u16(extra, x + 2);
            if (id == 0x0001 && len >= 16 && x + 4 + 16 <= extra.size()) {
                local_size = u32(extra, x + 4) | quint64(u32(extra, x + 8)) << 32;
                local_compressed = u32(extra, x + 12) | quint64(u32(extra, x + 16)) << 32;
                break;
            }
            x += 4 + len;
        }
    }
    if (name != e.raw_name || u16(local, 8) != e.method
        || (u16(local, 6) & 0x0f) != (e.flags & 0x0f)
        || (!descriptor
            && (u32(local, 14) != e.crc || local_compressed != e.compressed
                || local_size != e.size)))
        _backup_damaged(zip_path,
            QStringLiteral("the details of “%1” don't agree with the list of "
                           "files")
                .arg(QString::fromUtf8(name)));
    qint64 data_end = qint64(e.offset) + 30 + name_len + extra_len + e.compressed;
    if (descriptor && data_end + 12 <= qint64(cd_at)) {
        // CRC and sizes after the data, with or without a signature.
        const QByteArray trailer
            = read_at(f, data_end, std::min<qint64>(16, cd_at - data_end), zip_path);
        const bool signed_ = trailer.size() >= 16 && u32(trailer, 0) == 0x08074b50;
        const qsizetype from = signed_ ? 4 : 0;
        if (u32(trailer, from) != e.crc || u32(trailer, from + 4) != e.compressed
            || u32(trailer, from + 8) != e.size)
            _backup_damaged(zip_path,
                QStringLiteral("the details of “%1” don't agree with the list of "
                               "files")
                    .arg(e.name));
        data_end += signed_ ? 16 : 12;
    }
    if (data_end > qint64(cd_at))
        _backup_damaged(
            zip_path, QStringLiteral("“%1” runs past the end of the members").arg(e.name));
    return data_end;
}

// The members (from, end) follow one another from the start with nothing
// between them up to the list of files: no member hidden from the list,
// none shared by two entries.
void check_members_adjoin(
    QList<QPair<qint64, qint64>> spans, quint32 cd_at, const QString& zip_path)
{
    std::sort(spans.begin(), spans.end());
    qint64 next = 0;
    for (const auto& span : spans) {
        if (span.first < next)
            _backup_damaged(zip_path, QStringLiteral("two of its files overlap"));
        if (span.first > next)
            _backup_damaged(
                zip_path, QStringLiteral("it holds data its list of files doesn't name"));
        next = span.second;
    }
    if (next != qint64(cd_at))
        _backup_damaged(zip_path, QStringLiteral("it holds data its list of files doesn't name"));
}

} // namespace

const QStringList& computer_files()
{
    // The record files, and the removals noted of them (without which a
    // record removed since would come back from another computer's copy).
    static const QStringList files = known_files() + QStringList{REMOVED_FILE};
    return files;
}

std::optional<ComputerMember> _computer_member(const QString& zip_path, const QString& name)
{
    QString path = name;
#ifdef Q_OS_WIN
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
    QStringList parts = path.split(QLatin1Char('/'));
    const QLatin1String computers(shared_care::COMPUTERS_FOLDER);
    if (!parts.contains(computers))
        return std::nullopt;
    // A folder entry ends with "/": its last part is empty.
    const bool folder = parts.last().isEmpty();
    if (folder)
        parts.removeLast();
    const bool fits = parts.first() == computers
        && (parts.size() == 1
            || (shared_care::is_computer_id(parts.at(1))
                && (parts.size() == 2 || (parts.size() == 3 && !folder && computer_files().contains(parts.at(2))))));
    if (!fits)
        throw StorageError(QStringLiteral("%1: the backup holds “%2”, which is no file Quillaby keeps "
                                          "in a computer’s folder, so nothing was restored.")
                               .arg(zip_path, name));
    if (parts.size() == 1)
        return ComputerMember{};
    return ComputerMember{parts.at(1), parts.size() == 3 ? parts.at(2) : QString()};
}

QList<ZipEntry> _verify_zip(const QString& zip_path)
{
    QFile f(zip_path);
    if (!f.open(QIODevice::ReadOnly))
        throw StorageError(QStringLiteral("%1: %2").arg(zip_path, f.errorString()));
    const EndRecord end = read_end_record(f, zip_path);
    const QList<ZipEntry> entries = read_entries(f, end, zip_path);
    QList<QPair<qint64, qint64>> spans;
    for (const ZipEntry& e : entries)
        spans.append({ qint64(e.offset), checked_member_end(f, e, end.cd_at, zip_path) });
    check_members_adjoin(spans, end.cd_at, zip_path);
    for (const ZipEntry& e : entries)
        (void)_computer_member(zip_path, e.name);
    return entries;
}

} // namespace storage
