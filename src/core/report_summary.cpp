// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/report_summary.h"

#include "core/curves.h"
#include "core/dates.h"
#include "core/glucose.h"
#include "core/numbers.h"
#include "core/palette.h"
#include "core/times.h"

#include <QMap>
#include <algorithm>

namespace report_summary {

// Turns stored rows into the figures and phrases of a report: the period itself, spot checks,
// curves, ketones, water, weights, lab results and dated spans. The functions keep no state
// between calls; they take lists and hand back new ones, so the caller decides what is read and in
// which order. Fields are stored as text and parsed on the way in, and a row whose needed date or
// number can't be read is mostly left out rather than reported. Glucose is put into mmol/L before
// it is compared with the targets. Sorting is stable, so rows that tie keep their stored order.
Period period_for(Choice choice, const std::optional<QDate>& last_visit, const QDate& today)
{
    switch (choice) {
    case Choice::Weeks2:
        // Today counts as one of the days, so going back 13 gives 14 days, 83 gives 84 and 27
        // gives 28.
        return {today.addDays(-13), today};
    case Choice::Weeks12:
        return {today.addDays(-83), today};
    case Choice::SinceLastVisit:
        // A visit that is absent, invalid or after today leaves the switch and gets the four weeks
        // below. A visit today gives a period of that one day.
        if (last_visit && last_visit->isValid() && *last_visit <= today)
            return {*last_visit, today};
        break;
    case Choice::Weeks4:
        break;
    }
    return {today.addDays(-27), today};
}

QString measured_with(const QString& meter, const QList<storage::Record>& readings)
{
    bool typed = false, imported = false;
    // A reading counts as imported only when its note is exactly "sensor"; with any other note, or
    // none, it counts as typed in. With no readings at all the sentence is left empty.
    for (const storage::Record& r : readings)
        (r.value(storage::field::NOTE) == QLatin1String("sensor") ? imported : typed) = true;
    QStringList parts;
    if (typed)
        parts << (meter.trimmed().isEmpty() ? QStringLiteral("a meter not named in the profile") : meter.trimmed());
    if (imported)
        parts << QStringLiteral("a sensor (imported readings)");
    return parts.isEmpty() ? QString() : QStringLiteral("Measured with: ") + parts.join(QStringLiteral(" and ")) + '.';
}

QString level_words(Level level)
{
    switch (level) {
    case Level::Hypo:
        return QStringLiteral("hypo");
    case Level::Low:
        return QStringLiteral("below target");
    // The remaining levels have no wording, so a caller gets an empty string for them.
    default:
        return {};
    }
}

QString level_colour(Level level)
{
    switch (level) {
    case Level::Hypo:
        return palette::DANGER;
    case Level::Low:
        return palette::AMBER_TEXT;
    default:
        return {};
    }
}

namespace {

std::optional<double> mmol_of(const storage::Record& r)
{
    const std::optional<double> v = num::parse(r.value(QStringLiteral("value")));
    if (!v)
        return std::nullopt;
    return glucose::_convert(*v, r.value(QStringLiteral("unit")), glucose::MMOL);
}

template <typename T, typename DateOf>
void sort_by_date(QList<T>& rows, DateOf date_of)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const T& a, const T& b) { return date_of(a) < date_of(b); });
}

// A date that can't be read becomes an invalid QDate, which callers have to screen out with
// isValid() or the period.
QDate date_of_row(const storage::Record& r)
{
    return dates::parse_iso(r.value(storage::field::DATE)).value_or(QDate());
}

} // namespace

QList<Spot> spots_in(const QList<storage::Record>& readings, const Period& period, double low_mmol,
                     double high_mmol)
{
    QList<Spot> out;
    for (const storage::Record& r : readings) {
        // A reading that names a curve belongs to curve_lines; only those without one are spot
        // checks.
        if (!r.value(QStringLiteral("curve")).isEmpty())
            continue;
        const QDate d = date_of_row(r);
        if (!period.contains(d))
            continue;  // years of readings lie outside a period of weeks
        const std::optional<double> mmol = mmol_of(r);
        if (!mmol)
            continue;
        out << Spot{d, r.value(storage::field::TIME), *mmol, level_of(*mmol, low_mmol, high_mmol), r};
    }
    // Times are compared as text, which is clock order as long as hours have two digits: "08:30"
    // sorts before "10:00".
    std::stable_sort(out.begin(), out.end(), [](const Spot& a, const Spot& b) {
        return a.date != b.date ? a.date < b.date : a.time < b.time;
    });
    return out;
}

// With no spots the count is 0 and the lowest and highest stay empty, so a caller must check them
// before use.
SpotSummary summarise_spots(const QList<Spot>& spots)
{
    SpotSummary s;
    for (const Spot& p : spots) {
        ++s.count;
        // The strict comparison keeps the first of equal values, which in a list from spots_in is
        // the earliest.
        if (!s.lowest || p.mmol < s.lowest->mmol)
            s.lowest = p;
        if (!s.highest || p.mmol > s.highest->mmol)
            s.highest = p;
        // A hypo is counted here and again in hypo, so the two must not be added together: one
        // hypo and one low give below_low 2 and hypo 1.
        s.below_low += p.level == Level::Hypo || p.level == Level::Low;
        s.hypo += p.level == Level::Hypo;
        s.above_high += p.level == Level::High;
    }
    return s;
}

Grouping grouping_for(qsizetype lines, const Period& period)
{
    if (lines <= LIST_LIMIT)
        return Grouping::Each;
    // Adding 6 before dividing rounds up to whole weeks: 84 days give 12, 85 give 13.
    return (period.days() + 6) / 7 <= LIST_LIMIT ? Grouping::Week : Grouping::Month;
}

QDate group_start(const QDate& d, Grouping grouping)
{
    switch (grouping) {
    case Grouping::Week:
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so this goes back to the week's
        // Monday: a Wednesday (3) moves by 1 - 3 = -2 days. The result may fall before the
        // period's first day.
        return d.addDays(1 - d.dayOfWeek());
    case Grouping::Month:
        return QDate(d.year(), d.month(), 1);
    case Grouping::Each:
        break;
    }
    return d;
}

QList<SpotGroup> spot_groups(const QList<Spot>& spots, Grouping grouping)
{
    // The map's key order puts the groups oldest first, and a week or month without spots gets no
    // group. Under Each the key is the day itself, so two spots of one day share a group.
    QMap<QDate, QList<Spot>> groups;
    for (const Spot& p : spots)
        groups[group_start(p.date, grouping)] << p;
    QList<SpotGroup> out;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        out << SpotGroup{it.key(), summarise_spots(it.value())};
    return out;
}

// Works in two passes: the first gathers each curve's points under its day and keeps the running
// nadir and counts, the second makes one line per curve. A curve without a single usable point
// gets no line.
QList<CurveLine> curve_lines(const QList<storage::Record>& readings, const Period& period,
                             double low_mmol, double high_mmol,
                             const QList<storage::Record>& dose_rows,
                             const storage::Profile& profile, const injections::Log& log)
{
    struct Points {
        QList<tir::Sample> samples;
        CurvePoint nadir;
        double nadir_minute = 0;
        int below = 0, above = 0;
    };
    QMap<QDate, Points> curves_of;
    for (const storage::Record& r : readings) {
        const std::optional<QDate> d = dates::parse_iso(r.value(QStringLiteral("curve")));
        if (!d || !period.contains(*d))
            continue;
        const std::optional<CurvePoint> point = glucose::curve_point(r, glucose::MMOL);
        // A reading after midnight lies after the evening's, on the curve's axis.
        const std::optional<double> minute = curves::minute_of(r, *d);
        // This check must stay ahead of curves_of[*d], which creates the entry: a curve with an
        // empty sample list would leave the second pass no first or last point to read.
        if (!point || !minute)
            continue;
        Points& p = curves_of[*d];
        // The first point always becomes the nadir, which is why the sample is appended only
        // further down. Of equal values the earlier minute wins: 4.0 at minute 600 gives way to
        // 4.0 at minute 480, whatever the stored order.
        if (p.samples.isEmpty() || point->value < p.nadir.value
            || (point->value == p.nadir.value && *minute < p.nadir_minute)) {
            p.nadir = *point;
            p.nadir_minute = *minute;
        }
        // beyond is negative for a reading under the sensor's range, positive for one over it and
        // 0 within it; the sample's last field marks the ones within.
        p.below += point->beyond < 0;
        p.above += point->beyond > 0;
        p.samples << tir::Sample{*minute, point->value, point->beyond == 0};
    }
    QList<CurveLine> out;
    for (auto it = curves_of.cbegin(); it != curves_of.cend(); ++it) {
        // The samples are in stored order, not by time, so the first and last are searched for
        // rather than taken from the ends.
        const auto [first, last] = std::minmax_element(
            it->samples.cbegin(), it->samples.cend(),
            [](const tir::Sample& a, const tir::Sample& b) { return a.minute < b.minute; });
        // The dose is looked up for the curve's own injection, so a curve is shown with the dose
        // that was in force for it.
        out << CurveLine{it.key(), it->nadir.value, it->nadir.time, it->nadir.beyond, it->below,
                         it->above, first->minute, it->nadir_minute, last->minute,
                         tir::time_in_range(it->samples, low_mmol, high_mmol),
                         dose_history::in_force(dose_rows, profile,
                                                injections::curve_injection(profile, log, it.key()))};
    }
    return out;
}

QString beyond_sensor_text(int below, int above)
{
    QStringList parts;
    if (below > 0)
        parts << num::counted(below, QStringLiteral("reading")) + QStringLiteral(" below the sensor's range (LO)");
    // After a part about low readings the second can say "above it"; on its own it has to name the
    // sensor's range. With both counts 0 the text is empty.
    if (above > 0)
        parts << (below > 0 ? num::whole(above) + QStringLiteral(" above it (HI)")
                            : num::counted(above, QStringLiteral("reading"))
                                  + QStringLiteral(" above the sensor's range (HI)"));
    return parts.join(QStringLiteral(", "));
}

int ketone_rank(const QString& result)
{
    // The position in the list is the rank, from 0 for negative to 4 for large, so the order
    // carries meaning. A word not in the list gives -1.
    static const QStringList order = {"negative", "trace", "small", "moderate", "large"};
    return int(order.indexOf(result.trimmed().toLower()));
}

bool ketones_urgent(const QString& result)
{
    // True from "small" upwards. An unknown word ranks -1 and so isn't urgent.
    return ketone_rank(result) > ketone_rank(QStringLiteral("trace"));
}

bool ketones_found(const QString& result)
{
    // Here an unknown word does count, as its rank of -1 isn't 0: a result typed as "present" is
    // found but not urgent. Only a blank or "negative" is left out.
    return !result.trimmed().isEmpty() && ketone_rank(result) != 0;
}

QList<storage::Record> ketones_above_negative(const QList<storage::Record>& urine,
                                              const Period& period)
{
    QList<storage::Record> out;
    for (const storage::Record& r : rows_in(urine, period))
        if (ketones_found(r.value(QStringLiteral("ketones"))))
            out << r;
    return out;
}

// Needs `dated` in date order, since it searches by halves. Weigh-ins without a weight above zero
// are passed over, so a caller may divide by the result; when none is left, nothing is returned.
std::optional<QPair<QDate, double>> nearest_weigh_in(const QList<QPair<QDate, double>>& dated,
                                                     const QDate& day)
{
    // `dated` is in date order: the nearest is found beside the day's place
    // rather than by looking at every weigh-in of the years.
    const auto at = std::lower_bound(dated.cbegin(), dated.cend(), day,
                                     [](const QPair<QDate, double>& w, const QDate& d) { return w.first < d; });
    // The nearest on or after the day with a weight, and the nearest before it
    // (the first stored of its date, as a look over every weigh-in finds).
    auto after = at;
    // The search starts at the first weigh-in on or after the day, so one of the day itself is
    // found here at distance 0 and beats any earlier one.
    while (after != dated.cend() && !(after->second > 0))
        ++after;
    auto before = dated.cend();
    // Stepping back before looking keeps dated.cend() from being read when the day lies after
    // every weigh-in.
    for (auto it = at; it != dated.cbegin();) {
        --it;
        if (it->second > 0) {
            before = it;
            break;
        }
    }
    if (before != dated.cend()) {
        // The first of its date with a weight.
        const QDate on = before->first;
        before = std::lower_bound(dated.cbegin(), before, on,
                                  [](const QPair<QDate, double>& w, const QDate& d) { return w.first < d; });
        // Sure to stop, as the entry found by walking back has a weight and lies at or after this
        // point.
        while (!(before->second > 0))
            ++before;
    }
    if (before == dated.cend() && after == dated.cend())
        return std::nullopt;
    if (after == dated.cend())
        return *before;
    if (before == dated.cend())
        return *after;
    // Of two as near, the earlier.
    return before->first.daysTo(day) <= day.daysTo(after->first) ? *before : *after;
}

std::optional<double> nearest_weight(const QList<QPair<QDate, double>>& dated, const QDate& day)
{
    if (const auto w = nearest_weigh_in(dated, day))
        return w->second;
    return std::nullopt;
}

std::optional<WaterDay> water_day(const storage::Record& row, const QList<QPair<QDate, double>>& dated)
{
    const QDate d = date_of_row(row);
    const std::optional<double> ml = num::parse(row.value(QStringLiteral("ml")));
    if (!d.isValid() || !ml)
        return std::nullopt;
    WaterDay day{d, *ml, std::nullopt, row.value(storage::field::NOTE), QDate()};
    if (const auto w = nearest_weigh_in(dated, d)) {
        // The weight is above zero by nearest_weigh_in's rule: 1200 ml at 24 kg gives 50. Without
        // a weigh-in the day is still kept, with no figure per kilogram.
        day.ml_per_kg = *ml / w->second;
        day.weighed = w->first;
    }
    return day;
}

QList<WaterDay> water_days(const QList<storage::Record>& water,
                           const QList<QPair<QDate, double>>& dated,
                           const std::optional<Period>& period)
{
    QList<WaterDay> out;
    for (const storage::Record& r : water) {
        // Without a period every row is considered, and water_day still turns away those without a
        // date or amount.
        if (period && !period->contains(date_of_row(r)))
            continue;
        if (const std::optional<WaterDay> day = water_day(r, dated))
            out << *day;
    }
    sort_by_date(out, [](const WaterDay& w) { return w.date; });
    return out;
}

std::optional<storage::Record> water_of_day(const QList<storage::Record>& water, const QString& date_iso)
{
    for (const storage::Record& r : water)
        if (r.value(storage::field::DATE).trimmed() == date_iso)
            return r;
    return std::nullopt;
}

storage::Record water_added(const storage::Record& stored, const storage::Record& more)
{
    const std::optional<double> a = num::parse(stored.value(QStringLiteral("ml")));
    const std::optional<double> b = num::parse(more.value(QStringLiteral("ml")));
    // With either amount unreadable there is no sum to make, and the new row is returned alone,
    // without the stored one's note.
    if (!a || !b)
        return more;
    // Starting from the stored row keeps its other fields; only the amount and the note are
    // replaced. 300 and 250 give 550, and two notes are joined with a semicolon.
    storage::Record sum = stored;
    sum.insert(QStringLiteral("ml"), num::fixed(*a + *b, 0));
    QStringList notes;
    for (const storage::Record* r : {&stored, &more})
        if (const QString n = r->value(storage::field::NOTE).trimmed(); !n.isEmpty())
            notes << n;
    sum.insert(storage::field::NOTE, notes.join(QStringLiteral("; ")));
    return sum;
}

std::optional<QPair<double, double>> ml_per_kg_range(const QList<WaterDay>& days)
{
    std::optional<QPair<double, double>> range;
    for (const WaterDay& d : days) {
        if (!d.ml_per_kg)
            continue;
        // The first day with a figure sets both ends, so a single day gives a range of equal
        // values. Days without a figure are passed over, and if all are, nothing is returned.
        if (!range)
            range = {*d.ml_per_kg, *d.ml_per_kg};
        range->first = std::min(range->first, *d.ml_per_kg);
        range->second = std::max(range->second, *d.ml_per_kg);
    }
    return range;
}

WeightChange weight_change(const QList<QPair<QDate, double>>& dated, const Period& period)
{
    WeightChange c;
    for (const auto& w : dated) {
        if (!period.contains(w.first))
            continue;
        // The list must be in date order: the first weigh-in in the period is kept as the start,
        // while the end is overwritten by each later one. A single weigh-in is both start and end.
        if (!c.start)
            c.start = w;
        c.end = w;
    }
    return c;
}

QList<storage::Record> rows_in(const QList<storage::Record>& rows, const Period& period)
{
    QList<storage::Record> out;
    for (const storage::Record& r : rows)
        if (period.contains(date_of_row(r)))
            out << r;
    sort_by_date(out, date_of_row);
    return out;
}

QList<storage::Record> labs_in(const QList<storage::Record>& labs, const Period& period)
{
    return rows_in(labs, period);
}

QList<storage::Record> latest_labs(const QList<storage::Record>& labs, const Period& period)
{
    QMap<QString, storage::Record> newest;
    for (const storage::Record& r : labs) {
        const QDate d = date_of_row(r);
        // Only the end of the period limits this, so a test last done before the period still
        // shows its latest result.
        if (!d.isValid() || d > period.to)
            continue;
        // Trimmed and in lower case, so that "ALT" and " alt " are one test; the row itself keeps
        // its own spelling.
        const QString test = r.value(QStringLiteral("test")).trimmed().toLower();
        const auto it = newest.constFind(test);
        // On equal dates the row stored later replaces the earlier one.
        if (it == newest.cend() || date_of_row(*it) <= d)
            newest.insert(test, r);
    }
    QList<storage::Record> out = newest.values();
    // The map hands the rows over by test name, and the stable sort keeps that order among results
    // of one date.
    std::stable_sort(out.begin(), out.end(), [](const storage::Record& a, const storage::Record& b) {
        return date_of_row(a) > date_of_row(b);
    });
    return out;
}

QList<storage::Record> spans_in(const QList<storage::Record>& rows, const Period& period)
{
    // The parsed start is kept beside its row for the sort below, so each is read only once.
    QList<QPair<QDate, storage::Record>> kept;
    for (const storage::Record& r : rows) {
        const std::optional<QDate> from = dates::parse_iso(r.value(QStringLiteral("from")).trimmed());
        // A span stays when it overlaps the period at all. For 1 to 28 March, one from 20 February
        // to 1 March is kept, while one ending on 28 February is dropped.
        if (!from || *from > period.to)
            continue;
        // An end that is blank or can't be read leaves the span open, so it reaches into any
        // period that doesn't end before its start.
        const std::optional<QDate> to = dates::parse_iso(r.value(QStringLiteral("to")).trimmed());
        if (to && *to < period.from)
            continue;
        kept.append({*from, r});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<storage::Record> out;
    for (const auto& [from, r] : kept)
        out << r;
    return out;
}

QString hypo_words(const storage::Record& episode)
{
    QStringList parts;
    // The pairs fix the order of the parts, whatever the order of the record's fields; blank ones
    // are left out along with their word.
    for (const auto& [key, word] : {std::pair{"signs", "signs"}, std::pair{"given", "given"}, std::pair{"after", "after"}})
        if (const QString text = episode.value(QLatin1String(key)).trimmed(); !text.isEmpty())
            parts << QLatin1String(word) + QStringLiteral(": ") + text;
    return parts.join(QStringLiteral("; "));
}

QString span_words(const storage::Record& row, const QString& ongoing)
{
    const QString to = row.value(QStringLiteral("to")).trimmed();
    // Only a blank `to` brings in the `ongoing` words, which the caller supplies to suit the kind
    // of row.
    return QStringLiteral("from ") + dates::day_month_year(row.value(QStringLiteral("from")).trimmed())
           + (to.isEmpty() ? QStringLiteral(", ") + ongoing : QStringLiteral(" to ") + dates::day_month_year(to));
}

QString medicine_words(const storage::Record& medicine)
{
    const QString dose = medicine.value(QStringLiteral("dose")).trimmed();
    // The dose brings its own leading space, so a medicine without one leaves no gap before the
    // comma.
    return medicine.value(QStringLiteral("name")).trimmed() + (dose.isEmpty() ? QString() : QLatin1Char(' ') + dose)
           + QStringLiteral(", ") + span_words(medicine, QStringLiteral("still given"));
}

bool entire_bitch(const storage::Profile& profile)
{
    // Both words must match exactly. Anything but "Yes" under neutered, a blank included, counts
    // as entire, whereas a blank sex doesn't count as female.
    return profile.value(QStringLiteral("sex")) == QLatin1String("Female")
           && profile.value(QStringLiteral("neutered")) != QLatin1String("Yes");
}

} // namespace report_summary
