// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The label every page is built from.

#include <QFont>
#include <QLabel>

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
