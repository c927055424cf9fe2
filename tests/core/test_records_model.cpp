// SPDX-License-Identifier: GPL-3.0-or-later
// The records model: what it keeps matches the files, a save is seen at once
// without reading again, a file changed on disk is read again and said so,
// and the settings answer in their types.
#include "core/records/model.h"
#include "core/records/settings.h"
#include "core/storage.h"
#include "testing.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using records::Kind;
using records::Model;
using records::Setting;
using storage::Record;

namespace {

// One field and its value to a line with no header, unlike LOG, whose first line names its
// columns. Both end their lines with CRLF.
const QByteArray PROFILE = "name,Bramble\r\ndose,4\r\nfrequency,Twice daily\r\ntime_am,08:00\r\ntime_pm,20:00\r\n";
const QByteArray LOG = "date,time,slot,units,outcome,by,note\r\n2026-03-01,08:05,morning,4,given,Sam,\r\n";

// Writes a fixture and dates it an hour back, so what is read of it is kept
// as a settled file's rows are.
void write_old(const testing::AppDir& dir, const QString& name, const QByteArray& bytes)
{
    // The bytes go in before the date is set, since writing stamps the file with the present time.
    dir.write(name, bytes);
    QFile f(dir.file(name));
    // ReadWrite keeps the bytes just written, where WriteOnly on its own would empty the file. The
    // file has to be open for its time to be set.
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

// Time, slot, outcome and giver are fixed, so two rows made here differ by date and units alone.
// The fields come in the order of LOG's header.
Record injection(const QString& date, const QString& units)
{
    return Record{{"date", date}, {"time", "08:10"}, {"slot", "morning"}, {"units", units},
                  {"outcome", "given"}, {"by", "Sam"}, {"note", ""}};
}

// Turns records into plain lists of their values, which QCOMPARE can compare as a whole. Field
// names drop out, so a difference in names alone wouldn't show.
QList<QStringList> values_of(const QList<Record>& rows)
{
    QList<QStringList> out;
    for (const Record& r : rows)
        out << r.values();
    return out;
}

// Goes by the record behind each injection, not by the parsed members, so two models are compared
// on what the file holds for each row.
QList<QStringList> log_values(Model& model)
{
    QList<Record> rows;
    for (const injections::Injection& i : model.log()->rows())
        rows << i.row;
    return values_of(rows);
}

} // namespace

// A test that touches files makes its AppDir before its Model, so that the model finds the
// fixtures of that test. A second Model named "again" has nothing kept from the first, so its
// answers come from the files.
class TestRecordsModel : public QObject {
    Q_OBJECT
private slots:
    void save_is_kept_without_reading_again()
    {
        testing::AppDir dir;
        write_old(dir, storage::PROFILE_FILE, PROFILE);
        write_old(dir, storage::INJECTIONS_FILE, LOG);
        Model model;
        // This first request makes the model read the log, so that there are kept rows for the
        // save to add to.
        QCOMPARE(model.log()->rows().size(), 1);
        QSignalSpy log_spy(&model, &Model::injections_changed);
        QSignalSpy together(&model, &Model::changed_together);

        // Reset after the first request, so the counts below cover the save and what follows it.
        // The profile's count of 0 therefore means it was already held by this point.
        storage::_reset_read_counts();
        model.save_injection(injection("2026-03-02", "4.5"));
        const auto log = model.log();
        const storage::Profile profile = model.profile();
        // The save reads the log once to add to it; nothing reads it after.
        QCOMPARE(storage::_read_count(storage::INJECTIONS_FILE), 1);
        QCOMPARE(storage::_read_count(storage::PROFILE_FILE), 0);
        // One save is told once as a change of the injections and once as a whole. A second signal
        // of either sort would make listeners refresh twice.
        QCOMPARE(log_spy.count(), 1);
        QCOMPARE(together.count(), 1);
        QCOMPARE(profile.value("name"), QString("Bramble"));
        // LOG's row of 1 March and the new one of 2 March, which comes last.
        QCOMPARE(log->rows().size(), 2);
        QCOMPARE(log->rows().last().units, QString("4.5"));

        // What is kept is what a model made afresh reads from the file.
        Model again;
        QCOMPARE(log_values(model), log_values(again));
    }

    // The model may read a file once more after its own save, because a file written a moment ago
    // could change again without its time showing it. The test lets that happen, then requires
    // that later requests cost nothing.
    void read_again_after_a_save_once()
    {
        testing::AppDir dir;
        write_old(dir, storage::PROFILE_FILE, PROFILE);
        write_old(dir, storage::WEIGHT_FILE, "date,weight_kg\r\n2026-03-01,12.5\r\n");
        Model model;
        QCOMPARE(model.weights().size(), 1);
        // A weigh-in with the profile's weight: both files just written,
        // within the second in which a file isn't trusted to have settled.
        model.add_weight("2026-03-08", 12.9, QPair<QString, QString>("weight_now", "12.9"));
        // These two requests may read the files again, so they come before the counts are noted.
        QCOMPARE(model.weights().size(), 2);
        QCOMPARE(model.profile().value("weight_now"), QString("12.9"));
        // The counts so far are noted instead of reset. If the three requests below leave both
        // numbers as they are, none of them read either file.
        const int weight_reads = storage::_read_count(storage::WEIGHT_FILE);
        const int profile_reads = storage::_read_count(storage::PROFILE_FILE);
        // What the save left is read once, not on every request.
        QCOMPARE(model.weights().size(), 2);
        QCOMPARE(model.newest_weight()->second, 12.9);
        QCOMPARE(model.profile().value("weight_now"), QString("12.9"));
        QCOMPARE(storage::_read_count(storage::WEIGHT_FILE), weight_reads);
        QCOMPARE(storage::_read_count(storage::PROFILE_FILE), profile_reads);
    }

    // Passing the old row along with the new one makes the save a replacement: the log stays at
    // one row, where the same call without it adds a second.
    void correcting_replaces_the_row()
    {
        testing::AppDir dir;
        write_old(dir, storage::PROFILE_FILE, PROFILE);
        write_old(dir, storage::INJECTIONS_FILE, LOG);
        Model model;
        // A copy, so it stays as it was read while the save changes the model's log.
        const Record first = model.log()->rows().first().row;
        model.save_injection(injection("2026-03-01", "3"), first);
        QCOMPARE(model.log()->rows().size(), 1);
        QCOMPARE(model.log()->rows().first().units, QString("3"));
        Model again;
        QCOMPARE(again.log()->rows().size(), 1);
        QCOMPARE(again.log()->rows().first().units, QString("3"));
    }

    // The stored files differ in which columns they have and in what order, as the kept row has to
    // match what reading that file back would give.
    void added_row_reads_back_alike_data()
    {
        QTest::addColumn<QByteArray>("stored");  // empty: no file yet
        QTest::newRow("no file yet") << QByteArray();
        QTest::newRow("own columns") << QByteArray("date,ml,note\r\n2026-03-01,900,\r\n");
        QTest::newRow("a column of the owner's") << QByteArray("date,ml,note,who\r\n2026-03-01,900,,Sam\r\n");
        QTest::newRow("columns the other way round") << QByteArray("note,ml,date\r\n,900,2026-03-01\r\n");
    }
    void added_row_reads_back_alike()
    {
        QFETCH(QByteArray, stored);
        testing::AppDir dir;
        // The empty case writes nothing, so add_row meets a missing file, not an empty one.
        if (!stored.isEmpty())
            write_old(dir, storage::WATER_FILE, stored);
        Model model;
        (void)model.water();
        QSignalSpy spy(&model, &Model::water_changed);
        // The note is left out on purpose: the kept row must treat the missing field just as a row
        // read from the file does.
        model.add_row(storage::WATER_FILE, Record{{"date", "2026-03-02"}, {"ml", "850"}});
        QCOMPARE(spy.count(), 1);
        const QList<Record> kept = model.water();
        Model again;
        const QList<Record> read = again.water();
        // Compared first, as the loop below takes the same index in both lists.
        QCOMPARE(kept.size(), read.size());
        for (qsizetype i = 0; i < kept.size(); ++i)
            for (const QString& f : storage::WATER_FIELDS) {
                // Checked apart from the value, so that a field held as empty and a field not held
                // at all don't pass as alike.
                QCOMPARE(kept.at(i).contains(f), read.at(i).contains(f));
                QCOMPARE(kept.at(i).value(f), read.at(i).value(f));
            }
        QCOMPARE(kept.last().value("ml"), QString("850"));
    }

    void change_on_disk_is_read_again()
    {
        testing::AppDir dir;
        write_old(dir, storage::WEIGHT_FILE, "date,weight_kg\r\n2026-03-01,12.5\r\n");
        Model model;
        QCOMPARE(model.weights().size(), 1);
        storage::_reset_read_counts();
        // The file is an hour old and unchanged, so this second request is answered from what is
        // kept. The next line proves it by the count of 0.
        QCOMPARE(model.weights().size(), 1);
        QCOMPARE(storage::_read_count(storage::WEIGHT_FILE), 0);  // unchanged: kept

        QSignalSpy spy(&model, &Model::weights_changed);
        QSignalSpy others(&model, &Model::profile_changed);
        // Nothing of the readings was asked for: a change to them is told too.
        QSignalSpy readings(&model, &Model::readings_changed);
        dir.write(storage::READINGS_FILE, "date,time,value,unit,context,note,curve\r\n2026-03-01,08:00,9.1,mmol/L,Spot,,\r\n");
        // An edit by hand, as an editor saves it: a new file in its place.
        dir.write(QStringLiteral("weight_log.csv.new"), "date,weight_kg\r\n2026-03-01,12.5\r\n2026-03-08,12.9\r\n");
        // QFile::rename doesn't replace an existing file, so the old one has to go first. The
        // watcher may thus see the file vanish and come back, yet one signal is expected.
        QVERIFY(QFile::remove(dir.file(storage::WEIGHT_FILE)));
        QVERIFY(QFile::rename(dir.file("weight_log.csv.new"), dir.file(storage::WEIGHT_FILE)));
        // The folder's watcher sees it without being asked.
        QTRY_COMPARE(spy.count(), 1);
        // QTRY_COMPARE runs the event loop while it waits, which is what lets the watcher's news
        // arrive.
        QTRY_COMPARE(readings.count(), 1);
        // Checked after both waits, so a mistaken signal for the untouched profile has had time to
        // come.
        QCOMPARE(others.count(), 0);
        QCOMPARE(model.weights().size(), 2);
        QCOMPARE(model.weights().last().second, 12.9);
    }

    void change_in_place_seen_on_request()
    {
        testing::AppDir dir;
        write_old(dir, storage::OBS_FILE, "date,eating,drinking,weeing,energy,notes\r\n2026-03-01,ok,ok,ok,ok,\r\n");
        Model model;
        QCOMPARE(model.observations().size(), 1);
        // Rewritten in place, a line longer: its size and time change.
        dir.write(storage::OBS_FILE, "date,eating,drinking,weeing,energy,notes\r\n2026-03-01,ok,ok,ok,ok,\r\n"
                                     "2026-03-02,less,more,more,low,\r\n");
        // No event loop has run since the write, so the request itself has to notice that the file
        // changed.
        QCOMPARE(model.observations().size(), 2);
        QCOMPARE(model.observation("2026-03-02")->value("eating"), QString("less"));
        // The new rows have already been read by the requests above, and the signal must still
        // follow once events run. Otherwise a view that made no request would stay out of date.
        QSignalSpy spy(&model, &Model::observations_changed);
        QTRY_COMPARE(spy.count(), 1);
    }

    void refused_save_keeps_everything()
    {
        testing::AppDir dir;
        write_old(dir, storage::PROFILE_FILE, PROFILE);
        // Re-saved by a spreadsheet with semicolons: the log can't be rewritten.
        const QByteArray semicolons = "date;time;slot;units;outcome;by;note\r\n2026-03-01;08:05;morning;4;given;Sam;\r\n";
        write_old(dir, storage::INJECTIONS_FILE, semicolons);
        Model model;
        // Noted, not assumed, as the test doesn't depend on how many rows a file with semicolons
        // yields.
        const qsizetype before = model.log()->rows().size();
        QSignalSpy spy(&model, &Model::changed_together);
        QVERIFY_THROWS_EXCEPTION(storage::StorageError, model.save_injection(injection("2026-03-02", "4")));
        // A refused save tells nobody, keeps the rows in memory and, as the last check shows,
        // leaves the file's bytes alone.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(model.log()->rows().size(), before);
        QCOMPARE(dir.read(storage::INJECTIONS_FILE), semicolons);
    }

    void settings_saved_and_kept()
    {
        testing::AppDir dir;
        write_old(dir, storage::SETTINGS_FILE, "glucose_unit,mg/dL\r\nremind_on,0\r\nkept,as it was\r\n");
        Model model;
        QCOMPARE(model.settings().text(Setting::GlucoseUnit), QString("mg/dL"));
        QSignalSpy spy(&model, &Model::settings_changed);
        storage::_reset_read_counts();
        // Two settings in one call give one signal. The first changes a stored row from 0, the
        // second has no row in the file yet.
        model.set({{Setting::RemindOn, records::flag_text(true)}, {Setting::TargetLow, "4.5"}});
        QCOMPARE(spy.count(), 1);
        const records::Settings kept = model.settings();
        QCOMPARE(storage::_read_count(storage::SETTINGS_FILE), 1);  // the save's own
        QVERIFY(kept.flag(Setting::RemindOn));
        QCOMPARE(kept.number(Setting::TargetLow), std::optional<double>(4.5));
        // Looked up by its text in the file: a row the save didn't name must come through
        // unchanged.
        QCOMPARE(kept.stored(QStringLiteral("kept")), std::optional<QString>("as it was"));
        Model again;
        QCOMPARE(again.settings().items(), kept.items());
    }

    void typed_settings_data()
    {
        QTest::addColumn<QString>("stored");  // the file's text
        QTest::addColumn<bool>("remind_on");
        QTest::addColumn<double>("low");
        QTest::addColumn<int>("lead");
        QTest::addColumn<QString>("unit");
        QTest::newRow("nothing stored: the defaults") << "" << true << 5.0 << 0 << "mmol/L";
        QTest::newRow("stored") << "remind_on,0\ntarget_low,4.2\nremind_lead_minutes,10\nglucose_unit,mg/dL\n"
                                << false << 4.2 << 10 << "mg/dL";
        // Text that can't be read as the setting's type counts as not stored: "low" gives 5.0 and
        // "ten" gives 0, as in the first case.
        QTest::newRow("not of the type: the defaults")
            << "remind_on,yes\ntarget_low,low\nremind_lead_minutes,ten\n" << true << 5.0 << 0 << "mmol/L";
        // With 6 and then 3 stored for target_low the answer is 6.0, so a later duplicate has no
        // effect.
        QTest::newRow("stored twice by hand: the first") << "remind_on,0\nremind_on,1\ntarget_low,6\ntarget_low,3\n"
                                                         << false << 6.0 << 0 << "mmol/L";
    }
    void typed_settings()
    {
        QFETCH(QString, stored);
        QFETCH(bool, remind_on);
        QFETCH(double, low);
        QFETCH(int, lead);
        QFETCH(QString, unit);
        testing::AppDir dir;
        // An empty text writes no file, so the first case is that of a missing settings file.
        if (!stored.isEmpty())
            dir.write(storage::SETTINGS_FILE, stored.toUtf8());
        Model model;
        const records::Settings s = model.settings();
        QCOMPARE(s.flag(Setting::RemindOn), remind_on);
        QCOMPARE(s.number(Setting::TargetLow), std::optional<double>(low));
        QCOMPARE(s.whole(Setting::RemindLead), std::optional<int>(lead));
        QCOMPARE(s.text(Setting::GlucoseUnit), unit);
    }

    void settings_table_is_whole()
    {
        // Each setting has one row, in the enumeration's place, with a name
        // of its own.
        QStringList keys;
        for (qsizetype i = 0; i < records::all_settings().size(); ++i) {
            const records::SettingInfo& s = records::all_settings().at(i);
            // A setting's number is its index in the table, so a row inserted in the wrong place
            // fails here.
            QCOMPARE(qsizetype(s.setting), i);
            QVERIFY2(!keys.contains(s.key), qPrintable(s.key));
            keys << s.key;
        }
        // The loop shows that the keys differ, not what they are. This pins one as it is spelled.
        QCOMPARE(records::key(Setting::InsulinOpened), QString("insulin_opened"));
    }

    // The folder is empty, so the signals can't depend on finding a difference: replaced_all
    // announces as many changes as there are kinds, followed up as one change together.
    void restore_tells_every_kind()
    {
        testing::AppDir dir;
        Model model;
        QSignalSpy spy(&model, &Model::changed);
        QSignalSpy together(&model, &Model::changed_together);
        model.replaced_all();
        QCOMPARE(spy.count(), records::KIND_COUNT);
        QCOMPARE(together.count(), 1);
    }
};

// Makes a QCoreApplication without a GUI, which gives the event loop that the watcher tests wait
// on. The moc file is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestRecordsModel)
#include "test_records_model.moc"
