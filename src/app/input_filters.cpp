// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/input_filters.h"

#include "widgets/ui.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

// ---- Wheel guard ----------------------------------------------------------------------

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel
        && (qobject_cast<QComboBox*>(watched) || qobject_cast<QAbstractSpinBox*>(watched)))
        return true;
    return QObject::eventFilter(watched, event);
}

// ---- Return presses buttons ------------------------------------------------------------

namespace {

// The one main button ("cta") of the card that holds `entry`; none when the
// box is in a dialog (which has its own default button), outside a card, or
// its card has no main button or more than one.
QPushButton* card_button(QWidget* entry)
{
    if (qobject_cast<QDialog*>(entry->window()))
        return nullptr;
    // A box (or the spin box a line edit is part of) may name its button.
    for (QWidget* w = entry; w && !(qobject_cast<QFrame*>(w) && w->objectName() == QStringLiteral("card"));
         w = w->parentWidget())
        if (QPushButton* named = ui::button_on_return(w))
            return named->isVisible() && named->isEnabled() ? named : nullptr;
    // A line edit inside a spin box is the spin box's.
    for (QWidget* w = entry->parentWidget(); w; w = w->parentWidget()) {
        if (!(qobject_cast<QFrame*>(w) && w->objectName() == QStringLiteral("card")))
            continue;
        QPushButton* found = nullptr;
        for (QPushButton* b : w->findChildren<QPushButton*>()) {
            if (b->objectName() != QStringLiteral("cta") || !b->isVisible() || !b->isEnabled())
                continue;
            if (found)
                return nullptr;
            found = b;
        }
        return found;
    }
    return nullptr;
}

} // namespace

bool ReturnPresses::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QPushButton*>(watched);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (enter && mods == Qt::NoModifier && button && button->hasFocus() && button->isEnabled()) {
            if (!key->isAutoRepeat())
                button->click();
            return true;
        }
        auto* entry = qobject_cast<QWidget*>(watched);
        if (enter && mods == Qt::NoModifier && !key->isAutoRepeat() && entry && entry->hasFocus()
            && (qobject_cast<QLineEdit*>(entry) || qobject_cast<QAbstractSpinBox*>(entry))) {
            if (QPushButton* main = card_button(entry))
                // After the box has handled Return (a time tidied, a typed date read).
                QMetaObject::invokeMethod(main, &QPushButton::click, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}
