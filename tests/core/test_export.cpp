// SPDX-License-Identifier: GPL-3.0-or-later
// Every record out as plain CSV: the files, their columns, the folder they
// may go to, and a write that stops part way.

#include "core/storage.h"
#include "core/storage/export.h"
#include "testing.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray read_all(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file under dir: relative path -> bytes.
QMap<QString, QByteArray> files_in(const QString& dir)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(dir).relativeFilePath(path), read_all(path));
    }
    return out;
}

const QByteArray CLOCK_A = "001736105652123-0000-3f9c0a17d2b44e61";
const QByteArray CLOCK_B = "001736105652999-0000-0123456789abcdef";

} // namespace

class TestExport : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::AppDir> folder;
    std::unique_ptr<QTemporaryDir> target;  // the owner's folder, outside the data folder

private slots:
    void init()
    {
        folder = std::make_unique<testing::AppDir>();
        target = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        target.reset();
        folder.reset();
    }

    // Each file in the program's columns, in order, then the columns a hand
    // edit added; never the columns that order the computers' changes.
    void exported_files_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("exported");

        QTest::newRow("ordering columns dropped, a hand-added column kept after the program's")
            << storage::INJECTIONS_FILE
            << "date,time,vet,slot,units,outcome,by,note,record_id,clock,computer\r\n"
               "2027-01-04,07:31,Dr Hale,morning,4,given,Sam,\"a note, \"\"quoted\"\"\","
               "a1b2c3d4e5f60718," + CLOCK_A + ",3f9c0a17d2b44e61\r\n"
            << QByteArray("date,time,slot,units,outcome,by,note,vet\r\n"
                          "2027-01-04,07:31,morning,4,given,Sam,\"a note, \"\"quoted\"\"\",Dr Hale\r\n");
        QTest::newRow("columns in another order and a short row")
            << storage::READINGS_FILE
            << QByteArray("value,date,time,unit,context,note,curve\r\n"
                          "8.4,2027-01-02,08:00,mmol/L,spot,,\r\n"
                          "12.1,2027-01-03\r\n")
            << QByteArray("date,time,value,unit,context,note,curve\r\n"
                          "2027-01-02,08:00,8.4,mmol/L,spot,,\r\n"
                          "2027-01-03,,12.1,,,,\r\n");
        QTest::newRow("a removal mark dropped with the rest")
            << storage::HYPO_FILE
            << "date,time,signs,given,after,record_id,clock,removed\r\n"
               "2027-01-01,14:00,wobbly,honey,fine,0011223344556677," + CLOCK_B + ",\r\n"
            << QByteArray("date,time,signs,given,after\r\n2027-01-01,14:00,wobbly,honey,fine\r\n");
        QTest::newRow("the profile as key,value, its clocks dropped")
            << storage::PROFILE_FILE
            << "name,Pip," + CLOCK_A + "\r\nvet_phone,\"01632 960001, ext 2\"," + CLOCK_B + "\r\n"
            << QByteArray("name,Pip\r\nvet_phone,\"01632 960001, ext 2\"\r\n");
        QTest::newRow("the settings as key,value")
            << storage::SETTINGS_FILE << QByteArray("glucose_unit,mmol/L\r\n")
            << QByteArray("glucose_unit,mmol/L\r\n");
        QTest::newRow("weigh-ins under the owner's own first line")
            << storage::WEIGHT_FILE << QByteArray("When,Kilos\r\n2027-01-01,20.50\r\n2027-01-02,x\r\n")
            << QByteArray("date,weight_kg\r\n2027-01-01,20.5\r\n");
    }
    void exported_files()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, exported);
        folder->write(name, stored);

        QCOMPARE(storage::export_records(target->path()), QStringList{name});
        QCOMPARE(read_all(QDir(target->path()).filePath(name)), exported);
        // The records themselves are as they were.
        QCOMPARE(folder->read(name), stored);
    }

    // Only the program's record files, under their own names, in catalogue
    // order; a stray CSV, a conflict copy and a backup stay behind.
    void only_the_record_files()
    {
        folder->write(storage::OBS_FILE, "date,eating,drinking,weeing,energy,notes\r\n");
        folder->write(storage::PROFILE_FILE, "name,Pip\r\n");
        folder->write("notes.csv", "x\r\n");
        folder->write("injections.sync-conflict-20270104-101010-ABCDEFG.csv",
                      "date,time,slot,units,outcome,by,note\r\n");
        folder->write("before-restore-2027-01-04.zip", "zip");

        const QStringList expected{storage::PROFILE_FILE, storage::OBS_FILE};
        QCOMPARE(storage::export_names(), expected);
        QCOMPARE(storage::export_records(target->path()), expected);
        QCOMPARE(files_in(target->path()).keys(), (QStringList{storage::PROFILE_FILE, storage::OBS_FILE}));
    }

    // The data folder and every folder inside it are refused, however they
    // are reached; a folder beside it is not.
    void folder_refused_data()
    {
        QTest::addColumn<QString>("where");   // relative to the test's folder
        QTest::addColumn<bool>("refused");

        QTest::newRow("the data folder") << "data" << true;
        QTest::newRow("a computer's folder inside it") << "data/computers/3f9c0a17d2b44e61" << true;
        QTest::newRow("through a link") << "link" << true;
        QTest::newRow("written with a trailing slash") << "data/" << true;
        QTest::newRow("a missing folder") << "gone" << true;
        QTest::newRow("the folder that holds it") << "" << false;
        QTest::newRow("a folder named like it, beside it") << "data-export" << false;
    }
    void folder_refused()
    {
        QFETCH(QString, where);
        QFETCH(bool, refused);
        folder->write(storage::PROFILE_FILE, "name,Pip\r\n");
        QVERIFY(QDir().mkpath(folder->data_dir() + "/computers/3f9c0a17d2b44e61"));
        QVERIFY(QDir().mkpath(folder->path() + "/data-export"));
        QVERIFY(QFile::link(folder->data_dir(), folder->path() + "/link"));
        const QString chosen = folder->path() + "/" + where;
        const auto data_before = files_in(folder->data_dir());

        QCOMPARE(!storage::export_refusal(chosen).isEmpty(), refused);
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(storage::StorageError, storage::export_records(chosen));
            QCOMPARE(files_in(folder->data_dir()), data_before);
        } else {
            QCOMPARE(storage::export_records(chosen), QStringList{storage::PROFILE_FILE});
            QCOMPARE(read_all(QDir(chosen).filePath(storage::PROFILE_FILE)), QByteArray("name,Pip\r\n"));
        }
    }

    // Files already in the folder: the ones the export would replace are
    // named (the page asks once), and the export replaces only those.
    void files_already_there()
    {
        folder->write(storage::PROFILE_FILE, "name,Pip\r\n");
        folder->write(storage::SETTINGS_FILE, "glucose_unit,mmol/L\r\n");
        const QDir out(target->path());
        for (const QString& name : {storage::SETTINGS_FILE, storage::WEIGHT_FILE, QStringLiteral("notes.csv")}) {
            QFile f(out.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old\r\n");
        }
        QCOMPARE(storage::export_clashes(target->path()), QStringList{storage::SETTINGS_FILE});

        storage::export_records(target->path());
        QCOMPARE(read_all(out.filePath(storage::SETTINGS_FILE)), QByteArray("glucose_unit,mmol/L\r\n"));
        QCOMPARE(read_all(out.filePath(storage::WEIGHT_FILE)), QByteArray("old\r\n"));
        QCOMPARE(read_all(out.filePath("notes.csv")), QByteArray("old\r\n"));
    }

    // A record file that can't be read stops the export before anything is
    // written; a file that can't be written stops it there, naming the files
    // already written, each whole, and writing none after it.
    void stops_part_way()
    {
        folder->write(storage::PROFILE_FILE, "name,Pip\r\n");
        folder->write(storage::OBS_FILE, "date,eating,drinking,weeing,energy,notes\r\n2027-01-01,yes,,,,\r\n");
        folder->write(storage::SETTINGS_FILE, "glucose_unit,mmol/L\r\n");
        // observations.csv is a folder holding a file: nothing can be renamed over it.
        QVERIFY(QDir().mkpath(target->path() + "/" + storage::OBS_FILE + "/inside"));

        try {
            storage::export_records(target->path());
            QFAIL("the export went through");
        } catch (const storage::ExportStopped& e) {
            QCOMPARE(e.written, QStringList{storage::PROFILE_FILE});
            QVERIFY2(e.message().contains(storage::OBS_FILE), qPrintable(e.message()));
        }
        QCOMPARE(read_all(target->path() + "/" + storage::PROFILE_FILE), QByteArray("name,Pip\r\n"));
        QVERIFY(!QFile::exists(target->path() + "/" + storage::SETTINGS_FILE));
        QCOMPARE(QDir(target->path()).entryList({"*.tmp"}, QDir::Files), QStringList());

        QDir(target->path() + "/" + storage::OBS_FILE).removeRecursively();
        QFile::remove(target->path() + "/" + storage::PROFILE_FILE);
        folder->write(storage::WEIGHT_FILE, "date,weight_kg\r\n2027-01-01,\xff\r\n");
        QVERIFY_THROWS_EXCEPTION(storage::StorageError, storage::export_records(target->path()));
        QCOMPARE(files_in(target->path()), (QMap<QString, QByteArray>()));
    }
};

QTEST_GUILESS_MAIN(TestExport)
#include "test_export.moc"
