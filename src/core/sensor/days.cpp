// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sensor/days.h"

#include <QDate>

#include <algorithm>
#include <tuple>

namespace sensor::detail {

namespace {

// Days from the first of the rows' dates to the last, read in `order`.
qint64 span(const std::vector<RawReading>& raw, DateOrder order)
{
    QDate first, last;
    for (const RawReading& r : raw) {
        if (const auto when = when_of(r.stamp, order)) {
            if (!first.isValid() || when->first < first)
                first = when->first;
            if (!last.isValid() || when->first > last)
                last = when->first;
        }
    }
    return first.isValid() ? first.daysTo(last) : 0;
}

// A reading with its place: the pass of the night's times it belongs to,
// and where the file lists it.
struct Kept {
    Entry entry;
    qint32 pass;
    qint32 index;  // in the file
};

// Within a day the file's own order is kept: it is the order the
// readings were taken, which the clock doesn't show on the night it goes
// back. The clock going back an hour at night starts a second pass of
// the same times, whose readings repeat none of the first pass's.
std::vector<Kept> in_passes(const std::vector<RawReading>& raw, DateOrder order)
{
    std::vector<Kept> kept;
    kept.reserve(raw.size());
    qint32 pass = 0;
    QDate last_date;
    int last_minutes = -1;
    for (const RawReading& r : raw) {
        const auto when = when_of(r.stamp, order);
        if (!when)
            continue;
        const int minutes = when->second;
        if (when->first == last_date && last_minutes >= 60 && last_minutes < 180
            && minutes < last_minutes && last_minutes - minutes >= 30 && last_minutes - minutes <= 60)
            ++pass;
        last_date = when->first;
        last_minutes = minutes;
        kept.push_back({Entry{qint32(when->first.toJulianDay()), qint16(minutes), r.mgdl, r.tenths, r.beyond},
                        pass, qint32(kept.size())});
    }
    return kept;
}

} // namespace

bool closer_the_other_way(const std::vector<RawReading>& raw, DateOrder order)
{
    const qint64 as_read = span(raw, order);
    const qint64 other = span(raw, order == DateOrder::DayFirst ? DateOrder::MonthFirst : DateOrder::DayFirst);
    return as_read > 2 * other + 7;
}

std::vector<Entry> entries_in_order(const std::vector<RawReading>& raw, DateOrder order)
{
    std::vector<Kept> kept = in_passes(raw, order);
    std::sort(kept.begin(), kept.end(), [](const Kept& x, const Kept& y) {
        return std::tie(x.entry.day, x.pass, x.entry.minutes, x.index)
               < std::tie(y.entry.day, y.pass, y.entry.minutes, y.index);
    });
    std::vector<Entry> entries;
    entries.reserve(kept.size());
    // A reading repeated (a scan beside the automatic reading of that minute,
    // or the same row again) is kept the first time it is listed.
    for (size_t i = 0, run = 0; i < kept.size(); ++i) {
        const Kept& k = kept[i];
        if (i == 0 || k.entry.day != kept[i - 1].entry.day || k.pass != kept[i - 1].pass
            || k.entry.minutes != kept[i - 1].entry.minutes)
            run = i;
        const bool repeated = std::any_of(kept.begin() + qsizetype(run), kept.begin() + qsizetype(i),
                                          [&](const Kept& e) {
                                              return e.entry.tenths == k.entry.tenths
                                                     && e.entry.beyond == k.entry.beyond
                                                     && e.entry.mgdl == k.entry.mgdl;
                                          });
        if (!repeated)
            entries.push_back(k.entry);
    }
    return entries;
}

void count_days(Export& data)
{
    // A day's first and last times are its earliest and latest: the file's
    // order puts the repeated hour of the clocks going back after 02:00.
    int earliest = 0, latest = 0;
    for (const Entry& e : data.entries) {
        const QDate date = QDate::fromJulianDay(e.day);
        if (data.days.isEmpty() || data.days.last().date != date) {
            data.days.append({date, 0, QString(), QString()});
            earliest = latest = e.minutes;
        }
        earliest = std::min<int>(earliest, e.minutes);
        latest = std::max<int>(latest, e.minutes);
        Day& day = data.days.last();
        ++day.readings;
        day.first = clock_text(earliest);
        day.last = clock_text(latest);
        if (e.beyond < 0)
            ++data.below_range;
        else if (e.beyond > 0)
            ++data.above_range;
    }
}

} // namespace sensor::detail
