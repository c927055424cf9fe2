// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The marks every row carries in this computer's own folder of a data folder
// the household's computers share: the record's id, the clock value of its
// latest change (core/sync/clock.h) and the computer that made it, in three
// columns after the file's own. A change keeps the record's id and takes a
// new clock value; a removal is noted in the folder's removals file, so that
// another computer's older copy of the record can't bring it back. Profile
// and settings rows carry the clock value as a third field.
//
// The writers of the row files call these as they write; outside a shared
// folder (records_dir() the data folder itself) they change nothing.

#include "core/storage/records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace storage {

// The removals of one computer: which record (or profile or settings key)
// of which file, and the clock value of the removal.
inline const QString REMOVED_FILE = QStringLiteral("removed.csv");
inline const QStringList REMOVED_FIELDS = {QStringLiteral("file"), QStringLiteral("record_id"),
                                           QStringLiteral("clock")};

// Which other computers' files this computer has taken in, and when.
inline const QString TAKEN_IN_FILE = QStringLiteral("taken_in.csv");

// How many times this computer replaced each of its row files whole (an
// edit, a removal, a take-in that rewrote it) rather than adding rows at its
// end: another computer reads only the rows added since it last looked while
// the count stays as it was, and the whole file once it moves.
inline const QString REWRITES_FILE = QStringLiteral("rewrites.csv");
// Before files of this computer's own folder are replaced whole or removed
// (their full paths): counted in REWRITES_FILE, before anything changes, so
// that no other computer takes the new file for one only added to.
void _before_replacing(const QStringList& paths);

// The three columns of the marks.
const QStringList& id_columns();
// Whether the rows of the record file `name` carry the marks in a shared
// folder: every row file (the profile and the settings carry a clock value
// only).
bool _carries_ids(const QString& name);
// Whether `path` is a file of this computer's own folder whose rows carry
// the marks, and so its name there.
bool _own_row_file(const QString& path, QString* name = nullptr);
// `fields` with the three columns after them, where they aren't already.
QStringList _with_id_columns(const QStringList& fields);

// This computer's id in a shared folder (its own folder's name).
QString _own_computer();
// The clock value of a change made now on this computer, as stored: later
// than every value this computer made or read before.
QString _next_clock();
// Notes a clock value read from another computer's files, so that every
// change made here from now on comes after it.
void _saw_clock(QStringView text);

// `row` with its marks under `columns`: a row without a record id is a new
// record (a new id, the clock value of now, this computer); a row with an id
// keeps it, and takes a clock value when it has none.
Record _with_marks(const Record& row, const QStringList& columns);

// Before the row file `name` (of this computer's own folder) is rewritten
// with `rows` under `fields`: `fields` gains the three columns, and each row
// its marks. A row holding a stored record's id keeps it (with a new clock
// value where it changed here); a row without one, as rebuilt from a typed
// record, takes the id of a stored row equal to it, else of a stored row
// left out in the same place (a correction), else a new one. Stored records
// left out are noted as removed before anything is written.
void _mark_rows(const QString& name, QStringList& fields, QList<Record>& rows);

// Notes records (ids) or keys of file `name` as removed now.
void _note_removed(const QString& name, const QStringList& ids);

} // namespace storage
