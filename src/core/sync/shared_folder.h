// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A data folder the household's computers share through a sync engine: each
// computer keeps its record files in its own folder (layout.h), and takes
// into them what the other computers' folders hold that its own files
// lack, so that its own files always hold every computer's records and
// everything that reads them sees those.

#include <QString>
#include <QStringList>

namespace shared_care {

// The folder the record files of the old layout are kept in once moved,
// inside the data folder.
inline constexpr char BEFORE_SHARING_FOLDER[] = "before-sharing";

// Opens this computer's own folder of `data_dir` for the record files
// (storage::records_dir() from now on), made when missing. The first time,
// the record files of the old layout at the top of the data folder are moved
// into it (move_old_layout), then every other computer's records are taken
// in. Throws storage::StorageError.
void open_shared_folder(const QString& data_dir, const QString& computer_id);

// Moves the old layout's record files at the top of `data_dir` into
// `own_folder`: each file's rows there take an id made from the file's name,
// the row's place and its text, so that two computers moving the same files
// give their records the same ids, and a move cut off part way is finished
// by the next one without a record twice. Each old file is then kept in
// data_dir/before-sharing/ (unless `keep_old` is false: a restore's files,
// which the backup keeps). Returns how many files were moved.
int move_old_layout(const QString& data_dir, const QString& own_folder, bool keep_old = true);

// Takes into this computer's own files of `names` (the record files' names)
// what the other computers' files of those names hold that they lack: new
// records, later changes, removals; a profile or settings value wins when
// its change is the latest. Only the files that changed since they were last
// taken in are read. Returns the names of this computer's files that
// changed. Does nothing outside a shared folder.
QStringList take_in(const QStringList& names);
// Every record file's.
QStringList take_in_all();

// Gives the rows of this computer's files of `names` that have no marks (a
// row typed in by hand) their marks, so that the other computers take them
// in. Returns the names of the files changed. Does nothing outside a shared
// folder.
QStringList mark_unmarked(const QStringList& names);

// From the next look, every other computer's files are read whole again
// (after a restore replaced this computer's files).
void take_in_afresh();

// Forgets which of the other computers' files were taken in (for tests and
// the benchmark).
void _forget_taken_in();

} // namespace shared_care
