// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Glucose helpers shared by the Monitoring page and the vet report: the two
// units and their conversion, display rounding, feed marks, the spot-check
// contexts and a curve's points.

#include "core/storage.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// A reading on the curve: minute of the day, value in the display unit and
// its time as stored ("08:30"), for the words about it (the chart marks its
// time axis at even hours).
struct CurvePoint {
    double minute = 0;
    double value = 0;
    QString time;
    // A sensor's "LO" (-1) or "HI" (1): beyond what it could read. Its value
    // then stands in, for the shares of time in range and the nadir, at the
    // lowest or highest glucose a meter gives; it is drawn at the chart's
    // floor or ceiling and is left out of the average.
    int beyond = 0;

    bool operator==(const CurvePoint&) const = default;
};

// A walk: start and end minute.
using ExerciseBand = QPair<double, double>;

namespace records {
class Settings;
}

namespace glucose {

inline const QString MMOL = QStringLiteral("mmol/L");
inline const QString MGDL = QStringLiteral("mg/dL");
inline constexpr double FACTOR = 18.0;

// Spot-check contexts, in the order offered.
extern const QStringList CONTEXTS;

// A feed mark: minute of the day and its label ("fed 07:30").
using FeedMark = QPair<int, QString>;

// A stored unit as the program names it: "mg/dL" or "mmol/L" for either in
// any letter case ("mg/dl"), any other text unchanged.
QString unit_name(const QString& stored);
// The unit a stored value is in: mg/dL in any letter case is mg/dL, anything
// else (a missing unit included) counts as mmol/L.
QString unit_of(const QString& stored);

// Units are read with unit_of.
double _convert(double value, const QString& from_unit, const QString& to_unit);
// 0 decimals for mg/dL, 1 otherwise, halves to even; text that is not a
// number comes back unchanged.
QString _disp(const QString& value, const QString& unit);
QList<FeedMark> feed_marks(const storage::Profile& profile);

// A stored reading's value "LO" (-1) or "HI" (1), in any letter case, as a
// sensor's export gives them; 0 for any other text.
int beyond_of(const QString& value);

// What a sensor's "LO" and "HI" stand in as, in mmol/L.
inline constexpr double LO_STANDS_AT_MMOL = 1.1;
inline constexpr double HI_STANDS_AT_MMOL = 35.0;

// A stored reading as a point of its curve in `unit`; absent when its time
// or its value can't be read.
std::optional<CurvePoint> curve_point(const storage::Record& reading, const QString& unit);

// "3.4 mmol/L", or for a sensor's mark "LO (below the sensor's range)".
QString point_text(const CurvePoint& point, int decimals, const QString& unit);

// Digits after the point of a glucose value shown in unit: 0 for mg/dL,
// 1 otherwise.
int decimals(const QString& unit);

// The display unit kept in the settings: "mmol/L" unless "mg/dL" is stored.
QString stored_unit(const records::Settings& stored);

// The low and high targets kept in the settings, in mmol/L; 5 and 14 when
// unset, empty or not a number.
QPair<double, double> stored_targets(const records::Settings& stored);

// The level the program counts as a hypo, in mmol/L: a reading under it is
// hypoglycaemia, and a low target under it lets a hypo pass as in range.
inline constexpr double HYPO_MMOL = 3.3;

// Where a glucose reading stands, in mmol/L against the targets: under the
// hypo level (whatever the low target), under the low target, within, over
// the high target. What each calls for is in content/glucose_texts.h.
enum class Level { Hypo, Low, InRange, High };
Level level_of(double mmol, double low_mmol, double high_mmol);

// The time-in-range line of a curve's points; values, targets and unit are
// the display unit's.
QString range_line(const QList<CurvePoint>& points, double low, double high, const QString& unit);

// The days that have a curve, oldest first, from the curve texts of the
// readings (any order; texts that are not dates left out).
QList<QDate> curve_days(const QStringList& curve_texts);

// Of those days, the nearest before `day` (direction below 0) or after it;
// none when there is none that way.
std::optional<QDate> step_curve_day(const QList<QDate>& days, const QDate& day, int direction);

} // namespace glucose
