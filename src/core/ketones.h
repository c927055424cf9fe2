// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one rule for ketones on a urine strip, in the owner's words: the
// Emergency card, the Learn guide, the urine tab and a reading above the
// high target all give it as it stands here.

namespace ketones {

// UTF-8; constant, so the fixed texts built at start-up can use it.
inline constexpr char RULE[] =
    "Any ketones on a urine strip, even a trace: tell your vet today. Ketones with vomiting, not "
    "eating, weakness or fast breathing: phone your vet now (out of hours if needed).";

} // namespace ketones
