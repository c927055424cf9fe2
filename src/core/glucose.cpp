// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/glucose.h"

#include "core/dates.h"
#include "core/dosing.h"
#include "core/numbers.h"
#include "core/records/settings.h"
#include "core/time_in_range.h"
#include "core/times.h"

#include <algorithm>

namespace glucose {

const QStringList CONTEXTS = {
    QStringLiteral("Pre-injection (fasting)"),
    QStringLiteral("Nadir (lowest)"),
    QStringLiteral("Random"),
    QStringLiteral("Hypo episode"),
};

QString unit_name(const QString& stored)
{
    for (const QString& unit : {MGDL, MMOL})
        if (stored.compare(unit, Qt::CaseInsensitive) == 0)
            return unit;
    return stored;
}

QString unit_of(const QString& stored)
{
    return unit_name(stored) == MGDL ? MGDL : MMOL;
}

double _convert(double value, const QString& from_unit, const QString& to_unit)
{
    const QString from = unit_of(from_unit), to = unit_of(to_unit);
    if (from == to)
        return value;
    if (to == MGDL)
        return value * FACTOR;
    return value / FACTOR;
}

QString _disp(const QString& value, const QString& unit)
{
    const std::optional<double> v = num::parse(value);
    if (!v)
        return value;
    return num::fixed(*v, decimals(unit));
}

QList<FeedMark> feed_marks(const storage::Profile& profile)
{
    const bool twice = dosing::is_twice(profile.value(QStringLiteral("frequency")));
    QStringList keys = {QStringLiteral("time_am")};
    if (twice)
        keys << QStringLiteral("time_pm");

    QList<FeedMark> marks;
    for (const QString& key : keys) {
        const QString text = profile.value(key).trimmed();
        if (const std::optional<int> minutes = times::minutes(text))
            marks.append({*minutes, QStringLiteral("fed ") + text});
    }
    return marks;
}

int beyond_of(const QString& value)
{
    const QString v = value.trimmed();
    if (v.compare(QLatin1String("LO"), Qt::CaseInsensitive) == 0)
        return -1;
    if (v.compare(QLatin1String("HI"), Qt::CaseInsensitive) == 0)
        return 1;
    return 0;
}

std::optional<CurvePoint> curve_point(const storage::Record& reading, const QString& unit)
{
    const QString time = reading.value(storage::field::TIME);
    const std::optional<int> minute = times::minutes(time);
    if (!minute)
        return std::nullopt;
    const QString text = reading.value(QStringLiteral("value"));
    if (const int beyond = beyond_of(text)) {
        const double mmol = beyond < 0 ? LO_STANDS_AT_MMOL : HI_STANDS_AT_MMOL;
        return CurvePoint{double(*minute), _convert(mmol, MMOL, unit), time, beyond};
    }
    const std::optional<double> value = num::parse(text);
    if (!value)
        return std::nullopt;
    return CurvePoint{double(*minute), _convert(*value, reading.value(QStringLiteral("unit")), unit), time};
}

QString point_text(const CurvePoint& point, int decimals, const QString& unit)
{
    if (point.beyond < 0)
        return QStringLiteral("LO (below the sensor's range)");
    if (point.beyond > 0)
        return QStringLiteral("HI (above the sensor's range)");
    return num::fixed(point.value, decimals) + QLatin1Char(' ') + unit;
}

int decimals(const QString& unit)
{
    return unit_of(unit) == MGDL ? 0 : 1;
}

QString stored_unit(const records::Settings& stored)
{
    return unit_of(stored.text(records::Setting::GlucoseUnit));
}

QPair<double, double> stored_targets(const records::Settings& stored)
{
    return {stored.number(records::Setting::TargetLow).value_or(5.0),
            stored.number(records::Setting::TargetHigh).value_or(14.0)};
}

Level level_of(double mmol, double low_mmol, double high_mmol)
{
    if (mmol < HYPO_MMOL)
        return Level::Hypo;
    if (mmol < low_mmol)
        return Level::Low;
    if (mmol > high_mmol)
        return Level::High;
    return Level::InRange;
}

QString range_line(const QList<CurvePoint>& points, double low, double high, const QString& unit)
{
    QList<tir::Sample> samples;
    samples.reserve(points.size());
    for (const CurvePoint& p : points)
        samples.append({p.minute, p.value, p.beyond == 0});
    return tir::summary(tir::time_in_range(samples, low, high), unit, decimals(unit));
}

QList<QDate> curve_days(const QStringList& curve_texts)
{
    QList<QDate> days;
    for (const QString& text : curve_texts)
        if (const std::optional<QDate> d = dates::parse_iso(text.trimmed()))
            days.append(*d);
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

std::optional<QDate> step_curve_day(const QList<QDate>& days, const QDate& day, int direction)
{
    if (direction < 0) {
        const auto it = std::lower_bound(days.begin(), days.end(), day);
        if (it == days.begin())
            return std::nullopt;
        return *std::prev(it);
    }
    const auto it = std::upper_bound(days.begin(), days.end(), day);
    if (it == days.end())
        return std::nullopt;
    return *it;
}

} // namespace glucose
