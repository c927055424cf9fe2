// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records vets ask owners to keep besides glucose, one row file each:
// urine strip tests (urine_tests.csv), water drunk in 24 hours
// (water_intake.csv), results from the practice's lab (lab_results.csv), and
// the history of the vet's dose and injection times (dose_history.csv).

#include "core/storage/records.h"

#include <QDate>
#include <QList>

namespace storage {

// Every row, in stored order; none when the file doesn't exist yet.
QList<Record> load_urine_tests();
QList<Record> load_water();
QList<Record> load_labs();
QList<Record> load_dose_history();

// Adds one row (fields as URINE_FIELDS, WATER_FIELDS, LAB_FIELDS,
// DOSE_HISTORY_FIELDS) after those stored.
void add_urine_test(const Record& row);
void add_water(const Record& row);
void add_lab(const Record& row);
void add_dose_change(const Record& row);

// True while the dose history holds no row.
bool dose_history_empty();
// Saves the profile with `added` rows at the end of the dose history (the
// changes dose_history::changes gives): both files together or neither.
// With none added, the profile alone.
void save_profile_with_dose_changes(const Profile& record, const QList<Record>& added);

// Takes out the first stored row equal to `row` in every field, from one of
// these files or the care records (core/storage/care_records.h); false when
// none is.
bool remove_vet_record(const QString& file, const Record& row);
// Puts `row` in the place of the first stored row equal to `old` in every
// field, in one rewrite; false (and nothing written) when none is.
bool replace_vet_record(const QString& file, const Record& old, const Record& row);

} // namespace storage
