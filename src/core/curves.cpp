// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/curves.h"

#include "core/dates.h"
#include "core/numbers.h"
#include "core/times.h"

#include <algorithm>
#include <cmath>

namespace curves {

namespace {

// A reading just before the injection begins many curves.
constexpr int BEFORE_INJECTION = 120;

} // namespace

std::optional<double> minute_of(const storage::Record& reading, const QDate& curve_day)
{
    const std::optional<int> minute = times::minutes(reading.value(storage::field::TIME));
    if (!minute)
        return std::nullopt;
    qint64 days = 0;
    if (const std::optional<QDate> d = dates::parse_iso(reading.value(storage::field::DATE)); d && curve_day.isValid())
        days = curve_day.daysTo(*d);
    // A hand-edited date years away stays a number the chart can hold.
    days = std::clamp<qint64>(days, -366, 366);
    return double(days) * DAY_MINUTES + *minute;
}

QDate reading_day(const QDate& curve_day, const QList<storage::Record>& stored, int minute,
                  const QDateTime& now)
{
    std::optional<int> first;
    for (const storage::Record& r : stored) {
        const std::optional<double> m = minute_of(r, curve_day);
        if (m && *m >= 0 && *m < DAY_MINUTES && (!first || *m < *first))
            first = int(*m);
    }
    if (!first || minute >= *first)
        return curve_day;
    const QDate next = curve_day.addDays(1);
    const int now_minute = now.time().hour() * 60 + now.time().minute();
    const bool to_come = next > now.date() || (next == now.date() && minute > now_minute);
    return to_come ? curve_day : next;
}

QString clock(double minute)
{
    const long long m = ((std::llround(minute) % DAY_MINUTES) + DAY_MINUTES) % DAY_MINUTES;
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

QDate day_of(const QDate& curve_day, double minute)
{
    return curve_day.addDays(qint64(std::floor(minute / DAY_MINUTES)));
}

QList<QPair<int, QString>> marks_across(const QList<QList<QPair<int, QString>>>& marks_by_day)
{
    QList<QPair<int, QString>> out;
    for (qsizetype day = 0; day < marks_by_day.size(); ++day)
        for (const auto& [minute, label] : marks_by_day.at(day))
            out.append({minute + int(day) * DAY_MINUTES, label});
    return out;
}

int days_reached(const QList<double>& minutes)
{
    if (minutes.isEmpty())
        return 1;
    const auto [lo, hi] = std::minmax_element(minutes.begin(), minutes.end());
    return int(std::floor(*hi / DAY_MINUTES) - std::floor(*lo / DAY_MINUTES)) + 1;
}

QPair<double, double> walk_minutes(int start, int end, double first, double last)
{
    const double day_of_first = std::floor(first / DAY_MINUTES) * DAY_MINUTES;
    double s = day_of_first + start, e = day_of_first + end;
    if (s < first && s + DAY_MINUTES <= last) {
        s += DAY_MINUTES;
        e += DAY_MINUTES;
    }
    return {s, e};
}

std::optional<QPair<int, QString>> injection_of(const QList<QPair<int, QString>>& marks, double first)
{
    std::optional<QPair<int, QString>> best;
    for (const QPair<int, QString>& m : marks)
        if (m.first <= first + BEFORE_INJECTION && (!best || m.first > best->first))
            best = m;
    if (best)
        return best;
    for (const QPair<int, QString>& m : marks)
        if (!best || m.first < best->first)
            best = m;
    return best;
}

QString nadir_when(const QDate& curve_day, double nadir_minute,
                   const std::optional<QPair<int, QString>>& injection, bool brief)
{
    QString text = QStringLiteral("at ") + clock(nadir_minute);
    const QDate day = day_of(curve_day, nadir_minute);
    if (curve_day.isValid() && (!brief || day != curve_day))
        text += QStringLiteral(" on ") + dates::format(day, brief ? QStringLiteral("d MMM") : QStringLiteral("d MMM yyyy"));
    if (!injection)
        return text;
    const bool recorded = injection->second.startsWith(QLatin1String("injected"));
    const QString what = brief ? (recorded ? QStringLiteral("injection") : QStringLiteral("the set injection time"))
                         : recorded ? QStringLiteral("the injection at ") + clock(injection->first)
                                    : QStringLiteral("the set injection time, ") + clock(injection->first);
    const long long apart = std::llround(nadir_minute) - injection->first;
    text += QStringLiteral(", ") + times::span_words(std::llabs(apart)) + (apart >= 0 ? QStringLiteral(" after ") : QStringLiteral(" before ")) + what;
    return text;
}

QList<CurvePoint> points(const QList<storage::Record>& readings, const QDate& curve_day,
                         const QString& unit)
{
    QList<CurvePoint> out;
    for (const storage::Record& r : readings) {
        // The value as a point of its curve (a sensor's LO and HI included),
        // placed on the curve's axis.
        const std::optional<double> minute = minute_of(r, curve_day);
        std::optional<CurvePoint> point = glucose::curve_point(r, unit);
        if (!minute || !point)
            continue;
        point->minute = *minute;
        out.append(*point);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const CurvePoint& a, const CurvePoint& b) { return a.minute < b.minute; });
    return out;
}

std::optional<CurvePoint> nadir(const QList<CurvePoint>& points)
{
    std::optional<CurvePoint> best;
    for (const CurvePoint& p : points)
        if (!best || p.value < best->value)
            best = p;
    return best;
}

QList<QPair<int, QString>> day_marks(const storage::Profile& profile,
                                     const injections::Log& log, const QDate& curve_day,
                                     int days)
{
    if (!curve_day.isValid())
        return {};
    QList<QList<QPair<int, QString>>> by_day;
    for (int d = 0; d < std::clamp(days, 1, 3); ++d)
        by_day << injections::curve_marks(profile, log, curve_day.addDays(d));
    return marks_across(by_day);
}

QList<QPair<int, QString>> day_marks(const storage::Profile& profile,
                                     const injections::Log& log, const QDate& curve_day,
                                     const QList<CurvePoint>& points)
{
    QList<double> minutes;
    for (const CurvePoint& p : points)
        minutes << p.minute;
    minutes << 0;  // the marks begin on the curve's own day
    return day_marks(profile, log, curve_day, days_reached(minutes));
}

QString nadir_sentence(const QList<CurvePoint>& points, const QDate& curve_day, const QString& unit,
                       const QList<QPair<int, QString>>& marks)
{
    const std::optional<CurvePoint> low = nadir(points);
    if (!low)
        return {};
    return QStringLiteral("Nadir (lowest): ") + glucose::point_text(*low, glucose::decimals(unit), unit)
           + QLatin1Char(' ')
           + nadir_when(curve_day, low->minute, injection_of(marks, points.first().minute))
           + QLatin1Char('.');
}

} // namespace curves
