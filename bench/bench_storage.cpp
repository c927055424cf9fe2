// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the program at 0, 1, 10 and 40 years of one household's records.
// Each goal is measured against a reference taken in the same run, and the
// table at the end says "ok" or "over" for each one.
//
//   cmake --build build-release --target bench_storage && ./build-release/bench/bench_storage
//   bench_storage --years 10,40               the same for those sizes only
//
// Other uses:
//   bench_storage --keep DIR [--years N]   writes N years (default 10) into DIR/data
//   bench_storage --adds DIR               times each add on DIR/data against a bare
//                                          durable append of the same row
//   bench_storage --shots DIR OUT          saves every section and tab of the window,
//                                          on DIR/data, as PNG files in OUT, with the
//                                          clock held at noon today so that two runs
//                                          on one day paint the same pixels
//   bench_storage --pdfs DIR DAY OUT       writes the vet report for several periods and
//                                          curves and the sitter sheet from DIR/data into
//                                          OUT, the clock pinned to noon on DAY (the day
//                                          --keep ran), to compare their pages before and
//                                          after a change
//   bench_storage --shared [YEARS]         two computers sharing YEARS (40) years of
//                                          records: a second one joining, a look with
//                                          nothing new, a dose from the other taken in,
//                                          and the start of each against one alone
//   bench_storage --frame KIND DIR         one of the timed starts (program, reference,
//                                          empty, text) on DIR/data: prints its peak
//                                          memory once its first frame is painted
//
// The data is written straight into temporary folders as the program's own
// CSV files; nothing outside them is touched.

#include "app/dog_app.h"
#include "app/main_window.h"
#include "app/sections.h"
#include "core/present.h"
#include "core/records/model.h"
#include "core/storage.h"
#include "core/dates.h"
#include "core/sync/computer.h"
#include "core/sync/layout.h"
#include "core/sync/shared_folder.h"
#include "peak_memory.h"
#include "core/weigh_ins.h"
#include "pages/monitoring_page.h"
#include "render/report.h"
#include "render/sitter_sheet.h"
#include "render/fonts.h"
#include "render/glucose_chart.h"
#include "render/weight_chart.h"
#include "widgets/ui.h"
#include "window_controls.h"

#include <QApplication>
#include <tuple>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTime>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QList<int> YEARS = {0, 1, 10, 40};
const double FRAME_MS = 1000.0 / 60.0;

// How long a measure may go on, so that a whole run ends in about a quarter
// of an hour even where the program is slow: more rounds or runs are made
// only while these last (a report is stopped when its time is up).
const double STARTS_BUDGET_S = 100;
const double SWITCH_BUDGET_S = 40;
const double TICK_BUDGET_S = 20;
const double REPORT_BUDGET_S = 60;

struct Counts {
    qsizetype readings = 0;
    qsizetype curves = 0;
    qsizetype weights = 0;
    qsizetype injections = 0;
};

void write_file(const QString& name, const QList<QStringList>& records)
{
    QString text;
    for (const QStringList& r : records)
        storage::append_record(text, r);
    QFile f(storage::data_path(name));
    const QByteArray bytes = text.toUtf8();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}

// Points the program at the folder `app_dir`/data and opens it as a start
// does: this computer's own folder of it becomes the folder of the records
// (the old layout's files moved in the first time), the computer's id kept
// in the folder's own settings.
void open_records(const QString& app_dir)
{
    storage::set_app_dir_for_tests(app_dir);
    try {
        shared_care::open_shared_folder(storage::data_dir(), shared_care::this_computer().id);
    } catch (const storage::StorageError& e) {
        std::fprintf(stderr, "cannot open the records: %s\n", qPrintable(e.message()));
        std::exit(1);
    }
}

QString hhmm(int minutes)
{
    return QStringLiteral("%1:%2")
        .arg(minutes / 60 % 24, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString one_decimal(int tenths)
{
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

// One row in the order of the file's columns, from (column, value) pairs: a
// column not named is left empty, a name the file has no column for is
// dropped, so the rows follow the file's layout as the program has it.
QStringList in_columns(const QStringList& fields,
    std::initializer_list<std::pair<const char*, QString>> values)
{
    QStringList row;
    row.reserve(fields.size());
    for (const QString& field : fields) {
        QString value;
        for (const auto& [name, text] : values)
            if (field == QLatin1String(name))
                value = text;
        row << value;
    }
    return row;
}

// The dose in tenths of a unit after `change` changes (the first is 0):
// half a unit up or down each time, between 7 and 9 units.
int dose_after(int change)
{
    const int step = change % 8;
    return 70 + (step <= 4 ? step : 8 - step) * 5;
}

// The first of a year's two dose changes falls on this day of the records,
// the others every DOSE_EVERY days after it.
constexpr int DOSE_FIRST = 91;
constexpr int DOSE_EVERY = 182;

// `years` years up to yesterday: four spot checks a day, a twelve-point
// glucose curve with one walk every other day, a daily weigh-in and daily
// check; two injections a day (by three carers, a few minutes either side of
// the dose times, the evening one now and then recorded just after
// midnight, with the odd part dose and skip), up to the ones already due
// today; a urine strip and a water measure each week, a lab result each
// quarter and a dose change twice a year; and a profile, settings, a saved
// diet and an own food. No years gives the files with no rows.
Counts generate(int years, const QDate& today)
{
    const int days = 365 * years;
    const QDate first = today.addDays(-days);
    const QStringList contexts
        = { "Pre-injection (fasting)", "Nadir (lowest)", "Random", "Hypo episode" };
    const QStringList choices = { "Normal", "A bit off", "Worse" };
    QList<QStringList> readings { storage::READING_FIELDS };
    QList<QStringList> bands { storage::EXERCISE_FIELDS };
    QList<QStringList> weights { storage::WEIGHT_FIELDS };
    QList<QStringList> observations { storage::OBS_FIELDS };
    QList<QStringList> injections { storage::INJECTION_FIELDS };
    QList<QStringList> urine { storage::URINE_FIELDS };
    QList<QStringList> water { storage::WATER_FIELDS };
    QList<QStringList> labs { storage::LAB_FIELDS };
    QList<QStringList> doses { storage::DOSE_HISTORY_FIELDS };
    Counts n;

    const QString frequency = QStringLiteral("Twice daily");
    const QString time_am = QStringLiteral("07:30"), time_pm = QStringLiteral("19:30");
    const QStringList carers = { "Sam", "Alex", "Mrs Patel" };
    const QStringList urine_glucose = { "negative", "trace", "+", "++", "+++" };
    int changes = days > DOSE_FIRST ? (days - DOSE_FIRST - 1) / DOSE_EVERY + 1 : 0;
    if (changes > 0)
        // The dose before the first change, kept when it was first changed.
        doses << in_columns(storage::DOSE_HISTORY_FIELDS,
            { { "date", QString() }, { "dose", one_decimal(dose_after(0)) },
                { "frequency", frequency }, { "time_am", time_am }, { "time_pm", time_pm } });
    for (int c = 1; c <= changes; ++c)
        // Changed in the evening, after the vet's call.
        doses << in_columns(storage::DOSE_HISTORY_FIELDS,
            { { "date", first.addDays(DOSE_FIRST + (c - 1) * DOSE_EVERY).toString(Qt::ISODate) },
                { "time", hhmm(18 * 60 + 10 + c % 40) }, { "dose", one_decimal(dose_after(c)) },
                { "frequency", frequency }, { "time_am", time_am }, { "time_pm", time_pm } });

    // The injections of day d recorded by `until` minutes into today.
    const int now_minutes = QTime::currentTime().msecsSinceStartOfDay() / 60000;
    auto inject = [&](int d, int until) {
        const QDate day = first.addDays(d);
        const int in_force = d < DOSE_FIRST ? 0 : (d - DOSE_FIRST) / DOSE_EVERY + 1;
        const int dose = dose_after(in_force);
        for (int s = 0; s < 2; ++s) {
            const int k = d * 2 + s;
            // From 6 minutes early to 17 late; the evening one now and then
            // just after midnight, on the next day's date.
            int at = (s == 0 ? 7 * 60 + 30 : 19 * 60 + 30) - 6 + (k * 7) % 24;
            if (s == 1 && d % 53 == 26)
                at = 24 * 60 + 5 + d % 40;
            const int day_of = d - days;  // 0 for today
            if (day_of * 24 * 60 + at > until)
                continue;
            const bool skipped = k % 97 == 41;
            const bool part = !skipped && k % 61 == 17;
            const QString by = (k % 13 == 5) ? carers.at(2) : carers.at(s == 0 ? 0 : (d % 9 == 4 ? 0 : 1));
            QString note;
            if (skipped)
                note = (k % 2) ? QStringLiteral("not eating") : QStringLiteral("vomited after breakfast");
            else if (part)
                note = QStringLiteral("ate about half");
            else if (k % 29 == 3)
                note = QStringLiteral("a bit restless, gave it in the scruff");
            injections << in_columns(storage::INJECTION_FIELDS,
                { { "date", day.addDays(at / (24 * 60)).toString(Qt::ISODate) },
                    { "time", hhmm(at % (24 * 60)) }, { "slot", s == 0 ? "morning" : "evening" },
                    { "units", skipped ? QString() : one_decimal(part ? dose / 2 : dose) },
                    { "outcome", skipped ? "skipped" : part ? "part" : "given" }, { "by", by },
                    { "note", note } });
        }
    };

    for (int d = 0; d < days; ++d) {
        const QString date = first.addDays(d).toString(Qt::ISODate);
        const int wobble = (d * 37) % 50;
        for (int s = 0; s < 4; ++s) {
            const QString note
                = s == 1 && d % 5 == 0 ? QStringLiteral("after walk, a bit tired") : QString();
            readings << QStringList { date, hhmm(7 * 60 + s * 240 + d % 20),
                one_decimal(60 + wobble + s * 25), "mmol/L", contexts.at((d + s) % 4), note,
                QString() };
        }
        if (d % 2 == 0) {
            for (int p = 0; p < 12; ++p) {
                const int dip = p < 6 ? p * 15 : (11 - p) * 15;
                readings << QStringList { date, hhmm(7 * 60 + p * 60),
                    one_decimal(160 + wobble - dip), "mmol/L", "Curve",
                    p == 0 ? QStringLiteral("before breakfast") : QString(), date };
            }
            bands << QStringList { date, hhmm(12 * 60 + d % 30), hhmm(12 * 60 + 40 + d % 30) };
            ++n.curves;
        }
        // A plausible dog: 20 to 23 kg, drifting slowly.
        weights << QStringList { date, one_decimal(200 + (d / 90) % 30 + wobble % 5) };
        observations << QStringList { date, choices.at(d % 11 == 0 ? 1 : 0), "Normal",
            choices.at(d % 17 == 0 ? 2 : 0), "Normal",
            d % 3 == 0 ? QStringLiteral("ate all of breakfast, \"keen\"") : QString() };
        inject(d, now_minutes - 10);
        if (d % 7 == 3) {
            const int w = d / 7;
            urine << in_columns(storage::URINE_FIELDS,
                { { "date", date }, { "time", hhmm(7 * 60 + 5 + w % 20) },
                    { "glucose", urine_glucose.at((w * 3) % 5) },
                    { "ketones", w % 23 == 11 ? "trace" : w % 211 == 100 ? "small" : "negative" },
                    { "note", w % 6 == 0 ? QStringLiteral("first wee of the day") : QString() } });
            water << in_columns(storage::WATER_FIELDS,
                { { "date", date }, { "ml", QString::number(1150 + (w * 137) % 800) },
                    { "note", w % 5 == 2 ? QStringLiteral("hot day, long walk") : QString() } });
        }
        if (d % 91 == 45)
            labs << in_columns(storage::LAB_FIELDS,
                { { "date", date }, { "test", "Fructosamine" },
                    { "value", QString::number(330 + (d * 53) % 160) }, { "unit", "µmol/L" },
                    { "note", (d / 91) % 4 == 0 ? QStringLiteral("annual check, fasted") : QString() } });
    }
    // Today's doses given by now.
    if (days > 0)
        inject(days, now_minutes - 10);
    n.readings = readings.size() - 1;
    n.weights = weights.size() - 1;
    n.injections = injections.size() - 1;

    write_file(storage::READINGS_FILE, readings);
    write_file(storage::EXERCISE_FILE, bands);
    write_file(storage::WEIGHT_FILE, weights);
    write_file(storage::OBS_FILE, observations);
    write_file(storage::INJECTIONS_FILE, injections);
    write_file(storage::URINE_FILE, urine);
    write_file(storage::WATER_FILE, water);
    write_file(storage::LABS_FILE, labs);
    write_file(storage::DOSE_HISTORY_FILE, doses);
    write_file(storage::PROFILE_FILE,
        { { "name", "Fennick" }, { "breed", "Border Collie" }, { "sex", "Female" },
            { "neutered", "Yes" }, { "dob", first.addYears(-3).toString(Qt::ISODate) },
            { "weight_now", "21.6" }, { "weight_ideal", "20.0" }, { "insulin_type", "Other" },
            { "dose", one_decimal(dose_after(changes)) }, { "syringe", "U-40 (recommended)" },
            { "frequency", frequency }, { "time_am", time_am }, { "time_pm", time_pm },
            { "vet_name", "Dr Ada Lindqvist" }, { "vet_practice", "Hillside Vets, Leeds" },
            { "vet_phone", "0113 496 0000" } });
    QList<QStringList> settings { { "glucose_unit", "mmol/L" }, { "target_low", "5.00" },
        { "target_high", "14.00" }, { "smooth_curve", "1" }, { "diet_daily_target", "850" },
        { "diet_meals_per_day", "2" },
        { "diet_saved_date", today.addDays(-30).toString(Qt::ISODate) } };
    if (years > 0)
        settings << QStringList { "report_last_visit", today.addYears(-1).toString(Qt::ISODate) };
    write_file(storage::SETTINGS_FILE, settings);
    write_file(storage::DIET_FILE,
        { storage::DIET_FIELDS, { "Chicken, boiled", "120", "198", "3.6", "65.0" },
            { "Dry kibble", "90", "331", "12.0", "8.5" } });
    write_file(storage::USER_FOODS_FILE,
        { storage::USER_FOODS_FIELDS, { "Home-made stew", "Fresh", "1.150", "4.0", "75.0" } });
    return n;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double time_ms(const std::function<void()>& fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e6;
}

double median_ms(int runs, const std::function<void()>& fn)
{
    QList<double> ms;
    for (int i = 0; i < runs; ++i)
        ms << time_ms(fn);
    return median(ms);
}


// ---- Start to first painted frame, in a process of its own ---------------------------
// Timed from starting the process to its report of the first frame, as an
// owner waits from a click on the program's icon.

class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// The reference for the program's first frame: a window built here from
// Qt's own widgets, on the program's style sheet and font, that shows the
// program's type with no data. A header like the program's (the gradient
// with the brand title, the dose chip and the Emergency button), the
// section list, and one of each of Home's text roles and controls: the page
// title and description, a card with its section title, a card's key, value
// and note, a form row with a drop-down and one with a line edit, the main
// action button and a field hint. It is laid out at the program's sizes and
// builds nothing of the program's window or pages, so it stays what showing
// that type costs whatever the program's own code becomes.
void build_reference(QMainWindow& window, QWidget* central)
{
    auto labelled = [](const QString& text, const char* role) {
        auto* label = new QLabel(text);
        label->setObjectName(QLatin1String(role));
        return label;
    };
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("header"));
    header->setAttribute(Qt::WA_StyledBackground, true);
    header->setFixedHeight(58);
    auto* header_row = new QHBoxLayout(header);
    header_row->setContentsMargins(18, 9, 18, 9);
    header_row->setSpacing(10);
    header_row->addWidget(labelled(QStringLiteral("Quillaby"), "brandTitle"));
    header_row->addStretch(1);
    header_row->addWidget(labelled(QStringLiteral("Set dose times in My dog"), "chip"));
    auto* emergency = new QPushButton(QStringLiteral("Emergency"));
    emergency->setObjectName(QStringLiteral("emergency"));
    header_row->addWidget(emergency);
    column->addWidget(header);

    auto* body = new QWidget;
    body->setMaximumWidth(1120);
    auto* body_row = new QHBoxLayout(body);
    body_row->setContentsMargins(0, 0, 0, 0);
    body_row->setSpacing(0);
    auto* band = new QHBoxLayout;
    band->addStretch(1);
    band->addWidget(body, 50);
    band->addStretch(1);
    column->addLayout(band, 1);

    auto* nav = new QListWidget(body);
    nav->setObjectName(QStringLiteral("nav"));
    nav->setFixedWidth(196);
    nav->ensurePolished();
    for (const dog_app::Section& s : dog_app::SECTIONS)
        nav->addItem(s.title);
    nav->setCurrentRow(0);
    body_row->addWidget(nav);

    auto* page = new QWidget;
    auto* page_margins = new QVBoxLayout(page);
    page_margins->setContentsMargins(18, 16, 18, 16);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setMaximumWidth(900);
    auto* page_column = new QVBoxLayout(content);
    page_column->setContentsMargins(0, 0, 0, 0);
    page_column->setSpacing(14);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    page_margins->addWidget(scroll);
    body_row->addWidget(page, 1);

    page_column->addWidget(labelled(QStringLiteral("Home"), "pageTitle"));
    QLabel* description = labelled(
        QString::fromUtf8("your dog at a glance — and today's record for the vet."), "pageDesc");
    description->setWordWrap(true);
    page_column->addWidget(description);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    auto* in_card = new QVBoxLayout(card);
    in_card->setContentsMargins(20, 16, 20, 18);
    in_card->setSpacing(10);
    in_card->addWidget(labelled(QStringLiteral("Daily record"), "sectionTitle"));
    in_card->addWidget(labelled(QStringLiteral("Next dose due"), "cardKey"));
    in_card->addWidget(labelled(QString::fromUtf8("—"), "cardVal"));
    in_card->addWidget(labelled(QStringLiteral("set times in My dog"), "cardSub"));
    auto* form = new QFormLayout;
    form->setSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    auto* choice = new QComboBox;
    choice->addItems({ QStringLiteral("Normal"), QStringLiteral("A bit off"),
        QStringLiteral("Worse") });
    form->addRow(QStringLiteral("Eating"), choice);
    auto* notes = new QLineEdit;
    notes->setPlaceholderText(QStringLiteral("Anything else you've noticed (optional)"));
    form->addRow(QStringLiteral("Notes"), notes);
    in_card->addLayout(form);
    auto* action_row = new QHBoxLayout;
    action_row->addStretch(1);
    auto* save = new QPushButton(QStringLiteral("Save today's record"));
    save->setObjectName(QStringLiteral("cta"));
    action_row->addWidget(save);
    in_card->addLayout(action_row);
    QLabel* hint = labelled(QString::fromUtf8("You'll usually spot changes yourself — the real "
                                              "value here is the dated record this builds for "
                                              "your vet."),
        "fieldHint");
    hint->setWordWrap(true);
    in_card->addWidget(hint);
    page_column->addWidget(card);
    page_column->addStretch(1);

    nav->setFocus(Qt::OtherFocusReason);
    window.resize(1180, 760);
}

// Prints "<peak KiB>" once the window's first frame is painted: the
// program's window ("program"), the reference window above ("reference"),
// an empty window with the same style sheet and font ("empty"), or that
// empty window showing one line of text in the font ("text"). The program
// and the reference take the program's font; the empty windows are given
// it as a list of faces, without looking up which is installed.
int frame_child(int argc, char** argv, const QByteArray& kind)
{
    const bool own_font = kind == "program" || kind == "reference";
    QApplication app(argc, argv);
    if (own_font)
        dog_app::setup_application(app);
    else
        dog_app::setup_application(app, [] {
            QFont font(dog_app::UI_FACES.first(), 11);
            font.setFamilies(dog_app::UI_FACES + QStringList { QStringLiteral("sans-serif") });
            return font;
        }());
    std::optional<records::Model> model;  // the program's records, for its window only
    std::unique_ptr<QMainWindow> window;
    if (kind == "program") {
        model.emplace();
        window = std::make_unique<MainWindow>(*model);
    } else {
        window = std::make_unique<QMainWindow>();
        window->setWindowTitle(QStringLiteral("Quillaby"));
        auto* central = new QWidget;
        central->setObjectName(QStringLiteral("central"));
        window->setCentralWidget(central);
        if (kind == "reference") {
            build_reference(*window, central);
        } else {
            window->setStyleSheet(dog_app::style_sheet());
            if (kind == "text") {
                auto* column = new QVBoxLayout(central);
                column->addWidget(new QLabel(QStringLiteral("Quillaby")));
            }
            window->resize(1180, 760);
        }
    }
    FirstPaint first;
    window->installEventFilter(&first);
    window->show();
    while (!first.painted)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    // processEvents returns once the whole paint has been dispatched.
    std::printf("%ld\n", peak_rss_kib());
    std::fflush(stdout);
    return 0;
}

struct Frame {
    double ms = 0;
    double mib = 0;
};

// One start of the program (or of one of the other windows) on a folder.
void first_frame(const QString& kind, const QString& dir, QList<double>& ms, QList<double>& mib)
{
    {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(QCoreApplication::applicationFilePath(), { "--frame", kind, dir });
        const bool reported = p.waitForReadyRead(300000);
        const double elapsed = t.nsecsElapsed() / 1e6;
        if (!reported || !p.waitForFinished(60000) || p.exitCode() != 0) {
            std::fprintf(stderr, "the first-frame run failed: %s\n",
                qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
            std::exit(1);
        }
        ms << elapsed;
        mib << QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble() / 1024.0;
    }
}

// ---- Sections and tabs in the window ---------------------------------------------------

QTabWidget* sub_tabs(QWidget* page)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(page))
        return tabs;
    return page ? page->findChild<QTabWidget*>(QStringLiteral("sub")) : nullptr;
}

struct Switch {
    double first = 0;  // the first visit
    double again = 0;  // the median of later visits
};

// Every section switch and tab switch in a shown window: switching, laying
// out and painting the whole window. At least two rounds (a first visit and
// one later one), then more up to `rounds` while `budget_s` seconds last.
std::map<QString, Switch> switches(int rounds, double budget_s)
{
    records::Model model;
    MainWindow w(model);
    w.show();
    QCoreApplication::processEvents();
    const testing::WindowControls wc(w);
    auto shown = [&](const std::function<void()>& go) {
        return time_ms([&] {
            go();
            QCoreApplication::processEvents();
            w.repaint();
        });
    };
    std::map<QString, QList<double>> ms;
    const QList<int> order = { 1, 2, 3, 4, 5, 6, 7, 8, 0 };
    QElapsedTimer spent;
    spent.start();
    for (int round = 0; round < rounds && (round < 2 || spent.elapsed() < budget_s * 1000); ++round) {
        for (int row : order)
            ms[dog_app::SECTIONS.at(row).title] << shown([&] { wc.nav->setCurrentRow(row); });
        for (int row : { 1, 2 }) {
            wc.nav->setCurrentRow(row);
            QCoreApplication::processEvents();
            QTabWidget* tabs = sub_tabs(wc.stack->currentWidget());
            if (!tabs)
                continue;
            for (int tab : { 1, 0 }) {
                const QString name = dog_app::SECTIONS.at(row).title + QStringLiteral(" › ")
                    + tabs->tabText(tab).replace(QStringLiteral("&&"), QStringLiteral("&"));
                ms[name] << shown([&] { tabs->setCurrentIndex(tab); });
            }
        }
    }
    std::map<QString, Switch> out;
    for (const auto& [name, list] : ms)
        out[name] = { list.first(), median(list.mid(1)) };
    return out;
}

// The window's minute tick, as its timer runs it each minute (the chip,
// Home's dose card and the reminders brought up to date) on a shown window
// with Home chosen, with what it paints: the median of up to `runs` ticks,
// at least three, while `budget_s` seconds last.
double minute_tick_ms(int runs, double budget_s)
{
    records::Model model;
    MainWindow w(model);
    w.show();
    QCoreApplication::processEvents();
    QTimer* timer = testing::WindowControls(w).timer;
    QList<double> ms;
    QElapsedTimer spent;
    spent.start();
    while (ms.size() < runs && (ms.size() < 3 || spent.elapsed() < budget_s * 1000)) {
        timer->stop();
        ms << time_ms([&] {
            QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
            QCoreApplication::processEvents();
        });
        // The tick sets the timer for the next minute again: it ran.
        if (!timer->isActive()) {
            std::fprintf(stderr, "the window's minute tick did not run\n");
            std::exit(1);
        }
    }
    return median(ms);
}

// The first visits that cost the most (My dog, Monitoring), each in a new
// window, against showing an empty page in the same window: the median of
// `windows` windows, in ms.
struct FirstVisits {
    double empty = 0;
    double my_dog = 0;
    double monitoring = 0;
};

FirstVisits first_visits(int windows)
{
    QList<double> empty, my_dog, monitoring;
    for (int i = 0; i < windows; ++i) {
        for (int row : { 1, 2 }) {
            records::Model model;
    MainWindow w(model);
            w.show();
            QCoreApplication::processEvents();
            auto shown = [&](const std::function<void()>& go) {
                return time_ms([&] {
                    go();
                    QCoreApplication::processEvents();
                    w.repaint();
                });
            };
            const testing::WindowControls wc(w);
            auto* blank = new QWidget;
            wc.stack->addWidget(blank);
            empty << shown([&] { wc.stack->setCurrentWidget(blank); });
            (row == 1 ? my_dog : monitoring) << shown([&] { wc.nav->setCurrentRow(row); });
        }
    }
    return { median(empty), median(my_dog), median(monitoring) };
}

void print_first_visits(const FirstVisits& v)
{
    constexpr double TWO_FRAMES = 2 * 1000.0 / 60.0;
    std::printf("first visits at ten years (median of new windows):\n");
    std::printf("  an empty page in the same window %7.1f ms\n", v.empty);
    for (const auto& [name, ms] : { std::pair { "My dog", v.my_dog }, { "Monitoring", v.monitoring } })
        std::printf("  %-32s %7.1f ms  %.1f× the empty page  %s (two frames: %.1f ms)\n", name, ms,
            ms / v.empty, ms <= TWO_FRAMES ? "ok" : "over", TWO_FRAMES);
}

// ---- The vet report --------------------------------------------------------------------

QString newest_curve()
{
    QString newest;
    for (const storage::Record& r : storage::load_readings())
        newest = std::max(newest, r.value(QStringLiteral("curve")));
    return newest;
}

// The periods a report is measured for: the Reports page's default (the
// last four weeks), the last two weeks, and since a visit a year back.
enum class ReportKind { Weeks4, Weeks2, YearBack };
const QList<QPair<ReportKind, QByteArray>> REPORT_KINDS
    = { { ReportKind::Weeks4, "weeks4" }, { ReportKind::Weeks2, "weeks2" },
          { ReportKind::YearBack, "year" } };

report_summary::Period period_of(ReportKind kind, const QDate& today)
{
    switch (kind) {
    case ReportKind::Weeks2:
        return report_summary::period_for(report_summary::Choice::Weeks2, std::nullopt, today);
    case ReportKind::YearBack:
        return report_summary::period_for(
            report_summary::Choice::SinceLastVisit, today.addYears(-1), today);
    case ReportKind::Weeks4:
        break;
    }
    return report_summary::period_for(report_summary::Choice::Weeks4, std::nullopt, today);
}

// The same document as the report of `period` prints, made beforehand (its
// HTML and every image), then printed alone: the document, its lay-out and
// the PDF written, as the report does it.
reports::Document make_report(const QString& curve, const report_summary::Period& period)
{
    return reports::document_of(
        report_content::assemble(report_content::stored(), period, curve, present::today()));
}

// The whole report of `period`, read and written as one.
void write_report(const QString& pdf, const QString& curve, const report_summary::Period& period)
{
    reports::write_pdf(pdf, report_content::assemble(report_content::stored(), period, curve, present::today()));
}

void print_alone(const reports::Document& made, const QString& pdf)
{
    QTextDocument doc;
    reports::load_document(doc, made);
    reports::print_pdf(doc, pdf, made.name, [](QTextDocument& d) {
        reports::fit_images_to_width(d);
        reports::keep_headings_with_next(d);
    });
}

// In a process of its own, so that a report that would run for minutes can
// be stopped: prints "report <ms>" for each report written and "alone <ms>"
// for each printing of the same document alone as it goes, up to five of
// each, for as long as `budget_s` seconds last (at least one of each).
int report_child(int argc, char** argv, const QByteArray& kind_name, double budget_s)
{
    QApplication app(argc, argv);
    dog_app::setup_application(app);
    ui::set_test_mode(true);
    ReportKind kind = ReportKind::Weeks4;
    for (const auto& [k, name] : REPORT_KINDS)
        if (name == kind_name)
            kind = k;
    const report_summary::Period period = period_of(kind, QDate::currentDate());
    const QString curve = newest_curve();
    const QString pdf = storage::data_path(QStringLiteral("bench report %1.pdf").arg(kind_name));
    QElapsedTimer spent;
    spent.start();
    auto said = [](const char* what, double ms) {
        std::printf("%s %.3f\n", what, ms);
        std::fflush(stdout);
    };
    double longest = time_ms([&] { write_report(pdf, curve, period); });
    said("report", longest);
    const reports::Document made = make_report(curve, period);
    for (int i = 0; i < 5 && (i == 0 || spent.elapsed() < budget_s * 500); ++i)
        said("alone", time_ms([&] { print_alone(made, pdf); }));
    // Another report only where it would end well within the time given.
    for (int i = 1; i < 5 && spent.elapsed() + longest < budget_s * 800; ++i) {
        const double ms = time_ms([&] { write_report(pdf, curve, period); });
        longest = std::max(longest, ms);
        said("report", ms);
    }
    QFile::remove(pdf);
    return 0;
}

// One report's figures: the median report and printing alone, in ms; a
// report stopped after `stopped_s` seconds has none.
struct ReportTimes {
    double report = -1, alone = -1;
    double stopped_s = 0;
};

ReportTimes report_times(ReportKind kind, const QString& dir, double budget_s)
{
    QByteArray name;
    for (const auto& [k, n] : REPORT_KINDS)
        if (k == kind)
            name = n;
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
        { "--report", QString::fromLatin1(name), dir, QString::number(budget_s) });
    QList<double> reports, alone;
    QElapsedTimer spent;
    spent.start();
    bool stopped = false;
    QByteArray pending;
    for (;;) {
        const qint64 left = qint64(budget_s * 1000) - spent.elapsed();
        if (p.state() == QProcess::NotRunning)
            break;
        if (left <= 0) {
            stopped = true;
            p.kill();
            p.waitForFinished(10000);
            break;
        }
        p.waitForReadyRead(int(std::min<qint64>(left, 1000)));
        pending += p.readAllStandardOutput();
        for (qsizetype at; (at = pending.indexOf('\n')) >= 0; pending.remove(0, at + 1)) {
            const QList<QByteArray> words = pending.left(at).split(' ');
            if (words.size() == 2)
                (words.at(0) == "report" ? reports : alone) << words.at(1).toDouble();
        }
    }
    pending += p.readAllStandardOutput();
    for (const QByteArray& line : pending.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2)
            (words.at(0) == "report" ? reports : alone) << words.at(1).toDouble();
    }
    if (!stopped && (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)) {
        std::fprintf(stderr, "the report run failed: %s\n",
            qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
        std::exit(1);
    }
    ReportTimes t;
    if (!reports.isEmpty())
        t.report = median(reports);
    else
        t.stopped_s = budget_s;
    if (!alone.isEmpty())
        t.alone = median(alone);
    return t;
}

// ---- Adding a row ----------------------------------------------------------------------
// Each way the owner adds a row, timed against the least a durable add of
// that row can cost: its bytes appended to a file of their own and synced
// (open, write, fsync, close). The file's rows are read first, as the page
// showing them has done before the owner adds one.

struct AddTime {
    double add = -1, bare = -1, first = -1;  // medians; the first add on its own
    // The median of each add over the bare append made just after it: a
    // disk shared with other work is slower at some moments than at others.
    double ratio = -1;
};

double bare_append_ms(const QString& path, const QByteArray& row)
{
    QElapsedTimer t;
    t.start();
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, row.constData(), size_t(row.size())) != row.size() || ::fsync(fd) != 0
        || ::close(fd) != 0) {
        std::fprintf(stderr, "cannot append to %s\n", qPrintable(path));
        std::exit(1);
    }
    return t.nsecsElapsed() / 1e6;
}

struct AddKind {
    const char* name;
    std::function<void()> load;           // what the page read before
    std::function<QStringList(int)> row;  // run i's row, in the file's columns
    std::function<void(int)> add;         // adds run i's row
};

// Run i's day: today and the days after it, which the records don't hold yet.
QString day_ahead(int i)
{
    return QDate::currentDate().addDays(i).toString(Qt::ISODate);
}

storage::Record record_of(const QStringList& fields, const QStringList& values)
{
    storage::Record r;
    for (qsizetype i = 0; i < fields.size(); ++i)
        r.insert(fields.at(i), values.value(i));
    return r;
}

const QList<AddKind>& add_kinds()
{
    using namespace storage;
    static const QList<AddKind> kinds = {
        { "add a weigh-in", [] { (void)load_weights(); },
            [](int i) { return QStringList { day_ahead(-400 - i), "21.3" }; },
            [](int i) { add_weight(day_ahead(-400 - i), 21.3); } },
        { "add a weigh-in with the profile's weight", [] { (void)load_weights(); },
            // A weight of its own each time, so that the profile's changes too.
            [](int i) { return QStringList { day_ahead(i), one_decimal(200 + i) }; },
            [](int i) {
                add_weight(day_ahead(i), (200 + i) / 10.0,
                    QPair<QString, QString>("weight_now", one_decimal(200 + i)));
            } },
        { "add a daily record", [] { (void)load_observations(); },
            [](int i) { return QStringList { day_ahead(i), "Normal", "Normal", "Normal", "A bit off", "bench" }; },
            [](int i) {
                save_observation(day_ahead(i),
                    Record { { "eating", "Normal" }, { "drinking", "Normal" }, { "weeing", "Normal" },
                        { "energy", "A bit off" }, { "notes", "bench" } });
            } },
        { "add a reading", [] { (void)load_readings(); },
            [](int i) { return QStringList { day_ahead(0), hhmm(i), "8.4", "mmol/L", "Random", "bench", "" }; },
            [](int i) { add_reading(day_ahead(0), hhmm(i), 8.4, "mmol/L", "Random", "bench"); } },
        { "add a walk", [] { (void)load_exercise(day_ahead(0)); },
            [](int i) { return QStringList { day_ahead(0), hhmm(i), hhmm(i + 40) }; },
            [](int i) { add_exercise(day_ahead(0), hhmm(i), hhmm(i + 40)); } },
        { "record an injection", [] { (void)load_injections(); },
            [](int i) { return QStringList { day_ahead(1), hhmm(i), "morning", "7.5", "given", "Sam", "" }; },
            [](int i) {
                save_injection(record_of(INJECTION_FIELDS,
                    { day_ahead(1), hhmm(i), "morning", "7.5", "given", "Sam", "" }));
            } },
        { "add a urine test", [] { (void)load_urine_tests(); },
            [](int i) { return QStringList { day_ahead(0), hhmm(i), "trace", "negative", "bench" }; },
            [](int i) {
                add_urine_test(record_of(URINE_FIELDS, { day_ahead(0), hhmm(i), "trace", "negative", "bench" }));
            } },
        { "add a water measure", [] { (void)load_water(); },
            [](int i) { return QStringList { day_ahead(i), "1450", "bench" }; },
            [](int i) { add_water(record_of(WATER_FIELDS, { day_ahead(i), "1450", "bench" })); } },
        { "add a lab result", [] { (void)load_labs(); },
            [](int i) { return QStringList { day_ahead(i), "Fructosamine", "390", "µmol/L", "bench" }; },
            [](int i) {
                add_lab(record_of(LAB_FIELDS, { day_ahead(i), "Fructosamine", "390", "µmol/L", "bench" }));
            } },
    };
    return kinds;
}

std::map<QString, AddTime> add_times(int runs)
{
    std::map<QString, AddTime> out;
    const QString bare = storage::data_path(QStringLiteral("bench_append.csv"));
    for (const AddKind& kind : add_kinds()) {
        kind.load();
        QList<double> adds, bares, ratios;
        for (int i = 0; i < runs; ++i) {
            QString text;
            storage::append_record(text, kind.row(i));
            // Taking turns, so that a busy moment of the disk falls on both.
            adds << time_ms([&] { kind.add(i); });
            bares << bare_append_ms(bare, text.toUtf8());
            ratios << adds.last() / bares.last();
        }
        out[QString::fromUtf8(kind.name)] = AddTime { median(adds), median(bares), adds.first(), median(ratios) };
    }
    QFile::remove(bare);
    return out;
}

// ---- One data set ----------------------------------------------------------------------

struct Figures {
    Counts counts;
    qint64 readings_bytes = 0;
    Frame frame;
    std::map<QString, Switch> shown;
    double load_readings = 0, python_csv = -1, curve_day = 0, spot = 0;
    double add_reading = 0, bare_write = 0;
    std::map<QString, AddTime> adds;
    double minute_tick = 0;
    std::map<ReportKind, ReportTimes> reports;
};

double python_csv_ms(const QString& path)
{
    const QString script = QStringLiteral(
        "import csv, sys, time\n"
        "ms = []\n"
        "for _ in range(9):\n"
        "    t = time.perf_counter()\n"
        "    with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "        rows = list(csv.reader(f))\n"
        "    ms.append((time.perf_counter() - t) * 1000)\n"
        "print(sorted(ms)[4])\n");
    QProcess p;
    p.start(QStringLiteral("python3"), { "-c", script, path });
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return -1;
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble();
}

Figures measure(const QString& dir, const Counts& counts)
{
    Figures f;
    f.counts = counts;
    open_records(dir);
    const QString readings = storage::data_path(storage::READINGS_FILE);
    f.readings_bytes = QFileInfo(readings).size();
    const int runs = counts.readings > 100000 ? 5 : 9;

    f.shown = switches(counts.readings > 100000 ? 4 : 6, SWITCH_BUDGET_S);
    f.minute_tick = minute_tick_ms(9, TICK_BUDGET_S);

    qsizetype sink = 0;
    // Each time from the file, as a first read: the rows kept once read don't count.
    f.load_readings = median_ms(runs, [&] {
        storage::_forget_kept_rows();
        sink += storage::load_readings().size();
    });
    if (counts.readings > 0)
        f.python_csv = python_csv_ms(readings);
    const QString curve = newest_curve();
    f.curve_day = median_ms(runs, [&] { sink += storage::curve_readings(curve).size(); });
    f.spot = median_ms(runs, [&] { sink += storage::spot_readings().size(); });

    for (const auto& [kind, name] : REPORT_KINDS) {
        (void)name;
        f.reports[kind] = report_times(kind, dir, REPORT_BUDGET_S);
    }

    const QString day = QDate::currentDate().toString(Qt::ISODate);
    f.add_reading = median_ms(runs,
        [&] { storage::add_reading(day, "12:00", 8.4, "mmol/L", "Random", "bench"); });
    QFile file(readings);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    file.close();
    const QString copy = storage::data_path(QStringLiteral("bench_copy.csv"));
    f.bare_write = median_ms(runs, [&] { storage::_atomic_write_bytes(copy, bytes); });
    QFile::remove(copy);
    f.adds = add_times(21);  // cheap, and the disk's moments vary
    (void)sink;
    return f;
}

// ---- The tables ------------------------------------------------------------------------

int failures = 0;

// The text padded with blanks to `width` characters (printf counts bytes,
// and "›" is three of them).
QByteArray pad(const QString& text, int width)
{
    return text.leftJustified(width).toUtf8();
}

// The goal table's columns: what, measured, reference, ratio, limit, verdict.
void goal_row(const QString& what, const QByteArray& measured, const QByteArray& reference,
    const QByteArray& ratio, const QByteArray& limit, const char* verdict)
{
    std::printf("  %s %11s %11s %9s %6s  %s\n", pad(what, 60).constData(), measured.constData(),
        reference.constData(), ratio.constData(), limit.constData(), verdict);
}

QByteArray amount(double value, const char* unit)
{
    return QByteArray::number(value, 'f', 1) + unit;
}

QByteArray times(double ratio)
{
    return QByteArray::number(ratio, 'f', 2) + "×";
}

// One goal: the figure, its reference, the ratio and the limit. A figure
// stopped after `stopped_s` seconds is over.
void goal(const QString& what, double value, double reference, double limit,
    const char* unit = "ms", double stopped_s = 0)
{
    if (stopped_s > 0) {
        ++failures;
        const QByteArray over = "> " + QByteArray::number(stopped_s, 'f', 0) + " s";
        goal_row(what, over, reference > 0 ? amount(reference, unit) : "n/a", "", times(limit),
            qPrintable(QStringLiteral("over (%1, stopped)").arg(QString::fromLatin1(over))));
        return;
    }
    if (value < 0 || reference <= 0) {
        goal_row(what, "n/a", "n/a", "", "", "not measured");
        return;
    }
    const double ratio = value / reference;
    const bool ok = ratio <= limit;
    failures += ok ? 0 : 1;
    goal_row(what, amount(value, unit), amount(reference, unit), times(ratio), times(limit),
        ok ? "ok" : "over");
}

// A goal met either within one frame or within `limit` × its reference.
void frame_goal(const QString& what, double value, double reference, double limit)
{
    if (value >= 0 && reference > 0 && value <= FRAME_MS) {
        goal_row(what, amount(value, "ms"), amount(reference, "ms"), "", "", "ok (within a frame)");
        return;
    }
    goal(what, value, reference, limit);
}

// Comma-separated years ("10", "10,40"), each one of YEARS; none when any
// is not.
QList<int> years_asked(const QString& text)
{
    QList<int> out;
    for (const QString& part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int y = part.trimmed().toInt(&ok);
        if (!ok || !YEARS.contains(y))
            return {};
        if (!out.contains(y))
            out << y;
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// ---- Two computers sharing the records -----------------------------------------------

// The program as computer `id` of the folder `app_dir`/data, opened as a
// start opens it.
void open_as(const QString& app_dir, const QString& id)
{
    const QString settings = QDir(app_dir).filePath(QStringLiteral("settings"));
    QDir().mkpath(settings);
    QFile f(QDir(settings).filePath(QStringLiteral("computer_id.txt")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(id.toLatin1() + "\n") <= 0) {
        std::fprintf(stderr, "cannot keep the computer's id\n");
        std::exit(1);
    }
    f.close();
    shared_care::_forget_taken_in();
    storage::_forget_kept_rows();
    open_records(app_dir);
}

// Every record file of a folder read and written again whole, durably:
// what taking in another computer's whole records can't beat.
double copy_files_ms(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    return time_ms([&] {
        for (const QString& name : QDir(from).entryList(QDir::Files)) {
            QFile in(QDir(from).filePath(name));
            if (!in.open(QIODevice::ReadOnly))
                continue;
            storage::_atomic_write_bytes(QDir(to).filePath(name), in.readAll());
        }
    });
}

// Forty years (or `years`) of one household's records on two computers:
// the old layout moved in, a second computer joining (taking in every
// record), a look with nothing new, a dose from one arriving at the other,
// and the start of each against the start of one computer alone.
int shared_run(int years)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir temporary;
    const QString one = temporary.filePath(QStringLiteral("one"));
    const QString two = temporary.filePath(QStringLiteral("two"));
    const QString a = QStringLiteral("aaaaaaaaaaaaaaaa"), b = QStringLiteral("bbbbbbbbbbbbbbbb");
    storage::set_app_dir_for_tests(one);
    const Counts n = generate(years, QDate::currentDate());
    const double move_ms = time_ms([&] { open_as(one, a); });
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), one, two}) != 0) {
        std::fprintf(stderr, "cannot copy the folder\n");
        return 1;
    }
    const QString own_a = shared_care::computer_folder(QDir(two).filePath(QStringLiteral("data")), a);
    const double copy_ms = copy_files_ms(own_a, temporary.filePath(QStringLiteral("copied")));
    // B joins: its own folder takes in every record of A's.
    const double join_ms = time_ms([&] { open_as(two, b); });
    QList<double> looks;
    for (int i = 0; i < 21; ++i)
        looks << time_ms([] { shared_care::take_in_all(); });
    // A records a dose; B takes it in, as its next look does.
    QList<double> arrivals, bares;
    const QString bare = temporary.filePath(QStringLiteral("bare.csv"));
    for (int i = 0; i < 9; ++i) {
        open_as(two, a);
        const storage::Record dose(storage::INJECTION_FIELDS,
                                   {dates::iso(QDate::currentDate().addDays(i + 1)), QStringLiteral("08:00"),
                                    QStringLiteral("morning"), QStringLiteral("4.5"), QStringLiteral("given"),
                                    QStringLiteral("Sam"), QString()});
        storage::save_injection(dose);
        // B, as it runs: its next look takes the dose in.
        storage::set_app_dir_for_tests(two);
        storage::_use_records_dir(shared_care::computer_folder(storage::data_dir(), b));
        // As the records model does when the other's file arrives: takes
        // it in, then looks for rows typed in by hand in this computer's file.
        arrivals << time_ms([] {
            shared_care::take_in({storage::INJECTIONS_FILE});
            shared_care::mark_unmarked({storage::INJECTIONS_FILE});
        });
        bares << bare_append_ms(bare, "2027-01-05,08:00,morning,4.5,given,Sam,,0123456789abcdef,"
                                      "001767139200000-0000-aaaaaaaaaaaaaaaa,aaaaaaaaaaaaaaaa\r\n");
    }
    // The starts, taking turns: one computer alone, and B of two.
    QList<double> alone_ms, shared_ms, alone_mib, shared_mib;
    open_as(two, b);
    for (int run = 0; run < 9; ++run) {
        first_frame(QStringLiteral("program"), one, alone_ms, alone_mib);
        first_frame(QStringLiteral("program"), two, shared_ms, shared_mib);
    }
    std::printf("Two computers sharing %d years of records (%s build; %lld readings, %lld injections)\n",
                years, QUILLABY_BUILD_TYPE, static_cast<long long>(n.readings),
                static_cast<long long>(n.injections));
    std::printf("  the old layout moved into the first computer's folder (once): %.1f ms\n", move_ms);
    std::printf("  the second computer joining, taking in every record:        %.1f ms\n", join_ms);
    std::printf("  every record file read and written again, durably:          %.1f ms\n", copy_ms);
    std::printf("  a look with nothing new (median of 21):                      %.3f ms\n", median(looks));
    std::printf("  a dose from the other computer taken in (median of 9):       %.2f ms\n", median(arrivals));
    std::printf("  a bare durable append of that row (median of 9):             %.2f ms\n", median(bares));
    std::printf("  first frame, one computer alone / the second of two:         %.1f / %.1f ms\n",
                median(alone_ms), median(shared_ms));
    std::printf("  peak memory, one computer alone / the second of two:         %.1f / %.1f MiB\n",
                median(alone_mib), median(shared_mib));
    std::printf("\n  %s %11s %11s %9s %6s\n", pad("goal", 60).constData(), "measured", "reference", "ratio",
                "limit");
    goal("first frame, second of two computers / one alone", median(shared_ms), median(alone_ms), 1.1);
    goal("peak memory, second of two computers / one alone", median(shared_mib), median(alone_mib), 1.1, "Mi");
    goal("a look with nothing new / one frame", median(looks), FRAME_MS, 1.0);
    goal("a dose from the other computer taken in / one frame", median(arrivals), FRAME_MS, 1.0);
    goal("joining, every record taken in / read and written again", join_ms, copy_ms, 3.0);
    std::printf("\n%d goal%s over.\n", failures, failures == 1 ? "" : "s");
    return 0;
}

int main(int argc, char** argv)
{
    // Nothing needs to be seen: windows are made off screen unless asked otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    if ((argc == 2 || argc == 3) && qstrcmp(argv[1], "--shared") == 0) {
        int one = 1;
        QApplication app(one, argv);
        dog_app::setup_application(app);
        ui::set_test_mode(true);
        return shared_run(argc == 3 ? std::atoi(argv[2]) : 40);
    }
    if (argc == 4 && qstrcmp(argv[1], "--frame") == 0) {
        open_records(QString::fromLocal8Bit(argv[3]));
        int one = 1;
        return frame_child(one, argv, QByteArray(argv[2]));
    }
    if ((argc == 3 || argc == 5) && qstrcmp(argv[1], "--keep") == 0) {
        const int years = argc == 5 && qstrcmp(argv[3], "--years") == 0 ? std::atoi(argv[4]) : 10;
        storage::set_app_dir_for_tests(QDir(QString::fromLocal8Bit(argv[2])).absolutePath());
        const Counts n = generate(std::max(0, years), QDate::currentDate());
        open_records(QDir(QString::fromLocal8Bit(argv[2])).absolutePath());
        std::printf("%d years, %lld readings in %s\n", years,
            static_cast<long long>(n.readings), qPrintable(storage::data_dir()));
        return 0;
    }
    if (argc == 3 && qstrcmp(argv[1], "--adds") == 0) {
        // Each add on a folder made by --keep (its records grow by the rows added).
        open_records(QDir(QString::fromLocal8Bit(argv[2])).absolutePath());
        QCoreApplication app(argc, argv);
        std::printf("%s %9s %9s %9s %7s\n", pad("each add, medians of 21 (ms)", 44).constData(), "first",
            "add", "bare", "ratio");
        for (const auto& [name, t] : add_times(21))
            std::printf("%s %9.2f %9.2f %9.2f %6.2f×\n", pad(name, 44).constData(), t.first, t.add,
                t.bare, t.ratio);
        return 0;
    }
    if (argc == 5 && qstrcmp(argv[1], "--pdfs") == 0) {
        open_records(QDir(QString::fromLocal8Bit(argv[2])).absolutePath());
        const QDate day = QDate::fromString(QString::fromLocal8Bit(argv[3]), Qt::ISODate);
        const QDir out(QString::fromLocal8Bit(argv[4]));
        QDir().mkpath(out.path());
        int one = 1;
        QApplication app(one, argv);
        dog_app::setup_application(app);
        present::pin(QDateTime(day, QTime(12, 0)));
        using report_summary::Choice;
        const QStringList curves = storage::curve_dates();
        const QList<std::tuple<QString, QString, report_summary::Period>> reports = {
            { "weeks2", curves.value(0), report_summary::period_for(Choice::Weeks2, std::nullopt, day) },
            { "weeks4-old-curve", curves.value(300),
                report_summary::period_for(Choice::Weeks4, std::nullopt, day) },
            { "year", curves.value(3),
                report_summary::period_for(Choice::SinceLastVisit, day.addYears(-1), day) },
            { "first-year", QString(), { day.addYears(-39).addDays(-300), day.addYears(-39).addDays(-250) } },
        };
        // From the records model, as the Reports page makes them.
        records::Model model;
        for (const auto& [name, curve, period] : reports)
            reports::write_pdf(out.filePath(name + ".pdf"),
                               report_content::assemble(report_content::of(model), period, curve, day));
        sitter::write_pdf(out.filePath(QStringLiteral("sitter.pdf")), {model.profile(), model.diet(), day});
        return 0;
    }
    if (argc == 4 && qstrcmp(argv[1], "--shots") == 0) {
        open_records(QDir(QString::fromLocal8Bit(argv[2])).absolutePath());
        const QDir out(QString::fromLocal8Bit(argv[3]));
        QDir().mkpath(out.path());
        present::pin(QDateTime(QDate::currentDate(), QTime(12, 0)));
        int one = 1;
        QApplication app(one, argv);
        dog_app::setup_application(app);
        records::Model model;
    MainWindow w(model);
        w.show();
        QCoreApplication::processEvents();
        int n = 0;
        auto shot = [&](const QString& name) {
            QCoreApplication::processEvents();
            w.grab().save(out.filePath(
                QStringLiteral("%1-%2.png").arg(++n, 2, 10, QLatin1Char('0')).arg(name)));
        };
        const testing::WindowControls wc(w);
        for (int row = 0; row < dog_app::SECTIONS.size(); ++row) {
            wc.nav->setCurrentRow(row);
            const QString title = dog_app::SECTIONS.at(row).title.split(' ').first().toLower();
            QTabWidget* tabs = sub_tabs(wc.stack->currentWidget());
            for (int tab = 0; tab < (tabs ? tabs->count() : 1); ++tab) {
                if (tabs)
                    tabs->setCurrentIndex(tab);
                shot(title + (tabs ? QStringLiteral("-%1").arg(tab) : QString()));
            }
        }
        return 0;
    }
    if (argc == 2 && qstrcmp(argv[1], "--first-visits") == 0) {
        QTemporaryDir folder;
        storage::set_app_dir_for_tests(folder.path());
        generate(10, QDate::currentDate());
        open_records(folder.path());
        int one = 1;
        QApplication app(one, argv);
        dog_app::setup_application(app);
        ui::set_test_mode(true);
        print_first_visits(first_visits(9));
        return 0;
    }
    if (argc == 5 && qstrcmp(argv[1], "--report") == 0) {
        open_records(QString::fromLocal8Bit(argv[3]));
        int one = 1;
        return report_child(one, argv, QByteArray(argv[2]), std::atof(argv[4]));
    }
    QList<int> sizes = YEARS;
    if (argc == 3 && qstrcmp(argv[1], "--years") == 0)
        sizes = years_asked(QString::fromLocal8Bit(argv[2]));
    if ((argc != 1 && argc != 3) || (argc == 3 && qstrcmp(argv[1], "--years") != 0)
        || sizes.isEmpty()) {
        std::fprintf(stderr,
            "usage: %s [--years 0,1,10,40 | --keep DIR [--years N] | --adds DIR | --shots DIR OUT | "
            "--pdfs DIR DAY OUT | "
            "--first-visits]\n",
            argv[0]);
        return 2;
    }

    // Line by line, so that Qt's warnings on stderr fall between the
    // table's lines and not inside them when both go to one file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir temporary;
    if (!temporary.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    int one = 1;
    QApplication app(one, argv);
    dog_app::setup_application(app);
    ui::set_test_mode(true);  // a failure is counted, never waits on a box
    QElapsedTimer whole;
    whole.start();

    std::printf("Quillaby speed benchmark (%s build)\n", QUILLABY_BUILD_TYPE);
    std::fflush(stdout);
    std::map<int, Counts> counts;
    auto folder = [&](int years) { return temporary.filePath(QStringLiteral("y%1").arg(years)); };
    for (int years : sizes) {
        storage::set_app_dir_for_tests(folder(years));
        counts[years] = generate(years, QDate::currentDate());
        open_records(folder(years));  // the old layout's files moved in once
    }
    // Starts of the reference, the empty windows and the program on each
    // folder take turns, so that a busy moment of the machine falls on all
    // of them: fifteen rounds, or at least three while STARTS_BUDGET_S lasts.
    std::map<QString, QPair<QList<double>, QList<double>>> starts;
    QElapsedTimer starting;
    starting.start();
    for (int run = 0; run < 15 && (run < 3 || starting.elapsed() < STARTS_BUDGET_S * 1000); ++run) {
        for (const char* kind : { "reference", "empty", "text" })
            first_frame(kind, temporary.filePath("empty"), starts[kind].first, starts[kind].second);
        for (int years : sizes) {
            auto& [ms, mib] = starts[QString::number(years)];
            first_frame("program", folder(years), ms, mib);
        }
    }
    const qsizetype start_rounds = starts["reference"].first.size();
    auto frame_of = [&](const QString& key) {
        return Frame { median(starts[key].first), median(starts[key].second) };
    };
    const Frame reference = frame_of("reference");
    const Frame empty = frame_of("empty");
    const Frame text = frame_of("text");
    std::map<int, Figures> at;
    for (int years : sizes) {
        at[years] = measure(folder(years), counts[years]);
        at[years].frame = frame_of(QString::number(years));
    }
    // A size not measured has no figures; only the goals of the sizes
    // measured are printed.
    const Figures none;
    auto of = [&](int years) -> const Figures& {
        const auto it = at.find(years);
        return it == at.end() ? none : it->second;
    };
    auto known = [&](int years) { return at.count(years) > 0; };

    // What was measured, in milliseconds unless it says otherwise.
    std::printf("\n%s", pad("years of records", 44).constData());
    for (int y : sizes)
        std::printf(" %9d", y);
    auto line = [&](const QString& what, const std::function<double(const Figures&)>& get,
                    const char* format = " %9.1f") {
        std::printf("\n%s", pad(what, 44).constData());
        for (int y : sizes) {
            const double v = get(at[y]);
            if (v < 0)
                std::printf(" %9s", "n/a");
            else
                std::printf(format, v);
        }
    };
    line("glucose readings", [](const Figures& f) { return double(f.counts.readings); }, " %9.0f");
    line("injections", [](const Figures& f) { return double(f.counts.injections); }, " %9.0f");
    line("readings file (KiB)", [](const Figures& f) { return f.readings_bytes / 1024.0; });
    line("first frame", [](const Figures& f) { return f.frame.ms; });
    line("peak memory (MiB)", [](const Figures& f) { return f.frame.mib; });
    line("minute tick", [](const Figures& f) { return f.minute_tick; });
    const std::map<QString, Switch>& names = at.begin()->second.shown;
    for (const auto& [name, unused] : names) {
        (void)unused;
        line(name + QStringLiteral(", first"), [&](const Figures& f) { return f.shown.at(name).first; });
        line(name + QStringLiteral(", again"), [&](const Figures& f) { return f.shown.at(name).again; });
    }
    line("load_readings", [](const Figures& f) { return f.load_readings; });
    line("python csv.reader", [](const Figures& f) { return f.python_csv; });
    line("curve_readings (a day)", [](const Figures& f) { return f.curve_day; });
    line("spot_readings", [](const Figures& f) { return f.spot; });
    line("add_reading", [](const Figures& f) { return f.add_reading; });
    line("atomic write, same bytes", [](const Figures& f) { return f.bare_write; });
    for (const AddKind& kind : add_kinds()) {
        const QString name = QString::fromUtf8(kind.name);
        line(name, [&](const Figures& f) { return f.adds.at(name).add; });
        line(QStringLiteral("  its bare durable append"), [&](const Figures& f) { return f.adds.at(name).bare; });
    }
    const QList<QPair<ReportKind, QString>> report_names
        = { { ReportKind::Weeks4, "vet report, 4 weeks" }, { ReportKind::Weeks2, "vet report, 2 weeks" },
              { ReportKind::YearBack, "vet report, since a visit a year back" } };
    for (const auto& [kind, name] : report_names) {
        std::printf("\n%s", pad(name, 44).constData());
        for (int y : sizes) {
            const ReportTimes& t = at[y].reports.at(kind);
            if (t.stopped_s > 0)
                std::printf(" %9s", qPrintable(QStringLiteral("> %1 s").arg(t.stopped_s)));
            else
                std::printf(" %9.1f", t.report);
        }
        line(QStringLiteral("  printing it alone"),
            [kind](const Figures& f) { return f.reports.at(kind).alone; });
    }
    std::printf("\nreference window (the program's type, no data): first frame %.1f ms, peak memory "
                "%.1f MiB (%lld starts of each)\n",
        reference.ms, reference.mib, static_cast<long long>(start_rounds));
    std::printf("empty styled window: first frame %.1f ms, peak memory %.1f MiB (no goal)\n",
        empty.ms, empty.mib);
    std::printf("the same showing one line of text: first frame %.1f ms, peak memory %.1f MiB "
                "(%.2f× the empty window: starting the font machinery)\n",
        text.ms, text.mib, text.ms / empty.ms);

    std::printf("\n  %s %11s %11s %9s %6s\n", pad("goal", 60).constData(), "measured",
        "reference", "ratio", "limit");
    const Figures &y0 = of(0), &y10 = of(10), &y40 = of(40);
    // Only the goals whose sizes were measured.
    if (known(0))
        goal("first frame, no data / reference window", y0.frame.ms, reference.ms, 1.2);
    if (known(10)) {
        goal("first frame, 10 years / reference window", y10.frame.ms, reference.ms, 1.2);
        goal("peak memory, 10 years / empty window", y10.frame.mib, empty.mib, 1.5, "Mi");
    }
    if (known(10) && known(40))
        goal("first frame, 40 years / 10 years", y40.frame.ms, y10.frame.ms, 1.1);
    if (known(40)) {
        goal("first frame, 40 years / reference window", y40.frame.ms, reference.ms, 1.2);
        goal("peak memory, 40 years / reference window", y40.frame.mib, reference.mib, 1.15, "Mi");
    }
    if (known(0) && known(40))
        goal("first frame, 40 years / no data", y40.frame.ms, y0.frame.ms, 1.1);
    auto slower = [](const Figures& f, const QString& name) {
        const Switch s = f.shown.at(name);
        return std::max(s.first, s.again);
    };
    for (const auto& [name, unused] : names) {
        (void)unused;
        if (known(0) && known(10))
            frame_goal(name + ", 10 y / none", slower(y10, name), slower(y0, name), 2.0);
        if (known(10) && known(40))
            frame_goal(name + ", 40 y / 10 y", slower(y40, name), slower(y10, name), 2.0);
    }
    if (known(40)) {
        goal("minute tick, 40 years / one frame", y40.minute_tick, FRAME_MS, 1.0);
        for (const auto& [name, s] : y40.shown) {
            goal(name + ", first, 40 y / one frame", s.first, FRAME_MS, 1.0);
            goal(name + ", again, 40 y / one frame", s.again, FRAME_MS, 1.0);
        }
    }
    if (known(10)) {
        goal("add_reading, 10 years / atomic write", y10.add_reading, y10.bare_write, 2.0);
        goal("load_readings, 10 years / python csv", y10.load_readings, y10.python_csv, 0.2);
    }
    if (known(40)) {
        goal("load_readings, 40 years / python csv", y40.load_readings, y40.python_csv, 0.2);
        for (const auto& [name, t] : y40.adds)
            goal(name + ", 40 y / bare durable append", t.ratio * t.bare, t.bare, 2.0);
    }
    if (known(10))
        goal("a day's curve of 10 years / 5 ms", y10.curve_day, 5.0, 1.0);
    auto report_goal = [&](const QString& what, const Figures& f, ReportKind kind) {
        const ReportTimes& t = f.reports.at(kind);
        goal(what, t.report, t.alone, 1.5, "ms", t.stopped_s);
    };
    if (known(10))
        report_goal("vet report 4 weeks, 10 years / printing alone", y10, ReportKind::Weeks4);
    if (known(40)) {
        report_goal("vet report 2 weeks, 40 years / printing alone", y40, ReportKind::Weeks2);
        report_goal("vet report 4 weeks, 40 years / printing alone", y40, ReportKind::Weeks4);
        report_goal("report since a visit a year back, 40 years / printing alone", y40,
            ReportKind::YearBack);
    }
    std::printf("\n");
    if (known(10)) {
        open_records(folder(10));
        print_first_visits(first_visits(5));
    }
    std::printf("\n%d goal%s over. Sections and tabs: the slower of the first visit and the "
                "median of later ones; a switch within one 60 Hz frame (%.1f ms) is ok. "
                "The whole run took %.0f s.\n",
        failures, failures == 1 ? "" : "s", FRAME_MS, whole.elapsed() / 1000.0);
    return 0;
}
