// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inside the sensor import only: an export's timestamps, and the order of
// their day and month. Callers include core/sensor_import.h.

#include "core/sensor_import.h"

#include <QByteArrayView>
#include <QDate>
#include <QPair>
#include <QString>
#include <optional>

namespace sensor::detail {

// A timestamp as written: "12/05/2019 04:25 PM" is 12, 05, 2019, 4, 25, PM.
// It reads as `\s*(\d{1,4})[-/.](\d{1,2})[-/.](\d{1,4})(\s+|T)(\d{1,2}):(\d{2})
// (:\d{2})?\s*([AaPp]\.?[Mm]\.?)?\s*` and nothing else: 05-12-2019 16:25,
// 2019-12-05 16:25:00, 2019-12-05T16:25.
struct Stamp {
    quint16 a = 0, c = 0;
    quint8 b = 0, hour = 0, minute = 0;
    bool a_is_year = false;  // four digits
    bool c_is_year = false;
    char meridiem = 0;  // 'a', 'p' or none
};

std::optional<Stamp> read_stamp(QByteArrayView text);

// A timestamp's date and minutes of the day in `order`; absent when it
// doesn't read that way.
std::optional<QPair<QDate, int>> when_of(const Stamp& s, DateOrder order);

// Minutes of the day as "HH:mm".
QString clock_text(int minutes);

// The order the file's timestamps are written in, as they are read: AM/PM
// or a first number above 12 tells at once; else a second number above 12
// anywhere tells month first, and day first wins when nothing tells.
class OrderVote {
public:
    void see(const Stamp& s);
    // The order, and in `told` whether anything told it.
    DateOrder order(bool* told) const;

private:
    void decide(DateOrder order);

    bool told_ = false;
    bool second_over_12_ = false;
    DateOrder order_ = DateOrder::DayFirst;
};

} // namespace sensor::detail
