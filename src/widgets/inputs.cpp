// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/inputs.h"

#include "core/insulin_setup.h"

#include "core/times.h"

#include <QFocusEvent>
#include <QTimer>
#include <QWheelEvent>

// ---- EasySpin -------------------------------------------------------------------

EasySpin::EasySpin(QWidget* parent) : QDoubleSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::PlusMinus);
}

void EasySpin::focusInEvent(QFocusEvent* event)
{
    QDoubleSpinBox::focusInEvent(event);
    // After the click has placed its cursor, select the number so typing replaces it.
    QTimer::singleShot(0, this, &QAbstractSpinBox::selectAll);
}

void EasySpin::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

// ---- EasyTime ---------------------------------------------------------------------

EasyTime::EasyTime(QWidget* parent) : EasyTime(QString(), parent) {}

EasyTime::EasyTime(const QString& text, QWidget* parent) : QLineEdit(text, parent)
{
    setObjectName(QStringLiteral("timebox"));
    setPlaceholderText(QStringLiteral("HH:mm"));
    connect(this, &QLineEdit::editingFinished, this, &EasyTime::_normalise);
}

void EasyTime::setDisplayFormat(const QString&) {}

void EasyTime::setTime(const QTime& t)
{
    if (t.isValid())
        setText(t.toString(QStringLiteral("HH:mm")));
}

QTime EasyTime::time() const
{
    return times::typed(text());
}

void EasyTime::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

void EasyTime::_normalise()
{
    setText(time().toString(QStringLiteral("HH:mm")));
}

DoseSpin::DoseSpin(QWidget* parent) : EasySpin(parent) {}

QString DoseSpin::textFromValue(double value) const
{
    return insulin::units_number(value);
}
