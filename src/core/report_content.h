// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the vet report shows for its period, gathered in one place from the
// records: the dog, the chosen curve, the period's other curves, its spot
// checks, injections, urine tests, water, lab results, dose changes, hypo
// episodes, other medicines, seasons, daily records and the saved diet, with
// the period's figures worked out. Only the period's rows are asked for
// (the weigh-ins whole, as the weight chart shows every one). The render
// layer lays this out and paints it; nothing here paints.

#include "core/dose_history.h"
#include "core/injections.h"
#include "core/records/settings.h"
#include "core/report_summary.h"
#include "core/storage.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

namespace records {
class Model;
}

namespace report_content {

// Where the report's records come from, one reader each: stored() reads
// them through the data store; of(model) takes the whole-file kinds from the
// records model and reads only the period's rows (and the chosen curve's)
// from their files, so nothing is read that the model already holds.
struct Sources {
    std::function<records::Settings()> settings;
    std::function<storage::Profile()> profile;
    std::function<QList<QPair<QString, double>>()> weights;
    std::function<QList<storage::Record>()> dose_history;
    std::function<std::shared_ptr<const injections::Log>(const storage::Profile&)> log;
    // The chosen curve's readings and the newest spot checks
    // (storage::readings_shown).
    std::function<storage::ReadingsShown(const QString& curve, qsizetype spots)> readings_shown;
    // As storage::readings_of_period, walks_of_period, observations_of_period.
    std::function<QList<storage::Record>(const QDate& from, const QDate& to)> readings_of_period;
    std::function<QList<storage::Record>(const QDate& from, const QDate& to)> walks_of_period;
    std::function<QList<storage::Record>(const QDate& from, const QDate& to)> observations_of_period;
    std::function<QList<storage::Record>(const QString& curve)> walks_of_curve;
    std::function<QList<storage::Record>()> urine, water, labs, hypos, medicines, seasons;
    std::function<storage::SavedDiet()> diet;
};
Sources stored();
Sources of(records::Model& model);

// How many of the newest spot checks the report reads for its chosen curve's
// day (the period's own are read whole).
inline constexpr qsizetype SPOT_COUNT = 10;

// One curve as the report draws it: its day as stored, its readings and
// its walks, in stored order.
struct Curve {
    QString date;
    QList<storage::Record> readings, walks;
};

struct Content {
    storage::Profile profile;
    // The unit glucose is shown in and the target range, in mmol/L, as set.
    QString unit;
    double low = 5, high = 14;
    report_summary::Period period;
    QDate made;  // the day the report is made
    // Every weigh-in with a real date (weigh_ins::dated), for the chart.
    QList<QPair<QDate, double>> weights;
    QList<storage::Record> dose_rows;
    std::shared_ptr<const injections::Log> log;
    // The chosen curve (its date empty when none was chosen), whether it has
    // a reading to draw, and the newest spot checks, newest first.
    Curve chosen;
    bool chosen_drawn = false;
    QList<storage::Record> newest_spots;
    // The period's curves other than the one drawn as chosen, by their day
    // as stored, oldest first.
    QList<Curve> others;
    // The period's figures.
    QList<report_summary::Spot> spots;
    QList<report_summary::CurveLine> curves;
    QList<storage::Record> urine, ketones;
    QList<report_summary::WaterDay> water;
    QList<storage::Record> latest_labs, labs;
    QList<dose_history::InForce> dose_changes;
    dose_history::InForce dose_at_end;
    QList<injections::DayLog> days;
    QList<storage::Record> hypos, medicines, seasons;
    QList<storage::Record> daily;  // newest first
    storage::SavedDiet diet;
};

// The content of the report for `period`, with the curve of `curve_date`
// (none when empty), made on `today`; the injections are counted up to the
// present when the period ends today, else to the end of its last day.
Content assemble(const Sources& from, const report_summary::Period& period, const QString& curve_date,
                 const QDate& today);

// True when the readings give a curve to draw: on one axis from the curve's
// day, in `unit`; none when the day can't be read.
bool drawable(const QString& curve_date, const QList<storage::Record>& readings, const QString& unit);

} // namespace report_content
