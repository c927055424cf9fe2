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
    return chart_number(tick, is_whole(step) && is_whole(tick) ? 0 : 1);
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

} // namespace chart_scale
