#pragma once
// The sitter sheet: one A4 page in large type for whoever looks after the
// dog — the insulin and dose exactly as the vet set it, when to feed and
// inject, the saved meal, what to do if the dog doesn't eat, the hypo and
// ketone steps as the Emergency card shows them, the vet, and a line for the
// owner's phone.

#include "core/storage.h"

#include <QDate>
#include <QString>
#include <optional>

namespace sitter {

// "Dog sitter sheet 2025-03-07.pdf".
QString file_name(const QString& name, const std::optional<QDate>& today = std::nullopt);

// The sheet as HTML; headings and text scale with the document's default
// font, so the caller can shrink it to fit one page.
QString sheet_html(const storage::Profile& profile, const QString& name,
                   const storage::SavedDiet& diet);

// Writes the sheet of what the data store holds now at path, in type
// shrunk a size at a time (from 15 points down to 10) until it fits one
// page. Throws storage::StorageError like reports::write_pdf.
void write_pdf(const QString& path);

} // namespace sitter
