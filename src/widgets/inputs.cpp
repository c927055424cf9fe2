#include "widgets/inputs.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

#include "core/numbers.h"
#include "core/times.h"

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

CachingLabel::Inputs CachingLabel::_inputs() const
{
    return {text(),     font(),        contentsMargins(), margin(),         indent(),
            alignment(), textFormat(), wordWrap(),        layoutDirection()};
}

int CachingLabel::heightForWidth(int width) const
{
    Inputs now = _inputs();
    if (!(now == inputs_)) {
        inputs_ = std::move(now);
        answer_count_ = 0;
        next_slot_ = 0;
    }
    for (int i = 0; i < answer_count_; ++i)
        if (answers_[size_t(i)].first == width)
            return answers_[size_t(i)].second;
    const int height = QLabel::heightForWidth(width);
    answers_[size_t(next_slot_)] = {width, height};
    next_slot_ = (next_slot_ + 1) % int(answers_.size());
    answer_count_ = std::min(answer_count_ + 1, int(answers_.size()));
    return height;
}
