// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/caching_label.h"

#include <algorithm>
#include <utility>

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
