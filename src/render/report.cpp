// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/report.h"

#include "core/insulin.h"
#include "core/insulin_setup.h"

#include "core/dates.h"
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
#include <algorithm>

namespace reports {

namespace {

const QString H3 = QStringLiteral("<h3 style='color:#16293b;'>%1</h3>");
const QString MUTED_P = QStringLiteral("<p style='color:#5d7488;'>%1</p>");
const QString LABEL_TD = QStringLiteral("<td style='color:#5d7488; padding:2px 14px 2px 0;'>%1</td>");
const QString PAD_TD = QStringLiteral("<td style='padding:2px 14px 2px 0;'>%1</td>");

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

QString dose_text(const storage::Profile& p)
{
    const double dose = insulin::profile_dose(p);
    const QString frequency = p.value("frequency").toLower();
    const QString units = dose > 0 ? insulin::units_text(dose) : QStringLiteral("not recorded");
    return frequency.isEmpty() ? units : units + ", " + esc(frequency);
}

// " · out of hours: Night Vets 01632 960999" when an out-of-hours number is saved.
QString out_of_hours_text(const storage::Profile& p)
{
    const QString phone = p.value("vet_oh_phone").trimmed();
    if (phone.isEmpty())
        return {};
    const QString name = p.value("vet_oh_name").trimmed();
    return QString::fromUtf8(" · out of hours: ") + esc(name.isEmpty() ? phone : name + " " + phone);
}

QString about_block(const storage::Profile& p)
{
    const QString sex = esc(p.value("sex")) + " ("
                        + (p.value("neutered") == QLatin1String("Yes") ? "neutered" : "entire") + ")";
    const QList<QPair<QString, QString>> rows = {
        {"Breed", esc(p.value("breed"))},
        {"Sex", sex},
        {"Date of birth", esc(dates::day_month_year(p.value("dob")))},
        {"Current weight", weight_text(p.value("weight_now"))},
        {"Ideal weight", weight_text(p.value("weight_ideal"))},
        {"Insulin", insulin_text(p)},
        {"Given with", device_text(p)},
        {"Dose", dose_text(p)},
        {"Vet", esc(p.value("vet_name") + " " + p.value("vet_practice") + " " + p.value("vet_phone"))
                    + out_of_hours_text(p)},
    };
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

// " · 4.5 units given at 07:34" for the dose recorded on the curve's morning.
QString curve_dose(const storage::Profile& profile, const QList<injections::Injection>& log,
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

QString curve_block(const QString& curve_date, const QString& dose, const QString& nadir,
                    const QString& time_in_range, const QList<storage::Record>& readings)
{
    QString html = H3.arg("Glucose curve — " + esc(dates::day_month_year(curve_date) + dose))
                   + MUTED_P.arg(esc(nadir));
    if (!time_in_range.isEmpty())
        html += MUTED_P.arg(esc(time_in_range));
    html += "<img src='curve' width='700'>";
    QList<QPair<QString, QString>> notes;
    for (const storage::Record& r : readings) {
        // "sensor" marks every imported reading: a whole day of it says nothing.
        const QString note = r.value("note");
        if (!note.isEmpty() && note != QLatin1String("sensor"))
            notes.append({r.value("time"), note});
    }
    std::sort(notes.begin(), notes.end());
    if (!notes.isEmpty()) {
        QStringList parts;
        for (const auto& [time, note] : notes)
            parts << esc(time + " " + note);
        html += MUTED_P.arg("Notes on the day: " + parts.join("; ") + ".");
    }
    return html;
}

QString daily_block()
{
    const QList<storage::Record> obs = storage::newest_observations(7);
    if (obs.isEmpty())
        return QString();
    QString rows;
    for (const storage::Record& o : obs) {
        const QString notes = o.value("notes");
        rows += "<tr>" + LABEL_TD.arg(esc(dates::day_month_year(o.value("date")))) + "<td>"
                + esc(QStringLiteral("eating %1, drinking %2, weeing %3, energy %4")
                          .arg(o.value("eating"), o.value("drinking"), o.value("weeing"),
                               o.value("energy")))
                + (notes.isEmpty() ? QString() : ". " + esc(notes)) + "</td></tr>";
    }
    return H3.arg("Recent daily records") + "<table>" + rows + "</table>";
}

// One line a day for the days the report covers, the newest first, and how
// they went.
QString injections_block(const storage::Profile& profile, const QList<injections::Injection>& log,
                         const QDate& today)
{
    const QDateTime now = today == present::today() ? present::now() : QDateTime(today, QTime(23, 59, 59));
    QList<injections::DayLog> days =
        injections::log_days(profile, log, today.addDays(1 - INJECTION_DAYS), today, now);
    if (days.isEmpty() || days.first().entries.isEmpty())
        return QString();
    QString rows;
    for (auto d = days.crbegin(); d != days.crend(); ++d) {
        QStringList entries;
        for (const injections::SlotState& e : d->entries)
            entries << injections::report_entry(e);
        rows += "<tr>" + LABEL_TD.arg(esc(dates::format(d->day, "ddd d MMM"))) + "<td>"
                + esc(entries.join(QString::fromUtf8(" · "))) + "</td></tr>";
    }
    return H3.arg("Injections") + MUTED_P.arg(esc(injections::tally_text(days)) + QStringLiteral(", over the last %1 days.").arg(INJECTION_DAYS))
           + "<table>" + rows + "</table>";
}

// The newest spot checks, newest first.
QString spot_block(const QList<storage::Record>& spots)
{
    if (spots.isEmpty())
        return QString();
    QString items;
    for (const storage::Record& r : spots) {
        const QString note = r.value("note");
        items += "<li>"
                 + esc(QStringLiteral("%1 %2 — %3 %4 · %5")
                           .arg(dates::day_month_year(r.value("date")), r.value("time"),
                                glucose::_disp(r.value("value"), r.value("unit")),
                                glucose::unit_name(r.value("unit")),
                                r.value("context")))
                 + (note.isEmpty() ? QString() : " — <i>" + esc(note) + "</i>") + "</li>";
    }
    return H3.arg("Recent spot readings") + "<ul>" + items + "</ul>";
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

    QList<CurvePoint> points;
    for (const storage::Record& r : readings) {
        const auto minute = times::minutes(r.value("time"));
        const auto value = num::parse(r.value("value"));
        if (!minute || !value)
            continue;
        points.append({double(*minute), glucose::_convert(*value, r.value("unit"), unit), r.value("time")});
    }
    if (points.isEmpty())
        return QString();

    QList<ExerciseBand> bands;
    for (const storage::Record& e : storage::load_exercise(curve_date)) {
        const auto start = times::minutes(e.value("start"));
        const auto end = times::minutes(e.value("end"));
        if (start && end)
            bands.append({double(*start), double(*end)});
    }
    // Targets are kept in mmol/L; a value that is not a number counts as the default.
    auto target = [&](const QString& key, double fallback) {
        const double mmol = num::parse(storage::get_setting_or(key, QString())).value_or(fallback);
        return glucose::_convert(mmol, glucose::MMOL, unit);
    };
    const double low = target("target_low", 5);
    const double high = target("target_high", 14);
    // The day's marks are its recorded injections where there are any.
    const std::optional<QDate> day = dates::parse_iso(curve_date);
    const storage::Profile profile = storage::load_profile();
    chart.set_data(points, bands, low, high, low, high, false, decimals,
                   day ? injections::curve_marks(profile, injections::readable(storage::load_injections()), *day)
                       : glucose::feed_marks(profile));

    // The lowest reading; of equal ones the first stored.
    const CurvePoint* nadir = &points.first();
    for (const CurvePoint& p : points) {
        if (p.value < nadir->value)
            nadir = &p;
    }
    return QStringLiteral("Nadir (lowest): %1 %2 at %3.")
        .arg(num::fixed(nadir->value, decimals), unit, nadir->time);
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
              const QString& time_in_range, const QList<QPair<QDate, double>>* dated_weights)
{
    const QDate day = today.value_or(present::today());
    QString html = "<h2 style='color:#16293b;'>" + esc(name) + " — diabetes report</h2>"
                   + MUTED_P.arg("For the vet · " + dates::format(day, "dd MMM yyyy"))
                   + about_block(profile);
    if (has_weight) {
        // The chart shows the whole history: its span is said in words.
        const QList<QPair<QDate, double>> weights =
            dated_weights ? *dated_weights : weigh_ins::dated(storage::load_weights());
        const QString span = weights.isEmpty()
                                 ? QString()
                                 : " — " + dates::span(weights.first().first,
                                                                    weights.last().first);
        html += H3.arg("Weight over time" + span) + "<img src='weight' width='700'>";
    }
    const QList<injections::Injection> log = injections::readable(storage::load_injections());
    html += diet_block() + injections_block(profile, log, day);
    if (has_curve)
        html += curve_block(curve_date, curve_dose(profile, log, curve_date), nadir, time_in_range,
                            readings.curve);
    html += daily_block() + spot_block(readings.spots);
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
               const std::function<void(QTextDocument&)>& lay_out)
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
        doc.setPageSize(QSizeF(writer.width(), writer.height()));
        if (lay_out)
            lay_out(doc);
        doc.print(&writer);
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
        // at most one more are lines leading into a chart (the curve's nadir
        // and time-in-range lines), the chart too.
        QTextBlock last = b.next();
        if (!last.isValid())
            continue;
        QTextBlock lead = last;
        for (int lines = 0; lines < 2 && lead.isValid() && !is_image_block(lead); ++lines)
            lead = lead.next();
        if (lead.isValid() && is_image_block(lead))
            last = lead;
        const QRectF head = layout->blockBoundingRect(b);
        const QRectF tail = layout->blockBoundingRect(last);
        const int first_page = page_of(doc, head.top());
        if (page_of(doc, tail.bottom() - 1) == first_page)
            continue;
        // Only when the whole group fits on a page of its own: a group
        // taller than a page would leave a blank page behind.
        if (tail.bottom() - head.top() > doc.pageSize().height())
            continue;
        QTextBlockFormat format = b.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(b).setBlockFormat(format);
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

// The rich-text reader puts an image that follows a heading or a paragraph
// into that block, which makes the heading line as tall as the picture. Each
// chart is given a line of its own instead.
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


} // namespace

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

void write_pdf(const QString& path, const QString& curve_date)
{
    const storage::Profile profile = storage::load_profile();
    const QString name = chart_image::dog_name(profile);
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
    doc.setHtml(_html(profile, name, weight.has_value(), curve.has_value(), curve_date, nadir, readings,
                      std::nullopt, time_in_range, &dated));
    images_on_own_lines(doc);
    print_pdf(doc, path, name + " — diabetes report", [](QTextDocument& d) {
        fit_images_to_width(d);
        keep_headings_with_next(d);
    });
}

} // namespace reports
