// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's CSV dialect: fields separated by commas, quoted only when
// they hold a comma, a quote, CR or LF, with quotes doubled; every record
// ended by CR LF.

#include <QList>
#include <QString>
#include <QStringList>

namespace storage {

// One record, ended by CR LF.
QString csv_record(const QStringList& fields);
void append_record(QString& out, const QStringList& fields);
// Every record of a CSV text; a blank line is an empty record.
QList<QStringList> csv_parse(const QString& text);

} // namespace storage
