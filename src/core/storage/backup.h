// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Backup and restore of the data folder as one zip archive.

#include "core/storage/records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace storage {

QString backup_default_name(const std::optional<QDate>& today = std::nullopt);
// The files a backup takes: every *.csv file of the data folder, sorted.
QStringList backup_files();
inline const QString NOTHING_TO_BACK_UP = QStringLiteral(
    "There's nothing to back up yet: nothing has been saved in the app so far.");
// Thrown by export_backup when there is nothing to back up; no file is written.
class NothingToBackUp : public StorageError {
public:
    using StorageError::StorageError;
};
// The limits a backup is held to, the same on export and on restore, so
// that a backup the program saves is one it can always restore: forty years
// of a sensor's readings every five minutes (about 200 MB) fit in one file,
// and every record file of those years together in the whole.
inline constexpr qint64 MAX_MEMBER_BYTES = qint64(256) << 20;
inline constexpr qint64 MAX_RESTORE_BYTES = qint64(512) << 20;

// Why a data file of this name holding these bytes couldn't be restored from
// a backup, empty when it can: larger than MAX_MEMBER_BYTES, not plain UTF-8
// text, or (a file of rows) a first line without the file's own columns,
// which every later save of it would refuse.
QString _restore_refusal(const QString& name, QByteArrayView bytes);

// Saves every *.csv file of the data folder into a zip archive. A backup
// that restore would refuse (a data file over the limits, or one the
// program can't read) is refused here instead, naming the file and why, and
// nothing is written.
void export_backup(const QString& zip_path);

// The known data files of the folder that a restore of this backup would
// remove, because the backup lacks them (an older backup, made before the
// file existed), in catalogue order. Checks the archive's list of files
// first, throwing StorageError as restore_backup would.
QStringList restore_removes(const QString& zip_path);
// Words for a data file, for the owner: "the injection log".
QString data_file_words(const QString& name);

// The automatic backup a restore leaves in the data folder of the records it
// replaces: "before-restore-2027-01-04.zip" on that day, a number added when
// that name is taken ("before-restore-2027-01-04 (2).zip").
QString _before_restore_name(const QString& dir, const QDate& day);

// Replaces the data files with the backup's, all of them or none: a damaged
// or oversized archive, or one holding a file the program couldn't read, is
// refused before anything changes. The data files it replaces or removes
// are first saved as an automatic backup in the data folder, whose path goes
// to `kept_as` (empty when the folder held none). Returns how many files
// were restored.
int restore_backup(const QString& zip_path, QString* kept_as = nullptr);

// One entry of a zip archive's list of files, as checked against the archive.
struct ZipEntry {
    QString name;
    QByteArray raw_name;
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    quint32 compressed = 0;
    quint32 size = 0;
    quint32 offset = 0;
};
// The entries of a zip archive after checking that its list of files, its
// entry count and every member's own header agree and that no members
// overlap; throws StorageError naming what is wrong.
QList<ZipEntry> _verify_zip(const QString& zip_path);
// Throws the StorageError that refuses the damaged backup at `zip_path`,
// saying why.
[[noreturn]] void _backup_damaged(const QString& zip_path, const QString& why);

} // namespace storage
