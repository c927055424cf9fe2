#include "widgets/inputs.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

#include "core/numbers.h"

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
    return _parse(text());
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

QTime EasyTime::_parse(const QString& raw)
{
    const QTime midnight(0, 0);
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return midnight;

    long long hour = 0;
    long long minute = 0;
    if (text.contains(QLatin1Char(':'))) {
        const QStringList pieces = text.split(QLatin1Char(':'));
        const auto h = num::parse_int(pieces.at(0));
        if (!h)
            return midnight;
        hour = *h;
        if (!pieces.at(1).isEmpty()) {  // only a piece with nothing in it means 0
            const auto m = num::parse_int(pieces.at(1));
            if (!m)
                return midnight;
            minute = *m;
        }
    } else {
        QString digits;
        for (const QChar c : text)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits += c;
        if (digits.isEmpty())
            return midnight;
        bool ok = true;
        if (digits.size() <= 2) {
            hour = digits.toLongLong(&ok);
        } else {
            hour = digits.left(digits.size() - 2).toLongLong(&ok);
            minute = digits.right(2).toLongLong();
        }
        if (!ok)
            return midnight;  // far too many digits for an hour
    }
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return midnight;
    return QTime(static_cast<int>(hour), static_cast<int>(minute));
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
