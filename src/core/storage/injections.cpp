// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/injections.h"

#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/readings.h"
#include "core/storage/row_files.h"

namespace storage {

using namespace detail;

QList<Record> load_injections()
{
    return _load_rows(INJECTIONS_FILE);
}

void save_injection(const Record& row, const std::optional<Record>& replacing)
{
    // Written row by row from the file's bytes: the log may hold decades.
    rewrite_rows(INJECTIONS_FILE, INJECTION_FIELDS, replacing ? all_but(*replacing) : KeepRow(),
                 {row});
}

} // namespace storage
