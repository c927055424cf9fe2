// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data store: CSV files in the data folder (a `data` folder beside
// the program, or the per-user folder of an installed copy; see data_dir).
// A file's rows are read once and kept until the file changes on disk (its
// size, time or file number; see file_stamp.h). A new row is added to the
// end of its file in place (append_file.h); every other change writes the
// file through one atomic write. Readers that keep a few rows of a
// large file make records of those rows only. Failures to read or write are thrown
// as storage::StorageError, whose text names the file and the reason.
//
// The one header callers include; each piece lives in core/storage/.

#include "core/food.h"
#include "core/storage/append_file.h"
#include "core/storage/atomic_file.h"
#include "core/storage/backup.h"
#include "core/storage/care_records.h"
#include "core/storage/conflict_merge.h"
#include "core/storage/csv.h"
#include "core/storage/data_folder.h"
#include "core/storage/diet.h"
#include "core/storage/file_stamp.h"
#include "core/storage/injections.h"
#include "core/storage/key_values.h"
#include "core/storage/observations.h"
#include "core/storage/readings.h"
#include "core/storage/records.h"
#include "core/storage/refusals.h"
#include "core/storage/row_files.h"
#include "core/storage/vet_records.h"
#include "core/storage/weights.h"

// What callers have always had from this header.
#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
