// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/chart_scale.h"

#include "core/numbers.h"
#include "render/chart_text.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace chart_scale {

Scale nice_scale(double d_lo, double d_hi, int target)
{
    // Keep to numbers whose differences are still numbers, and never let the
    // scale loop.
    if (!std::isfinite(d_lo))
        d_lo = std::isfinite(d_hi) ? d_hi : 0;
    if (!std::isfinite(d_hi))
        d_hi = d_lo;
    d_lo = std::clamp(d_lo, -LIMIT, LIMIT);
    d_hi = std::clamp(d_hi, -LIMIT, LIMIT);
    if (d_hi <= d_lo)
        d_hi = d_lo + 1;
    // From about 4.5e15 up adding one no longer changes the value: widen by
    // a share of it instead.
    if (d_hi <= d_lo)
        d_hi = d_lo + std::fabs(d_lo) * 0.1;
    const double raw = (d_hi - d_lo) / std::max(1, target);
    const double magnitude = raw > 0 ? std::pow(10.0, std::floor(std::log10(raw))) : 1.0;

    double step = 10 * magnitude;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (m * magnitude >= raw) {
            step = m * magnitude;
            break;
        }
    }

    Scale s;
    s.step = step;
    s.nlo = std::floor(d_lo / step) * step;
    s.nhi = std::ceil(d_hi / step) * step;
    if (d_lo - s.nlo < 0.35 * step)
        s.nlo -= step;
    if (s.nhi - d_hi < 0.35 * step)
        s.nhi += step;

    // Counted, not summed, so no value can stall the loop; each tick is
    // rounded to four places only when stored.
    const double count = std::round((s.nhi - s.nlo) / step);
    if (!std::isfinite(count) || count < 1 || count > 1000) {
        s.ticks = {s.nlo, s.nhi};
        return s;
    }
    for (int i = 0; i <= int(count); ++i) {
        const double v = s.nlo + step * i;
        s.ticks.append(std::fabs(v) < 1e15 ? num::parse_or(num::fixed(v, 4), v) : v);
    }
    return s;
}

static bool is_whole(double x)
{
    return std::fabs(x - std::round(x)) < 1e-9;
}

QString tick_label(double tick, double step)
{
    if (is_whole(step) && is_whole(tick))
        return chart_number(tick, 0);
    // As many digits as the step has, so that neighbouring marks never read
    // the same (a step of 0.05 gives 8.40, 8.45, 8.50).
    int decimals = 1;
    while (decimals < 6 && !is_whole(step * std::pow(10.0, decimals)))
        ++decimals;
    return chart_number(tick, decimals);
}

QString chart_number(double value, int decimals)
{
    return std::fabs(value) < 1e7 ? num::fixed(value, decimals) : num::general(value);
}

double scale_margin(const Scale& scale, const QFont& font, const QPaintDevice* device,
                    double minimum, double width)
{
    const QFontMetricsF fm = chart_text::metrics(font, device);
    double widest = 0;
    for (double t : scale.ticks)
        widest = std::max(widest, fm.horizontalAdvance(tick_label(t, scale.step)));
    return std::clamp(std::ceil(widest) + 12, minimum, std::max(minimum, width / 2));
}

QList<double> hour_ticks(double first, double last, double width, double spacing)
{
    QList<double> out;
    if (!std::isfinite(first) || !std::isfinite(last) || !(last > first) || !(width > 0) ||
        !(spacing > 0))
        return out;
    const double span = last - first;
    const double room = std::max(1.0, std::floor(width / spacing));  // marks the width holds
    const auto marks = [&](double step) {
        QList<double> at;
        for (double m = std::ceil(first / step) * step; m <= last && at.size() <= room; m += step)
            at.append(m + 0.0);  // never -0
        return at;
    };
    const auto fits = [&](double step) { return step / span * width >= spacing; };
    double step = 0;
    for (double hours : {1.0, 2.0, 3.0, 6.0, 12.0})
        if (fits(hours * 60)) {
            step = hours * 60;
            break;
        }
    if (step == 0)  // a span of days: whole days, as many as fit
        step = 24 * 60 * std::ceil(span / room / (24 * 60));
    if (step == 60 && marks(60).size() < 2)
        for (double minutes : {30.0, 15.0})
            if (fits(minutes) && marks(minutes).size() >= 2) {
                step = minutes;
                break;
            }
    if (!std::isfinite(step) || step <= 0 || span / step > 4 * room)
        return out;
    out = marks(step);
    return out;
}

QString hour_label(double minute)
{
    if (!std::isfinite(minute))
        return QString();
    const double day = 24 * 60;
    if (minute == day)
        return QStringLiteral("24:00");  // the end of the day the curve is of
    const long long m = std::llround(std::fmod(std::fmod(minute, day) + day, day)) % (24 * 60);
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

} // namespace chart_scale
