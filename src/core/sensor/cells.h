// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inside the sensor import only: the rules for an export's cells as bytes,
// and for its glucose values and their units. Callers include
// core/sensor_import.h.

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace sensor::detail {

inline const QString MMOL = QStringLiteral("mmol/L");
inline const QString MGDL = QStringLiteral("mg/dL");

// The blanks QString::trimmed() and a regular expression's \s take off plain ASCII.
bool blank(char c);
bool is_ascii(QByteArrayView v);
QByteArrayView trimmed(QByteArrayView v);
// Whether `v` is `upper` in any case ("lo", "Lo" and "LO" for "LO").
bool same_letters(QByteArrayView v, const char* upper);

// Where UTF-8 is broken in `bytes`: an overlong form, a surrogate, beyond
// U+10FFFF, or a sequence cut short.
bool valid_utf8(QByteArrayView bytes);

// A glucose value's cell, trimmed; absent when it is not a number above zero.
std::optional<double> read_value(QByteArrayView cell);
// A value rounded to one decimal as it is stored, in tenths.
qint32 tenths_of(double value);
// A value some meter can give, rounded as it is stored (so 1.05 mmol/L,
// stored as 1.0, is not).
bool possible(qint32 tenths, bool mgdl);

} // namespace sensor::detail
