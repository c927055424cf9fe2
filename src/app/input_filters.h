// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's event filters: the wheel leaves drop-downs and number
// boxes alone, and Return presses buttons.

#include <QObject>

// Stops the mouse wheel from changing drop-downs and number boxes.
class WheelGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Return or Enter presses the push button that has the focus, as Space does;
// in an entry box of a card (a line, number, date or time box) it presses
// that card's main button (Add, Save), once the box has taken what was typed.
class ReturnPresses : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
