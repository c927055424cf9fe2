// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/care_records.h"

#include "core/storage/row_files.h"

namespace storage {

QList<Record> load_hypos() { return _load_rows(HYPO_FILE); }
QList<Record> load_medicines() { return _load_rows(MEDICINES_FILE); }
QList<Record> load_seasons() { return _load_rows(SEASONS_FILE); }

void add_hypo(const Record& row) { _append_row(HYPO_FILE, HYPO_FIELDS, row); }
void add_medicine(const Record& row) { _append_row(MEDICINES_FILE, MEDICINE_FIELDS, row); }
void add_season(const Record& row) { _append_row(SEASONS_FILE, SEASON_FIELDS, row); }

} // namespace storage
