// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The weigh-ins (weight_log.csv).

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace storage {

QList<QPair<QString, double>> load_weights();
// The weigh-in of load_weights with the latest ISO date (of several on that
// date the first); weigh-ins whose date is not an ISO date are left out.
// Only the rows that could be newer are decoded.
std::optional<QPair<QDate, double>> newest_weight();
// With a profile change (key, text), the weigh-in and the profile are saved
// together or not at all.
void add_weight(const QString& date_text, double weight,
                const std::optional<QPair<QString, QString>>& profile_change = std::nullopt);
// Removes the weigh-in of load_weights with that date text and weight (of
// several alike, the one `occurrence` places after the first), with the
// profile change as add_weight; false when there is none such.
bool remove_weight(const QString& date_text, double weight, int occurrence,
                   const std::optional<QPair<QString, QString>>& profile_change = std::nullopt);
void clear_weights();
// Why a weight file whose first line (its first record that is not blank) is
// `first`, with weigh-ins after it or none, couldn't be saved again; empty
// when it can.
QString _weight_file_refusal(const QStringList& first, bool has_rows);

} // namespace storage
