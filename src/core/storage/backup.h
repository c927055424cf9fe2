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
// The files a backup takes, as paths in the data folder: every *.csv file
// of the data folder itself, sorted, then each computer's folder's files
// (computer_files()) as computers/<id>/<file>.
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

// The known data files of the folder, and of this computer's own folder when
// the backup sets it, that a restore of this backup would remove, because
// the backup lacks them (an older backup, made before the file existed), in
// catalogue order, each name once. Checks the archive's list of files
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
//
// A backup that holds computers' folders (computers/<id>/<file>) also sets
// this computer's own folder: to its own files in the backup, each joined
// with the same file of every other computer in it (by record id, the
// latest change winning), so that nothing the backup holds is lost. Another
// computer's folder is never written (only that computer writes there);
// the ids of those whose files were joined go to `joined_from`.
int restore_backup(const QString& zip_path, QString* kept_as = nullptr,
                   QStringList* joined_from = nullptr);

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
// entry count and every member's own header agree, that no members overlap,
// and that every member under "computers" is one _computer_member()
// accepts; throws StorageError naming what is wrong.
QList<ZipEntry> _verify_zip(const QString& zip_path);
// Throws the StorageError that refuses the damaged backup at `zip_path`,
// saying why.
[[noreturn]] void _backup_damaged(const QString& zip_path, const QString& why);

// A member of a backup that belongs to one computer's folder of a data
// folder shared by the household's computers: "computers/<id>/<file>", the
// id 16 hexadecimal digits and the file one of the files a computer's
// folder carries in a backup (computer_files()); `file` is empty for the
// folder entries "computers/<id>/".
struct ComputerMember {
    QString id;
    QString file;
};
// The files of a computer's folder that a backup carries: its record files.
// Its journals, temporary files, lock and note of being open are left out:
// they belong to that moment on that computer.
const QStringList& computer_files();
// What the member `name` is: a computer's (ComputerMember), or nothing for a
// member that names no computers folder at all (taken by its base name, as
// in every backup). A name with a part "computers" that is not exactly
// "computers/", "computers/<id>/" or "computers/<id>/<file>" is refused
// (StorageError, naming it and the archive), so that nothing from such a
// backup is ever written anywhere.
// (For the entry "computers/" itself both are empty.)
std::optional<ComputerMember> _computer_member(const QString& zip_path, const QString& name);

} // namespace storage
