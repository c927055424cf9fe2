// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inside the data store only: the reader's cutters. scan_csv cuts a text into
// records and fields; walk_csv and for_each_record find where records begin
// and end in UTF-8 bytes without cutting their fields. Every one cuts a text
// as the others do.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstring>
#include <deque>
#include <span>
#include <type_traits>
#include <vector>

namespace storage::detail {

// The CSV reader works on decoded text (QChar) or straight on UTF-8 bytes
// (char): every character it looks for is ASCII, which UTF-8 never uses
// inside another character.
template <typename Char> struct CsvText;
template <> struct CsvText<QChar> {
    using View = QStringView;
    using Plain = QString;
    static bool is(QChar c, char ascii) { return c.unicode() == char16_t(uchar(ascii)); }
};
template <> struct CsvText<char> {
    using View = QByteArrayView;
    using Plain = QByteArray;
    static bool is(char c, char ascii) { return c == ascii; }
};

// Cuts a CSV text into records and fields without copying it and hands each
// record's fields to on_record, as views into the text (valid until the text
// changes), except a quoted field holding a doubled quote (or text after its
// closing quote), whose plain text is kept in `kept`. A blank line is a
// record without fields.
template <typename Char, typename OnRecord>
void scan_csv(const Char* p, const Char* const end,
              std::deque<typename CsvText<Char>::Plain>& kept, OnRecord on_record)
{
    using T = CsvText<Char>;
    using View = typename T::View;
    const auto brk = [](Char c) { return T::is(c, '\r') || T::is(c, '\n'); };
    // The record's fields so far: the first `count` of `fields`, which only
    // grows (adding one is then a store, not a call).
    std::vector<View> fields(16);
    size_t count = 0;
    const auto add = [&](View field) {
        if (count == fields.size())
            fields.resize(2 * count);
        fields[count++] = field;
    };
    [[maybe_unused]] const Char* quote = nullptr;  // the next quote, for cutting bytes
    auto skip_break = [&] {
        if (T::is(*p, '\r') && p + 1 < end && T::is(p[1], '\n'))
            ++p;
        ++p;
    };

    while (p < end) {
        count = 0;
        if (brk(*p)) {  // a blank line
            skip_break();
            on_record(std::span<const View>());
            continue;
        }
        if constexpr (std::is_same_v<Char, char>) {
            // A line without quotes or a lone '\r' is cut at its commas
            // with memchr, which looks at many bytes in one step: the same
            // fields as the general reader below gives, found faster.
            const auto* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const char* const line_end = nl ? nl : end;
            const char* stop = line_end;
            if (stop > p && stop[-1] == '\r')
                --stop;  // the line's break is "\r\n", or a last '\r'
            if (!quote || quote < p) {  // the next quote in the text, looked for again once passed
                const void* q = std::memchr(p, '"', size_t(end - p));
                quote = q ? static_cast<const char*>(q) : end;
            }
            if (quote >= stop && !std::memchr(p, '\r', size_t(stop - p))) {
                for (;;) {
                    const auto* comma = static_cast<const char*>(std::memchr(p, ',', size_t(stop - p)));
                    if (!comma) {
                        add(View(p, stop - p));
                        break;
                    }
                    add(View(p, comma - p));
                    p = comma + 1;
                    if (p == stop) {  // a trailing comma ends with an empty field
                        add(View());
                        break;
                    }
                }
                p = nl ? nl + 1 : end;
                on_record(std::span<const View>(fields.data(), count));
                continue;
            }
        }
        // One record: fields up to the next line break outside quotes.
        for (;;) {
            if (T::is(*p, '"')) {
                ++p;
                const Char* run = p;
                typename T::Plain* plain = nullptr;
                auto keep = [&] {
                    if (!plain)
                        plain = &kept.emplace_back();  // a deque never moves what it holds
                };
                while (p < end) {
                    if (T::is(*p, '"')) {
                        if (p + 1 < end && T::is(p[1], '"')) {  // a doubled quote
                            keep();
                            plain->append(run, p + 1 - run);
                            p += 2;
                            run = p;
                            continue;
                        }
                        break;
                    }
                    ++p;
                }
                const Char* close = p;
                if (p < end)
                    ++p;  // the closing quote
                // Anything after the closing quote belongs to the same field.
                const Char* rest = p;
                while (p < end && !T::is(*p, ',') && !brk(*p))
                    ++p;
                if (!plain && rest == p) {
                    add(View(run, close - run));
                } else {
                    keep();
                    plain->append(run, close - run);
                    plain->append(rest, p - rest);
                    add(View(*plain));
                }
            } else {
                const Char* start = p;
                while (p < end && !T::is(*p, ',') && !brk(*p))
                    ++p;
                add(View(start, p - start));
            }
            if (p < end && T::is(*p, ',')) {
                ++p;
                if (p >= end || brk(*p)) {  // a trailing comma ends with an empty field
                    add(View());
                    break;
                }
                continue;
            }
            break;
        }
        if (p < end)
            skip_break();
        on_record(std::span<const View>(fields.data(), count));
    }
}

// How a walk over a CSV text ended.
enum class Walk { Done, Stopped, OpenQuote };

// Walks a CSV text as scan_csv cuts it and hands on_run(from, to) each run of
// bytes outside quoted fields, in order; every quoted field is stepped over
// whole, with memchr from quote to quote. A quote opens a quoted field only
// where a field starts; anywhere else it is an ordinary character of its run.
// on_run returns false to stop the walk.
template <typename OnRun>
Walk walk_csv(const char* const begin, const char* const end, OnRun on_run)
{
    const char* run = begin;
    const char* p = begin;
    while (p < end) {
        const auto* quote = static_cast<const char*>(std::memchr(p, '"', size_t(end - p)));
        if (!quote)
            break;
        p = quote + 1;
        if (quote != begin && quote[-1] != ',' && quote[-1] != '\r' && quote[-1] != '\n')
            continue;  // inside a field
        if (!on_run(run, quote))
            return Walk::Stopped;
        for (;;) {  // up to a quote that is not doubled
            p = p < end ? static_cast<const char*>(std::memchr(p, '"', size_t(end - p))) : nullptr;
            if (!p)
                return Walk::OpenQuote;
            if (p + 1 < end && p[1] == '"') {
                p += 2;
                continue;
            }
            ++p;
            break;
        }
        run = p;
    }
    return on_run(run, end) ? Walk::Done : Walk::Stopped;
}

// Hands on_record(start, end) every record of a CSV text that is not a blank
// line, in order: from its first byte up to the first byte of the next one
// (or the end of the text), so a blank line after it is part of it.
template <typename OnRecord>
void for_each_record(QByteArrayView text, OnRecord on_record)
{
    const char* const end = text.data() + text.size();
    const char* start = text.isEmpty() || *text.data() == '\r' || *text.data() == '\n'
        ? nullptr : text.data();
    walk_csv(text.data(), end, [&](const char* p, const char* const run_end) {
        while (p < run_end) {
            // The run's next line break: a CR or an LF, whichever comes first.
            const auto* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(run_end - p)));
            const char* const before = lf ? lf : run_end;
            const auto* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(before - p)));
            const char* const brk = cr ? cr : lf;
            if (!brk)
                break;
            const char* next = brk + 1;
            if (*brk == '\r' && next < run_end && *next == '\n')
                ++next;  // CR LF
            if (next < end && *next != '\r' && *next != '\n') {  // not a blank line
                if (start)
                    on_record(start, next);
                start = next;
            }
            p = next;
        }
        return true;
    });
    if (start)
        on_record(start, end);
}

} // namespace storage::detail
