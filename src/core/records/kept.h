// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inside the records model only: what is kept of each kind of record, and
// how the model looks at the files. Callers include core/records/model.h.

#include "core/records/model.h"
#include "core/storage/data_folder.h"
#include "core/sync/shared_folder.h"

#include <QDateTime>

#include <vector>

namespace records {

// What another computer sharing the folder wrote of `kind` comes into this
// computer's own files (a look at the files' stamps when nothing did).
inline void take_in(Kind kind)
{
    if (storage::_shared_layout())
        shared_care::take_in(files_of(kind));
}

// The stamps of the files of `kind` now.
inline std::vector<storage::FileStamp> stamps_of(Kind kind)
{
    take_in(kind);  // first, so the stamps are those of what it brought
    std::vector<storage::FileStamp> out;
    for (const QString& f : files_of(kind))
        out.push_back(storage::file_stamp(f));
    return out;
}

// True when none of the files changed within the last second.
inline bool all_settled(const std::vector<storage::FileStamp>& stamps)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const storage::FileStamp& s : stamps)
        if (s.exists && !s.settled(now))
            return false;
    return true;
}

// The bit of `kind` in Model::changed_together's set.
inline quint32 bit(Kind kind)
{
    return quint32(1) << int(kind);
}

struct Model::Kept {
    std::vector<storage::FileStamp> stamps;  // of the files the rows kept were read from
    // The files as the model last looked at them, kept or not: a change
    // from these is told, whether or not anything of the kind is kept.
    std::vector<storage::FileStamp> seen;
    // The files as the model's own last save left them: read while they are
    // still so, they hold what that save wrote, settled or not.
    std::optional<std::vector<storage::FileStamp>> own;
    // True when what is read of the files as they are `now` can be kept.
    bool sure(const std::vector<storage::FileStamp>& now) const
    {
        return all_settled(now) || (own && *own == now);
    }
    bool loaded = false;
    bool trusted = false;  // the rows kept are surely what the files hold
    // What is kept, by kind: only the members of the kind are used.
    storage::Profile profile;
    Settings settings;
    QList<QPair<QString, double>> weights;
    QList<storage::Record> rows[3];
    QList<FoodEntry> foods;
    std::shared_ptr<const injections::Log> log;  // built on request from rows[0]
    // The stamps of a file of which only a few rows were read (the newest
    // weigh-in, one day's check), so that a change to it is told too.
    std::optional<std::vector<storage::FileStamp>> glimpsed;
    std::optional<std::optional<QPair<QDate, double>>> newest;  // read at `glimpsed`
};

} // namespace records
