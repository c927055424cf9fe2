// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the main window opens: at the size it likes best, shrunk to the
// room the screen leaves for windows, or where the owner last left it when
// that still fits the screen.

#include <QRect>
#include <QString>

namespace window_place {

// The room a window manager's frame takes around a window (title bar and
// borders), so the whole framed window fits.
inline constexpr int FRAME_WIDTH = 16;
inline constexpr int FRAME_HEIGHT = 40;

// The window's inner rectangle (as QWidget::geometry gives it) within
// `available` (the screen's available geometry): `saved` when it lies wholly
// inside with its frame and is at least `minimum` big, else `wanted` shrunk to
// fit (never below `minimum`) and centred.
QRect place(const QRect& available, const QSize& wanted, const QSize& minimum, const QRect& saved);

// The stored form of a window's rectangle: "x,y,width,height", and a second
// line "maximized" when the window was left maximised (its rectangle is then
// where it goes back to). An unreadable text gives an invalid rectangle.
QString to_text(const QRect& r, bool maximized = false);
QRect from_text(const QString& text);
bool maximized_in(const QString& text);

} // namespace window_place
