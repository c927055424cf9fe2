// SPDX-License-Identifier: GPL-3.0-or-later
// Kills a process that keeps saving, at random moments, and checks that every
// data file it was writing is whole afterwards: exactly what was last saved,
// or exactly what was being saved, never a mix and never a short file.
//
// The test re-runs its own executable as the saving child. The child picks
// up from whatever the files hold, takes turns at a settings save, an added
// glucose reading and a recorded injection, and reports each completed save
// on stdout.

#include "core/storage/append_file.h"
#include "core/storage/file_set.h"
#include "core/storage.h"
#include "testing.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

const char CHILD_ENV[] = "QUILLABY_KILL_CHILD_DIR";
const QString ROUND_KEY = QStringLiteral("round");

// What the files hold after k settings saves, m added readings, n recorded
// injections and r rows added to the vet's record files (urine tests, water,
// lab results and dose history in turn).
struct State {
    int settings = 0;
    int readings = 0;
    int injections = 0;
    int records = 0;
    bool operator==(const State&) const = default;
};

// The child's next save from a given state: settings, a reading, an
// injection, a record, in turn.
State next(State s)
{
    if (s.settings == s.records)
        ++s.settings;
    else if (s.readings < s.settings)
        ++s.readings;
    else if (s.injections < s.settings)
        ++s.injections;
    else
        ++s.records;
    return s;
}

// Records that are in the settings file before the first round and must
// survive every save whole, the three-field one included.
const QByteArray SETTINGS_PREFIX = "glucose_unit,mg/dL\r\n"
                                   "target_low,4.50,kept third field\r\n";

// A value that needs quoting (comma, quotes, a line break) and is long enough
// that the write takes a moment.
QString round_value(int k)
{
    return QStringLiteral("%1, \"saved\"\nline two %1 ").arg(k)
        + QString(3000, QLatin1Char('a' + k % 26));
}

QByteArray expected_settings(int k)
{
    if (k == 0)
        return SETTINGS_PREFIX;
    QByteArray value = QStringLiteral("%1, \"\"saved\"\"\nline two %1 ").arg(k).toUtf8()
        + QByteArray(3000, char('a' + k % 26));
    return SETTINGS_PREFIX + "round,\"" + value + "\"\r\n";
}

// Reading number i: a value with one decimal and a note that needs quoting.
QString reading_date(int i)
{
    return QDate(2021, 1, 1).addDays(i / 6).toString(Qt::ISODate);
}
QString reading_time(int i)
{
    return QStringLiteral("%1:%2")
        .arg(i % 24, 2, 10, QLatin1Char('0'))
        .arg(i % 60, 2, 10, QLatin1Char('0'));
}
int reading_tenths(int i)
{
    return 30 + i % 200;
}
QString reading_note(int i)
{
    return QStringLiteral("after walk, reading %1").arg(i);
}

QByteArray expected_readings(int m)
{
    if (m == 0)
        return QByteArray(); // nothing saved yet: no file
    QByteArray out = "date,time,value,unit,context,note,curve\r\n";
    for (int i = 0; i < m; ++i) {
        const bool curve = i % 3 == 0;
        out += QStringLiteral("%1,%2,%3.%4,mmol/L,%5,\"%6\",%7\r\n")
                   .arg(reading_date(i), reading_time(i))
                   .arg(reading_tenths(i) / 10)
                   .arg(reading_tenths(i) % 10)
                   .arg(curve ? QStringLiteral("Curve") : QStringLiteral("Before breakfast"),
                       reading_note(i), curve ? reading_date(i) : QString())
                   .toUtf8();
    }
    return out;
}

// Injection number i: the evening one of day i, with a note that needs
// quoting.
storage::Record injection_row(int i)
{
    return storage::Record{{"date", QDate(2021, 1, 1).addDays(i).toString(Qt::ISODate)},
                           {"time", "19:3" + QString::number(i % 10)},
                           {"slot", "evening"},
                           {"units", QString::number(4 + i % 3) + ".5"},
                           {"outcome", i % 5 ? "given" : "part"},
                           {"by", "Sam"},
                           {"note", QStringLiteral("scruff, \"calm\" %1").arg(i)}};
}

QByteArray expected_injections(int n)
{
    if (n == 0)
        return QByteArray();
    QByteArray out = "date,time,slot,units,outcome,by,note\r\n";
    for (int i = 0; i < n; ++i) {
        const storage::Record r = injection_row(i);
        out += QStringLiteral("%1,%2,evening,%3,%4,Sam,\"scruff, \"\"calm\"\" %5\"\r\n")
                   .arg(r.value("date"), r.value("time"), r.value("units"), r.value("outcome"))
                   .arg(i)
                   .toUtf8();
    }
    return out;
}

// The vet's and the care record files, in the order record rows go to
// them, and the rows: record i goes to file i % 7, with a last field that
// needs quoting.
struct RecordFile {
    QString name;
    QStringList fields;
};
const QList<RecordFile>& record_files()
{
    static const QList<RecordFile> files = {{storage::URINE_FILE, storage::URINE_FIELDS},
                                            {storage::WATER_FILE, storage::WATER_FIELDS},
                                            {storage::LABS_FILE, storage::LAB_FIELDS},
                                            {storage::DOSE_HISTORY_FILE, storage::DOSE_HISTORY_FIELDS},
                                            {storage::HYPO_FILE, storage::HYPO_FIELDS},
                                            {storage::MEDICINES_FILE, storage::MEDICINE_FIELDS},
                                            {storage::SEASONS_FILE, storage::SEASON_FIELDS}};
    return files;
}
storage::Record record_row(int i)
{
    storage::Record r;
    const QStringList& fields = record_files().at(i % record_files().size()).fields;
    r.insert(fields.first(), QDate(2021, 1, 1).addDays(i).toString(Qt::ISODate));
    for (qsizetype f = 1; f < fields.size(); ++f)
        r.insert(fields.at(f), f + 1 == fields.size() ? QStringLiteral("kept, \"whole\" %1").arg(i)
                                                      : QString::number(i * 10 + f));
    return r;
}
void add_record(int i)
{
    const storage::Record r = record_row(i);
    switch (i % record_files().size()) {
    case 0: storage::add_urine_test(r); break;
    case 1: storage::add_water(r); break;
    case 2: storage::add_lab(r); break;
    case 3: storage::add_dose_change(r); break;
    case 4: storage::add_hypo(r); break;
    case 5: storage::add_medicine(r); break;
    default: storage::add_season(r); break;
    }
}
// What record file k holds after r record rows.
template <int K>
QByteArray expected_records(int r)
{
    if (r <= K)
        return QByteArray();
    QString out = record_files().at(K).fields.join(QLatin1Char(',')) + "\r\n";
    for (int i = K; i < r; i += int(record_files().size())) {
        const storage::Record row = record_row(i);
        QStringList values = row.values();
        values.last() = "\"" + values.last().replace("\"", "\"\"") + "\"";
        out += values.join(QLatin1Char(',')) + "\r\n";
    }
    return out.toUtf8();
}
int stored_records()
{
    return int(storage::load_urine_tests().size() + storage::load_water().size()
               + storage::load_labs().size() + storage::load_dose_history().size() + storage::load_hypos().size()
               + storage::load_medicines().size() + storage::load_seasons().size());
}

QByteArray state_line(const char* what, const State& s)
{
    return QByteArray(what) + ' ' + QByteArray::number(s.settings) + ' '
        + QByteArray::number(s.readings) + ' ' + QByteArray::number(s.injections) + ' '
        + QByteArray::number(s.records);
}

void report(const QByteArray& line)
{
    // Unbuffered: a line on the pipe means the save before it has returned.
    const QByteArray out = line + '\n';
    qsizetype done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(1, out.constData() + done, size_t(out.size() - done));
        if (n <= 0)
            _exit(4);
        done += n;
    }
}

// The saving child. Exits on its own only on a failure or when the parent
// has forgotten it for far too long.
int run_child(const QString& dir)
{
    storage::set_app_dir_for_tests(dir);
    try {
        State s;
        if (const auto v = storage::get_setting(ROUND_KEY))
            s.settings = v->section(QLatin1Char(','), 0, 0).toInt();
        s.readings = int(storage::load_readings().size());
        s.injections = int(storage::load_injections().size());
        s.records = stored_records();
        report(state_line("start", s));
        const QDeadlineTimer give_up(20000);
        while (!give_up.hasExpired()) {
            const State n = next(s);
            if (n.settings != s.settings) {
                storage::set_setting(ROUND_KEY, round_value(n.settings));
            } else if (n.injections != s.injections) {
                storage::save_injection(injection_row(s.injections));
            } else if (n.records != s.records) {
                add_record(s.records);
            } else {
                const int i = s.readings;
                const bool curve = i % 3 == 0;
                storage::add_reading(reading_date(i), reading_time(i), reading_tenths(i) / 10.0,
                    QStringLiteral("mmol/L"),
                    curve ? QStringLiteral("Curve") : QStringLiteral("Before breakfast"),
                    reading_note(i), curve ? reading_date(i) : QString());
            }
            s = n;
            report(state_line("saved", s));
        }
        return 3;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "child failed: %s\n", e.what());
        return 2;
    }
}

// The last state a child's output reports, starting from `from`.
State last_reported(const QByteArray& output, State from, bool* started)
{
    *started = false;
    State s = from;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 5)
            continue; // empty, or cut off by the kill
        if (parts[0] == "start")
            *started = true;
        s = State { parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt() };
    }
    return s;
}

// What the three files of killed_saves_leave_whole_files hold after a kill:
// each the last reported save or the one after it, byte for byte, read back
// through the store, and never both ahead. Fails the test otherwise.
State whole_files(const testing::AppDir& dir, const State& reported, int round)
{
    const State being_saved = next(reported);
    struct Check {
        QString file;
        int State::*count;
        QByteArray (*expected)(int);
    };
    State found;
    for (const Check& c :
        { Check { storage::SETTINGS_FILE, &State::settings, expected_settings },
            Check { storage::READINGS_FILE, &State::readings, expected_readings },
            Check { storage::INJECTIONS_FILE, &State::injections, expected_injections },
            Check { storage::URINE_FILE, &State::records, expected_records<0> },
            Check { storage::WATER_FILE, &State::records, expected_records<1> },
            Check { storage::LABS_FILE, &State::records, expected_records<2> },
            Check { storage::DOSE_HISTORY_FILE, &State::records, expected_records<3> },
            Check { storage::HYPO_FILE, &State::records, expected_records<4> },
            Check { storage::MEDICINES_FILE, &State::records, expected_records<5> },
            Check { storage::SEASONS_FILE, &State::records, expected_records<6> } }) {
        const QByteArray bytes = dir.read(c.file);
        const int last = reported.*c.count;
        const int ahead = being_saved.*c.count;
        if (bytes == c.expected(last)) {
            found.*c.count = std::max(found.*c.count, last);
        } else if (bytes == c.expected(ahead)) {
            found.*c.count = std::max(found.*c.count, ahead);
        } else {
            QTest::qFail(qPrintable(QStringLiteral("round %1: %2 is neither save %3 nor %4 (%5 bytes)")
                                        .arg(round)
                                        .arg(c.file)
                                        .arg(last)
                                        .arg(ahead)
                                        .arg(bytes.size())),
                __FILE__, __LINE__);
            return found;
        }
    }
    // Only one save was under way: the two files cannot both be ahead.
    if (!(found == reported || found == being_saved))
        QTest::qFail(qPrintable(QStringLiteral("round %1: two saves ahead").arg(round)), __FILE__, __LINE__);
    else if (storage::load_readings().size() != qsizetype(found.readings)
        || storage::load_injections().size() != qsizetype(found.injections)
        || stored_records() != found.records
        || storage::get_setting(ROUND_KEY).value_or(QString())
            != (found.settings ? round_value(found.settings) : QString())
        || storage::get_setting_or("target_low", "?") != QString("4.50"))
        QTest::qFail(qPrintable(QStringLiteral("round %1: the store reads other than the bytes").arg(round)),
            __FILE__, __LINE__);
    return found;
}

// ---- A change of several files pending ------------------------------------
//
// A weigh-in saved with the profile's weight whose renames failed after its
// journal took effect: weigh-in number w of the weight file and the profile
// both hold w weigh-ins.

QByteArray weights_of(int w)
{
    QByteArray out = "date,weight_kg\r\n";
    for (int i = 0; i < w; ++i)
        out += QDate(2022, 1, 1).addDays(i).toString(Qt::ISODate).toLatin1() + ",2"
            + QByteArray::number(i % 10) + ".5\r\n";
    return out;
}

QByteArray profile_of(int w)
{
    return "name,Fennick\r\nweight_now," + QByteArray::number(w) + "\r\n";
}

// Leaves the change to weigh-in w pending, as a failed save does: the new
// files staged beside their targets and the journal that orders them.
void leave_change_pending(const testing::AppDir& dir, int w)
{
    const QString tag = QString::number(0x1000 + w, 16);
    const QString weights_tmp = storage::WEIGHT_FILE + "." + tag + ".tmp";
    const QString profile_tmp = storage::PROFILE_FILE + "." + tag + ".tmp";
    dir.write(weights_tmp, weights_of(w));
    dir.write(profile_tmp, profile_of(w));
    dir.write(storage::JOURNAL_FILE,
        ("quillaby pending changes 1\nput\t" + weights_tmp + "\t" + storage::WEIGHT_FILE + "\nput\t"
            + profile_tmp + "\t" + storage::PROFILE_FILE + "\nend\n")
            .toUtf8());
}

// ---- Changes of several files: a restore and a diet save ------------------
//
// The child repeats one action that changes several files at once, swapping
// between two versions of it. Whenever it is killed, the next start (which
// finishes an interrupted change and clears temporary files away) must find
// exactly one version's whole set: never a mix.

const char SET_ENV[] = "QUILLABY_KILL_SET";

// Two backups of different sets of files: the second lacks the readings
// the first has, and has observations and settings the first lacks.
QMap<QString, QByteArray> backup_set(int which)
{
    QMap<QString, QByteArray> files;
    const QByteArray tag = which ? "second" : "first";
    files.insert(storage::PROFILE_FILE, "name,Fennick " + tag + "\r\n");
    QByteArray weights = "date,weight_kg\r\n";
    for (int i = 0; i < 2000 + which * 700; ++i)
        weights += QDate(2015, 1, 1).addDays(i).toString(Qt::ISODate).toLatin1() + ","
            + QByteArray::number(20 + i % 7) + "." + QByteArray::number(which) + "\r\n";
    files.insert(storage::WEIGHT_FILE, weights);
    if (which == 0) {
        files.insert(storage::READINGS_FILE,
            "date,time,value,unit,context,note,curve\r\n2024-01-01,08:00,6.5,mmol/L,Curve,,"
            "2024-01-01\r\n");
    } else {
        files.insert(storage::OBS_FILE, "date,eating,drinking,weeing,energy,notes\r\n"
                                        "2024-01-02,Normal,Normal,Normal,Normal,second\r\n");
        files.insert(storage::SETTINGS_FILE, "glucose_unit,mg/dL\r\n");
    }
    return files;
}

QString backup_path(const QString& dir, int which)
{
    return QDir(dir).filePath(QStringLiteral("backup%1.zip").arg(which));
}

// The diet saved as version `which`: its meal and its target go together.
void save_diet_version(int which)
{
    QList<storage::DietComponent> meal;
    for (int i = 0; i < 40; ++i)
        meal.append({ QStringLiteral("%1 food %2").arg(which ? "Chicken" : "Kibble").arg(i),
            double(10 + i), double(which ? 30 : 20), 5.0, std::nullopt });
    storage::save_diet(which ? 700 : 500, which ? 3 : 2, meal, QDate(2024, 3, which ? 2 : 1));
}

int run_set_child(const QString& mode, const QString& dir)
{
    storage::set_app_dir_for_tests(dir);
    try {
        report("start 0 0");
        const QDeadlineTimer give_up(20000);
        for (int i = 1; !give_up.hasExpired(); ++i) {
            if (mode == QLatin1String("restore"))
                storage::restore_backup(backup_path(dir, i % 2));
            else
                save_diet_version(i % 2);
            report(QByteArray("saved ") + QByteArray::number(i) + " 0");
        }
        return 3;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "child failed: %s\n", e.what());
        return 2;
    }
}

// Which whole set the data folder holds: 0 or 1, or -1 for a mix.
int restored_set(const testing::AppDir& dir)
{
    for (int which = 0; which < 2; ++which) {
        const QMap<QString, QByteArray> files = backup_set(which);
        bool same = true;
        for (const QString& name : storage::known_files())
            same = same && dir.exists(name) == files.contains(name)
                && (!files.contains(name) || dir.read(name) == files.value(name));
        if (same)
            return which;
    }
    return -1;
}

int diet_set(const testing::AppDir&)
{
    const storage::SavedDiet diet = storage::load_diet();
    if (storage::get_setting_or("glucose_unit", "?") != "mg/dL" || diet.components.size() != 40)
        return -1;
    for (int which = 0; which < 2; ++which) {
        if (diet.daily_target != (which ? "700" : "500")
            || diet.meals_per_day != (which ? "3" : "2")
            || diet.saved_date != (which ? "2024-03-02" : "2024-03-01"))
            continue;
        bool same = true;
        for (const storage::Record& c : diet.components)
            same = same && c.value("name").startsWith(which ? "Chicken" : "Kibble")
                && c.value("kcal") == (which ? "30" : "20");
        if (same)
            return which;
    }
    return -1;
}

// ---- A kill at every step of a restore ----------------------------------------
//
// The child restores the second backup over the first set once, and ends
// itself at the chosen step of the disk's (see _on_write_steps_for_tests):
// the automatic backup of the records it replaces, then the restore.

const char STEP_ENV[] = "QUILLABY_KILL_STEP";

const char ADD_ENV[] = "QUILLABY_KILL_ADD";
const QByteArray ADD_BEFORE = "date,time,value,unit,context,note,curve\r\n"
                              "2025-03-07,08:00,6.0,mmol/L,Random,,\r\n";
const QByteArray ADD_ROW = "2025-03-08,07:00,4.5,mmol/L,Random,\"scruff, \"\"calm\"\"\",\r\n";

int run_step_child(int step, const QString& dir)
{
    storage::set_app_dir_for_tests(dir);
    testing::end_at_write_step(step);
    try {
        if (qEnvironmentVariableIsSet(ADD_ENV)) {
            storage::add_reading("2025-03-08", "07:00", 4.5, "mmol/L", "Random", "scruff, \"calm\"");
            return 0;
        }
        storage::restore_backup(backup_path(dir, 1));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "child failed: %s\n", e.what());
        return 2;
    }
    return 0;
}

// The automatic backups a restore left in the folder.
QStringList kept_backups(const testing::AppDir& dir)
{
    QStringList kept;
    for (const QString& name : dir.entries())
        if (name.startsWith("before-restore-") && name.endsWith(".zip"))
            kept << name;
    return kept;
}

// True when the archive passes the checks a restore makes of it first.
bool whole_archive(const QString& path)
{
    try {
        storage::_verify_zip(path);
        return true;
    } catch (const storage::StorageError&) {
        return false;
    }
}

// Puts the folder back to the first set and makes both backups.
void make_backups(const testing::AppDir& dir)
{
    for (int which : { 1, 0 }) {
        for (const QString& name : dir.entries())
            QFile::remove(dir.file(name));
        const QMap<QString, QByteArray> files = backup_set(which);
        for (auto it = files.begin(); it != files.end(); ++it)
            dir.write(it.key(), it.value());
        storage::export_backup(backup_path(dir.path(), which));
    }
}

} // namespace

// Starts the saving child, waits until it has read the files and finished a
// random number of saves (none to two, so the files keep changing however
// slow the disk), lets it go on for a random part of about two saves, and
// kills it. Returns everything it reported; fails the test when the child
// did not start or ended by itself.
struct KillTiming {
    qint64 save_time_us = 0; // how long the children's saves take, for the kill delay
    int timed_saves = 0;
    qint64 first_guess_us;
    qint64 max_span_us;
};
QByteArray run_and_kill(const QProcessEnvironment& env, QRandomGenerator& rng, KillTiming& t)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!child.waitForStarted(5000)) {
        QTest::qFail(qPrintable(child.errorString()), __FILE__, __LINE__);
        return QByteArray();
    }
    QByteArray output;
    const int wait_for = 1 + int(rng.bounded(3));
    QElapsedTimer since_start;
    while (output.count('\n') < wait_for && child.waitForReadyRead(5000)) {
        output += child.readAllStandardOutput();
        if (!since_start.isValid() && output.contains('\n'))
            since_start.start();
    }
    if (!output.startsWith("start") || output.count('\n') < wait_for) {
        QTest::qFail(qPrintable(QString::fromUtf8(output + child.readAllStandardError())),
            __FILE__, __LINE__);
        child.kill();
        child.waitForFinished(5000);
        return QByteArray();
    }
    if (wait_for > 1) {
        t.save_time_us += since_start.nsecsElapsed() / 1000;
        t.timed_saves += wait_for - 1;
    }
    const qint64 mean_us = t.timed_saves ? t.save_time_us / t.timed_saves : t.first_guess_us;
    const qint64 span_us = std::clamp<qint64>(2 * mean_us, 2000, t.max_span_us);
    std::this_thread::sleep_for(std::chrono::microseconds(rng.bounded(quint64(span_us))));
    child.kill();
    child.waitForFinished(5000);
    output += child.readAllStandardOutput();
    if (child.exitStatus() != QProcess::CrashExit)
        QTest::qFail(qPrintable(QStringLiteral("child ended by itself (%1): %2")
                                    .arg(child.exitCode())
                                    .arg(QString::fromUtf8(child.readAllStandardError()))),
            __FILE__, __LINE__);
    return output;
}

// One round of the saving child: started, killed, and the last state it
// reported (from `known`). Fails the test when it did not start.
State kill_saving_child(const QProcessEnvironment& env, QRandomGenerator& rng, KillTiming& t,
    const State& known)
{
    const QByteArray output = run_and_kill(env, rng, t);
    bool started = false;
    const State reported = last_reported(output, known, &started);
    if (!QTest::currentTestFailed() && !started)
        QTest::qFail("the saving child did not start", __FILE__, __LINE__);
    return reported;
}

class TestAtomicKill : public QObject {
    Q_OBJECT
private slots:
    void killed_saves_leave_whole_files();
    void killed_saves_over_a_pending_change_keep_every_save();
    void killed_changes_of_several_files_leave_whole_sets_data();
    void killed_changes_of_several_files_leave_whole_sets();
    void killed_at_every_step_of_a_restore();
    void killed_at_every_step_of_an_add();
};

void TestAtomicKill::killed_saves_leave_whole_files()
{
    testing::AppDir dir;
    dir.write(storage::SETTINGS_FILE, SETTINGS_PREFIX);

    const int rounds = 400;
    QRandomGenerator rng(20240301u);
    State known; // what the files hold, as checked after the last kill
    int mid_save = 0; // kills that landed after a rename but before the report
    int stray_tmp = 0; // kills that landed inside a write
    int note_left = 0; // kills that left the note of an add in place not cleared
    QElapsedTimer clock;
    clock.start();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(CHILD_ENV), dir.path());

    KillTiming timing { 0, 0, 4000, 50000 };
    for (int round = 0; round < rounds; ++round) {
        const State reported = kill_saving_child(env, rng, timing, known);
        if (QTest::currentTestFailed())
            return;
        const State being_saved = next(reported);

        // What the next start does first: an add cut off is cut back, one
        // whole is kept.
        const QByteArray note = dir.read(storage::APPEND_NOTE_FILE);
        storage::finish_pending_writes(dir.data_dir());
        if (dir.read(storage::APPEND_NOTE_FILE) != note)
            ++note_left;
        const State found = whole_files(dir, reported, round);
        if (QTest::currentTestFailed())
            return;
        if (found == being_saved)
            ++mid_save;

        // A temporary file left by the kill is never one of the data files;
        // clear it away so the next round's count starts afresh.
        for (const QString& name : dir.entries()) {
            if (name == storage::SETTINGS_FILE || name == storage::READINGS_FILE
                || name == storage::INJECTIONS_FILE || storage::known_files().contains(name)
                || name == storage::APPEND_NOTE_FILE)
                continue;
            QVERIFY2(name.endsWith(".tmp"), qPrintable(name));
            ++stray_tmp;
            QVERIFY(QFile::remove(dir.file(name)));
        }
        known = found;
    }

    qInfo("%d rounds in %lld ms: %d settings saves, %d readings, %d injections, %d records; %d kills "
          "inside a write, %d inside an add in place, %d between the rename and the report",
        rounds, clock.elapsed(), known.settings, known.readings, known.injections, known.records, stray_tmp,
        note_left, mid_save);
    // The kills must really have landed while saves were under way, or the
    // checks above proved nothing.
    QVERIFY2(known.readings >= rounds / 6, "the readings hardly grew");
    QVERIFY2(known.injections >= rounds / 6, "the injection log hardly grew");
    QVERIFY2(known.records >= rounds / 6, "the record files hardly grew");
    QVERIFY2(stray_tmp > 0, "no kill landed inside a write");
    QVERIFY2(note_left > 0, "no kill landed inside an add in place");
}

// Saves killed at random moments while a change of several files is pending:
// the first save finishes the change before it runs, so no save is ever
// reported while the journal is still there; and after the next start the
// change's files are all new (it took effect when its journal was written),
// while every save reported, and nothing more than the one under way, is in
// the files, once.
void TestAtomicKill::killed_saves_over_a_pending_change_keep_every_save()
{
    testing::AppDir dir;
    dir.write(storage::SETTINGS_FILE, SETTINGS_PREFIX);
    dir.write(storage::WEIGHT_FILE, weights_of(0));
    dir.write(storage::PROFILE_FILE, profile_of(0));

    const int rounds = 120;
    QRandomGenerator rng(20240303u);
    State known;
    int still_pending = 0; // kills before the first save had finished the change
    int saves_after = 0;   // rounds where a save was reported after the change
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(CHILD_ENV), dir.path());
    KillTiming timing { 0, 0, 4000, 50000 };
    for (int round = 0; round < rounds; ++round) {
        const int w = round + 1;
        leave_change_pending(dir, w);
        const State reported = kill_saving_child(env, rng, timing, known);
        if (QTest::currentTestFailed())
            return;
        const bool pending = dir.exists(storage::JOURNAL_FILE);
        if (pending)
            ++still_pending;
        // A save reported means the pending change was finished before it.
        if (!(reported == known)) {
            ++saves_after;
            QVERIFY2(!pending, qPrintable(QStringLiteral("round %1: a save ran over the pending change").arg(round)));
            QCOMPARE(dir.read(storage::WEIGHT_FILE), weights_of(w));
        }

        // The next start, then the change's files are whole and new.
        storage::finish_pending_writes(dir.data_dir());
        storage::remove_stray_temp_files(dir.data_dir());
        QCOMPARE(dir.read(storage::WEIGHT_FILE), weights_of(w));
        QCOMPARE(dir.read(storage::PROFILE_FILE), profile_of(w));
        QCOMPARE(storage::load_weights().size(), qsizetype(w));

        known = whole_files(dir, reported, round);
        if (QTest::currentTestFailed())
            return;
        for (const QString& name : dir.entries())
            QVERIFY2(storage::known_files().contains(name) || name == storage::APPEND_NOTE_FILE,
                     qPrintable(name));
    }
    qInfo("%d rounds: %d kills with the change still pending, %d with saves after it; "
          "%d settings saves, %d readings, %d injections",
        rounds, still_pending, saves_after, known.settings, known.readings, known.injections);
    QVERIFY2(still_pending > 0, "no kill landed before the change was finished");
    QVERIFY2(saves_after > rounds / 2, "saves hardly ran after the change");
}

void TestAtomicKill::killed_changes_of_several_files_leave_whole_sets_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("rounds");
    QTest::newRow("restore") << "restore" << 120;
    QTest::newRow("diet save") << "diet" << 120;
}

void TestAtomicKill::killed_changes_of_several_files_leave_whole_sets()
{
    QFETCH(QString, mode);
    QFETCH(int, rounds);
    testing::AppDir dir;
    const bool restore = mode == QLatin1String("restore");
    int (*classify)(const testing::AppDir&) = restore ? restored_set : diet_set;
    if (restore) {
        // The backups, made by the program itself; the folder starts as the first.
        for (int which : { 1, 0 }) {
            for (const QString& name : storage::known_files())
                QFile::remove(dir.file(name));
            const QMap<QString, QByteArray> files = backup_set(which);
            for (auto it = files.begin(); it != files.end(); ++it)
                dir.write(it.key(), it.value());
            storage::export_backup(backup_path(dir.path(), which));
        }
    } else {
        dir.write(storage::SETTINGS_FILE, "glucose_unit,mg/dL\r\n");
        save_diet_version(0);
    }
    QCOMPARE(classify(dir), 0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(CHILD_ENV), dir.path());
    env.insert(QString::fromLatin1(SET_ENV), mode);
    QRandomGenerator rng(20240302u);
    int mixed = 0, seen[2] = { 0, 0 }, interrupted = 0;
    KillTiming timing { 0, 0, 8000, 100000 };
    for (int round = 0; round < rounds; ++round) {
        run_and_kill(env, rng, timing);
        if (QTest::currentTestFailed())
            return;

        // What the next start does, then the whole folder is one set or the other.
        for (const QString& name : dir.entries())
            if (name.endsWith(".tmp") || name == storage::JOURNAL_FILE) {
                ++interrupted;
                break;
            }
        storage::finish_pending_writes(dir.data_dir());
        storage::remove_stray_temp_files(dir.data_dir());
        const int found = classify(dir);
        if (found < 0)
            ++mixed;
        else
            ++seen[found];
        for (const QString& name : dir.entries())
            QVERIFY2(storage::known_files().contains(name) || kept_backups(dir).contains(name),
                     qPrintable(name));
        // A restore's own backup is a whole archive, or not there at all.
        for (const QString& name : kept_backups(dir)) {
            QVERIFY2(whole_archive(dir.file(name)), qPrintable(name));
            QFile::remove(dir.file(name));
        }
    }
    qInfo("%s: %d rounds, %d mixed sets, %d + %d whole, %d kills inside a change",
        qPrintable(mode), rounds, mixed, seen[0], seen[1], interrupted);
    QCOMPARE(mixed, 0);
    // The kills must have landed inside changes, with both versions reached.
    QVERIFY2(seen[0] > 0 && seen[1] > 0, "only one version was ever found");
    QVERIFY2(interrupted > 0, "no kill landed inside a change");
}

// Ends the restoring child at its first step, its second, and so on until it
// finishes: after each, the next start finds the first set whole and no
// backup of its own, or the first set whole and kept in a whole automatic
// backup, or the second set whole with the first kept beside it.
void TestAtomicKill::killed_at_every_step_of_a_restore()
{
    testing::AppDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(CHILD_ENV), dir.path());
    const QMap<QString, QByteArray> first = backup_set(0);
    int step = 1, kept_only = 0;
    for (;; ++step) {
        QVERIFY2(step < 2000, "the restore never finished");
        make_backups(dir);
        QCOMPARE(restored_set(dir), 0);
        env.insert(QString::fromLatin1(STEP_ENV), QString::number(step));
        QString why;
        const std::optional<bool> ran = testing::run_ended_child(env, &why);
        QVERIFY2(ran, qPrintable(why));
        const bool finished = *ran;

        storage::finish_pending_writes(dir.data_dir());
        storage::remove_stray_temp_files(dir.data_dir());
        const int found = restored_set(dir);
        const QStringList kept = kept_backups(dir);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("a mixed set after step %1").arg(step)));
        QVERIFY2(kept.size() <= 1, qPrintable(kept.join(", ")));
        for (const QString& name : dir.entries())
            QVERIFY2(storage::known_files().contains(name) || kept.contains(name),
                     qPrintable(QStringLiteral("%1 after step %2").arg(name).arg(step)));
        // The restore took effect only once the records it replaced were kept.
        QVERIFY2(found == 0 || kept.size() == 1,
                 qPrintable(QStringLiteral("restored without a kept backup at step %1").arg(step)));
        if (!kept.isEmpty()) {
            QMap<QString, QByteArray> in_kept;
            QVERIFY(whole_archive(dir.file(kept.first())));
            QuaZip zip(dir.file(kept.first()));
            QVERIFY(zip.open(QuaZip::mdUnzip));
            for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
                QuaZipFile f(&zip);
                QVERIFY(f.open(QIODevice::ReadOnly));
                in_kept.insert(f.getActualFileName(), f.readAll());
            }
            QCOMPARE(in_kept, first);
            if (found == 0)
                ++kept_only;
        }
        if (finished) {
            QCOMPARE(found, 1);
            break;
        }
    }
    qInfo("restore: ended at each of its %d steps; %d with only the automatic backup made",
          step - 1, kept_only);
    QVERIFY(kept_only > 0);
}

// Ends a child adding one reading in place at its first step, its second,
// and so on until it finishes, with no note beside the file yet and with
// one an earlier add left: after each, the next start finds the file as it
// was or with the whole row, and the note spent.
void TestAtomicKill::killed_at_every_step_of_an_add()
{
    for (const bool earlier_note : {false, true}) {
        testing::AppDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(CHILD_ENV), dir.path());
        env.insert(QString::fromLatin1(ADD_ENV), "1");
        QByteArray cleared;
        if (earlier_note) {
            dir.write(storage::READINGS_FILE, ADD_BEFORE);
            storage::add_reading("2025-03-01", "07:00", 5.0, "mmol/L", "Random");
            cleared = dir.read(storage::APPEND_NOTE_FILE);
            QVERIFY(!cleared.isEmpty());
        }
        int step = 1, added = 0;
        for (;; ++step) {
            QVERIFY2(step < 100, "the add never finished");
            dir.write(storage::READINGS_FILE, ADD_BEFORE);
            QFile::remove(dir.file(storage::APPEND_NOTE_FILE));
            if (earlier_note)
                dir.write(storage::APPEND_NOTE_FILE, cleared);
            env.insert(QString::fromLatin1(STEP_ENV), QString::number(step));
            QString why;
            const std::optional<bool> ran = testing::run_ended_child(env, &why);
            QVERIFY2(ran, qPrintable(why));
            const bool finished = *ran;

            storage::finish_pending_writes(dir.data_dir());
            const QByteArray after = dir.read(storage::READINGS_FILE);
            QVERIFY2(after == ADD_BEFORE || after == ADD_BEFORE + ADD_ROW,
                     qPrintable(QStringLiteral("step %1: %2").arg(step).arg(QString::fromUtf8(after))));
            added += after != ADD_BEFORE;
            // Spent: a second start changes nothing.
            QVERIFY(!storage::finish_pending_writes(dir.data_dir()));
            QCOMPARE(dir.read(storage::READINGS_FILE), after);
            for (const QString& name : dir.entries())
                QVERIFY2(name == storage::READINGS_FILE || name == storage::APPEND_NOTE_FILE,
                         qPrintable(QStringLiteral("%1 after step %2").arg(name).arg(step)));
            if (finished) {
                QCOMPARE(after, ADD_BEFORE + ADD_ROW);
                break;
            }
        }
        qInfo("add%s: ended at each of its %d steps; the row whole after %d of them",
              earlier_note ? " beside an earlier note" : "", step - 1, added);
        QVERIFY(step > 3);  // the note, its sync, the row...
    }
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(STEP_ENV))
        return run_step_child(qEnvironmentVariableIntValue(STEP_ENV), qEnvironmentVariable(CHILD_ENV));
    if (qEnvironmentVariableIsSet(SET_ENV))
        return run_set_child(qEnvironmentVariable(SET_ENV), qEnvironmentVariable(CHILD_ENV));
    if (qEnvironmentVariableIsSet(CHILD_ENV))
        return run_child(qEnvironmentVariable(CHILD_ENV));
    QCoreApplication app(argc, argv);
    TestAtomicKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_atomic_kill.moc"
