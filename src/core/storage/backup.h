// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Backup and restore of the data folder as one zip archive.

#include "core/storage/records.h"

#include <QByteArray>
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
void export_backup(const QString& zip_path);
// A backup file larger than this inside an archive is refused.
inline constexpr qint64 MAX_MEMBER_BYTES = qint64(64) << 20;
// A backup whose files together unpack to more than this is refused: ten
// years of records with a sensor's readings take a small part of it.
inline constexpr qint64 MAX_RESTORE_BYTES = qint64(128) << 20;
// Replaces the data files with the backup's, all of them or none: a damaged
// or oversized archive is refused before anything changes. Returns how many
// files were restored.
int restore_backup(const QString& zip_path);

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

} // namespace storage
