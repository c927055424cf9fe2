// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inside the vet report only: the pieces its HTML is made of. Each block
// lays out one part of the report's content (core/report_content.h) and
// computes nothing of its own beyond the words; an empty text means the
// part has nothing to show.

#include "core/report_content.h"
#include "core/report_summary.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace reports::part {

inline const QString H3 = QStringLiteral("<h3 style='color:#16293b;'>%1</h3>");
inline const QString MUTED_P = QStringLiteral("<p style='color:#5d7488;'>%1</p>");
inline const QString LABEL_TD = QStringLiteral("<td style='color:#5d7488; padding:2px 14px 2px 0;'>%1</td>");
inline const QString PAD_TD = QStringLiteral("<td style='padding:2px 14px 2px 0;'>%1</td>");
// The cells of a small table inside a row, each kept on one line.
inline const QString CELL_TD =
    QStringLiteral("<td style='padding:0 8px 0 0; white-space:nowrap; font-size:9pt;'>%1</td>");
inline const QString HEAD_TD =
    QStringLiteral("<td style='color:#5d7488; padding:0 8px 0 0; white-space:nowrap; font-size:9pt;'>%1</td>");
// The summary's labels, each on one line beside the curves' small table.
inline const QString SUMMARY_TD =
    QStringLiteral("<td style='color:#5d7488; padding:2px 14px 2px 0; white-space:nowrap;'>%1</td>");

using report_content::Content;
namespace field = storage::field;
using report_summary::Grouping;
using report_summary::Period;

// A glucose value held in mmol/L, in `unit` (the display unit) with its unit.
QString glucose_text(double mmol, const QString& unit);
// A text in the colour of its level, with the level's words after it, so
// the mark never rests on colour alone.
QString marked(const QString& html_text, report_summary::Level level);
QString danger(const QString& html_text);
// "7 Mar 2025".
QString nice(const QDate& d);
// The heading of a group of lines: "w/c 1 Dec 2026", "Dec 2026", or the day.
QString group_label(const QDate& start, Grouping grouping);
QString grouping_note(Grouping grouping, qsizetype lines);
QString table(const QList<QPair<QString, QString>>& rows, const QString& label_td = LABEL_TD);
// A day within the period: with its year when the period spans more than one.
QString day_text(const QDate& d, bool with_year);
QString spot_figures(const report_summary::SpotSummary& s, bool with_year, const QString& unit);
QString urine_text(const storage::Record& r);
QString water_text(const report_summary::WaterDay& w);
QString lab_text(const storage::Record& r);

// The blocks, in the order the report shows them.
QString period_warning_block(const Period& period);
QString summary_block(const Content& c);
QString about_block(const Content& c);
QString curve_block(const Content& c, const QString& nadir, const QString& time_in_range);
QString others_block(const QList<QStringList>& captions);
QString hypo_block(const QList<storage::Record>& episodes);
QString care_block(const QList<storage::Record>& medicines, const QList<storage::Record>& seasons);
QString injections_block(const QList<injections::DayLog>& days, const Period& period);
QString spot_block(const QList<report_summary::Spot>& spots, const Period& period, const QString& meter,
                   const QString& unit);
QString urine_block(const QList<storage::Record>& urine);
QString water_block(const QList<report_summary::WaterDay>& water, const Period& period);
QString labs_block(const QList<storage::Record>& labs);
QString daily_block(const QList<storage::Record>& daily, const Period& period);
QString diet_block(const storage::SavedDiet& diet);

} // namespace reports::part
