// SPDX-License-Identifier: GPL-3.0-or-later
// The sensor export reader on any bytes. Besides not crashing or hanging:
// every reading it hands back is one the readings file can store (a real
// date, "HH:mm", a value above zero with one decimal or "LO" or "HI", one
// of the two units), in date order, and the days list them exactly, each
// from its earliest time to its latest.

#include "core/sensor_import.h"

#include <QBuffer>
#include <QRegularExpression>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void broken(const char* what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);

    qsizetype last_done = -1;
    const sensor::Parsed parsed = sensor::parse_export(in, [&](qsizetype done, qsizetype total) {
        if (done < last_done || done > total)
            broken("progress went backwards or past the end");
        last_done = done;
        return true;
    });
    if (parsed.stopped)
        broken("stopped without being asked");
    if (!parsed.data)
        return 0;

    static const QRegularExpression time(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d$"));
    // A number with one decimal, or a sensor's "LO" or "HI".
    static const QRegularExpression value(QStringLiteral("^(\\d+\\.\\d|LO|HI)$"));
    const QList<sensor::Reading> readings = sensor::readings(*parsed.data);
    // An export whose every value is one no meter gives, or that holds
    // only insulin, keeps none, and counts them.
    if (readings.isEmpty() && parsed.data->impossible + parsed.data->insulin == 0)
        broken("an export without readings");
    qsizetype listed = 0;
    for (qsizetype i = 0; i < readings.size(); ++i) {
        const sensor::Reading& r = readings.at(i);
        if (!r.date.isValid() || !time.match(r.time).hasMatch() || !value.match(r.value).hasMatch()
            || r.value.toDouble() < 0 || (r.unit != "mmol/L" && r.unit != "mg/dL"))
            broken("a reading the readings file could not store");
        if (i > 0) {
            const sensor::Reading& p = readings.at(i - 1);
            // Within a day the file's order is kept (the night the clocks
            // go back lists an hour twice), so only the days are in order.
            if (p.date > r.date)
                broken("readings out of order");
        }
    }
    for (const sensor::Day& d : parsed.data->days) {
        if (d.readings < 1 || d.first > d.last)
            broken("a day that lists nothing");
        for (qsizetype i = listed; i < listed + d.readings && i < readings.size(); ++i)
            if (readings.at(i).date != d.date || readings.at(i).time < d.first || readings.at(i).time > d.last)
                broken("a reading outside its day's first and last time");
        listed += d.readings;
    }
    if (listed != readings.size())
        broken("the days do not add up to the readings");
    return 0;
}
