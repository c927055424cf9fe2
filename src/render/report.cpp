// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/report.h"

#include "core/insulin.h"
#include "core/insulin_setup.h"

#include "core/curves.h"
#include "core/daily_check.h"
#include "core/dates.h"
#include "core/dose_clock.h"
#include "core/dose_history.h"
#include "core/palette.h"
#include "core/report_summary.h"
#include "core/file_names.h"
#include "core/glucose.h"
#include "core/html.h"
#include "core/injections.h"
#include "core/numbers.h"
#include "core/present.h"
#include "core/times.h"
#include "core/weigh_ins.h"
#include "render/chart_image.h"
#include "render/fonts.h"
#include "render/glucose_chart.h"
#include "render/weight_chart.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>
#include <QMap>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace reports {

namespace {

const QString H3 = QStringLiteral("<h3 style='color:#16293b;'>%1</h3>");
const QString MUTED_P = QStringLiteral("<p style='color:#5d7488;'>%1</p>");
const QString LABEL_TD = QStringLiteral("<td style='color:#5d7488; padding:2px 14px 2px 0;'>%1</td>");
const QString PAD_TD = QStringLiteral("<td style='padding:2px 14px 2px 0;'>%1</td>");
// The cells of a small table inside a row, each kept on one line.
const QString CELL_TD = QStringLiteral("<td style='padding:0 8px 0 0; white-space:nowrap; font-size:9pt;'>%1</td>");
const QString HEAD_TD = QStringLiteral("<td style='color:#5d7488; padding:0 8px 0 0; white-space:nowrap; font-size:9pt;'>%1</td>");
// The summary's labels, each on one line beside the curves' small table.
const QString SUMMARY_TD = QStringLiteral("<td style='color:#5d7488; padding:2px 14px 2px 0; white-space:nowrap;'>%1</td>");

// A weight that was never entered (empty, 0 or not a number) is "not recorded", never "0.0 kg".
QString weight_text(const QString& stored)
{
    const double kg = num::parse_or(stored, 0.0);
    return kg > 0 ? esc(num::fixed(kg, 1)) + " kg" : QStringLiteral("not recorded");
}

// The insulin and its strength; an insulin the profile does not offer as stored.
QString insulin_text(const storage::Profile& p)
{
    const QString what = insulin::insulin_words(insulin::setup_of(p));
    return esc(what.isEmpty() ? p.value("insulin_type") : what);
}

// The syringe or pen, and why it can't be used when it doesn't match the insulin.
QString device_text(const storage::Profile& p)
{
    const insulin::Setup setup = insulin::setup_of(p);
    QString text = esc(insulin::device_name(setup));
    const insulin::Check check = insulin::check(setup);
    if (check.verdict == insulin::Verdict::Refuse)
        text += (text.isEmpty() ? "" : " — ") + QStringLiteral("<b>") + esc(check.message) + "</b>";
    return text.isEmpty() ? QStringLiteral("not recorded") : text;
}

// The dose in force at the end of the period, with the day it was set when
// that is known.
QString dose_text(const dose_history::InForce& dose, const QDate& end)
{
    QString text = esc(dose_history::describe(dose));
    if (!dose.known)
        return text;
    if (dose.since)
        text += esc(QStringLiteral(" — set on %1").arg(dates::format(*dose.since, "d MMM yyyy")));
    else
        text += esc(QStringLiteral(" — in force on %1 (no change recorded)").arg(dates::format(end, "d MMM yyyy")));
    return text;
}

// "Night Vets 01632 960999" when an out-of-hours number is saved.
QString out_of_hours_text(const storage::Profile& p)
{
    const QString phone = p.value("vet_oh_phone").trimmed();
    if (phone.isEmpty())
        return {};
    const QString name = p.value("vet_oh_name").trimmed();
    return esc(name.isEmpty() ? phone : name + " " + phone);
}

QString about_block(const storage::Profile& p, const dose_history::InForce& dose, const QDate& end)
{
    // A profile saved without saying whether the dog is neutered says nothing of it.
    const QString neutered = p.value("neutered");
    const QString sex = esc(p.value("sex"))
                        + (p.contains("neutered") && neutered.trimmed().isEmpty()
                               ? QString()
                               : QStringLiteral(" (") + (neutered == QLatin1String("Yes") ? "neutered" : "entire") + ")");
    QList<QPair<QString, QString>> rows = {
        {"Breed", esc(p.value("breed"))},
        {"Sex", sex},
        {"Date of birth", esc(dates::day_month_year(p.value("dob")))},
        {"Current weight", weight_text(p.value("weight_now"))},
        {"Ideal weight", weight_text(p.value("weight_ideal"))},
        {"Insulin", insulin_text(p)},
        {"Given with", device_text(p)},
        {"Dose", dose_text(dose, end)},
        {"Vet", esc(p.value("vet_name").trimmed())},
        {"Practice", esc(p.value("vet_practice").trimmed())},
        {"Phone", esc(p.value("vet_phone").trimmed())},
    };
    if (const QString oh = out_of_hours_text(p); !oh.isEmpty())
        rows.append({"Out of hours", oh});
    // The owner, as far as the profile names them.
    for (const auto& [label, key] : {std::pair{"Owner", "owner_name"}, std::pair{"Owner's phone", "owner_phone"}})
        if (const QString value = p.value(QLatin1String(key)).trimmed(); !value.isEmpty())
            rows.append({QLatin1String(label), esc(value)});
    QString html = H3.arg("About") + "<table>";
    for (const auto& [label, value] : rows)
        html += "<tr>" + LABEL_TD.arg(label) + "<td>" + value + "</td></tr>";
    return html + "</table>";
}

QString true_fat_cell(const storage::Record& c)
{
    const double fat = _fnum(c.value("fat"));
    const double moist = _fnum(c.value("moist"));
    if (fat == 0)
        return QString();
    const double true_fat = moist > 0 && moist < 100 ? fat / (100 - moist) * 100 : fat;
    return num::fixed(true_fat, 1) + "% true fat";
}

QString diet_block()
{
    const storage::SavedDiet diet = storage::load_diet();
    if (diet.components.isEmpty())
        return QString();
    const long long meals = num::parse_int(diet.meals_per_day).value_or(0);
    double per_meal = 0;
    QString rows;
    for (const storage::Record& c : diet.components) {
        per_meal += _fnum(c.value("kcal"));
        rows += "<tr>" + PAD_TD.arg(esc(c.value("name"))) + PAD_TD.arg(esc(c.value("grams")) + " g")
                + PAD_TD.arg(esc(c.value("kcal")) + " kcal") + "<td style='color:#5d7488;'>"
                + true_fat_cell(c) + "</td></tr>";
    }
    QString summary = QStringLiteral("Per meal ≈ %1 kcal").arg(num::fixed(per_meal, 0));
    if (meals != 0)
        summary += QStringLiteral(" · %1× a day ≈ %2 kcal/day")
                       .arg(QString::number(meals), num::fixed(per_meal * double(meals), 0));
    if (!diet.daily_target.isEmpty())
        summary += QStringLiteral(" · daily target %1 kcal").arg(esc(diet.daily_target));
    if (!diet.saved_date.isEmpty())
        summary += QStringLiteral(" · saved %1").arg(esc(dates::day_month_year(diet.saved_date)));
    return H3.arg("Current diet (one meal)") + "<table>" + rows + "</table>" + MUTED_P.arg(summary + ".")
           + MUTED_P.arg("The owner's record and an estimate to confirm with the vet — not a "
                         "prescription.");
}

// How many different days the water rows are of.
int water_day_count(const QList<report_summary::WaterDay>& water)
{
    QSet<QDate> days;
    for (const report_summary::WaterDay& w : water)
        days.insert(w.date);
    return int(days.size());
}

// " · 4.5 units given at 07:34" for the dose recorded on the curve's morning.
QString curve_dose(const storage::Profile& profile, const injections::Log& log,
                   const QString& curve_date)
{
    const std::optional<QDate> day = dates::parse_iso(curve_date);
    const auto dose = day ? injections::morning_dose(profile, log, *day) : std::nullopt;
    if (!dose)
        return QString();
    return QString::fromUtf8(" · ")
        + (dose->units.isEmpty() ? QStringLiteral("dose") : injections::units_text(dose->units))
        + QStringLiteral(" given at ") + dose->time.toString("HH:mm");
}

// The chosen curve: its heading, the nadir, time in range and the dose in
// force that day over the chart (so none of them is left alone at the top
// of a page), then the day's notes.
QString curve_block(const QString& curve_date, const QString& dose, const QString& nadir,
                    const QString& time_in_range, const QString& dose_in_force,
                    const QList<storage::Record>& readings, const QString& meter)
{
    // A curve that runs on past midnight says into which day.
    const QDate curve_day = dates::parse_iso(curve_date).value_or(QDate());
    QDate last_day = curve_day;
    for (const storage::Record& r : readings)
        if (const std::optional<QDate> d = dates::parse_iso(r.value("date")); d && last_day.isValid() && *d > last_day
            && curve_day.daysTo(*d) <= 2)
            last_day = *d;
    const QString into = last_day != curve_day ? ", into " + dates::format(last_day, "d MMM") : QString();
    QString html = H3.arg("Glucose curve — " + esc(dates::day_month_year(curve_date) + into + dose))
                   + MUTED_P.arg(esc(nadir));
    if (!time_in_range.isEmpty())
        html += MUTED_P.arg(esc(time_in_range));
    int below = 0, above = 0;
    for (const storage::Record& r : readings) {
        const int beyond = glucose::beyond_of(r.value("value"));
        below += beyond < 0;
        above += beyond > 0;
    }
    if (const QString beyond = report_summary::beyond_sensor_text(below, above); !beyond.isEmpty())
        html += MUTED_P.arg(esc(beyond + "."));
    if (!dose_in_force.isEmpty())
        html += MUTED_P.arg("Dose in force that day: " + esc(dose_in_force) + ".");
    html += "<img src='curve' width='700'>";
    // In the curve's order, a note after midnight with its own day.
    const QDate& day = curve_day;
    QList<QPair<double, QString>> notes;
    for (const storage::Record& r : readings) {
        // "sensor" marks every imported reading: a whole day of it says nothing.
        const QString note = r.value("note");
        if (note.isEmpty() || note == QLatin1String("sensor"))
            continue;
        const QString taken = r.value("date");
        const QString when = (taken.isEmpty() || taken == curve_date ? QString() : dates::day_month(taken) + " ")
                             + r.value("time");
        notes.append({curves::minute_of(r, day).value_or(std::numeric_limits<double>::max()), when + " " + note});
    }
    std::sort(notes.begin(), notes.end());
    if (!notes.isEmpty()) {
        QStringList parts;
        for (const auto& [minute, text] : notes)
            parts << esc(text);
        html += MUTED_P.arg("Notes on the day: " + parts.join("; ") + ".");
    }
    if (const QString with = report_summary::measured_with(meter, readings); !with.isEmpty())
        html += MUTED_P.arg(esc(with));
    return html;
}

using report_summary::Grouping;

// How many curves the summary gives a line each, the newest.
constexpr qsizetype SUMMARY_CURVES = 12;
using report_summary::Period;

// A glucose value held in mmol/L, in the display unit with its unit.
QString glucose_text(double mmol)
{
    const QString unit = glucose::stored_unit();
    return num::fixed(glucose::_convert(mmol, glucose::MMOL, unit), glucose::decimals(unit)) + " " + unit;
}

// A text in the colour of its level, with the level's words after it, so
// the mark never rests on colour alone.
QString marked(const QString& html_text, report_summary::Level level)
{
    const QString colour = report_summary::level_colour(level);
    if (colour.isEmpty())
        return html_text;
    return "<span style='color:" + colour + "; font-weight:600;'>" + html_text + " ("
           + report_summary::level_words(level) + ")</span>";
}

QString danger(const QString& html_text)
{
    return "<span style='color:" + palette::DANGER + "; font-weight:600;'>" + html_text + "</span>";
}

QString nice(const QDate& d)
{
    return dates::format(d, "d MMM yyyy");
}

// The heading of a group of lines: "w/c 1 Dec 2026", "Dec 2026", or the day.
QString group_label(const QDate& start, Grouping grouping)
{
    switch (grouping) {
    case Grouping::Week:
        return "w/c " + nice(start);
    case Grouping::Month:
        return dates::format(start, "MMM yyyy");
    case Grouping::Each:
        break;
    }
    return nice(start);
}

QString grouping_note(Grouping grouping, qsizetype lines)
{
    if (grouping == Grouping::Each)
        return QString();
    return MUTED_P.arg(QStringLiteral("%1 entries, summed up per %2.")
                           .arg(lines)
                           .arg(grouping == Grouping::Week ? "week (w/c: week commencing Monday)" : "month"));
}

QString table(const QList<QPair<QString, QString>>& rows, const QString& label_td = LABEL_TD)
{
    QString html = "<table>";
    for (const auto& [label, value] : rows)
        html += "<tr>" + label_td.arg(label) + "<td>" + value + "</td></tr>";
    return html + "</table>";
}

// A day within the period: with its year when the period spans more than one.
QString day_text(const QDate& d, bool with_year)
{
    return dates::format(d, with_year ? "d MMM yyyy" : "d MMM");
}

QString spot_figures(const report_summary::SpotSummary& s, bool with_year)
{
    if (s.count == 0)
        return QStringLiteral("none");
    QString text = QStringLiteral("%1 reading%2").arg(s.count).arg(s.count == 1 ? "" : "s");
    text += " · lowest " + marked(esc(glucose_text(s.lowest->mmol)) + " on " + esc(day_text(s.lowest->date, with_year)), s.lowest->level);
    text += " · highest " + esc(glucose_text(s.highest->mmol)) + " on " + esc(day_text(s.highest->date, with_year));
    QString below = QStringLiteral("%1 below the low target").arg(s.below_low);
    if (s.hypo > 0)
        below = danger(below + QStringLiteral(" (%1 at hypo level)").arg(s.hypo));
    else if (s.below_low > 0)
        below = "<span style='color:" + palette::AMBER_TEXT + "; font-weight:600;'>" + below + "</span>";
    text += " · " + below + QStringLiteral(" · %1 above the high target").arg(s.above_high);
    return text;
}

// A curve's row of the summary: its day, the nadir, when it came (with its
// own day when that is the next) and how long after the curve's injection
// (or the set injection time, when none was recorded) and the time in range;
// the dose of each day is in the dose changes.
QString curve_row(const report_summary::CurveLine& c, bool with_year, const storage::Profile& profile,
                  const injections::Log& log)
{
    const report_summary::Level level = report_summary::level_of(c.nadir_mmol, glucose::stored_targets().first,
                                                                 glucose::stored_targets().second);
    const int days = int(std::floor(c.last_minute / curves::DAY_MINUTES)) + 1;
    const auto injection = curves::injection_of(curves::day_marks(profile, log, c.date, days), c.first_minute);
    QString at = curves::clock(c.nadir_minute);
    if (const QDate d = curves::day_of(c.date, c.nadir_minute); d != c.date)
        at += " on " + day_text(d, with_year);
    QString since;
    if (injection) {
        const long long apart = std::llround(c.nadir_minute) - injection->first;
        since = times::span_words(std::llabs(apart)) + (apart >= 0 ? "" : " before");
        if (!injection->second.startsWith(QLatin1String("injected")))
            since += "*";
    }
    const QString nadir = c.nadir_beyond < 0 ? QStringLiteral("LO (below the sensor's range)")
                                             : glucose_text(c.nadir_mmol);
    QString row = "<tr>" + CELL_TD.arg(esc(day_text(c.date, with_year)))
                  + CELL_TD.arg(marked(esc(nadir), level)) + CELL_TD.arg(esc(at)) + CELL_TD.arg(esc(since));
    QString range = c.range.known_minutes > 0 ? QStringLiteral("%1 %").arg(num::fixed(c.range.in_range * 100, 0))
                                              : QString();
    if (const QString beyond = report_summary::beyond_sensor_text(c.below_sensor, c.above_sensor); !beyond.isEmpty())
        range += (range.isEmpty() ? QString() : QStringLiteral(" · ")) + beyond;
    row += CELL_TD.arg(esc(range));
    // The dose of each day is in the dose changes, just below.
    return row + "</tr>";
}

QString urine_text(const storage::Record& r)
{
    const QString ketones = r.value("ketones").trimmed();
    QString text = esc(r.value("time").trimmed().isEmpty() ? QString() : r.value("time") + " ");
    QStringList parts;
    if (!r.value("glucose").trimmed().isEmpty())
        parts << "glucose " + esc(r.value("glucose"));
    if (!ketones.isEmpty()) {
        const QString k = "ketones " + esc(ketones);
        parts << (report_summary::ketones_urgent(ketones) ? danger(k + " — above trace") : k);
    }
    text += parts.join(", ");
    if (!r.value("note").trimmed().isEmpty())
        text += " — <i>" + esc(r.value("note")) + "</i>";
    return text;
}

QString water_text(const report_summary::WaterDay& w)
{
    QString text = esc(num::fixed(w.ml, 0)) + " ml in 24 hours";
    if (w.ml_per_kg)
        text += " (" + esc(report_summary::per_kg_text(w)) + ")";
    if (!w.note.trimmed().isEmpty())
        text += " — <i>" + esc(w.note) + "</i>";
    return text;
}

QString lab_text(const storage::Record& r)
{
    QString text = esc(r.value("test")) + " " + esc(r.value("value"));
    if (!r.value("unit").trimmed().isEmpty())
        text += " " + esc(r.value("unit"));
    if (!r.value("note").trimmed().isEmpty())
        text += " — <i>" + esc(r.value("note")) + "</i>";
    return text;
}

// A period shorter than a week, said before anything else.
QString period_warning_block(const Period& period)
{
    const QString warning = report_summary::short_period_warning(period);
    return warning.isEmpty() ? QString() : "<p>" + danger(esc(warning)) + "</p>";
}

QString summary_block(const Period& period, const QList<injections::DayLog>& days,
                      const QList<report_summary::Spot>& spots,
                      const QList<report_summary::CurveLine>& curves,
                      const QList<storage::Record>& ketones,
                      const QList<report_summary::WaterDay>& water,
                      const QList<QPair<QDate, double>>& weights, const QList<storage::Record>& labs,
                      const QList<dose_history::InForce>& dose_changes,
                      const storage::Profile& profile, const injections::Log& log,
                      qsizetype hypo_episodes)
{
    const bool with_year = period.from.year() != period.to.year();
    QList<QPair<QString, QString>> rows;
    rows.append({"Days covered", esc(QStringLiteral("%1 to %2 (%3)")
                                         .arg(nice(period.from), nice(period.to),
                                              num::counted(period.days(), QStringLiteral("day"))))});
    if (!days.isEmpty() && !days.first().entries.isEmpty())
        rows.append({"Injections", esc(injections::tally_text(days))});
    else
        rows.append({"Injections", QStringLiteral("no injection times set in the profile")});
    rows.append({"Spot readings", spot_figures(report_summary::summarise_spots(spots), with_year)});
    rows.append({"Hypo episodes", hypo_episodes == 0
                                      ? QStringLiteral("none noted")
                                      : danger(esc(num::counted(hypo_episodes, "episode") + " noted, listed below"))});
    if (curves.isEmpty()) {
        rows.append({"Curves", QStringLiteral("none")});
    } else {
        QString cell = "<table cellspacing='0'><tr>" + HEAD_TD.arg("Day") + HEAD_TD.arg("Nadir") + HEAD_TD.arg("at")
                       + HEAD_TD.arg("after injection") + HEAD_TD.arg("in range")
                       + "</tr>";
        const qsizetype shown = std::min<qsizetype>(curves.size(), SUMMARY_CURVES);
        for (qsizetype i = curves.size() - shown; i < curves.size(); ++i)
            cell += curve_row(curves.at(i), with_year, profile, log);
        cell += "</table>";
        if (cell.contains("*</td>"))
            cell += "<span style='color:#5d7488;'>* from the set injection time: no injection recorded.</span>";
        if (shown < curves.size())
            cell = esc(QStringLiteral("%1 curves; the newest %2:").arg(curves.size()).arg(shown)) + cell;
        rows.append({QStringLiteral("Curves (%1)").arg(curves.size()), cell});
    }
    if (ketones.isEmpty()) {
        rows.append({"Ketones", QStringLiteral("none above negative")});
    } else {
        QStringList lines;
        for (const storage::Record& r : ketones)
            lines << esc(day_text(dates::parse_iso(r.value("date")).value_or(QDate()), with_year)) + " " + urine_text(r);
        rows.append({"Ketones above negative", lines.join("<br>")});
    }
    if (water.isEmpty()) {
        rows.append({"Water drunk", QStringLiteral("not measured")});
    } else if (const auto range = report_summary::ml_per_kg_range(water)) {
        // Days, not rows: a day saved twice in an older file is one day.
        const QString low = num::fixed(range->first, 0), high = num::fixed(range->second, 0);
        rows.append({"Water drunk", esc(QStringLiteral("%1 ml/kg/day over %2 measured (%3)")
                                            .arg(low == high ? low : low + QStringLiteral("–") + high,
                                                 num::counted(water_day_count(water), QStringLiteral("day")),
                                                 report_summary::water_level_text()))});
    } else {
        rows.append({"Water drunk", esc(QStringLiteral("%1 measured, no weigh-in to give ml/kg")
                                            .arg(num::counted(water_day_count(water), QStringLiteral("day"))))});
    }
    const report_summary::WeightChange w = report_summary::weight_change(weights, period);
    if (!w.start) {
        rows.append({"Weight", QStringLiteral("no weigh-in in the period")});
    } else {
        QString text = num::fixed(w.start->second, 1) + " kg on " + day_text(w.start->first, with_year);
        if (w.end->first != w.start->first) {
            const double change = w.end->second - w.start->second;
            text += " → " + num::fixed(w.end->second, 1) + " kg on " + day_text(w.end->first, with_year)
                    + " (" + (change > 0 ? "+" : change < 0 ? "−" : "±") + num::fixed(std::abs(change), 1) + " kg)";
        }
        rows.append({"Weight", esc(text)});
    }
    if (labs.isEmpty()) {
        rows.append({"Latest lab results", QStringLiteral("none recorded")});
    } else {
        QStringList lines;
        for (const storage::Record& r : labs)
            lines << lab_text(r) + " (" + esc(dates::day_month_year(r.value("date"))) + ")";
        rows.append({"Latest lab results", lines.join("<br>")});
    }
    if (dose_changes.isEmpty()) {
        rows.append({"Dose changes", QStringLiteral("none in the period")});
    } else {
        QStringList lines;
        for (const dose_history::InForce& d : dose_changes)
            lines << esc(day_text(*d.since, with_year) + ": " + dose_history::describe(d));
        rows.append({"Dose changes", lines.join("<br>")});
    }
    return H3.arg("Summary of the period") + table(rows, SUMMARY_TD);
}

QString daily_block(const Period& period)
{
    QList<storage::Record> obs;
    for (const storage::Record& o : storage::load_observations())
        if (period.contains(dates::parse_iso(o.value("date")).value_or(QDate())))
            obs << o;  // newest first
    if (obs.isEmpty())
        return QString();
    const Grouping grouping = report_summary::grouping_for(obs.size(), period);
    QList<QPair<QString, QString>> rows;
    if (grouping == Grouping::Each) {
        for (const storage::Record& o : obs) {
            const QString notes = o.value("notes");
            // In the words the daily check shows them with.
            QStringList answers;
            for (const home::ObsItem& item : home::OBS_ITEMS)
                answers << item.label + ": " + home::answer_words(item.key, o.value(item.key));
            rows.append({esc(dates::day_month_year(o.value("date"))),
                         esc(answers.join(QString::fromUtf8(" · ")))
                             + (notes.isEmpty() ? QString() : ". " + esc(notes))});
        }
    } else {
        // Per week or month, newest first: the days recorded and how many
        // were other than normal for each observation.
        QMap<QDate, QList<storage::Record>> groups;
        for (const storage::Record& o : obs)
            groups[report_summary::group_start(*dates::parse_iso(o.value("date")), grouping)] << o;
        for (auto it = groups.cend(); it != groups.cbegin();) {
            --it;
            QStringList off;
            for (const QString& key : {QStringLiteral("eating"), QStringLiteral("drinking"),
                                      QStringLiteral("weeing"), QStringLiteral("energy")}) {
                const auto n = std::count_if(it->cbegin(), it->cend(), [&](const storage::Record& o) {
                    return !o.value(key).isEmpty() && o.value(key) != QLatin1String("Normal");
                });
                if (n > 0)
                    off << QStringLiteral("%1 %2").arg(key).arg(n);
            }
            rows.append({esc(group_label(it.key(), grouping)),
                         esc(QStringLiteral("%1 day%2 recorded; ").arg(it->size()).arg(it->size() == 1 ? "" : "s")
                             + (off.isEmpty() ? QStringLiteral("all normal") : "not normal: " + off.join(", ")))});
        }
    }
    return H3.arg("Daily records") + grouping_note(grouping, obs.size()) + table(rows);
}

// The log of the period's days, newest first, or per week or month for a
// long period.
QString injections_block(const QList<injections::DayLog>& days, const Period& period)
{
    if (days.isEmpty() || days.first().entries.isEmpty())
        return QString();
    // Nothing recorded in the whole period (the log not kept): one line says
    // so, instead of a page of days each "not recorded".
    const injections::Tally all = injections::tally(days);
    if (all.given + all.part + all.skipped == 0)
        return H3.arg("Injections")
               + MUTED_P.arg(esc(QStringLiteral("No injection was recorded in the period (%1).")
                                     .arg(injections::tally_text(days))));
    const Grouping grouping = report_summary::grouping_for(days.size(), period);
    QList<QPair<QString, QString>> rows;
    if (grouping == Grouping::Each) {
        for (auto d = days.crbegin(); d != days.crend(); ++d) {
            QStringList entries;
            for (const injections::SlotState& e : d->entries)
                entries << injections::report_entry(e);
            rows.append({esc(dates::format(d->day, "ddd d MMM")), esc(entries.join(QString::fromUtf8(" · ")))});
        }
    } else {
        QMap<QDate, QList<injections::DayLog>> groups;
        for (const injections::DayLog& d : days)
            groups[report_summary::group_start(d.day, grouping)] << d;
        for (auto it = groups.cend(); it != groups.cbegin();) {
            --it;
            rows.append({esc(group_label(it.key(), grouping)), esc(injections::tally_text(it.value()))});
        }
    }
    return H3.arg("Injections") + MUTED_P.arg(esc(injections::tally_text(days)) + ", over the period.")
           + grouping_note(grouping, days.size()) + table(rows);
}

// The period's spot checks, newest first, hypo-level ones marked.
QString spot_block(const QList<report_summary::Spot>& spots, const Period& period, const QString& meter)
{
    if (spots.isEmpty())
        return QString();
    QList<storage::Record> rows;
    for (const report_summary::Spot& p : spots)
        rows << p.row;
    const Grouping grouping = report_summary::grouping_for(spots.size(), period);
    QString items;
    if (grouping == Grouping::Each) {
        // Newest first; readings of one date and time in stored order.
        QList<report_summary::Spot> newest = spots;
        std::stable_sort(newest.begin(), newest.end(), [](const auto& x, const auto& y) {
            return x.date != y.date ? x.date > y.date : x.time > y.time;
        });
        for (auto it = newest.cbegin(); it != newest.cend(); ++it) {
            const storage::Record& r = it->row;
            const QString note = r.value("note");
            const QString reading = esc(glucose::_disp(r.value("value"), r.value("unit")) + " "
                                        + glucose::unit_name(r.value("unit")));
            items += "<li>" + esc(dates::day_month_year(r.value("date")) + " " + r.value("time")) + " — "
                     + marked(reading, it->level) + esc(" · " + r.value("context"))
                     + (note.isEmpty() ? QString() : " — <i>" + esc(note) + "</i>") + "</li>";
        }
    } else {
        const QList<report_summary::SpotGroup> groups = report_summary::spot_groups(spots, grouping);
        for (auto it = groups.crbegin(); it != groups.crend(); ++it)
            items += "<li>" + esc(group_label(it->start, grouping)) + ": "
                     + spot_figures(it->summary, period.from.year() != period.to.year()) + "</li>";
    }
    return H3.arg("Spot readings") + MUTED_P.arg(esc(report_summary::measured_with(meter, rows)))
           + grouping_note(grouping, spots.size()) + "<ul>" + items + "</ul>";
}

QString urine_block(const QList<storage::Record>& urine)
{
    if (urine.isEmpty())
        return QString();
    QList<QPair<QString, QString>> rows;
    for (auto it = urine.crbegin(); it != urine.crend(); ++it)
        rows.append({esc(dates::day_month_year(it->value("date"))), urine_text(*it)});
    return H3.arg("Urine glucose and ketones") + table(rows);
}

QString water_block(const QList<report_summary::WaterDay>& water, const Period& period)
{
    if (water.isEmpty())
        return QString();
    const Grouping grouping = report_summary::grouping_for(water.size(), period);
    QList<QPair<QString, QString>> rows;
    if (grouping == Grouping::Each) {
        for (auto it = water.crbegin(); it != water.crend(); ++it)
            rows.append({esc(nice(it->date)), water_text(*it)});
    } else {
        QMap<QDate, QList<report_summary::WaterDay>> groups;
        for (const report_summary::WaterDay& w : water)
            groups[report_summary::group_start(w.date, grouping)] << w;
        for (auto it = groups.cend(); it != groups.cbegin();) {
            --it;
            const auto range = report_summary::ml_per_kg_range(it.value());
            rows.append({esc(group_label(it.key(), grouping)),
                         esc(QStringLiteral("%1 day%2 measured").arg(it->size()).arg(it->size() == 1 ? "" : "s")
                             + (range ? QStringLiteral(", %1–%2 ml/kg/day")
                                            .arg(num::fixed(range->first, 0), num::fixed(range->second, 0))
                                      : QString()))});
        }
    }
    return H3.arg("Water drunk") + grouping_note(grouping, water.size()) + table(rows);
}

QString labs_block(const QList<storage::Record>& labs)
{
    if (labs.isEmpty())
        return QString();
    QList<QPair<QString, QString>> rows;
    for (auto it = labs.crbegin(); it != labs.crend(); ++it)
        rows.append({esc(dates::day_month_year(it->value("date"))), lab_text(*it)});
    return H3.arg("Lab results") + table(rows);
}

// The period's hypo episodes as noted, newest first.
QString hypo_block(const QList<storage::Record>& episodes)
{
    if (episodes.isEmpty())
        return QString();
    QList<QPair<QString, QString>> rows;
    for (auto it = episodes.crbegin(); it != episodes.crend(); ++it)
        rows.append({esc(dates::day_month_year(it->value("date")) + " " + it->value("time")),
                     esc(report_summary::hypo_words(*it))});
    return H3.arg("Hypo episodes") + table(rows);
}

// Other medicines and seasons that ran during the period.
QString care_block(const QList<storage::Record>& medicines, const QList<storage::Record>& seasons)
{
    QString html;
    if (!medicines.isEmpty()) {
        QString items;
        for (const storage::Record& m : medicines)
            items += "<li>" + esc(report_summary::medicine_words(m)) + "</li>";
        html += H3.arg("Other medicines") + "<ul>" + items + "</ul>";
    }
    if (!seasons.isEmpty()) {
        QString items;
        for (const storage::Record& r : seasons)
            items += "<li>" + esc("Season " + report_summary::span_words(r, "still on")) + "</li>";
        html += H3.arg("Seasons") + "<ul>" + items + "</ul>";
    }
    return html;
}

QString others_block(const QList<QStringList>& captions)
{
    if (captions.isEmpty())
        return QString();
    QString html = H3.arg("Other curves of the period");
    html += MUTED_P.arg("Drawn small, on one scale, newest first.");
    for (qsizetype i = 0; i < captions.size(); ++i)
        // A caption is a small heading, so it is kept on the page of its charts.
        html += "<h4 style='color:#5d7488; font-weight:normal;'>"
                + esc(captions.at(i).join(QString::fromUtf8("   |   "))) + "</h4><img src='others"
                + QString::number(i) + "' width='700'>";
    return html;
}

} // namespace

QString esc(const QString& value)
{
    // The report shows at most a few hundred characters of any one text: a
    // hand-edited note a megabyte long would otherwise take minutes to lay out.
    return html::esc(html::shortened(value, MAX_SHOWN));
}

double _fnum(const QString& value)
{
    return num::parse_or(value, 0.0);
}

QList<QPair<QString, double>> weight_points(const QList<QPair<QString, double>>& weights)
{
    QList<QPair<QString, double>> points;
    for (const auto& [d, kg] : weigh_ins::dated(weights))
        points.append({dates::format(d, "d MMM"), kg});
    return points;
}

bool set_weight_chart(WeightChartRenderer& chart)
{
    return set_weight_chart(chart, weigh_ins::dated(storage::load_weights()),
                            storage::load_profile());
}

bool set_weight_chart(WeightChartRenderer& chart, const QList<QPair<QDate, double>>& dated,
                      const storage::Profile& profile)
{
    if (dated.isEmpty())
        return false;
    chart.set_dated(dated, _fnum(profile.value("weight_ideal")));
    return true;
}

QString set_curve_chart(GlucoseCurveRenderer& chart, const QString& curve_date,
                        const QList<storage::Record>& readings)
{
    const QString unit = glucose::unit_of(storage::get_setting_or("glucose_unit", glucose::MMOL));
    const int decimals = glucose::decimals(unit);

    const QDate day = dates::parse_iso(curve_date).value_or(QDate());
    // On one axis from the curve's day: a reading after midnight lies after the evening's.
    const QList<CurvePoint> points = curves::points(readings, day, unit);
    if (points.isEmpty())
        return QString();

    QList<ExerciseBand> bands;
    for (const storage::Record& e : storage::load_exercise(curve_date)) {
        const auto start = times::minutes(e.value("start"));
        const auto end = times::minutes(e.value("end"));
        if (start && end)
            bands.append(curves::walk_minutes(*start, *end, points.first().minute, points.last().minute));
    }
    // Targets are kept in mmol/L; a value that is not a number counts as the default.
    auto target = [&](const QString& key, double fallback) {
        const double mmol = num::parse(storage::get_setting_or(key, QString())).value_or(fallback);
        return glucose::_convert(mmol, glucose::MMOL, unit);
    };
    const double low = target("target_low", 5);
    const double high = target("target_high", 14);
    // The day's marks are its recorded injections where there are any.
    const storage::Profile profile = storage::load_profile();
    const QList<glucose::FeedMark> marks =
        day.isValid() ? curves::day_marks(profile,
                                          *injections::stored_log(profile), day, points)
                      : glucose::feed_marks(profile);
    chart.set_data(points, bands, low, high, low, high, false, decimals, marks);
    return curves::nadir_sentence(points, day, unit, marks);
}

QString page_footer(const QString& name, int page, int pages)
{
    return QStringLiteral("%1 — diabetes report · page %2 of %3").arg(name).arg(page).arg(pages);
}

QString report_file_name(const QString& name, const std::optional<QDate>& today)
{
    return file_names::clean(
        QStringLiteral("%1 vet report %2").arg(name, dates::iso(today.value_or(QDate::currentDate()))),
        QStringLiteral(".pdf"));
}

QString _html(const storage::Profile& profile, const QString& name, bool has_weight, bool has_curve,
              const QString& curve_date, const QString& nadir,
              const storage::ReadingsShown& readings, const std::optional<QDate>& today,
              const QString& time_in_range, const QList<QPair<QDate, double>>* dated_weights,
              const std::optional<PeriodParts>& parts)
{
    const QDate day = today.value_or(present::today());
    const Period period =
        parts ? parts->period : report_summary::period_for(report_summary::Choice::Weeks4, std::nullopt, day);
    const QList<QPair<QDate, double>> weights =
        dated_weights ? *dated_weights : weigh_ins::dated(storage::load_weights());
    const QList<storage::Record> dose_rows = storage::load_dose_history();
    const std::shared_ptr<const injections::Log> log_read = injections::stored_log(profile);
    const injections::Log& log = *log_read;
    const auto [low, high] = glucose::stored_targets();
    const QList<storage::Record> all_readings =
        parts && parts->readings ? *parts->readings : storage::load_readings();
    const QList<report_summary::Spot> spots = report_summary::spots_in(all_readings, period, low, high);
    const QList<report_summary::CurveLine> curves =
        report_summary::curve_lines(all_readings, period, low, high, dose_rows, profile, log);
    const QList<storage::Record> urine = report_summary::rows_in(storage::load_urine_tests(), period);
    const QList<report_summary::WaterDay> water =
        report_summary::water_days(storage::load_water(), weights, period);
    const QList<storage::Record> labs = storage::load_labs();
    // Counted to the moment the report is made: a slot still to come today is not missed.
    const QDateTime now =
        period.to == present::today() ? present::now() : dose_clock::at(period.to, QTime(23, 59, 59));
    const QList<injections::DayLog> days = injections::log_days(profile, log, period.from, period.to, now);
    const QList<storage::Record> hypos = report_summary::rows_in(storage::load_hypos(), period);

    QString html = "<h2 style='color:#16293b;'>" + esc(name) + " — diabetes report</h2>"
                   + MUTED_P.arg("For the vet · " + dates::format(day, "dd MMM yyyy") + " · covering "
                                 + nice(period.from) + " to " + nice(period.to))
                   + period_warning_block(period)
                   + summary_block(period, days, spots, curves,
                                   report_summary::ketones_above_negative(urine, period), water, weights,
                                   report_summary::latest_labs(labs, period),
                                   dose_history::changes_between(dose_rows, period.from, period.to),
                                   profile, log, hypos.size())
                   + about_block(profile, dose_history::in_force(dose_rows, profile, period.to), period.to);
    if (has_curve) {
        const std::optional<QDate> d = dates::parse_iso(curve_date);
        html += curve_block(curve_date, curve_dose(profile, log, curve_date), nadir, time_in_range,
                            d ? dose_history::describe(dose_history::in_force(
                                    dose_rows, profile, injections::curve_injection(profile, log, *d)))
                              : QString(),
                            readings.curve, profile.value("meter"));
    }
    if (parts)
        html += others_block(parts->other_captions);
    if (has_weight) {
        // The chart shows the whole history: its span is said in words.
        const QString span = weights.isEmpty()
                                 ? QString()
                                 : " — " + dates::span(weights.first().first, weights.last().first);
        html += H3.arg("Weight over time" + span) + "<img src='weight' width='700'>";
    }
    html += hypo_block(hypos)
            + care_block(report_summary::spans_in(storage::load_medicines(), period),
                         report_summary::spans_in(storage::load_seasons(), period));
    html += injections_block(days, period) + spot_block(spots, period, profile.value("meter")) + urine_block(urine)
            + water_block(water, period) + labs_block(report_summary::labs_in(labs, period))
            + daily_block(period) + diet_block();
    return html + "<hr><p style='color:#9bb0c4; font-size:9px;'>Created by Quillaby. Readings and "
                  "observations are the owner's own records.</p>";
}

// The charts are 700 px wide and A4 with 14 mm margins leaves a little less
// at 96 dpi, which would cut off the right end of each chart: a chart wider
// than the text is shown scaled down to fit, never clipped.
void fit_images_to_width(QTextDocument& doc)
{
    const qreal room = doc.textWidth() - 2 * doc.documentMargin();
    for (QTextBlock b = doc.begin(); b != doc.end(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            QTextImageFormat image = f.charFormat().toImageFormat();
            if (!image.isValid() || image.width() <= room)
                continue;
            image.setWidth(room);
            QTextCursor cursor(&doc);
            cursor.setPosition(f.position());
            cursor.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

void print_pdf(QTextDocument& doc, const QString& path, const QString& title,
               const std::function<void(QTextDocument&)>& lay_out,
               const std::function<QString(int, int)>& footer)
{
    // The PDF is made in memory and then written in one step, so a file that
    // can't be written is reported and never left half-done.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Portrait);
        writer.setPageMargins(QMarginsF(14, 14, 14, 14), QPageLayout::Millimeter);
        writer.setResolution(96);
        writer.setTitle(title);
        // A footer has a band of its own under the text of every page.
        const qreal band = footer ? FOOTER_BAND : 0;
        doc.setPageSize(QSizeF(writer.width(), writer.height() - band));
        if (lay_out)
            lay_out(doc);
        if (!footer) {
            doc.print(&writer);
        } else {
            // Page by page, as QTextDocument::print does, with the footer
            // written under each.
            QPainter painter(&writer);
            const QSizeF body = doc.pageSize();
            const int pages = doc.pageCount();
            for (int i = 0; i < pages; ++i) {
                if (i > 0)
                    writer.newPage();
                painter.save();
                painter.translate(0, -i * body.height());
                const QRectF view(0, i * body.height(), body.width(), body.height());
                painter.setClipRect(view);
                QAbstractTextDocumentLayout::PaintContext ctx;
                ctx.clip = view;
                ctx.palette.setColor(QPalette::Text, Qt::black);
                doc.documentLayout()->draw(&painter, ctx);
                painter.restore();
                painter.setFont(fonts::chart(8));
                painter.setPen(QColor(0x5d, 0x74, 0x88));
                painter.drawText(QRectF(doc.documentMargin(), body.height(), body.width() - 2 * doc.documentMargin(), band),
                                 Qt::AlignRight | Qt::AlignVCenter, footer(i + 1, pages));
            }
        }
    }
    pdf.close();
    if (pdf.data().isEmpty())
        throw storage::StorageError(path + ": the document could not be laid out.");
    storage::_atomic_write_bytes(path, pdf.data());
}

namespace {

bool is_image_block(const QTextBlock& b)
{
    for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            return true;
    return false;
}

int page_of(const QTextDocument& doc, qreal y)
{
    return int(y / doc.pageSize().height());
}

} // namespace

void keep_headings_with_next(QTextDocument& doc)
{
    if (doc.pageSize().height() <= 0)
        return;
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().headingLevel() == 0 || b.text().trimmed().isEmpty())
            continue;
        // What the heading keeps with: the block after it, and when that and
        // at most two more are lines leading into a chart (the curve's nadir,
        // time-in-range and dose lines), the chart too.
        QTextBlock last = b.next();
        if (!last.isValid())
            continue;
        QTextBlock lead = last;
        for (int lines = 0; lines < 3 && lead.isValid() && !is_image_block(lead); ++lines)
            lead = lead.next();
        if (lead.isValid() && is_image_block(lead))
            last = lead;
        const QRectF head = layout->blockBoundingRect(b);
        const QRectF tail = layout->blockBoundingRect(last);
        const int first_page = page_of(doc, head.top());
        // A line that reaches into the page's bottom margin is printed on
        // the next page.
        if (page_of(doc, tail.bottom() + doc.documentMargin()) == first_page)
            continue;
        // Only when the whole group fits on a page of its own: a group
        // taller than a page would leave a blank page behind.
        if (tail.bottom() - head.top() > doc.pageSize().height())
            continue;
        QTextBlockFormat format = b.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(b).setBlockFormat(format);
        // Laid out afresh from here on: the layout's own update after a
        // change of format can leave the blocks after a moved picture with no
        // height, and they would be lost from the printed pages.
        doc.markContentsDirty(b.position(), doc.characterCount() - b.position());
    }
}

namespace {

// A chart rendered at the given size, on white, with the screen's text
// resolution, as the chart on screen has it.
QImage render_offscreen(const ChartRenderer& chart, const QSize& size)
{
    const QImage drawn = chart.image(size);
    // Opaque, so the PDF holds one plain image and no transparency mask.
    QImage image(drawn.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, drawn);
    painter.end();
    return image;
}

} // namespace

void images_on_own_lines(QTextDocument& doc)
{
    QList<int> starts;
    for (QTextBlock b = doc.begin(); b != doc.end(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().isImageFormat() && f.position() > b.position())
                starts.prepend(f.position());
        }
    }
    for (int at : starts) {
        QTextCursor cursor(&doc);
        cursor.setPosition(at);
        cursor.insertBlock(QTextBlockFormat());
    }
}

std::optional<QImage> weight_image()
{
    return weight_image(weigh_ins::dated(storage::load_weights()), storage::load_profile());
}

std::optional<QImage> weight_image(const QList<QPair<QDate, double>>& dated,
                                   const storage::Profile& profile)
{
    WeightChartRenderer chart;
    if (!set_weight_chart(chart, dated, profile))
        return std::nullopt;
    return render_offscreen(chart, QSize(700, 230));
}

QPair<std::optional<QImage>, QString> curve_image(const QString& curve_date,
                                                  const QList<storage::Record>& readings,
                                                  QString* time_in_range)
{
    GlucoseCurveRenderer chart;
    const QString nadir = set_curve_chart(chart, curve_date, readings);
    if (nadir.isEmpty())
        return {std::nullopt, QString()};
    if (time_in_range)
        *time_in_range = glucose::range_line(chart.points(), chart.low(), chart.high(),
                                             glucose::stored_unit());
    return {render_offscreen(chart, QSize(700, 300)), nadir};
}

QList<QPair<QImage, QStringList>> other_curve_images(const Period& period, const QString& chosen,
                                                     const QList<storage::Record>& readings)
{
    QMap<QString, QList<storage::Record>> by_curve;
    for (const storage::Record& r : readings) {
        const QString c = r.value("curve");
        if (!c.isEmpty() && c != chosen && period.contains(dates::parse_iso(c).value_or(QDate())))
            by_curve[c] << r;
    }
    // Newest first, at most OTHERS_MAX, each with a plottable reading.
    std::vector<std::unique_ptr<GlucoseCurveRenderer>> charts;
    QStringList captions;
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (auto it = by_curve.cend(); it != by_curve.cbegin() && int(charts.size()) < OTHERS_MAX;) {
        --it;
        auto chart = std::make_unique<GlucoseCurveRenderer>();
        const QString nadir = set_curve_chart(*chart, it.key(), it.value());
        if (nadir.isEmpty())
            continue;
        for (const CurvePoint& p : chart->points()) {
            lo = std::min(lo, p.value);
            hi = std::max(hi, p.value);
        }
        lo = std::min(lo, chart->low());
        hi = std::max(hi, chart->high());
        // Briefly: the caption begins with the curve's day.
        const CurvePoint low = chart->points().at(chart->nadir_index());
        const QDate day = dates::parse_iso(it.key()).value_or(QDate());
        captions << dates::day_month_year(it.key()) + " · nadir " + chart_scale::chart_number(low.value, chart->decimals())
                        + " " + glucose::stored_unit() + " "
                        + curves::nadir_when(day, low.minute,
                                             curves::injection_of(chart->marks(), chart->points().first().minute), true);
        charts.push_back(std::move(chart));
    }
    QList<QPair<QImage, QStringList>> images;
    const QSize each(345, 200);
    for (size_t i = 0; i < charts.size(); i += OTHERS_PER_IMAGE) {
        QImage image(700, each.height(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStringList caption;
        for (size_t j = i; j < std::min(charts.size(), i + OTHERS_PER_IMAGE); ++j) {
            GlucoseCurveRenderer& c = *charts[j];
            // One vertical scale for every small chart, so their heights compare.
            const QList<CurvePoint> points = c.points();
            const QList<ExerciseBand> bands = c.bands();
            const QList<glucose::FeedMark> marks = c.marks();
            c.set_data(points, bands, c.low(), c.high(), lo, hi, false, c.decimals(), marks);
            painter.drawImage(int(j - i) * (each.width() + 10), 0, render_offscreen(c, each));
            caption << captions.at(qsizetype(j));
        }
        painter.end();
        images.append({image, caption});
    }
    return images;
}

void write_pdf(const QString& path, const QString& curve_date, const std::optional<Period>& period_given)
{
    const storage::Profile profile = storage::load_profile();
    const QString name = chart_image::dog_name(profile);
    const Period period =
        period_given.value_or(report_summary::period_for(report_summary::Choice::Weeks4, std::nullopt, present::today()));
    // Each file is read once for the whole report: the weigh-ins the chart
    // shows are the ones its heading names the span of.
    const QList<QPair<QDate, double>> dated = weigh_ins::dated(storage::load_weights());
    const std::optional<QImage> weight = weight_image(dated, profile);
    const storage::ReadingsShown readings = storage::readings_shown(curve_date, SPOT_COUNT);
    std::optional<QImage> curve;
    QString nadir, time_in_range;
    if (!curve_date.isEmpty())
        std::tie(curve, nadir) = curve_image(curve_date, readings.curve, &time_in_range);

    QTextDocument doc;
    doc.setDefaultFont(fonts::chart(10));
    if (weight)
        doc.addResource(QTextDocument::ImageResource, QUrl("weight"), *weight);
    if (curve)
        doc.addResource(QTextDocument::ImageResource, QUrl("curve"), *curve);
    // Every reading is read once, for the small curves and the period's figures.
    PeriodParts parts{period, {}, storage::load_readings()};
    const auto others = other_curve_images(period, curve ? curve_date : QString(), *parts.readings);
    for (qsizetype i = 0; i < others.size(); ++i) {
        doc.addResource(QTextDocument::ImageResource, QUrl("others" + QString::number(i)), others.at(i).first);
        parts.other_captions << others.at(i).second;
    }
    doc.setHtml(_html(profile, name, weight.has_value(), curve.has_value(), curve_date, nadir, readings,
                      std::nullopt, time_in_range, &dated, parts));
    images_on_own_lines(doc);
    print_pdf(
        doc, path, name + " — diabetes report",
        [](QTextDocument& d) {
            fit_images_to_width(d);
            keep_headings_with_next(d);
        },
        [&](int page, int pages) { return page_footer(name, page, pages); });
}

} // namespace reports
