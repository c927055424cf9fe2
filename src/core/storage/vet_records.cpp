// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/vet_records.h"

#include "core/dose_history.h"
#include "core/storage/care_records.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/file_set.h"
#include "core/storage/key_values.h"
#include "core/storage/readings.h"
#include "core/storage/row_files.h"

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
    if (!row.contains(dose_history::TIME_FIELD)) {
        _append_row(DOSE_HISTORY_FILE, DOSE_HISTORY_FIELDS, row);
        return;
    }
    // A history stored before changes kept their time gains the column.
    RowsToRewrite history = rows_for_rewrite(DOSE_HISTORY_FILE, DOSE_HISTORY_FIELDS);
    history.fields = dose_history::written_fields(history.fields);
    history.rows << row;
    rewrite_path(data_path(DOSE_HISTORY_FILE), history.fields, history.rows);
}

void save_profile_keeping_dose_history(const Profile& record, const QDateTime& now)
{
    const QList<Record> added =
        dose_history::changes(load_profile(), record, now, load_dose_history());
    if (added.isEmpty()) {
        save_profile(record);
        return;
    }
    RowsToRewrite history = rows_for_rewrite(DOSE_HISTORY_FILE, DOSE_HISTORY_FIELDS);
    history.fields = dose_history::written_fields(history.fields);
    (void)key_values_for_rewrite(data_path(PROFILE_FILE), true);
    history.rows << added;
    QString history_text;
    append_rows(history_text, history.fields, history.rows);
    _write_files(data_dir(), {{DOSE_HISTORY_FILE, history_text.toUtf8()},
                              {PROFILE_FILE, profile_text(record).toUtf8()}});
}

namespace {

// The stored rows of one of the record files, with its place of `row`
// (-1 when none is equal to it); false for a file that is none of them.
bool find_vet_record(const QString& file, const Record& row, RowsToRewrite* stored, qsizetype* at)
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
    for (const auto& [name, fields] : layouts) {
        if (name != file)
            continue;
        *stored = rows_for_rewrite(file, fields);
        *at = -1;
        for (qsizetype i = 0; i < stored->rows.size() && *at < 0; ++i)
            if (same_row(stored->rows.at(i), row))
                *at = i;
        return true;
    }
    return false;
}

} // namespace

bool remove_vet_record(const QString& file, const Record& row)
{
    RowsToRewrite stored;
    qsizetype at = -1;
    if (!find_vet_record(file, row, &stored, &at) || at < 0)
        return false;
    stored.rows.removeAt(at);
    rewrite_path(data_path(file), stored.fields, stored.rows);
    return true;
}

bool replace_vet_record(const QString& file, const Record& old, const Record& row)
{
    RowsToRewrite stored;
    qsizetype at = -1;
    if (!find_vet_record(file, old, &stored, &at) || at < 0)
        return false;
    stored.rows[at] = row;
    rewrite_path(data_path(file), stored.fields, stored.rows);
    return true;
}

} // namespace storage
