// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Clock times as the program reads them: every "H:M" text, whether typed by
// the owner or read from a file, goes through one of these.

#include <QByteArrayView>
#include <QString>
#include <QTime>
#include <optional>
#include <utility>

namespace times {

// The hours and minutes of "H:M" (blanks around either number allowed), as
// written, whatever their size; absent for any other text.
std::optional<std::pair<long long, long long>> hours_minutes(const QString& text);

// H * 60 + M for "H:M"; absent otherwise, and for a count of minutes too
// large to hold (a hand-edited "35791395:00").
std::optional<int> minutes(const QString& text);

// A time of day from "H:M" with H from 0 to 23 and M from 0 to 59; absent
// otherwise.
std::optional<QTime> time_of_day(const QString& text);
// The same of a text's UTF-8 bytes.
std::optional<QTime> time_of_day_utf8(QByteArrayView utf8);

// How a text the owner typed into a time box reads: "7:30", "730", "0730",
// "7" (7:00), "7:" (7:00); anything that is no time of day reads as 00:00.
QTime typed(const QString& text);

// A length of time in words: "20 h", "6 h 35 m", "45 m".
QString span_words(long long minutes);

} // namespace times
