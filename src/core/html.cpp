// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/html.h"

namespace html {

QString esc(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

QString shortened(const QString& text, qsizetype most)
{
    if (text.size() <= most)
        return text;
    qsizetype cut = most;
    if (cut > 0 && text.at(cut).isLowSurrogate())
        --cut;   // never half a character
    return text.left(cut) + QChar(0x2026);
}

} // namespace html
