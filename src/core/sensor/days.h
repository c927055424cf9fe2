// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inside the sensor import only: the rows read turned into the export's
// readings, in the order they were taken, and its days. Callers include
// core/sensor_import.h.

#include "core/sensor/export_reader.h"
#include "core/sensor_import.h"

#include <vector>

namespace sensor::detail {

// Whether the rows' days lie far apart read in `order` though close read
// the other way (12 January, February and March, or 1–3 December).
bool closer_the_other_way(const std::vector<RawReading>& raw, DateOrder order);

// The rows' readings in `order`, by date and time, within a day in the
// file's own order, and each reading repeated kept once.
std::vector<Entry> entries_in_order(const std::vector<RawReading>& raw, DateOrder order);

// Fills data.days, data.below_range and data.above_range from data.entries.
void count_days(Export& data);

} // namespace sensor::detail
