// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Weigh-ins as the charts and the report use them.

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace weigh_ins {

// Weigh-ins whose date reads as an ISO date, oldest first; weigh-ins of one
// day keep their stored order.
QList<QPair<QDate, double>> dated(const QList<QPair<QString, double>>& stored);

// The first day still shown for a range choice of the weight chart ("Last 12
// months", "Last 6 months", "Last 3 months"), counted back in calendar
// months from today; none for "All" or any other choice.
std::optional<QDate> range_cutoff(const QString& choice, const QDate& today);

// Home's latest weight: the newest weigh-in ("21.4 kg" over its day,
// "05 Mar"); before the first weigh-in the weight typed in the profile,
// `profile_weight` ("8.4 kg" over "(from the profile)"); else "—" over
// "no weigh-ins yet". Value, then the line under it.
QPair<QString, QString> latest_text(const std::optional<QPair<QDate, double>>& newest,
                                    const QString& profile_weight);

} // namespace weigh_ins
