// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colours text is written in where it carries a meaning (good, caution,
// danger), as "#rrggbb" for style sheets and rich text alike.

#include <QString>

namespace palette {

// The ordinary text colour of headings and figures.
inline const QString INK = QStringLiteral("#16293b");

inline const QString GOOD = QStringLiteral("#1f7a4d");
// The caution colour for text, and for a banner with white text on it: a
// darker amber than the #b9770f of fills, lines and bands, so that small text
// reads at better than 4.5 : 1 against white.
inline const QString AMBER_TEXT = QStringLiteral("#8f5b06");
inline const QString DANGER = QStringLiteral("#c0392b");

} // namespace palette
