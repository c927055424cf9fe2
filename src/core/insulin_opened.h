// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bottle of insulin in use: the day it was opened (the setting
// "insulin_opened"), how long the product keeps once opened, and what the
// Insulin & doses page says of it.

#include "core/insulin_setup.h"

#include <QDate>
#include <QString>
#include <optional>

namespace insulin {

// The days a product keeps after its first opening, as its leaflet gives
// them: Caninsulin's vial 42, ProZinc 60. Nothing for a pen's cartridge,
// another insulin or none known: its own leaflet says.
std::optional<int> days_after_opening(const Setup& setup);

struct OpenedWords {
    QString text;     // what the page says under the date
    QString caution;  // when the days after opening have passed; empty otherwise
};
// The words for a bottle opened on `opened` (none: not given) as of `today`.
OpenedWords opened_words(const Setup& setup, const std::optional<QDate>& opened, const QDate& today);

} // namespace insulin
