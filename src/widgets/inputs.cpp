// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/inputs.h"

#include "core/insulin_setup.h"

#include "core/dates.h"
#include "core/times.h"
#include "widgets/ui.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>

#include <QFocusEvent>
#include <QSignalBlocker>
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

// ---- DateBox ----------------------------------------------------------------------

namespace {
const QDate BLANK_DATE(1900, 1, 1);
const QString BLANK_TEXT = QStringLiteral(" ");
}

QString unreadable_date_text(const QString& typed)
{
    return QStringLiteral("“%1” isn't a date Quillaby can read. Type it like 14 Mar 2017 or "
                          "14/03/2017, or pick it from the calendar.")
        .arg(typed.trimmed());
}

DateBox::DateBox(const QDate& date, QWidget* parent) : QDateEdit(date, parent)
{
    setLocale(dates::english());
    setDisplayFormat(QStringLiteral("d MMM yyyy"));
    setCalendarPopup(true);
    // What is typed is read once, when the box is left or Return pressed,
    // never half-way through.
    setKeyboardTracking(false);
    // The date box's own cursor handling works a part of the date at a time
    // and puts back the parts typed over; the text is read whole instead.
    disconnect(lineEdit(), &QLineEdit::cursorPositionChanged, this, nullptr);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (property("state").toString() == QStringLiteral("bad") && readable())
            _mark();
    });
}

void DateBox::set_blank_page(const QDate& month)
{
    blank_page_ = month;
}

void DateBox::set_blank_allowed(bool allowed)
{
    blank_allowed_ = allowed;
    setMinimumDate(allowed ? BLANK_DATE : QDate(100, 1, 1));
    setSpecialValueText(allowed ? BLANK_TEXT : QString());
}

bool DateBox::is_blank() const
{
    return blank_allowed_ && date() == BLANK_DATE;
}

void DateBox::set_blank()
{
    if (blank_allowed_)
        setDate(BLANK_DATE);
}

bool DateBox::_blank_text(const QString& text) const
{
    return blank_allowed_ && text.trimmed().isEmpty();
}

bool DateBox::readable() const
{
    const QString shown = text();
    return _blank_text(shown) || dates::typed(shown).has_value();
}

bool DateBox::check(QWidget* parent) const
{
    if (readable())
        return true;
    ui::warn(parent, QStringLiteral("Check the date"), unreadable_date_text(text()));
    return false;
}

bool date_readable(const QDateEdit* box, QWidget* parent)
{
    const auto* typed = qobject_cast<const DateBox*>(box);
    return !typed || typed->check(parent);
}

QValidator::State DateBox::validate(QString& input, int&) const
{
    if (_blank_text(input) || dates::typed(input))
        return QValidator::Acceptable;
    // Anything that could become a date as more is typed.
    for (const QChar c : input)
        if (!c.isLetterOrNumber() && !c.isSpace() && c != u'/' && c != u'-' && c != u'.'
            && c != u',')
            return QValidator::Invalid;
    return input.size() <= 24 ? QValidator::Intermediate : QValidator::Invalid;
}

QDateTime DateBox::dateTimeFromText(const QString& text) const
{
    if (_blank_text(text))
        return QDateTime(BLANK_DATE, QTime(0, 0));
    const std::optional<QDate> d = dates::typed(text);
    return d ? QDateTime(*d, QTime(0, 0)) : dateTime();
}

void DateBox::fixup(QString&) const {}

void DateBox::_build_calendar()
{
    if (calendar_built_)
        return;
    calendar_built_ = true;
    // Asking for the calendar builds it.
    calendarWidget()->setFirstDayOfWeek(Qt::Monday);
}

void DateBox::_commit()
{
    const QString shown = text();
    if (_blank_text(shown)) {
        set_blank();
    } else if (const std::optional<QDate> d = dates::typed(shown)) {
        if (*d != date())
            setDate(*d);
        // The box then shows the date in its own form.
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(textFromDateTime(QDateTime(*d, QTime(0, 0))));
    }
}

void DateBox::_mark()
{
    const QString state = readable() ? QString() : QStringLiteral("bad");
    setToolTip(state.isEmpty() ? QString() : unreadable_date_text(text()));
    if (property("state").toString() == state)
        return;
    setProperty("state", state);
    style()->unpolish(this);
    style()->polish(this);
}

void DateBox::keyPressEvent(QKeyEvent* event)
{
    const bool alt = event->modifiers() & Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_F4:
        _build_calendar();
        QDateEdit::keyPressEvent(event);
        _turn_blank_calendar();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (alt)
            _build_calendar();
        // Stepping a day, month or year works on a date the box can read.
        if (alt || (readable() && !_blank_text(text())))
            QDateEdit::keyPressEvent(event);
        else
            event->accept();
        if (alt)
            _turn_blank_calendar();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        _commit();
        QAbstractSpinBox::keyPressEvent(event);
        _mark();
        return;
    default:
        // Typing, deleting and moving the cursor work on the whole text, not
        // one part of the date at a time.
        QAbstractSpinBox::keyPressEvent(event);
        return;
    }
}

void DateBox::mousePressEvent(QMouseEvent* event)
{
    _build_calendar();
    QDateEdit::mousePressEvent(event);
    _turn_blank_calendar();
}

void DateBox::_turn_blank_calendar()
{
    // A blank box's calendar opens on the month given for it, not in 1900.
    if (is_blank() && calendar_built_ && blank_page_.isValid())
        calendarWidget()->setCurrentPage(blank_page_.year(), blank_page_.month());
}

void DateBox::focusInEvent(QFocusEvent* event)
{
    QDateEdit::focusInEvent(event);
    // The whole date is selected, so typing replaces it (again once a
    // click has placed its cursor).
    selectAll();
    QTimer::singleShot(0, this, &QAbstractSpinBox::selectAll);
}

void DateBox::focusOutEvent(QFocusEvent* event)
{
    // Leaving the box puts the last date read back in it; text that can't
    // be read is kept in view instead, marked, so it can be put right.
    _commit();
    const QString typed = text();
    const bool unread = !readable();
    QDateEdit::focusOutEvent(event);
    if (unread) {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(typed);
    }
    _mark();
}

bool DateBox::focusNextPrevChild(bool next)
{
    // Tab leaves the box rather than stepping through its parts.
    return QWidget::focusNextPrevChild(next);
}
