// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/file_set.h"

#include "core/storage/append_file.h"
#include "core/storage/detail.h"
#include "core/storage/records.h"
#include "core/storage/shared_rows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace storage {

const QString JOURNAL_FILE = QStringLiteral("pending_changes.journal");

namespace {

void (*write_step_hook)() = nullptr;  // set by tests

void step()
{
    if (write_step_hook)
        write_step_hook();
}

QString os_reason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

#ifndef _WIN32
QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}
#endif

// Removes a temporary file, quietly: one that is already gone is no failure.
void unlink_temp(const QString& path)
{
#ifdef _WIN32
    ::_wunlink(reinterpret_cast<const wchar_t*>(path.utf16()));
#else
    ::unlink(native(path).constData());
#endif
    step();
}

// Renames `from` over `to`, replacing it.
void replace_file(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), ec);
    if (ec)
        detail::fail(QStringLiteral("Could not replace"), to, QString::fromStdString(ec.message()));
    step();
}

void remove_file(const QString& path)
{
    QFile f(path);
    if (f.exists() && !f.remove())
        detail::fail(QStringLiteral("Could not delete"), path, f.errorString());
    step();
}

// A name the journal may hold: a plain file of the folder, never a path.
bool bare_name(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && name != QLatin1String(".") && name != QLatin1String("..");
}

struct Journal {
    QList<QPair<QString, QString>> puts;   // staged name -> target name
    QStringList removes;
};

QByteArray journal_text(const Journal& j)
{
    QByteArray out = "quillaby pending changes 1\n";
    for (const auto& put : j.puts)
        out += "put\t" + put.first.toUtf8() + '\t' + put.second.toUtf8() + '\n';
    for (const QString& name : j.removes)
        out += "remove\t" + name.toUtf8() + '\n';
    out += "end\n";
    return out;
}

Journal parse_journal(const QString& path, const QByteArray& bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    const auto bad = [&] {
        detail::fail(QStringLiteral("Could not finish the changes listed in"), path,
                QStringLiteral("the list is damaged"));
    };
    if (lines.size() < 3 || lines.first() != "quillaby pending changes 1")
        bad();
    Journal j;
    bool ended = false;
    for (qsizetype i = 1; i < lines.size() && !ended; ++i) {
        const QList<QByteArray> parts = lines.at(i).split('\t');
        if (parts.size() == 3 && parts.at(0) == "put") {
            const QString staged = QString::fromUtf8(parts.at(1));
            const QString target = QString::fromUtf8(parts.at(2));
            if (!bare_name(staged) || !bare_name(target))
                bad();
            j.puts.append({staged, target});
        } else if (parts.size() == 2 && parts.at(0) == "remove") {
            const QString name = QString::fromUtf8(parts.at(1));
            if (!bare_name(name))
                bad();
            j.removes << name;
        } else if (parts.size() == 1 && parts.at(0) == "end") {
            ended = true;
        } else {
            bad();
        }
    }
    if (!ended)
        bad();
    return j;
}

// Carries out a journal: every staged file still waiting is renamed over its
// target, every listed file removed, then the journal itself goes. Safe to
// repeat after a crash part way.
void apply_journal(const QString& dir, const Journal& j)
{
    const QDir d(dir);
    for (const auto& put : j.puts) {
        const QString staged = d.filePath(put.first);
        if (QFileInfo::exists(staged))
            replace_file(staged, d.filePath(put.second));
    }
    for (const QString& name : j.removes)
        remove_file(d.filePath(name));
    _sync_folder(dir);
    remove_file(d.filePath(JOURNAL_FILE));
    _sync_folder(dir);
}

// A change of several files still pending in `dir` (one whose renames
// failed after its journal took effect) comes before any other change there:
// it is finished first, so that no later save is undone by it and no second
// journal replaces it. A save of a file the pending change also replaces was
// made from what the folder held before, and is refused; so is every save
// while the pending change can't be finished. The folder stays readable.
struct ReadOnlyFolder {
    QString dir;  // canonical
    QString reason;
};
ReadOnlyFolder& read_only_folder()
{
    static ReadOnlyFolder folder;
    return folder;
}

// Refuses a save into a folder open for reading only.
void refuse_if_read_only(const QString& dir, const QString& shown_path)
{
    const ReadOnlyFolder& read_only = read_only_folder();
    // The folder and every folder in it (the computers' own folders).
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    if (!read_only.dir.isEmpty()
        && (canonical == read_only.dir || canonical.startsWith(read_only.dir + QLatin1Char('/'))))
        detail::fail(QStringLiteral("Could not save"), shown_path,
                     QStringLiteral("your records are open for reading only, because %1. Nothing "
                                    "was changed. Free some space on the disk (or make the folder "
                                    "writable), then close Quillaby and start it again")
                         .arg(read_only.reason));
}

void settle_pending(const QString& dir, const QStringList& targets, const QString& shown_path,
                    bool with_append_note = true)
{
    refuse_if_read_only(dir, shown_path);
    // So is a row added in place that a start could not finish: a save of
    // the file it was added to was made from what the file held before.
    if (with_append_note) {
        QString cut;
        try {
            cut = _trim_torn_append(dir);
        } catch (const StorageError& e) {
            detail::fail(QStringLiteral("Could not save"), shown_path,
                         QStringLiteral("a row added earlier was cut off part way and can't be cut "
                                        "back yet, and nothing else is saved until it is. Check the "
                                        "folder, then save again or restart Quillaby. (%1)")
                             .arg(e.message()));
        }
        if (!cut.isEmpty() && targets.contains(cut))
            detail::fail(QStringLiteral("Could not save"), shown_path,
                         QStringLiteral("an earlier change to this file has just been finished, "
                                        "so this one was not saved over it. Look at the page "
                                        "again and save once more"));
    }
    const QString path = QDir(dir).filePath(JOURNAL_FILE);
    if (!QFileInfo::exists(path))
        return;
    QStringList touched;
    try {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            detail::fail(QStringLiteral("Could not read"), path, f.errorString());
        const Journal j = parse_journal(path, f.read(1 << 20));
        f.close();
        for (const auto& put : j.puts)
            touched << put.second;
        touched << j.removes;
        apply_journal(dir, j);
    } catch (const StorageError& e) {
        detail::fail(QStringLiteral("Could not save"), shown_path,
                     QStringLiteral("an earlier change to the data folder is still waiting to be "
                                    "finished, and nothing else is saved until it is, so nothing "
                                    "is overwritten. Your records can still be read. Free some "
                                    "space or check the folder, then save again or restart "
                                    "Quillaby. (%1)")
                         .arg(e.message()));
    }
    for (const QString& name : targets)
        if (touched.contains(name))
            detail::fail(QStringLiteral("Could not save"), shown_path,
                         QStringLiteral("an earlier change to this file has just been finished, "
                                        "so this one was not saved over it. Look at the page "
                                        "again and save once more"));
}

} // namespace

void _before_saving(const QString& target)
{
    const QFileInfo info(target);
    // The note of an add in place is settled by the add itself.
    settle_pending(info.absolutePath(), {info.fileName()}, target, false);
}

void _write_step_done()
{
    step();
}

void _refuse_saves_in(const QString& dir, const QString& reason)
{
    read_only_folder() = {dir.isEmpty() ? QString() : QFileInfo(dir).canonicalFilePath(), reason};
}

// ---- One temporary file ---------------------------------------------------------

TempFile::TempFile(const QString& target) : target_(target)
{
    const QFileInfo info(target);
    const QString dir = info.absolutePath();
    refuse_if_read_only(dir, target);
#ifdef _WIN32
    for (int attempt = 0; fd_ < 0; ++attempt) {
        path_ = QStringLiteral("%1/%2.%3.tmp")
                    .arg(dir, info.fileName(),
                         QString::number(QRandomGenerator::global()->generate64(), 16));
        fd_ = ::_wopen(reinterpret_cast<const wchar_t*>(path_.utf16()),
                       _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd_ < 0 && (errno != EEXIST || attempt > 20))
            detail::fail(QStringLiteral("Could not write"), target, os_reason(errno));
    }
#else
    struct stat st {};
    const bool had_target = ::stat(native(target).constData(), &st) == 0;
    for (int attempt = 0; fd_ < 0; ++attempt) {
        path_ = QStringLiteral("%1/%2.%3.tmp")
                    .arg(dir, info.fileName(),
                         QString::number(QRandomGenerator::global()->generate64(), 16));
        fd_ = ::open(native(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt > 20))
            detail::fail(QStringLiteral("Could not write"), target, os_reason(errno));
    }
    // The replacement keeps the permissions the owner gave the file.
    if (had_target && ::fchmod(fd_, st.st_mode & 07777) != 0)
        fail(errno);
#endif
    step();
}

TempFile::~TempFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!kept_ && !path_.isEmpty())
        unlink_temp(path_);
}

void TempFile::fail(int err)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    unlink_temp(path_);
    path_.clear();
    detail::fail(QStringLiteral("Could not write"), target_, os_reason(err));
}

void TempFile::write(const char* data, qsizetype size)
{
    while (size > 0) {
#ifdef _WIN32
        const int written = ::_write(fd_, data, unsigned(std::min<qsizetype>(size, 1 << 30)));
#else
        const ssize_t written = ::write(fd_, data, size_t(size));
#endif
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (written == 0)
            fail(EIO);
        data += written;
        size -= written;
        step();
    }
}

void TempFile::finish()
{
#ifdef _WIN32
    if (::_commit(fd_) != 0)
        fail(errno);
#else
    if (::fsync(fd_) != 0)
        fail(errno);
#endif
    step();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        fd_ = -1;
        fail(errno);
    }
    step();
}

void TempFile::commit(bool sync_reported)
{
    try {
        const QFileInfo target(target_);
        if (target.fileName() != JOURNAL_FILE) {
            settle_pending(target.absolutePath(), {target.fileName()}, target_);
            _before_replacing({target_});
        }
        replace_file(path_, target_);
    } catch (...) {
        unlink_temp(path_);
        path_.clear();
        throw;
    }
    path_.clear();
    try {
        _sync_folder(QFileInfo(target_).absolutePath());
    } catch (const StorageError&) {
        if (sync_reported)
            throw;
    }
}

QString _write_target(const QString& path)
{
    QFileInfo info(path);
    // A link is followed to the file it names, so the link stays a link.
    for (int depth = 0; info.isSymLink() && depth < 40; ++depth)
        info = QFileInfo(info.symLinkTarget());
    return info.absoluteFilePath();
}

namespace {
int failing_folder_sync = 0;  // set by tests: the error every folder sync fails with
} // namespace

void _fail_folder_syncs_for_tests(int err)
{
    failing_folder_sync = err;
}

void _on_write_steps_for_tests(void (*hook)())
{
    write_step_hook = hook;
}

void _sync_folder(const QString& dir)
{
#ifndef _WIN32
    int err = failing_folder_sync;
    if (!err) {
        const int dfd = ::open(native(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd < 0)
            err = errno;
        // Some file systems can't sync a folder at all (EINVAL): nothing is
        // waiting there to be lost.
        else if (::fsync(dfd) != 0 && errno != EINVAL)
            err = errno;
        if (dfd >= 0)
            ::close(dfd);
    }
    step();
    if (err)
        detail::fail(QStringLiteral("Could not make sure of the change in"), dir,
                     os_reason(err)
                         + QStringLiteral(". The disk didn't confirm it, so it could be lost if "
                                          "the power goes now. Check the disk, then save again"));
#else
    Q_UNUSED(dir);
#endif
}

// ---- Several files at once --------------------------------------------------------

void _commit_files(const QString& dir, std::vector<std::unique_ptr<TempFile>>& staged,
                   const QStringList& removes)
{
    const QDir d(dir);
    // Whatever could stop a rename or removal is found before anything changes.
    QStringList targets = removes;
    for (const auto& t : staged)
        targets << QFileInfo(t->target()).fileName();
    for (const QString& name : targets) {
        const QFileInfo info(d.filePath(name));
        if (info.exists() && !info.isFile())
            detail::fail(QStringLiteral("Could not replace"), info.filePath(),
                    QStringLiteral("it is a folder, not a file"));
    }
    settle_pending(dir, targets, dir);
    QStringList paths;
    for (const QString& name : std::as_const(targets))
        paths << d.filePath(name);
    _before_replacing(paths);
    Journal j;
    for (const auto& t : staged)
        j.puts.append({QFileInfo(t->path()).fileName(), QFileInfo(t->target()).fileName()});
    for (const QString& name : removes)
        if (QFileInfo::exists(d.filePath(name)))
            j.removes << name;

    // The journal's arrival is the moment the change happens; from then on
    // the staged files belong to it.
    {
        TempFile journal(d.filePath(JOURNAL_FILE));
        journal.write(journal_text(j));
        journal.finish();
        // Once it is in place the change goes ahead; carrying it out syncs
        // the folder again and reports a failure then.
        journal.commit(false);
    }
    for (const auto& t : staged)
        t->keep();
    staged.clear();
    try {
        apply_journal(dir, j);
    } catch (const StorageError&) {
        try {
            apply_journal(dir, j);  // once more at once: a passing failure
        } catch (const StorageError& e) {
            throw StorageError(
                e.message()
                + QStringLiteral("\n\nThe change has been recorded and will be finished at the "
                                 "next save or the next time Quillaby starts. Until then nothing "
                                 "else is saved, so nothing is overwritten."));
        }
    }
}

void _write_files(const QString& dir, const QList<FileChange>& changes)
{
    const QDir d(dir);
    std::vector<std::unique_ptr<TempFile>> staged;
    QStringList removes;
    for (const FileChange& c : changes) {
        if (!c.bytes) {
            removes << c.name;
            continue;
        }
        staged.push_back(std::make_unique<TempFile>(_write_target(d.filePath(c.name))));
        staged.back()->write(*c.bytes);
        staged.back()->finish();
    }
    _put_files(dir, staged, removes);
}

void _put_files(const QString& dir, std::vector<std::unique_ptr<TempFile>>& staged,
                const QStringList& removes)
{
    const QDir d(dir);
    // A file reached through a link lives in another folder: the journal
    // cannot rename across folders, so such a set is written one by one.
    const QString folder = QFileInfo(dir).canonicalFilePath();
    for (const auto& t : staged) {
        if (QFileInfo(QFileInfo(t->target()).absolutePath()).canonicalFilePath() != folder) {
            for (const auto& s : staged)
                s->commit();
            for (const QString& name : removes)
                remove_file(d.filePath(name));
            return;
        }
    }
    _commit_files(dir, staged, removes);
}

bool finish_pending_writes(const QString& dir)
{
    // A row added in place and cut off part way goes first.
    const bool trimmed = !_trim_torn_append(dir).isEmpty();
    const QString path = QDir(dir).filePath(JOURNAL_FILE);
    QFile f(path);
    if (!f.exists())
        return trimmed;
    if (!f.open(QIODevice::ReadOnly))
        detail::fail(QStringLiteral("Could not read"), path, f.errorString());
    const QByteArray bytes = f.read(1 << 20);
    f.close();
    apply_journal(dir, parse_journal(path, bytes));
    return true;
}

namespace {

// Removes the temporary files in `dir` that this program made for a file
// whose name passes `own`: the file's name, a dot, the random part in
// hexadecimal, ".tmp". Returns how many were removed.
template <typename Own>
int remove_temp_files_of(const QString& dir, Own own)
{
    static const QRegularExpression pattern(QStringLiteral("^(.+)\\.[0-9a-f]{1,16}\\.tmp$"));
    int removed = 0;
    const QDir d(dir);
    for (const QString& name : d.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (m.hasMatch() && own(m.captured(1)) && QFile::remove(d.filePath(name)))
            ++removed;
    }
    return removed;
}

} // namespace

int remove_stray_temp_files(const QString& dir)
{
    // The data files, the journal, and the backup a restore keeps of the
    // records it replaces ("before-restore-2027-01-04.zip").
    static const QRegularExpression kept_backup(
        QStringLiteral("^before-restore-\\d{4}-\\d{2}-\\d{2}( \\(\\d+\\))?\\.zip$"));
    return remove_temp_files_of(dir, [](const QString& name) {
        return known_files().contains(name) || name == JOURNAL_FILE || name == REMOVED_FILE
               || name == TAKEN_IN_FILE
               || kept_backup.match(name).hasMatch();
    });
}

int _remove_temp_files_beside(const QString& target)
{
    const QFileInfo info(target);
    // The staged files of a change still pending belong to its journal.
    if (QFileInfo::exists(QDir(info.absolutePath()).filePath(JOURNAL_FILE)))
        return 0;
    return remove_temp_files_of(info.absolutePath(),
                                [&](const QString& name) { return name == info.fileName(); });
}

} // namespace storage
