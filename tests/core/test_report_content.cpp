// SPDX-License-Identifier: GPL-3.0-or-later
// The vet report's content gathered for its period from readers handed in:
// records held in memory are enough, only the period's rows are asked for,
// and the chosen curve is left out of the other curves only when it is drawn;
// the unit and targets are the settings' own, and made from the records
// model the report reads no file but the period's.
#include "core/present.h"
#include "core/records/model.h"
#include "core/report_content.h"
#include "core/storage/file_stamp.h"
#include "core/storage/row_files.h"
#include "testing.h"

#include <QtTest>

using storage::Record;
using Pairs = QList<QPair<QString, QString>>;

namespace {

const QDate TODAY(2025, 3, 7);
const report_summary::Period TWO_WEEKS{TODAY.addDays(-13), TODAY};

Record reading(const QString& date, const QString& time, const QString& value, const QString& curve = QString())
{
    return Record{{"date", date}, {"time", time}, {"value", value}, {"unit", "mmol/L"},
                  {"context", curve.isEmpty() ? "Random" : "Curve"}, {"note", ""}, {"curve", curve}};
}

storage::Profile pip()
{
    storage::Profile p;
    p.set("name", "Pip");
    p.set("dose", "4");
    p.set("frequency", "Twice daily");
    p.set("time_am", "07:30");
    p.set("time_pm", "19:30");
    return p;
}

// Readers over records held here; each period asked for is noted.
struct Memory {
    QList<Record> readings, walks, daily;
    QList<QPair<QString, QString>> settings;
    QList<QPair<QDate, QDate>> asked;

    report_content::Sources sources()
    {
        report_content::Sources s;
        s.settings = [this] { return records::Settings(settings); };
        s.profile = pip;
        s.weights = [] { return QList<QPair<QString, double>>{{"2025-03-01", 20.5}}; };
        s.dose_history = [] { return QList<Record>(); };
        s.log = [](const storage::Profile& p) { return std::make_shared<const injections::Log>(p, QList<Record>()); };
        s.readings_shown = [this](const QString& curve, qsizetype) {
            storage::ReadingsShown shown;
            for (const Record& r : readings)
                if (!curve.isEmpty() && r.value("curve") == curve)
                    shown.curve << r;
            return shown;
        };
        s.readings_of_period = [this](const QDate& from, const QDate& to) {
            asked.append({from, to});
            return readings;
        };
        s.walks_of_period = [this](const QDate&, const QDate&) { return walks; };
        s.observations_of_period = [this](const QDate&, const QDate&) { return daily; };
        s.walks_of_curve = [this](const QString& curve) {
            QList<Record> out;
            for (const Record& w : walks)
                if (w.value("curve") == curve)
                    out << w;
            return out;
        };
        const auto none = [] { return QList<Record>(); };
        s.urine = s.water = s.labs = s.hypos = s.medicines = s.seasons = none;
        s.diet = [] { return storage::SavedDiet(); };
        return s;
    }
};

Memory household()
{
    Memory m;
    m.readings = {reading("2025-03-01", "08:00", "12.0", "2025-03-01"), reading("2025-03-01", "14:00", "4.2", "2025-03-01"),
                  reading("2025-03-05", "08:00", "11.0", "2025-03-05"), reading("2025-03-06", "01:00", "5.0", "2025-03-05"),
                  reading("2025-03-06", "07:25", "9.0"), reading("2025-03-07", "07:20", "3.2"),
                  // a curve whose one reading can't be drawn
                  reading("2025-03-03", "", "x", "2025-03-03")};
    m.walks = {{{"curve", "2025-03-01"}, {"start", "10:00"}, {"end", "10:40"}},
               {{"curve", "2025-03-05"}, {"start", "18:00"}, {"end", "18:20"}}};
    m.daily = {{{"date", "2025-03-06"}, {"eating", "Normal"}}};
    return m;
}

QStringList days_of(const QList<report_content::Curve>& curves)
{
    QStringList out;
    for (const report_content::Curve& c : curves)
        out << c.date;
    return out;
}

} // namespace

class TestReportContent : public QObject {
    Q_OBJECT
private slots:
    void init() { present::pin(QDateTime(TODAY, QTime(12, 0))); }
    void cleanup() { present::pin(QDateTime()); }

    // No data file at all: the records handed in are the report's, and the
    // readings are asked for the period alone.
    void gathered_from_the_readers()
    {
        testing::AppDir dir;
        Memory m = household();
        const report_content::Content c =
            report_content::assemble(m.sources(), TWO_WEEKS, "2025-03-05", TODAY);
        QCOMPARE(m.asked, (QList<QPair<QDate, QDate>>{{TWO_WEEKS.from, TWO_WEEKS.to}}));
        QCOMPARE(dir.entries(), QStringList());
        QCOMPARE(c.profile.value("name"), QStringLiteral("Pip"));
        QCOMPARE(c.spots.size(), 2);
        QCOMPARE(c.spots.last().date, TODAY);
        QCOMPARE(c.curves.size(), 2);  // the curve with nothing to draw has no line
        QCOMPARE(c.curves.first().nadir_mmol, 4.2);
        QCOMPARE(c.chosen.readings.size(), 2);
        QCOMPARE(c.chosen.walks.size(), 1);
        QVERIFY(c.chosen_drawn);
        QCOMPARE(c.days.size(), TWO_WEEKS.days());
        QCOMPARE(c.daily, m.daily);
        QCOMPARE(c.weights.size(), 1);
        // Each other curve with its own walks.
        QCOMPARE(days_of(c.others), (QStringList{"2025-03-01", "2025-03-03"}));
        QCOMPARE(c.others.first().walks.size(), 1);
        QCOMPARE(c.others.first().readings.size(), 2);
    }

    void chosen_among_the_others_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<QStringList>("others");
        QTest::newRow("drawn") << "2025-03-01" << true << QStringList{"2025-03-03", "2025-03-05"};
        QTest::newRow("nothing to draw") << "2025-03-03" << false
                                         << QStringList{"2025-03-01", "2025-03-03", "2025-03-05"};
        QTest::newRow("none chosen") << "" << false << QStringList{"2025-03-01", "2025-03-03", "2025-03-05"};
        QTest::newRow("outside the period") << "2024-01-01" << false
                                            << QStringList{"2025-03-01", "2025-03-03", "2025-03-05"};
    }

    void settings_of_the_report_data()
    {
        QTest::addColumn<Pairs>("settings");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<int>("level");  // of the 9.0 spot reading
        const int in_range = int(report_summary::Level::InRange), high = int(report_summary::Level::High),
                  low = int(report_summary::Level::Low);
        QTest::newRow("none set") << Pairs() << "mmol/L" << 5.0 << 14.0 << in_range;
        QTest::newRow("set") << Pairs{{"glucose_unit", "mg/dL"}, {"target_low", "4"}, {"target_high", "8.5"}}
                             << "mg/dL" << 4.0 << 8.5 << high;
        QTest::newRow("low above the reading") << Pairs{{"target_low", "10"}} << "mmol/L" << 10.0 << 14.0 << low;
        QTest::newRow("not numbers") << Pairs{{"target_low", "low"}, {"target_high", ""}} << "mmol/L" << 5.0 << 14.0
                                     << in_range;
    }

    // The unit and targets come from the settings reader, and the period's
    // spot readings are judged against them.
    void settings_of_the_report()
    {
        QFETCH(Pairs, settings);
        QFETCH(QString, unit);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(int, level);
        testing::AppDir dir;
        Memory m = household();
        m.settings = settings;
        const report_content::Content c = report_content::assemble(m.sources(), TWO_WEEKS, "2025-03-05", TODAY);
        QCOMPARE(c.unit, unit);
        QCOMPARE(c.low, low);
        QCOMPARE(c.high, high);
        QCOMPARE(c.spots.size(), 2);
        QCOMPARE(c.spots.first().mmol, 9.0);
        QCOMPARE(int(c.spots.first().level), level);
    }

    // A record saved through the model is in the next report made from it,
    // and making that report reads only the files of the period's rows:
    // every whole-file kind is the model's.
    void from_the_model_after_a_save()
    {
        testing::AppDir dir;
        records::Model model;
        model.save_profile(pip());
        model.set(records::Setting::TargetLow, "6");
        model.add_weight("2025-03-01", 20.5);
        model.add_reading("2025-03-05", "08:00", 11.0, "mmol/L", "Curve", QString(), "2025-03-05");
        model.add_walk("2025-03-05", "10:00", "10:30");
        model.save_observation("2025-03-06", {{"eating", "Normal"}});
        model.add_row(storage::URINE_FILE, {{"date", "2025-03-04"}, {"time", "08:00"}, {"glucose", "2"},
                                            {"ketones", "Negative"}, {"note", ""}});
        // Settled files, as a day's records are: the model trusts what it
        // read of them (a file changed within the last second is read again).
        for (const QString& file : dir.entries()) {
            QFile f(storage::data_path(file));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        const report_content::Content before =
            report_content::assemble(report_content::of(model), TWO_WEEKS, "2025-03-05", TODAY);
        QCOMPARE(before.spots.size(), 0);
        QCOMPARE(before.low, 6.0);

        model.add_reading("2025-03-06", "07:25", 5.5, "mmol/L", "Random");
        model.add_row(storage::URINE_FILE, {{"date", "2025-03-06"}, {"time", "08:00"}, {"glucose", "3"},
                                            {"ketones", "Trace"}, {"note", ""}});
        // Whatever the data store keeps of its own is forgotten: a file the
        // report asked the store for would be read and counted.
        storage::_forget_kept_rows();
        storage::_reset_read_counts();
        const report_content::Content c =
            report_content::assemble(report_content::of(model), TWO_WEEKS, "2025-03-05", TODAY);
        QCOMPARE(c.spots.size(), 1);
        QCOMPARE(c.spots.first().mmol, 5.5);
        QCOMPARE(c.spots.first().level, report_summary::Level::Low);  // against the target set
        QCOMPARE(c.urine.size(), 2);
        QCOMPARE(c.ketones.size(), 1);
        QCOMPARE(c.weights.size(), 1);
        QCOMPARE(c.profile.value("name"), QStringLiteral("Pip"));
        QCOMPARE(c.chosen.walks.size(), 1);
        QVERIFY(c.chosen_drawn);
        QCOMPARE(c.daily.size(), 1);
        const QStringList period_files = {storage::READINGS_FILE, storage::EXERCISE_FILE, storage::OBS_FILE};
        QVERIFY(storage::_read_count(storage::READINGS_FILE) > 0);
        for (const QString& file : storage::known_files())
            if (!period_files.contains(file))
                QVERIFY2(storage::_read_count(file) == 0, qPrintable(file));
        // The data store's readers read them all again.
        storage::_forget_kept_rows();
        storage::_reset_read_counts();
        report_content::assemble(report_content::stored(), TWO_WEEKS, "2025-03-05", TODAY);
        QVERIFY(storage::_read_count(storage::PROFILE_FILE) > 0);
        QVERIFY(storage::_read_count(storage::URINE_FILE) > 0);
    }

    // A chosen curve that can't be drawn is drawn small with the others.
    void chosen_among_the_others()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, drawn);
        QFETCH(QStringList, others);
        testing::AppDir dir;
        Memory m = household();
        const report_content::Content c = report_content::assemble(m.sources(), TWO_WEEKS, chosen, TODAY);
        QCOMPARE(c.chosen_drawn, drawn);
        QCOMPARE(days_of(c.others), others);
    }
};

QTEST_GUILESS_MAIN(TestReportContent)
#include "test_report_content.moc"
