// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/export.h"

#include "core/storage/shared_rows.h"

#include "core/numbers.h"
#include "core/storage/atomic_file.h"
#include "core/storage/care_records.h"
#include "core/storage/csv.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/key_values.h"
#include "core/storage/row_files.h"
#include "core/storage/weights.h"
#include "core/sync/layout.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace storage {

namespace {

// The columns that order the changes of the household's computers: nothing
// an owner reads in a spreadsheet.
bool ordering_column(const QString& name)
{
    static const QStringList columns = {QLatin1String(shared_care::RECORD_ID_FIELD),
                                        QLatin1String(shared_care::CLOCK_FIELD),
                                        storage::id_columns().at(2),
                                        QLatin1String(shared_care::REMOVED_FIELD)};
    return columns.contains(name);
}

bool key_value_file(const QString& name)
{
    return name == PROFILE_FILE || name == SETTINGS_FILE;
}

// The program's own columns of a file of rows.
const QStringList& own_columns(const QString& name)
{
    static const QHash<QString, QStringList> others = {
        {WEIGHT_FILE, WEIGHT_FIELDS}, {DIET_FILE, DIET_FIELDS},       {HYPO_FILE, HYPO_FIELDS},
        {MEDICINES_FILE, MEDICINE_FIELDS}, {SEASONS_FILE, SEASON_FIELDS},
    };
    const auto it = others.constFind(name);
    return it == others.constEnd() ? row_file_fields(name) : *it;
}

QString key_values_text(const QList<QPair<QString, QString>>& items)
{
    QString out;
    for (const auto& [key, value] : items)
        append_record(out, {key, value});
    return out;
}

// A folder as the system finds it, links followed, for comparing.
QString real_folder(const QString& dir)
{
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    return canonical.isEmpty() ? QDir(dir).absolutePath() : canonical;
}

} // namespace

ExportStopped::ExportStopped(const QString& what, const QStringList& written_)
    : StorageError(what), written(written_)
{
}

QStringList export_columns(const QString& name, const QStringList& header)
{
    if (key_value_file(name))
        return {};
    QStringList columns = own_columns(name);
    for (const QString& column : header)
        if (!columns.contains(column) && !ordering_column(column))
            columns << column;
    return columns;
}

QStringList export_names()
{
    QStringList names;
    for (const QString& name : known_files())
        if (QFileInfo(data_path(name)).isFile())
            names << name;
    return names;
}

QString export_text(const QString& name)
{
    if (name == PROFILE_FILE)
        return key_values_text(load_profile().items());
    if (name == SETTINGS_FILE)
        return key_values_text(load_settings());
    QString out;
    if (name == WEIGHT_FILE) {
        // Read by position under whatever first line the file has.
        append_record(out, WEIGHT_FIELDS);
        for (const auto& [date, kg] : load_weights())
            append_record(out, {date, num::shortest(kg)});
        return out;
    }
    const QList<Record> rows = _load_rows(name);
    // Rows of one file share their list of columns; rows of several files
    // (merged from the household's computers) may not.
    QStringList header;
    const QStringList* seen = nullptr;
    for (const Record& row : rows) {
        if (&row.names() == seen)
            continue;
        seen = &row.names();
        for (const QString& column : *seen)
            if (!header.contains(column))
                header << column;
    }
    detail::append_rows(out, export_columns(name, header), rows);
    return out;
}

QString export_refusal(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QStringLiteral("The folder “%1” isn’t there any more.")
            .arg(QDir::toNativeSeparators(folder));
    const QString target = real_folder(folder);
    const QString data = real_folder(data_dir());
    if (target == data || target.startsWith(data + QLatin1Char('/')))
        return QStringLiteral("“%1” is Quillaby’s data folder, or a folder inside it. Choose a "
                              "folder of your own, so that the exported files are never mixed up "
                              "with the records themselves.")
            .arg(QDir::toNativeSeparators(folder));
    return QString();
}

QStringList export_clashes(const QString& folder)
{
    const QDir dir(folder);
    QStringList clashes;
    for (const QString& name : export_names())
        if (QFileInfo::exists(dir.filePath(name)))
            clashes << name;
    return clashes;
}

QStringList export_records(const QString& folder)
{
    const QString why = export_refusal(folder);
    if (!why.isEmpty())
        throw StorageError(why);
    // Every text is made first: a record file that can't be read stops the
    // export before anything is written.
    QList<QPair<QString, QString>> texts;
    for (const QString& name : export_names())
        texts.append({name, export_text(name)});
    const QDir dir(folder);
    QStringList written;
    for (const auto& [name, text] : texts) {
        try {
            _atomic_write_bytes(dir.filePath(name), text.toUtf8());
        } catch (const StorageError& e) {
            throw ExportStopped(e.message(), written);
        }
        written << name;
    }
    return written;
}

} // namespace storage
