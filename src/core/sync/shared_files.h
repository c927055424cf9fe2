// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inside the shared folder's code only: the pieces that moving the old layout
// in, taking in the other computers' records and marking rows typed in by
// hand share.

#include "core/storage/records.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace shared_care::files {

// The clock value of the records of the old layout: earlier than any change.
inline const QString OLD_LAYOUT_CLOCK = QStringLiteral("000000000000000-0000-0000000000000000");

// The profile and the settings: a value for each key, rather than rows.
bool key_value_file(const QString& name);

// The first line of a row file's records, and its rows.
struct Rows {
    QStringList header;
    QList<storage::Record> rows;
};
Rows rows_at(const QString& path);

// Sorting key of a row of a file in date order: its date and time.
QString when_of(const storage::Record& row);

// The columns of a row's record id and clock value.
const QString& id_of_field();
const QString& clock_of_field();

// A file's own columns: its first line's, the marks left out.
QStringList own_columns(const QStringList& header);

// The bytes of `path` in [from, to), or nothing when they can't be read.
std::optional<QByteArray> bytes_at(const QString& path, qint64 from, qint64 to);

} // namespace shared_care::files
