// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/report_content.h"

#include "core/curves.h"
#include "core/dates.h"
#include "core/dose_clock.h"
#include "core/glucose.h"
#include "core/present.h"
#include "core/records/model.h"
#include "core/weigh_ins.h"

#include <QMap>
#include <tuple>

namespace report_content {

namespace {

// The readers of a period's rows and of one curve's, which read only the
// parts of their files that can hold them.
Sources period_rows()
{
    // Sets only the readers that take a period or a curve. The others stay empty until stored() or
    // of() fills them, and calling an empty std::function throws.
    Sources s;
    s.readings_shown = [](const QString& curve, qsizetype spots) { return storage::readings_shown(curve, spots); };
    s.readings_of_period = [](const QDate& from, const QDate& to) { return storage::readings_of_period(from, to); };
    s.walks_of_period = [](const QDate& from, const QDate& to) { return storage::walks_of_period(from, to); };
    s.observations_of_period = [](const QDate& from, const QDate& to) {
        return storage::observations_of_period(from, to);
    };
    s.walks_of_curve = [](const QString& curve) { return storage::load_exercise(curve); };
    return s;
}

} // namespace

// Nothing is read here: each reader goes to the store when it is called, and so again at each
// call.
Sources stored()
{
    Sources s = period_rows();
    s.settings = [] { return records::Settings(storage::load_settings()); };
    s.profile = [] { return storage::load_profile(); };
    s.weights = [] { return storage::load_weights(); };
    s.dose_history = [] { return storage::load_dose_history(); };
    s.log = [](const storage::Profile& profile) { return injections::stored_log(profile); };
    s.urine = [] { return storage::load_urine_tests(); };
    s.water = [] { return storage::load_water(); };
    s.labs = [] { return storage::load_labs(); };
    s.hypos = [] { return storage::load_hypos(); };
    s.medicines = [] { return storage::load_medicines(); };
    s.seasons = [] { return storage::load_seasons(); };
    s.diet = [] { return storage::load_diet(); };
    return s;
}

// The readers hold a reference to the model, so the Sources must not outlive it, and each gives
// what the model holds when called. The log reader ignores the profile it is handed, which fits
// only as long as that profile came from the same model, as it does in assemble.
Sources of(records::Model& model)
{
    Sources s = period_rows();
    s.settings = [&model] { return model.settings(); };
    s.profile = [&model] { return model.profile(); };
    s.weights = [&model] { return model.weights(); };
    s.dose_history = [&model] { return model.dose_history(); };
    // The model's log is indexed for the profile it holds.
    s.log = [&model](const storage::Profile&) { return model.log(); };
    s.urine = [&model] { return model.urine_tests(); };
    s.water = [&model] { return model.water(); };
    s.labs = [&model] { return model.labs(); };
    s.hypos = [&model] { return model.hypos(); };
    s.medicines = [&model] { return model.medicines(); };
    s.seasons = [&model] { return model.seasons(); };
    s.diet = [&model] { return model.diet(); };
    return s;
}

bool drawable(const QString& curve_date, const QList<storage::Record>& readings, const QString& unit)
{
    // A day that can't be read is handed on as an invalid date rather than stopped here.
    return !curves::points(readings, dates::parse_iso(curve_date).value_or(QDate()), unit).isEmpty();
}

namespace {

// The period's curves other than `drawn`, each with its readings and walks:
// those whose day as stored reads as a day of the period.
QList<Curve> other_curves(const QList<storage::Record>& readings, const QList<storage::Record>& walks,
                          const report_summary::Period& period, const QString& drawn)
{
    // Keyed by the day's stored text. ISO dates sort as text in date order, so walking the map
    // gives the oldest curve first.
    QMap<QString, Curve> by_day;
    const auto of_period = [&](const QString& c) {
        return !c.isEmpty() && c != drawn && period.contains(dates::parse_iso(c).value_or(QDate()));
    };
    for (const storage::Record& r : readings)
        if (const QString c = r.value(QStringLiteral("curve")); of_period(c))
            by_day[c].readings << r;
    // Walks are added after all readings, and only to days already in the map, so a day with walks
    // but no readings doesn't become a curve.
    for (const storage::Record& w : walks)
        if (const QString c = w.value(QStringLiteral("curve")); by_day.contains(c))
            by_day[c].walks << w;
    QList<Curve> out;
    for (auto it = by_day.begin(); it != by_day.end(); ++it) {
        it->date = it.key();
        out << *it;
    }
    return out;
}

// The chosen curve, the period's other curves and the newest spot checks.
void add_curves(Content& c, const Sources& from, const QString& curve_date,
                const QList<storage::Record>& readings)
{
    // Asked for even when no curve is chosen, because the newest spot checks come from the same
    // call.
    const storage::ReadingsShown shown = from.readings_shown(curve_date, SPOT_COUNT);
    c.chosen.date = curve_date;
    c.chosen.readings = shown.curve;
    c.newest_spots = shown.spots;
    if (!curve_date.isEmpty()) {
        c.chosen.walks = from.walks_of_curve(curve_date);
        // Uses c.unit, so the unit must be set before add_curves is called.
        c.chosen_drawn = drawable(curve_date, shown.curve, c.unit);
    }
    // The chosen curve is left out of the others only when it is drawn. If it has nothing to draw,
    // an empty name is passed and its readings stay among the others, provided its day falls in
    // the period. This needs chosen_drawn to be settled first.
    c.others = other_curves(readings, from.walks_of_period(c.period.from, c.period.to), c.period,
                            c.chosen_drawn ? curve_date : QString());
}

} // namespace

// Each step builds on fields filled before it: the settings give the unit and targets, the profile
// picks the log, and the weights, dose rows and log feed the figures below. Moving a line up can
// make it work on an empty field without any error.
Content assemble(const Sources& from, const report_summary::Period& period, const QString& curve_date,
                 const QDate& today)
{
    Content c;
    c.period = period;
    c.made = today;
    const records::Settings settings = from.settings();
    c.unit = glucose::stored_unit(settings);
    std::tie(c.low, c.high) = glucose::stored_targets(settings);
    c.profile = from.profile();
    c.weights = weigh_ins::dated(from.weights());
    c.dose_rows = from.dose_history();
    c.log = from.log(c.profile);
    // The reference stays good because c.log shares ownership of the log for as long as c lives.
    const injections::Log& log = *c.log;
    const double low = c.low, high = c.high;
    // Read once and shared by the spot checks, the curve figures and the other curves.
    const QList<storage::Record> readings = from.readings_of_period(period.from, period.to);
    add_curves(c, from, curve_date, readings);
    c.spots = report_summary::spots_in(readings, period, low, high);
    c.curves = report_summary::curve_lines(readings, period, low, high, c.dose_rows, c.profile, log);
    c.urine = report_summary::rows_in(from.urine(), period);
    c.ketones = report_summary::ketones_above_negative(c.urine, period);
    // Takes all the weigh-ins, not just the period's, as the one nearest to a water day may lie
    // outside it.
    c.water = report_summary::water_days(from.water(), c.weights, period);
    const QList<storage::Record> labs = from.labs();
    // Gets all the lab rows, since a test's latest result may be older than the period; labs_in
    // then keeps just the period's own.
    c.latest_labs = report_summary::latest_labs(labs, period);
    c.labs = report_summary::labs_in(labs, period);
    c.dose_changes = dose_history::changes_between(c.dose_rows, period.from, period.to);
    // Works from the whole dose history, because the dose in force at the end may have been set
    // before the period began.
    c.dose_at_end = dose_history::in_force(c.dose_rows, c.profile, period.to);
    // Counted to the moment the report is made: a slot still to come today is not missed.
    const QDateTime now =
        period.to == present::today() ? present::now() : dose_clock::at(period.to, QTime(23, 59, 59));
    c.days = injections::log_days(c.profile, log, period.from, period.to, now);
    c.hypos = report_summary::rows_in(from.hypos(), period);
    c.medicines = report_summary::spans_in(from.medicines(), period);
    c.seasons = report_summary::spans_in(from.seasons(), period);
    c.daily = from.observations_of_period(period.from, period.to);
    c.diet = from.diet();
    return c;
}

} // namespace report_content
