// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Adding a row to the end of a data file in place, rather than writing the
// whole file anew. Before the row's bytes go to the file, a note of the add
// (the file, where the row starts and its exact bytes) is synced to
// APPEND_NOTE_FILE in the data folder; once the file is synced the note is
// cleared. A start after a kill or a power cut finds an add the note still
// names and trims it when the file ends in part of that row, so a row cut
// short never reads as a whole one, while a file that ends any other way
// (an edit by hand, a whole row) is left as it is.

#include "core/storage/file_stamp.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace storage {

// The note's name in the data folder.
extern const QString APPEND_NOTE_FILE;

// Appends `bytes` to the data folder's `filename` when the file is still
// the one `seen` (its file_stamp) describes (the same file, size and time), and returns its
// stamp after the add, the add synced to the disk. Nothing is written, and
// nothing returned, when the file has changed since it was seen (or on a
// system where adds are always made by rewriting). Throws StorageError when
// the add fails, with the file cut back to what it held.
std::optional<FileStamp> _append_bytes(const QString& filename, const FileStamp& seen,
                                       const QByteArray& bytes);

// What a start does with the note an add cut off left behind, in the data
// folder `dir`: the file it names is cut back to where the add began when
// all it holds from there is part of the add's bytes (a part only, or with
// zeros where the disk never wrote them). Returns the name of the file cut
// back, empty when none was. Call with the folder locked, before anything
// reads the files; every save into the folder calls it too, in case a start
// could not.
QString _trim_torn_append(const QString& dir);

} // namespace storage
