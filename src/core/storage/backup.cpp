// SPDX-License-Identifier: GPL-3.0-or-later
// Backup and restore of the data folder as one zip archive (the restore is in
// restore.cpp, the members' reading and writing they share in backup_zip.h).
//
// A backup holds every *.csv file of the data folder under its bare name,
// and the record files of every computer's folder in it under their paths
// there (computers/<id>/<file>). A restore only ever takes the known data
// files: for the data folder itself looked up by the base name of each
// member outside the computers' folders, for this computer's own folder
// joined from every computer's files in the backup. It never leaves the
// owner with less than before:
// every member it will use is read and checked in full first, and if putting
// the files in place fails part way, the files already replaced are put back.

#include "core/numbers.h"
#include "core/present.h"
#include "core/storage/backup.h"
#include "core/storage/backup_zip.h"

#include "core/dates.h"
#include "core/storage/atomic_file.h"
#include "core/storage/care_records.h"
#include "core/storage/csv.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/file_set.h"
#include "core/storage/refusals.h"
#include "core/storage/shared_rows.h"
#include "core/storage/row_reader.h"
#include "core/storage/weights.h"
#include "core/sync/clock.h"
#include "core/sync/computer.h"
#include "core/sync/layout.h"
#include "core/sync/shared_folder.h"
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
#include <QMap>
#include <QSet>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace storage {

using namespace backup_zip;

namespace backup_zip {

const QString NOT_A_BACKUP = QStringLiteral("This file doesn't look like a Quillaby backup.");

// Where a file of a computer's folder lies in the data folder, and in a
// backup: computers/<id>/<name>.
QString computer_path(const QString& id, const QString& name)
{
    return QStringLiteral("%1/%2/%3").arg(QLatin1String(shared_care::COMPUTERS_FOLDER), id, name);
}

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

// The current member of an open archive, read into a staged file beside its
// target.
std::unique_ptr<TempFile> stage_member(QuaZip& zip, const QuaZipFileInfo64& info,
                                       const QString& zip_path, const QString& target)
{
    auto staged = std::make_unique<TempFile>(target);
    read_member(zip, info, zip_path, [&](const char* data, qint64 n) { staged->write(data, n); });
    staged->finish();
    return staged;
}

} // namespace backup_zip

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
    for (const QString& id : shared_care::computers_in(dir.path())) {
        const QDir folder(shared_care::computer_folder(dir.path(), id));
        for (const QString& name : computer_files())
            if (QFileInfo(folder.filePath(name)).isFile())
                names << computer_path(id, name);
    }
    return names;
}

namespace backup_zip {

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

// Adds the member `name` holding `bytes`, dated as the file at `path` (when
// given); with no bytes and a name ending in "/", a folder's entry.
void add_member(QuaZip& zip, const QString& zip_path, const QString& name, const QString& path,
                const QByteArray& bytes)
{
    QuaZipFile member(&zip);
    if (!member.open(QIODevice::WriteOnly, path.isEmpty() ? QuaZipNewInfo(name) : QuaZipNewInfo(name, path),
                     nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION)
        || member.write(bytes) != bytes.size()) {
        throw StorageError(QStringLiteral("%1: %2 couldn't be added to the backup (%3).")
                               .arg(zip_path, name, zip_reason(member.getZipError())));
    }
    member.close();
    if (member.getZipError() != ZIP_OK)
        throw StorageError(QStringLiteral("%1: %2 couldn't be added to the backup (%3).")
                               .arg(zip_path, name, zip_reason(member.getZipError())));
}

// Writes the files `names` of the data folder `dir` into a new zip archive
// at `zip_path`, each under its name there: a bare name, or a computer's
// file as computers/<id>/<name>, after its folder's entry. A name ending in
// "/" is a folder's entry alone. The archive is built in memory and then
// written in one atomic step, so a failed backup never leaves a broken file
// over an earlier one; each file is read while it is added.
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
        QSet<QString> folders;
        for (const QString& name : names) {
            const QString folder = name.left(name.lastIndexOf(QLatin1Char('/')) + 1);
            if (!folder.isEmpty() && !folders.contains(folder)) {
                folders.insert(folder);
                add_member(zip, zip_path, folder, QString(), QByteArray());
            }
            if (name == folder)
                continue;
            const QString path = d.filePath(name);
            const QByteArray bytes = read_file(path);
            total += bytes.size();
            // A backup that restore would refuse is refused now, while the
            // records it would have kept are still here.
            const QString base = base_name(name);
            if (check && known_files().contains(base)) {
                const QString why = _restore_refusal(base, bytes);
                if (!why.isEmpty())
                    detail::fail(QStringLiteral("Could not back up"), path,
                                 why + QStringLiteral(". No backup was saved."));
            }
            if (check && !total_refusal(total).isEmpty())
                detail::fail(QStringLiteral("Could not back up"), dir,
                             total_refusal(total) + QStringLiteral(". No backup was saved."));
            add_member(zip, zip_path, name, path, bytes);
        }
        zip.close();
        if (zip.getZipError() != ZIP_OK)
            throw StorageError(QStringLiteral("%1: the backup couldn't be finished (%2).")
                                   .arg(zip_path, zip_reason(zip.getZipError())));
    }
    _atomic_write_bytes(zip_path, buffer.data());
}

} // namespace backup_zip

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
        {HYPO_FILE, QStringLiteral("the hypo episodes")},
        {MEDICINES_FILE, QStringLiteral("the other medicines")},
        {SEASONS_FILE, QStringLiteral("the seasons")},
        {REMOVED_FILE, QStringLiteral("the records removed")},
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

} // namespace storage
