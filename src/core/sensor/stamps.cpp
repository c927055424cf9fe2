// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sensor/stamps.h"

#include "core/sensor/cells.h"

#include <QByteArray>

#include <cctype>

namespace sensor {

namespace detail {

namespace {

// Where a timestamp's text is read from, a piece at a time.
struct Cursor {
    const char* p;
    // One past the last character: p may equal it but must not be read there, so each read below
    // checks first.
    const char* end;

    void skip_blanks()
    {
        while (p < end && blank(*p))
            ++p;
    }

    // A run of digits, as long as the form allows; a longer one fails.
    std::optional<int> number(int least, int most, int* digits = nullptr)
    {
        int value = 0, n = 0;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            // Fails rather than stopping at the limit, so "12345" is not taken as 1234 with a 5
            // left over. The cursor then stays inside the run, which does no harm as the callers
            // give up on the whole stamp.
            if (++n > most)
                return std::nullopt;
            value = value * 10 + (*p - '0');
        }
        if (n < least)
            return std::nullopt;
        // The count is handed back because the value loses leading zeros: "0019" is 19, yet has
        // the four digits that mark a year.
        if (digits)
            *digits = n;
        return value;
    }

    bool separator()
    {
        if (p < end && (*p == '-' || *p == '/' || *p == '.')) {
            ++p;
            return true;
        }
        return false;
    }
};

// The date's three numbers ("12/05/2019"), and which of them is the year.
bool read_date(Cursor& in, Stamp& s)
{
    int a_digits = 0, c_digits = 0;
    in.skip_blanks();
    const auto a = in.number(1, 4, &a_digits);
    if (!a || !in.separator())
        return false;
    const auto b = in.number(1, 2);
    if (!b || !in.separator())
        return false;
    const auto c = in.number(1, 4, &c_digits);
    if (!c)
        return false;
    // The digit limits above make these casts fit: at most 9999 in 16 bits and 99 in 8.
    s.a = quint16(*a);
    s.b = quint8(*b);
    s.c = quint16(*c);
    // With "12/05/19" neither flag is set; the stamp is still read here, and when_of() turns it
    // down for want of a year.
    s.a_is_year = a_digits == 4;
    s.c_is_year = c_digits == 4;
    return true;
}

// AM or PM, with or without its dots, and the blanks after it.
bool read_meridiem(Cursor& in, Stamp& s)
{
    // A reference, so that stepping p moves the caller's cursor.
    const char*& p = in.p;
    if (p < in.end && (*p == 'A' || *p == 'a' || *p == 'P' || *p == 'p')) {
        s.meridiem = char(std::tolower(uchar(*p++)));
        if (p < in.end && *p == '.')
            ++p;
        if (p == in.end || (*p != 'M' && *p != 'm'))
            return false;
        ++p;
        if (p < in.end && *p == '.')
            ++p;
        in.skip_blanks();
    }
    // Also reached when no A or P is found, leaving meridiem at 0. Any other text left over is
    // caught by read_stamp().
    return true;
}

// What follows the date: a blank or a "T", then the time ("04:25 PM",
// "16:25:00"), its seconds passed over.
bool read_time(Cursor& in, Stamp& s)
{
    if (in.p == in.end)
        return false;
    if (*in.p == 'T')
        ++in.p;
    else if (blank(*in.p))
        in.skip_blanks();
    else
        return false;
    const auto hour = in.number(1, 2);
    // The end is checked before the character is read, and the colon is stepped over in the same
    // test.
    if (!hour || in.p == in.end || *in.p++ != ':')
        return false;
    const auto minute = in.number(2, 2);
    if (!minute)
        return false;
    if (in.p < in.end && *in.p == ':') {
        ++in.p;
        if (!in.number(2, 2))
            return false;
    }
    in.skip_blanks();
    if (!read_meridiem(in, s))
        return false;
    // Just the number of digits has been checked so far: "99:99" gets this far and is refused by
    // when_of().
    s.hour = quint8(*hour);
    s.minute = quint8(*minute);
    return true;
}

} // namespace

std::optional<Stamp> read_stamp(QByteArrayView text)
{
    Cursor in{text.data(), text.data() + text.size()};
    Stamp s;
    // Date before time, since both move the same cursor; anything left after them fails the stamp.
    if (!read_date(in, s) || !read_time(in, s) || in.p != in.end)
        return std::nullopt;
    return s;
}

std::optional<QPair<QDate, int>> when_of(const Stamp& s, DateOrder order)
{
    int year = 0, month = 0, day = 0;
    if (s.a_is_year) {  // year first: always year-month-day
        year = s.a;
        month = s.b;
        day = s.c;
    } else if (s.c_is_year) {
        year = s.c;
        // "03/04/2019" is 4 March month first and 3 April day first.
        month = order == DateOrder::MonthFirst ? s.a : s.b;
        day = order == DateOrder::MonthFirst ? s.b : s.a;
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    // Turns down days that don't exist, such as 30 February, and a month above 12 from reading the
    // numbers in the wrong order.
    if (!date.isValid())
        return std::nullopt;
    int hour = s.hour;
    if (s.meridiem) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // The remainder makes 12 count as 0: 12:05 AM is hour 0, 12:05 PM is 12 and 4 PM is 16.
        hour = hour % 12 + (s.meridiem == 'p' ? 12 : 0);
    }
    if (hour > 23 || s.minute > 59)
        return std::nullopt;
    // 16:25 gives 16 * 60 + 25 = 985, which clock_text() turns back into "16:25".
    return QPair<QDate, int>{date, hour * 60 + s.minute};
}

QString clock_text(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10,
                                                                                   QLatin1Char('0'));
}

void OrderVote::see(const Stamp& s)
{
    if (told_ || s.a_is_year)
        return;  // year first says nothing about the other forms
    if (s.meridiem) {
        decide(DateOrder::MonthFirst);  // AM/PM: the US form
    } else if (s.a > 12) {
        decide(DateOrder::DayFirst);
    } else if (s.b > 12) {
        // Noted without deciding, so a later stamp can still overrule it: "05/13/2019" followed by
        // "14/05/2019" ends as day first.
        second_over_12_ = true;
    }
}

DateOrder OrderVote::order(bool* told) const
{
    *told = told_ || second_over_12_;
    if (told_)
        return order_;
    return second_over_12_ ? DateOrder::MonthFirst : DateOrder::DayFirst;
}

void OrderVote::decide(DateOrder order)
{
    // Settles the vote for good, as see() ignores every stamp after this.
    told_ = true;
    order_ = order;
}

} // namespace detail

std::optional<QPair<QDate, QString>> read_timestamp(const QString& text, DateOrder order)
{
    const QByteArray bytes = text.toUtf8();
    // Text with any non-ASCII character is refused before parsing, as ExportReader::reading_row()
    // does with a stamp.
    const std::optional<detail::Stamp> s = detail::is_ascii(bytes) ? detail::read_stamp(bytes) : std::nullopt;
    const auto when = s ? detail::when_of(*s, order) : std::nullopt;
    if (!when)
        return std::nullopt;
    return QPair<QDate, QString>{when->first, detail::clock_text(when->second)};
}

} // namespace sensor
