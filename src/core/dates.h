// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dates shown to the owner are English whatever the system language; stored
// dates are ISO yyyy-MM-dd.

#include <QByteArrayView>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <optional>

namespace dates {

// The locale every shown date and month name is formatted with: English
// month names with three-letter abbreviations (Jan to Dec; Qt's British
// data would write "Sept").
const QLocale& english();

// Reads a strict ISO date (yyyy-MM-dd, a real calendar day); absent otherwise.
std::optional<QDate> parse_iso(const QString& text);
std::optional<QDate> parse_iso(QStringView text);
// parse_iso() of UTF-8 text.
std::optional<QDate> parse_iso_utf8(QByteArrayView utf8);
// True when parse_iso_utf8 reads a date.
bool is_iso_utf8(QByteArrayView utf8);

// d formatted with an English pattern such as "d MMM yyyy" or "dd MMM".
QString format(const QDate& d, const QString& pattern);

// "5 Mar" for an ISO date; any other text unchanged.
QString day_month(const QString& iso_text);
// "5 Mar 2025" for an ISO date; any other text unchanged.
QString day_month_year(const QString& iso_text);

// A span of days in words: "7 Mar 2025", or "3 Jan 2016 to 19 Dec 2025".
QString span(const QDate& first, const QDate& last);

// ISO text of a date.
QString iso(const QDate& d);

// A date as an owner types it: as the date boxes show it ("14 Mar 2017",
// any letter case, the month's name in full or its first three letters) or
// day/month/year with "/", "-" or "." ("14/03/2017", "14-3-17"; a two-digit
// year is 2000 to 2099). Nothing for anything else, or a day that doesn't
// exist ("31/02/2017").
std::optional<QDate> typed(const QString& text);

} // namespace dates
