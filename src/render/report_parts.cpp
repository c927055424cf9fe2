// SPDX-License-Identifier: GPL-3.0-or-later
// The vet report's small pieces of HTML: the words for a value, a day, a
// level, and the blocks about the dog, the chosen curve and the diet.
#include "render/report_parts.h"

#include "content/report_texts.h"
#include "content/water_texts.h"
#include "core/dates.h"
#include "core/dose_history.h"
#include "core/glucose.h"
#include "core/injections.h"
#include "core/insulin.h"
#include "core/insulin_setup.h"
#include "core/curves.h"
#include "core/numbers.h"
#include "core/palette.h"
#include "render/report.h"

#include <algorithm>
#include <limits>

namespace reports::part {

namespace {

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

} // namespace

QString about_block(const Content& c)
{
    const storage::Profile& p = c.profile;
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
        {"Dose", dose_text(c.dose_at_end, c.period.to)},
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

namespace {

QString true_fat_cell(const storage::Record& c)
{
    const double fat = _fnum(c.value("fat"));
    const double moist = _fnum(c.value("moist"));
    if (fat == 0)
        return QString();
    const double true_fat = moist > 0 && moist < 100 ? fat / (100 - moist) * 100 : fat;
    return num::fixed(true_fat, 1) + "% true fat";
}

} // namespace

QString diet_block(const storage::SavedDiet& diet)
{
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


namespace {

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
} // namespace

QString curve_block(const Content& c, const QString& nadir, const QString& time_in_range)
{
    const QString& curve_date = c.chosen.date;
    const QList<storage::Record>& readings = c.chosen.readings;
    const QString dose = curve_dose(c.profile, *c.log, curve_date);
    const std::optional<QDate> chosen_day = dates::parse_iso(curve_date);
    const QString dose_in_force =
        chosen_day ? dose_history::describe(dose_history::in_force(
                         c.dose_rows, c.profile, injections::curve_injection(c.profile, *c.log, *chosen_day)))
                   : QString();
    // A curve that runs on past midnight says into which day.
    const QDate curve_day = dates::parse_iso(curve_date).value_or(QDate());
    QDate last_day = curve_day;
    for (const storage::Record& r : readings)
        if (const std::optional<QDate> d = dates::parse_iso(r.value(field::DATE)); d && last_day.isValid() && *d > last_day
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
        const QString note = r.value(field::NOTE);
        if (note.isEmpty() || note == QLatin1String("sensor"))
            continue;
        const QString taken = r.value(field::DATE);
        const QString when = (taken.isEmpty() || taken == curve_date ? QString() : dates::day_month(taken) + " ")
                             + r.value(field::TIME);
        notes.append({curves::minute_of(r, day).value_or(std::numeric_limits<double>::max()), when + " " + note});
    }
    std::sort(notes.begin(), notes.end());
    if (!notes.isEmpty()) {
        QStringList parts;
        for (const auto& [minute, text] : notes)
            parts << esc(text);
        html += MUTED_P.arg("Notes on the day: " + parts.join("; ") + ".");
    }
    if (const QString with = report_summary::measured_with(c.profile.value("meter"), readings); !with.isEmpty())
        html += MUTED_P.arg(esc(with));
    return html;
}


// A glucose value held in mmol/L, in the display unit with its unit.
QString glucose_text(double mmol, const QString& unit)
{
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

QString table(const QList<QPair<QString, QString>>& rows, const QString& label_td)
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


QString urine_text(const storage::Record& r)
{
    const QString ketones = r.value("ketones").trimmed();
    QString text = esc(r.value(field::TIME).trimmed().isEmpty() ? QString() : r.value(field::TIME) + " ");
    QStringList parts;
    if (!r.value("glucose").trimmed().isEmpty())
        parts << "glucose " + esc(r.value("glucose"));
    if (!ketones.isEmpty()) {
        const QString k = "ketones " + esc(ketones);
        parts << (report_summary::ketones_urgent(ketones) ? danger(k + " — above trace") : k);
    }
    text += parts.join(", ");
    if (!r.value(field::NOTE).trimmed().isEmpty())
        text += " — <i>" + esc(r.value(field::NOTE)) + "</i>";
    return text;
}

QString water_text(const report_summary::WaterDay& w)
{
    QString text = esc(num::fixed(w.ml, 0)) + " ml in 24 hours";
    if (w.ml_per_kg)
        text += " (" + esc(water_texts::per_kg_text(w)) + ")";
    if (!w.note.trimmed().isEmpty())
        text += " — <i>" + esc(w.note) + "</i>";
    return text;
}

QString lab_text(const storage::Record& r)
{
    QString text = esc(r.value("test")) + " " + esc(r.value("value"));
    if (!r.value("unit").trimmed().isEmpty())
        text += " " + esc(r.value("unit"));
    if (!r.value(field::NOTE).trimmed().isEmpty())
        text += " — <i>" + esc(r.value(field::NOTE)) + "</i>";
    return text;
}

// A period shorter than a week, said before anything else.
QString period_warning_block(const Period& period)
{
    const QString warning = report_texts::short_period_warning(period);
    return warning.isEmpty() ? QString() : "<p>" + danger(esc(warning)) + "</p>";
}

} // namespace reports::part
