// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text going into rich text or HTML: the one escaper.

#include <QString>

namespace html {

// "&", "<" and ">" as entities, the ampersand first; quotes stay as they are.
QString esc(const QString& text);

// At most `most` characters of text, ending "…" when cut, never cutting a
// character in half.
QString shortened(const QString& text, qsizetype most);

} // namespace html
