// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The quality-of-life check: seven items scored 0 to 10, and how the scores
// read together (the items and the summary's words are
// content/quality_of_life_texts.h). Nothing of it is ever saved.

#include <QList>

namespace quality_of_life {

// How the scores read: a reasonably positive picture (45 or more, none at 3
// or less), several areas difficult (28 or less, or three or more at 3 or
// less), or in between.
enum class Picture { Positive, Mixed, Difficult };
struct Reading {
    int total = 0;
    Picture picture = Picture::Mixed;
    // Any one item at 2 or less: a word with the vet whatever the total.
    bool very_low = false;
};
Reading reading_of(const QList<int>& scores);

} // namespace quality_of_life
