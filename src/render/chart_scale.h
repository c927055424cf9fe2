// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tidy vertical scale both charts share: where its gridlines fall, how
// their values are written, and the margin their labels need.

#include <QFont>
#include <QList>
#include <QString>

class QPaintDevice;

namespace chart_scale {

// The largest size of value a chart's axis keeps to: values from a
// hand-edited file can be anything, and differences of these are still
// numbers.
inline constexpr double LIMIT = 1e300;

// A tidy axis scale: bottom, top, the distance between gridlines and the
// gridline values from bottom to top.
struct Scale {
    double nlo = 0;
    double nhi = 0;
    double step = 0;
    QList<double> ticks;

    // Where v lies on an axis drawn from `top` (the scale's top) down
    // `height` pixels to its bottom.
    double y(double v, double top, double height) const
    {
        return top + height * (1 - (v - nlo) / (nhi - nlo));
    }
};

// A scale of about `target` intervals over d_lo .. d_hi, with a little
// headroom at both ends; never clamped at zero.
Scale nice_scale(double d_lo, double d_hi, int target = 3);

// Label of a scale value: no decimals when both the step and the value are
// whole numbers, otherwise as many as the step needs, at least one.
QString tick_label(double tick, double step);

// The left margin of a chart: room for the widest scale label in `font`,
// at least `minimum`, at most half of `width`.
double scale_margin(const Scale& scale, const QFont& font, const QPaintDevice* device,
                    double minimum, double width);

// A value as a chart writes it: `decimals` digits, or a short general form
// for a value too large to write out (2e+16).
QString chart_number(double value, int decimals);

// The marks of a time-of-day axis from `first` to `last` (minutes after
// midnight): whole hours, every 1, 2, 3, 6 or 12 hours, the smallest of
// these that keeps the marks at least `spacing` pixels apart on an axis
// `width` pixels long. A span too short for two hourly marks is marked
// every half or quarter hour where those fit. Never more marks than the
// width has room for; none for a span that is not one of numbers.
QList<double> hour_ticks(double first, double last, double width, double spacing);

// A mark of that axis as the clock shows it: "06:00", "13:30", the day's
// end "24:00"; a time past that is the next day's ("25:00" is "01:00").
QString hour_label(double minute);

} // namespace chart_scale
