// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/file_stamp.h"

#include "core/storage/data_folder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <mutex>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

namespace storage {

namespace {

#ifdef Q_OS_LINUX
// Builds a file's stamp from the system's status of it, and counts reads by file name. On Linux,
// stat and fstat share one conversion; elsewhere QFileInfo supplies the values. The public stamp
// functions differ only in how the file is named. The counts are a separate table, touched only
// under its mutex.
FileStamp from_status(const QString& path, const struct stat& st)
{
    FileStamp s;
    s.path = path;
    s.exists = true;
    s.size = qint64(st.st_size);
    s.modified_ns = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.inode = quint64(st.st_ino);
    return s;
}
#endif

FileStamp stamp_at(const QString& path)
{
#ifdef Q_OS_LINUX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        // Any failure of stat, not just a missing file, ends here with exists false, so the stamp
        // is neither known nor settled.
        FileStamp s;
        s.path = path;
        return s;
    }
    return from_status(path, st);
#else
    FileStamp s;
    s.path = path;
    const QFileInfo info(s.path);
    if (!info.exists())
        return s;
    s.exists = true;
    s.size = info.size();
    s.modified_ns = info.lastModified().toMSecsSinceEpoch() * 1000000LL;
    // Here inode holds the metadata change time in milliseconds, not a file number.
    s.inode = quint64(info.metadataChangeTime().toMSecsSinceEpoch());
    return s;
#endif
}

} // namespace

FileStamp file_stamp(const QString& filename)
{
    return stamp_at(data_path(filename));
}

FileStamp file_stamp_at(const QString& path)
{
    return stamp_at(path);
}

FileStamp _file_stamp_of(const QString& path, int fd)
{
#ifdef Q_OS_LINUX
    struct stat st {};
    // fstat describes the open file even after another was renamed onto path; the fallback
    // describes whatever path names now.
    if (::fstat(fd, &st) == 0)
        return from_status(path, st);
#else
    Q_UNUSED(fd);
#endif
    return stamp_at(path);
}

namespace {
std::mutex counts_lock;
QHash<QString, int>& read_counts()
{
    static QHash<QString, int> counts;
    return counts;
}
} // namespace

void _count_read(const QString& path)
{
    const std::lock_guard<std::mutex> hold(counts_lock);
    // Files of one name in different folders share a count.
    ++read_counts()[QFileInfo(path).fileName()];
}

int _read_count(const QString& filename)
{
    const std::lock_guard<std::mutex> hold(counts_lock);
    return read_counts().value(filename);
}

void _reset_read_counts()
{
    const std::lock_guard<std::mutex> hold(counts_lock);
    read_counts().clear();
}

} // namespace storage
