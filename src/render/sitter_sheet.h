// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sitter sheet: one A4 page in large type for whoever looks after the
// dog — its weight, the insulin and dose exactly as the vet set it, when to
// feed and inject, where the insulin is kept and how to mix it, where used
// needles go, the saved meal, what to do if the dog doesn't eat, the hypo
// and ketone steps as the Emergency card shows them, the vet and the
// out-of-hours service with their addresses, and the owner's phone (a line
// to fill in when none is saved). Phone numbers are never split across
// lines.

#include "core/storage.h"

#include <QDate>
#include <QString>
#include <optional>

namespace sitter {

// "Dog sitter sheet 2025-03-07.pdf".
QString file_name(const QString& name, const std::optional<QDate>& today = std::nullopt);

// The sheet as HTML; headings and text scale with the document's default
// font, so the caller can shrink it to fit one page. "If a dose goes wrong"
// ends the left column or (mishaps_left false) the right one.
QString sheet_html(const storage::Profile& profile, const QString& name,
                   const storage::SavedDiet& diet, bool mishaps_left = true);

// A blank injection log for seven days, on a page of its own: a row a day
// from first_day on, each with its date ("Mon 4 Jan"), and for each of the
// profile's slots the time, the units, the sitter's initials and how much
// was eaten (all / part / none) to mark.
inline constexpr int LOG_DAYS = 7;
QString log_grid_html(const storage::Profile& profile, const QDate& first_day);

// What the sheet shows: the dog's profile and the saved meal, and the day it
// is printed, which the log grid starts from.
struct Sheet {
    storage::Profile profile;
    storage::SavedDiet diet;
    QDate today;
};

// Writes the sheet at path, in type shrunk a size at a time (from 15 points
// down to 10) until it fits one page, and the log grid on the page after it.
// Throws storage::StorageError like reports::write_pdf.
void write_pdf(const QString& path, const Sheet& sheet);

} // namespace sitter
