// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every record out as plain CSV: the files as the program names them, in a
// folder the owner picks, in the columns the program gives each file (and any
// the owner added by hand), without the columns that only order the changes
// of the household's computers. What the records show is what is written,
// read through the same loaders as every page.

#include "core/storage/records.h"

#include <QString>
#include <QStringList>

namespace storage {

// The columns of the file `name` in an export, given the columns its rows
// were read under (`header`): the program's own for that file, in order,
// then every other column of `header` in its order, but never a column that
// orders the changes of the household's computers (record_id, clock,
// computer, removed). Empty for the profile and the settings, which are
// written as key,value lines.
QStringList export_columns(const QString& name, const QStringList& header);

// The record files an export writes, in catalogue order: each known file
// something has been saved to.
QStringList export_names();

// The text of the file `name` in an export, CR LF, as UTF-8 text.
QString export_text(const QString& name);

// Why `folder` can't take an export, or an empty text when it can: it is
// missing, or it is the data folder or a folder inside it (the exported
// files would lie among the records themselves).
QString export_refusal(const QString& folder);

// The names of an export that are already in `folder`, in catalogue order.
QStringList export_clashes(const QString& folder);

// An export that stopped part way: `written` names the files it had already
// written (each of them whole), and the message the failure.
class ExportStopped : public StorageError {
public:
    ExportStopped(const QString& what, const QStringList& written);
    QStringList written;
};

// Writes every file of export_names() into `folder`, each atomically,
// replacing a file of that name already there, and returns their names.
// Refuses a folder export_refusal() refuses (StorageError, nothing written).
// Every file's text is made before the first is written, so a record file
// that can't be read stops the export with nothing written; a write that
// fails throws ExportStopped.
QStringList export_records(const QString& folder);

} // namespace storage
