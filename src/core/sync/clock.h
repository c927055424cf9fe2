// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clock that orders the changes made on the household's computers: a
// hybrid logical clock. Each value is a wall-clock time in milliseconds, a
// counter for changes within the same millisecond (or while the computer's
// clock is behind one it has seen) and the computer that made it. A change
// made after a computer has read another's gets a later value than that one,
// whichever computer's clock is ahead, and a computer's own values only ever
// go forward, even when its clock is put back.

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

namespace shared_care {

struct ClockValue {
    qint64 ms = 0;      // milliseconds since 1970 (UTC)
    int counter = 0;    // 0 to MAX_COUNTER
    QString computer;   // the computer's id (lower-case letters and digits)
};

inline constexpr int CLOCK_MS_DIGITS = 15;
inline constexpr int CLOCK_COUNTER_DIGITS = 4;
inline constexpr qint64 MAX_CLOCK_MS = 999'999'999'999'999;
inline constexpr int MAX_COUNTER = 9'999;

// Whether a is earlier than b: by time, then counter, then computer.
bool clock_before(const ClockValue& a, const ClockValue& b);
bool operator==(const ClockValue& a, const ClockValue& b);

// The stored form, "<ms, 15 digits>-<counter, 4 digits>-<computer>", e.g.
// "001736105652123-0000-3f9c0a17d2b44e61"; comparing two texts as text orders
// them as clock_before does.
QString to_text(const ClockValue& v);
// A stored form read back, or nothing when the text is not one.
std::optional<ClockValue> clock_from_text(QStringView text);
// Whether the text is a stored form, without building the value.
bool is_clock_text(QStringView text);
// The same, of a value's UTF-8 bytes as a row holds them.
bool is_clock_text(QByteArrayView text);

// The value for a change made now on `computer`, after `last` (its own
// previous value, or one it has taken in): later than `last` and than every
// value `last` follows, and at least the wall-clock time `now_ms` (the local
// clock when not given).
ClockValue clock_tick(const ClockValue& last, const QString& computer,
                      std::optional<qint64> now_ms = std::nullopt);
// The value after `last` once `seen` (another computer's) has been read:
// later than both, so each change this computer makes from then on comes
// after the one it read, whichever computer's clock is ahead.
ClockValue clock_receive(const ClockValue& last, const ClockValue& seen, const QString& computer,
                         std::optional<qint64> now_ms = std::nullopt);

} // namespace shared_care
