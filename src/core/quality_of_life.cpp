// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/quality_of_life.h"

namespace quality_of_life {

Reading reading_of(const QList<int>& scores)
{
    Reading reading;
    int low = 0;
    for (int score : scores) {
        reading.total += score;
        if (score <= 3)
            ++low;
        if (score <= 2)
            reading.very_low = true;
    }
    if (reading.total >= 45 && low == 0)
        reading.picture = Picture::Positive;
    else if (reading.total <= 28 || low >= 3)
        reading.picture = Picture::Difficult;
    else
        reading.picture = Picture::Mixed;
    return reading;
}

} // namespace quality_of_life
