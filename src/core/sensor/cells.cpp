// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sensor/cells.h"

#include "core/numbers.h"
#include "core/sensor_import.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

namespace sensor::detail {

// Checks and reads an export's cells directly as bytes, without turning them into QString first.
// The functions share no state: the text checks stand alone, while a glucose cell can go through
// read_value for its number, tenths_of for the rounded integer, then possible, which takes that
// integer.
bool blank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_ascii(QByteArrayView v)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
    // the cast.
    return std::all_of(v.begin(), v.end(), [](char c) { return uchar(c) < 0x80; });
}

QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && blank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && blank(v.back()))
        v.chop(1);
    return v;
}

bool same_letters(QByteArrayView v, const char* upper)
{
    const qsizetype n = qsizetype(std::strlen(upper));
    if (v.size() != n)
        return false;
    for (qsizetype i = 0; i < n; ++i)
        if (std::toupper(uchar(v[i])) != uchar(upper[i]))
            return false;
    return true;
}

bool valid_utf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* const end = p + bytes.size();
    while (p < end) {
        if (end - p >= 8) {  // plain ASCII, eight bytes at a time
            quint64 word;
            std::memcpy(&word, p, 8);
            // One set top bit among the eight bytes makes this nonzero, and the block is then
            // decoded one character at a time.
            if (!(word & 0x8080808080808080ULL)) {
                p += 8;
                continue;
            }
        }
        const uchar c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        uint least = 0, code = 0;
        // 0xC0 and 0xC1 are left out because they could only begin overlong forms.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1, least = 0x80, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, least = 0x800, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, least = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = code << 6 | (p[i] & 0x3F);
        }
        // The lead byte alone doesn't rule out overlong forms: E0 80 80 decodes to 0, under the
        // 0x800 a three-byte form must reach.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
}

std::optional<double> read_value(QByteArrayView cell)
{
    // A portal set to a decimal comma writes "5,6" (quoted in the file).
    QByteArray dotted;
    // With a point present or several commas the cell is left as it is; "5,6" becomes "5.6".
    if (cell.count(',') == 1 && !cell.contains('.')) {
        dotted = cell.toByteArray();
        dotted.replace(',', '.');
        // `cell` now views `dotted`, which therefore has to live until the parse.
        cell = dotted;
    }
    const std::optional<double> v = num::parse_utf8(cell);
    if (!v || *v <= 0)
        return std::nullopt;
    return v;
}

qint32 tenths_of(double value)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1);
    qint32 tenths = 0;
    // Skipping the point leaves the tenths: 5.64 is written "5.6" and gives 56. A minus sign would
    // be dropped too.
    for (const char* p = buf; p < res.ptr; ++p)
        if (*p >= '0' && *p <= '9')
            tenths = tenths * 10 + (*p - '0');
    return tenths;
}

bool possible(qint32 tenths, bool mgdl)
{
    const double v = tenths / 10.0;
    return mgdl ? v >= LOWEST_MGDL && v <= HIGHEST_MGDL : v >= LOWEST_MMOL && v <= HIGHEST_MMOL;
}

} // namespace sensor::detail
