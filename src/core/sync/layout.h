// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data folder shared by several computers: each computer writes only the
// files of its own folder inside it (one writer per file, so a sync engine
// never has two versions of a file to choose between), adding rows. Every row
// carries its record's id and the clock value of the change; a correction is
// a new row with the same id, a removal a row that marks the id removed. What
// the owner sees is the union of every computer's rows, the latest change of
// each record winning.

#include "core/storage/records.h"
#include "core/sync/clock.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace shared_care {

// The folder of every computer's own folder, inside the data folder.
inline constexpr char COMPUTERS_FOLDER[] = "computers";

// data_dir/computers/<computer id>
QString computer_folder(const QString& data_dir, const QString& computer_id);
// The ids of the computers with a folder in data_dir, sorted; folders whose
// names are no computer id (a sync engine's conflict copy of a folder, say)
// are not among them.
QStringList computers_in(const QString& data_dir);

// The columns every row of a computer's files carries.
inline constexpr char RECORD_ID_FIELD[] = "record_id";
inline constexpr char CLOCK_FIELD[] = "clock";      // to_text() of the change's clock value
inline constexpr char REMOVED_FIELD[] = "removed";  // REMOVED_MARK on a removal, else empty
inline constexpr char REMOVED_MARK[] = "yes";

// The row that removes record `record_id` as of `clock`.
storage::Record removal_row(const QString& record_id, const ClockValue& clock);
bool is_removal(const storage::Record& row);

// Where a row's record id, clock value and removal mark are, as the bytes
// of its values (empty when it has none): looked up once for each list of
// column names (rows read from one file share theirs), the last of equal
// names counting as Record::value() counts it.
class MarkColumns {
public:
    QByteArrayView id(const storage::Record& row) { return field(row, 0); }
    QByteArrayView clock(const storage::Record& row) { return field(row, 1); }
    QByteArrayView removed(const storage::Record& row) { return field(row, 2); }

private:
    QByteArrayView field(const storage::Record& row, int which);
    const QStringList* names_ = nullptr;
    qsizetype count_ = -1;
    qsizetype at_[3] = {-1, -1, -1};
};

// The union of the rows of every computer's file of one kind (one list per
// computer, each in its file's order): for each record id, its latest row by
// clock value, left out when that row is a removal. A row whose clock can't
// be read counts as older than any that can; of two rows with the same clock
// value the later one given wins. Rows are in the order their records were
// first written (the earliest clock value of each id); rows without a record
// id (written before the folder was shared) come first, all of them, as given.
QList<storage::Record> union_rows(const QList<QList<storage::Record>>& per_computer);

} // namespace shared_care
