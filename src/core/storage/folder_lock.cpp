// SPDX-License-Identifier: GPL-3.0-or-later
// The lock that keeps a second copy of the program on this computer away
// from its records.
#include "core/storage/file_set.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>

namespace storage {

const QString LOCK_FILE = QStringLiteral("quillaby.lock");

FolderLock::FolderLock(const QString& dir, const QString& shown)
    : lock_(std::make_unique<QLockFile>(QDir(dir).filePath(LOCK_FILE))), dir_(dir),
      shown_(shown.isEmpty() ? dir : shown)
{
    // Held until this object goes; a lock whose program is gone (a crash,
    // a power cut) is taken over.
    lock_->setStaleLockTime(0);
    take();
}

void FolderLock::take()
{
    if (lock_->tryLock(0)) {
        result_ = Result::Locked;
        return;
    }
    switch (lock_->error()) {
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host, app;
        if (!lock_->getLockInfo(&pid, &host, &app)) {
            // Empty or unreadable: a start cut off as it wrote the lock.
            // Another start writing its lock this very moment is given time
            // to finish first.
            QThread::msleep(200);
            if (!lock_->getLockInfo(&pid, &host, &app) && lock_->removeStaleLockFile()
                && lock_->tryLock(0)) {
                result_ = Result::Locked;
                return;
            }
        }
        if (!host.isEmpty() && host != QSysInfo::machineHostName()) {
            result_ = Result::HeldOnAnotherComputer;
            other_computer_ = host;
        } else {
            result_ = Result::HeldElsewhere;
        }
        break;
    }
    case QLockFile::PermissionError:
        result_ = Result::Failed;
        reason_ = QStringLiteral("the data folder “%1” can't be written to")
                      .arg(QDir::toNativeSeparators(shown_));
        break;
    default:
        result_ = Result::Failed;
        reason_ = QStringLiteral("the data folder “%1” can't be written to (the disk may be full)")
                      .arg(QDir::toNativeSeparators(shown_));
        break;
    }
}

QDateTime FolderLock::taken_at() const
{
    return QFileInfo(QDir(dir_).filePath(LOCK_FILE)).lastModified();
}

bool FolderLock::take_over()
{
    if (result_ != Result::HeldOnAnotherComputer)
        return result_ == Result::Locked;
    if (!lock_->removeStaleLockFile()) {
        result_ = Result::Failed;
        reason_ = QStringLiteral("the lock in the data folder “%1” can't be removed")
                      .arg(QDir::toNativeSeparators(shown_));
        return false;
    }
    take();
    return result_ == Result::Locked;
}

FolderLock::~FolderLock() = default;

} // namespace storage
