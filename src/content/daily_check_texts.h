// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The daily check's status line on Home: what the answers shown call for,
// in words and in the colour it is written in.

#include "core/daily_check.h"

#include <QList>
#include <QString>

namespace daily_check_texts {

struct Status {
    QString colour;
    QString text;
};
// The status line for a concern (home::concern_of).
Status status_for(home::Concern concern);
// The status line for the answers shown, index per home::OBS_ITEMS entry.
Status status_for(const QList<int>& answers);

} // namespace daily_check_texts
