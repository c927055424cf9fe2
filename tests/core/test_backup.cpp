// SPDX-License-Identifier: GPL-3.0-or-later
// Backup and restore of the data folder.

#include "core/dates.h"
#include "core/present.h"
#include "core/storage.h"
#include "core/sync/computer.h"
#include "testing.h"

#include <quazip/quacrc32.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

namespace {

struct Member {
    QString name;
    QByteArray bytes;
    int method = Z_DEFLATED;   // 0 = stored
    const char* password = nullptr;
};

void make_zip(const QString& path, const QList<Member>& members)
{
    QuaZip zip(path);
    zip.setUtf8Enabled(true);
    QVERIFY(zip.open(QuaZip::mdCreate));
    for (const Member& m : members) {
        QuaZipFile f(&zip);
        // Traditional encryption needs the CRC up front.
        const quint32 crc = m.password ? QuaCrc32().calculate(m.bytes) : 0;
        QVERIFY(f.open(QIODevice::WriteOnly, QuaZipNewInfo(m.name), m.password, crc, m.method,
                       m.method ? Z_DEFAULT_COMPRESSION : 0));
        QCOMPARE(f.write(m.bytes), m.bytes.size());
        f.close();
        QCOMPARE(f.getZipError(), ZIP_OK);
    }
    zip.close();
    QCOMPARE(zip.getZipError(), ZIP_OK);
}

QByteArray read_all(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

void write_all(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Every file and folder under dir: relative path -> bytes ("<dir>" for folders).
QMap<QString, QByteArray> snapshot(const QString& dir)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(dir).relativeFilePath(path);
        out.insert(rel, it.fileInfo().isDir() ? QByteArray("<dir>") : read_all(path));
    }
    return out;
}

// The members of an archive in stored order: name, method and bytes.
struct Stored {
    QString name;
    int method;
    QByteArray bytes;
};
QList<Stored> members_of(const QString& path)
{
    QList<Stored> out;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return out;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        QuaZipFile f(&zip);
        f.open(QIODevice::ReadOnly);
        out.append({info.name, int(info.method), f.readAll()});
        f.close();
    }
    return out;
}

// One distinct content per known file, with the bytes a restore must keep as
// they are: CR LF, quotes, non-ASCII text.
// (A file of rows names its own columns first, as the program writes it.)
QByteArray columns_of(const QString& name)
{
    if (name == storage::WEIGHT_FILE)
        return "date,weight_kg\r\n";
    const QStringList& fields = storage::row_file_fields(name);
    return fields.isEmpty() ? QByteArray() : fields.join(',').toUtf8() + "\r\n";
}
QMap<QString, QByteArray> sample_files(const QByteArray& tag)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : storage::known_files()) {
        const QStringList& fields = storage::row_file_fields(name);
        const QByteArray first = fields.isEmpty() ? QByteArray("field") : fields.join(',').toUtf8();
        files.insert(name, first + ",\"a \"\"quoted\"\", value\"\r\n" + name.toUtf8() + "," + tag
                               + ",Fenn\xc3\xad" "ck \xe2\x80\x94 \xc2\xb7\r\n");
    }
    return files;
}

void fill_data(const testing::AppDir& folder, const QMap<QString, QByteArray>& files)
{
    for (auto it = files.begin(); it != files.end(); ++it)
        folder.write(it.key(), it.value());
}

QByteArray zip_bytes(const QList<Member>& members, const QString& scratch)
{
    make_zip(scratch, members);
    return read_all(scratch);
}

// Patches a little-endian 32-bit field at each occurrence of a header signature.
void patch_u32(QByteArray& zip, quint32 signature, int offset, quint32 value)
{
    const QByteArray sig(reinterpret_cast<const char*>(&signature), 4);
    for (qsizetype at = zip.indexOf(sig); at >= 0; at = zip.indexOf(sig, at + 4)) {
        for (int i = 0; i < 4; ++i)
            zip[at + offset + i] = char((value >> (8 * i)) & 0xff);
    }
}

// Writes a file at a path inside the data folder, making its folders.
void put(const QString& rel, const QByteArray& bytes)
{
    const QString path = QDir(storage::data_dir()).filePath(rel);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    write_all(path, bytes);
}

// A clock value's stored text: the moment, then the computer.
QByteArray clock(qint64 ms, const QString& computer)
{
    return QStringLiteral("%1-0000-%2").arg(ms, 15, 10, QLatin1Char('0')).arg(computer).toUtf8();
}

const QByteArray SHARED_INJECTIONS = "date,time,slot,units,outcome,by,note,record_id,clock,computer\r\n";

} // namespace

// Why a restore of the archive was refused; empty when it was accepted.
static QString restore_refusal(const QString& path)
{
    try {
        storage::restore_backup(path);
    } catch (const storage::StorageError& e) {
        return e.message();
    }
    return QString();
}

class TestBackup : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::AppDir> folder;
    QTemporaryDir scratch;   // archives live here, outside the data folder
    std::unique_ptr<QTemporaryDir> settings;   // this computer's own settings (its id)
    QString zip_path(const QString& name) const { return scratch.filePath(name); }

private slots:
    void init()
    {
        folder = std::make_unique<testing::AppDir>();
        settings = std::make_unique<QTemporaryDir>();
        shared_care::set_settings_dir_for_tests(settings->path());
    }
    void cleanup()
    {
        shared_care::set_settings_dir_for_tests(QString());
        settings.reset();
        folder.reset();
    }

    void default_name()
    {
        QCOMPARE(storage::backup_default_name(QDate(2025, 3, 7)),
                 QStringLiteral("Quillaby backup 2025-03-07.zip"));
        QCOMPARE(storage::backup_default_name(),
                 QStringLiteral("Quillaby backup %1.zip")
                     .arg(QDate::currentDate().toString(Qt::ISODate)));
    }

    // The archive holds every *.csv of the folder, known or not, in name order,
    // deflated and under bare names; nothing else goes in.
    void export_takes_every_csv_in_name_order()
    {
        const QDir dir(storage::data_dir());
        fill_data(*folder, sample_files("one"));
        write_all(dir.filePath("notes.CSV"), "stray notes\r\n");
        write_all(dir.filePath("Zebra.csv"), "z\r\n");
        write_all(dir.filePath("weight_log.csv.1a2b.tmp"), "left over");
        write_all(dir.filePath("readme.txt"), "not data");
        QVERIFY(dir.mkpath("old.csv"));   // a folder, not a file

        const QString out = zip_path("backup.zip");
        storage::export_backup(out);

        QStringList expected = storage::known_files();
        expected << "notes.CSV" << "Zebra.csv";
        std::sort(expected.begin(), expected.end());
        const QList<Stored> stored = members_of(out);
        QStringList names;
        for (const Stored& s : stored) {
            names << s.name;
            QCOMPARE(s.method, Z_DEFLATED);
            QCOMPARE(s.bytes, read_all(dir.filePath(s.name)));
        }
        QCOMPARE(names, expected);

        QProcess unzip;
        unzip.start("unzip", {"-t", out});
        QVERIFY(unzip.waitForFinished(10000));
        QCOMPARE(unzip.exitCode(), 0);
    }

    // Nothing saved yet: no archive is written, not even over an earlier one.
    void empty_folder_writes_nothing()
    {
        const QString out = zip_path("earlier.zip");
        write_all(out, "an earlier backup");
        QVERIFY(storage::backup_files().isEmpty());
        QVERIFY_THROWS_EXCEPTION(storage::NothingToBackUp, storage::export_backup(out));
        QCOMPARE(read_all(out), QByteArray("an earlier backup"));
        QVERIFY(QDir(scratch.path()).entryList({"*.tmp"}, QDir::Files).isEmpty());
    }

    void export_replaces_an_existing_file()
    {
        fill_data(*folder, {{storage::WEIGHT_FILE, "date,weight_kg\r\n2025-03-01,20.5\r\n"}});
        const QString out = zip_path("existing.zip");
        write_all(out, QByteArray(100000, 'x'));
        storage::export_backup(out);
        const QList<Stored> stored = members_of(out);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].name, storage::WEIGHT_FILE);
        QVERIFY(QDir(scratch.path()).entryList({"*.tmp"}, QDir::Files).isEmpty());
    }

    void export_to_an_unwritable_place_fails_and_keeps_the_data()
    {
        fill_data(*folder, sample_files("keep"));
        const auto before = snapshot(storage::data_dir());
        QVERIFY_THROWS_EXCEPTION(storage::StorageError,
                                 storage::export_backup(zip_path("no/such/folder/b.zip")));
        QCOMPARE(snapshot(storage::data_dir()), before);
    }

    // Export, change everything, restore: every known file is back byte for
    // byte; files that are not known data files are left alone.
    void round_trip()
    {
        const QDir dir(storage::data_dir());
        const auto saved = sample_files("saved");
        fill_data(*folder, saved);
        write_all(dir.filePath("notes.csv"), "before\r\n");
        const QString out = zip_path("round.zip");
        storage::export_backup(out);

        fill_data(*folder, sample_files("changed"));
        QVERIFY(QFile::remove(dir.filePath(storage::DIET_FILE)));
        QVERIFY(QFile::remove(dir.filePath(storage::SETTINGS_FILE)));
        write_all(dir.filePath("notes.csv"), "after\r\n");

        QCOMPARE(storage::restore_backup(out), int(storage::known_files().size()));
        for (auto it = saved.begin(); it != saved.end(); ++it)
            QCOMPARE(read_all(dir.filePath(it.key())), it.value());
        QCOMPARE(read_all(dir.filePath("notes.csv")), QByteArray("after\r\n"));
        QVERIFY(dir.entryList({"*.tmp"}, QDir::Files).isEmpty());
    }

    // Export and restore hold a file to the same limits and the same reading:
    // a folder whose backup restore would refuse is refused at export, with
    // the reason and the file's name, and no archive is written; the same
    // file inside an archive is refused by restore, nothing changed.
    void export_refuses_what_restore_would_refuse_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");

        const QByteArray row = "2026-01-01,07:30,6.5,mmol/L,Sensor,,\r\n";
        QByteArray huge = columns_of(storage::READINGS_FILE);
        huge.reserve(storage::MAX_MEMBER_BYTES + row.size());
        while (huge.size() <= storage::MAX_MEMBER_BYTES)
            huge += row;
        QTest::newRow("a file over the limit") << storage::READINGS_FILE << huge
            << QString("larger than %1 MB").arg(storage::MAX_MEMBER_BYTES >> 20);
        QTest::newRow("a Latin-1 byte in the injection log") << storage::INJECTIONS_FILE
            << columns_of(storage::INJECTIONS_FILE) + "2026-01-01,07:30,morning,4,given,Ren\xe9,\r\n"
            << "not plain UTF-8";
        QTest::newRow("the log's first line in another layout") << storage::INJECTIONS_FILE
            << QByteArray("date;time;slot;units\r\n2026-01-01;07:30;morning;4\r\n")
            << "doesn't name the columns";
    }
    void export_refuses_what_restore_would_refuse()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        fill_data(*folder, sample_files("now"));
        folder->write(name, bytes);
        const QString out = zip_path("refused.zip");
        write_all(out, "an earlier backup");
        try {
            storage::export_backup(out);
            QFAIL("the export was accepted");
        } catch (const storage::StorageError& e) {
            QVERIFY2(e.message().contains(reason) && e.message().contains(name)
                         && e.message().contains("No backup was saved"),
                     qPrintable(e.message()));
        }
        QCOMPARE(read_all(out), QByteArray("an earlier backup"));
        QVERIFY(QDir(scratch.path()).entryList({"*.tmp"}, QDir::Files).isEmpty());

        // The same file in a backup made some other way.
        fill_data(*folder, sample_files("good"));
        const auto before = snapshot(storage::data_dir());
        make_zip(zip_path("other.zip"), {{storage::WEIGHT_FILE, columns_of(storage::WEIGHT_FILE)},
                                         {name, bytes}});
        const QString refusal = restore_refusal(zip_path("other.zip"));
        QVERIFY2(refusal.contains(reason) && refusal.contains(name), qPrintable(refusal));
        QCOMPARE(snapshot(storage::data_dir()), before);
    }

    // Forty years of a sensor's readings every five minutes, with the rest
    // of a household's records, make a backup that restores.
    void forty_years_of_readings_back_up_and_restore()
    {
        QByteArray readings = columns_of(storage::READINGS_FILE);
        const QDate first(1990, 1, 1);
        const int days = int(first.daysTo(first.addYears(40)));
        readings.reserve(qsizetype(days) * 288 * 40);
        char line[64];
        for (int d = 0; d < days; ++d) {
            const QByteArray date = first.addDays(d).toString(Qt::ISODate).toLatin1();
            for (int m = 0; m < 24 * 60; m += 5) {
                const int tenths = 40 + (d * 7 + m * 13) % 160;
                const int n = std::snprintf(line, sizeof line, "%s,%02d:%02d,%d.%d,mmol/L,Sensor,,\r\n",
                                            date.constData(), m / 60, m % 60, tenths / 10, tenths % 10);
                readings.append(line, n);
            }
        }
        QVERIFY(readings.size() < storage::MAX_MEMBER_BYTES);
        auto files = sample_files("kept");
        files.insert(storage::READINGS_FILE, readings);
        fill_data(*folder, files);
        storage::export_backup(zip_path("forty.zip"));

        folder->write(storage::READINGS_FILE, columns_of(storage::READINGS_FILE));
        QCOMPARE(storage::restore_backup(zip_path("forty.zip")), int(files.size()));
        QCOMPARE(folder->read(storage::READINGS_FILE).size(), readings.size());
        QVERIFY(folder->read(storage::READINGS_FILE) == readings);
    }

    // Each file of a backup is read as a load reads it before anything is
    // replaced: one the program couldn't read, or couldn't save again, is
    // refused by name and the good file it would have replaced stays.
    void restore_reads_each_file_first_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refused");   // empty: restored as it is

        const QByteArray log = columns_of(storage::INJECTIONS_FILE);
        QTest::newRow("a Latin-1 byte in the injection log") << storage::INJECTIONS_FILE
            << log + "2026-01-01,07:30,morning,4,given,Ren\xe9,\r\n" << "not plain UTF-8";
        QTest::newRow("a Latin-1 byte in the weigh-ins") << storage::WEIGHT_FILE
            << QByteArray("date,weight_kg\r\n2026-01-01,21\xb7" "5\r\n") << "not plain UTF-8";
        QTest::newRow("a Latin-1 byte in the profile") << storage::PROFILE_FILE
            << QByteArray("name,Fenn\xed" "ck\r\n") << "not plain UTF-8";
        QTest::newRow("half a character at the end") << storage::DOSE_HISTORY_FILE
            << columns_of(storage::DOSE_HISTORY_FILE) + "2026-01-01,4,Twice daily,07:30,19:30 \xe2\x80"
            << "not plain UTF-8";
        QTest::newRow("the log's first line lacks a column") << storage::INJECTIONS_FILE
            << QByteArray("date,time,slot,units,outcome,note\r\n") << "doesn't name the column “by”";
        QTest::newRow("a column named twice") << storage::WATER_FILE
            << QByteArray("date,ml,note,ml\r\n2026-01-01,500,,\r\n") << "twice";
        QTest::newRow("a byte-order mark first") << storage::INJECTIONS_FILE
            << "\xef\xbb\xbf" + log + "2026-01-01,07:30,morning,4,given,Sam,\r\n" << "";
        QTest::newRow("blank lines before the first line") << storage::LABS_FILE
            << "\r\n\r\n" + columns_of(storage::LABS_FILE) + "2026-01-01,ALT,40,U/L,\r\n" << "";
        QTest::newRow("a row wider than the first line (set aside later)") << storage::URINE_FILE
            << columns_of(storage::URINE_FILE) + "2026-01-01,08:00,1,0,a,b\r\n" << "";
        QTest::newRow("an extra column of the owner's") << storage::INJECTIONS_FILE
            << QByteArray("date,time,slot,units,outcome,by,note,site\r\n"
                          "2026-01-01,07:30,morning,4,given,Sam,,left\r\n")
            << "";
        QTest::newRow("an empty file") << storage::INJECTIONS_FILE << QByteArray() << "";
        QTest::newRow("weigh-ins under the owner's own words") << storage::WEIGHT_FILE
            << QByteArray("Date,Weight (kg)\r\n2026-01-01,21.5\r\n") << "";
        QTest::newRow("weigh-ins with their columns the other way round") << storage::WEIGHT_FILE
            << QByteArray("weight_kg,date\r\n21.5,2026-01-01\r\n") << "doesn't start with the columns";
        QTest::newRow("weigh-ins without a first line") << storage::WEIGHT_FILE
            << QByteArray("2026-01-01,21.5\r\n2026-01-02,21.4\r\n") << "doesn't name the columns";
    }
    void restore_reads_each_file_first()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refused);
        fill_data(*folder, sample_files("good"));
        const auto before = snapshot(storage::data_dir());
        auto backup = sample_files("backup");
        backup.insert(name, bytes);
        QList<Member> members;
        for (auto it = backup.begin(); it != backup.end(); ++it)
            members.append({it.key(), it.value()});
        make_zip(zip_path("check.zip"), members);

        const QString refusal = restore_refusal(zip_path("check.zip"));
        if (refused.isEmpty()) {
            QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
            QCOMPARE(folder->read(name), bytes);
            return;
        }
        QVERIFY2(refusal.contains(refused) && refusal.contains(name)
                     && refusal.contains("Nothing was changed"),
                 qPrintable(refusal));
        QCOMPARE(snapshot(storage::data_dir()), before);
    }

    // An older backup lacks the newer files: the restore says which it will
    // remove, keeps what it replaces as a backup in the data folder, and
    // restoring that one puts everything back.
    void restore_keeps_what_it_replaces()
    {
        present::pin(QDateTime(QDate(2027, 1, 4), QTime(21, 30)));
        const QDir dir(storage::data_dir());
        const auto now = sample_files("now");
        fill_data(*folder, now);
        QVERIFY(QFile::remove(dir.filePath(storage::EXERCISE_FILE)));   // never saved
        write_all(dir.filePath("notes.csv"), "mine\r\n");
        const auto before = snapshot(storage::data_dir());
        const QStringList newer{storage::INJECTIONS_FILE, storage::URINE_FILE, storage::WATER_FILE,
                                storage::LABS_FILE, storage::DOSE_HISTORY_FILE};
        QList<Member> old;
        const auto older = sample_files("older");
        for (auto it = older.begin(); it != older.end(); ++it)
            if (!newer.contains(it.key()))
                old.append({it.key(), it.value()});
        make_zip(zip_path("older.zip"), old);

        QCOMPARE(storage::restore_removes(zip_path("older.zip")), newer);
        QString kept;
        QCOMPARE(storage::restore_backup(zip_path("older.zip"), &kept), int(old.size()));
        QCOMPARE(kept, dir.filePath("before-restore-2027-01-04.zip"));
        for (const QString& name : newer)
            QVERIFY2(!folder->exists(name), qPrintable(name));
        // It holds the known files as they were, and nothing else.
        QMap<QString, QByteArray> in_kept;
        for (const Stored& m : members_of(kept))
            in_kept.insert(m.name, m.bytes);
        auto expected = now;
        expected.remove(storage::EXERCISE_FILE);
        QCOMPARE(in_kept, expected);
        // (The walks the older backup brought were never saved before.)
        QCOMPARE(storage::restore_removes(kept), QStringList{storage::EXERCISE_FILE});

        // Undone: the folder is as it was, but for the two kept backups.
        QString kept_again;
        QCOMPARE(storage::restore_backup(kept, &kept_again), int(expected.size()));
        QCOMPARE(kept_again, dir.filePath("before-restore-2027-01-04 (2).zip"));
        auto after = snapshot(storage::data_dir());
        QVERIFY(after.remove("before-restore-2027-01-04.zip"));
        QVERIFY(after.remove("before-restore-2027-01-04 (2).zip"));
        QCOMPARE(after, before);
        QVERIFY(!storage::backup_files().contains("before-restore-2027-01-04.zip"));

        // An empty folder has nothing to keep.
        for (const QString& name : storage::known_files())
            QFile::remove(dir.filePath(name));
        QCOMPARE(storage::restore_backup(zip_path("older.zip"), &kept), int(old.size()));
        QVERIFY(kept.isEmpty());
        QVERIFY(!folder->exists("before-restore-2027-01-04 (3).zip"));
        present::pin(QDateTime());
    }

    // After a restore the known files are exactly those of the backup.
    void restore_removes_known_files_the_backup_lacks()
    {
        const QDir dir(storage::data_dir());
        fill_data(*folder, sample_files("old"));
        write_all(dir.filePath("photo.jpg"), "jpeg");
        const QByteArray weights = "date,weight_kg\r\n2025-03-01,20.5\r\n";
        make_zip(zip_path("weights.zip"), {{storage::WEIGHT_FILE, weights}});

        QCOMPARE(storage::restore_backup(zip_path("weights.zip")), 1);
        QStringList expected{storage::WEIGHT_FILE, "photo.jpg",
                             "before-restore-" + dates::iso(present::today()) + ".zip"};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(dir.entryList(QDir::Files, QDir::Name), expected);
        QCOMPARE(read_all(dir.filePath(storage::WEIGHT_FILE)), weights);
    }

    // A backup made before a record file existed (the injection log, the
    // urine tests, water, lab results, dose history, hypo episodes, other
    // medicines, seasons) restores as "none of
    // those yet": the file the folder had is gone, and nothing fails.
    void backup_without_later_files_data()
    {
        QTest::addColumn<QStringList>("missing");
        QTest::newRow("before the injection log") << QStringList{storage::INJECTIONS_FILE, storage::URINE_FILE,
                                                                 storage::WATER_FILE, storage::LABS_FILE,
                                                                 storage::DOSE_HISTORY_FILE};
        QTest::newRow("before the vet's records") << QStringList{storage::URINE_FILE, storage::WATER_FILE,
                                                                 storage::LABS_FILE, storage::DOSE_HISTORY_FILE};
        QTest::newRow("before the care records") << QStringList{storage::HYPO_FILE, storage::MEDICINES_FILE,
                                                                storage::SEASONS_FILE};
    }
    void backup_without_later_files()
    {
        QFETCH(QStringList, missing);
        const QDir dir(storage::data_dir());
        fill_data(*folder, sample_files("now"));
        for (const QString& name : missing)
            QVERIFY(folder->exists(name));
        QList<Member> old;
        const auto files = sample_files("older");
        for (auto it = files.begin(); it != files.end(); ++it)
            if (!missing.contains(it.key()))
                old.append({it.key(), it.value()});
        make_zip(zip_path("older.zip"), old);

        QCOMPARE(storage::restore_backup(zip_path("older.zip")), int(old.size()));
        for (const QString& name : missing)
            QVERIFY2(!folder->exists(name), qPrintable(name));
        const QMap<QString, std::function<QList<storage::Record>()>> loads = {
            {storage::URINE_FILE, storage::load_urine_tests}, {storage::WATER_FILE, storage::load_water},
            {storage::LABS_FILE, storage::load_labs},         {storage::DOSE_HISTORY_FILE, storage::load_dose_history},
            {storage::HYPO_FILE, storage::load_hypos},        {storage::MEDICINES_FILE, storage::load_medicines},
            {storage::SEASONS_FILE, storage::load_seasons}};
        for (const QString& name : missing)
            if (loads.contains(name))
                QVERIFY2(loads.value(name)().isEmpty(), qPrintable(name));
        if (missing.contains(storage::INJECTIONS_FILE))
            QVERIFY(storage::load_injections().isEmpty());
        else
            QCOMPARE(read_all(dir.filePath(storage::INJECTIONS_FILE)), files.value(storage::INJECTIONS_FILE));
        QCOMPARE(read_all(dir.filePath(storage::WEIGHT_FILE)), files.value(storage::WEIGHT_FILE));
    }

    // Every computer's folder travels in the backup, its record files only:
    // no journal, temporary file, lock or note of being open, and nothing of
    // a folder whose name is no computer's id.
    void backup_carries_every_computer()
    {
        const QString a = "0123456789abcdef", b = "fedcba9876543210";
        put(storage::PROFILE_FILE, "name,Pip\r\n");
        put("computers/" + a + "/" + storage::INJECTIONS_FILE, SHARED_INJECTIONS + "a's\r\n");
        put("computers/" + a + "/" + storage::PROFILE_FILE, "name,Pip," + clock(1, a) + "\r\n");
        put("computers/" + a + "/pending_changes.journal", "journal");
        put("computers/" + a + "/injections.csv.1a2b3c.tmp", "half");
        put("computers/" + a + "/open.csv", "computer,seen\r\n");
        put("computers/" + a + "/quillaby.lock", "1\nquillaby\nlaptop-A\n");
        put("computers/" + b + "/" + storage::INJECTIONS_FILE, SHARED_INJECTIONS + "b's\r\n");
        put("computers/" + b + "/notes.csv", "x\r\n");
        put("computers/not-an-id/" + storage::INJECTIONS_FILE, SHARED_INJECTIONS);

        storage::export_backup(zip_path("b.zip"));
        QStringList names;
        QMap<QString, QByteArray> bytes;
        for (const Stored& m : members_of(zip_path("b.zip"))) {
            names << m.name;
            bytes.insert(m.name, m.bytes);
        }
        QCOMPARE(names, (QStringList{storage::PROFILE_FILE, "computers/" + a + "/",
                                     "computers/" + a + "/" + storage::PROFILE_FILE,
                                     "computers/" + a + "/" + storage::INJECTIONS_FILE,
                                     "computers/" + b + "/",
                                     "computers/" + b + "/" + storage::INJECTIONS_FILE}));
        QCOMPARE(bytes.value("computers/" + b + "/" + storage::INJECTIONS_FILE), SHARED_INJECTIONS + "b's\r\n");
        QCOMPARE(bytes.value(storage::PROFILE_FILE), QByteArray("name,Pip\r\n"));
    }

    // A restore puts back the data folder's own files and this computer's
    // folder; the other computers' files in the backup are joined into this
    // computer's (by record id, the latest change winning; a row without an
    // id taken once), and their folders on the disk are never written. The
    // same when this computer is not in the backup (a backup taken to
    // another computer). The kept copy undoes it all.
    void restore_joins_other_computers_data()
    {
        QTest::addColumn<bool>("own_in_backup");
        QTest::newRow("this computer and another") << true;
        QTest::newRow("two others, not this computer") << false;
    }
    void restore_joins_other_computers()
    {
        QFETCH(bool, own_in_backup);
        const QString own = shared_care::this_computer().id;
        const QString b = own == "1111111111111111" ? "3333333333333333" : "1111111111111111";
        const QString c = own == "2222222222222222" ? "4444444444444444" : "2222222222222222";
        const QString first = own_in_backup ? own : b, second = own_in_backup ? b : c;
        const QByteArray by_hand = "2027-01-01,07:30,morning,4,given,Sam,by hand,,,\r\n";
        const QByteArray first_injections = SHARED_INJECTIONS + by_hand
            + "2027-01-02,07:30,morning,4,given,Sam,,r000000000000001," + clock(100, first) + "," + first.toUtf8() + "\r\n"
            + "2027-01-02,19:30,evening,4,given,Sam,,r000000000000002," + clock(200, first) + "," + first.toUtf8() + "\r\n";
        const QByteArray second_injections = SHARED_INJECTIONS + by_hand
            + "2027-01-02,07:30,morning,4.5,given,Sam,corrected,r000000000000001," + clock(300, second) + "," + second.toUtf8() + "\r\n"
            + "2027-01-03,07:30,morning,4,given,Jo,,r000000000000003," + clock(250, second) + "," + second.toUtf8() + "\r\n";
        const QByteArray first_profile = "name,Pip," + clock(100, first) + "\r\nvet,Dr Hale," + clock(100, first) + "\r\n";
        const QByteArray second_profile = "name,Pippa," + clock(300, second) + "\r\nvet,Dr Old,"
            + clock(50, second) + "\r\nmeals,2," + clock(100, second) + "\r\n";
        make_zip(zip_path("shared.zip"),
                 {{storage::SETTINGS_FILE, "glucose_unit,mmol/L\r\n"},
                  {"computers/" + first + "/" + storage::INJECTIONS_FILE, first_injections},
                  {"computers/" + first + "/" + storage::PROFILE_FILE, first_profile},
                  {"computers/" + second + "/" + storage::INJECTIONS_FILE, second_injections},
                  {"computers/" + second + "/" + storage::PROFILE_FILE, second_profile},
                  // Weigh-ins are read by position, whatever their first line says.
                  {"computers/" + first + "/" + storage::WEIGHT_FILE,
                   "When,Kilos,record_id,clock,computer\r\n2027-01-01,20.5,w000000000000001," + clock(100, first)
                       + "," + first.toUtf8() + "\r\n"},
                  {"computers/" + second + "/" + storage::WEIGHT_FILE,
                   "date,weight_kg,record_id,clock,computer\r\n2027-01-02,21,w000000000000002," + clock(200, second)
                       + "," + second.toUtf8() + "\r\n"}});

        // Now: this computer's folder holds other records and a file the
        // backup lacks; another computer's folder holds files of its own.
        const QString mine = "computers/" + own + "/";
        const QByteArray stale = SHARED_INJECTIONS + "2026-12-31,07:30,morning,4,given,Sam,,r000000000000009,"
            + clock(90, own) + "," + own.toUtf8() + "\r\n";
        const QByteArray foods = "name,type,cals_per_g,fat,moist\r\nKibble,Dry,3.5,,\r\n";
        put(storage::SETTINGS_FILE, "glucose_unit,mg/dL\r\n");
        put(mine + storage::INJECTIONS_FILE, stale);
        put(mine + storage::USER_FOODS_FILE, foods);
        put("computers/" + b + "/" + storage::INJECTIONS_FILE, SHARED_INJECTIONS + "on b's disk\r\n");
        const auto others_before = snapshot(storage::data_dir() + "/computers/" + b);
        const auto mine_before = snapshot(storage::data_dir() + "/" + mine);

        QCOMPARE(storage::restore_removes(zip_path("shared.zip")), QStringList{storage::USER_FOODS_FILE});
        QString kept;
        QStringList joined;
        QCOMPARE(storage::restore_backup(zip_path("shared.zip"), &kept, &joined), 4);
        QCOMPARE(joined, own_in_backup ? QStringList{b} : (QStringList{b, c}));

        QCOMPARE(folder->read(storage::SETTINGS_FILE), QByteArray("glucose_unit,mmol/L\r\n"));
        QCOMPARE(read_all(storage::data_dir() + "/" + mine + storage::INJECTIONS_FILE),
                 SHARED_INJECTIONS + by_hand
                     + "2027-01-02,07:30,morning,4.5,given,Sam,corrected,r000000000000001," + clock(300, second) + "," + second.toUtf8() + "\r\n"
                     + "2027-01-02,19:30,evening,4,given,Sam,,r000000000000002," + clock(200, first) + "," + first.toUtf8() + "\r\n"
                     + "2027-01-03,07:30,morning,4,given,Jo,,r000000000000003," + clock(250, second) + "," + second.toUtf8() + "\r\n");
        QCOMPARE(read_all(storage::data_dir() + "/" + mine + storage::PROFILE_FILE),
                 "name,Pippa," + clock(300, second) + "\r\nvet,Dr Hale," + clock(100, first) + "\r\nmeals,2,"
                     + clock(100, second) + "\r\n");
        QCOMPARE(read_all(storage::data_dir() + "/" + mine + storage::WEIGHT_FILE),
                 "date,weight_kg,record_id,clock,computer\r\n2027-01-01,20.5,w000000000000001," + clock(100, first)
                     + "," + first.toUtf8() + "\r\n2027-01-02,21,w000000000000002," + clock(200, second) + ","
                     + second.toUtf8() + "\r\n");
        QVERIFY(!QFile::exists(storage::data_dir() + "/" + mine + storage::USER_FOODS_FILE));
        QCOMPARE(snapshot(storage::data_dir() + "/computers/" + b), others_before);
        QVERIFY(!QFileInfo::exists(storage::data_dir() + "/computers/" + c));

        // The kept copy puts this computer's folder back as it was.
        QVERIFY(!kept.isEmpty());
        const QString undo = zip_path("undo.zip");
        QFile::remove(undo);
        QVERIFY(QFile::copy(kept, undo));
        QCOMPARE(storage::restore_backup(undo, nullptr, &joined), 3);
        QVERIFY(joined.isEmpty());
        QCOMPARE(snapshot(storage::data_dir() + "/" + mine), mine_before);
        QCOMPARE(folder->read(storage::SETTINGS_FILE), QByteArray("glucose_unit,mg/dL\r\n"));
        QCOMPARE(snapshot(storage::data_dir() + "/computers/" + b), others_before);
    }

    // Under "computers" only a computer's folder and its record files are
    // taken; anything else there refuses the whole backup, changing nothing.
    void computer_paths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        const QString id = "0123456789abcdef";
        QTest::newRow("a computer's record file") << "computers/" + id + "/injections.csv" << false;
        QTest::newRow("a computer's folder") << "computers/" + id + "/" << false;
        QTest::newRow("the computers folder") << "computers/" << false;
        QTest::newRow("a name that is no id") << "computers/laptop-A/injections.csv" << true;
        QTest::newRow("an id in capitals") << "computers/0123456789ABCDEF/injections.csv" << true;
        QTest::newRow("climbing out") << "computers/" + id + "/../../injections.csv" << true;
        QTest::newRow("climbing in") << "../computers/" + id + "/injections.csv" << true;
        QTest::newRow("absolute") << "/computers/" + id + "/injections.csv" << true;
        QTest::newRow("a folder inside") << "computers/" + id + "/old/injections.csv" << true;
        QTest::newRow("inside another folder") << "data/computers/" + id + "/injections.csv" << true;
        QTest::newRow("a file of no record") << "computers/" + id + "/notes.csv" << true;
        QTest::newRow("a journal") << "computers/" + id + "/pending_changes.journal" << true;
        QTest::newRow("a temporary file") << "computers/" + id + "/injections.csv.1a2b.tmp" << true;
        QTest::newRow("a lock") << "computers/" + id + "/quillaby.lock" << true;
        QTest::newRow("a file beside the folders") << "computers/injections.csv" << true;
    }
    void computer_paths()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        fill_data(*folder, sample_files("now"));
        const auto before = snapshot(storage::data_dir());
        make_zip(zip_path("p.zip"),
                 {{storage::PROFILE_FILE, "name,Pip\r\n"},
                  {name, name.endsWith('/') ? QByteArray() : columns_of(storage::INJECTIONS_FILE) + "x\r\n"}});
        const QString why = restore_refusal(zip_path("p.zip"));
        QCOMPARE(!why.isEmpty(), refused);
        if (refused) {
            QVERIFY2(why.contains(name), qPrintable(why));
            QCOMPARE(snapshot(storage::data_dir()), before);
            QVERIFY_THROWS_EXCEPTION(storage::StorageError, storage::restore_removes(zip_path("p.zip")));
        } else {
            QCOMPARE(folder->read(storage::PROFILE_FILE), QByteArray("name,Pip\r\n"));
        }
    }

    // Only the base name of a member counts, so nothing lands outside the
    // data folder; of two members with one base name the later wins; names
    // are matched in their exact letter case.
    void member_names_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("restored");   // known file <- index of its member

        QTest::newRow("zipped data folder")
            << QStringList{"data/", "data/dog_profile.csv", "data/weight_log.csv"}
            << QStringList{"dog_profile.csv=1", "weight_log.csv=2"};
        QTest::newRow("climbing out of the folder")
            << QStringList{"../weight_log.csv", "../../x/observations.csv"}
            << QStringList{"weight_log.csv=0", "observations.csv=1"};
        QTest::newRow("absolute path")
            << QStringList{scratch.filePath("app_settings.csv")} << QStringList{"app_settings.csv=0"};
        QTest::newRow("same base name twice: the later wins")
            << QStringList{"a/dog_profile.csv", "b/dog_profile.csv", "dog_profile.csv/"}
            << QStringList{"dog_profile.csv=1"};
        QTest::newRow("other letter case is not taken")
            << QStringList{"Weight_Log.csv", "dog_profile.csv", "DIET_PLAN.CSV"}
            << QStringList{"dog_profile.csv=1"};
        QTest::newRow("unknown csv files are ignored")
            << QStringList{"notes.csv", "my_foods.csv"} << QStringList{"my_foods.csv=1"};
    }
    void member_names()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, restored);
        const QDir dir(storage::data_dir());
        fill_data(*folder, sample_files("old"));
        const auto outside_before = snapshot(storage::app_dir());

        QList<Member> members;
        for (int i = 0; i < names.size(); ++i)
            members.append({names[i], names[i].endsWith('/')
                                          ? QByteArray()
                                          : columns_of(names[i].section('/', -1))
                                                + "member " + QByteArray::number(i)});
        make_zip(zip_path("names.zip"), members);

        QCOMPARE(storage::restore_backup(zip_path("names.zip")), restored.size());
        QMap<QString, QByteArray> expected;
        for (const QString& r : restored) {
            const QStringList parts = r.split('=');
            expected.insert(parts[0], columns_of(parts[0]) + "member " + parts[1].toUtf8());
        }
        QMap<QString, QByteArray> known_now;
        for (const QString& name : storage::known_files()) {
            if (QFile::exists(dir.filePath(name)))
                known_now.insert(name, read_all(dir.filePath(name)));
        }
        QCOMPARE(known_now, expected);

        // Outside the data folder nothing changed.
        auto outside_after = snapshot(storage::app_dir());
        auto strip_data = [](QMap<QString, QByteArray>& m) {
            for (auto it = m.begin(); it != m.end();)
                it = it.key() == "data" || it.key().startsWith("data/") ? m.erase(it) : ++it;
        };
        auto outside = outside_before;
        strip_data(outside);
        strip_data(outside_after);
        QCOMPARE(outside_after, outside);
        QVERIFY(QDir(scratch.path()).entryList({"*.csv"}, QDir::Files).isEmpty());
    }

    // A restore that fails leaves the data folder exactly as it was, whatever
    // is wrong with the archive and wherever in it the fault sits.
    void bad_archives_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("message");

        const QString scratch_zip = zip_path("scratch.zip");
        const auto good = sample_files("backup");
        QList<Member> all;
        for (auto it = good.begin(); it != good.end(); ++it)
            all.append({it.key(), it.value().repeated(50)});

        QTest::newRow("not a zip") << QByteArray("date,weight_kg\r\n2025-03-01,20.5\r\n")
                                   << "its end record is missing";
        QTest::newRow("empty file") << QByteArray() << "too short to be a zip archive";
        QTest::newRow("empty archive") << zip_bytes({}, scratch_zip)
                                       << "This file doesn't look like a Quillaby backup.";
        QTest::newRow("no known files")
            << zip_bytes({{"notes.csv", "x"}, {"Weight_Log.csv", "y"}, {"data/", ""}}, scratch_zip)
            << "This file doesn't look like a Quillaby backup.";

        const QByteArray whole = zip_bytes(all, scratch_zip);
        QTest::newRow("truncated archive") << whole.left(whole.size() / 2) << "its end record is missing";

        // The last member's data damaged: every earlier one is fine, and would
        // already have replaced its file in a restore that wrote as it read.
        {
            QList<Member> stored = all;
            stored.last().method = 0;
            QByteArray zip = zip_bytes(stored, scratch_zip);
            const qsizetype at = zip.lastIndexOf(stored.last().bytes.left(40));
            QVERIFY(at > 0);
            zip[at + 10] = char(zip[at + 10] ^ 0x55);
            QTest::newRow("damaged stored member (bad CRC)") << zip << "damaged";
        }
        {
            QByteArray zip = zip_bytes(all, scratch_zip);
            // Inside the compressed data of the last member, past its local header.
            const qsizetype local = zip.lastIndexOf(QByteArray("PK\x03\x04", 4));
            QVERIFY(local >= 0);
            auto u16 = [&](qsizetype at) { return int(uchar(zip[at])) | int(uchar(zip[at + 1])) << 8; };
            const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
            for (qsizetype i = data + 4; i < data + 24; ++i)
                zip[i] = char(zip[i] ^ 0xff);
            QTest::newRow("damaged deflated member") << zip << "damaged";
        }
        {
            // The central directory promises more bytes than the member holds.
            QByteArray zip = zip_bytes({{storage::WEIGHT_FILE, "date,weight_kg\r\n"},
                                        {storage::OBS_FILE, "date,eating\r\n"}},
                                       scratch_zip);
            patch_u32(zip, 0x02014b50, 24, 5000);
            patch_u32(zip, 0x08074b50, 12, 5000);   // the record after the data agrees
            QTest::newRow("truncated member") << zip << "incomplete";
        }
        {
            QList<Member> enc = all;
            enc[3].password = "secret";
            QTest::newRow("encrypted member") << zip_bytes(enc, scratch_zip) << "password";
        }
    }
    void bad_archives()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, message);
        const QDir dir(storage::data_dir());
        fill_data(*folder, sample_files("precious"));
        QVERIFY(QFile::remove(dir.filePath(storage::EXERCISE_FILE)));   // one absent file too
        write_all(dir.filePath("notes.csv"), "mine");
        const auto before = snapshot(storage::data_dir());
        const QString path = zip_path("bad.zip");
        write_all(path, archive);

        try {
            storage::restore_backup(path);
            QFAIL("the restore was accepted");
        } catch (const storage::StorageError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(snapshot(storage::data_dir()), before);
    }

    // An archive whose list of files doesn't agree with the archive itself is
    // refused before anything changes: otherwise a known file seems missing
    // from the backup, and the restore deletes the owner's copy.
    void inconsistent_archives_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("message");

        // A real backup made by the program, of another folder.
        {
            testing::AppDir source;
            fill_data(source, sample_files("backup"));
            storage::export_backup(zip_path("good.zip"));
        }
        const QByteArray good = read_all(zip_path("good.zip"));
        const qsizetype end = good.lastIndexOf(QByteArray("PK\x05\x06", 4));
        QVERIFY(end > 0);
        const qsizetype central = good.indexOf(QByteArray("PK\x01\x02", 4));
        const qsizetype weight_name = good.indexOf(storage::WEIGHT_FILE.toUtf8(), central);
        QVERIFY(central > 0 && weight_name > central);

        {
            QByteArray zip = good;
            zip[weight_name + 3] = char(zip[weight_name + 3] ^ 0x04);   // one bit of a name
            QTest::newRow("a name flipped in the list") << zip << "don't agree with the list";
        }
        {
            QByteArray zip = good;
            zip[end + 8] = char(zip[end + 8] - 1);
            zip[end + 10] = char(zip[end + 10] - 1);
            const qsizetype n = storage::known_files().size();
            QTest::newRow("one file fewer counted")
                << zip << QString("counts %1 files but its list holds %2").arg(n - 1).arg(n);
        }
        {
            // The list's last entry dropped, the count and size made to fit.
            QByteArray zip = good;
            const qsizetype last = zip.lastIndexOf(QByteArray("PK\x01\x02", 4));
            const qsizetype cut = end - last;
            zip.remove(last, cut);
            const qsizetype e = last;
            zip[e + 8] = char(zip[e + 8] - 1);
            zip[e + 10] = char(zip[e + 10] - 1);
            quint32 size = quint32(uchar(zip[e + 12])) | quint32(uchar(zip[e + 13])) << 8;
            size -= quint32(cut);
            zip[e + 12] = char(size & 0xff);
            zip[e + 13] = char(size >> 8);
            QTest::newRow("a member missing from the list") << zip << "data its list of files doesn't name";
        }
        {
            // Two entries of the list pointing at the same member.
            QByteArray zip = good;
            const qsizetype first = central;
            const qsizetype second = zip.indexOf(QByteArray("PK\x01\x02", 4), first + 4);
            for (int i = 0; i < 4; ++i)
                zip[second + 42 + i] = zip[first + 42 + i];
            QTest::newRow("two entries, one member") << zip << "don't agree with the list";
        }
        QTest::newRow("cut short") << good.left(good.size() - 30) << "end record is missing";
        QByteArray trailing = good;
        trailing.append("x");
        QTest::newRow("bytes after the end") << trailing << "end record is missing";
    }
    void inconsistent_archives()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, message);
        fill_data(*folder, sample_files("precious"));
        QByteArray weights = "date,weight_kg\r\n";
        for (int i = 0; i < 3650; ++i)
            weights += QDate(2015, 1, 1).addDays(i).toString(Qt::ISODate).toLatin1() + ",21.5\r\n";
        folder->write(storage::WEIGHT_FILE, weights);
        const auto before = snapshot(storage::data_dir());
        write_all(zip_path("bad.zip"), archive);
        try {
            storage::restore_backup(zip_path("bad.zip"));
            QFAIL("the restore was accepted");
        } catch (const storage::StorageError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            QVERIFY2(e.message().contains("nothing was restored"), qPrintable(e.message()));
        }
        QCOMPARE(snapshot(storage::data_dir()), before);
        // (unzip only warns about data it isn't told of.)
        const QByteArray tag = QTest::currentDataTag();
        if (tag == "bytes after the end" || tag == "a member missing from the list")
            return;
        QProcess unzip;   // the same archive fails the usual archive check too
        unzip.start("unzip", {"-tqq", zip_path("bad.zip")});
        QVERIFY(unzip.waitForFinished(10000));
        QVERIFY(unzip.exitCode() != 0);
    }

    // A member that expands far beyond any real data file is refused while
    // it is read, quickly and without holding it in memory, whether or not
    // it says how large it is.
    void oversized_member_is_refused_data()
    {
        QTest::addColumn<bool>("declared");
        QTest::newRow("size declared") << true;
        QTest::newRow("size understated") << false;
    }
    void oversized_member_is_refused()
    {
        QFETCH(bool, declared);
        fill_data(*folder, sample_files("precious"));
        const auto before = snapshot(storage::data_dir());
        const QString path = zip_path("bomb.zip");
        {
            QuaZip zip(path);
            QVERIFY(zip.open(QuaZip::mdCreate));
            QuaZipFile f(&zip);
            QVERIFY(f.open(QIODevice::WriteOnly, QuaZipNewInfo(storage::READINGS_FILE)));
            const QByteArray chunk(1 << 20, '7');
            for (qint64 done = 0; done <= storage::MAX_MEMBER_BYTES; done += chunk.size())
                QCOMPARE(f.write(chunk), chunk.size());
            f.close();
            zip.close();
        }
        QByteArray bytes = read_all(path);
        QVERIFY(bytes.size() < 1 << 20);
        if (!declared) {
            // The list claims a small file (the member's own header, as the
            // program writes it, leaves the sizes to the record after the data).
            patch_u32(bytes, 0x02014b50, 24, 1000);
            patch_u32(bytes, 0x08074b50, 12, 1000);
            write_all(path, bytes);
        }
        const auto peak_kib = [] {
            struct rusage usage {};
            getrusage(RUSAGE_SELF, &usage);
            return qint64(usage.ru_maxrss);
        };
        const qint64 peak_before = peak_kib();
        QElapsedTimer clock;
        clock.start();
        const QString refusal = restore_refusal(path);
        QVERIFY2(refusal.contains(declared ? QString("larger than %1 MB").arg(storage::MAX_MEMBER_BYTES >> 20)
                                             : QString("damaged")), qPrintable(refusal));
        QVERIFY2(clock.elapsed() < 10000, "the refusal took too long");
        QVERIFY2(peak_kib() - peak_before < 16 * 1024,
                 qPrintable(QStringLiteral("peak memory grew by %1 KiB").arg(peak_kib() - peak_before)));
        QCOMPARE(snapshot(storage::data_dir()), before);
    }

    // An archive written in the large-archive form although its files are
    // small (Python's zipfile with force_zip64: the member's own header
    // gives its sizes in an extra field) is a legal backup and is restored.
    void archive_in_the_large_form_is_restored()
    {
        fill_data(*folder, sample_files("precious"));
        const QString path = zip_path("zip64.zip");
        write_all(path, QByteArray::fromHex(
            "504b03042d0000000800000021007a7571aeffffffffffffffff14001400676c75636f73655f72656164696e67732e63"
            "7376010010004f000000000000004e000000000000000dc94d0a80201006d0bde04d3e6bb21fa233b4ea06a2b3107484"
            "18a3e3d7dbbe1494a1b9329e503aa34b56c426caaf42da9fb1df0f5be3c92f8e664713683f88b00d2b6a6d653c710549"
            "ad02d67c504b01022d032d0000000800000021007a7571ae4e0000004f00000014000000000000000000000080010000"
            "0000676c75636f73655f72656164696e67732e637376504b0506000000000100010042000000940000000000"));
        QCOMPARE(storage::restore_backup(path), 1);
        QCOMPARE(folder->read(storage::READINGS_FILE),
                 QByteArray("date,time,value,unit,context,note,curve\r\n"
                            "2024-03-01,08:00,6.5,mmol/L,Random,,\r\n"));
        QCOMPARE(storage::load_readings().size(), 1);
    }

    // Members each under the limit for one file, adding up to far more than
    // a folder of records: refused before anything is unpacked.
    void whole_archive_counted_against_the_limit()
    {
        fill_data(*folder, sample_files("precious"));
        const auto before = snapshot(storage::data_dir());
        const QString path = zip_path("many.zip");
        const QStringList names{storage::READINGS_FILE, storage::WEIGHT_FILE, storage::OBS_FILE};
        {
            QuaZip zip(path);
            QVERIFY(zip.open(QuaZip::mdCreate));
            const QByteArray chunk(1 << 20, '7');
            for (const QString& name : names) {
                QuaZipFile f(&zip);
                QVERIFY(f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
                for (qint64 done = chunk.size(); done < storage::MAX_MEMBER_BYTES - (1 << 20);
                     done += chunk.size())
                    QCOMPARE(f.write(chunk), chunk.size());
                f.close();
            }
            zip.close();
        }
        QElapsedTimer clock;
        clock.start();
        const QString refusal = restore_refusal(path);
        QVERIFY2(refusal.contains(QString("add up to more than %1 MB")
                                      .arg(storage::MAX_RESTORE_BYTES >> 20)),
                 qPrintable(refusal));
        QVERIFY2(clock.elapsed() < 5000, "the refusal unpacked the archive first");
        QCOMPARE(snapshot(storage::data_dir()), before);
    }

    // A file that cannot be put in place part way through: the files already
    // replaced are put back, so the folder is as it was.
    void failed_write_puts_everything_back()
    {
        const QDir dir(storage::data_dir());
        fill_data(*folder, {{storage::PROFILE_FILE, "name,Fennick\r\n"},
                   {storage::SETTINGS_FILE, "glucose_unit,mg/dL\r\n"}});
        // weight_log.csv is a folder that holds a file: nothing can be renamed over it.
        QVERIFY(dir.mkpath(storage::WEIGHT_FILE));
        write_all(dir.filePath(storage::WEIGHT_FILE + "/inside.txt"), "x");
        const auto before = snapshot(storage::data_dir());

        make_zip(zip_path("b.zip"), {{storage::PROFILE_FILE, "name,Other\r\n"},
                                     {storage::WEIGHT_FILE, "date,weight_kg\r\n"},
                                     {storage::OBS_FILE, "date\r\n"}});
        QVERIFY_THROWS_EXCEPTION(storage::StorageError, storage::restore_backup(zip_path("b.zip")));
        QCOMPARE(snapshot(storage::data_dir()), before);
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "test_backup.moc"
