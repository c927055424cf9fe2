// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one number formatter and reader of the program. Every number that is
// stored or shown goes through here.
//
// Fixed-point rounding rounds the exact binary value and sends exact halves
// to the even neighbour (2.25 -> "2.2", 12.5 -> "12"), which is what
// std::to_chars does; QString::number would round halves away from zero.

#include <QString>
#include <optional>

namespace num {

// x with exactly `decimals` digits after the point ("-0" is written "0").
QString fixed(double x, int decimals);

// The shortest decimal text that reads back as the same double (0.1, 12, 3.65).
QString shortest(double x);

// Shortest form with at least one decimal (12.0, 8.5, 3.725).
QString shortest_min1(double x);

// Shortest general form: up to six significant digits, no trailing zeros,
// no point for whole numbers (4, 4.5, 79.92).
QString general(double x);

// Reads a decimal number (blanks around it allowed); absent when the text is
// not a finite number.
std::optional<double> parse(const QString& text);
// parse() of UTF-8 text.
std::optional<double> parse_utf8(QByteArrayView utf8);

// parse(), or `fallback` when the text is not a number.
double parse_or(const QString& text, double fallback);

// Reads a whole number (blanks around it allowed, optional sign).
std::optional<long long> parse_int(const QString& text);

// A whole number as the owner reads it: up to 9999 as it is, larger ones
// with a comma between each group of three digits ("10,261").
QString whole(long long n);

// A count and its noun, singular for one: "1 reading", "10,261 readings".
// `many` is the plural; left empty it is `one` with an "s".
QString counted(long long n, const QString& one, const QString& many = QString());

} // namespace num
