// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names the program proposes for the files it writes (the report, chart
// images), made usable on every desktop whatever the dog's name holds.

#include <QString>

namespace file_names {

// `stem` with every character a file name cannot hold (/ \ : * ? " < > |
// and control characters) turned into a space, runs of blanks made one,
// leading and trailing blanks and dots dropped, and `extension` (".pdf")
// put at the end. An empty stem becomes "Quillaby".
QString clean(const QString& stem, const QString& extension);

// The extension a dialog filter asks for: "PDF document (*.pdf)" gives
// ".pdf"; empty when the filter names none.
QString filter_extension(const QString& filter);

// `path` with `extension` added when its file name has no ending of its own.
QString with_extension(const QString& path, const QString& extension);

} // namespace file_names
