// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/time_in_range.h"

#include "core/numbers.h"

#include <algorithm>

namespace tir {

namespace {

// Share of a straight stretch from a to b that lies below the level c.
double share_below(double a, double b, double c)
{
    if (a == b)
        return a < c ? 1.0 : 0.0;
    const double f = std::clamp((c - a) / (b - a), 0.0, 1.0);  // where it meets c
    return b > a ? f : 1.0 - f;
}

// A share as a whole percentage; a share that is there but rounds to
// nothing (or to all) says so rather than hiding a low.
QString percent(double share)
{
    const double p = share * 100;
    QString text = num::fixed(p, 0);
    if (p > 0 && text == QLatin1String("0"))
        text = QStringLiteral("<1");
    else if (p < 100 && text == QLatin1String("100"))
        text = QStringLiteral(">99");
    return text + QStringLiteral(" %");
}

} // namespace

Result time_in_range(QList<Sample> samples, double low, double high)
{
    std::stable_sort(samples.begin(), samples.end(),
                     [](const Sample& a, const Sample& b) { return a.minute < b.minute; });
    Result r;
    r.readings = int(samples.size());
    if (samples.isEmpty())
        return r;
    double sum = 0, below = 0, above = 0;
    for (const Sample& s : samples) {
        if (s.measured)
            sum += s.value;
        else
            ++r.unmeasured;
    }
    if (r.unmeasured < r.readings)
        r.average = sum / double(r.readings - r.unmeasured);
    for (qsizetype i = 1; i < samples.size(); ++i) {
        const Sample& a = samples.at(i - 1);
        const Sample& b = samples.at(i);
        const double span = b.minute - a.minute;
        if (span > MAX_GAP) {
            r.gaps = true;
            continue;
        }
        r.known_minutes += span;
        below += span * share_below(a.value, b.value, low);
        above += span * (1.0 - share_below(a.value, b.value, high));
        // A stretch lying exactly on the high line is not above it.
        if (a.value == b.value && a.value == high)
            above -= span;
    }
    if (r.known_minutes > 0) {
        r.below = below / r.known_minutes;
        r.above = above / r.known_minutes;
        r.in_range = std::max(0.0, 1.0 - r.below - r.above);
    }
    return r;
}

QString summary(const Result& r, const QString& unit, int decimals)
{
    if (r.readings < 2)
        return QStringLiteral("Time in range: too few readings to work it out — at least two are needed.");
    // The plain mean of the readings with a value (a sensor's LO and HI have
    // none), not a mean over time: said so.
    const QString average = r.unmeasured == r.readings
                                ? QStringLiteral("no mean: every reading was beyond the sensor's range")
                                : QStringLiteral("mean of the %1 reading%2: ")
                                          .arg(r.readings - r.unmeasured)
                                          .arg(r.readings - r.unmeasured == 1 ? QString() : QStringLiteral("s"))
                                      + num::fixed(r.average, decimals) + QLatin1Char(' ') + unit
                                      + (r.unmeasured > 0 ? QStringLiteral(" (without the LO and HI readings)")
                                                          : QString());
    if (r.known_minutes <= 0)
        return QStringLiteral("Time in range: the readings are more than three hours apart, too far "
                              "to work it out · ")
               + average;
    QString line = QStringLiteral("In range ") + percent(r.in_range) + QStringLiteral(" · below ")
                   + percent(r.below) + QStringLiteral(" · above ") + percent(r.above)
                   + QStringLiteral(" · ") + average;
    if (r.gaps)
        line += QStringLiteral(" (gaps of more than three hours left out)");
    return line;
}

} // namespace tir
