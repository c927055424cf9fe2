// Times the data store on ten years of one household's records, and the
// building of the main window on that data folder, and prints a table.
//
//   cmake --build build --target bench_storage && ./build/bench/bench_storage
//
// The data is written straight into a temporary folder as the program's own
// CSV files; nothing outside that folder is touched. Given a folder instead
// (`bench_storage --keep DIR`), it writes DIR/data and leaves it there, for
// looking at the program with ten years of data.

#include "app/dog_app.h"
#include "core/storage.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

const int YEARS = 10;
const int DAYS = 365 * YEARS;
const int RUNS = 9;

struct Counts {
    qsizetype readings = 0;
    qsizetype curves = 0;
    qsizetype bands = 0;
    qsizetype weights = 0;
    qsizetype observations = 0;
};

void write_file(const QString& name, const QList<QStringList>& records)
{
    QString text;
    for (const QStringList& r : records)
        text += storage::csv_record(r);
    QFile f(storage::data_path(name));
    const QByteArray bytes = text.toUtf8();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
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

// Ten years up to yesterday: four spot checks a day, a twelve-point glucose
// curve with one walk every other day, a daily weigh-in and daily check.
Counts generate(const QDate& today)
{
    const QDate first = today.addDays(-DAYS);
    const QStringList contexts
        = { "Pre-injection (fasting)", "Nadir (lowest)", "Random", "Hypo episode" };
    const QStringList choices = { "Normal", "A bit off", "Worse" };
    QList<QStringList> readings { storage::READING_FIELDS };
    QList<QStringList> bands { storage::EXERCISE_FIELDS };
    QList<QStringList> weights { storage::WEIGHT_FIELDS };
    QList<QStringList> observations { storage::OBS_FIELDS };
    Counts n;

    for (int d = 0; d < DAYS; ++d) {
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
        weights << QStringList { date, one_decimal(200 + (d / 90) % 30 + wobble % 5) };
        observations << QStringList { date, choices.at(d % 11 == 0 ? 1 : 0), "Normal",
            choices.at(d % 17 == 0 ? 2 : 0), "Normal",
            d % 3 == 0 ? QStringLiteral("ate all of breakfast, \"keen\"") : QString() };
    }
    n.readings = readings.size() - 1;
    n.bands = bands.size() - 1;
    n.weights = weights.size() - 1;
    n.observations = observations.size() - 1;

    write_file(storage::READINGS_FILE, readings);
    write_file(storage::EXERCISE_FILE, bands);
    write_file(storage::WEIGHT_FILE, weights);
    write_file(storage::OBS_FILE, observations);
    write_file(storage::PROFILE_FILE,
        { { "name", "Fennick" }, { "breed", "Border Collie" }, { "sex", "Female" },
            { "neutered", "Yes" }, { "dob", first.addYears(-3).toString(Qt::ISODate) },
            { "weight_now", "21.6" }, { "weight_ideal", "20.0" }, { "insulin_type", "Other" },
            { "dose", "8.0" }, { "syringe", "U-40 (recommended)" }, { "frequency", "Twice daily" },
            { "time_am", "07:30" }, { "time_pm", "19:30" }, { "vet_name", "Dr Ada Lindqvist" },
            { "vet_practice", "Hillside Vets, Leeds" }, { "vet_phone", "0113 496 0000" } });
    write_file(storage::SETTINGS_FILE,
        { { "glucose_unit", "mmol/L" }, { "target_low", "5.00" }, { "target_high", "14.00" },
            { "smooth_curve", "1" }, { "diet_daily_target", "850" }, { "diet_meals_per_day", "2" },
            { "diet_saved_date", today.addDays(-30).toString(Qt::ISODate) } });
    write_file(storage::DIET_FILE,
        { storage::DIET_FIELDS, { "Chicken, boiled", "120", "198", "3.6", "65.0" },
            { "Dry kibble", "90", "331", "12.0", "8.5" } });
    write_file(storage::USER_FOODS_FILE,
        { storage::USER_FOODS_FIELDS, { "Home-made stew", "Fresh", "1.150", "4.0", "75.0" } });
    return n;
}

struct Timing {
    double median_ms;
    double min_ms;
    double max_ms;
};

Timing time_runs(int runs, const std::function<void()>& fn)
{
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        ms << t.nsecsElapsed() / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    return { ms.at(ms.size() / 2), ms.first(), ms.last() };
}

long peak_rss_kib()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // KiB on Linux
}

const double BUDGET_MS = 50.0;

// One line of the table; `budgeted` operations are flagged when their median
// is over the budget.
void row(const char* what, const Timing& t, bool budgeted = false)
{
    const char* note = !budgeted ? "" : t.median_ms < BUDGET_MS ? "ok" : "OVER 50 ms";
    std::printf("%-22s %9.1f %9.1f %9.1f  %s\n", what, t.median_ms, t.min_ms, t.max_ms, note);
}

} // namespace

int main(int argc, char** argv)
{
    // Nothing needs to be seen: build the window off screen unless asked otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir temporary;
    QString dir = temporary.path();
    if (argc == 3 && qstrcmp(argv[1], "--keep") == 0) {
        dir = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
        temporary.remove();
        argc = 1;
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--keep DIR]\n", argv[0]);
        return 2;
    }
    if (!temporary.isValid() && dir.isEmpty()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    storage::set_app_dir_for_tests(dir);
    const Counts n = generate(QDate::currentDate());
    const long rss_start = peak_rss_kib();

    std::printf("Quillaby storage benchmark (%s build), %d years of data in %s\n",
        QUILLABY_BUILD_TYPE, YEARS, qPrintable(storage::data_dir()));
    std::printf("%lld readings (%lld curves), %lld walks, %lld weigh-ins, %lld daily checks\n",
        static_cast<long long>(n.readings), static_cast<long long>(n.curves),
        static_cast<long long>(n.bands), static_cast<long long>(n.weights),
        static_cast<long long>(n.observations));
    for (const QString& name : storage::known_files())
        std::printf("  %-22s %8lld bytes\n", qPrintable(name),
            static_cast<long long>(QFileInfo(storage::data_path(name)).size()));
    std::printf("\n%-22s %9s %9s %9s\n", "operation (ms)", "median", "min", "max");

    // The window first, so that its peak memory is not the storage runs' peak.
    QApplication app(argc, argv);
    dog_app::setup_application(app);
    std::unique_ptr<MainWindow> window;
    const Timing first = time_runs(1, [&] { window = std::make_unique<MainWindow>(); });
    const long rss_window = peak_rss_kib();
    window.reset();
    const Timing again = time_runs(5, [] { MainWindow w; });

    row("MainWindow(), first", first);
    row("MainWindow(), again", again);

    qsizetype sink = 0;
    row("load_readings", time_runs(RUNS, [&] { sink += storage::load_readings().size(); }), true);
    row("spot_readings", time_runs(RUNS, [&] { sink += storage::spot_readings().size(); }), true);
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    row("add_reading",
        time_runs(
            RUNS, [&] { storage::add_reading(day, "12:00", 8.4, "mmol/L", "Random", "bench"); }),
        true);
    row("load_observations", time_runs(RUNS, [&] { sink += storage::load_observations().size(); }),
        true);
    const QString curve = QDate::currentDate().addDays(-2).toString(Qt::ISODate);
    row("curve_readings", time_runs(RUNS, [&] { sink += storage::curve_readings(curve).size(); }));
    row("load_weights", time_runs(RUNS, [&] { sink += storage::load_weights().size(); }));

    std::printf("\npeak memory (ru_maxrss): %.1f MiB after the data was written, "
                "%.1f MiB after the first window, %.1f MiB at the end\n",
        rss_start / 1024.0, rss_window / 1024.0, peak_rss_kib() / 1024.0);
    std::printf("storage: median of %d runs; window: the first, then the median of 5\n", RUNS);
    return sink > 0 ? 0 : 1;
}
