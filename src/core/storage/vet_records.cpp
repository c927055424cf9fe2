// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/vet_records.h"

#include "core/storage/care_records.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/file_set.h"
#include "core/storage/key_values.h"
#include "core/storage/readings.h"
#include "core/storage/row_files.h"
#include "core/storage/row_reader.h"

namespace storage {

using namespace detail;

QList<Record> load_urine_tests() { return _load_rows(URINE_FILE); }
QList<Record> load_water() { return _load_rows(WATER_FILE); }
QList<Record> load_labs() { return _load_rows(LABS_FILE); }
QList<Record> load_dose_history() { return _load_rows(DOSE_HISTORY_FILE); }

void add_urine_test(const Record& row) { _append_row(URINE_FILE, URINE_FIELDS, row); }
void add_water(const Record& row) { _append_row(WATER_FILE, WATER_FIELDS, row); }
void add_lab(const Record& row) { _append_row(LABS_FILE, LAB_FIELDS, row); }
void add_dose_change(const Record& row)
{
    if (!row.contains(DOSE_HISTORY_TIME_FIELD)) {
        _append_row(DOSE_HISTORY_FILE, DOSE_HISTORY_FIELDS, row);
        return;
    }
    // A history stored before changes kept their time gains the column.
    rewrite_rows(DOSE_HISTORY_FILE, DOSE_HISTORY_FIELDS, nullptr, {row});
}

bool dose_history_empty()
{
    // Whether the history holds any row: its rows are never all made
    // records for that, however long it grows.
    bool empty = true;
    scan_rows(DOSE_HISTORY_FILE, [&](const QStringList&, std::span<const QByteArrayView>) { empty = false; });
    return empty;
}

void save_profile_with_dose_changes(const Profile& record, const QList<Record>& added)
{
    if (added.isEmpty()) {
        save_profile(record);
        return;
    }
    // The history is written row by row from its bytes, then put in place
    // together with the profile.
    std::vector<std::unique_ptr<TempFile>> staged;
    staged.push_back(std::make_unique<TempFile>(_write_target(data_path(DOSE_HISTORY_FILE))));
    write_rows(DOSE_HISTORY_FILE, DOSE_HISTORY_FIELDS, nullptr, added, *staged.back());
    staged.back()->finish();
    (void)key_values_for_rewrite(data_path(PROFILE_FILE), true);
    staged.push_back(std::make_unique<TempFile>(_write_target(data_path(PROFILE_FILE))));
    staged.back()->write(profile_text(record).toUtf8());
    staged.back()->finish();
    _put_files(records_dir(), staged, {});
}

namespace {

// The columns of one of the record files; none for a file that is none of them.
std::optional<QStringList> vet_layout(const QString& file)
{
    static const QList<QPair<QString, QStringList>> layouts = {
        {URINE_FILE, URINE_FIELDS},
        {WATER_FILE, WATER_FIELDS},
        {LABS_FILE, LAB_FIELDS},
        {DOSE_HISTORY_FILE, DOSE_HISTORY_FIELDS},
        {HYPO_FILE, HYPO_FIELDS},
        {MEDICINES_FILE, MEDICINE_FIELDS},
        {SEASONS_FILE, SEASON_FIELDS},
    };
    for (const auto& [name, fields] : layouts)
        if (name == file)
            return fields;
    return std::nullopt;
}

} // namespace

bool remove_vet_record(const QString& file, const Record& row)
{
    const std::optional<QStringList> fields = vet_layout(file);
    return fields && rewrite_rows(file, *fields, all_but(row), {}, true) > 0;
}

bool replace_vet_record(const QString& file, const Record& old, const Record& row)
{
    // In the place of the row it replaces, so the file keeps its order.
    const std::optional<QStringList> fields = vet_layout(file);
    if (!fields)
        return false;
    RowsToRewrite stored = rows_for_rewrite(file, *fields);
    for (qsizetype i = 0; i < stored.rows.size(); ++i)
        if (same_row(stored.rows.at(i), old)) {
            stored.rows[i] = row;
            rewrite_path(data_path(file), stored.fields, stored.rows);
            return true;
        }
    return false;
}

} // namespace storage
