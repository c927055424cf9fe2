// SPDX-License-Identifier: GPL-3.0-or-later
// Backup and restore of the data folder as one zip archive.
//
// A backup holds every *.csv file of the data folder under its bare name.
// A restore only ever takes the eight known data files, looked up by the base
// name of each member, and never leaves the owner with less than before:
// every member it will use is read and checked in full first, and if putting
// the files in place fails part way, the files already replaced are put back.

#include "core/numbers.h"
#include "core/present.h"
#include "core/storage/backup.h"

#include "core/dates.h"
#include "core/storage/atomic_file.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/file_set.h"
#include "core/storage/refusals.h"
#include "core/storage/row_reader.h"
#include "core/storage/weights.h"
#include "core/utf8.h"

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
#include <memory>
#include <optional>
#include <vector>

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

// Reads the current member of an open archive into a staged file beside its
// target, in pieces, refusing anything that would hand back less, more or
// other than what was stored, or more than MAX_MEMBER_BYTES.
std::unique_ptr<TempFile> stage_member(QuaZip& zip, const QuaZipFileInfo64& info,
                                       const QString& zip_path, const QString& target)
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
    auto staged = std::make_unique<TempFile>(target);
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
        staged->write(chunk.constData(), n);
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
    staged->finish();
    return staged;
}

} // namespace

QString backup_default_name(const std::optional<QDate>& today)
{
    const QDate day = today.value_or(present::today());
    return QStringLiteral("Quillaby backup %1.zip").arg(dates::iso(day));
}

QStringList backup_files()
{
    const QDir dir(data_dir());
    QStringList names;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.toLower().endsWith(QLatin1String(".csv")))
            names << name;
    }
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(bytes >> 20);
}

// The first line of a CSV text that is not blank, as the reader cuts it;
// `more` tells whether any record that is not blank follows it.
QStringList first_line(QByteArrayView text, bool* more)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && (*p == '\r' || *p == '\n'))
        ++p;
    const char* stop = end;
    detail::walk_csv(p, end, [&](const char* from, const char* to) {
        for (const char* q = from; q < to; ++q)
            if (*q == '\r' || *q == '\n') {
                stop = q;
                return false;
            }
        return true;
    });
    detail::OneRecord record;
    QStringList names;
    for (const QByteArrayView f : record.read(p, stop))
        names << utf8_field_text(f);
    *more = std::any_of(stop, end, [](char c) { return c != '\r' && c != '\n'; });
    return names;
}

// Why the files of a backup, `total` bytes together, couldn't be restored.
QString total_refusal(qint64 total)
{
    if (total <= MAX_RESTORE_BYTES)
        return QString();
    return QStringLiteral("the files add up to more than %1, more than forty years of records "
                          "take, so a backup of them can't be restored")
        .arg(megabytes(MAX_RESTORE_BYTES));
}

// Writes the files `names` of the data folder `dir` into a new zip archive
// at `zip_path`, each under its bare name. The archive is built in memory
// and then written in one atomic step, so a failed backup never leaves a
// broken file over an earlier one; each file is read while it is added.
void write_archive(const QString& zip_path, const QString& dir, const QStringList& names,
                   bool check)
{
    const QDir d(dir);
    qint64 total = 0;
    QBuffer buffer;
    {
        QuaZip zip(&buffer);
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate))
            throw StorageError(QStringLiteral("%1: the backup can't be started (%2).")
                                   .arg(zip_path, zip_reason(zip.getZipError())));
        for (const QString& name : names) {
            const QString path = d.filePath(name);
            const QByteArray bytes = read_file(path);
            total += bytes.size();
            // A backup that restore would refuse is refused now, while the
            // records it would have kept are still here.
            if (check && known_files().contains(name)) {
                const QString why = _restore_refusal(name, bytes);
                if (!why.isEmpty())
                    detail::fail(QStringLiteral("Could not back up"), path,
                                 why + QStringLiteral(". No backup was saved."));
            }
            if (check && !total_refusal(total).isEmpty())
                detail::fail(QStringLiteral("Could not back up"), dir,
                             total_refusal(total) + QStringLiteral(". No backup was saved."));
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

} // namespace

QString _restore_refusal(const QString& name, QByteArrayView bytes)
{
    if (bytes.size() > MAX_MEMBER_BYTES)
        return QStringLiteral("it is larger than %1, more than forty years of records take, so a "
                              "backup of it can't be restored")
            .arg(megabytes(MAX_MEMBER_BYTES));
    if (!bytes.isValidUtf8())
        return QStringLiteral("it is not plain UTF-8 text, so Quillaby can't read it");
    const QStringList& fields = row_file_fields(name);
    if (fields.isEmpty() && name != WEIGHT_FILE)
        return QString();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // The first line settles whether the file can be saved again; rows wider
    // than it can be set aside from the program.
    bool rows = false;
    const QStringList header = first_line(bytes, &rows);
    if (name == WEIGHT_FILE)
        return _weight_file_refusal(header, rows);
    if (header.isEmpty())
        return QString();  // nothing saved yet
    return _row_file_refusal({header}, fields);
}

void export_backup(const QString& zip_path)
{
    const QStringList names = backup_files();
    if (names.isEmpty())
        throw NothingToBackUp(NOTHING_TO_BACK_UP);
    write_archive(zip_path, data_dir(), names, true);
}

QString data_file_words(const QString& name)
{
    static const QHash<QString, QString> words = {
        {PROFILE_FILE, QStringLiteral("the dog’s profile")},
        {WEIGHT_FILE, QStringLiteral("the weigh-ins")},
        {OBS_FILE, QStringLiteral("the daily checks")},
        {READINGS_FILE, QStringLiteral("the glucose readings")},
        {EXERCISE_FILE, QStringLiteral("the walks during curves")},
        {DIET_FILE, QStringLiteral("the diet plan")},
        {USER_FOODS_FILE, QStringLiteral("your own foods")},
        {SETTINGS_FILE, QStringLiteral("the settings")},
        {INJECTIONS_FILE, QStringLiteral("the injection log")},
        {URINE_FILE, QStringLiteral("the urine tests")},
        {WATER_FILE, QStringLiteral("the water intake")},
        {LABS_FILE, QStringLiteral("the lab results")},
        {DOSE_HISTORY_FILE, QStringLiteral("the dose history")},
    };
    return words.value(name, name);
}

QString _before_restore_name(const QString& dir, const QDate& day)
{
    const QDir d(dir);
    const QString stem = QStringLiteral("before-restore-") + dates::iso(day);
    QString name = stem + QStringLiteral(".zip");
    for (int n = 2; QFileInfo::exists(d.filePath(name)); ++n)
        name = QStringLiteral("%1 (%2).zip").arg(stem).arg(n);
    return name;
}

namespace {

// Which entry provides each known file: the last one of that base name.
QHash<QString, int> known_members(const QList<ZipEntry>& entries)
{
    const QStringList& known = known_files();
    QHash<QString, int> winner;
    for (int i = 0; i < entries.size(); ++i) {
        const QString base = base_name(entries.at(i).name);
        if (!base.isEmpty() && known.contains(base))
            winner.insert(base, i);
    }
    if (winner.isEmpty())
        throw StorageError(NOT_A_BACKUP);
    return winner;
}

// The known files of `dir` that a restore providing `provided` removes.
QStringList removed_by(const QString& dir, const QHash<QString, int>& provided)
{
    const QDir d(dir);
    QStringList removes;
    for (const QString& name : known_files())
        if (!provided.contains(name) && QFileInfo::exists(d.filePath(name)))
            removes << name;
    return removes;
}

// Each member is later held to the size the list declares for it, so the
// declared sizes of the members restored are what the restore unpacks.
void check_unpacked_total(const QList<ZipEntry>& entries, const QHash<QString, int>& winner,
                          const QString& zip_path)
{
    qint64 unpacked = 0;
    for (const int i : winner)
        unpacked += entries.at(i).size;
    if (!total_refusal(unpacked).isEmpty())
        throw StorageError(QStringLiteral("%1: inside the backup %2. Nothing was changed.")
                               .arg(zip_path, total_refusal(unpacked)));
}

// Every file the backup provides, written and synced beside the file it
// replaces in `dir`; nothing of the data folder changes until all are whole.
std::vector<std::unique_ptr<TempFile>> stage_members(const QString& zip_path, const QList<ZipEntry>& entries,
                                                     const QHash<QString, int>& winner, const QString& dir)
{
    QuaZip zip(zip_path);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdUnzip))
        throw StorageError(QStringLiteral("%1: this file isn't a zip archive, or it is damaged.")
                               .arg(zip_path));

    std::vector<std::unique_ptr<TempFile>> staged;
    const QDir d(dir);
    for_each_member(zip, zip_path, [&](int index, const QuaZipFileInfo64& info) {
        if (index >= entries.size() || QString(info.name) != entries.at(index).name)
            _backup_damaged(zip_path, QStringLiteral("its list of files changed while it was read"));
        const QString base = base_name(info.name);
        if (winner.value(base, -1) == index)
            staged.push_back(stage_member(zip, info, zip_path, _write_target(d.filePath(base))));
    });
    zip.close();
    if (int(staged.size()) != winner.size())
        _backup_damaged(zip_path, QStringLiteral("not every file in its list could be found"));
    return staged;
}

// Each staged file is read back as a load reads it: a file the program
// would then refuse to read or to save never replaces a good one. Nor does
// one whose target lies outside the data folder `dir`.
void check_staged(const std::vector<std::unique_ptr<TempFile>>& staged, const QString& zip_path,
                  const QString& dir)
{
    for (const auto& t : staged) {
        const QString name = QFileInfo(t->target()).fileName();
        const QString why = _restore_refusal(name, read_file(t->path()));
        if (!why.isEmpty())
            throw StorageError(QStringLiteral("%1: %2 in the backup (%3) can't be used: %4. "
                                              "Nothing was changed.")
                                   .arg(zip_path, name, data_file_words(name), why));
    }
    for (const auto& t : staged)
        if (QFileInfo(QFileInfo(t->target()).absolutePath()).canonicalFilePath()
            != QFileInfo(dir).canonicalFilePath())
            throw StorageError(QStringLiteral("%1: a data file is a link to another folder, so "
                                              "the backup can't be restored all at once. Nothing "
                                              "was changed.")
                                   .arg(QDir::toNativeSeparators(t->target())));
}

// Keeps the known files of `dir` as a backup of their own beside them, so
// that a restore can be undone; gives its path, or nothing when there is
// nothing to keep.
QString keep_before_restore(const QString& dir)
{
    const QDir d(dir);
    QStringList replaced;
    for (const QString& name : known_files())
        if (QFileInfo(d.filePath(name)).isFile())
            replaced << name;
    QString kept;
    if (!replaced.isEmpty()) {
        kept = d.filePath(_before_restore_name(dir, present::today()));
        write_archive(kept, dir, replaced, false);
    }
    return kept;
}

} // namespace

QStringList restore_removes(const QString& zip_path)
{
    return removed_by(data_dir(), known_members(_verify_zip(zip_path)));
}

int restore_backup(const QString& zip_path, QString* kept_as)
{
    if (kept_as)
        kept_as->clear();
    const QString dir = data_dir();
    // A restore cut off earlier is finished before anything else.
    finish_pending_writes(dir);

    const QList<ZipEntry> entries = _verify_zip(zip_path);
    const QHash<QString, int> winner = known_members(entries);
    check_unpacked_total(entries, winner, zip_path);
    std::vector<std::unique_ptr<TempFile>> staged = stage_members(zip_path, entries, winner, dir);
    check_staged(staged, zip_path, dir);

    // Known files the backup lacks are removed: the folder then holds
    // exactly the backup's set. What the restore replaces or removes is kept
    // first, so the restore can be undone.
    const QStringList removes = removed_by(dir, winner);
    const QString kept = keep_before_restore(dir);
    // All of it happens at once (see _commit_files).
    const int restored = int(staged.size());
    try {
        _commit_files(dir, staged, removes);
    } catch (const StorageError&) {
        // Refused before it took effect: the records are as they were, and
        // a kept copy of them would only puzzle. Once the change is recorded
        // (finished at the next start), the copy is what undoes it.
        if (!kept.isEmpty() && !QFileInfo::exists(QDir(dir).filePath(JOURNAL_FILE)))
            QFile::remove(kept);
        throw;
    }
    if (kept_as)
        *kept_as = kept;
    return restored;
}

} // namespace storage
