// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/vet_records.h"

#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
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
void add_dose_change(const Record& row) { _append_row(DOSE_HISTORY_FILE, DOSE_HISTORY_FIELDS, row); }

bool remove_vet_record(const QString& file, const Record& row)
{
    static const QList<QPair<QString, QStringList>> layouts = {
        {URINE_FILE, URINE_FIELDS},
        {WATER_FILE, WATER_FIELDS},
        {LABS_FILE, LAB_FIELDS},
        {DOSE_HISTORY_FILE, DOSE_HISTORY_FIELDS},
    };
    for (const auto& [name, fields] : layouts) {
        if (name != file)
            continue;
        RowsToRewrite stored = rows_for_rewrite(file, fields);
        for (qsizetype i = 0; i < stored.rows.size(); ++i)
            if (same_row(stored.rows.at(i), row)) {
                stored.rows.removeAt(i);
                rewrite_path(data_path(file), stored.fields, stored.rows);
                return true;
            }
        return false;
    }
    return false;
}

} // namespace storage
