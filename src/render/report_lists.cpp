// SPDX-License-Identifier: GPL-3.0-or-later
// The vet report's lists of its period: daily records, injections, spot
// readings, urine tests, water, lab results, hypo episodes, other medicines,
// seasons and the captions of the other curves; each line by line, or
// summed up per week or month when long.
#include "render/report_parts.h"

#include "core/daily_check.h"
#include "core/dates.h"
#include "core/glucose.h"
#include "core/injections.h"
#include "core/numbers.h"
#include "render/report.h"

#include <QMap>
#include <algorithm>

namespace reports::part {

// Turns the period's records into HTML, one block per kind, and returns empty text when there is
// nothing to list so that the heading goes too. The blocks that can grow long ask grouping_for,
// with their number of entries and the period, whether to print each entry or sum up per week or
// month. Sums are collected in date order under the group's first day and printed backwards,
// newest first. The table and list markup adds no escaping, so stored text must pass through esc
// exactly once before it is joined to tags.
QString daily_block(const QList<storage::Record>& obs, const Period& period)
{
    if (obs.isEmpty())
        return QString();
    // Counts records, not calendar days. The same count goes to grouping_note below, which stays
    // empty when each record has its own line.
    const Grouping grouping = report_summary::grouping_for(obs.size(), period);
    QList<QPair<QString, QString>> rows;
    if (grouping == Grouping::Each) {
        // Rows keep the order in which obs arrives; nothing is sorted or reversed here, unlike in
        // the grouped branch, where the map orders by date.
        for (const storage::Record& o : obs) {
            const QString notes = o.value("notes");
            // In the words the daily check shows them with.
            QStringList answers;
            for (const home::ObsItem& item : home::OBS_ITEMS)
                answers << item.label + ": " + home::answer_words(item.key, o.value(item.key));
            // The answers are joined first and escaped as one text. Notes are escaped separately
            // and bring their own ". ", so a day without notes ends after the last answer.
            rows.append({esc(dates::day_month_year(o.value(field::DATE))),
                         esc(answers.join(QString::fromUtf8(" · ")))
                             + (notes.isEmpty() ? QString() : ". " + esc(notes))});
        }
    } else {
        // Per week or month, newest first: the days recorded and how many
        // were other than normal for each observation.
        QMap<QDate, QList<storage::Record>> groups;
        for (const storage::Record& o : obs)
            groups[report_summary::group_start(*dates::parse_iso(o.value(field::DATE)), grouping)] << o;
        // QMap runs from the oldest key to the newest, so the walk starts at the end and steps
        // back before reading, as cend() itself points at no group. Groups starting 1, 8 and 15
        // June come out as 15, 8, 1.
        for (auto it = groups.cend(); it != groups.cbegin();) {
            --it;
            QStringList off;
            for (const QString& key : {QStringLiteral("eating"), QStringLiteral("drinking"),
                                      QStringLiteral("weeing"), QStringLiteral("energy")}) {
                // A blank answer is not counted as other than normal. With seven records, four
                // "Normal", one blank and two with other answers for eating, n is 2 and the row
                // says "eating 2".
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
    // The emptiness test must come first, because first() may not be called on an empty list. Only
    // the first day's entries are looked at to decide whether there is anything to lay out.
    if (days.isEmpty() || days.first().entries.isEmpty())
        return QString();
    // Nothing recorded in the whole period (the log not kept): one line says
    // so, instead of a page of days each "not recorded".
    const injections::Tally all = injections::tally(days);
    // Skipped injections count as recorded, so a period with one skip and nothing given still gets
    // the full list below.
    if (all.given + all.part + all.skipped == 0)
        return H3.arg("Injections")
               + MUTED_P.arg(esc(QStringLiteral("No injection was recorded in the period (%1).")
                                     .arg(injections::tally_text(days))));
    const Grouping grouping = report_summary::grouping_for(days.size(), period);
    QList<QPair<QString, QString>> rows;
    if (grouping == Grouping::Each) {
        // The days come in oldest first and are read backwards. A day's entries stay in their own
        // order, joined on one line.
        for (auto d = days.crbegin(); d != days.crend(); ++d) {
            QStringList entries;
            for (const injections::SlotState& e : d->entries)
                entries << injections::report_entry(e);
            rows.append({esc(dates::format(d->day, "ddd d MMM")), esc(entries.join(QString::fromUtf8(" · ")))});
        }
    } else {
        // Whole day logs are kept per group, so tally_text can word a week or month just as it
        // words the whole period above the table.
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
QString spot_block(const QList<report_summary::Spot>& spots, const Period& period, const QString& meter,
                   const QString& unit)
{
    if (spots.isEmpty())
        return QString();
    // measured_with takes stored records rather than spots, so the rows are gathered here. It gets
    // all of them, whichever grouping is chosen.
    QList<storage::Record> rows;
    for (const report_summary::Spot& p : spots)
        rows << p.row;
    const Grouping grouping = report_summary::grouping_for(spots.size(), period);
    QString items;
    if (grouping == Grouping::Each) {
        // Newest first; readings of one date and time in stored order.
        QList<report_summary::Spot> newest = spots;
        // Sorts a copy, as spots is const. Later dates come first, then later times: 1 March
        // 20:00, 2 March 08:00 and 2 March 18:00 become 2 March 18:00, 2 March 08:00, 1 March
        // 20:00. The comparison must stay strict, false for equal readings, or the sort's result
        // is undefined.
        std::stable_sort(newest.begin(), newest.end(), [](const auto& x, const auto& y) {
            return x.date != y.date ? x.date > y.date : x.time > y.time;
        });
        for (auto it = newest.cbegin(); it != newest.cend(); ++it) {
            const storage::Record& r = it->row;
            const QString note = r.value(field::NOTE);
            // Named with the record's own unit; the unit parameter serves only the grouped
            // figures. It is escaped here because marked() wraps its text in a span without
            // escaping, and its result must not be escaped again.
            const QString reading = esc(glucose::_disp(r.value("value"), r.value("unit")) + " "
                                        + glucose::unit_name(r.value("unit")));
            items += "<li>" + esc(dates::day_month_year(r.value(field::DATE)) + " " + r.value(field::TIME)) + " — "
                     + marked(reading, it->level) + esc(" · " + r.value("context"))
                     + (note.isEmpty() ? QString() : " — <i>" + esc(note) + "</i>") + "</li>";
        }
    } else {
        const QList<report_summary::SpotGroup> groups = report_summary::spot_groups(spots, grouping);
        // Figures carry the year only when the period crosses into another one: 20 December 2025
        // to 10 January 2026 does, 1 March to 30 June 2026 does not.
        for (auto it = groups.crbegin(); it != groups.crend(); ++it)
            items += "<li>" + esc(group_label(it->start, grouping)) + ": "
                     + spot_figures(it->summary, period.from.year() != period.to.year(), unit) + "</li>";
    }
    return H3.arg("Spot readings") + MUTED_P.arg(esc(report_summary::measured_with(meter, rows)))
           + grouping_note(grouping, spots.size()) + "<ul>" + items + "</ul>";
}

namespace {

// Rows of a dated file under a heading, newest first, each with its day and
// its words.
QString dated_block(const QString& heading, const QList<storage::Record>& records,
                    QString (*words)(const storage::Record&))
{
    if (records.isEmpty())
        return QString();
    QList<QPair<QString, QString>> rows;
    // The words function returns finished HTML, since urine_text and lab_text escape the stored
    // values and add their own tags. Any other function passed in must do the same. Every record
    // gets a row, however long the period.
    for (auto it = records.crbegin(); it != records.crend(); ++it)
        rows.append({esc(dates::day_month_year(it->value(field::DATE))), words(*it)});
    return H3.arg(heading) + table(rows);
}

} // namespace

QString urine_block(const QList<storage::Record>& urine)
{
    return dated_block(QStringLiteral("Urine glucose and ketones"), urine, urine_text);
}

QString water_block(const QList<report_summary::WaterDay>& water, const Period& period)
{
    if (water.isEmpty())
        return QString();
    const Grouping grouping = report_summary::grouping_for(water.size(), period);
    QList<QPair<QString, QString>> rows;
    if (grouping == Grouping::Each) {
        // water_text already returns HTML, with the note in italics, so only the date is escaped
        // here.
        for (auto it = water.crbegin(); it != water.crend(); ++it)
            rows.append({esc(nice(it->date)), water_text(*it)});
    } else {
        QMap<QDate, QList<report_summary::WaterDay>> groups;
        for (const report_summary::WaterDay& w : water)
            groups[report_summary::group_start(w.date, grouping)] << w;
        for (auto it = groups.cend(); it != groups.cbegin();) {
            --it;
            // The range may be missing; the row then gives just the number of days. With five days
            // and a range of 48 to 72 it reads "5 days measured, 48–72 ml/kg/day".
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
    return dated_block(QStringLiteral("Lab results"), labs, lab_text);
}

// The period's hypo episodes as noted, newest first.
QString hypo_block(const QList<storage::Record>& episodes)
{
    if (episodes.isEmpty())
        return QString();
    QList<QPair<QString, QString>> rows;
    // Relies on episodes being stored oldest first. Date and time share the label cell, so two
    // episodes on one day can be told apart.
    for (auto it = episodes.crbegin(); it != episodes.crend(); ++it)
        rows.append({esc(dates::day_month_year(it->value(field::DATE)) + " " + it->value(field::TIME)),
                     esc(report_summary::hypo_words(*it))});
    return H3.arg("Hypo episodes") + table(rows);
}

// Other medicines and seasons that ran during the period.
QString care_block(const QList<storage::Record>& medicines, const QList<storage::Record>& seasons)
{
    // The two parts are independent: either can appear without the other, and with both lists
    // empty the result is empty text.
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
    // The index names the picture, so three captions ask for others0, others1 and others2. The
    // document must hold the chart pictures under these names in the order of the captions, or a
    // caption would stand over the wrong charts. The width of 700 is an upper size that
    // fit_images_to_width reduces when the page has less room.
    for (qsizetype i = 0; i < captions.size(); ++i)
        // A caption is a small heading, so it is kept on the page of its charts.
        html += "<h4 style='color:#5d7488; font-weight:normal;'>"
                + esc(captions.at(i).join(QString::fromUtf8("   |   "))) + "</h4><img src='others"
                + QString::number(i) + "' width='700'>";
    return html;
}

} // namespace reports::part
