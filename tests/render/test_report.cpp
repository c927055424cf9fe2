// SPDX-License-Identifier: GPL-3.0-or-later
// The vet report and the sitter sheet: their HTML documents, their charts
// and the PDFs they write, made without widgets.

#include "core/dates.h"
#include "core/present.h"
#include "core/storage.h"
#include "content/emergency_texts.h"
#include "render/chart_image.h"
#include "render/fonts.h"
#include "render/glucose_chart.h"
#include "render/report.h"
#include "render/sitter_sheet.h"
#include "render/weight_chart.h"
#include "report_fixture.h"
#include "stored_report.h"
#include "testing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using report_fixture::TODAY;
using report_fixture::add_obs;
using report_fixture::fill_fixture;
using storage::Record;

namespace {

// Both ends of a period are counted, so going back 27 days gives 28 days, four whole weeks. Going
// back 28 would make it 29 days and shift the counts of unrecorded injections, which are two a day
// over the period.
const report_summary::Period FOUR_WEEKS{TODAY.addDays(-27), TODAY};

// Failure comes back as text in angle brackets instead of failing the test here, so the caller's
// own check on the output fails and prints the program's error with it. The arguments go as a list
// without a shell, so a path with spaces, such as the one in pdf_from_fixture(), needs no quoting.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // waitForFinished() returns false both when the program could not be started and when 20
    // seconds have passed, so a tool that is not installed ends up in the same branch as one that
    // hangs. The exit code is read only once the process is known to have finished.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The part of the document between a heading and the next heading (or the footer).
QString section(const QString& html, const QString& heading)
{
    // The match runs up to the closing tag, so the heading has to be given whole and already
    // escaped: "Weight over time" does not find a heading that goes on with a span of dates. The
    // style is part of the match as well, so a change to how headings are styled in the report
    // must be made here too.
    const QString open = "<h3 style='color:#16293b;'>" + heading + "</h3>";
    const qsizetype at = html.indexOf(open);
    // A heading that isn't there and a section with nothing in it both give an empty string. A
    // test that has to tell the two apart needs a second check on the whole document, as
    // html_diet() makes.
    if (at < 0)
        return QString();
    const qsizetype start = at + open.size();
    // The search is for "<h3" without its style, so it stops at whatever heading comes next. The
    // last section has no heading after it and ends at the rule above the footer instead.
    qsizetype end = html.indexOf("<h3", start);
    if (end < 0)
        end = html.indexOf("<hr>", start);
    return html.mid(start, end - start);
}

// Label and value go in as given, without escaping. The expected text therefore has to spell out
// entities such as "&amp;" itself, and that is how the tests pin the report's own escaping instead
// of repeating it.
QString about_row(const QString& label, const QString& value)
{
    return "<tr><td style='color:#5d7488; padding:2px 14px 2px 0;'>" + label + "</td><td>" + value
           + "</td></tr>";
}

// A row of the summary, whose labels never wrap.
QString summary_row(const QString& label, const QString& value)
{
    return "<tr><td style='color:#5d7488; padding:2px 14px 2px 0; white-space:nowrap;'>" + label + "</td><td>"
           + value + "</td></tr>";
}

// `pairs` (key, value, key, value…) set on `p`, in order.
storage::Profile with_pairs(storage::Profile p, const QStringList& pairs)
{
    // The bound i + 1 < size leaves out a last key without a value, and an empty list returns the
    // profile as it came. The profile is taken by value, so the caller's own is not altered and
    // the result has to be assigned, as html_out_of_hours_vet() does.
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        p.set(pairs[i], pairs[i + 1]);
    return p;
}

// Builds the report's HTML from what is in the test's folder, but with a profile that need not be
// saved, so a test can change a field and look again without writing a file. No chart is drawn:
// the two flags only decide whether the image sections appear, and the nadir sentence is whatever
// text the caller hands in.
QString html_now(const storage::Profile& p = storage::Profile(), bool weight = false,
                 bool curve = false, const QString& curve_date = QString(),
                 const QString& nadir = QString())
{
    // The spot readings are picked with the curve's date, so they have to be asked for with the
    // same date as the one given to the document. TODAY is passed explicitly, which keeps the
    // period and the title line independent of the clock.
    return reports::_html(report_content::stored(), p, chart_image::dog_name(p), weight, curve, curve_date, nadir,
                          storage::readings_shown(curve_date, reports::SPOT_COUNT), TODAY);
}

// A household's records over ten years: weekly weigh-ins, a daily check, two
// spot readings a day and a monthly curve with a walk.
void fill_ten_years()
{
    // Counting both ends, this first day and TODAY span 3653 days, three of them leap days.
    // period_reports() uses the same number for its ten-year row, and with two injection times a
    // day and no injection recorded that gives the 7306 "not recorded" it expects.
    const QDate first(2015, 3, 8);
    QList<Record> weights, obs, readings, exercise;
    for (QDate d = first; d <= TODAY; d = d.addDays(1)) {
        const QString iso = d.toString(Qt::ISODate);
        const int n = int(first.daysTo(d));
        // n counts days from the first, so n % 7 == 0 gives a weigh-in every seventh day, 522 in
        // all. The weight climbs by 0.01 kg a day from 18 kg and drops back every 300 days, which
        // keeps the chart's line moving within about 3 kg.
        if (n % 7 == 0)
            weights.append({{"date", iso}, {"weight_kg", QString::number(18 + (n % 300) / 100.0, 'f', 1)}});
        // The conditions are true for a nonzero remainder, so the odd values fall on the
        // multiples: energy is "A bit off" every fifth day and a note is written every ninth.
        obs.append({{"date", iso}, {"eating", "Normal"}, {"drinking", "Normal"}, {"weeing", "Normal"},
                    {"energy", n % 5 ? "Normal" : "A bit off"}, {"notes", n % 9 ? "" : "Walked well"}});
        readings.append({{"date", iso}, {"time", "07:30"}, {"value", "12.4"}, {"unit", "mmol/L"},
                         {"context", "Pre-injection (fasting)"}, {"note", ""}, {"curve", ""}});
        // The evening reading is stored in the other unit, so the report has to convert to compare
        // the two: 230 mg/dL is about 12.8 mmol/L, just above the morning's 12.4, though the bare
        // number is far larger.
        readings.append({{"date", iso}, {"time", "19:30"}, {"value", "230.0"}, {"unit", "mg/dL"},
                         {"context", "Random"}, {"note", "after tea"}, {"curve", ""}});
        // The first day falls after the 7th of its month and TODAY is itself a 7th, so this gives
        // 120 curves, the newest on TODAY. ten_years_is_quick() relies on that when it looks for
        // the newest curve's heading.
        if (d.day() == 7) {
            // Seven readings, every two hours from 07:00 to 19:00. h * 7 % 13 is worked out left
            // to right: 7 gives 49 % 13 = 10 and so 14.0, and 13 gives 91 % 13 = 0 and so 4.0, the
            // lowest of the day, at the reading noted "ate lunch".
            for (int h = 7; h <= 19; h += 2)
                readings.append({{"date", iso}, {"time", QStringLiteral("%1:00").arg(h, 2, 10, QChar('0'))},
                                 {"value", QString::number(4 + (h * 7 % 13), 'f', 1)}, {"unit", "mmol/L"},
                                 {"context", "Curve"}, {"note", h == 13 ? "ate lunch" : ""}, {"curve", iso}});
            exercise.append({{"curve", iso}, {"start", "10:00"}, {"end", "10:45"}});
        }
    }
    // Each file is written whole in one call, replacing what was there. The readings alone come to
    // 3653 × 2 spot checks and 120 × 7 curve readings, 8146 rows. The injection log is left alone
    // on purpose of the count: the ten-year report has to say that no injection was recorded.
    storage::_rewrite(storage::WEIGHT_FILE, storage::WEIGHT_FIELDS, weights);
    storage::_rewrite(storage::OBS_FILE, storage::OBS_FIELDS, obs);
    storage::_rewrite(storage::READINGS_FILE, storage::READING_FIELDS, readings);
    storage::_rewrite(storage::EXERCISE_FILE, storage::EXERCISE_FIELDS, exercise);
    storage::save_diet(850, 2, {{"Lean kibble", 120, 420, 9.0, 10.0}, {"Green beans", 40, 12, 0.2, 90.0}},
                       TODAY);
    storage::Profile p;
    // The frequency and both times are what give a day two injections to account for. Without them
    // the summary would say that no injection times are set, and there would be no injection log
    // to sum up.
    for (const auto& [k, v] : QList<QPair<QString, QString>>{
             {"name", "Fennick"}, {"breed", "Collie"}, {"frequency", "Twice daily"},
             {"time_am", "07:30"}, {"time_pm", "19:30"}, {"weight_ideal", "19.5"}})
        p.set(k, v);
    storage::save_profile(p);
}

// Twelve weeks before TODAY as a vet would be shown them: a weekly curve
// (12), both injections of every day (168: one a part dose, one skipped),
// two spot readings a day with a hypo among them, weekly weigh-ins, water
// and urine strips (one with moderate ketones), two fructosamine results, a
// dose change half-way and a daily check.
void fill_twelve_weeks()
{
    // 83 days back and TODAY itself make 84 days, numbered n = 0 to 83 below. The special days are
    // picked by n, so moving the first day moves the dates that period_reports() expects in the
    // text.
    const QDate first = TODAY.addDays(-83);
    QList<Record> weights, obs, readings, inj, urine, water, labs;
    for (QDate d = first; d <= TODAY; d = d.addDays(1)) {
        const QString iso = d.toString(Qt::ISODate);
        const int n = int(first.daysTo(d));
        // Each day gets both injections. The morning's minute is 30 plus the last digit of n, so
        // day 81 is injected at 07:31 and day 82 at 07:32, times curve_past_midnight_reported()
        // counts on. The part dose is the evening of day 20, and the skipped one is the morning of
        // day 33, at 07:33. That leaves 166 of 168 given in full.
        for (const QString& slot : {QStringLiteral("morning"), QStringLiteral("evening")})
            inj.append({{"date", iso}, {"time", slot == "morning" ? "07:3" + QString::number(n % 10) : "19:35"},
                        {"slot", slot}, {"units", n < 42 ? "4" : "4.5"},
                        {"outcome", n == 20 && slot == "evening" ? "part" : n == 33 && slot == "morning" ? "skipped" : "given"},
                        {"by", n % 2 ? "Sam" : "Jo"}, {"note", n == 33 && slot == "morning" ? "not eating" : ""}});
        // The morning values run through 9 to 15 and start again every seven days, and the
        // afternoon's below through 5 to 13 every nine. None of them comes near a hypo, so the 2.9
        // of day 50 is the lowest reading of the twelve weeks.
        readings.append({{"date", iso}, {"time", "07:25"}, {"value", QString::number(9 + n % 7, 'f', 1)},
                         {"unit", "mmol/L"}, {"context", "Pre-injection (fasting)"}, {"note", ""}, {"curve", ""}});
        readings.append({{"date", iso}, {"time", "15:00"}, {"value", n == 50 ? "2.9" : QString::number(5 + n % 9, 'f', 1)},
                         {"unit", "mmol/L"}, {"context", "Random"}, {"note", n == 50 ? "wobbly, honey given" : ""}, {"curve", ""}});
        // Days 6, 13 and so on to 83 make twelve curves, the last on TODAY. A fortnight's report
        // covers days 70 to 83 and so holds two of them, days 76 and 83.
        if (n % 7 == 6) {
            // The remainder lies between 0 and 11, so no curve reading is below 4 or above 15, the
            // range that other_curves_share_a_scale() passes in. On day 83 the 08:00 reading is 4
            // + (56 + 83) % 12 = 11, and the one at 14:00 is 4 + (98 + 83) % 12 = 5, the nadir.
            for (int h = 8; h <= 20; h += 2)
                readings.append({{"date", iso}, {"time", QStringLiteral("%1:00").arg(h, 2, 10, QChar('0'))},
                                 {"value", QString::number(4 + (h * 7 + n) % 12, 'f', 1)}, {"unit", "mmol/L"},
                                 {"context", "Curve"}, {"note", ""}, {"curve", iso}});
            // Weight and water are recorded on the same days so that the report can give water per
            // kilogram. Day 76 has 1140 ml at 20.8 kg, about 55 ml/kg, and day 83 has 1070 ml at
            // 20.8 kg, about 51, hence the "51–55 ml/kg/day over 2 days measured" of the
            // fortnight's report.
            weights.append({{"date", iso}, {"weight_kg", QString::number(21.6 - n * 0.01, 'f', 1)}});
            water.append({{"date", iso}, {"ml", QString::number(1900 - n * 10)}, {"note", ""}});
            // Strips are written only on curve days, so the day with ketones has to be one of
            // them: 27 % 7 is 6. Another day number that is not would leave the file with no
            // ketones at all, and the twelve-week report expects them.
            urine.append({{"date", iso}, {"time", "07:20"}, {"glucose", n < 40 ? "++" : "+"},
                          {"ketones", n == 27 ? "moderate" : "negative"}, {"note", n == 27 ? "off food" : ""}});
        }
        obs.append({{"date", iso}, {"eating", n == 27 ? "Worse" : "Normal"}, {"drinking", "Normal"},
                    {"weeing", "Normal"}, {"energy", "Normal"}, {"notes", ""}});
    }
    // Two results of the same test, one on day 3 and one ten days before TODAY. Only the later
    // falls within a fortnight's report, which gives 431, while the twelve-week report shows both.
    labs.append({{"date", first.addDays(3).toString(Qt::ISODate)}, {"test", "Fructosamine"}, {"value", "512"},
                 {"unit", "µmol/L"}, {"note", "at the practice"}});
    labs.append({{"date", TODAY.addDays(-10).toString(Qt::ISODate)}, {"test", "Fructosamine"}, {"value", "431"},
                 {"unit", "µmol/L"}, {"note", ""}});
    storage::_rewrite(storage::WEIGHT_FILE, storage::WEIGHT_FIELDS, weights);
    storage::_rewrite(storage::OBS_FILE, storage::OBS_FIELDS, obs);
    storage::_rewrite(storage::READINGS_FILE, storage::READING_FIELDS, readings);
    storage::_rewrite(storage::INJECTIONS_FILE, storage::INJECTION_FIELDS, inj);
    storage::_rewrite(storage::URINE_FILE, storage::URINE_FIELDS, urine);
    storage::_rewrite(storage::WATER_FILE, storage::WATER_FIELDS, water);
    storage::_rewrite(storage::LABS_FILE, storage::LAB_FIELDS, labs);
    // The first row has no date: it holds the dose that applied before the first dated change. The
    // second is dated day 42, the day on which the injections above go from 4 to 4.5 units, so
    // that the log and the dose history tell the same story.
    storage::_rewrite(storage::DOSE_HISTORY_FILE, storage::DOSE_HISTORY_FIELDS,
                      {{{"date", ""}, {"dose", "4"}, {"frequency", "Twice daily"}, {"time_am", "07:30"}, {"time_pm", "19:30"}},
                       {{"date", first.addDays(42).toString(Qt::ISODate)}, {"dose", "4.5"}, {"frequency", "Twice daily"},
                        {"time_am", "07:30"}, {"time_pm", "19:30"}}});
    storage::Profile p;
    // The dose here has to agree with the newest row of the dose history, because the report gives
    // it together with the day it was set.
    for (const auto& [k, v] : QList<QPair<QString, QString>>{
             {"name", "Fennick"}, {"breed", "Collie"}, {"sex", "Male"}, {"neutered", "Yes"},
             {"insulin_type", "Caninsulin (blue-top)"}, {"device", "U-40 syringe"}, {"dose", "4.5"},
             {"frequency", "Twice daily"}, {"time_am", "07:30"}, {"time_pm", "19:30"},
             {"weight_ideal", "19.5"}, {"vet_name", "Dr Ames"}, {"vet_practice", "Brook Vets"},
             {"vet_phone", "01632 960000"}})
        p.set(k, v);
    storage::save_profile(p);
}

// Each page's text as pdftotext gives it.
QStringList page_texts(const QString& pdf)
{
    // pdftotext puts a form feed after each page, the last one too, so splitting a document of
    // three pages gives four pieces with the last one blank. It is dropped below, as otherwise the
    // page count in "page 1 of 3" would not match.
    QStringList pages = run("pdftotext", {"-layout", pdf, "-"}).split('\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row and reads it with QFETCH. Each run gets
// its own folder from init(), so nothing one test saves reaches the next. QVERIFY and QCOMPARE
// return from the function they stand in when they fail, so whatever follows them is skipped.
class TestReport : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::AppDir> folder;

private slots:
    // Runs before each test and before each row of a table, so the storage calls in a test start
    // from an empty folder. A test that needs records has to write them itself or call one of the
    // fill functions.
    void init() { folder = std::make_unique<testing::AppDir>(); }
    // Letting go of the folder here means the old AppDir is gone before init() makes the next one.
    // With the assignment in init() alone, the new one would be built first and the old one
    // destroyed after it.
    void cleanup() { folder.reset(); }

    // ---- the helpers --------------------------------------------------------
    void helpers_data()
    {
        // One table serves several small functions: "fn" says which one helpers() calls, and the
        // results are compared as text, numbers included.
        QTest::addColumn<QString>("fn");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // This row pins the order of the replacements. Were "&" replaced after "<", the "&lt;"
        // just written would itself be escaped and "<Bo>" would come out as "&amp;lt;Bo&amp;gt;".
        QTest::newRow("esc all three") << "esc" << "Rex & <Bo>" << "Rex &amp; &lt;Bo&gt;";
        // Text that already looks like an entity is escaped like any other, so the reader sees
        // what the owner typed and not the character it stands for.
        QTest::newRow("esc ampersand first") << "esc" << "&lt;" << "&amp;lt;";
        QTest::newRow("esc keeps quotes") << "esc" << "Bo's \"pal\"" << "Bo's \"pal\"";
        QTest::newRow("esc at the cap") << "esc" << QString(300, 'a') << QString(300, 'a');
        // The limit of 300 counts the characters of the input, not of the output: 300 "<" become
        // 1200 characters of markup and are all kept. Cutting after escaping could stop in the
        // middle of an entity and leave "&l" in the document.
        QTest::newRow("esc past the cap")
            << "esc" << QString(301, '<') << QString("&lt;").repeated(300) + QString::fromUtf8("…");
        // Each of these emoji takes two units of a QString. 299 letters and one half of the first
        // would make exactly 300, so the cut has to step back to 299, or a lone surrogate would be
        // left before the "…".
        QTest::newRow("esc never cuts a character in two")
            << "esc" << QString(299, 'a') + QString::fromUtf8("🐕🐕")
            << QString(299, 'a') + QString::fromUtf8("…");
        QTest::newRow("date keeps the year") << "date" << "2025-03-07" << "7 Mar 2025";
        QTest::newRow("date December") << "date" << "2024-12-25" << "25 Dec 2024";
        // A date that has the right form but doesn't exist in the calendar comes back as it was
        // stored, and so does text in another form. The owner's entry is shown rather than lost or
        // turned into another day.
        QTest::newRow("date not a day") << "date" << "2025-02-30" << "2025-02-30";
        QTest::newRow("date other text") << "date" << "7/3/2025" << "7/3/2025";
        QTest::newRow("date empty") << "date" << "" << "";
        // Blanks around a number are ignored, and empty or unreadable text counts as 0. The diet
        // section depends on this rule: a food whose kcal can't be read adds nothing to the sum.
        QTest::newRow("fnum number") << "fnum" << "12.5" << "12.5";
        QTest::newRow("fnum blanks") << "fnum" << " 3 " << "3";
        QTest::newRow("fnum empty") << "fnum" << "" << "0";
        QTest::newRow("fnum words") << "fnum" << "n/a" << "0";
        QTest::newRow("file name") << "file" << "Fennick" << "Fennick vet report 2025-03-07.pdf";
    }
    // A hand-edited note of a megabyte without a space: the report shows
    // its start, ending "…", and the PDF is still laid out.
    void huge_owner_text_is_cut_short()
    {
        testing::AppDir dir;
        // 1 << 20 is just over a million characters, and the name and the breed get 65536 each.
        // None of them has a space to wrap at.
        add_obs("2025-03-06", QString(1 << 20, 'n'));
        storage::Profile p;
        p.set("name", QString(1 << 16, 'F'));
        p.set("breed", QString(1 << 16, 'b'));
        const QString html = html_now(p);
        // With each of the three texts cut to 300 characters the document is little more than its
        // fixed markup. Any single one let through whole is over 65000 characters and breaks the
        // limit by itself.
        QVERIFY2(html.size() < 20000, qPrintable(QString::number(html.size())));
        QVERIFY(html.contains(QString(300, 'n') + QString::fromUtf8("…")));
        QVERIFY(html.contains(QString(300, 'b') + QString::fromUtf8("…")));
        // The check above shows that a shortened copy is there. This one shows that no longer run
        // of the note stands anywhere else in the document.
        QVERIFY(!html.contains(QString(301, 'n')));
    }

    void helpers()
    {
        QFETCH(QString, fn);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QString got;
        // The names are tested in turn and the last branch takes the rest, so the "file" row ends
        // up in report_file_name(), which puts TODAY after the name.
        if (fn == "esc")
            got = reports::esc(input);
        else if (fn == "date")
            got = dates::day_month_year(input);
        else if (fn == "fnum")
            got = QString::number(reports::_fnum(input));
        else
            got = reports::report_file_name(input, TODAY);
        QCOMPARE(got, expected);
    }

    // ---- the document ---------------------------------------------------------
    // Nothing saved at all: the title, the period's summary saying so, the
    // About block with all its rows, and the footer.
    void html_with_nothing_saved()
    {
        // The whole document is compared, not pieces of it, so an added row, a changed order or a
        // stray section shows up here first. The period of 28 days comes from the report itself:
        // no period is passed.
        const QString expected =
            "<h2 style='color:#16293b;'>Dog — diabetes report</h2>"
            "<p style='color:#5d7488;'>For the vet · 07 Mar 2025 · covering 8 Feb 2025 to 7 Mar 2025</p>"
            "<h3 style='color:#16293b;'>Summary of the period</h3><table>"
            + summary_row("Days covered", "8 Feb 2025 to 7 Mar 2025 (28 days)")
            + summary_row("Injections", "no injection times set in the profile")
            + summary_row("Spot readings", "none") + summary_row("Hypo episodes", "none noted")
            + summary_row("Curves", "none")
            + summary_row("Ketones", "none above negative") + summary_row("Water drunk", "not measured")
            + summary_row("Weight", "no weigh-in in the period")
            + summary_row("Latest lab results", "none recorded") + summary_row("Dose changes", "none in the period")
            + "</table><h3 style='color:#16293b;'>About</h3><table>"
            + about_row("Breed", "") + about_row("Sex", " (entire)") + about_row("Date of birth", "")
            + about_row("Current weight", "not recorded") + about_row("Ideal weight", "not recorded")
            + about_row("Insulin", "") + about_row("Given with", "not recorded")
            + about_row("Dose", "not recorded — in force on 7 Mar 2025 (no change recorded)")
            + about_row("Vet", "") + about_row("Practice", "") + about_row("Phone", "")
            + "</table><hr><p style='color:#9bb0c4; font-size:9px;'>Created by Quillaby. "
              "Readings and observations are the owner's own records.</p>";
        // The title's "Dog" is what dog_name() gives for a profile without a name. The case below
        // shows that a name of blanks counts as none.
        QCOMPARE(html_now(), expected);
        storage::Profile blank;
        blank.set("name", "   ");
        QVERIFY(html_now(blank).startsWith("<h2 style='color:#16293b;'>Dog — diabetes report</h2>"));
        // The flags alone decide the image sections; a curve date without its
        // image gives no curve section.
        QVERIFY(!html_now(storage::Profile(), false, false, "2025-03-07", "Nadir").contains("Glucose curve"));
        QVERIFY(section(html_now(storage::Profile(), true), "Weight over time")
                == "<img src='weight' width='700'>");
    }

    void html_about_rows()
    {
        // The values carry "&", "<" and ">" in different fields, because each row has to escape
        // its own value. One field left out of the escaping would let the owner's text act as
        // markup.
        storage::Profile p;
        for (const auto& [k, v] : QList<QPair<QString, QString>>{
                 {"name", "Rex & <Bo>"}, {"breed", "Collie & Lab"}, {"sex", "Female"},
                 {"neutered", "yes"}, {"dob", "2016-05-04"}, {"weight_now", "21.5"},
                 {"weight_ideal", "19.5"}, {"insulin_type", "Lente <40>"}, {"dose", "4"},
                 {"frequency", "Twice Daily"}, {"vet_name", "Dr Ames"}, {"vet_phone", "01632 960000"},
                 {"owner_name", "Sam <Hill>"}, {"owner_phone", "07700 900123"}})
            p.set(k, v);
        const QString html = reports::_html(report_content::stored(), p, chart_image::dog_name(p), false, false, "", "",
                                            storage::readings_shown("", reports::SPOT_COUNT), TODAY);
        QVERIFY(html.startsWith("<h2 style='color:#16293b;'>Rex &amp; &lt;Bo&gt; — diabetes report</h2>"));
        const QString about = section(html, "About");
        // The section is compared as a whole, so the order of the rows is pinned too. The owner's
        // two rows come last and appear only when saved: the document with nothing saved ends its
        // table with the phone row. The frequency is put in lower case after the dose.
        QCOMPARE(about, "<table>" + about_row("Breed", "Collie &amp; Lab")
                            // "yes" is not "Yes"
                            + about_row("Sex", "Female (entire)") + about_row("Date of birth", "4 May 2016")
                            + about_row("Current weight", "21.5 kg") + about_row("Ideal weight", "19.5 kg")
                            + about_row("Insulin", "Lente &lt;40&gt;")
                            + about_row("Given with", "not recorded")
                            + about_row("Dose", "4 units, twice daily — in force on 7 Mar 2025 (no change recorded)")
                            + about_row("Vet", "Dr Ames") + about_row("Practice", "")
                            + about_row("Phone", "01632 960000") + about_row("Owner", "Sam &lt;Hill&gt;")
                            + about_row("Owner's phone", "07700 900123") + "</table>");
        p.set("neutered", "Yes");
        QVERIFY(html_now(p).contains(about_row("Sex", "Female (neutered)")));
        // Saved unchosen: nothing is said of either.
        p.set("sex", "");
        p.set("neutered", "");
        // A field saved empty is not the same as one never set. The profile in
        // html_with_nothing_saved() has no "neutered" at all and its row reads " (entire)", while
        // here the field exists without an answer and the row stays blank.
        QVERIFY(html_now(p).contains(about_row("Sex", "")));
    }

    // The vet sees the insulin with its strength and what it is given with;
    // a mismatch is named in the row.
    void html_insulin_rows_data()
    {
        QTest::addColumn<QStringList>("profile");
        QTest::addColumn<QString>("insulin");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("dose");
        // The strength in the insulin row is not in the profile: it follows from the insulin
        // chosen. It is then compared with the device, and here the two agree, so the device is
        // named without a warning.
        QTest::newRow("matched") << QStringList{"insulin_type", "ProZinc", "device", "U-40 syringe",
                                                "dose", "4.5", "frequency", "Once daily"}
                                 << "ProZinc, U-40" << "U-40 syringe"
                                 << "4.5 units, once daily — in force on 7 Mar 2025 (no change recorded)";
        // The device comes from the "syringe" field here, as there is no "device" in this profile,
        // so the report has to read both. A stored "10.0" is printed as "10", and without a
        // frequency the row leaves out how often.
        QTest::newRow("mismatched") << QStringList{"insulin_type", "Caninsulin (blue-top)", "syringe",
                                                   "U-100", "dose", "10.0"}
                                    << "Caninsulin (blue-top), U-40"
                                    << "U-100 syringe — <b>Caninsulin is U-40: it must be drawn up with a "
                                       "U-40 syringe. A U-100 syringe would give the wrong dose.</b>"
                                    << "10 units — in force on 7 Mar 2025 (no change recorded)";
        // For "Other" the strength is taken from its own field, and for another pen the step is
        // too. The dose of 12.25 keeps both decimals: it is shown as the vet set it and not
        // rounded to the pen's step.
        QTest::newRow("pen") << QStringList{"insulin_type", "Other", "insulin_strength", "U-100", "device",
                                            "Another pen", "pen_step", "0.5", "dose", "12.25"}
                             << "Other insulin, U-100" << "pen that dials in steps of 0.5 units"
                             << "12.25 units — in force on 7 Mar 2025 (no change recorded)";
    }
    void html_out_of_hours_vet()
    {
        storage::Profile p = with_pairs(storage::Profile(), {"vet_name", "Dr Ames", "vet_phone", "01632 960000"});
        // Ending the expected text with "</table>" proves that nothing follows the phone row, so
        // without a saved out-of-hours vet there is no such row at all. With one saved it becomes
        // the last row instead.
        QVERIFY(section(html_now(p), "About").contains(about_row("Vet", "Dr Ames") + about_row("Practice", "")
                                                       + about_row("Phone", "01632 960000") + "</table>"));
        p = with_pairs(p, {"vet_oh_name", "Night & Day", "vet_oh_phone", "01632 960999"});
        QVERIFY(section(html_now(p), "About")
                    .contains(about_row("Phone", "01632 960000")
                              + about_row("Out of hours", "Night &amp; Day 01632 960999") + "</table>"));
    }
    void html_insulin_rows()
    {
        QFETCH(QStringList, profile);
        QFETCH(QString, insulin);
        QFETCH(QString, device);
        QFETCH(QString, dose);
        const storage::Profile p = with_pairs(storage::Profile(), profile);
        // The three rows are looked up one by one and not as one piece, so a new row between them
        // would not break this test. A failure prints the row it missed and the section it
        // searched.
        const QString about = section(html_now(p), "About");
        for (const QString& row : {about_row("Insulin", insulin), about_row("Given with", device),
                                   about_row("Dose", dose)})
            QVERIFY2(about.contains(row), qPrintable(row + "\n---\n" + about));
    }

    // The diet: its rows, the true-fat cell and the summary line.
    void html_diet_data()
    {
        QTest::addColumn<QByteArray>("plan");        // diet_plan.csv rows after the header
        QTest::addColumn<QByteArray>("settings");    // app_settings.csv
        QTest::addColumn<QString>("expected");       // the section, empty for none

        const QString td = "<td style='padding:2px 14px 2px 0;'>";
        const QString closing = "<p style='color:#5d7488;'>The owner's record and an estimate to "
                                "confirm with the vet — not a prescription.</p>";
        // The row's fat text is passed in whole, because the cell is left empty when there is no
        // figure to give. Grams and kcal are passed as text as well, since the report shows them
        // as they are stored.
        auto row = [&](const QString& n, const QString& g, const QString& k, const QString& fat) {
            return "<tr>" + td + n + "</td>" + td + g + " g</td>" + td + k
                   + " kcal</td><td style='color:#5d7488;'>" + fat + "</td></tr>";
        };

        // True fat is the fat in what is left once the water is taken out: 10 % fat at 75 %
        // moisture is 10 / 25 = 40.0 %. The second food has no moisture saved and keeps its 0.2 %.
        // The meal is 420 + 12.5 = 432.5 kcal, shown as 432, and the day is worked out from the
        // unrounded sum: 2 × 432.5 = 865.
        QTest::newRow("two foods, twice a day")
            << QByteArray("Lean kibble,120,420,10,75\r\nBeans & <peas>,40,12.5,0.2,\r\n")
            << QByteArray("diet_daily_target,850\r\ndiet_meals_per_day,2\r\ndiet_saved_date,2025-03-01\r\n")
            << "<table>" + row("Lean kibble", "120", "420", "40.0% true fat")
                   + row("Beans &amp; &lt;peas&gt;", "40", "12.5", "0.2% true fat") + "</table>"
                   + "<p style='color:#5d7488;'>Per meal ≈ 432 kcal · 2× a day ≈ 865 kcal/day · daily "
                     "target 850 kcal · saved 1 Mar 2025.</p>" + closing;
        // At 100 % moisture nothing dry is left and the sum would divide by zero, so the fat is
        // shown as saved. With 0 meals a day there is no total for the day, and the target and the
        // date are left out as they were not saved.
        QTest::newRow("meals per day 0")
            << QByteArray("Kibble,100,350,10,100\r\n") << QByteArray("diet_meals_per_day,0\r\n")
            << "<table>" + row("Kibble", "100", "350", "10.0% true fat") + "</table>"
                   + "<p style='color:#5d7488;'>Per meal ≈ 350 kcal.</p>" + closing;
        // An unreadable kcal is shown as it was typed and counts as 0, so the meal is 0 + 30 + 10
        // + 10 = 50 kcal. Fat of 0 or none leaves the cell empty, while moisture that is not a
        // number leaves the fat figure as saved.
        QTest::newRow("meals per day empty, odd numbers")
            << QByteArray("Kibble,100,n/a,10,0\r\nTopper,20,30,0,50\r\nChew,5,10,,20\r\nMix,5,10,10,abc\r\n")
            << QByteArray("diet_meals_per_day,\r\ndiet_daily_target,\r\n")
            << "<table>" + row("Kibble", "100", "n/a", "10.0% true fat") + row("Topper", "20", "30", "")
                   + row("Chew", "5", "10", "") + row("Mix", "5", "10", "10.0% true fat") + "</table>"
                   + "<p style='color:#5d7488;'>Per meal ≈ 50 kcal.</p>" + closing;
        // 2.5 meals a day is not a whole number and is ignored like an empty one, so only the
        // meal's kcal are given. The fat is 10 / 90 = 11.1 %.
        QTest::newRow("meals per day not whole")
            << QByteArray("Kibble,100,350,10,10\r\n") << QByteArray("diet_meals_per_day,2.5\r\n")
            << "<table>" + row("Kibble", "100", "350", "11.1% true fat") + "</table>"
                   + "<p style='color:#5d7488;'>Per meal ≈ 350 kcal.</p>" + closing;
        // A target and a date without any food are not a diet: the section is left out entirely,
        // heading included.
        QTest::newRow("no foods, target and date saved")
            << QByteArray() << QByteArray("diet_daily_target,850\r\ndiet_saved_date,2025-03-01\r\n")
            << QString();
    }
    void html_diet()
    {
        QFETCH(QByteArray, plan);
        QFETCH(QByteArray, settings);
        QFETCH(QString, expected);
        // The files are written as raw text, so the table can hold values such as "n/a" and "abc"
        // that a typed save_diet() could not take. The plan needs its header line, and the
        // settings are bare key and value lines.
        folder->write(storage::DIET_FILE, "name,grams,kcal,fat,moist\r\n" + plan);
        folder->write(storage::SETTINGS_FILE, settings);
        const QString html = html_now();
        QCOMPARE(section(html, "Current diet (one meal)"), expected);
        // An empty expected text would also match a heading with nothing under it, so the
        // heading's presence is checked by itself.
        QCOMPARE(html.contains("Current diet"), !expected.isEmpty());
    }

    // The curve: heading, nadir sentence, image and the day's notes sorted as text.
    void html_curve()
    {
        const QString day = "2025-03-07";
        // The readings are stored out of order and in different spellings of the time. Three of
        // them must add no note: the one without a note, the one that belongs to another curve,
        // and the one on the same day that is a spot check.
        storage::add_reading(day, "14:00", 4.2, "mmol/L", "Curve", "lunch <late>", day);
        storage::add_reading(day, "9:30", 6.0, "mmol/L", "Curve", "walk & sniff", day);
        storage::add_reading(day, "09:30", 7.0, "mmol/L", "Curve", "b second", day);
        storage::add_reading(day, "09:30", 7.0, "mmol/L", "Curve", "a first", day);
        storage::add_reading(day, "10:00", 7.0, "mmol/L", "Curve", "", day);
        storage::add_reading(day, "8.30", 7.0, "mmol/L", "Curve", "off the chart", day);
        storage::add_reading(day, "10:15", 7.0, "mmol/L", "Curve", "sensor", day);   // imported
        storage::add_reading("2025-03-01", "08:00", 7.0, "mmol/L", "Curve", "another day", "2025-03-01");
        storage::add_reading(day, "08:00", 7.0, "mmol/L", "Random", "a spot check");

        const QString html = html_now(storage::Profile(), false, true, day,
                                      "Nadir (lowest): 4.2 mmol/L at 14:00.");
        // Readings whose time can be read come in order of time. "09:30" and "9:30" are the same
        // minute, so these three are ordered by their text, "09:30 a" before "09:30 b" before
        // "9:30 w". "8.30" is not a time and goes last. The note "sensor" marks an imported
        // reading, so it is not listed but counted in the line on what was used to measure.
        QCOMPARE(section(html, "Glucose curve — 7 Mar 2025"),
                 "<p style='color:#5d7488;'>Nadir (lowest): 4.2 mmol/L at 14:00.</p>"
                 "<p style='color:#5d7488;'>Dose in force that day: not recorded.</p>"
                 "<img src='curve' width='700'>"
                 "<p style='color:#5d7488;'>Notes on the day: 09:30 a first; 09:30 b second; "
                 "9:30 walk &amp; sniff; 14:00 lunch &lt;late&gt;; 8.30 off the chart.</p>"
                 "<p style='color:#5d7488;'>Measured with: a meter not named in the profile and a sensor "
                 "(imported readings).</p>");

        // The time-in-range line stands between the nadir and the chart,
        // the dose in force after it.
        QVERIFY(section(reports::_html(report_content::stored(), storage::Profile(), "Dog", false, true, day, "N",
                                       storage::readings_shown(day, reports::SPOT_COUNT), TODAY,
                                       "In range <x>"),
                        "Glucose curve — 7 Mar 2025")
                    .startsWith("<p style='color:#5d7488;'>N</p><p style='color:#5d7488;'>In range &lt;x&gt;</p>"
                                "<p style='color:#5d7488;'>Dose in force that day: not recorded.</p>"
                                "<img src='curve' width='700'>"));

        // A sensor's LO and HI readings are counted under the nadir.
        storage::add_reading("2025-03-03", "03:00", 2.0, "mmol/L", "Curve", "", "2025-03-03");
        // add_reading() takes the value as a number, so a "LO" can only get into the file as a row
        // of text. The readings are loaded, the row is added and the whole file is written back,
        // which keeps the rows saved before.
        storage::_rewrite(storage::READINGS_FILE, storage::READING_FIELDS,
                          storage::load_readings()
                              << Record{{"date", "2025-03-03"}, {"time", "04:00"}, {"value", "LO"}, {"unit", "mmol/L"},
                                        {"context", "Curve"}, {"note", "sensor"}, {"curve", "2025-03-03"}});
        QVERIFY(section(html_now(storage::Profile(), false, true, "2025-03-03", "N"), "Glucose curve — 3 Mar 2025")
                    .startsWith("<p style='color:#5d7488;'>N</p>"
                                "<p style='color:#5d7488;'>1 reading below the sensor's range (LO).</p>"));

        // A curve without notes has no notes paragraph.
        storage::add_reading("2025-03-02", "08:00", 7.0, "mmol/L", "Curve", "", "2025-03-02");
        // The reading just saved has an empty note, and the check looks for the bare word "Notes",
        // so a heading without any notes after it would fail as well.
        QVERIFY(!section(html_now(storage::Profile(), false, true, "2025-03-02", "N"),
                         "Glucose curve — 2 Mar 2025").contains("Notes"));
    }

    // The injection log of the last fourteen days: a line a day, newest
    // first, and how they went; the curve's heading and marks take the day's
    // recorded injections.
    void html_injections()
    {
        fill_fixture();  // twice daily, 07:30 and 19:30; a curve on 7 Mar
        // Saves one injection with the fields in the order they are read aloud in a report line.
        // The note comes last and is optional, as most rows have none.
        const auto inject = [](const QString& date, const QString& time, const QString& slot,
                               const QString& outcome, const QString& units, const QString& by,
                               const QString& note = QString()) {
            storage::save_injection(Record{{"date", date}, {"time", time}, {"slot", slot}, {"units", units},
                                           {"outcome", outcome}, {"by", by}, {"note", note}});
        };
        inject("2025-03-07", "07:34", "morning", "given", "4", "Sam");
        inject("2025-03-06", "07:40", "morning", "skipped", "", "Alex", "not eating <at all>");
        inject("2025-03-06", "19:40", "evening", "part", "2", "Jo");
        // The row is dated by the clock, but an injection at 00:20 in the evening slot belongs to
        // the evening before. The log therefore shows it a day earlier, with the time since the
        // set 19:30: 4 hours 50 minutes.
        inject("2025-03-06", "00:20", "evening", "given", "4", "");  // the 5th's evening
        inject("2025-02-07", "07:30", "morning", "given", "4", "Sam");  // before the four weeks

        // 28 days with two injections each make 56. Two were given, one was a part dose and one
        // skipped, which leaves 52. The row dated before the period is not counted. No time of day
        // is passed here, so this evening counts as not recorded, unlike in pdf_injections().
        const QString html = html_now(storage::load_profile(), false, true, "2025-03-07", "N");
        const QString injections = section(html, "Injections");
        QVERIFY2(injections.startsWith("<p style='color:#5d7488;'>2 given, 1 part dose, 1 skipped, 52 not "
                                       "recorded, over the period.</p><table>"),
                 qPrintable(injections));
        // One row for each day of the period, also for days on which nothing was recorded. The two
        // checks on the first and the last row show that they run from the newest to the oldest.
        QCOMPARE(injections.count("<tr>"), 28);
        QVERIFY(section(html, "Summary of the period")
                    .contains(summary_row("Injections", "2 given, 1 part dose, 1 skipped, 52 not recorded")));
        // The row's place is compared with that of the first "<tr>", so it must not only exist but
        // come first.
        QVERIFY(injections.indexOf(about_row("Fri 7 Mar", "Morning: given 07:34, 4 units, Sam · Evening: "
                                                         "not recorded"))
                == injections.indexOf("<tr>"));
        QVERIFY(injections.contains(about_row("Thu 6 Mar", "Morning: skipped 07:40, Alex — not eating "
                                                           "&lt;at all&gt; · Evening: part dose 19:40, 2 units, Jo")));
        QVERIFY(injections.contains(about_row("Wed 5 Mar", "Morning: not recorded · Evening: given 00:20 (4 h 50 m after the time), 4 units, who: not said")));
        QVERIFY(injections.endsWith(about_row("Sat 8 Feb", "Morning: not recorded · Evening: not recorded")
                                    + "</table>"));
        // The curve, whose heading says the morning's dose, comes before the log.
        QVERIFY(html.indexOf("Glucose curve — 7 Mar 2025 · 4 units given at 07:34</h3>") > 0);
        QVERIFY(html.indexOf("<h3 style='color:#16293b;'>Injections</h3>")
                > html.indexOf("Glucose curve — 7 Mar 2025 · 4 units given at 07:34</h3>"));

        GlucoseCurveRenderer chart;
        testing::set_stored_curve(chart, "2025-03-07");
        // Marks are in minutes from midnight: 07:34 is 7 × 60 + 34 = 454. The recorded injection
        // takes the place of the morning's set time, and the evening, for which nothing was
        // recorded, keeps its mark at the set 19:30, minute 1170.
        QCOMPARE(chart.marks(), (QList<glucose::FeedMark>{{454, "injected 07:34"}, {1170, "fed 19:30"}}));
        // No dose times: no section, and a curve heading without a dose.
        storage::Profile no_times = storage::load_profile();
        // Only this copy loses its times; the saved profile still has them. The document takes its
        // injection times from the profile passed in.
        no_times.set("time_am", "");
        no_times.set("time_pm", "");
        QVERIFY(!html_now(no_times).contains("<h3 style='color:#16293b;'>Injections</h3>"));
    }

    // The report's injection log read back from the PDF, counted to the
    // moment the report is made: the evening still to come is not missed.
    void pdf_injections()
    {
        fill_fixture();
        storage::save_injection(Record{{"date", "2025-03-07"}, {"time", "07:34"}, {"slot", "morning"},
                                       {"units", "4"}, {"outcome", "given"}, {"by", "Sam"}, {"note", ""}});
        // A skip with its reason and note, and an evening given twice.
        storage::save_injection(Record{{"date", "2025-03-06"}, {"time", "07:40"}, {"slot", "morning"},
                                       {"units", ""}, {"outcome", "skipped"}, {"by", "Sam"},
                                       {"note", "not eating\nsick at 7"}});
        storage::save_injection(Record{{"date", "2025-03-06"}, {"time", "19:34"}, {"slot", "evening"},
                                       {"units", "4"}, {"outcome", "given"}, {"by", "Mrs Patel"}, {"note", ""}});
        // A second injection in the same slot. It is shown in the evening's row after the first,
        // and counted apart as a second dose, so the number given stays at one for that evening.
        storage::save_injection(Record{{"date", "2025-03-06"}, {"time", "19:36"}, {"slot", "evening"},
                                       {"units", "4"}, {"outcome", "given"}, {"by", "Tom"}, {"note", ""}});
        // Pinning the clock to noon puts the 19:30 injection in the future, so it is "not due yet"
        // and not counted: of 55 due, two were given and one skipped, which leaves 52.
        present::pin(QDateTime(TODAY, QTime(12, 0)));
        const QString pdf = folder->path() + "/report.pdf";
        testing::write_report(pdf, "2025-03-07");
        // The pin is shared by the whole program, so it has to be undone before anything that can
        // fail. A QVERIFY between the two calls would return early and leave the later tests at
        // noon of TODAY.
        present::pin(QDateTime());
        // The -layout option keeps the cells of a table row on one line, and simplified() then
        // turns the runs of blanks between them into one. Without both, a label and its value
        // would not read as one string.
        const QString text = run("pdftotext", {"-layout", pdf, "-"}).simplified();
        for (const QString& expected :
             QStringList{"Injections", "2 given, 0 part doses, 1 skipped, 52 not recorded, 1 second dose, over the period.",
                         "Fri 7 Mar Morning: given 07:34, 4 units, Sam · Evening: not due yet",
                         "Morning: skipped 07:40, Sam — not eating (note: sick at 7)",
                         "Evening: given 19:34, 4 units, Mrs Patel; second dose given 19:36, 4 units, Tom",
                         "Glucose curve — 7 Mar 2025 · 4 units given at 07:34"})
            QVERIFY2(text.contains(expected), qPrintable(expected + "\n---\n" + text));
        // The folder can be set from outside, so that the pictures can be collected after a run.
        // Otherwise they go to the temporary folder. Whether the pictures were written is not
        // checked: nothing in the tests depends on them.
        const QString out = qEnvironmentVariable("QUILLABY_TEST_OUT", QDir::tempPath());
        QDir().mkpath(out);
        run("pdftoppm", {"-png", "-r", "80", pdf, out + "/injections_report_page"});
    }

    // The daily records of the period, newest first: one dated after the
    // report's day or before the period is left out.
    void html_daily_records()
    {
        // Eight days are saved out of order. The last of them is the day after TODAY, so seven
        // rows are left, and their order has to come from sorting. Only the row of TODAY has a
        // note.
        for (int d : {3, 1, 8, 5, 2, 7, 4, 6})
            add_obs(QStringLiteral("2025-03-0%1").arg(d), d == 7 ? "Ate <half> & slept" : "");
        add_obs("2025-02-07");
        const QString daily = section(html_now(), "Daily records");
        QCOMPARE(daily.count("<tr>"), 7);
        QVERIFY(!daily.contains("8 Mar 2025"));
        QVERIFY(!daily.contains("7 Feb 2025"));
        const QString td = "<td style='color:#5d7488; padding:2px 14px 2px 0;'>";
        // In the words the daily check shows: drinking "A bit off" is kept in
        // the file and shown as "More than usual".
        const QString answers = "Eating: Normal · Drinking: More than usual · Weeing / toilet: Normal · "
                                "Energy &amp; mood: Worse";
        // The note follows the answers after a full stop, and a day without a note ends without
        // one. Checking the start of the section also pins the newest day as the first row.
        QVERIFY2(daily.startsWith("<table><tr>" + td + "7 Mar 2025</td><td>" + answers
                                  + ". Ate &lt;half&gt; &amp; slept</td></tr>"
                                  "<tr>" + td + "6 Mar 2025</td><td>" + answers + "</td></tr>"),
                 qPrintable(daily));
        QVERIFY(daily.endsWith(td + "1 Mar 2025</td><td>" + answers + "</td></tr></table>"));
        QVERIFY(!html_now().contains("<h3 style='color:#16293b;'>Spot readings"));
    }

    // The spot readings of the period, newest first, each in its own unit;
    // curve readings are never among them; a reading below the low target is
    // marked in the caution colour and a hypo-level one in the danger colour,
    // each with its words, in the list and in the summary.
    void html_spot_readings()
    {
        storage::set_setting("glucose_unit", "mmol/L");
        // The values climb from 5.25 to 8.0 over twelve days, but the period starts on the eighth
        // of them. The first one in is therefore 5 + 8 × 0.25 = 7.0, and the 5.25 must not be
        // given as the lowest.
        for (int i = 1; i <= 12; ++i)
            storage::add_reading(QStringLiteral("2025-02-%1").arg(i, 2, 10, QChar('0')), "07:30",
                                 5 + i * 0.25, "mmol/L", "Random");
        storage::add_reading("2025-02-12", "19:05", 120.0, "mg/dL", "Nadir (lowest)", "after <tea>");
        // Same day and minute as the reading before it, so the time can't decide the order. The
        // list is expected to keep these two in the order they were stored.
        storage::add_reading("2025-02-12", "19:05", 6.25, "mmol/L", "Hypo episode");
        storage::add_reading("2025-03-01", "08:00", 7.0, "mmol/L", "Curve", "", "2025-03-01");
        storage::add_reading("2025-03-02", "08:00", 3.0, "mmol/L", "Random");
        // 81 mg/dL is 4.5 mmol/L: below the low target of 5.0 but not a hypo. The levels have to
        // be compared in one unit while the text keeps the reading's own.
        storage::add_reading("2025-03-03", "08:00", 81, "mg/dL", "Random");

        const QString html = html_now(with_pairs(storage::Profile(), {"meter", "Pet meter <2>"}));
        const QString spots = section(html, "Spot readings");
        QCOMPARE(spots.count("<li>"), 9);  // 8 to 12 Feb, two more on the 12th, 2 and 3 Mar
        QVERIFY(!spots.contains("Curve"));
        QVERIFY2(spots.startsWith("<p style='color:#5d7488;'>Measured with: Pet meter &lt;2&gt;.</p>"
                                  "<ul><li>3 Mar 2025 08:00 — <span style='color:#8f5b06; font-weight:600;'>81 "
                                  "mg/dL (below target)</span> · Random</li>"
                                  "<li>2 Mar 2025 08:00 — <span style='color:#c0392b; font-weight:600;'>3.0 "
                                  "mmol/L (hypo)</span> · Random</li>"
                                  "<li>12 Feb 2025 19:05 — 120 mg/dL · Nadir (lowest) — "
                                  "<i>after &lt;tea&gt;</i></li>"
                                  "<li>12 Feb 2025 19:05 — 6.2 mmol/L · Hypo episode</li>"),
                 qPrintable(spots));
        QVERIFY(spots.endsWith("<li>8 Feb 2025 07:30 — 7.0 mmol/L · Random</li></ul>"));
        QVERIFY(!spots.contains("7 Feb 2025"));
        const QString summary = section(html, "Summary of the period");
        // The lowest and highest are found across both units: 3.0 mmol/L is the lowest although 81
        // and 120 are stored in the other one. The two readings below target include the one at
        // hypo level, which is why that one is in brackets and not added.
        QVERIFY2(summary.contains(summary_row(
                     "Spot readings",
                     "9 readings · lowest <span style='color:#c0392b; font-weight:600;'>3.0 mmol/L on 2 Mar "
                     "(hypo)</span> · highest 8.0 mmol/L on 12 Feb · <span style='color:#c0392b; "
                     "font-weight:600;'>2 below the low target (1 at hypo level)</span> · 0 above the high target")),
                 qPrintable(summary));
    }

    // A unit stored as "mg/dl" is mg/dL in the report: in the spot list and
    // on the curve, where it is converted to the display unit.
    void unit_in_any_letter_case()
    {
        // The display unit is also saved in lower case, so this covers the setting as well as the
        // readings.
        storage::set_setting("glucose_unit", "mg/dl");
        storage::add_reading("2025-02-12", "19:05", 120.0, "mg/dl", "Random");
        storage::add_reading("2025-03-01", "08:00", 5.0, "mmol/L", "Curve", "", "2025-03-01");
        storage::add_reading("2025-03-01", "10:00", 126.0, "MG/DL", "Curve", "", "2025-03-01");
        QVERIFY(section(html_now(), "Spot readings")
                    .contains("<ul><li>12 Feb 2025 19:05 — 120 mg/dL · Random</li>"));
        GlucoseCurveRenderer chart;
        // 5.0 mmol/L becomes 90 mg/dL, lower than the 126 already in that unit. Had "MG/DL" not
        // been recognised, the 126 would have been taken for mmol/L and multiplied by 18.
        QCOMPARE(testing::set_stored_curve(chart, "2025-03-01"),
                 QStringLiteral("Nadir (lowest): 90 mg/dL at 08:00 on 1 Mar 2025."));
        QCOMPARE(chart.points()[1].value, 126.0);
        QCOMPARE(chart.decimals(), 0);
    }

    void curve_image_data()
    {
        QTest::addColumn<QString>("unit");            // the display unit setting
        QTest::addColumn<QStringList>("readings");    // time=value unit
        QTest::addColumn<QString>("nadir");           // empty: no image
        // 72 mg/dL is 4.0 mmol/L, just under the 4.2 measured two hours before. Comparing the bare
        // numbers would pick the wrong reading.
        QTest::newRow("mmol/L") << "mmol/L" << QStringList{"07:30=12.4 mmol/L", "14:00=4.2 mmol/L",
                                                           "16:00=72 mg/dL"}
                                << "Nadir (lowest): 4.0 mmol/L at 16:00 on 7 Mar 2025.";
        // 4.2 × 18 is 75.6. In mg/dL values are shown without decimals, so the sentence says 76.
        QTest::newRow("mg/dL converts and rounds") << "mg/dL" << QStringList{"07:30=12.4 mmol/L",
                                                                             "14:00=4.2 mmol/L"}
                                                   << "Nadir (lowest): 76 mg/dL at 14:00 on 7 Mar 2025.";
        QTest::newRow("empty unit setting means mmol/L")
            << "" << QStringList{"07:30=90 mg/dL"} << "Nadir (lowest): 5.0 mmol/L at 07:30 on 7 Mar 2025.";
        QTest::newRow("reading without a unit is mmol/L")
            << "mg/dL" << QStringList{"07:30=5"} << "Nadir (lowest): 90 mg/dL at 07:30 on 7 Mar 2025.";
        // The 08:00 reading is stored after the 14:00 one with the same value, so taking the first
        // lowest of the file would give the wrong time. The readings have to be in order of time
        // before the nadir is picked.
        QTest::newRow("equal lowest: the earliest, as the chart marks it")
            << "mmol/L" << QStringList{"14:00=4.0 mmol/L", "08:00=4.0 mmol/L", "10:00=9 mmol/L"}
            << "Nadir (lowest): 4.0 mmol/L at 08:00 on 7 Mar 2025.";
        // The 2.0 would be the nadir, but its time can't be placed on the axis. It must not appear
        // in the sentence either, or the text would name a point that the chart doesn't show.
        QTest::newRow("unplottable readings are skipped")
            << "mmol/L" << QStringList{"8.30=2.0 mmol/L", "09:00=n/a mmol/L", "09:30=6.5 mmol/L"}
            << "Nadir (lowest): 6.5 mmol/L at 09:30 on 7 Mar 2025.";
        // "LO" has no number, yet it means less than the sensor can measure, so it counts as lower
        // than any value given. "HI" is likewise on the curve without being the nadir.
        QTest::newRow("a sensor's LO is the nadir")
            << "mmol/L" << QStringList{"07:30=12.4 mmol/L", "03:15=LO mmol/L", "09:00=HI mmol/L"}
            << "Nadir (lowest): LO (below the sensor's range) at 03:15 on 7 Mar 2025.";
        QTest::newRow("times without a colon: no curve")
            << "mmol/L" << QStringList{"8.30=5.0 mmol/L", "0930=6.0 mmol/L"} << "";
    }
    void curve_image()
    {
        QFETCH(QString, unit);
        QFETCH(QStringList, readings);
        QFETCH(QString, nadir);
        storage::set_setting("glucose_unit", unit);
        QList<Record> rows;
        for (const QString& r : readings) {
            // Each reading is written as time=value unit and taken apart here. Without a blank the
            // last part is empty, and that is how the row for a reading without a unit gets an
            // empty one. The values stay text, so "LO" and "n/a" can be stored.
            const QString time = r.section('=', 0, 0);
            const QString rest = r.section('=', 1);
            rows.append({{"date", "2025-03-07"}, {"time", time}, {"value", rest.section(' ', 0, 0)},
                         {"unit", rest.section(' ', 1)}, {"context", "Curve"}, {"curve", "2025-03-07"}});
        }
        storage::_rewrite(storage::READINGS_FILE, storage::READING_FIELDS, rows);
        const auto [image, sentence] = reports::curve_image(testing::stored_content("2025-03-07"));
        QCOMPARE(sentence, nadir);
        // Picture and sentence go together: either both are there or neither, so the report has no
        // nadir line without a chart.
        QCOMPARE(image.has_value(), !nadir.isEmpty());
        if (image)
            QCOMPARE(image->size(), QSize(700, 300));
    }

    void weight_points()
    {
        // Two of these have no usable date: one isn't in ISO form and one names a day that doesn't
        // exist. Both are dropped. The others are sorted by date, and the two of the same day stay
        // in the order given, 21.5 before 21.4.
        const QList<QPair<QString, double>> stored = {
            {"2025-03-02", 21.5}, {"7 Mar", 20.1}, {"2025-01-05", 22.4}, {"2025-02-30", 20.2},
            {"2025-03-02", 21.4}, {"2024-12-25", 23.0}};
        const QList<QPair<QString, double>> expected = {
            {"25 Dec", 23.0}, {"5 Jan", 22.4}, {"2 Mar", 21.5}, {"2 Mar", 21.4}};
        QCOMPARE(reports::weight_points(stored), expected);
    }

    // What the report's curve chart is given: display unit, targets as lines
    // and as the range to include, straight segments, walks and feed marks.
    void curve_chart_inputs()
    {
        const QString day = "2025-03-07";
        storage::set_setting("glucose_unit", "mg/dL");
        // The readings are in both units and the display is mg/dL: 12.4 × 18 = 223.2 and 4.2 × 18
        // = 75.6, while the 150 is taken as it is. The fourth, at "8.30", has the lowest value and
        // no readable time, so three points are left and 75.6 is the nadir.
        storage::add_reading(day, "07:30", 12.4, "mmol/L", "Curve", "", day);
        storage::add_reading(day, "14:00", 4.2, "mmol/L", "Curve", "", day);
        storage::add_reading(day, "16:00", 150, "mg/dL", "Curve", "", day);
        storage::add_reading(day, "8.30", 3.0, "mmol/L", "Curve", "", day);
        storage::add_exercise(day, "10:00", "10:40");
        // This start can't be read as a time and the next walk belongs to another day. One band is
        // left, from 10:00 to 10:40, minutes 600 to 640.
        storage::add_exercise(day, "11.00", "11:30");
        storage::add_exercise("2025-03-06", "09:00", "09:30");
        storage::set_setting("smooth_curve", "1");   // the report never smooths
        storage::Profile p;
        p.set("frequency", "Twice daily");
        p.set("time_am", "07:30");
        // The blanks around the time are there to be trimmed: the evening's mark has to come out
        // at minute 1170 with "19:30" in its text.
        p.set("time_pm", " 19:30 ");
        storage::save_profile(p);

        GlucoseCurveRenderer chart;
        // No injection was recorded on this day, so the time is counted from the one set in the
        // profile, and the sentence says so: 07:30 to 14:00 is 6 hours 30 minutes.
        QCOMPARE(testing::set_stored_curve(chart, day), QStringLiteral("Nadir (lowest): 76 mg/dL at 14:00 on 7 Mar 2025, 6 h 30 m after the set injection time, 07:30."));
        QCOMPARE(chart.points().size(), 3);
        QCOMPARE(chart.points()[0].minute, 450.0);
        QVERIFY(qFuzzyCompare(chart.points()[0].value, 12.4 * 18));
        QVERIFY(qFuzzyCompare(chart.points()[1].value, 75.6));
        QCOMPARE(chart.points()[1].time, QStringLiteral("14:00"));
        QCOMPARE(chart.points()[2].value, 150.0);
        QCOMPARE(chart.bands(), (QList<ExerciseBand>{{600.0, 640.0}}));
        // No targets are saved yet, so these are the defaults of 5.0 and 14.0 mmol/L in the
        // display unit: 5 × 18 = 90 and 14 × 18 = 252.
        QVERIFY(qFuzzyCompare(chart.low(), 90.0));
        QVERIFY(qFuzzyCompare(chart.high(), 252.0));
        QCOMPARE(chart.smooth(), false);
        QCOMPARE(chart.decimals(), 0);
        QCOMPARE(chart.marks(), (QList<glucose::FeedMark>{{450, "fed 07:30"}, {1170, "fed 19:30"}}));

        // Own targets, in mmol/L; one that is not a number counts as the default.
        storage::set_setting("glucose_unit", "mmol/L");
        // Each target falls back by itself: the low one is read as 4.4 while the unreadable high
        // one becomes 14.0. The same chart is filled again, so what it held in mg/dL has to be
        // replaced, the number of decimals included.
        storage::set_setting("target_low", "4.40");
        storage::set_setting("target_high", "high");
        testing::set_stored_curve(chart, day);
        QVERIFY(qFuzzyCompare(chart.low(), 4.4));
        QVERIFY(qFuzzyCompare(chart.high(), 14.0));
        QCOMPARE(chart.decimals(), 1);
        storage::set_setting("target_low", "");
        testing::set_stored_curve(chart, day);
        QVERIFY(qFuzzyCompare(chart.low(), 5.0));
    }

    void weight_chart_ideal_data()
    {
        QTest::addColumn<QString>("ideal");
        // The chart holds the ideal weight as an optional value, and the test reads it with
        // value_or(0). That works because a saved 0 is itself treated as no ideal weight.
        QTest::addColumn<double>("expected");   // 0: no ideal line
        QTest::newRow("set") << "19.5" << 19.5;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("unreadable") << "about 20" << 0.0;
    }
    void weight_chart_ideal()
    {
        QFETCH(QString, ideal);
        QFETCH(double, expected);
        storage::Profile p;
        p.set("weight_ideal", ideal);
        storage::save_profile(p);
        // The later weigh-in is saved first, so the expected points also show that the chart gets
        // them in order of date.
        storage::add_weight("2025-03-02", 21.5);
        storage::add_weight("2025-01-05", 22.4);
        WeightChartRenderer chart;
        QVERIFY(reports::set_weight_chart(chart, weigh_ins::dated(storage::load_weights()), storage::load_profile()));
        QCOMPARE(chart.points(), (QList<WeightChartRenderer::Point>{{"5 Jan", 22.4}, {"2 Mar", 21.5}}));
        QCOMPARE(chart.ideal().value_or(0), expected);
    }

    void weight_image()
    {
        QVERIFY(!testing::stored_weight_image());
        // The file exists and has rows, but none with a usable date. That has to count as no
        // weigh-ins, or the chart would be asked to draw without a single point.
        folder->write(storage::WEIGHT_FILE, "date,weight_kg\r\n7 Mar,20.1\r\n2025-02-30,20.2\r\n");
        QVERIFY(!testing::stored_weight_image());   // no weigh-in with a real ISO date
        storage::add_weight("2025-03-01", 21.0);
        const auto image = testing::stored_weight_image();
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(700, 230));
    }

    // A real report from a fixture folder, read back from the PDF.
    void pdf_from_fixture()
    {
        fill_fixture();
        const QString pdf = folder->path() + "/Fennick vet report.pdf";
        testing::write_report(pdf, "2025-03-07", FOUR_WEEKS);

        // Every page is A4 (595 x 842 points).
        const QString info = run("pdfinfo", {"-f", "1", "-l", "99", pdf});
        const QStringList sizes = info.split('\n').filter(QRegularExpression("^Page +\\d+ size:"));
        QVERIFY2(!sizes.isEmpty(), qPrintable(info));
        for (const QString& line : sizes)
            QVERIFY2(line.contains(QRegularExpression("595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")),
                     qPrintable(line));
        const QString text = run("pdftotext", {"-layout", pdf, "-"});
        for (const QString& expected :
             QStringList{"Fennick — diabetes report", "For the vet · ", "About", "Collie & Lab", "Weight over time",
              "Current diet (one meal)", "10.0% true fat", "Glucose curve — 7 Mar 2025",
              "Nadir (lowest): 4.2 mmol/L at 14:00 on 7 Mar 2025, 6 h 30 m after the set injection time, 07:30.",
              "In range 82 % · below 17 % · above 1 % · mean of the 5 readings: 8.6 mmol/L",
              "Notes on the day: 14:00 a little wobbly.",
              "Summary of the period", "Days covered", "8 Feb 2025 to 7 Mar 2025 (28 days)",
              "Dr Ames", "Brook Vets", "01632 960000",
              "Daily records", "Quiet evening", "Spot readings",
              "6 Mar 2025 07:25 — 11.0 mmol/L · Pre-injection (fasting)", "Created by Quillaby."})
            QVERIFY2(text.contains(expected), qPrintable(expected + "\n---\n" + text));

        const QString images = run("pdfimages", {"-list", pdf});
        // The listing starts with two header lines, which are skipped. A picture that runs over a
        // page break is drawn on both pages and would be listed twice. The type is checked as
        // well, so a transparency mask, listed as an entry of its own, would fail too.
        const QStringList lines = images.split('\n', Qt::SkipEmptyParts).mid(2);
        // Two pictures, each drawn once: none is split over a page break.
        QVERIFY2(lines.size() == 2, qPrintable(images));
        for (const QString& line : lines)
            QVERIFY2(line.contains(" image "), qPrintable(images));

        // Each chart stands on its own line under its heading: the heading of
        // the next section follows one picture's height (230 px = 172.5 pt) later.
        QString boxes;
        // The -bbox option gives each word its own element with its position on the page.
        // Positions start again on each page, so the two headings can only be compared within the
        // page that holds the word "Weight".
        for (const QString& page : run("pdftotext", {"-bbox", pdf, "-"}).split("<page"))
            if (page.contains(">Weight<"))
                boxes = page;
        // Gives the top edge of the first such word on that page, or -1 if it isn't there. The
        // check below then fails for a heading that has moved to another page, as -1 is not below
        // the first one.
        auto top_of = [&](const QString& word) {
            const auto m = QRegularExpression("yMin=\"([0-9.]+)\"[^>]*>" + word + "<").match(boxes);
            return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
        };
        const double weight_top = top_of("Weight");
        const double next_top = top_of("Injections");
        QVERIFY2(weight_top > 0 && next_top > weight_top, qPrintable(boxes));
        // The upper limit leaves 50 points for the heading and the spacing. If the picture stood
        // beside the text or the section were split, the distance would fall outside what one
        // picture's height allows.
        QVERIFY2(next_top - weight_top < 172.5 + 50, qPrintable(QString::number(next_top - weight_top)));

        // pages as PNG, for a person to look at
        const QString out = qEnvironmentVariable("QUILLABY_TEST_OUT", QDir::tempPath());
        QDir().mkpath(out);
        run("pdftoppm", {"-png", "-r", "80", pdf, out + "/report_page"});
    }

    // A4 less 14 mm margins leaves 688 px at 96 dpi: the 700 px charts are
    // scaled to fit instead of losing their right-hand end.
    void charts_fit_the_page()
    {
        QTextDocument doc;
        QImage wide(700, 230, QImage::Format_ARGB32);
        wide.fill(Qt::white);
        doc.addResource(QTextDocument::ImageResource, QUrl("weight"), wide);
        doc.addResource(QTextDocument::ImageResource, QUrl("small"), wide.scaled(300, 100));
        // The images are known to the document by the same names that the markup uses, so
        // setHtml() finds them without a file. The small one is there to show that a picture that
        // fits is left alone.
        doc.setHtml("<p>x</p><img src='weight' width='700'><img src='small' width='300'>");
        doc.setPageSize(QSizeF(688, 1000));
        // The page size has to be set before this call, since the width to fit into comes from it.
        // With Qt's usual document margin of 4 that is 688 - 8 = 680, so the 700 px chart shrinks
        // and the 300 px one doesn't.
        reports::fit_images_to_width(doc);
        QList<qreal> widths;
        // In a QTextDocument an image is a piece of text with an image format, so the widths are
        // found by walking the fragments of each block. Their order is that of the markup.
        for (QTextBlock b = doc.begin(); b != doc.end(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    widths << it.fragment().charFormat().toImageFormat().width();
        QCOMPARE(widths, (QList<qreal>{688 - 2 * doc.documentMargin(), 300}));
    }

    // The weight chart shows the whole history; its heading says the span.
    void weight_heading_names_its_span()
    {
        storage::add_weight("2025-03-02", 21.5);
        storage::add_weight("2016-01-03", 18.0);
        // A weigh-in without a real date can't be placed on the chart, so it must not reach the
        // heading either. The other two are saved newest first, and the span still has to start at
        // the older one.
        storage::add_weight("sometime", 30.0);
        QCOMPARE(section(html_now(storage::Profile(), true), "Weight over time — 3 Jan 2016 to 2 Mar 2025"),
                 QString("<img src='weight' width='700'>"));
        // The written report reads the weigh-ins once for the chart and the
        // heading: the same span, from the same unsorted file.
        {
            const QString pdf = folder->path() + "/span.pdf";
            testing::write_report(pdf, QString());
            QVERIFY(run("pdftotext", {pdf, "-"}).contains("Weight over time — 3 Jan 2016 to 2 Mar 2025"));
        }
        // With one weigh-in left the first and the last day are the same, and the heading gives
        // that day once instead of a span from it to itself.
        storage::clear_weights();
        storage::add_weight("2025-03-07", 21.5);
        QCOMPARE(section(html_now(storage::Profile(), true), "Weight over time — 7 Mar 2025"),
                 QString("<img src='weight' width='700'>"));
    }

    // A heading never ends a page with what it introduces on the next: with
    // more and more text before it, the curve's heading, its nadir line and
    // its chart always share a page, and nothing moves that already fitted.
    void headings_kept_with_what_follows()
    {
        QImage chart(300, 150, QImage::Format_RGB32);
        chart.fill(Qt::white);
        // Counts the layouts in which heading and chart were apart before the call. If it stayed
        // at 0, the loop would pass without having tested anything, so it is checked after the
        // loop.
        int split_before = 0;
        // Each further line pushes the heading down a little on pages 420 px high, so over 40
        // rounds it comes to stand at many different heights, some of them near the foot of a
        // page.
        for (int lines = 0; lines < 40; ++lines) {
            QTextDocument doc;
            doc.setDefaultFont(fonts::chart(10));
            doc.addResource(QTextDocument::ImageResource, QUrl("curve"), chart);
            QString html;
            for (int i = 0; i < lines; ++i)
                html += "<p>Daily record " + QString::number(i) + "</p>";
            html += "<h3>Glucose curve — 7 Mar 2025</h3><p>Nadir (lowest): 4.2 mmol/L at 14:00.</p>"
                    "<p>In range 88 %</p><p>Dose in force that day: 4 units.</p>"
                    "<p><img src='curve' width='300' height='150'></p>"
                    "<p>Notes on the day.</p>";
            doc.setHtml(html);
            doc.setPageSize(QSizeF(400, 420));
            // Finds the page of the first block that starts with the given text, or of the image
            // if the text is empty. The layout has one long column, so the page is the height
            // divided by that of a page. One pixel is taken off a bottom edge, as a block that
            // ends exactly at a page's end still belongs to that page. -1 means there is no such
            // block.
            auto page_of = [&](const QString& start, bool bottom) {
                for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
                    // A block that holds only an image has a single object replacement character
                    // as its text.
                    const bool image = b.text() == QString(QChar::ObjectReplacementCharacter);
                    if (start.isEmpty() ? image : b.text().startsWith(start)) {
                        const QRectF r = doc.documentLayout()->blockBoundingRect(b);
                        return int((bottom ? r.bottom() - 1 : r.top()) / doc.pageSize().height());
                    }
                }
                return -1;
            };
            // Measured before the call, because moving blocks lays the document out again and the
            // old position is gone.
            const int heading_before = page_of("Glucose curve", false);
            const bool split = heading_before != page_of(QString(), true);
            split_before += split ? 1 : 0;

            reports::keep_headings_with_next(doc);
            const int heading = page_of("Glucose curve", false);
            QVERIFY2(heading >= 0, qPrintable(QString::number(lines)));
            QCOMPARE(page_of("Nadir", true), heading);
            QCOMPARE(page_of("In range", true), heading);
            QCOMPARE(page_of("Dose in force", true), heading);
            QCOMPARE(page_of(QString(), true), heading);
            // A block that already stood with its chart must not be moved, or the report would get
            // gaps and extra pages for nothing.
            if (!split)
                QCOMPARE(heading, heading_before);
        }
        QVERIFY(split_before > 0);   // the fixture does reach the fault
    }

    // Hand-edited weigh-ins and ideal weights far beyond any dog: a weight
    // of 20000000000000000 kg (and its equal) once hung the report's chart,
    // and an ideal weight past the chart's scale was turned into a pixel
    // row no int can hold. The report now comes out, quickly.
    void pdf_with_absurd_weights_data()
    {
        QTest::addColumn<QByteArray>("weights");   // weight_log.csv rows after the header
        QTest::addColumn<QString>("ideal");        // the profile's ideal weight
        // Equal weights give a chart without any spread of its own. At this size adding a small
        // margin to the value changes nothing either, since a double can't hold the difference.
        QTest::newRow("equal 2e16 kg") << QByteArray("2025-03-01,20000000000000000\r\n"
                                                     "2025-03-08,20000000000000000\r\n") << "";
        QTest::newRow("1e300 and -1e300 kg") << QByteArray("2025-03-01,1e300\r\n2025-03-08,-1e300\r\n")
                                             << "19.5";
        QTest::newRow("ideal 1e308 kg") << QByteArray("2025-03-01,20.5\r\n2025-03-08,21\r\n") << "1e308";
        // These are the largest and smallest values a double can hold. Their difference is already
        // infinite, so a scale worked out as highest less lowest has no usable number to start
        // from.
        QTest::newRow("largest weights, largest ideal")
            << QByteArray("2025-03-01,1.7976931348623157e308\r\n2025-03-08,-1.7976931348623157e308\r\n")
            << "1.7976931348623157e308";
    }
    void pdf_with_absurd_weights()
    {
        QFETCH(QByteArray, weights);
        QFETCH(QString, ideal);
        // Both files are written as text, as an owner's editor would leave them, so the values
        // reach the report without passing through a function that saves them.
        folder->write(storage::WEIGHT_FILE, "date,weight_kg\r\n" + weights);
        folder->write(storage::PROFILE_FILE, "name,Fennick\r\nweight_ideal," + ideal.toUtf8() + "\r\n");
        const QString pdf = folder->path() + "/absurd.pdf";
        QElapsedTimer clock;
        clock.start();
        testing::write_report(pdf, QString());
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        // The second weigh-in is dated the day after TODAY and still belongs to the span: the
        // weight chart isn't cut to the report's period.
        QVERIFY(run("pdftotext", {pdf, "-"}).contains("Weight over time — 1 Mar 2025 to 8 Mar 2025"));
    }

    void pdf_without_charts()
    {
        add_obs("2025-03-06");
        const QString pdf = folder->path() + "/plain.pdf";
        testing::write_report(pdf, QString(), FOUR_WEEKS);
        const QString text = run("pdftotext", {pdf, "-"});
        QVERIFY2(text.contains("Dog — diabetes report") && text.contains("Daily records"),
                 qPrintable(text));
        QVERIFY(!text.contains("Weight over time"));
        QVERIFY(!text.contains("Glucose curve"));
        // Only the two header lines of the listing are left, so there is no picture in the file at
        // all.
        QCOMPARE(run("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts).size(), 2);
    }

    // ---- the sitter sheet -----------------------------------------------------------
    // What the sheet says when parts of the profile or the meal are missing.
    void sitter_html_data()
    {
        QTest::addColumn<QStringList>("profile");   // key, value, key, value…
        QTest::addColumn<bool>("meal");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // An empty profile gives a sheet that sends the sitter to the owner for each missing
        // thing. The word "units" must not appear anywhere, so no dose can be read from a sheet
        // for which none was saved.
        QTest::newRow("nothing saved")
            << QStringList() << false
            << QStringList{"Dog — sitter sheet", "Insulin: <i>not saved — ask the owner</i>",
                           "Dose: <i>not saved — ask the owner</i>",
                           "Feeding and injection time: <i>not saved — ask the owner</i>",
                           "No meal saved — ask the owner what to feed.",
                           "Vet: <i>not saved — ask the owner</i>",
                           "Phone: <i>not saved — ask the owner</i>", "Owner's phone: ____",
                           "Weight: <i>not saved — ask the owner</i>",
                           "Where it is kept: <i>not saved — ask the owner</i>",
                           "Used needles go: <i>not saved — ask the owner</i>",
                           "Out-of-hours address: <i>not saved — ask the owner</i>",
                           "Mixing: Mix your insulin exactly as its leaflet says."}
            << QStringList{"units", "<table>", "Address:"};
        // The evening time is still in the profile but doesn't apply to an injection once a day,
        // so it must not be printed. The dose keeps its decimals, and "(recommended)" is a remark
        // for the owner and is dropped. The blank in the phone number becomes a no-break space, so
        // the number can't be split over two lines.
        QTest::newRow("once daily, dose as stored")
            << QStringList{"name", "Rex & Co", "dose", "4.25", "syringe", "U-40 (recommended)",
                           "frequency", "Once daily", "time_am", "08:00", "time_pm", "20:00",
                           "vet_phone", "01632 960000"}
            << true
            << QStringList{"Rex &amp; Co — sitter sheet", "<b>4.25 units</b> with <b>a U-40 syringe</b>",
                           "Feeding and injection time: <b>08:00</b>", "Kibble &lt;light&gt;",
                           "<b>95 g</b>", "01632\u00a0960000</span>"}
            << QStringList{"20:00", "(recommended)", "Phone: <i>"};
        QTest::newRow("twice daily")
            << QStringList{"frequency", "Twice daily", "time_am", "07:30", "time_pm", "19:30",
                           "vet_name", "Dr Ames", "vet_practice", "Brook Vets"}
            << false << QStringList{"<b>07:30 and 19:30</b>", "Dr Ames, Brook Vets"}
            << QStringList{"Vet: <i>"};
        // The insulin, its strength and the device; a mismatch never reaches a stranger as a dose.
        QTest::newRow("matched syringe")
            << QStringList{"insulin_type", "Caninsulin (blue-top)", "dose", "4.0", "device", "U-40 syringe"}
            << false
            << QStringList{"Insulin: <b>Caninsulin (blue-top), U-40</b>",
                           "Dose: <b>4 units</b> with <b>a U-40 syringe</b> — exactly this"}
            << QStringList{"4.0", "not printed"};
        // Both the dose and the name of the syringe are kept off the sheet. The insulin itself is
        // still named, so that the sitter can tell the owner what is there.
        QTest::newRow("mismatched syringe")
            << QStringList{"insulin_type", "Caninsulin (blue-top)", "dose", "5.0", "syringe", "U-100"}
            << false
            << QStringList{"Insulin: <b>Caninsulin (blue-top), U-40</b>",
                           "Dose: <i>not printed — the syringe or pen saved doesn't match the insulin. "
                           "Ask the owner before giving any insulin.</i>"}
            << QStringList{"5 units", "U-100 syringe"};
        // The pen's steps are shown because they decide which doses can be dialled. The word
        // "syringe" must not appear anywhere, not even in the general text of the sheet.
        QTest::newRow("VetPen 16")
            << QStringList{"insulin_type", "Caninsulin (purple-top)", "dose", "6", "device", "VetPen 16"}
            << false
            << QStringList{"Dose: <b>6 units</b> with <b>a VetPen 16 pen (whole-unit steps)</b>"}
            << QStringList{"syringe"};
        // Here the field for the insulin names a pen, so the insulin and its strength are unknown
        // and can't be compared with the device. The sheet then treats the dose as it does for a
        // mismatch.
        QTest::newRow("older VetPen profile: no dose until the insulin is named")
            << QStringList{"insulin_type", "VetPen", "dose", "3", "syringe", "U-40 (recommended)"}
            << false << QStringList{"Dose: <i>not printed"} << QStringList{"3 units"};
        // The number is listed twice on purpose: present with a no-break space and absent with an
        // ordinary one, so no second, breakable copy of it is on the sheet.
        QTest::newRow("out-of-hours vet")
            << QStringList{"vet_oh_name", "Night & Day Vets", "vet_oh_phone", "01632 960999"} << false
            << QStringList{"Out of hours (Night &amp; Day Vets): <span",
                           "<span style='white-space:nowrap;'>01632\u00a0960999</span>"}
            << QStringList{"Out of hours: <i>", "01632 960999"};
        // What the owner saved for the sitter: their phone, the addresses,
        // where the insulin and the used needles go, the weight.
        QTest::newRow("owner, addresses and things at home")
            << QStringList{"owner_name", "Sam Lee", "owner_phone", "07700-900 123", "vet_address",
                           "1 Brook Road, Leeds", "out_of_hours_address", "Unit 3, Ring Road <east>",
                           "insulin_kept", "Fridge, top shelf", "sharps_disposal", "Yellow bin, utility",
                           "weight_now", "21.5"}
            << false
            << QStringList{"Sam Lee", "Owner's phone: <span",
                           "<span style='white-space:nowrap;'>07700\u2011900\u00a0123</span>",
                           "Address: 1 Brook Road, Leeds",
                           "Out-of-hours address: Unit 3, Ring Road &lt;east&gt;", "Where it is kept: Fridge, top shelf",
                           "Used needles go: Yellow bin, utility", "Weight: <b>21.5 kg</b>"}
            << QStringList{"____", "Where it is kept: <i>", "Used needles go: <i>", "Out-of-hours address: <i>",
                           "Weight: <i>", "07700 900"};
        // How to mix it follows the insulin saved.
        QTest::newRow("Caninsulin bottle")
            << QStringList{"insulin_type", "Caninsulin (blue-top)", "device", "U-40 syringe"} << false
            << QStringList{"Mixing: Before first use, shake the Caninsulin bottle thoroughly"}
            << QStringList{"Don't shake"};
        // The same insulin as in the row above, but given with a pen. The advice on mixing depends
        // on the two together, and the word for the bottle's treatment must not appear at all.
        QTest::newRow("Caninsulin in VetPen")
            << QStringList{"insulin_type", "Caninsulin (blue-top)", "device", "VetPen 8"} << false
            << QStringList{"Mixing: Before loading a Caninsulin cartridge into VetPen"}
            << QStringList{"shake"};
        // "Don't shake" contains the word itself, so this row can only rule out the longer "shake
        // the" from the other insulin's advice.
        QTest::newRow("ProZinc")
            << QStringList{"insulin_type", "ProZinc", "device", "U-40 syringe"} << false
            << QStringList{"Mixing: Don't shake ProZinc: mix it by gently rolling the bottle"}
            << QStringList{"shake the"};
        QTest::newRow("no out-of-hours vet")
            << QStringList{"vet_phone", "01632 960000"} << false
            << QStringList{"Out of hours: <i>not saved — ask the owner; the practice's phone message "
                           "gives its out-of-hours number</i>"}
            << QStringList{};
    }
    void sitter_html()
    {
        QFETCH(QStringList, profile);
        QFETCH(bool, meal);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const storage::Profile p = with_pairs(storage::Profile(), profile);
        // The meal is saved to the folder and read back with load_diet(). Without it that call
        // finds no foods, and the sheet has to say that no meal was saved.
        if (meal)
            storage::save_diet(600, 2, {{"Kibble <light>", 95, 330, 9.0, 10.0}}, TODAY);
        const QString html = sitter::sheet_html(p, chart_image::dog_name(p), storage::load_diet());
        for (const QString& text : present)
            QVERIFY2(html.contains(text), qPrintable(text + "\n---\n" + html));
        for (const QString& text : absent)
            QVERIFY2(!html.contains(text), qPrintable(text));
        // The emergency steps are the Emergency card's own, every one of them.
        for (const QString& step : emergency::HYPO_STEPS)
            QVERIFY(html.contains(step));
        for (const QString& text :
             {emergency::HYPO_TITLE, emergency::HYPO_SIGNS, emergency::DKA_TITLE, emergency::DKA_SIGNS})
            QVERIFY2(html.contains(text), qPrintable(text));
    }

    // The sheet as printed: one A4 page, read back as text, and saved as PNG
    // for a person to look at. A long meal makes the type smaller, never a
    // second page.
    void sitter_pdf_data()
    {
        QTest::addColumn<int>("foods");
        // Whether the type is expected to stay at its larger size. Twelve foods don't fit at that
        // size, so the sheet is set smaller to stay on one page.
        QTest::addColumn<bool>("large");
        QTest::newRow("three foods") << 3 << true;
        QTest::newRow("twelve foods") << 12 << false;
    }
    void sitter_pdf()
    {
        QFETCH(int, foods);
        QFETCH(bool, large);
        fill_fixture();
        storage::Profile p = storage::load_profile();
        p.set("syringe", "U-40 (recommended)");
        p.set("vet_oh_name", "Night & Day Vets");
        p.set("vet_oh_phone", "01632 960999");
        p.set("owner_phone", "07700 900123");
        p.set("out_of_hours_address", "Unit 3, Ring Road, Leeds");
        p.set("insulin_kept", "Fridge, top shelf");
        p.set("sharps_disposal", "Yellow sharps bin");
        storage::save_profile(p);
        QList<storage::DietComponent> meal{{"Lean kibble", 120, 420, 9.0, 10.0},
                                           {"Green beans", 40, 12, 0.2, 90.0},
                                           {"Cooked chicken", 35, 60, 3.6, 65.0}};
        // Starts at 3 because three foods are already there, so "foods" is the total. For 12 this
        // adds nine rows, numbered 3 to 11.
        for (int i = 3; i < foods; ++i)
            meal.append({QStringLiteral("Topper %1").arg(i), double(i), 5, 1.0, 50.0});
        storage::save_diet(850, 2, meal, TODAY);
        const QString pdf = folder->path() + "/sitter.pdf";
        testing::write_sitter_sheet(pdf);

        const QString out = qEnvironmentVariable("QUILLABY_TEST_OUT", QDir::tempPath());
        QDir().mkpath(out);
        run("pdftoppm", {"-png", "-r", "80", pdf, out + "/sitter_page_" + QString::number(foods)});

        // The sheet on one page, the blank injection log on the next.
        const QString info = run("pdfinfo", {pdf});
        // The newline is part of the match, as "Pages: 2" alone would also be found in a document
        // of 20 pages.
        QVERIFY2(info.contains(QRegularExpression("Pages: +2\\n")), qPrintable(info));
        const QString grid = run("pdftotext", {"-layout", "-f", "2", "-l", "2", pdf, "-"});
        QVERIFY2(grid.contains("Injection log") && grid.contains("Morning (07:30)")
                     && grid.contains("Evening (19:30)"),
                 qPrintable(grid));
        QCOMPARE(grid.count("Initials"), 2);
        // The week's dates from the day it is printed.
        const QDate today = present::today();
        QString days = grid;
        days.replace(QChar(0x00A0), QLatin1Char(' '));
        for (int day = 0; day < sitter::LOG_DAYS; ++day)
            QVERIFY2(days.contains(dates::format(today.addDays(day), "ddd d MMM")), qPrintable(grid));
        // The day after the last one must be missing, which together with the loop shows that the
        // log has exactly its LOG_DAYS days. Each of them has the choice of how much was eaten
        // twice, once for each injection.
        QVERIFY(!days.contains(dates::format(today.addDays(sitter::LOG_DAYS), "ddd d MMM")));
        QVERIFY2(grid.count("all / part / none") == 2 * sitter::LOG_DAYS, qPrintable(grid));
        const QString first_page = run("pdftotext", {"-f", "1", "-l", "1", pdf, "-"});
        QVERIFY(first_page.contains("Owner's phone:") && !first_page.contains("Injection log"));
        // Each phone number whole on one line of the page, however narrow
        // its column and large its type.
        QString lines = run("pdftotext", {"-layout", "-f", "1", "-l", "1", pdf, "-"});
        // The sheet prints phone numbers with no-break spaces and hyphens. Line breaks are left in
        // the text here, unlike below, so a number split over two lines would not be found.
        lines.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x2011), QLatin1Char('-'));
        for (const char* number : {"01632 960000", "01632 960999", "07700 900123"})
            QVERIFY2(lines.contains(number), qPrintable(QLatin1String(number) + "\n---\n" + lines));
        QVERIFY2(info.contains(QRegularExpression("595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")),
                 qPrintable(info));
        // Read in reading order: the sheet is set in two columns.
        const QString text = run("pdftotext", {pdf, "-"}).simplified();
        // The meal's rows, name beside weight, as laid out on the page.
        const QString laid_out = run("pdftotext", {"-layout", pdf, "-"}).simplified();
        for (const QString& row : QStringList{"Lean kibble 120 g", "Green beans 40 g", "Cooked chicken 35 g"})
            QVERIFY2(laid_out.contains(row), qPrintable(row + "\n---\n" + laid_out));
        for (const QString& expected :
             QStringList{"Fennick — sitter sheet", "Insulin: Lente", "Dose: 4 units with a U-40 syringe",
                         "Feeding and injection time: 07:30 and 19:30", "If Fennick doesn't eat",
                         "Don't give the insulin yet.", "Hypo — low blood sugar —",
                         "If your vet gave you a plan for a hypo, follow it.",
                         "If not, rub a little honey, syrup or jam onto the gums now", "Signs: wobbliness",
                         "High blood sugar / ketones — signs to act on",
                         "Watch for: vomiting",
                         "Dr Ames, Brook Vets", "Owner's phone:", "Weight: 21.5 kg",
                         "Where it is kept: Fridge, top shelf", "Used needles go: Yellow sharps bin",
                         "Out-of-hours address: Unit 3, Ring Road, Leeds"})
            QVERIFY2(text.contains(expected), qPrintable(expected + "\n---\n" + text));
        // The vet's dose is the only dose on the sheet: no sum of any kind.
        QCOMPARE(text.count(QRegularExpression("\\d units")), 1);

        // Large type: the body is set well above the vet report's 10 pt.
        const QString fonts = run("pdftotext", {"-bbox", pdf, "-"});
        // The first "Lean" is the first food of the meal, so its box gives the size of the body
        // text. The pattern follows the order in which pdftotext writes the edges of a word.
        const auto m = QRegularExpression("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">Lean<")
                           .match(fonts);
        QVERIFY2(m.hasMatch(), qPrintable(fonts.left(2000)));
        const double height = m.captured(2).toDouble() - m.captured(1).toDouble();
        QVERIFY2(height > 10, qPrintable(m.captured(0)));   // the vet report's 10 pt is under 10
        // Compared with the expected flag and not just required, so the row with twelve foods also
        // has to come out smaller. Otherwise it would not show that the type shrinks.
        QCOMPARE(height > 12.5, large);   // 11 pt type or more unless it had to shrink to 10
    }

    // A matched, a mismatched and a pen profile as printed, read back and
    // saved as PNG for a person to look at.
    void sitter_pdf_profiles_data()
    {
        QTest::addColumn<QStringList>("profile");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("matched")
            << QStringList{"insulin_type", "Caninsulin (blue-top)", "device", "U-40 syringe"}
            << QStringList{"Insulin: Caninsulin (blue-top), U-40", "Dose: 4 units with a U-40 syringe"}
            << QStringList{"not printed"};
        QTest::newRow("mismatched")
            << QStringList{"insulin_type", "Caninsulin (blue-top)", "device", "U-100 syringe"}
            << QStringList{"Insulin: Caninsulin (blue-top), U-40", "Dose: not printed",
                           "Ask the owner before giving any insulin."}
            << QStringList{"4 units"};
        QTest::newRow("pen")
            << QStringList{"insulin_type", "Caninsulin (blue-top)", "device", "VetPen 8"}
            << QStringList{"Dose: 4 units with a VetPen 8 pen (half-unit steps)"}
            << QStringList{"syringe"};
    }
    void sitter_pdf_profiles()
    {
        QFETCH(QStringList, profile);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        fill_fixture();
        // The row's pairs are laid over the fixture's profile, so the dose of 4 units, the times
        // and the name come from the fixture and only insulin and device change.
        storage::Profile p = with_pairs(storage::load_profile(), profile);
        p.set("vet_oh_phone", "01632 960999");
        storage::save_profile(p);
        const QString pdf = folder->path() + "/sitter.pdf";
        testing::write_sitter_sheet(pdf);
        const QString out = qEnvironmentVariable("QUILLABY_TEST_OUT", QDir::tempPath());
        QDir().mkpath(out);
        run("pdftoppm", {"-png", "-r", "80", pdf,
                         out + "/sitter_" + QString::fromLatin1(QTest::currentDataTag())});
        // The sheet on one page, the blank injection log on the next.
        QVERIFY2(run("pdfinfo", {pdf}).contains(QRegularExpression("Pages: +2\\n")), "two pages");
        // Only the first page is read, as the words that must be absent are about the sheet and
        // not about the blank log behind it.
        const QString text = run("pdftotext", {"-f", "1", "-l", "1", pdf, "-"}).simplified();
        for (const QString& expected : present + QStringList{"Out of hours: 01632 960999",
                                                             "If a dose goes wrong", "A missed dose:"})
            QVERIFY2(text.contains(expected), qPrintable(expected + "\n---\n" + text));
        for (const QString& unwanted : absent)
            QVERIFY2(!text.contains(unwanted), qPrintable(unwanted));
    }

    // The vet report of a matched, a mismatched and a pen profile, read back
    // and saved as PNG.
    void report_pdf_profiles_data()
    {
        QTest::addColumn<QStringList>("profile");
        QTest::addColumn<QStringList>("present");
        QTest::newRow("matched")
            << QStringList{"insulin_type", "ProZinc", "device", "U-40 syringe", "dose", "4.0"}
            << QStringList{"Insulin ProZinc, U-40", "Given with U-40 syringe", "Dose 4 units, twice daily"};
        QTest::newRow("mismatched")
            << QStringList{"insulin_type", "Caninsulin (blue-top)", "device", "U-100 syringe", "dose", "4.0"}
            << QStringList{"Insulin Caninsulin (blue-top), U-40",
                           "Given with U-100 syringe — Caninsulin is U-40: it must be drawn up with a U-40 "
                           "syringe."};
        // The weight of "0.0" is there to show that a zero counts as no weight at all: the row
        // says that it is not recorded.
        QTest::newRow("pen")
            << QStringList{"insulin_type", "Caninsulin (purple-top)", "device", "VetPen 8", "dose", "4.5",
                           "weight_now", "0.0"}
            << QStringList{"Given with VetPen 8 pen (half-unit steps)", "Dose 4.5 units, twice daily",
                           "Current weight not recorded"};
    }
    void report_pdf_profiles()
    {
        QFETCH(QStringList, profile);
        QFETCH(QStringList, present);
        fill_fixture();
        storage::save_profile(with_pairs(storage::load_profile(), profile));
        const QString pdf = folder->path() + "/report.pdf";
        testing::write_report(pdf, QString());
        const QString out = qEnvironmentVariable("QUILLABY_TEST_OUT", QDir::tempPath());
        QDir().mkpath(out);
        run("pdftoppm", {"-png", "-r", "80", "-f", "1", "-l", "1", pdf,
                         out + "/report_" + QString::fromLatin1(QTest::currentDataTag())});
        const QString text = run("pdftotext", {"-layout", pdf, "-"}).simplified();
        for (const QString& expected : present + QStringList{"Created by Quillaby."})
            QVERIFY2(text.contains(expected), qPrintable(expected + "\n---\n" + text.left(1500)));
        QVERIFY(!text.contains("0.0 kg"));
        // The dose is saved as "4.0" and has to be printed as "4". The search covers the whole
        // text, so any reading in the fixture that contained these three characters, 14.0 for one,
        // would fail it as well.
        QVERIFY(!text.contains("4.0"));
    }

    // Ten years of records: the report, a backup and a restore each under a second.
    // Reports of 2 weeks, 12 weeks and ten years read back from the PDF: the
    // summary on page 1 with the About block, every figure the vet needs, the
    // other curves drawn small (each picture once, never split), no heading
    // left at the foot of a page, and long lists summed up.
    void period_reports_data()
    {
        // The name does two things: it picks the records in period_reports() and names the files
        // that are kept for viewing.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<int>("images");
        // The same records as for twelve weeks, seen through a shorter period. The dose change
        // lies before it, so there is none to list, but the day it was set is still given with the
        // dose. The three pictures are the weight chart, the chosen curve and one with the other
        // curve.
        QTest::newRow("2 weeks") << "two_weeks" << 14
            << QStringList{"Days covered 22 Feb 2025 to 7 Mar 2025 (14 days)",
                           "Injections 28 given, 0 part doses, 0 skipped, 0 not recorded",
                           "Curves (2)", "Ketones none above negative", "Water drunk 51–55 ml/kg/day over 2 days measured",
                           "Fructosamine 431 µmol/L (25 Feb 2025)", "Dose changes none in the period",
                           "4.5 units, twice daily (07:30 and 19:30) — set on 25 Jan 2025",
                           "Other curves of the period", "Spot readings"}
            << QStringList{"summed up"} << 3;
        // Eleven curves besides the chosen one are drawn two to a picture, which makes six, and
        // with the weight chart and the chosen curve that is eight. The week with the hypo has two
        // spot readings a day, 14 in all, and day 50 is its last day.
        QTest::newRow("12 weeks") << "twelve_weeks" << 84
            << QStringList{"Days covered 14 Dec 2024 to 7 Mar 2025 (84 days)",
                           "Injections 166 given, 1 part dose, 1 skipped, 0 not recorded",
                           "Curves (12)", "Ketones above negative", "moderate — above trace",
                           "2.9 mmol/L on 2 Feb 2025 (hypo)", "25 Jan 2025: 4.5 units, twice daily (07:30 and 19:30)", "10 Jan 2025 07:20 glucose ++, ketones moderate — above trace",
                           "Fructosamine 512 µmol/L", "Urine glucose and ketones", "Lab results",
                           "Water drunk", "168 entries, summed up per week",
                           "w/c 27 Jan 2025: 14 readings · lowest 2.9 mmol/L on 2 Feb 2025 (hypo)", "Dr Ames", "Brook Vets", "01632 960000",
                           "skipped 07:33, Sam — not eating"}
            << QStringList{} << 8;
        // No injection was recorded in ten years, and the log then says so once. A line per month
        // would read "62 not recorded" for a month of 31 days, so that text must not appear.
        QTest::newRow("ten years") << "ten_years" << 3653
            << QStringList{"Days covered", "summed up per month", "Curves (120)", "120 curves; the newest 12:",
                           "No injection was recorded in the period (0 given, 0 part doses, 0 skipped, 7306 "
                           "not recorded)."}
            << QStringList{"62 not recorded"} << 14;
    }
    void period_reports()
    {
        QFETCH(QString, name);
        QFETCH(int, days);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        QFETCH(int, images);
        if (name == "ten_years")
            fill_ten_years();
        else
            fill_twelve_weeks();
        // Both ends count, so 14 days start 13 days before TODAY: 1 - 14 = -13.
        const report_summary::Period period{TODAY.addDays(1 - days), TODAY};
        const QString pdf = folder->path() + "/" + name + ".pdf";
        QElapsedTimer t;
        t.start();
        // The newest curve comes first in the list. value(0) gives an empty text for an empty
        // list, which stands for a report without a curve, where at(0) would stop the program.
        testing::write_report(pdf, storage::curve_dates().value(0), period);
        qInfo("%s: %lld ms", qPrintable(name), t.elapsed());
        // The PDF and its pages as PNG, for a person to look at.
        const QString out = qEnvironmentVariable("QUILLABY_TEST_OUT", QDir::tempPath());
        QDir().mkpath(out);
        // QFile::copy() doesn't overwrite, so without this the file of an earlier run would stay
        // and be taken for the new one.
        QFile::remove(out + "/" + name + ".pdf");
        QFile::copy(pdf, out + "/" + name + ".pdf");

        const QStringList pages = page_texts(pdf);
        QString all;
        // Each page is simplified by itself and all are joined, so a table that goes on over a
        // page can be searched as one text. The pages themselves are kept, as the checks on the
        // foot of the page need their lines.
        for (const QString& page : pages)
            all += page.simplified() + " ";
        for (const QString& e : expected)
            QVERIFY2(all.contains(e, Qt::CaseInsensitive), qPrintable(e + "\n---\n" + all.left(6000)));
        for (const QString& a : absent)
            QVERIFY2(!all.contains(a), qPrintable(a));
        // Page 1 holds the summary and the About block together.
        QVERIFY2(pages.value(0).contains("Summary of the period") && pages.value(0).contains("Phone"),
                 qPrintable(pages.value(0)));
        // Every page ends with the dog's name and its number; above that,
        // no page ends with a heading.
        static const QStringList headings = {"Summary of the period", "About", "Other curves of the period",
                                             "Injections", "Spot readings", "Urine glucose and ketones",
                                             "Water drunk", "Lab results", "Daily records", "Current diet"};
        QVERIFY(pages.size() > 2);
        for (qsizetype i = 0; i < pages.size(); ++i) {
            // The lines are peeled off from below: blank ones, then the footer, then blank ones
            // again. What is left at the end is the last line of the page's own text. Lines of
            // blanks count as text for the split, so they have to be trimmed away here.
            QStringList lines = pages.at(i).split('\n', Qt::SkipEmptyParts);
            while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
                lines.removeLast();
            const QString footer = QStringLiteral("Fennick — diabetes report · page %1 of %2").arg(i + 1).arg(pages.size());
            QVERIFY2(!lines.isEmpty() && lines.last().trimmed() == footer,
                     qPrintable(QStringLiteral("page %1: %2").arg(i + 1).arg(lines.value(lines.size() - 1))));
            lines.removeLast();
            while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
                lines.removeLast();
            const QString last = lines.isEmpty() ? QString() : lines.last().trimmed();
            // The whole line has to equal a heading, so a sentence or a table row that merely
            // contains such a word at the foot of a page is allowed.
            QVERIFY2(!headings.contains(last), qPrintable(QStringLiteral("page %1 ends with %2").arg(i + 1).arg(last)));
        }
        // No word runs past the right margin (14 mm of the page's 595 points).
        static const QRegularExpression right_edge("xMax=\"([0-9.]+)\"[^>]*>([^<]*)<");
        // 14 mm is 39.7 points. The limit takes off 39, so a word that ends exactly at the margin
        // passes despite the rounding.
        for (auto m = right_edge.globalMatch(run("pdftotext", {"-bbox", pdf, "-"})); m.hasNext();) {
            const QRegularExpressionMatch word = m.next();
            QVERIFY2(word.captured(1).toDouble() <= 595 - 39, qPrintable(word.captured(2) + " at " + word.captured(1)));
        }
        // Every picture drawn once: none split over a page break.
        const QStringList list = run("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts).mid(2);
        QCOMPARE(list.size(), images);

        run("pdftoppm", {"-png", "-r", "60", pdf, out + "/" + name});
    }

    // The period's hypo episodes (counted in the summary), and the other
    // medicines and seasons that ran during it, whether begun before it or
    // still going on; those wholly outside it are left out.
    void html_care_records()
    {
        // The signs contain "<" and ">", which have to be escaped in the list like any other text
        // of the owner's.
        storage::add_hypo({{"date", "2025-03-02"}, {"time", "15:10"}, {"signs", "wobbly <glazed>"},
                           {"given", "honey"}, {"after", "ate at 15:30"}});
        storage::add_hypo({{"date", "2025-01-02"}, {"time", "09:00"}, {"signs", "old one"}, {"given", ""}, {"after", ""}});
        // No end date means that it is still being given, so it counts for the period although it
        // began before it. The next one ended within the period, and the third was over before the
        // period began.
        storage::add_medicine({{"name", "Carprofen"}, {"dose", "50 mg"}, {"from", "2025-01-10"}, {"to", ""}, {"note", ""}});
        storage::add_medicine({{"name", "Antibiotic"}, {"dose", ""}, {"from", "2025-02-01"}, {"to", "2025-02-10"}, {"note", ""}});
        storage::add_medicine({{"name", "Old course"}, {"dose", ""}, {"from", "2024-12-01"}, {"to", "2024-12-20"}, {"note", ""}});
        // This one ends after TODAY. It overlaps the period, so it is listed, with its own dates
        // and not cut to the period's.
        storage::add_season({{"from", "2025-02-20"}, {"to", "2025-03-10"}, {"note", ""}});
        const QString html = html_now();
        QVERIFY2(section(html, "Summary of the period").contains("1 episode noted, listed below"), qPrintable(html));
        const QString hypos = section(html, "Hypo episodes");
        QVERIFY2(hypos.contains("2 Mar 2025 15:10") && hypos.contains("signs: wobbly &lt;glazed&gt;; given: honey; after: ate at 15:30"),
                 qPrintable(hypos));
        QVERIFY(!hypos.contains("old one"));
        QCOMPARE(section(html, "Other medicines"),
                 QString("<ul><li>Carprofen 50 mg, from 10 Jan 2025, still given</li>"
                         "<li>Antibiotic, from 1 Feb 2025 to 10 Feb 2025</li></ul>"));
        QCOMPARE(section(html, "Seasons"), QString("<ul><li>Season from 20 Feb 2025 to 10 Mar 2025</li></ul>"));
    }

    // A 24-hour curve begun on 5 Mar: the readings after midnight are
    // stored on 6 Mar, drawn after the evening's, and the nadir is reported
    // with its own date and the time since the morning's injection, in the
    // curve's block and in the summary; its notes are in the curve's order.
    void curve_past_midnight_reported()
    {
        fill_twelve_weeks();
        const QString c = "2025-03-05";
        QList<Record> rows = storage::load_readings();
        // All seven carry the day the curve began in "curve", while "date" is the day of the
        // reading itself. That field alone keeps the night's readings with the evening before. The
        // day is not one of the fill's curve days, so the curve consists of these rows only.
        for (const auto& [date, time, value, note] : QList<std::tuple<QString, QString, QString, QString>>{
                 {"2025-03-05", "07:00", "14.0", ""}, {"2025-03-05", "13:00", "8.0", ""},
                 {"2025-03-05", "19:00", "9.0", "evening meal"}, {"2025-03-05", "23:30", "7.0", ""},
                 {"2025-03-06", "01:30", "5.0", ""}, {"2025-03-06", "03:30", "3.0", "shaky"},
                 {"2025-03-06", "06:30", "11.0", ""}})
            rows.append({{"date", date}, {"time", time}, {"value", value}, {"unit", "mmol/L"},
                         {"context", "Curve"}, {"note", note}, {"curve", c}});
        storage::_rewrite(storage::READINGS_FILE, storage::READING_FIELDS, rows);

        GlucoseCurveRenderer chart;
        const QString sentence = testing::set_stored_curve(chart, c);
        // Day 81 was injected at 07:31, so the 03:30 of the next day is 19 hours 59 minutes later.
        // It is counted from the recorded injection and not from the set 07:30, which would make
        // it 20 hours.
        QCOMPARE(sentence, QString("Nadir (lowest): 3.0 mmol/L at 03:30 on 6 Mar 2025, 19 h 59 m after the "
                                   "injection at 07:31."));
        // Minutes go on past midnight and don't start again: 06:30 on the second day is 1440 + 390
        // = 1830, and the nadir checked below is 1440 + 210 = 1650. Without the 1440 the night's
        // readings would be drawn before the morning's.
        QCOMPARE(chart.points().last().minute, 1830.0);
        chart.image(QSize(700, 300)).save(qEnvironmentVariable("QUILLABY_TEST_OUT", QDir::tempPath())
                                          + "/curve_past_midnight.png");
        QStringList axis;
        for (const chart_text::Label& l : chart.labels())
            axis << l.text;
        // The position on the axis goes on counting, but its labels have to show the time of day,
        // so midnight reads "00:00".
        QVERIFY2(axis.contains("00:00") && !axis.contains("24:00"), qPrintable(axis.join(" ")));
        QCOMPARE(chart.points()[chart.nadir_index()].minute, 1650.0);
        // The next morning's marks are on the axis too.
        QVERIFY(chart.marks().contains(glucose::FeedMark{1440 + 452, "injected 07:32"}));

        // The night's hypo as noted, and a medicine given at the time.
        storage::add_hypo({{"date", "2025-03-06"}, {"time", "03:40"}, {"signs", "shaky"}, {"given", "honey"},
                           {"after", "ate by 04:15"}});
        storage::add_medicine({{"name", "Carprofen"}, {"dose", "50 mg"}, {"from", "2025-03-01"}, {"to", ""}, {"note", ""}});
        const QString pdf = folder->path() + "/midnight.pdf";
        testing::write_report(pdf, c, report_summary::Period{TODAY.addDays(-13), TODAY});
        const QString text = run("pdftotext", {pdf, "-"}).simplified();

        QVERIFY2(text.contains(sentence), qPrintable(text.left(4000)));
        QVERIFY2(text.contains("Glucose curve — 5 Mar 2025, into 6 Mar"), qPrintable(text.left(4000)));
        run("pdftoppm", {"-png", "-r", "70", pdf, qEnvironmentVariable("QUILLABY_TEST_OUT", QDir::tempPath()) + "/midnight"});
        // Two readings of the same PDF: the plain one follows sentences over line breaks, and the
        // one with -layout keeps the cells of the summary's table side by side, as the checks
        // below need them.
        const QString laid_out = run("pdftotext", {"-layout", pdf, "-"}).simplified();
        QVERIFY2(laid_out.contains("5 Mar 3.0 mmol/L (hypo) 03:30 on 6 Mar 19 h 59 m"), qPrintable(laid_out.left(4000)));
        for (const QString& expected : {QStringLiteral("Hypo episodes 1 episode noted, listed below"),
                                        QStringLiteral("6 Mar 2025 03:40 signs: shaky; given: honey; after: ate by 04:15"),
                                        QStringLiteral("Other medicines Carprofen 50 mg, from 1 Mar 2025, still given")})
            QVERIFY2(laid_out.contains(expected), qPrintable(expected + "\n---\n" + laid_out.mid(laid_out.lastIndexOf("Hypo episodes") - 50, 400)));
        // A note from the second day is given with its date, since a bare "03:30" after "19:00"
        // could be taken for the morning before.
        QVERIFY2(text.contains("Notes on the day: 19:00 evening meal; 6 Mar 03:30 shaky."), qPrintable(text));
        // Drawn small among the other curves, with its caption.
        QStringList captions;
        // The report is assembled again with a different curve as the chosen one, so that this
        // curve moves among the others. Its caption then has to carry the date of the nadir as
        // well.
        for (const auto& [image, under] : reports::other_curve_images(report_content::assemble(
                 report_content::stored(), {TODAY.addDays(-13), TODAY}, "2025-03-07", TODAY)))
            captions << under;
        QVERIFY2(captions.contains("5 Mar 2025 · nadir 3.0 mmol/L at 03:30 on 6 Mar, 19 h 59 m after injection"),
                 qPrintable(captions.join("\n")));
    }

    // The small charts of the other curves: one vertical scale for all, and
    // labels that never overlap, at the size they are drawn.
    void other_curves_share_a_scale()
    {
        fill_twelve_weeks();
        const report_summary::Period period{TODAY.addDays(-83), TODAY};
        const QString chosen = storage::curve_dates().value(0);
        const auto images =
            reports::other_curve_images(report_content::assemble(report_content::stored(), period, chosen, TODAY));
        // Two to a picture, so eleven curves need six and the last one holds a single curve, with
        // a single caption.
        QCOMPARE(images.size(), 6);   // 11 other curves, two to a picture
        QCOMPARE(images.first().second.size(), 2);
        QCOMPARE(images.last().second.size(), 1);
        QVERIFY2(images.first().second.first().startsWith("28 Feb 2025 · nadir "), qPrintable(images.first().second.first()));
        QVERIFY(!images.first().second.join("").contains(dates::day_month_year(chosen)));
        for (const auto& [image, captions] : images)
            QCOMPARE(image.width(), 700);

        // Two curves of very different heights drawn small: the same ticks.
        auto chart_for = [&](const QString& day, double lo, double hi) {
            auto chart = std::make_unique<GlucoseCurveRenderer>();
            // Loads the curve as the report does, then gives the chart the same data again with a
            // range of its own to include. Drawing it at the small size lays the labels out for
            // that size, so this has to come before labels() is read.
            testing::set_stored_curve(*chart, day);
            chart->set_data(chart->points(), chart->bands(), chart->low(), chart->high(), lo, hi, false,
                            chart->decimals(), chart->marks());
            chart->image(QSize(345, 200));
            return chart;
        };
        const QStringList days = storage::curve_dates();
        // The two curves differ: the first runs from 4 to 14 and the second from 5 to 15. Left to
        // themselves they could get different scales, so the common 4 to 15 is passed to both.
        const auto a = chart_for(days.at(1), 4, 15);   // the lowest and highest of every curve of the period
        const auto b = chart_for(days.at(2), 4, 15);
        // The scale's figures down the left-hand side are the same in both.
        auto axis = [](const GlucoseCurveRenderer& c) {
            QStringList out;
            // The figures of the vertical scale are recognised by where they stand: their right
            // edge lies within the first 60 pixels. Text and rounded height together show that the
            // same figure is at the same place in both charts.
            for (const auto& l : c.labels())
                if (l.box.right() < 60)
                    out << l.text + "@" + QString::number(qRound(l.box.center().y()));
            return out;
        };
        // Two empty lists would also be equal, so there have to be some figures before the
        // comparison means anything.
        QVERIFY(axis(*a).size() >= 3);
        QCOMPARE(axis(*a), axis(*b));
        // Each label is checked against each other one. A label is told from itself by its
        // address, so both loops have to walk the same list: labels() returning a fresh copy would
        // make a label collide with itself. The area of the ink is used and not the box, which may
        // be larger than what is drawn.
        for (const auto& l : a->labels())
            for (const auto& m : a->labels())
                if (&l != &m)
                    QVERIFY2(!l.ink.intersects(m.ink), qPrintable(l.text + " / " + m.text));
        for (const auto& l : b->labels())
            for (const auto& m : b->labels())
                if (&l != &m)
                    QVERIFY2(!l.ink.intersects(m.ink), qPrintable(l.text + " / " + m.text));
    }

    void ten_years_is_quick()
    {
        fill_ten_years();
        const QString pdf = folder->path() + "/ten.pdf";
        const QString zip = folder->path() + "/ten.zip";

        QElapsedTimer t;
        t.start();
        // Without a period the report covers its usual four weeks, but it still has to read
        // through all ten years of records to find them.
        testing::write_report(pdf, storage::curve_dates().value(0));   // the newest curve, as Reports offers
        // restart() returns the time so far and sets the clock back to zero, so each figure covers
        // one step only.
        const qint64 report_ms = t.restart();
        storage::export_backup(zip);
        const qint64 backup_ms = t.restart();
        QCOMPARE(storage::restore_backup(zip), 7);
        const qint64 restore_ms = t.elapsed();

        const QString text = run("pdftotext", {pdf, "-"});
        QVERIFY(text.contains("Glucose curve — 7 Mar 2025"));
        // Two header lines, the weight chart and the chosen curve. The curve of the month before
        // lies just outside the four weeks, so there is no picture of other curves.
        QCOMPARE(run("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts).size(), 4);
        qInfo("report %lld ms, backup %lld ms, restore %lld ms", report_ms, backup_ms, restore_ms);
        // The times are logged before they are checked, so a run that is too slow still shows all
        // three.
        QVERIFY2(report_ms < 1000, qPrintable(QString::number(report_ms)));
        QVERIFY2(backup_ms < 1000, qPrintable(QString::number(backup_ms)));
        QVERIFY2(restore_ms < 1000, qPrintable(QString::number(restore_ms)));
    }
};

// Makes the application object before the tests run, which fonts and images need, and then runs
// the slots. The class is declared in a source file and not in a header, so its moc file has to be
// included after it.
QTEST_MAIN(TestReport)
#include "test_report.moc"
