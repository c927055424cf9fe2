// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each insulin's maker says about how it acts, how it is mixed and how
// long it lasts once opened, in the owner's words, for Insulin & doses and
// the sitter sheet.

#include <QString>

namespace insulin_texts {

// How the insulin acts and how often it is given; a general line for an
// insulin without its own.
QString action(const QString& insulin);

// How the insulin is mixed; `pen` for a cartridge in a VetPen.
QString mixing(const QString& insulin, bool pen);

// How long it lasts once opened, for the insulin in use: the days its
// leaflet gives (insulin::days_after_opening), or the leaflet's own date.
QString opened(const QString& insulin, bool pen);
// Which vial an insulin offered by its cap's colour is, from its maker's
// pages ("Caninsulin (blue-top)", "Caninsulin (purple-top)"); for any other,
// where its name is to be found.
QString vial(const QString& insulin);

} // namespace insulin_texts
