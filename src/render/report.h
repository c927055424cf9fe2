// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The vet report: one HTML document with the dog's details, the weight
// chart, a chosen glucose curve, the saved diet and recent records, printed
// to an A4 PDF. What it shows is gathered in the core (report_content); here
// it is laid out and its charts painted by the chart renderers directly.
// Widget-free.

#include "core/report_content.h"
#include "core/report_summary.h"
#include "core/storage.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

class GlucoseCurveRenderer;
class QTextDocument;
class WeightChartRenderer;

namespace reports {

// "&", "<" and ">" to entities, the ampersand first; quotes stay as they are.
// How many characters of one text the report shows; longer ones end "…".
inline constexpr qsizetype MAX_SHOWN = 300;
QString esc(const QString& value);
// The text read as a number; empty or unreadable gives 0.
double _fnum(const QString& value);

// The name a new report is offered under: "Dog vet report 2025-03-07.pdf".
QString report_file_name(const QString& name, const std::optional<QDate>& today = std::nullopt);

// The weigh-ins the report's chart shows: those with a real ISO date, oldest
// first (equal dates in stored order), each as ("7 Mar", kg).
QList<QPair<QString, double>> weight_points(const QList<QPair<QString, double>>& weights);

// Gives the chart the weigh-ins, dated (weigh_ins::dated), and the
// profile's ideal weight; false when no weigh-in has a real date.
bool set_weight_chart(WeightChartRenderer& chart, const QList<QPair<QDate, double>>& dated,
                      const storage::Profile& profile);

// Gives the chart one curve of the content as the report draws it: readings
// and walks with a readable time, values and targets in the content's unit,
// straight segments, the feed marks from the content's profile and log.
// Returns the nadir sentence ("Nadir (lowest): 4.2 mmol/L at 14:00."), empty
// when the curve has no plottable reading.
QString set_curve_chart(GlucoseCurveRenderer& chart, const report_content::Curve& curve,
                        const report_content::Content& c);

// The weight chart as the report shows it, 700 x 230 on white, from
// weigh-ins dated and the profile, or nothing without a dated weigh-in.
std::optional<QImage> weight_image(const QList<QPair<QDate, double>>& dated,
                                   const storage::Profile& profile);
// The content's chosen curve, 700 x 300 on white, with its nadir sentence;
// nothing and an empty text when the curve has no plottable reading. The
// curve's time-in-range line goes to `time_in_range` when given.
QPair<std::optional<QImage>, QString> curve_image(const report_content::Content& c,
                                                  QString* time_in_range = nullptr);

// How many of the newest spot checks the report reads for its chosen curve's
// day (the period's own are read whole).
inline constexpr qsizetype SPOT_COUNT = report_content::SPOT_COUNT;

// The period's other curves are drawn small: the images "others0",
// "others1"… each hold OTHERS_PER_IMAGE curves side by side, with their
// captions (one list per image) written above them.
inline constexpr int OTHERS_PER_IMAGE = 2;
// At most this many of the period's other curves are drawn (the newest);
// every curve still has its line in the summary.
inline constexpr int OTHERS_MAX = 24;
// The content's other curves drawn small, OTHERS_PER_IMAGE to an image 700
// wide, all on one vertical scale, with each one's caption ("7 Dec 2026 ·
// nadir 4.2 mmol/L at 14:00"): newest first, at most OTHERS_MAX.
QList<QPair<QImage, QStringList>> other_curve_images(const report_content::Content& c);

// What the document shows beside the content: which pictures it has, the
// chosen curve's nadir sentence and time-in-range line, and the captions of
// the other curves' images.
struct Pictures {
    bool weight = false, curve = false;
    QString nadir, time_in_range;
    QList<QStringList> other_captions;
};
// The whole report as HTML. The images it refers to ("weight", "curve",
// "others0"…) are attached by the caller as `pictures` says they exist.
QString html_of(const report_content::Content& c, const QString& name, const Pictures& pictures);

// The whole report as HTML for the four weeks to `today` (today when none is
// given), read from `from`, with the profile, the curve's readings and the
// newest spot checks handed in. `time_in_range` is the curve's time-in-range
// line, written under the nadir.
QString _html(const report_content::Sources& from, const storage::Profile& profile, const QString& name, bool has_weight,
              bool has_curve, const QString& curve_date, const QString& nadir,
              const storage::ReadingsShown& readings,
              const std::optional<QDate>& today = std::nullopt,
              const QString& time_in_range = QString());

// The report's document made from the content: its HTML, its title and the
// images it refers to, ready to print.
struct Document {
    QString html, name;
    QList<QPair<QString, QImage>> images;
};
Document document_of(const report_content::Content& c);
// The document as QTextDocument holds it before it is printed.
void load_document(QTextDocument& doc, const Document& made);

// Writes the whole vet report of the content at path. Throws
// storage::StorageError when the file can't be written (nothing is left at
// path then).
void write_pdf(const QString& path, const report_content::Content& c);
// Prints the document to path as write_pdf does.
void print_document(const Document& made, const QString& path);

// Shows every image wider than the document's text scaled down to fit.
void fit_images_to_width(QTextDocument& doc);
// The rich-text reader puts an image that follows a heading or a paragraph
// into that block, which makes the heading line as tall as the picture: each
// image is given a line of its own instead.
void images_on_own_lines(QTextDocument& doc);

// Prints the document to an A4 PDF (14 mm margins, 96 dpi) made in memory and
// writes it at path in one atomic step. `lay_out` runs once the document has
// the page's size, before printing. Throws storage::StorageError when the
// file can't be written (nothing is left at path then).
// With `footer`, each page is printed with footer(page, pages) in a band
// FOOTER_BAND high under its text.
inline constexpr qreal FOOTER_BAND = 26;
void print_pdf(QTextDocument& doc, const QString& path, const QString& title,
               const std::function<void(QTextDocument&)>& lay_out = {},
               const std::function<QString(int, int)>& footer = {});

// The line under every page of the vet report: "Pip — diabetes report ·
// page 2 of 5".
QString page_footer(const QString& name, int page, int pages);

// Starts a heading on a new page when it would otherwise end a page with
// what follows it (the next block, and a chart that line leads into) on the
// next one. The document's page size must be set.
void keep_headings_with_next(QTextDocument& doc);

} // namespace reports
