// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing files safely: one temporary file brought into place by a rename,
// several files of one folder changed all together or not at all (through a
// journal that the next start finishes), the clean-up of temporary files a
// crash left behind, and the lock that keeps a second copy of the program
// away from a data folder.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QLockFile;

namespace storage {

// A new, exclusively created "<target>.<random>.tmp" beside the file it will
// replace, written with checked byte counts. finish() syncs and closes it;
// until commit() or after any failure the destructor removes it. Failures
// throw StorageError naming the target and the system's reason.
class TempFile {
public:
    // `target` must already be the real file (symbolic links followed). The
    // new file takes the target's permissions when the target exists.
    explicit TempFile(const QString& target);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void write(const char* data, qsizetype size);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    void finish();
    // Renames the finished file over the target and syncs the folder; a
    // failed sync is thrown unless `sync_reported` is false.
    void commit(bool sync_reported = true);
    // Leaves the finished file where it is (a journal now owns it).
    void keep() { kept_ = true; }
    const QString& path() const { return path_; }
    const QString& target() const { return target_; }

private:
    void fail(int err);
    QString target_;
    QString path_;
    int fd_ = -1;
    bool kept_ = false;
};

// The file a write to `path` really changes: the target of a symbolic link
// (however many links deep), otherwise the path itself, made absolute.
QString _write_target(const QString& path);

// Flushes a folder's entries to disk so that renames in it survive a power
// cut. Throws StorageError when the disk doesn't confirm it.
void _sync_folder(const QString& dir);
// Tests only: makes every folder sync fail with `err` (0: as the disk says).
void _fail_folder_syncs_for_tests(int err);
// What every save into `target`'s folder goes through first: refused in a
// folder open for reading only, and a change of several files still pending
// there finished first (a save of a file that change also replaces is then
// refused). Throws StorageError.
void _before_saving(const QString& target);
// A write outside this file has left a step on the disk (for the hook below).
void _write_step_done();
// Tests only: `hook` runs after every step a write leaves on the disk (a
// file created, written, synced, closed, renamed or removed, a folder
// synced), so that a test can end the program at each of them; nullptr
// stops it.
void _on_write_steps_for_tests(void (*hook)());

// Several files of one folder, changed together: either every one of them
// is replaced (or removed), or none is. The new contents are written and
// synced first; a journal then records what is to be renamed and removed,
// and its creation is the moment the change takes effect. A start after a
// crash finishes the journal's work (finish_pending_writes).
struct FileChange {
    QString name;                 // a bare file name in the folder
    std::optional<QByteArray> bytes;  // absent: remove the file
};
void _write_files(const QString& dir, const QList<FileChange>& changes);

// The same with files already written and finished by the caller (each a
// TempFile for a file reached from `dir`, maybe through a link): a set that
// lives in `dir` itself goes through the journal, one reached through links
// into other folders is put in place file by file.
void _put_files(const QString& dir, std::vector<std::unique_ptr<TempFile>>& staged,
                const QStringList& removes);

// The same with files already written and finished by the caller: `staged`
// holds finished TempFiles (each for a file in `dir`), `removes` the names
// to delete. Takes ownership of the staged files.
void _commit_files(const QString& dir, std::vector<std::unique_ptr<TempFile>>& staged,
                   const QStringList& removes);

// From now on every save into `dir` is refused, naming `reason` (a data
// folder this copy of the program could not lock because it is full or
// read-only: it is shown for reading only, and never has two writers). An
// empty `dir` lifts it.
void _refuse_saves_in(const QString& dir, const QString& reason);

// The journal's name in the data folder.
extern const QString JOURNAL_FILE;

// Completes a change of several files that a crash interrupted after it took
// effect, and cuts back a row added in place that was cut off part way
// (append_file.h). Call with the data folder locked, before anything reads
// the files. True when there was something to finish. Throws StorageError when the
// journal cannot be carried out.
bool finish_pending_writes(const QString& dir);

// Removes the temporary files this program leaves beside its data files when
// it is killed while saving. Call with the folder locked and after
// finish_pending_writes. Returns how many were removed.
int remove_stray_temp_files(const QString& dir);

// Removes the temporary files a killed save of `target` left beside it (an
// export, a report or an image in the owner's own folder), unless a change
// still pending there owns them. Returns how many.
int _remove_temp_files_beside(const QString& target);

// The lock on a data folder, held for as long as this object lives. A lock
// whose copy of the program is gone is taken over, and so is an empty or
// unreadable one (a start cut off while writing it). A lock taken on another
// computer (a folder on a memory stick or synced between computers) can't be
// checked from here: it is reported with that computer's name and when it was
// taken, and taken over only when the owner says so.
class FolderLock {
public:
    enum class Result { Locked, HeldElsewhere, HeldOnAnotherComputer, Failed };
    // The lock file goes in `dir`; a failure names `shown` (`dir` when empty),
    // the folder the owner knows.
    explicit FolderLock(const QString& dir, const QString& shown = QString());
    ~FolderLock();
    Result result() const { return result_; }
    // For Failed: why the lock could not be taken.
    QString reason() const { return reason_; }
    // For HeldOnAnotherComputer: that computer's name, and when its lock was
    // taken (invalid when unknown).
    QString other_computer() const { return other_computer_; }
    QDateTime taken_at() const;
    // For HeldOnAnotherComputer: removes that computer's lock and takes the
    // folder. True when it is now locked here.
    bool take_over();

private:
    void take();
    std::unique_ptr<QLockFile> lock_;
    Result result_ = Result::Failed;
    QString reason_;
    QString dir_;
    QString shown_;
    QString other_computer_;
};

// The lock file's name inside the data folder.
extern const QString LOCK_FILE;

} // namespace storage
