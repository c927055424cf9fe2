// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/window_place.h"

#include <QStringList>
#include <algorithm>

namespace window_place {

QRect place(const QRect& available, const QSize& wanted, const QSize& minimum, const QRect& saved)
{
    const QRect room = available.adjusted(FRAME_WIDTH / 2, FRAME_HEIGHT - FRAME_WIDTH / 2,
                                          -FRAME_WIDTH / 2, -FRAME_WIDTH / 2);
    if (saved.isValid() && saved.width() >= minimum.width() && saved.height() >= minimum.height()
        && room.contains(saved))
        return saved;
    const QSize size(std::max(minimum.width(), std::min(wanted.width(), room.width())),
                     std::max(minimum.height(), std::min(wanted.height(), room.height())));
    QRect r(QPoint(0, 0), size);
    r.moveCenter(room.center());
    // A screen smaller than the window's least size: its top left stays in view.
    r.moveLeft(std::max(r.left(), room.left()));
    r.moveTop(std::max(r.top(), room.top()));
    return r;
}

QString to_text(const QRect& r, bool maximized)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
           + (maximized ? QStringLiteral("\nmaximized") : QString());
}

bool maximized_in(const QString& text)
{
    return text.split(QLatin1Char('\n')).value(1).trimmed() == QLatin1String("maximized");
}

QRect from_text(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('\n')).value(0).split(QLatin1Char(','));
    if (parts.size() != 4)
        return {};
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    if (v[2] <= 0 || v[3] <= 0)
        return {};
    return QRect(v[0], v[1], v[2], v[3]);
}

} // namespace window_place
