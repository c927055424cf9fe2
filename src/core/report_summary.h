// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The figures of the vet report's summary of a period: what happened with
// the injections, the spot readings and curves, the urine strips, water,
// weight and lab results between two days. Plain functions over records
// already read, so each can be checked on a small table of rows.

#include "core/dose_history.h"
#include "core/glucose.h"
#include "core/injections.h"
#include "core/storage/records.h"
#include "core/time_in_range.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace report_summary {

// The days a report covers, both ends included.
struct Period {
    QDate from, to;
    int days() const { return int(from.daysTo(to)) + 1; }
    bool contains(const QDate& d) const { return d.isValid() && d >= from && d <= to; }
};

// The Reports page's choice of period.
enum class Choice { SinceLastVisit, Weeks2, Weeks4, Weeks12 };
// The last 2, 4 or 12 weeks end today (14, 28 or 84 days); "since the last
// visit" runs from the visit's day to today. A visit not given, or after
// today, counts as the last 4 weeks.
Period period_for(Choice choice, const std::optional<QDate>& last_visit, const QDate& today);

// A period shorter than a week, too short to show how the diabetes is
// controlled (its warning is content/report_texts.h).
inline constexpr int SHORT_PERIOD_DAYS = 7;
// What readings were taken with, for the line printed with them: the
// profile's meter (`meter`) for those typed in, "sensor (imported)" for
// those a sensor import added (noted "sensor"). Empty without readings.
QString measured_with(const QString& meter, const QList<storage::Record>& readings);

// Where a glucose reading stands, in mmol/L against the targets: under the
// hypo level, under the low target, within, over the high target.
using Level = glucose::Level;
using glucose::level_of;
// The words that go with a marked reading ("hypo", "below target"), empty
// for the others.
QString level_words(Level level);
// The colour a marked reading is written in (danger, caution), empty for
// the others.
QString level_colour(Level level);

// A spot reading of the period that could be read.
struct Spot {
    QDate date;
    QString time;
    double mmol = 0;
    Level level = Level::InRange;
    storage::Record row;
};
// The spot readings (rows without a curve) of the period whose date and
// value can be read, oldest first (by date, then time as text; equal ones
// in stored order).
QList<Spot> spots_in(const QList<storage::Record>& readings, const Period& period, double low_mmol,
                     double high_mmol);

struct SpotSummary {
    int count = 0;
    std::optional<Spot> lowest, highest;  // the first of equal ones
    int below_low = 0;                    // hypo-level ones included
    int hypo = 0;
    int above_high = 0;
};
SpotSummary summarise_spots(const QList<Spot>& spots);

// How a list of the period is shown: line by line up to LIST_LIMIT lines;
// beyond that summed up per week (Monday to Sunday), or per calendar month
// when even the weeks would be more than LIST_LIMIT.
enum class Grouping { Each, Week, Month };
Grouping grouping_for(qsizetype lines, const Period& period);
// The first day of the week or month `d` is in (`d` itself for Each).
QDate group_start(const QDate& d, Grouping grouping);

// The spot readings' summary for each week or month that has any, oldest
// first.
struct SpotGroup {
    QDate start;
    SpotSummary summary;
};
QList<SpotGroup> spot_groups(const QList<Spot>& spots, Grouping grouping);

// One curve of the period: its day, nadir and time in range (in mmol/L),
// and the dose in force at that curve's injection.
struct CurveLine {
    QDate date;
    double nadir_mmol = 0;
    QString nadir_time;
    int nadir_beyond = 0;  // the nadir is a sensor's "LO" (-1)
    int below_sensor = 0;  // readings a sensor gave as "LO" and "HI"
    int above_sensor = 0;
    // On the curve's axis (curves::minute_of): its first reading, its nadir
    // and its last reading.
    double first_minute = 0, nadir_minute = 0, last_minute = 0;
    tir::Result range;
    dose_history::InForce dose;
};
// The curves of the period with a readable time and value, oldest first.
QList<CurveLine> curve_lines(const QList<storage::Record>& readings, const Period& period,
                             double low_mmol, double high_mmol,
                             const QList<storage::Record>& dose_rows,
                             const storage::Profile& profile, const injections::Log& log = {});

// "2 readings below the sensor's range (LO), 1 above it (HI)"; empty for none.
QString beyond_sensor_text(int below, int above);

// Ketone strip results in the order of strength; a result the program
// doesn't know gives -1.
int ketone_rank(const QString& result);
// A ketone result above trace.
bool ketones_urgent(const QString& result);
// A ketone result that shows any ketones, a trace included (or one the
// program can't read as negative): the vet is told today.
bool ketones_found(const QString& result);
// The urine tests of the period whose ketones are above negative (or can't
// be read as negative), oldest first.
QList<storage::Record> ketones_above_negative(const QList<storage::Record>& urine,
                                              const Period& period);

// The weigh-in nearest `day` (of two equally near, the earlier), as its
// date and weight; nothing without a weigh-in. `dated` as weigh_ins::dated
// gives.
std::optional<QPair<QDate, double>> nearest_weigh_in(const QList<QPair<QDate, double>>& dated,
                                                     const QDate& day);
// The weight of that weigh-in.
std::optional<double> nearest_weight(const QList<QPair<QDate, double>>& dated, const QDate& day);

// A day's water: millilitres drunk in 24 hours and, with a weigh-in to
// go by, millilitres per kilogram and the day of the weigh-in used.
struct WaterDay {
    QDate date;
    double ml = 0;
    std::optional<double> ml_per_kg;
    QString note;
    QDate weighed;
};
// A water row as a day, when its date and amount can be read.
std::optional<WaterDay> water_day(const storage::Record& row, const QList<QPair<QDate, double>>& dated);
// The water rows whose date and amount can be read, oldest first; only
// those of `period` when it is given.
QList<WaterDay> water_days(const QList<storage::Record>& water,
                           const QList<QPair<QDate, double>>& dated,
                           const std::optional<Period>& period = std::nullopt);
// The stored water row of the day `date_iso`, the first when there are
// several; none when the day has none.
std::optional<storage::Record> water_of_day(const QList<storage::Record>& water, const QString& date_iso);
// A day's water row with `more` added to it: the millilitres summed, the
// notes joined; the amounts must be numbers, else `more` comes back.
storage::Record water_added(const storage::Record& stored, const storage::Record& more);

// What a healthy dog drinks, in ml per kg of body weight a day, and the
// amount above which drinking is clearly increased (a veterinary factsheet);
// the amount under which a diabetic dog's drinking usually indicates good
// control (the insulin maker's figure for vets).
inline constexpr int WATER_USUAL_LOW = 20;
inline constexpr int WATER_USUAL_HIGH = 70;
inline constexpr int WATER_GOOD_CONTROL = 60;
inline constexpr int WATER_TOO_MUCH = 100;
// A weigh-in more than this many days from the day it is used for is named
// beside the figure it gave.
inline constexpr int WEIGH_IN_FAR_DAYS = 30;
// (What a day's figure and these levels are in words: content/water_texts.h.)

// The lowest and highest ml/kg of those days; nothing when none has one.
std::optional<QPair<double, double>> ml_per_kg_range(const QList<WaterDay>& days);

// The first and last weigh-in of the period.
struct WeightChange {
    std::optional<QPair<QDate, double>> start, end;
};
WeightChange weight_change(const QList<QPair<QDate, double>>& dated, const Period& period);

// The newest result of each test dated on or before the period's end, the
// newest first.
QList<storage::Record> latest_labs(const QList<storage::Record>& labs, const Period& period);
// The lab results dated in the period, oldest first.
QList<storage::Record> labs_in(const QList<storage::Record>& labs, const Period& period);
// Rows of a dated file (urine tests) dated in the period, oldest first
// (equal dates in stored order).
QList<storage::Record> rows_in(const QList<storage::Record>& rows, const Period& period);

// Rows running from a day to a day (other medicines, seasons: `from` and
// `to`, an empty `to` still running) that overlap the period, oldest first
// (rows of one day in stored order). Rows whose `from` is no date are left
// out; a `to` that is no date counts as still running.
QList<storage::Record> spans_in(const QList<storage::Record>& rows, const Period& period);

// A hypo episode in words: "signs: wobbly; given: honey on the gums;
// after: ate at 15:30" (the parts written only).
QString hypo_words(const storage::Record& episode);
// Another medicine in words: "Carprofen 50 mg, from 1 Mar 2025 to 14 Mar
// 2025" or "…, from 1 Mar 2025, still given".
QString medicine_words(const storage::Record& medicine);
// A span of days (`from`, `to`) in words: "from 1 Mar 2025 to 14 Mar
// 2025", or "from 1 Mar 2025, " + ongoing without an end.
QString span_words(const storage::Record& row, const QString& ongoing);

// Whether the profile is of an entire bitch, whose seasons are kept.
bool entire_bitch(const storage::Profile& profile);

// How many lines of one kind the report lists one by one before it sums
// them up per week (twelve weeks of days still fit).
inline constexpr qsizetype LIST_LIMIT = 100;

} // namespace report_summary
