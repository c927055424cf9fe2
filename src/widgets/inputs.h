#pragma once
// The friendly input boxes: EasySpin for every number, EasyTime for every
// clock time; and the label every page is built from.

#include <QDoubleSpinBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QTime>

#include <array>

// A QLabel that remembers the heights it has worked out for its last few
// widths. While a window is laid out, a wrapping label is asked its height
// for the same width several times over, and each answer lays the whole
// text out again. An answer is reused only while everything it was worked
// out from (text, font, margins, alignment, format, wrapping) is unchanged.
// It has no meta-object of its own, so styling, accessibility and
// qobject_cast treat it as the QLabel it is.
class CachingLabel final : public QLabel {
public:
    using QLabel::QLabel;
    int heightForWidth(int width) const override;

private:
    struct Inputs {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = 0;
        Qt::Alignment alignment;
        Qt::TextFormat format = Qt::AutoText;
        bool wrap = false;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const Inputs&) const = default;
    };
    Inputs _inputs() const;

    mutable Inputs inputs_;
    mutable std::array<std::pair<int, int>, 6> answers_{};  // width, height
    mutable int answer_count_ = 0;
    mutable int next_slot_ = 0;
};

class EasySpin : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit EasySpin(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

class EasyTime : public QLineEdit {
    Q_OBJECT
public:
    explicit EasyTime(QWidget* parent = nullptr);
    explicit EasyTime(const QString& text, QWidget* parent = nullptr);

    void setDisplayFormat(const QString& format);  // accepted and ignored: always HH:mm
    void setTime(const QTime& t);                   // an invalid time leaves the text alone
    QTime time() const;                             // always valid; unreadable text is 00:00

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void _normalise();
};
