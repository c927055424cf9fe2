// SPDX-License-Identifier: GPL-3.0-or-later
// The vet report's summary of its period: a line each for the injections,
// spot readings, hypo episodes, curves, ketones, water, weight, lab results
// and dose changes.
#include "render/report_parts.h"

#include "content/water_texts.h"
#include "core/curves.h"
#include "core/dates.h"
#include "core/glucose.h"
#include "core/numbers.h"
#include "core/palette.h"
#include "core/times.h"
#include "render/report.h"

#include <QSet>
#include <cmath>

namespace reports::part {

// Returns ready HTML, so its callers must not escape it again. Numbers and dates are escaped piece
// by piece before the markup goes round them, since escaping the finished string would print the
// tags as text.
QString spot_figures(const report_summary::SpotSummary& s, bool with_year, const QString& unit)
{
    // This return has to come first: lowest and highest are dereferenced below and are only
    // meaningful when there is at least one reading.
    if (s.count == 0)
        return QStringLiteral("none");
    QString text = QStringLiteral("%1 reading%2").arg(s.count).arg(s.count == 1 ? "" : "s");
    text += " · lowest " + marked(esc(glucose_text(s.lowest->mmol, unit)) + " on " + esc(day_text(s.lowest->date, with_year)), s.lowest->level);
    text += " · highest " + esc(glucose_text(s.highest->mmol, unit)) + " on " + esc(day_text(s.highest->date, with_year));
    QString below = QStringLiteral("%1 below the low target").arg(s.below_low);
    // Hypo level outranks merely low. With below_low 3 and hypo 1 the text reads "3 below the low
    // target (1 at hypo level)" in the danger style; with hypo 0 the same 3 is amber, and with
    // both at 0 it stays plain.
    if (s.hypo > 0)
        below = danger(below + QStringLiteral(" (%1 at hypo level)").arg(s.hypo));
    else if (s.below_low > 0)
        below = "<span style='color:" + palette::AMBER_TEXT + "; font-weight:600;'>" + below + "</span>";
    text += " · " + below + QStringLiteral(" · %1 above the high target").arg(s.above_high);
    return text;
}

namespace {

// How many curves the summary gives a line each, the newest.
constexpr qsizetype SUMMARY_CURVES = 12;

using Rows = QList<QPair<QString, QString>>;

// How many different days the water rows are of.
int water_day_count(const QList<report_summary::WaterDay>& water)
{
    // The set drops repeated dates, so rows for 1, 1 and 2 March count as 2 days.
    QSet<QDate> days;
    for (const report_summary::WaterDay& w : water)
        days.insert(w.date);
    return int(days.size());
}


// A curve's row of the summary: its day, the nadir, when it came (with its
// own day when that is the next) and how long after the curve's injection
// (or the set injection time, when none was recorded) and the time in range;
// the dose of each day is in the dose changes.
QString curve_row(const report_summary::CurveLine& c, bool with_year, const Content& content)
{
    const storage::Profile& profile = content.profile;
    const injections::Log& log = *content.log;
    const report_summary::Level level = report_summary::level_of(c.nadir_mmol, content.low, content.high);
    // Minutes run on past midnight from the curve's own date, so the last one tells how many days
    // of marks are needed. With 1440 minutes to a day, a last_minute of 1500 gives floor(1.04) + 1
    // = 2 days.
    const int days = int(std::floor(c.last_minute / curves::DAY_MINUTES)) + 1;
    const auto injection = curves::injection_of(curves::day_marks(profile, log, c.date, days), c.first_minute);
    QString at = curves::clock(c.nadir_minute);
    if (const QDate d = curves::day_of(c.date, c.nadir_minute); d != c.date)
        at += " on " + day_text(d, with_year);
    QString since;
    if (injection) {
        // Signed whole minutes from injection to nadir. A nadir at 840 after an injection at 450
        // gives 390; one at 430 gives -20, which is worded as a positive span followed by
        // "before".
        const long long apart = std::llround(c.nadir_minute) - injection->first;
        since = times::span_words(std::llabs(apart)) + (apart >= 0 ? "" : " before");
        // The mark's label tells a recorded injection from a set time, so this test depends on the
        // wording curves::day_marks gives it. The star must stay the last character of the cell,
        // because add_curves looks for it there.
        if (!injection->second.startsWith(QLatin1String("injected")))
            since += "*";
    }
    // A negative nadir_beyond replaces the figure with LO, while the level that marks the cell
    // still comes from nadir_mmol.
    const QString nadir = c.nadir_beyond < 0 ? QStringLiteral("LO (below the sensor's range)")
                                             : glucose_text(c.nadir_mmol, content.unit);
    QString row = "<tr>" + CELL_TD.arg(esc(day_text(c.date, with_year)))
                  + CELL_TD.arg(marked(esc(nadir), level)) + CELL_TD.arg(esc(at)) + CELL_TD.arg(esc(since));
    // in_range is a fraction, so 0.734 prints as "73 %". With no known minutes the text stays
    // empty, rather than claiming 0 %.
    QString range = c.range.known_minutes > 0 ? QStringLiteral("%1 %").arg(num::fixed(c.range.in_range * 100, 0))
                                              : QString();
    // The separator is added only when a percentage precedes it, so a curve without known minutes
    // doesn't start its cell with a dot.
    if (const QString beyond = report_summary::beyond_sensor_text(c.below_sensor, c.above_sensor); !beyond.isEmpty())
        range += (range.isEmpty() ? QString() : QStringLiteral(" · ")) + beyond;
    row += CELL_TD.arg(esc(range));
    // The dose of each day is in the dose changes, just below.
    return row + "</tr>";
}


void add_curves(Rows& rows, const Content& c, bool with_year)
{
    const QList<report_summary::CurveLine>& curves = c.curves;
    if (curves.isEmpty()) {
        rows.append({"Curves", QStringLiteral("none")});
        return;
    }
    QString cell = "<table cellspacing='0'><tr>" + HEAD_TD.arg("Day") + HEAD_TD.arg("Nadir") + HEAD_TD.arg("at")
                   + HEAD_TD.arg("after injection") + HEAD_TD.arg("in range")
                   + "</tr>";
    // The last entries of the list are shown, which are the newest only if the list runs oldest
    // first. With 15 curves, shown is 12 and the loop covers indexes 3 to 14.
    const qsizetype shown = std::min<qsizetype>(curves.size(), SUMMARY_CURVES);
    for (qsizetype i = curves.size() - shown; i < curves.size(); ++i)
        cell += curve_row(curves.at(i), with_year, c);
    cell += "</table>";
    // Searches the finished HTML for a starred cell, so the footnote appears only when one of the
    // rows shown needs it. A change to the star in curve_row or to the end of CELL_TD must be
    // matched here.
    if (cell.contains("*</td>"))
        cell += "<span style='color:#5d7488;'>* from the set injection time: no injection recorded.</span>";
    // Put in front last, once the table is complete; the row's label below still counts all the
    // curves, not just those shown.
    if (shown < curves.size())
        cell = esc(QStringLiteral("%1 curves; the newest %2:").arg(curves.size()).arg(shown)) + cell;
    rows.append({QStringLiteral("Curves (%1)").arg(curves.size()), cell});
}

void add_ketones_and_water(Rows& rows, const Content& c, bool with_year)
{
    if (c.ketones.isEmpty()) {
        rows.append({"Ketones", QStringLiteral("none above negative")});
    } else {
        QStringList lines;
        // A record whose date doesn't parse keeps its line: day_text is then handed an invalid
        // QDate instead of the record being dropped.
        for (const storage::Record& r : c.ketones)
            lines << esc(day_text(dates::parse_iso(r.value(field::DATE)).value_or(QDate()), with_year)) + " " + urine_text(r);
        rows.append({"Ketones above negative", lines.join("<br>")});
    }
    const QList<report_summary::WaterDay>& water = c.water;
    if (water.isEmpty()) {
        rows.append({"Water drunk", QStringLiteral("not measured")});
    } else if (const auto range = report_summary::ml_per_kg_range(water)) {
        // Days, not rows: a day saved twice in an older file is one day.
        const QString low = num::fixed(range->first, 0), high = num::fixed(range->second, 0);
        // The two ends are compared as rounded text, so 61.6 and 62.3 both become "62" and print
        // once, not as "62–62". The three-argument arg fills the places in one pass, so a percent
        // sign inside one text can't be taken for a placeholder.
        rows.append({"Water drunk", esc(QStringLiteral("%1 ml/kg/day over %2 measured (%3)")
                                            .arg(low == high ? low : low + QStringLiteral("–") + high,
                                                 num::counted(water_day_count(water), QStringLiteral("day")),
                                                 water_texts::water_level_text()))});
    } else {
        // Reached when there are water rows but ml_per_kg_range gave nothing; the measured days
        // are still reported.
        rows.append({"Water drunk", esc(QStringLiteral("%1 measured, no weigh-in to give ml/kg")
                                            .arg(num::counted(water_day_count(water), QStringLiteral("day"))))});
    }
}

void add_weight_labs_doses(Rows& rows, const Content& c, bool with_year)
{
    const report_summary::WeightChange w = report_summary::weight_change(c.weights, c.period);
    if (!w.start) {
        rows.append({"Weight", QStringLiteral("no weigh-in in the period")});
    } else {
        QString text = num::fixed(w.start->second, 1) + " kg on " + day_text(w.start->first, with_year);
        // Start and end on the same date mean there is no change to show, so only the one weight
        // is printed.
        if (w.end->first != w.start->first) {
            // The sign is chosen from the unrounded difference and the figure printed from its
            // absolute value, so it never carries two signs: 21.6 to 20.9 gives "(−0.7 kg)".
            const double change = w.end->second - w.start->second;
            text += " → " + num::fixed(w.end->second, 1) + " kg on " + day_text(w.end->first, with_year)
                    + " (" + (change > 0 ? "+" : change < 0 ? "−" : "±") + num::fixed(std::abs(change), 1) + " kg)";
        }
        rows.append({"Weight", esc(text)});
    }
    if (c.latest_labs.isEmpty()) {
        rows.append({"Latest lab results", QStringLiteral("none recorded")});
    } else {
        QStringList lines;
        for (const storage::Record& r : c.latest_labs)
            lines << lab_text(r) + " (" + esc(dates::day_month_year(r.value(field::DATE))) + ")";
        rows.append({"Latest lab results", lines.join("<br>")});
    }
    if (c.dose_changes.isEmpty()) {
        rows.append({"Dose changes", QStringLiteral("none in the period")});
    } else {
        QStringList lines;
        // Each entry must have its since set, as it is dereferenced for the day that opens the
        // line.
        for (const dose_history::InForce& d : c.dose_changes)
            lines << esc(day_text(*d.since, with_year) + ": " + dose_history::describe(d));
        rows.append({"Dose changes", lines.join("<br>")});
    }
}

} // namespace

QString summary_block(const Content& c)
{
    const Period& period = c.period;
    // Years are printed only when the period crosses a New Year: 20 December 2024 to 10 January
    // 2025 needs them, 1 to 31 March 2025 doesn't. The same flag goes to the helpers below so
    // their dates agree.
    const bool with_year = period.from.year() != period.to.year();
    // The second text of each pair is HTML, as the curves row holds a whole table, so plain text
    // has to be escaped before it is appended.
    Rows rows;
    rows.append({"Days covered", esc(QStringLiteral("%1 to %2 (%3)")
                                         .arg(nice(period.from), nice(period.to),
                                              num::counted(period.days(), QStringLiteral("day"))))});
    // The first day stands for the whole period: if it has no entries, the profile is taken to
    // have no injection times. The list is checked for being empty before first() is called, which
    // needs an element.
    if (!c.days.isEmpty() && !c.days.first().entries.isEmpty())
        rows.append({"Injections", esc(injections::tally_text(c.days))});
    else
        rows.append({"Injections", QStringLiteral("no injection times set in the profile")});
    rows.append({"Spot readings", spot_figures(report_summary::summarise_spots(c.spots), with_year, c.unit)});
    rows.append({"Hypo episodes", c.hypos.isEmpty()
                                      ? QStringLiteral("none noted")
                                      : danger(esc(num::counted(c.hypos.size(), "episode") + " noted, listed below"))});
    // The helpers append to the same list, so the order of these calls is the order of the printed
    // rows; the curve rows count on the dose changes coming after them.
    add_curves(rows, c, with_year);
    add_ketones_and_water(rows, c, with_year);
    add_weight_labs_doses(rows, c, with_year);
    return H3.arg("Summary of the period") + table(rows, SUMMARY_TD);
}

} // namespace reports::part
