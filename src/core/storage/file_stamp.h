// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What tells one state of a record file from another without reading it:
// its path, size, modification time and file number. Every save renames a
// new file into place, so a save from this or another program, a restore or
// an edit by hand all give the file a new stamp. Only a file rewritten in
// place to the same size with its old time put back would look unchanged,
// which neither the program nor the usual sync engines and editors do.

#include <QString>

namespace storage {

struct FileStamp {
    QString path;
    bool exists = false;
    qint64 size = 0;
    qint64 modified_ns = 0;
    quint64 inode = 0;
    // False when the file is missing or couldn't be looked at: nothing kept
    // from it is trusted then.
    bool known() const { return exists; }
    // True when the file is known and was last changed more than a second
    // before `now_ms`: a change in place within the file system's tick
    // could keep a stamp as it was, so what is kept of a file is trusted
    // only once it has settled.
    bool settled(qint64 now_ms) const { return exists && modified_ns < (now_ms - 1000) * 1000000LL; }
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the data folder's `filename` now.
FileStamp file_stamp(const QString& filename);
// The stamp of the file at `path` (a full path: another computer's file).
FileStamp file_stamp_at(const QString& path);
// The stamp of the file at `path` (its full path) that `fd` has open.
FileStamp _file_stamp_of(const QString& path, int fd);

// How many times a data file has been opened for reading since the program
// started (or since _reset_read_counts), by its name: what the tests use to
// hold a save to the reads it needs.
int _read_count(const QString& filename);
void _reset_read_counts();
// Called by each read of a file, with its path.
void _count_read(const QString& path);

} // namespace storage
