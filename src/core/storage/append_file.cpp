// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/append_file.h"

#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/file_set.h"
#include "core/storage/records.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace storage {

const QString APPEND_NOTE_FILE = QStringLiteral("pending_append.journal");

namespace {

#ifndef _WIN32

// The note's first line while it names an add, and once the add is done.
const QByteArray ARMED = "quillaby append 1\n";
const QByteArray CLEARED = "quillaby append 0\n";
// The note is kept at a size of whole blocks, so that writing it anew
// seldom changes its size and its sync has only its bytes to write.
constexpr qsizetype NOTE_BLOCK = 4096;

struct Note {
    QString name;
    quint64 inode = 0;
    qint64 at = 0;
    QByteArray bytes;
};

// The note's text: its first line, the file's name, its file number, where
// the add starts, the add's length and bytes, then a check sum of all that,
// so that a note only partly written (a power cut as it was written or
// cleared) is never taken for one.
QByteArray note_text(const Note& n)
{
    QByteArray out = ARMED + n.name.toUtf8() + '\n' + QByteArray::number(n.inode) + '\n'
        + QByteArray::number(n.at) + '\n' + QByteArray::number(n.bytes.size()) + '\n' + n.bytes;
    out += '\n' + QCryptographicHash::hash(out, QCryptographicHash::Sha256).toHex() + '\n';
    out += QByteArray((NOTE_BLOCK - out.size() % NOTE_BLOCK) % NOTE_BLOCK, ' ');
    return out;
}

// The add a note names; none for a note cleared, damaged or cut short.
std::optional<Note> parse_note(const QByteArray& text)
{
    if (!text.startsWith(ARMED))
        return std::nullopt;
    qsizetype p = ARMED.size();
    QList<QByteArray> lines;
    for (int i = 0; i < 4; ++i) {
        const qsizetype nl = text.indexOf('\n', p);
        if (nl < 0)
            return std::nullopt;
        lines << text.mid(p, nl - p);
        p = nl + 1;
    }
    Note n;
    n.name = QString::fromUtf8(lines.at(0));
    bool ok[3] = {false, false, false};
    n.inode = lines.at(1).toULongLong(&ok[0]);
    n.at = lines.at(2).toLongLong(&ok[1]);
    const qint64 length = lines.at(3).toLongLong(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2] || n.at < 0 || length <= 0 || length > text.size() - p)
        return std::nullopt;
    n.bytes = text.mid(p, length);
    const qsizetype sum_at = p + length;
    const QByteArray sum =
        '\n' + QCryptographicHash::hash(text.left(sum_at), QCryptographicHash::Sha256).toHex() + '\n';
    if (text.mid(sum_at, sum.size()) != sum)
        return std::nullopt;
    // Only a data file of the folder itself is ever named.
    if (!known_files().contains(n.name))
        return std::nullopt;
    return n;
}

QString os_reason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

int sync_data(int fd)
{
#ifdef Q_OS_LINUX
    return ::fdatasync(fd);
#else
    return ::fsync(fd);
#endif
}

// Writes or reads `size` bytes at `at` whole, through pwrite or pread (`io`),
// again where a signal cut a call short.
template <typename Buffer, typename Io> bool whole_at(Io io, int fd, Buffer data, qsizetype size, qint64 at)
{
    while (size > 0) {
        const ssize_t n = io(fd, data, size_t(size), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= n;
        at += n;
    }
    return true;
}

bool write_at(int fd, const char* data, qsizetype size, qint64 at)
{
    return whole_at(::pwrite, fd, data, size, at);
}

bool read_at(int fd, char* data, qsizetype size, qint64 at)
{
    return whole_at(::pread, fd, data, size, at);
}

// Closes a descriptor when it goes.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Marks the note as done. Not synced: a note that comes back after a power
// cut names an add that is whole in its file, and is then left alone. (Sent
// on to the disk at once, the next add's note would wait for it.)
void clear_note(int fd)
{
    (void)write_at(fd, CLEARED.constData(), CLEARED.size(), 0);
    _write_step_done();
}

// What a note still naming an add means for the file it names (see
// _trim_torn_append), done, and the note cleared. The name of the file when
// it was cut back. Throws when the file can't be looked at or cut, the note
// kept.
QString settle_note(const QString& dir, int note_fd, const QString& note_path)
{
    struct stat st {};
    if (::fstat(note_fd, &st) != 0)
        detail::fail(QStringLiteral("Could not read"), note_path, os_reason(errno));
    QByteArray text(qsizetype(std::min<off_t>(st.st_size, off_t(64) << 20)), Qt::Uninitialized);
    if (!read_at(note_fd, text.data(), text.size(), 0))
        detail::fail(QStringLiteral("Could not read"), note_path, os_reason(errno));
    const std::optional<Note> n = parse_note(text);
    if (!n)
        return QString();

    const QString path = QDir(dir).filePath(n->name);
    QString trimmed;
    Fd file{::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC)};
    if (file.fd < 0 && errno != ENOENT)
        detail::fail(QStringLiteral("Could not cut back the unfinished row at the end of"), path,
                     os_reason(errno));
    if (file.fd >= 0 && ::fstat(file.fd, &st) == 0 && quint64(st.st_ino) == n->inode) {
        const qint64 size = qint64(st.st_size);
        const qint64 length = n->bytes.size();
        // Only a file that ends inside the add's own bytes is cut: any other
        // end (the add whole, the file shorter or longer) is not the add's.
        if (size > n->at && size <= n->at + length) {
            QByteArray tail(qsizetype(size - n->at), Qt::Uninitialized);
            if (!read_at(file.fd, tail.data(), tail.size(), n->at))
                detail::fail(QStringLiteral("Could not read"), path, os_reason(errno));
            bool part = tail.size() < length;
            bool own = true;
            for (qsizetype i = 0; i < tail.size() && own; ++i) {
                // A block the disk never wrote reads as zeros.
                part = part || (tail.at(i) == '\0' && n->bytes.at(i) != '\0');
                own = tail.at(i) == n->bytes.at(i) || tail.at(i) == '\0';
            }
            if (own && part) {
                if (::ftruncate(file.fd, off_t(n->at)) != 0 || sync_data(file.fd) != 0)
                    detail::fail(QStringLiteral("Could not cut back the unfinished row at the end of"),
                                 path, os_reason(errno));
                trimmed = n->name;
            }
        }
    }
    clear_note(note_fd);
    return trimmed;
}

#endif

} // namespace

std::optional<FileStamp> _append_bytes(const QString& filename, const FileStamp& seen,
                                       const QByteArray& bytes)
{
#ifdef _WIN32
    Q_UNUSED(filename);
    Q_UNUSED(seen);
    Q_UNUSED(bytes);
    return std::nullopt;
#else
    if (!seen.known() || bytes.isEmpty())
        return std::nullopt;
    const QString& path = seen.path;
    const QString dir = path.left(path.lastIndexOf(QLatin1Char('/')));
    _before_saving(path);

    // A note an earlier add left naming it (a start that couldn't finish it)
    // is dealt with before it is written over.
    const QString note_path = QDir(dir).filePath(APPEND_NOTE_FILE);
    const QByteArray note_name = QFile::encodeName(note_path);
    Fd note{::open(note_name.constData(), O_RDWR | O_CLOEXEC)};
    const bool new_note = note.fd < 0 && errno == ENOENT;
    if (new_note)
        note.fd = ::open(note_name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const auto note_failed = [&](int err) {
        if (new_note && note.fd >= 0)
            ::unlink(note_name.constData());
        detail::fail(QStringLiteral("Could not save"), path, os_reason(err));
    };
    if (note.fd < 0)
        note_failed(errno);
    if (!new_note)
        (void)settle_note(dir, note.fd, note_path);

    // Not the file seen (gone, changed, or not to be written here): the
    // rewrite says why, and a note made just now goes again.
    Fd file{::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC)};
    struct stat st {};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)
        || !(_file_stamp_of(path, file.fd) == seen)) {
        if (new_note)
            ::unlink(note_name.constData());
        return std::nullopt;
    }
    const qint64 at = seen.size;

    // The note first, synced, before any byte of the row can reach the disk.
    // A failure names the file being saved; a note made just now goes again.
    const QByteArray text = note_text(Note{filename, quint64(st.st_ino), at, bytes});
    if (!write_at(note.fd, text.constData(), text.size(), 0))
        note_failed(errno);
    _write_step_done();
    if (sync_data(note.fd) != 0)
        note_failed(errno);
    _write_step_done();
    if (new_note)
        _sync_folder(dir);  // the note's own name must survive a power cut too

    // Then the row, synced. On a failure the file is cut back to what it
    // held; should even that fail, the note stays for the next start.
    const auto undo = [&](int err) {
        if (::ftruncate(file.fd, off_t(at)) == 0 && sync_data(file.fd) == 0)
            clear_note(note.fd);
        detail::fail(QStringLiteral("Could not save"), path, os_reason(err));
    };
    if (!write_at(file.fd, bytes.constData(), bytes.size(), at))
        undo(errno);
    _write_step_done();
    if (sync_data(file.fd) != 0)
        undo(errno);
    _write_step_done();
    const FileStamp after = _file_stamp_of(path, file.fd);
    // The row is on the disk: a failure to close now loses nothing.
    ::close(file.fd);
    file.fd = -1;
    clear_note(note.fd);
    return after;
#endif
}

QString _trim_torn_append(const QString& dir)
{
#ifdef _WIN32
    Q_UNUSED(dir);
    return QString();
#else
    const QString note_path = QDir(dir).filePath(APPEND_NOTE_FILE);
    const QByteArray note_name = QFile::encodeName(note_path);
    Fd note{::open(note_name.constData(), O_RDWR | O_CLOEXEC)};
    if (note.fd < 0) {
        if (errno == ENOENT)
            return QString();
        detail::fail(QStringLiteral("Could not read"), note_path, os_reason(errno));
    }
    return settle_note(dir, note.fd, note_path);
#endif
}

} // namespace storage
