// SPDX-License-Identifier: GPL-3.0-or-later
// The data store: CSV dialect, key-value files, row files and the record
// operations, byte for byte.
#include "core/dates.h"
#include "core/numbers.h"
#include "core/present.h"
#include "core/times.h"
#include "core/utf8.h"
#include "core/storage.h"
#include "core/storage/append_file.h"
#include "core/storage/detail.h"
#include "core/storage/file_set.h"
#include "testing.h"

#include <QStringDecoder>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstring>
#include <sys/stat.h>

using namespace storage;

class TestStorage : public QObject {
    Q_OBJECT
private slots:
    void first_access_creates_folder_and_no_files()
    {
        testing::AppDir dir;
        QVERIFY(!QFileInfo::exists(dir.data_dir()));
        QVERIFY(load_profile().isEmpty());
        QVERIFY(QFileInfo(dir.data_dir()).isDir());
        QCOMPARE(get_setting("glucose_unit", QString("mmol/L")), std::optional<QString>("mmol/L"));
        QCOMPARE(get_setting("glucose_unit"), std::nullopt);
        QVERIFY(load_weights().isEmpty());
        QVERIFY(load_observations().isEmpty());
        QVERIFY(load_readings().isEmpty());
        QVERIFY(load_exercise("2025-03-07").isEmpty());
        QVERIFY(load_user_foods().isEmpty());
        const SavedDiet diet = load_diet();
        QVERIFY(diet.daily_target.isEmpty() && diet.meals_per_day.isEmpty()
                && diet.saved_date.isEmpty() && diet.components.isEmpty());
        QCOMPARE(dir.entries(), QStringList());
    }

    void csv_parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("records");
        QTest::newRow("crlf") << "a,b\r\nc,d\r\n" << QList<QStringList>{{"a", "b"}, {"c", "d"}};
        QTest::newRow("lf and cr") << "a,b\nc\rd" << QList<QStringList>{{"a", "b"}, {"c"}, {"d"}};
        QTest::newRow("blank line is an empty record")
            << "a\r\n\r\nb\r\n" << QList<QStringList>{{"a"}, {}, {"b"}};
        QTest::newRow("quoted comma, quote, line break")
            << "\"x, \"\"y\"\"\r\nz\",2\r\n" << QList<QStringList>{{"x, \"y\"\r\nz", "2"}};
        QTest::newRow("empty fields") << ",,\r\n" << QList<QStringList>{{"", "", ""}};
        QTest::newRow("empty quoted field") << "\"\"\r\n" << QList<QStringList>{{""}};
        QTest::newRow("spaces kept") << " a , b \r\n" << QList<QStringList>{{" a ", " b "}};
        QTest::newRow("no final line end") << "a,b" << QList<QStringList>{{"a", "b"}};
        QTest::newRow("trailing comma, lone comma")
            << "a,\r\n,\r\nb" << QList<QStringList>{{"a", ""}, {"", ""}, {"b"}};
        QTest::newRow("cr inside a line, cr at the end")
            << "a,b\rc\r\r\nd,e\r" << QList<QStringList>{{"a", "b"}, {"c"}, {}, {"d", "e"}};
        QTest::newRow("quote after plain fields, inside a field")
            << "1,2,\"x\r\ny\",3\r\na\"b,c\r\n"
            << QList<QStringList>{{"1", "2", "x\r\ny", "3"}, {"a\"b", "c"}};
        QTest::newRow("plain lines around a quoted one")
            << "a,b\r\nc,\"d,\r\ne\"\r\nf,g\r\n"
            << QList<QStringList>{{"a", "b"}, {"c", "d,\r\ne"}, {"f", "g"}};
        QTest::newRow("a zero-width no-break space inside and at the start of a field")
            << "a\uFEFFb,\uFEFFc\r\n" << QList<QStringList>{{"a\uFEFFb", QChar(0xFEFF) + QString("c")}};
        QTest::newRow("text after a closing quote")
            << "\"ab\"cd,e\n" << QList<QStringList>{{"abcd", "e"}};
    }
    // The text reader, and the reader of a row file's bytes (which cuts lines
    // without quotes its own quicker way), give the same fields.
    void csv_parse()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, records);
        QCOMPARE(storage::csv_parse(text), records);

        // Blank lines after the text add no row, but leave every row of it
        // far enough from the end of the file to be read in wide steps.
        QList<QStringList> expected = records;
        expected.removeAll(QStringList());
        testing::AppDir dir;
        for (const QByteArray& after : {QByteArray(), QByteArray("\r\n").repeated(20)}) {
            dir.write(READINGS_FILE, "c1,c2,c3,c4,c5,c6\r\n" + text.toUtf8() + after);
            QList<QStringList> rows;
            for (const Record& r : _load_rows(READINGS_FILE))
                rows << r.values();
            QCOMPARE(rows, expected);
        }
    }

    void csv_record_quotes_only_when_needed()
    {
        QCOMPARE(csv_record({"plain", "a,b", "say \"hi\"", "two\nlines", "cr\rhere", ""}),
                 QString("plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\rhere\",\r\n"));
    }

    void profile_round_trip_is_byte_exact()
    {
        testing::AppDir dir;
        Profile p;
        p.set("name", "Fen, \"the\" dog\r\nsecond line");
        p.set("breed", "");
        p.set("dose", "4.5");
        save_profile(p);
        QCOMPARE(dir.read(PROFILE_FILE),
                 QByteArray("name,\"Fen, \"\"the\"\" dog\r\nsecond line\"\r\nbreed,\r\ndose,4.5\r\n"));
        const Profile back = load_profile();
        QCOMPARE(back.keys(), (QStringList{"name", "breed", "dose"}));
        QCOMPARE(back.value("name"), p.value("name"));
        QCOMPARE(dir.entries(), QStringList{PROFILE_FILE});  // no temporary file left
    }

    void key_value_files_tolerate_odd_records()
    {
        testing::AppDir dir;
        const QByteArray odd = "a,1\r\n\r\nlonely\r\nb,2,extra\r\na,3\r\n";
        dir.write(PROFILE_FILE, odd);
        dir.write(SETTINGS_FILE, odd);

        const Profile p = load_profile();
        QCOMPARE(p.keys(), (QStringList{"a", "b"}));
        QCOMPARE(p.value("a"), QString("3"));  // the later value wins, first position kept
        QCOMPARE(p.value("b"), QString("2"));

        QCOMPARE(get_setting("a"), std::optional<QString>("1"));  // the first match
        QCOMPARE(get_setting("b"), std::optional<QString>("2"));
        QCOMPARE(get_setting("lonely", QString("d")), std::optional<QString>("d"));
        // A record that isn't a name and a value would be lost by a rewrite.
        QVERIFY_THROWS_EXCEPTION(StorageError, set_setting("a", "9"));
        QCOMPARE(dir.read(SETTINGS_FILE), odd);
        dir.write(SETTINGS_FILE, "a,1\r\n\r\nb,2,extra\r\na,3\r\n");
        set_setting("a", "9");
        QCOMPARE(dir.read(SETTINGS_FILE), QByteArray("b,2,extra\r\na,9\r\n"));
        set_setting("b", "");
        QCOMPARE(dir.read(SETTINGS_FILE), QByteArray("a,9\r\nb,\r\n"));
        QCOMPARE(get_setting("b", QString("x")), std::optional<QString>(""));  // empty is returned
    }

    void row_file_header_mismatch()
    {
        testing::AppDir dir;
        // Other order, a missing column, an extra column and an over-long row:
        // read as well as it can be, but never rewritten.
        const QByteArray odd = "end,curve,colour\r\n10:45,2025-03-07,red,surplus\r\n\r\n11:00\r\n";
        dir.write(EXERCISE_FILE, odd);
        const QList<Record> rows = _load_rows(EXERCISE_FILE);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value("curve"), QString("2025-03-07"));
        QVERIFY(!rows[0].contains("start"));
        QVERIFY(!rows[1].contains("curve"));  // a short row leaves fields absent
        QVERIFY_THROWS_EXCEPTION(StorageError, add_exercise("2025-03-08", "09:00", "09:30"));
        QCOMPARE(dir.read(EXERCISE_FILE), odd);

        // All the columns in another order, one more of the owner's, a short
        // row: the file's own columns first, the owner's kept after them.
        dir.write(EXERCISE_FILE, "end,curve,colour,start\r\n10:45,2025-03-07,red,10:00\r\n11:00\r\n");
        add_exercise("2025-03-08", "09:00", "09:30");
        QCOMPARE(dir.read(EXERCISE_FILE), QByteArray("curve,start,end,colour\r\n"
                                                     "2025-03-07,10:00,10:45,red\r\n"
                                                     ",,11:00,\r\n"
                                                     "2025-03-08,09:00,09:30,\r\n"));
    }

    // A rewrite never drops or changes rows it could not read: it is refused
    // with the reason, and the file stays byte for byte as it was.
    void rewrite_refuses_what_it_cannot_read_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");

        QByteArray semicolons = "date;weight_kg\r\n";
        for (int i = 0; i < 365; ++i)
            semicolons += QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate).toLatin1() + ";21,5\r\n";
        QTest::newRow("weights saved with semicolons") << WEIGHT_FILE << semicolons
                                                       << "“date”, “weight_kg”";
        QTest::newRow("weights with a decimal comma")
            << WEIGHT_FILE << QByteArray("date,weight_kg\r\n2024-03-01,21.5\r\n2024-03-02,21,5\r\n")
            << "row 3 holds more values";
        QTest::newRow("weights with a quoted decimal comma")
            << WEIGHT_FILE << QByteArray("date,weight_kg\r\n2024-03-02,\"21,5\"\r\n") << "“21,5”";
        QTest::newRow("weights without a header")
            << WEIGHT_FILE << QByteArray("2024-03-01,20.0\r\n2024-03-02,20.5\r\n") << "first line";
        QTest::newRow("weights with the columns swapped")
            << WEIGHT_FILE << QByteArray("weight_kg,date\r\n21.4,2024-03-01\r\n") << "doesn't start with";
        QTest::newRow("weigh-in without a weight")
            << WEIGHT_FILE << QByteArray("date,weight_kg\r\n2024-03-02\r\n") << "2024-03-02";
        QTest::newRow("readings without the curve column")
            << READINGS_FILE
            << QByteArray("date,time,value,unit,context,note\r\n2024-03-01,08:00,6.5,mmol/L,Curve,\r\n")
            << "column “curve”";
        QTest::newRow("observation row longer than its header")
            << OBS_FILE
            << QByteArray("date,eating,drinking,weeing,energy,notes\r\n"
                          "2024-03-01,Normal,Normal,Normal,Normal,fine,really\r\n")
            << "row 2 holds more values";
        // A second column of a name the program uses (added in a spreadsheet):
        // a rewrite by name would put one column's values in both.
        QByteArray two_notes = "date,time,value,unit,context,note,curve,note\r\n";
        for (int i = 0; i < 73; ++i)
            two_notes += "2024-03-01,08:" + QByteArray::number(10 + i % 50) +
                         ",6.5,mmol/L,Random,ate well,,vet said " + QByteArray::number(i) + "\r\n";
        QTest::newRow("readings naming the note column twice") << READINGS_FILE << two_notes
                                                               << "column “note” twice";
        QTest::newRow("readings naming the date column twice")
            << READINGS_FILE
            << QByteArray("date,time,value,unit,context,note,curve,date\r\n"
                          "2024-03-01,08:00,6.5,mmol/L,Random,,,written 2 March\r\n")
            << "column “date” twice";
        QTest::newRow("observations naming a column twice")
            << OBS_FILE
            << QByteArray("date,eating,drinking,weeing,energy,notes,notes\r\n"
                          "2024-03-01,Normal,Normal,Normal,Normal,fine,my own\r\n")
            << "column “notes” twice";
        // Columns left unnamed (a spreadsheet's empty header cells) are kept
        // apart only while they hold nothing.
        QTest::newRow("readings with two unnamed columns holding values")
            << READINGS_FILE
            << QByteArray("date,time,value,unit,context,note,curve,,\r\n"
                          "2024-03-01,08:00,6.5,mmol/L,Random,,,,\r\n"
                          "2024-03-02,08:00,6.1,mmol/L,Random,,,fed late,walked\r\n")
            << "row 3 holds a value";
        QTest::newRow("weights under their own header with unnamed columns")
            << WEIGHT_FILE << QByteArray("Date,,,Weight\r\n2024-03-01,time,02,21.4\r\n")
            << "leaves 2 columns unnamed";
        QTest::newRow("own foods saved with semicolons")
            << USER_FOODS_FILE << QByteArray("name;type;cals_per_g;fat;moist\r\nMine;Dry;3.5;;\r\n")
            << "first line";
        QTest::newRow("settings saved with semicolons")
            << SETTINGS_FILE << QByteArray("glucose_unit;mg/dL\r\n") << "row 1 isn't a name and a value";
        QTest::newRow("urine tests with a row longer than its header")
            << URINE_FILE
            << QByteArray("date,time,glucose,ketones,note\r\n2026-12-01,08:00,++,small,fed,late\r\n")
            << "row 2 holds more values";
        QTest::newRow("water without the ml column")
            << WATER_FILE << QByteArray("date,note\r\n2026-12-01,hot day\r\n") << "column “ml”";
        QTest::newRow("lab results saved with semicolons")
            << LABS_FILE << QByteArray("date;test;value;unit;note\r\n2026-12-01;Fructosamine;420;umol/L;\r\n")
            << "first line";
        QTest::newRow("dose history naming the dose column twice")
            << DOSE_HISTORY_FILE
            << QByteArray("date,dose,frequency,time_am,time_pm,dose\r\n2026-12-01,4.5,Twice daily,07:30,19:30,5\r\n")
            << "column “dose” twice";
        QTest::newRow("hypo episodes with a row longer than its header")
            << HYPO_FILE << QByteArray("date,time,signs,given,after\r\n2026-12-01,08:00,wobbly,honey,fine,late\r\n")
            << "row 2 holds more values";
        QTest::newRow("other medicines saved with semicolons")
            << MEDICINES_FILE << QByteArray("name;dose;from;to;note\r\nCarprofen;50 mg;2026-12-01;;\r\n")
            << "first line";
        QTest::newRow("seasons naming a column twice")
            << SEASONS_FILE << QByteArray("from,to,note,from\r\n2026-12-01,2026-12-20,,x\r\n")
            << "column “from” twice";
        QTest::newRow("profile row of three values")
            << PROFILE_FILE << QByteArray("name,Fennick\r\nvet_phone,01632,960001\r\n") << "row 2";
    }
    void rewrite_refuses_what_it_cannot_read()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        testing::AppDir dir;
        dir.write(file, bytes);
        const QMap<QString, std::function<void()>> saves = {
            {WEIGHT_FILE, [] { add_weight("2025-01-01", 21.0); }},
            {READINGS_FILE, [] { add_reading("2025-01-01", "08:00", 5.5, "mmol/L", "Random"); }},
            {OBS_FILE, [] { save_observation("2025-01-01", {{"eating", "Normal"}}); }},
            {USER_FOODS_FILE, [] { save_user_food("Other", "Wet", 1.0, {}, {}); }},
            {SETTINGS_FILE, [] { set_setting("target_low", "4.0"); }},
            {PROFILE_FILE, [] { save_profile(load_profile()); }},
            {URINE_FILE, [] { add_urine_test({{"date", "2026-12-21"}, {"ketones", "negative"}}); }},
            {WATER_FILE, [] { add_water({{"date", "2026-12-21"}, {"ml", "900"}}); }},
            {LABS_FILE, [] { add_lab({{"date", "2026-12-21"}, {"test", "Fructosamine"}}); }},
            {DOSE_HISTORY_FILE, [] { add_dose_change({{"date", "2026-12-21"}, {"dose", "5"}}); }},
            {HYPO_FILE, [] { add_hypo({{"date", "2026-12-21"}, {"signs", "wobbly"}}); }},
            {MEDICINES_FILE, [] { add_medicine({{"name", "Carprofen"}, {"from", "2026-12-21"}}); }},
            {SEASONS_FILE, [] { add_season({{"from", "2026-12-21"}}); }},
        };
        try {
            saves.value(file)();
            QFAIL("the rewrite was accepted");
        } catch (const StorageError& e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
            QVERIFY2(e.message().contains(file) && e.message().endsWith("The file was left as it is."),
                     qPrintable(e.message()));
        }
        QCOMPARE(dir.read(file), bytes);
        QCOMPARE(dir.entries(), QStringList{file});
    }

    // A weight file whose first line names its columns in words of its own
    // is read by position, and takes a weigh-in under that same first line:
    // every row, and any further column, kept as it was.
    void weigh_in_added_under_the_files_own_header_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QByteArray>("added");
        QTest::newRow("spreadsheet names") << QByteArray("Date,Weight (kg)\r\n")
                                           << QByteArray("2024-03-01,21.6\r\n2024-03-08,21.4\r\n")
                                           << QByteArray("2024-03-15,21.2\r\n");
        QTest::newRow("names and a note column")
            << QByteArray("Day,Kilos,Note\r\n") << QByteArray("2024-03-01,21.6,after the vet\r\n")
            << QByteArray("2024-03-15,21.2,\r\n");
    }
    void weigh_in_added_under_the_files_own_header()
    {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, rows);
        QFETCH(QByteArray, added);
        testing::AppDir dir;
        dir.write(WEIGHT_FILE, header + rows);
        const qsizetype before = load_weights().size();
        add_weight("2024-03-15", 21.2);
        QCOMPARE(dir.read(WEIGHT_FILE), header + rows + added);
        QCOMPARE(load_weights().size(), before + 1);
        QCOMPARE(load_weights().last(), (QPair<QString, double>("2024-03-15", 21.2)));
    }

    // The rows a rewrite can't keep go to a dated copy beside the file, after
    // its column names (added to an earlier copy of the same day), and the
    // save then runs: every line is in one file or the other.
    void refused_lines_set_aside()
    {
        testing::AppDir dir;
        present::pin(QDateTime(QDate(2026, 12, 21), QTime(9, 0)));
        const QByteArray header = "date,time,value,unit,context,note,curve\r\n";
        const QByteArray good = "2024-03-01,08:00,6.5,mmol/L,Random,,\r\n";
        const QByteArray bad1 = "2024-03-01,12:00,6,2,mmol/L,Random,,\r\n";
        const QByteArray bad2 = "2024-03-02,12:00,7,1,mmol/L,Random,fed late,\r\n";
        dir.write(READINGS_FILE, header + bad1 + good + bad2);
        const QString copy = "glucose_readings.set-aside-2026-12-21.csv";
        QCOMPARE(READINGS_FILE, QString("glucose_readings.csv"));
        const auto add = [] { add_reading("2024-03-03", "08:00", 5.5, "mmol/L", "Random"); };
        for (int round = 0; round < 2; ++round) {
            try {
                add();
                QFAIL("the rewrite was accepted");
            } catch (const LinesRefused& e) {
                QCOMPARE(e.records, (round == 0 ? QList<qsizetype>{1, 3} : QList<qsizetype>{3}));
                QCOMPARE(QFileInfo(set_aside_lines(e)).fileName(), copy);
            }
            add();
            if (round == 0)
                dir.write(READINGS_FILE, dir.read(READINGS_FILE) + bad1);
        }
        present::pin(QDateTime());
        QCOMPARE(dir.read(copy), header + bad1 + bad2 + bad1);
        QCOMPARE(load_readings().size(), 3);
        QCOMPARE(load_readings().first().value("time"), QString("08:00"));
        QCOMPARE(dir.entries(), (QStringList{READINGS_FILE, copy, APPEND_NOTE_FILE}));
    }

    // The vet's record files take the same offer: lines a rewrite can't keep
    // go to a dated copy, and the new row is then added after the good ones.
    void refused_record_lines_set_aside_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("good");
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("urine") << URINE_FILE << QByteArray("date,time,glucose,ketones,note\r\n")
                               << QByteArray("2026-12-01,08:00,+,negative,\r\n")
                               << QByteArray("2026-12-02,08:00,+,trace,a,b,c\r\n");
        QTest::newRow("water") << WATER_FILE << QByteArray("date,ml,note\r\n")
                               << QByteArray("2026-12-01,900,\r\n") << QByteArray("2026-12-02,1,200,ml\r\n");
        QTest::newRow("labs") << LABS_FILE << QByteArray("date,test,value,unit,note\r\n")
                              << QByteArray("2026-12-01,Fructosamine,420,umol/L,\r\n")
                              << QByteArray("2026-12-02,Fructosamine,4,20,umol/L,\r\n");
        QTest::newRow("dose history") << DOSE_HISTORY_FILE << QByteArray("date,dose,frequency,time_am,time_pm\r\n")
                                      << QByteArray("2026-12-01,4.5,Twice daily,07:30,19:30\r\n")
                                      << QByteArray("2026-12-02,4,5,Twice daily,07:30,19:30\r\n");
    }
    void refused_record_lines_set_aside()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, good);
        QFETCH(QByteArray, bad);
        testing::AppDir dir;
        present::pin(QDateTime(QDate(2026, 12, 21), QTime(9, 0)));
        dir.write(file, header + bad + good);
        const QMap<QString, std::function<void()>> add = {
            {URINE_FILE, [] { add_urine_test({{"date", "2026-12-21"}, {"ketones", "negative"}}); }},
            {WATER_FILE, [] { add_water({{"date", "2026-12-21"}, {"ml", "900"}}); }},
            {LABS_FILE, [] { add_lab({{"date", "2026-12-21"}, {"test", "Fructosamine"}}); }},
            {DOSE_HISTORY_FILE, [] { add_dose_change({{"date", "2026-12-21"}, {"dose", "5"}}); }},
        };
        try {
            add.value(file)();
            QFAIL("the rewrite was accepted");
        } catch (const LinesRefused& e) {
            QCOMPARE(e.records, QList<qsizetype>{1});
            QCOMPARE(dir.read(file), header + bad + good);
            set_aside_lines(e);
        }
        add.value(file)();
        const QString copy = QFileInfo(_set_aside_name(dir.file(file))).fileName();
        present::pin(QDateTime());
        QCOMPARE(dir.read(copy), header + bad);
        QVERIFY(dir.read(file).startsWith(header + good));
        QCOMPARE(_load_rows(file).size(), 2);
        QCOMPARE(_load_rows(file).last().value("date"), QString("2026-12-21"));
    }

    // A weigh-in whose weight the program can't read is refused like any row
    // it can't rewrite: with the lines to set aside (every such row, counted
    // past blank lines and the header), and after that the weigh-in and the
    // profile's weight are saved, nothing lost.
    void unreadable_weigh_ins_set_aside()
    {
        testing::AppDir dir;
        present::pin(QDateTime(QDate(2026, 12, 21), QTime(9, 0)));
        const QByteArray header = "\r\ndate,weight_kg\r\n";
        const QByteArray good = "2024-03-01,21.5\r\n";
        const QByteArray comma = "2024-03-02,\"21,4\"\r\n";
        const QByteArray words = "2024-03-03,about 21\r\n";
        const QByteArray profile = "name,Fen\r\nweight_now,21.5\r\n";
        dir.write(WEIGHT_FILE, header + comma + good + "\r\n" + words);
        dir.write(PROFILE_FILE, profile);
        const auto add = [] { add_weight("2024-03-04", 21.2, {{"weight_now", "21.2"}}); };
        try {
            add();
            QFAIL("the rewrite was accepted");
        } catch (const LinesRefused& e) {
            QVERIFY2(e.message().contains("“21,4”"), qPrintable(e.message()));
            QCOMPARE(e.records, (QList<qsizetype>{2, 5}));
            QVERIFY(e.has_header);
            QCOMPARE(dir.read(WEIGHT_FILE), header + comma + good + "\r\n" + words);
            QCOMPARE(dir.read(PROFILE_FILE), profile);
            QCOMPARE(QFileInfo(set_aside_lines(e)).fileName(),
                     QString("weight_log.set-aside-2026-12-21.csv"));
        }
        add();
        present::pin(QDateTime());
        QCOMPARE(dir.read("weight_log.set-aside-2026-12-21.csv"),
                 QByteArray("date,weight_kg\r\n") + comma + words);
        QCOMPARE(dir.read(WEIGHT_FILE), "date,weight_kg\r\n" + good + "2024-03-04,21.2\r\n");
        QCOMPARE(load_profile().value("weight_now"), QString("21.2"));
    }

    // A byte-order mark before a later column name (two exports pasted
    // together) is part of that name for every reader: the rows read show
    // the same columns the rewrite finds, and the rewrite is refused naming
    // the column it lacks, the file left as it is.
    void byte_order_mark_before_a_later_name_read_alike()
    {
        testing::AppDir dir;
        const QByteArray bytes = "date,\xEF\xBB\xBFtime,value,unit,context,note,curve\r\n"
                                 "2024-03-01,08:00,6.5,mmol/L,Random,,\r\n";
        dir.write(READINGS_FILE, bytes);
        const QList<Record> rows = load_readings();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().names(), storage::csv_parse(QString::fromUtf8(bytes)).first());
        QVERIFY(!rows.first().find("time"));
        try {
            add_reading("2024-03-02", "08:00", 5.5, "mmol/L", "Random");
            QFAIL("the rewrite was accepted");
        } catch (const StorageError& e) {
            QVERIFY2(e.message().contains("column “time”"), qPrintable(e.message()));
        }
        QCOMPARE(dir.read(READINGS_FILE), bytes);
    }

    // A folder sync the disk fails after a save's rename is reported, not
    // ignored; for a change of several files it also stays recorded, and
    // the next save finishes it.
    void failed_folder_sync_is_reported()
    {
        testing::AppDir dir;
        set_setting("glucose_unit", "mmol/L");
        _fail_folder_syncs_for_tests(EIO);
        const QList<std::function<void()>> saves = {
            [] { set_setting("target_low", "4.0"); },
            [] { add_weight("2024-03-02", 21.0, {{"weight_now", "21.0"}}); },
        };
        for (const auto& save : saves) {
            try {
                save();
                _fail_folder_syncs_for_tests(0);
                QFAIL("the failed sync was ignored");
            } catch (const StorageError& e) {
                QVERIFY2(e.message().contains(QString::fromLocal8Bit(std::strerror(EIO)))
                             && e.message().contains("could be lost if the power goes"),
                         qPrintable(e.message()));
            }
        }
        _fail_folder_syncs_for_tests(0);
        QCOMPARE(get_setting("target_low"), std::optional<QString>("4.0"));
        QVERIFY(dir.exists(JOURNAL_FILE));
        set_setting("target_high", "12.0");
        QVERIFY(!dir.exists(JOURNAL_FILE));
        QCOMPARE(load_weights().size(), 1);
        QCOMPARE(load_profile().value("weight_now"), QString("21.0"));
    }

    // A save killed while writing an export, a report or an image leaves its
    // temporary file beside the owner's file; the next save there removes
    // it, and only files of that exact making.
    void next_save_beside_a_target_removes_what_a_kill_left()
    {
        testing::AppDir dir;
        const QString folder = dir.path() + "/Documents";
        QVERIFY(QDir().mkpath(folder));
        const QStringList left = {"Fennick report.pdf.1a2b3c4d5e6f7a8b.tmp", "Fennick report.pdf.0.tmp"};
        const QStringList kept = {"Fennick report.pdf.old.tmp", "other.pdf.1a2b.tmp", "notes.tmp",
                                  "Fennick report.pdf.1A2B.tmp"};
        for (const QString& name : left + kept) {
            QFile f(folder + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        _atomic_write_bytes(folder + "/Fennick report.pdf", "%PDF-1.4");
        QStringList expected = kept;
        expected << "Fennick report.pdf";
        expected.sort();
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
    }

    // A change of several files whose renames failed after its journal took
    // effect comes before every later save: while it can't be finished,
    // every save is refused with the folder left as it is and no second
    // journal written; once it can, the next save finishes it first, and a
    // save of a file it replaced is refused rather than made over it.
    void pending_change_comes_before_every_save()
    {
        testing::AppDir dir;
        const QByteArray readings = "date,time,value,unit,context,note,curve\r\n"
                                    "2024-03-01,08:00,6.5,mmol/L,Random,,\r\n";
        const QByteArray staged_weights = "date,weight_kg\r\n2024-03-01,21.4\r\n";
        const QByteArray journal = "quillaby pending changes 1\n"
                                   "put\tweight_log.csv.1a2b.tmp\tweight_log.csv\n"
                                   "remove\tstuck\n"
                                   "end\n";
        dir.write(READINGS_FILE, readings);
        dir.write(WEIGHT_FILE + ".1a2b.tmp", staged_weights);
        dir.write(JOURNAL_FILE, journal);
        // What the journal must remove can't be: a folder with a file in it.
        QVERIFY(QDir(dir.data_dir()).mkpath("stuck"));
        QVERIFY(QFile(dir.file("stuck/kept.txt")).open(QIODevice::WriteOnly));
        // Each save tries the pending change again (its renames go ahead, as
        // at a start; the removal still fails), then is refused; after the
        // first, the folder stays byte for byte as it is.
        std::optional<QStringList> before;
        std::optional<QByteArray> weights;
        const QList<std::function<void()>> saves = {
            [] { add_reading("2024-03-02", "08:00", 5.5, "mmol/L", "Random"); },
            [] { set_setting("target_low", "4.0"); },
            [] { add_weight("2024-03-02", 21.0, {{"weight_now", "21.0"}}); },
        };
        for (const auto& save : saves) {
            try {
                save();
                QFAIL("a save ran while a change was pending");
            } catch (const StorageError& e) {
                QVERIFY2(e.message().contains("still waiting to be finished"), qPrintable(e.message()));
            }
            if (!before) {
                before = dir.entries();
                weights = dir.read(WEIGHT_FILE);
            }
            QCOMPARE(dir.entries(), *before);
            QCOMPARE(dir.read(WEIGHT_FILE), *weights);
            QCOMPARE(dir.read(READINGS_FILE), readings);
            QCOMPARE(dir.read(JOURNAL_FILE), journal);
        }
        QCOMPARE(load_readings().size(), 1);  // still readable

        // With the obstacle gone, the next save finishes the pending change
        // first and then runs; a save to the file it replaced is refused once.
        QVERIFY(QDir(dir.file("stuck")).removeRecursively());
        add_reading("2024-03-02", "08:00", 5.5, "mmol/L", "Random");
        QVERIFY(!dir.exists(JOURNAL_FILE));
        QCOMPARE(dir.read(WEIGHT_FILE), staged_weights);
        QCOMPARE(load_readings().size(), 2);

        dir.write(WEIGHT_FILE + ".3c4d.tmp", "date,weight_kg\r\n2024-03-05,21.9\r\n");
        dir.write(JOURNAL_FILE, "quillaby pending changes 1\nput\tweight_log.csv.3c4d.tmp\tweight_log.csv\nend\n");
        try {
            add_weight("2024-03-06", 22.0);
            QFAIL("a weigh-in was saved over the pending change");
        } catch (const StorageError& e) {
            QVERIFY2(e.message().contains("has just been finished"), qPrintable(e.message()));
        }
        QCOMPARE(dir.read(WEIGHT_FILE), QByteArray("date,weight_kg\r\n2024-03-05,21.9\r\n"));
        add_weight("2024-03-06", 22.0);
        QCOMPARE(load_weights().size(), 2);
    }

    // A weigh-in that also sets the profile's weight: both or neither.
    void weigh_in_and_profile_are_saved_together()
    {
        testing::AppDir dir;
        const QByteArray weights = "date,weight_kg\r\n2024-03-01,21.63\r\n";
        dir.write(WEIGHT_FILE, weights);
        const QByteArray unreadable = "name,Fenn\xff\r\n";
        dir.write(PROFILE_FILE, unreadable);
        QVERIFY_THROWS_EXCEPTION(StorageError,
                                 add_weight("2024-03-05", 21.25, {{"weight_now", "21.2"}}));
        QCOMPARE(dir.read(WEIGHT_FILE), weights);
        QCOMPARE(dir.read(PROFILE_FILE), unreadable);

        dir.write(PROFILE_FILE, "name,Fennick\r\nweight_now,21.6\r\n");
        add_weight("2024-03-05", 21.25, {{"weight_now", "21.2"}});
        // Rows already stored are written as they were read.
        QCOMPARE(dir.read(WEIGHT_FILE),
                 QByteArray("date,weight_kg\r\n2024-03-01,21.63\r\n2024-03-05,21.2\r\n"));
        QCOMPARE(dir.read(PROFILE_FILE), QByteArray("name,Fennick\r\nweight_now,21.2\r\n"));
        QCOMPARE(dir.entries(), (QStringList{PROFILE_FILE, WEIGHT_FILE}));
    }

    // The meal and its targets: both or neither.
    void diet_and_targets_are_saved_together()
    {
        testing::AppDir dir;
        save_diet(500, 2, {{"Kibble", 100.0, 350.0, 8.0, std::nullopt}}, QDate(2024, 3, 1));
        const QByteArray diet = dir.read(DIET_FILE);
        const QByteArray settings = "glucose_unit;mmol/L\r\n";   // a rewrite would lose it
        dir.write(SETTINGS_FILE, settings);
        QVERIFY_THROWS_EXCEPTION(StorageError, save_diet(700, 3, {{"Chicken", 90.0, 150.0,
                                                                   std::nullopt, 70.0}}));
        QCOMPARE(dir.read(DIET_FILE), diet);
        QCOMPARE(dir.read(SETTINGS_FILE), settings);
        QCOMPARE(dir.entries(), (QStringList{SETTINGS_FILE, DIET_FILE}));
    }

    // A rewrite keeps the file's permissions, and a data file that is a link
    // stays a link while the file it points to gets the new contents.
    void rewrite_keeps_permissions_and_links()
    {
        testing::AppDir dir;
        set_setting("glucose_unit", "mmol/L");
        const auto mode = [&] {
            struct stat st {};
            return ::stat(QFile::encodeName(dir.file(SETTINGS_FILE)).constData(), &st) == 0
                       ? int(st.st_mode & 07777)
                       : -1;
        };
        QVERIFY(QFile::setPermissions(dir.file(SETTINGS_FILE),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(mode(), 0600);
        set_setting("target_low", "4.0");
        QCOMPARE(mode(), 0600);

        const QString elsewhere = dir.path() + "/elsewhere";
        QVERIFY(QDir().mkpath(elsewhere));
        QFile(elsewhere + "/weights.csv").remove();
        {
            QFile f(elsewhere + "/weights.csv");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("date,weight_kg\r\n2024-03-01,21.5\r\n");
        }
        QVERIFY(QFile::link("../elsewhere/weights.csv", dir.file(WEIGHT_FILE)));
        add_weight("2024-03-02", 21.4);
        QVERIFY(QFileInfo(dir.file(WEIGHT_FILE)).isSymLink());
        QFile f(elsewhere + "/weights.csv");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("date,weight_kg\r\n2024-03-01,21.5\r\n2024-03-02,21.4\r\n"));
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files), QStringList{"weights.csv"});
    }

    void weights_are_read_by_position()
    {
        testing::AppDir dir;
        dir.write(WEIGHT_FILE, "date,weight_kg\r\n2024-03-01,21.63\r\n2024-03-02,heavy\r\nshort\r\n");
        const auto w = load_weights();
        QCOMPARE(w.size(), 1);
        QCOMPARE(w[0].first, QString("2024-03-01"));
        QCOMPARE(w[0].second, 21.63);

        dir.write(WEIGHT_FILE, "date,weight_kg\r\n2024-03-01,21.63\r\n");
        add_weight("2024-03-05", 21.25);
        QCOMPARE(dir.read(WEIGHT_FILE),
                 QByteArray("date,weight_kg\r\n2024-03-01,21.63\r\n2024-03-05,21.2\r\n"));

        // Without a header line the first weigh-in is taken for one.
        dir.write(WEIGHT_FILE, "2024-03-01,20.0\r\n2024-03-02,20.5\r\n");
        QCOMPARE(load_weights().size(), 1);
        clear_weights();
        QVERIFY(!dir.exists(WEIGHT_FILE));
        clear_weights();  // nothing to delete is fine
    }

    void observations()
    {
        testing::AppDir dir;
        dir.write(OBS_FILE, "date,eating,drinking,weeing,energy,notes\r\n"
                            "2024-03-02,Normal,,,,first\r\n"
                            "2024-03-05,Worse,,,,\r\n"
                            ",Normal,,,,undated\r\n"
                            "2024-03-02,A bit off,,,,second\r\n");
        const QList<Record> all = load_observations();
        QCOMPARE(all.size(), 4);
        QCOMPARE(all[0].value("date"), QString("2024-03-05"));
        QCOMPARE(all[1].value("notes"), QString("first"));
        QCOMPARE(all[2].value("notes"), QString("second"));
        QCOMPARE(all[3].value("notes"), QString("undated"));
        // The newest few are the first of those, whole records.
        for (const qsizetype n : {qsizetype(-1), qsizetype(0), qsizetype(3), qsizetype(9)})
            QCOMPARE(newest_observations(n), all.mid(0, std::max<qsizetype>(n, 0)));

        QCOMPARE(load_observation("2024-03-02")->value("notes"), QString("second"));
        QVERIFY(!load_observation("2024-03-09"));

        save_observation("2024-03-02", Record{{"eating", "Normal"}, {"drinking", "Normal"},
                                              {"weeing", "Normal"}, {"energy", "Worse"},
                                              {"notes", "a, b"}});
        QCOMPARE(dir.read(OBS_FILE), QByteArray("date,eating,drinking,weeing,energy,notes\r\n"
                                                "2024-03-05,Worse,,,,\r\n"
                                                ",Normal,,,,undated\r\n"
                                                "2024-03-02,Normal,Normal,Normal,Worse,\"a, b\"\r\n"));
    }

    // Today's record is found by the bytes a row begins with; whatever the
    // layout, it is the last row whose date field is exactly that date.
    void load_observation_finds_the_last_row_of_the_day_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("notes");  // of the row found; "-" for none
        const QByteArray header = "date,eating,drinking,weeing,energy,notes\r\n";
        QTest::newRow("last of the day wins")
            << header + "2025-03-07,Normal,,,,one\r\n2025-03-08,Normal,,,,other\r\n2025-03-07,Worse,,,,two\r\n"
            << "two";
        QTest::newRow("longer or shorter date texts are other days")
            << header + "2025-03-070,,,,,longer\r\n2025-03-0,,,,,shorter\r\n2025-03-07 ,,,,,blank\r\n"
            << "-";
        QTest::newRow("quoted date") << header + "\"2025-03-07\",Normal,,,,quoted\r\n" << "quoted";
        QTest::newRow("quoted date with text after the quote")
            << header + "\"2025-03\"-07,Normal,,,,joined\r\n" << "joined";
        QTest::newRow("a note that spans lines is no row")
            << header + "2025-03-06,Normal,,,,\"x\r\n2025-03-07,Worse,,,,inside\"\r\n" << "-";
        QTest::newRow("a quote inside a note, then the day")
            << header + "2025-03-06,Normal,,,,5\" tall\r\n2025-03-07,Normal,,,,after\r\n" << "after";
        QTest::newRow("date in another column")
            << QByteArray("eating,date,notes\r\nNormal,2025-03-07,moved\r\n2025-03-07,Normal,wrong\r\n")
            << "moved";
        QTest::newRow("two date columns, the last counts")
            << QByteArray("date,notes,date\r\n2025-03-07,first column,x\r\nx,last column,2025-03-07\r\n")
            << "last column";
        QTest::newRow("a short row lacks the later date column")
            << QByteArray("notes,date\r\n2025-03-07\r\n") << "-";
        QTest::newRow("blank lines, CR and LF line ends, no final line end")
            << "\r\n\n" + QByteArray(header).replace("\r\n", "\r") + "\n2025-03-07,Normal,,,,end" << "end";
        QTest::newRow("header only") << header << "-";
        QTest::newRow("empty file") << QByteArray() << "-";
    }
    void load_observation_finds_the_last_row_of_the_day()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, notes);
        testing::AppDir dir;
        dir.write(OBS_FILE, file);
        const std::optional<Record> found = load_observation("2025-03-07");
        QCOMPARE(found ? found->value("notes") : QString("-"), notes);
        // The whole record, as the file's rows read back.
        std::optional<Record> expected;
        for (const Record& row : _load_rows(OBS_FILE))
            if (row.find("date") == QString("2025-03-07"))
                expected = row;
        QCOMPARE(found, expected);
    }

    // The Home card's weigh-in is read from the bytes of the file, decoding
    // only rows that could be newer than the newest so far; it is the one the
    // list of weigh-ins gives.
    void newest_weight_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("date");  // empty: none
        QTest::addColumn<double>("kg");
        const QByteArray header = "date,weight_kg\r\n";
        QTest::newRow("newest whatever the order")
            << header + "2025-03-05,20.0\r\n2025-03-09,21.0\r\n2025-03-07,22.0\r\n" << "2025-03-09" << 21.0;
        QTest::newRow("first of the newest day")
            << header + "2025-03-09,21.4\r\n2025-03-01,9\r\n2025-03-09,21.6\r\n" << "2025-03-09" << 21.4;
        QTest::newRow("first readable weight of the newest day")
            << header + "2025-03-08,1\r\n2025-03-09,x\r\n2025-03-09,21.6\r\n2025-03-09,21.8\r\n"
            << "2025-03-09" << 21.6;
        QTest::newRow("newer but not ISO dates, or no such day")
            << header + "2025-03-05,20.0\r\n2025-3-09,1\r\n2025-03-09 ,2\r\n2025-02-30,3\r\n2025-13-01,4\r\n"
                        "9999-99-99,5\r\n\xC3\xA4,6\r\n"
            << "2025-03-05" << 20.0;
        QTest::newRow("newer but no weight")
            << header + "2025-03-05,20.0\r\n2025-03-09,21,5\r\n2025-03-10,\r\n2025-03-11\r\n2025-03-12,x\r\n"
            << "2025-03-09" << 21.0;
        QTest::newRow("a weight with blanks and a plus")
            << header + "2025-03-05,20.0\r\n2025-03-09, +21.5 \r\n" << "2025-03-09" << 21.5;
        QTest::newRow("quoted fields")
            << header + "2025-03-05,20.0\r\n\"2025-03-09\",\"21.5\"\r\n\"2025-03-10,\",7\r\n"
            << "2025-03-09" << 21.5;
        QTest::newRow("a line inside quotes is no row")
            << header + "2025-03-05,20.0,\"x\r\n2025-03-09,99\"\r\n" << "2025-03-05" << 20.0;
        QTest::newRow("a blank line first: the header is a row")
            << QByteArray("\r\n2025-03-09,21.0\r\n2025-03-05,20.0\r\n") << "2025-03-09" << 21.0;
        QTest::newRow("the first line is never a weigh-in")
            << QByteArray("2025-03-09,21.0\r\n2025-03-05,20.0\n") << "2025-03-05" << 20.0;
        QTest::newRow("CR line ends, no final line end")
            << QByteArray("date,weight_kg\r2025-03-05,20.0\r2025-03-06,20.5") << "2025-03-06" << 20.5;
        QTest::newRow("header only") << header << "" << 0.0;
        QTest::newRow("empty file") << QByteArray() << "" << 0.0;
    }
    void newest_weight()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, date);
        QFETCH(double, kg);
        testing::AppDir dir;
        dir.write(WEIGHT_FILE, file);
        const auto newest = storage::newest_weight();
        QCOMPARE(newest.has_value(), !date.isEmpty());
        if (newest) {
            QCOMPARE(newest->first, QDate::fromString(date, Qt::ISODate));
            QCOMPARE(newest->second, kg);
        }
        // The newest of the weigh-ins as listed, by the same rule.
        std::optional<QPair<QDate, double>> listed;
        for (const auto& [text, weight] : load_weights()) {
            const std::optional<QDate> d = dates::parse_iso(text);
            if (d && (!listed || *d > listed->first))
                listed = QPair<QDate, double>(*d, weight);
        }
        QCOMPARE(newest, listed);
    }

    // A weight read from the file's bytes is the number its text gives.
    void numbers_read_from_bytes_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<double>("value");  // -1: none
        QTest::newRow("plain") << QByteArray("21.5") << 21.5;
        QTest::newRow("blanks, tab and a plus") << QByteArray(" \t+21.5\r ") << 21.5;
        QTest::newRow("no-break spaces around") << QByteArray("\xC2\xA0" "21.5\xC2\xA0") << 21.5;
        QTest::newRow("a letter after") << QByteArray("21.5\xC3\xA9") << -1.0;
        QTest::newRow("decimal comma") << QByteArray("21,5") << -1.0;
        QTest::newRow("blank inside") << QByteArray("21 .5") << -1.0;
        QTest::newRow("empty") << QByteArray() << -1.0;
        QTest::newRow("only blanks") << QByteArray(" \t ") << -1.0;
        QTest::newRow("too large") << QByteArray("1e999") << -1.0;
        QTest::newRow("not a number") << QByteArray("nan") << -1.0;
        QTest::newRow("exponent") << QByteArray("2.15e1") << 21.5;
        QTest::newRow("zero-width no-break space first") << QByteArray("\xEF\xBB\xBF" "21.5") << -1.0;
    }
    void numbers_read_from_bytes()
    {
        QFETCH(QByteArray, utf8);
        QFETCH(double, value);
        const std::optional<double> read = num::parse_utf8(utf8);
        QCOMPARE(read.value_or(-1.0), value);
        // The text as the file's reader decodes it, keeping a U+FEFF at the start.
        QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        QCOMPARE(read, num::parse(decode(utf8)));
    }

    void readings()
    {
        testing::AppDir dir;
        add_reading("2025-03-07", "07:30", 6.25, "mmol/L", "Random", "", "");
        add_reading("2025-03-07", "07:30", 6.25, "mmol/L", "Random");
        add_reading("2025-03-07", "09:30", 112, "mg/dL", "Curve", "after walk", "2025-03-07");
        QCOMPARE(dir.read(READINGS_FILE),
                 QByteArray("date,time,value,unit,context,note,curve\r\n"
                            "2025-03-07,07:30,6.2,mmol/L,Random,,\r\n"
                            "2025-03-07,07:30,6.2,mmol/L,Random,,\r\n"
                            "2025-03-07,09:30,112.0,mg/dL,Curve,after walk,2025-03-07\r\n"));
        QCOMPARE(spot_readings().size(), 2);
        QCOMPARE(curve_readings("2025-03-07").size(), 1);
        delete_reading(spot_readings().first());
        QCOMPARE(spot_readings().size(), 1);  // exactly one of two identical readings
        delete_reading(Record{{"date", "2025-03-07"}, {"time", "09:30"}, {"value", "112.0"}});
        QCOMPARE(curve_readings("2025-03-07").size(), 1);  // the curve field must match too

        // A file without the curve column: every row is a spot check.
        dir.write(READINGS_FILE, "date,time,value,unit\r\n2025-01-01,08:00,5.0,mmol/L\r\n");
        QCOMPARE(spot_readings().size(), 1);
        QVERIFY(curve_readings("").isEmpty());  // an absent field is not an empty one
    }

    // The readers that keep a few rows of the readings file, on a file with
    // quoted fields, a line break inside quotes, short, long and blank rows.
    void readers_keep_only_their_rows()
    {
        testing::AppDir dir;
        dir.write(READINGS_FILE, "date,time,value,unit,context,note,curve\r\n"
                                 "2025-03-07,08:00,6.0,mmol/L,Random,\"said \"\"hi\"\"\",\r\n"
                                 "2025-03-07,09:00,7.0,mmol/L,Curve,\"two\r\nlines\",2025-03-07\r\n"
                                 "\r\n"
                                 "2025-03-08,07:00,5.0,mmol/L,Random\r\n"
                                 "2025-03-07,10:00,8.0,mmol/L,Curve,,\"2025-03-07\"\r\n"
                                 "2025-03-06,12:00,4.0,mmol/L,Curve,,2025-03-06,extra\r\n"
                                 "2025-03-08,07:00,5.5,mmol/L,Random,same moment,\r\n"
                                 "2025-03-09,06:00,9.0,mmol/L,Random,,\r\n");
        auto values = [](const QList<Record>& rows) {
            QStringList out;
            for (const Record& r : rows)
                out << r.value("value");
            return out;
        };
        const QList<Record> curve = curve_readings("2025-03-07");
        QCOMPARE(values(curve), (QStringList{"7.0", "8.0"}));
        QCOMPARE(curve[0].value("note"), QString("two\r\nlines"));
        QCOMPARE(curve_readings("2025-03-06").first().size(), 7);  // the extra field is left behind
        QCOMPARE(curve_dates(), (QStringList{"2025-03-07", "2025-03-06"}));

        const QList<Record> spots = spot_readings();
        QCOMPARE(values(spots), (QStringList{"6.0", "5.0", "5.5", "9.0"}));
        QCOMPARE(spots[0].value("note"), QString("said \"hi\""));
        QVERIFY(!spots[1].contains("curve"));  // a short row is a spot check

        // Newest first; the two of the same moment in stored order.
        const ReadingsShown three = readings_shown("2025-03-07", 3);
        QCOMPARE(values(three.spots), (QStringList{"9.0", "5.0", "5.5"}));
        QCOMPARE(values(three.curve), values(curve));
        QCOMPARE(values(readings_shown("2025-03-06", 10).spots), (QStringList{"9.0", "5.0", "5.5", "6.0"}));
        const ReadingsShown none = readings_shown("", 0);
        QVERIFY(none.curve.isEmpty() && none.spots.isEmpty());
        QCOMPARE(readings_shown("2025-03-05", -1).spots.size(), 0);
        for (const Record& r : three.spots + three.curve)  // whole rows, as load_readings gives them
            QVERIFY(load_readings().contains(r));
    }

    // Rows read from a large file share blocks of text: every row still reads
    // back as its own, across block ends and for a row longer than a block,
    // alone after the rest are gone, and changed without touching another.
    void large_file_rows_are_each_their_own()
    {
        testing::AppDir dir;
        QString text = "date,time,value,unit,context,note,curve\r\n";
        const int rows = 3000;
        for (int i = 0; i < rows; ++i)
            text += QStringLiteral("2025-03-%1,%2:00,%3.5,mmol/L,Random,%4,\r\n")
                        .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                        .arg(i % 24, 2, 10, QLatin1Char('0'))
                        .arg(i)
                        .arg(i == 1500 ? QString(40000, QChar(u'é')) : QStringLiteral("n%1").arg(i));
        dir.write(READINGS_FILE, text.toUtf8());
        const QList<QStringList> parsed = storage::csv_parse(text);

        Record kept;
        {
            QList<Record> all = load_readings();
            QCOMPARE(all.size(), rows);
            for (int i = 0; i < rows; ++i)
                QCOMPARE(all[i].values(), parsed[i + 1]);
            Record changed = all[1501];
            changed.insert("note", "changed");
            changed.insert("extra", "x");
            QCOMPARE(changed.value("note"), QString("changed"));
            QCOMPARE(changed.value("extra"), QString("x"));
            QCOMPARE(all[1501].value("note"), QString("n1501"));
            QCOMPARE(all[1502].value("note"), QString("n1502"));
            kept = all[2999];
        }
        QCOMPARE(kept.values(), parsed[3000]);
        QCOMPARE(curve_readings("").size(), rows);  // an empty curve field is present
        QCOMPARE(spot_readings()[1500].value("note").size(), 40000);
    }

    // Rows keep their values as UTF-8 bytes in shared blocks, decoded when
    // asked for: every row reads as the text reader reads the whole file,
    // whatever characters lie at a block's end and however long a value.
    void rows_read_as_the_text_reads_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray header = "date,time,value,unit,context,note,curve\r\n";
        // A row whose values other than the note take 30 bytes.
        const auto row = [](int i, const QByteArray& note) {
            return "2025-03-" + QByteArray::number(10 + i % 18) + ",08:00," + QByteArray::number(i % 10)
                   + ".0,mmol/L,Random," + note + ",\r\n";
        };
        QTest::newRow("quotes, line breaks, CR LF and LF")
            << header + "2025-03-07,08:00,6.0,mmol/L,Random,\"said \"\"hi\"\", twice\",\r\n"
                        "2025-03-07,09:00,7.0,mmol/L,Curve,\"two\r\nlines\nand \u00e9\",2025-03-07\n"
                        "\r\n2025-03-07,10:00,8.0,mmol/L,Curve,,\"2025-03-07\"\r\n";
        QTest::newRow("a byte-order mark first") << "\xEF\xBB\xBF" + header + row(1, "x");
        QTest::newRow("U+FEFF starting a value, alone and inside one")
            << header + row(1, "\xEF\xBB\xBF" "x") + row(2, "\xEF\xBB\xBF") + row(3, "a\xEF\xBB\xBF" "b")
                   + row(4, " \xEF\xBB\xBF");
        QTest::newRow("absent and empty fields")
            << header + "2025-03-01,08:00\r\n2025-03-01,08:00,,,,,\r\n2025-03-01,08:00,1,mmol/L,Random,,,extra\r\n"
                        "2025-03-01\r\n";
        // Characters of two, three and four bytes (the last two UTF-16 units)
        // at every place in a row, over many blocks of rows.
        for (const QByteArray& ch : {QByteArray("\xC3\xA9"), QByteArray("\xE2\x82\xAC"), QByteArray("\xF0\x9F\x90\xB6")}) {
            QByteArray file = header;
            for (int i = 0; i < 4000; ++i)
                file += row(i, "n" + ch.repeated(i % 23) + QByteArray(i % 3, 'x'));
            QTest::newRow(qPrintable(QStringLiteral("%1-byte characters at block ends").arg(ch.size())))
                << file;
        }
        // A row alone in its block: its values' bytes take all of a block
        // whose bounds take two bytes each, and one byte more.
        QTest::newRow("a block of 65,535 bytes")
            << header + row(1, "a") + row(2, QByteArray(65535 - 30, 'x')) + row(3, "b");
        QTest::newRow("a block of 65,536 bytes")
            << header + row(1, "a") + row(2, QByteArray(65536 - 30, 'x')) + row(3, "b");
        QTest::newRow("a value over 64 KiB of fewer characters")
            << header + row(1, "a") + row(2, QByteArray("\xE2\x82\xAC").repeated(30000)) + row(3, "b");
        // The file is read a few megabytes at a time, each piece cut where a
        // record ends.
        QTest::newRow("a record longer than two pieces of the file")
            << header + row(1, "a") + row(2, "\"" + QByteArray("l\xC3\xA9, \"\"q\"\"\r\n").repeated(900000) + "\"")
                   + row(3, "b");
        QByteArray filled = header;
        for (int i = 0; filled.size() < 32000; ++i)
            filled += row(i, "\xC3\xA9");
        QTest::newRow("a long value after a nearly full block")
            << filled + row(7, QByteArray("\xC3\xA9").repeated(20000)) + row(8, "after");
    }
    void rows_read_as_the_text_reads()
    {
        QFETCH(QByteArray, file);
        testing::AppDir dir;
        dir.write(READINGS_FILE, file);
        QStringList header;
        QList<QStringList> rows;
        for (const QStringList& r : storage::csv_parse(QString::fromUtf8(file))) {  // the text reader
            if (r.isEmpty())
                continue;
            if (header.isEmpty())
                header = r;
            else
                rows << r.mid(0, header.size());
        }
        const QList<Record> loaded = load_readings();
        QCOMPARE(loaded.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const Record& r = loaded.at(i);
            QCOMPARE(r.values(), rows.at(i));
            for (qsizetype c = 0; c < header.size(); ++c) {
                const std::optional<QString> text =
                    c < rows.at(i).size() ? std::optional<QString>(rows.at(i).at(c)) : std::nullopt;
                QCOMPARE(r.find(header.at(c)), text);
                QCOMPARE(r.value(header.at(c), "absent"), text.value_or("absent"));
            }
            QVERIFY(r == Record(header, rows.at(i)));  // a record made of the same texts
        }
    }

    // The text of a value's bytes, decoded in full or in part.
    void field_texts_read_from_bytes_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("plain") << QByteArray("Sam");
        QTest::newRow("blanks and a tab around") << QByteArray(" \tSam\r ");
        QTest::newRow("no-break spaces around") << QByteArray("\xC2\xA0Sam\xC2\xA0");
        QTest::newRow("an ideographic space after") << QByteArray("Sam \xE3\x80\x80");
        QTest::newRow("a blank and a no-break space first") << QByteArray(" \xC2\xA0Sam");
        QTest::newRow("other characters inside") << QByteArray("J\xC3\xB6rg \xF0\x9F\x90\xB6 M");
        QTest::newRow("U+FEFF first") << QByteArray("\xEF\xBB\xBF" "Sam");
        QTest::newRow("a blank, then U+FEFF") << QByteArray(" \xEF\xBB\xBF" "Sam");
        QTest::newRow("only blanks") << QByteArray(" \t ");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("none") << QByteArray();
        QTest::newRow("longer than a short field") << QByteArray("x").repeated(33);
        QTest::newRow("a time") << QByteArray("07:30");
        QTest::newRow("a time in another form") << QByteArray("7:30");
        QTest::newRow("a time past the day") << QByteArray("24:00");
        QTest::newRow("a time with blanks") << QByteArray(" 07:30");
        QTest::newRow("a time of wide digits") << QByteArray("\xEF\xBC\x90\xEF\xBC\x97:30");
        QTest::newRow("five bytes, not a time") << QByteArray("07\xC3\xA9" "0");
    }
    void field_texts_read_from_bytes()
    {
        QFETCH(QByteArray, utf8);
        QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        const QString text = utf8.isNull() ? QString() : decode(utf8);
        QCOMPARE(utf8_field_text(utf8), text);
        QCOMPARE(utf8_field_text(utf8).isNull(), utf8.isNull());
        QCOMPARE(trimmed_field_text(utf8), text.trimmed());
        QCOMPARE(with_field_text(utf8, [](QStringView v) { return v.toString(); }), text);
        QCOMPARE(times::time_of_day_utf8(utf8), times::time_of_day(text));
    }

    // A reading added to a file kept in the program's own layout is written
    // after the file's text as it was; any other file is rewritten in that
    // layout, or refused and left as it is when its rows can't be read
    // safely. Saved, it reads back as the old rows and then the new one.
    void add_reading_keeps_every_row_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("outcome");
        const QByteArray header = "date,time,value,unit,context,note,curve\r\n";
        QTest::newRow("own layout") << header + "2025-03-07,08:00,6.0,mmol/L,Random,,\r\n" << "in place";
        QTest::newRow("no final line end") << header + "2025-03-07,08:00,6.0,mmol/L,Random,," << "rewritten";
        QTest::newRow("quotes closed, a quote inside a field")
            << header + "2025-03-07,08:00,6.0,mmol/L,Random,\"a, \"\"b\"\"\r\nc\",\r\n"
                        "2025-03-07,09:00,6.1,mmol/L,Random,5\" tall,\r\n"
            << "in place";
        QTest::newRow("short row and blank line kept as they are")
            << header + "2025-03-07,08:00\r\n\r\n2025-03-07,09:00,6.1,mmol/L,Random,,\r\n" << "in place";
        QTest::newRow("other scripts kept byte for byte")
            << header + "2025-03-07,08:00,6.0,mmol/L,Random,\"Bär ate ½ · “ok”\",\r\n" << "in place";
        QTest::newRow("header only") << header << "in place";
        QTest::newRow("ends inside quotes")
            << header + "2025-03-07,08:00,6.0,mmol/L,Random,\"unfinished\r\n" << "rewritten";
        QTest::newRow("doubled quote at the end")
            << header + "2025-03-07,08:00,6.0,mmol/L,Random,\"x\"\"" << "rewritten";
        QTest::newRow("other column order")
            << QByteArray("time,date,value,unit,context,note,curve\r\n08:00,2025-03-07,6.0,mmol/L,,,\r\n")
            << "rewritten";
        QTest::newRow("line feeds only")
            << QByteArray("date,time,value,unit,context,note,curve\n2025-03-07,08:00,6.0,mmol/L,Random,,\n")
            << "rewritten";
        QTest::newRow("blank line first") << "\r\n" + header + "2025-03-07,08:00,6.0,mmol/L,Random,,\r\n" << "rewritten";
        QTest::newRow("a row longer than the header")
            << header + "2025-03-07,08:00,6,2,mmol/L,Random,,\r\n" << "refused";
        QTest::newRow("a column missing") << QByteArray("date,time,value\r\n2025-03-07,08:00,6.0\r\n") << "refused";
    }
    void add_reading_keeps_every_row()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, outcome);
        testing::AppDir dir;
        dir.write(READINGS_FILE, before);
        const QList<Record> old_rows = load_readings();
        const quint64 inode = file_stamp(READINGS_FILE).inode;
        bool refused = false;
        try {
            add_reading("2025-03-08", "07:00", 5.25, "mmol/L", "Random", "new, \"one\"");
        } catch (const StorageError& e) {
            refused = true;
            QVERIFY2(e.message().contains("left as it is"), qPrintable(e.message()));
        }
        QCOMPARE(refused, outcome == "refused");
        QStringList left = dir.entries();
        left.removeAll(APPEND_NOTE_FILE);  // the note of the last add, cleared
        QCOMPARE(left, QStringList{READINGS_FILE});  // no temporary file left
        const QByteArray after = dir.read(READINGS_FILE);
        if (refused) {
            QCOMPARE(after, before);
            return;
        }
        // Every field of every old row reads back as it was (a rewrite fills
        // in the fields a row lacked), then the new row.
        const Record added{{"date", "2025-03-08"}, {"time", "07:00"}, {"value", "5.2"},
                           {"unit", "mmol/L"},     {"context", "Random"}, {"note", "new, \"one\""},
                           {"curve", ""}};
        const QList<Record> rows = load_readings();
        QCOMPARE(rows.size(), old_rows.size() + 1);
        for (qsizetype i = 0; i < old_rows.size(); ++i)
            for (const QString& field : old_rows[i].keys())
                QCOMPARE(rows[i].value(field), old_rows[i].value(field));
        QCOMPARE(rows.last(), added);
        const QByteArray record = "2025-03-08,07:00,5.2,mmol/L,Random,\"new, \"\"one\"\"\",\r\n";
        // Added in place, the file is the same file; rewritten, a new one.
        QCOMPARE(file_stamp(READINGS_FILE).inode == inode, outcome == "in place");
        if (outcome == "in place") {
            QCOMPARE(after, before + record);
        } else {
            QVERIFY(after.startsWith("date,time,value,unit,context,note,curve\r\n"));
            QVERIFY(after.endsWith(record));
        }
    }

    // After a kill or a power cut the next start finds the note of an add
    // still armed: it cuts the file back where the add began when all the
    // file holds from there is part of the row (a part only, or zeros where
    // the disk never wrote), and leaves any other end as it is. The note is
    // the program's own, taken as the add made it: after the row was written
    // and before the note was cleared.
    void torn_add_is_cut_back_at_start_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("armed");
        QTest::addColumn<bool>("cut");
        QTest::newRow("row cut short") << "part" << true << true;
        QTest::newRow("row cut before its last digit") << "all but the last field" << true << true;
        QTest::newRow("row's blocks never written") << "zeros" << true << true;
        QTest::newRow("part of the row, then zeros") << "part, zeros" << true << true;
        QTest::newRow("row whole") << "whole" << true << false;
        QTest::newRow("nothing of the row") << "none" << true << false;
        QTest::newRow("no note: a last line without its line end") << "part" << false << false;
        QTest::newRow("the end edited by hand") << "edited" << true << false;
        QTest::newRow("rows added after it") << "longer" << true << false;
        QTest::newRow("file cut shorter") << "shorter" << true << false;
        QTest::newRow("file replaced since") << "replaced" << true << false;
        // A start that couldn't finish it: the next add does, before its own note.
        QTest::newRow("row cut short, found by the next add") << "part, next add" << true << true;
        // A change of that file, made from what it held, is refused and made again.
        QTest::newRow("row cut short, found by a change of the file") << "part, change" << true << true;
    }
    void torn_add_is_cut_back_at_start()
    {
        QFETCH(QString, end);
        QFETCH(bool, armed);
        QFETCH(bool, cut);
        testing::AppDir dir;
        const QByteArray old = "date,time,value,unit,context,note,curve\r\n"
                               "2025-03-07,08:00,6.0,mmol/L,Random,,\r\n";
        dir.write(READINGS_FILE, old);
        // The note as it stands once the row is in the file.
        static QString note_path, file_path;
        static qint64 armed_at = 0;
        static QByteArray taken;
        note_path = dir.file(APPEND_NOTE_FILE);
        file_path = dir.file(READINGS_FILE);
        armed_at = old.size();
        taken.clear();
        _on_write_steps_for_tests([] {
            QFile f(note_path);
            if (taken.isEmpty() && QFileInfo(file_path).size() > armed_at && f.open(QIODevice::ReadOnly))
                taken = f.readAll();
        });
        add_reading("2025-03-08", "07:00", 4.5, "mmol/L", "Random", "");
        _on_write_steps_for_tests(nullptr);
        const QByteArray row = "2025-03-08,07:00,4.5,mmol/L,Random,,\r\n";
        QCOMPARE(dir.read(READINGS_FILE), old + row);
        QVERIFY(!taken.isEmpty());

        QByteArray now;
        if (end.startsWith("part,") || end == "part")
            now = old + row.left(20);
        else if (end == "all but the last field")
            now = old + "2025-03-08,07:00,4";
        else if (end == "zeros")
            now = old + QByteArray(row.size(), '\0');
        else if (end == "part, zeros")
            now = old + row.left(12) + QByteArray(row.size() - 12, '\0');
        else if (end == "whole")
            now = old + row;
        else if (end == "none")
            now = old;
        else if (end == "edited")
            now = old + "2025-03-08,07:00,4.6";
        else if (end == "longer")
            now = old + row + "2025-03-09,07:00,5.0,mmol/L,Random,,\r\n";
        else if (end == "shorter" || end == "replaced")
            now = old.left(old.size() - 2) + row.left(10);
        if (end == "replaced") {
            dir.write("new.csv", now);
            QVERIFY(QFile::remove(dir.file(READINGS_FILE)));
            QVERIFY(QFile::rename(dir.file("new.csv"), dir.file(READINGS_FILE)));
        } else {
            // In place, as a power cut leaves it.
            QFile f(dir.file(READINGS_FILE));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(0));
            QCOMPARE(f.write(now), now.size());
        }
        if (armed)
            dir.write(APPEND_NOTE_FILE, taken);
        if (end == "part, next add") {
            add_water({{"date", "2025-03-08"}, {"ml", "900"}});
        } else if (end == "part, change") {
            const Record first{{"date", "2025-03-07"}, {"time", "08:00"}, {"value", "6.0"},
                               {"unit", "mmol/L"}, {"context", "Random"}, {"note", ""}, {"curve", ""}};
            QVERIFY_THROWS_EXCEPTION(StorageError, delete_reading(first, 0));
            QCOMPARE(dir.read(READINGS_FILE), old);
            delete_reading(first, 0);
            QCOMPARE(load_readings().size(), 0);
            return;
        } else
            QCOMPARE(finish_pending_writes(dir.data_dir()), cut);
        QCOMPARE(dir.read(READINGS_FILE), cut ? old : now);
        // The note is spent either way: a second start changes nothing.
        QVERIFY(!finish_pending_writes(dir.data_dir()));
        QCOMPARE(dir.read(READINGS_FILE), cut ? old : now);
        if (cut) {
            _forget_kept_rows();
            QCOMPARE(load_readings().size(), 1);
        }
    }

    // A weigh-in is added in place unless the profile's current weight
    // changes with it: then both files are written together.
    void weigh_in_added_in_place_unless_the_profile_changes()
    {
        testing::AppDir dir;
        const QByteArray weights = "date,weight_kg\r\n2025-03-07,21.0\r\n";
        const QByteArray profile = "name,Fennick\r\nweight_now,21.0\r\n";
        dir.write(WEIGHT_FILE, weights);
        dir.write(PROFILE_FILE, profile);
        const quint64 inode = file_stamp(WEIGHT_FILE).inode;
        add_weight("2025-03-01", 20.5, QPair<QString, QString>("weight_now", "21.0"));
        QCOMPARE(file_stamp(WEIGHT_FILE).inode, inode);
        QCOMPARE(dir.read(WEIGHT_FILE), weights + "2025-03-01,20.5\r\n");
        QCOMPARE(dir.read(PROFILE_FILE), profile);
        add_weight("2025-03-08", 21.5, QPair<QString, QString>("weight_now", "21.5"));
        QVERIFY(file_stamp(WEIGHT_FILE).inode != inode);
        QCOMPARE(dir.read(WEIGHT_FILE), weights + "2025-03-01,20.5\r\n2025-03-08,21.5\r\n");
        QCOMPARE(load_profile().value("weight_now"), QString("21.5"));
    }

    // Once a row is added in place, the rows kept of the file take it without
    // the file being read again; an edit by hand is still seen.
    void added_row_joins_the_kept_rows()
    {
        testing::AppDir dir;
        dir.write(READINGS_FILE, "date,time,value,unit,context,note,curve\r\n"
                                 "2025-03-07,08:00,6.0,mmol/L,Random,\"a, \"\"b\"\"\r\nc\",\r\n");
        // Written a while ago, so that its rows are kept once read.
        const timespec earlier[2] = {{0, UTIME_OMIT}, {time(nullptr) - 60, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(dir.file(READINGS_FILE)).constData(), earlier, 0), 0);
        QCOMPARE(load_readings().size(), 1);
        const QString note = QStringLiteral("“new”, \"one\"\r\nsecond line");
        add_reading("2025-03-08", "07:00", 4.5, "mmol/L", "Random", note, "2025-03-08");
        add_reading("2025-03-08", "08:00", 5.5, "mmol/L", "Curve", "", "2025-03-08");
        const QByteArray bytes = dir.read(READINGS_FILE);
        // The file changed in place under the same stamp (its size and time
        // put back): kept rows are what a read shows only if none is made.
        {
            const FileStamp before = file_stamp(READINGS_FILE);
            QByteArray changed = bytes;
            changed.replace("4.5", "9.9");
            QFile f(dir.file(READINGS_FILE));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QCOMPARE(f.write(changed), changed.size());
            f.close();
            const timespec times[2] = {{0, UTIME_OMIT},
                                       {time_t(before.modified_ns / 1000000000),
                                        long(before.modified_ns % 1000000000)}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(dir.file(READINGS_FILE)).constData(), times, 0), 0);
            QVERIFY(file_stamp(READINGS_FILE) == before);
        }
        const QList<Record> kept = load_readings();
        QCOMPARE(kept.size(), 3);
        QCOMPARE(kept[1].value("value"), QString("4.5"));
        // What is kept is what a read of the file as added gives.
        dir.write(READINGS_FILE, bytes);
        _forget_kept_rows();
        QCOMPARE(load_readings(), kept);
        QCOMPARE(kept[1].value("note"), note);
        // An edit by hand changes the stamp and is read.
        add_reading("2025-03-08", "09:00", 6.5, "mmol/L", "Curve", "", "2025-03-08");
        dir.write(READINGS_FILE, dir.read(READINGS_FILE) + "2025-03-09,07:00,5.0,mmol/L,Random,,\r\n");
        QCOMPARE(load_readings().size(), 5);
        QCOMPARE(load_readings().last().value("date"), QString("2025-03-09"));
    }

    // The append check steps from quote to quote and counts each line's
    // commas between them. It must decide as a plain byte-by-byte reading of
    // the same rules does, wherever a comma, a line end or a quote falls.
    void rows_fit_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("fits");
        QTest::newRow("empty") << QByteArray() << 1 << true;
        QTest::newRow("extra comma as the 8th byte") << QByteArray("abcdefg,\r\n") << 1 << false;
        QTest::newRow("extra comma as the 9th byte") << QByteArray("abcdefgh,") << 1 << false;
        QTest::newRow("extra comma as the 16th byte") << QByteArray("abcdefghijklmno,\r\n") << 1 << false;
        QTest::newRow("extra comma as the 17th byte") << QByteArray("abcdefghijklmnop,") << 1 << false;
        QTest::newRow("quote as the 16th byte opens a field")
            << QByteArray("abcdefghijklmn,\"x,y\"\r\n") << 2 << true;
        QTest::newRow("line end inside a block resets the count")
            << QByteArray("a,b\r\nc,d\r\ne,f\r\ng,h") << 2 << true;
        QTest::newRow("third field after a line end in the block")
            << QByteArray("a,b\r\nc,d,e\r\n") << 2 << false;
        QTest::newRow("quoted comma straddling blocks")
            << QByteArray("abcdef,\"g,h,i,j\",k") << 3 << true;
        QTest::newRow("quote as the 8th byte opens a field") << QByteArray("abcdef,\"x,y\"") << 2 << true;
        QTest::newRow("quote mid-field is ordinary")
            << QByteArray("abcdefg\"h,i,j\r\n") << 2 << false;
        QTest::newRow("line end just before a quote") << QByteArray("abcdef\n\"a,b,c\"") << 1 << true;
        QTest::newRow("quote left open across blocks") << QByteArray("a,\"bcdefghijklmnop\r\n") << 2 << false;
        QTest::newRow("doubled quotes then commas")
            << QByteArray("\"a\"\"b\"\"c\",d,e,f,g,h,i,j") << 9 << true;
        QTest::newRow("many-byte characters around a comma")
            << QByteArray("B\xC3\xA4r\xC2\xBD\xE2\x80\x9C,\xE2\x80\x9D\r\n") << 2 << true;
        QTest::newRow("many-byte characters, one value too many")
            << QByteArray("\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4,\xC3\xA4,\xC3\xA4") << 2 << false;
    }
    void rows_fit()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, width);
        QFETCH(bool, fits);
        QCOMPARE(_rows_fit(text, width), fits);
    }

    void rows_fit_matches_a_byte_by_byte_reading()
    {
        // The rules one byte at a time: a quote where a field starts runs to
        // the next quote that is not doubled; a comma adds a field; CR or LF
        // starts a new line.
        const auto plain = [](const QByteArray& text, qsizetype width) {
            qsizetype fields = 1;
            bool field_start = true;
            for (qsizetype i = 0; i < text.size(); ++i) {
                const char c = text[i];
                if (c == '"' && field_start) {
                    for (++i;; ++i) {
                        if (i >= text.size())
                            return false;
                        if (text[i] == '"') {
                            if (i + 1 < text.size() && text[i + 1] == '"') {
                                ++i;
                                continue;
                            }
                            break;
                        }
                    }
                    field_start = false;
                    continue;
                }
                field_start = c == ',' || c == '\r' || c == '\n';
                if (c == ',' && ++fields > width)
                    return false;
                if (c == '\r' || c == '\n')
                    fields = 1;
            }
            return true;
        };
        const char alphabet[] = {'a', 'b', ',', ',', '"', '\r', '\n', '\xC3', '\xA4'};
        QRandomGenerator random(13);
        int fitting = 0;
        for (int round = 0; round < 20000; ++round) {
            QByteArray text;
            const int length = random.bounded(80);
            for (int i = 0; i < length; ++i)
                text += alphabet[random.bounded(int(sizeof alphabet))];
            const int width = 1 + random.bounded(5);
            const bool expected = plain(text, width);
            fitting += expected;
            const QString where =
                QStringLiteral("width %1, text %2").arg(width).arg(QString::fromLatin1(text.toHex()));
            QVERIFY2(_rows_fit(text, width) == expected, qPrintable(where));
        }
        QVERIFY(fitting > 2000 && fitting < 18000);  // both answers well represented
    }

    void delete_on_missing_file_writes_header()
    {
        testing::AppDir dir;
        delete_exercise(Record{{"curve", "x"}, {"start", "a"}, {"end", "b"}});
        QCOMPARE(dir.read(EXERCISE_FILE), QByteArray("curve,start,end\r\n"));
    }

    void diet()
    {
        testing::AppDir dir;
        save_diet(850.4, 2.0,
                  {DietComponent{"Kibble", 12.5, 43.75, 12.0, 8.0},
                   DietComponent{"Topper", 13.5, 2.5, std::nullopt, 95.0},
                   DietComponent{}},
                  QDate(2025, 3, 5));
        QCOMPARE(dir.read(DIET_FILE), QByteArray("name,grams,kcal,fat,moist\r\n"
                                                 "Kibble,12,44,12.0,8.0\r\n"
                                                 "Topper,14,2,,95.0\r\n"
                                                 ",0,0,,\r\n"));
        const SavedDiet d = load_diet();
        QCOMPARE(d.daily_target, QString("850"));
        QCOMPARE(d.meals_per_day, QString("2"));
        QCOMPARE(d.saved_date, QString("2025-03-05"));
        QCOMPARE(d.components.size(), 3);
        save_diet(600, 3.9, {DietComponent{"A", 1, 1, 3.725, {}}}, QDate(2025, 3, 6));
        QCOMPARE(load_diet().meals_per_day, QString("3"));
        QCOMPARE(load_diet().components.first().value("fat"), QString("3.725"));
    }

    void user_foods()
    {
        testing::AppDir dir;
        save_user_food("chicken", "Fresh", 1.65, 3.6, 65.0);
        save_user_food("  Chicken ", "Dry", 3.0, {}, {});  // same name: nothing stored
        save_user_food("Tripe", "Wet", 0.9, std::nullopt, 80.0);
        QCOMPARE(dir.read(USER_FOODS_FILE), QByteArray("name,type,cals_per_g,fat,moist\r\n"
                                                       "chicken,Fresh,1.650,3.6,65.0\r\n"
                                                       "Tripe,Wet,0.900,,80.0\r\n"));
        const QList<FoodEntry> foods = load_user_foods();
        QCOMPARE(foods.size(), 2);
        QCOMPARE(foods[1].fat, std::nullopt);
        QCOMPARE(foods[1].moist, std::optional<double>(80.0));
        QCOMPARE(foods[1].source, QString("Your own entry"));
        delete_user_food("CHICKEN");
        QCOMPARE(load_user_foods().size(), 1);

        // No type column: every food is dry; an unreadable calorie figure is 0.
        dir.write(USER_FOODS_FILE, "name,cals_per_g\r\nOld food,lots\r\n");
        QCOMPARE(load_user_foods().first().type, QString("Dry"));
        QCOMPARE(load_user_foods().first().cals_per_g, std::optional<double>(0.0));
    }

    // A spreadsheet's "CSV UTF-8" starts the file with a byte-order mark.
    void byte_order_mark_is_dropped_on_reading()
    {
        testing::AppDir dir;
        const QByteArray bom = "\xEF\xBB\xBF";
        dir.write(OBS_FILE, bom + "date,eating,drinking,weeing,energy,notes\r\n2024-03-02,Normal,,,,x\r\n");
        QCOMPARE(load_observations().first().value("date"), QString("2024-03-02"));
        // A day's first record is added after the file's bytes as they are;
        // a rewrite writes the file anew without the mark.
        save_observation("2024-03-03", Record{{"eating", "Worse"}});
        QCOMPARE(dir.read(OBS_FILE), bom + "date,eating,drinking,weeing,energy,notes\r\n"
                                           "2024-03-02,Normal,,,,x\r\n"
                                           "2024-03-03,Worse,,,,\r\n");
        save_observation("2024-03-03", Record{{"eating", "Normal"}});
        QCOMPARE(dir.read(OBS_FILE), QByteArray("date,eating,drinking,weeing,energy,notes\r\n"
                                                "2024-03-02,Normal,,,,x\r\n"
                                                "2024-03-03,Normal,,,,\r\n"));

        dir.write(PROFILE_FILE, bom + "name,Fennick\r\ndose,4\r\n");
        QCOMPARE(load_profile().keys().first(), QString("name"));
        QCOMPARE(load_profile().value("name"), QString("Fennick"));

        dir.write(SETTINGS_FILE, bom + "glucose_unit,mg/dL\r\n");
        QCOMPARE(get_setting("glucose_unit"), std::optional<QString>("mg/dL"));

        dir.write(WEIGHT_FILE, bom + "date,weight_kg\r\n2024-03-01,20.0\r\n");
        QCOMPARE(load_weights().size(), 1);
        dir.write(USER_FOODS_FILE, bom + "name,type,cals_per_g,fat,moist\r\nX,Wet,1,2,80\r\n");
        QCOMPARE(load_user_foods().first().name, QString("X"));
    }

    void unreadable_file_is_never_written_over()
    {
        testing::AppDir dir;
        const QByteArray bad = "date,time,value,unit,context,note,curve\r\n2025-03-07,07:30,\xff\xfe,mmol/L,,,\r\n";
        for (const QString& name : known_files())
            dir.write(name, bad);
        auto expect_failure = [&](const std::function<void()>& fn) {
            try {
                fn();
            } catch (const StorageError& e) {
                QVERIFY2(e.message().contains("UTF-8"), qPrintable(e.message()));
                return;
            }
            QFAIL("no failure reported");
        };
        expect_failure([] { load_readings(); });
        expect_failure([] { add_reading("2025-03-07", "08:00", 5, "mmol/L", "Random"); });
        expect_failure([] { delete_reading(Record{{"date", "2025-03-07"}}); });
        expect_failure([] { load_profile(); });
        expect_failure([] { save_profile(Profile()); });
        expect_failure([] { set_setting("glucose_unit", "mmol/L"); });
        expect_failure([] { get_setting("glucose_unit"); });
        expect_failure([] { add_weight("2025-03-07", 20); });
        expect_failure([] { save_observation("2025-03-07", {}); });
        expect_failure([] { add_exercise("2025-03-07", "10:00", "10:30"); });
        expect_failure([] { save_diet(1, 1, {}); });
        expect_failure([] { save_user_food("x", "Dry", 1, {}, {}); });
        expect_failure([] { delete_user_food("x"); });
        for (const QString& name : known_files())
            QCOMPARE(dir.read(name), bad);
        QCOMPARE(dir.entries().size(), known_files().size());  // no temporary files
    }

    void failed_write_keeps_previous_file()
    {
        testing::AppDir dir;
        set_setting("glucose_unit", "mmol/L");
        const QByteArray before = dir.read(SETTINGS_FILE);
        try {
            _atomic_write(data_path(SETTINGS_FILE), [](QString& out) {
                out += "half a file";
                throw StorageError("interrupted");
            });
            QFAIL("the failure was not passed on");
        } catch (const StorageError& e) {
            QCOMPARE(e.message(), QString("interrupted"));
        }
        QCOMPARE(dir.read(SETTINGS_FILE), before);

        // A folder that is not there: nothing to clean up, the reason is named.
        try {
            _atomic_write_bytes(dir.path() + "/missing/x.csv", "x");
            QFAIL("no failure reported");
        } catch (const StorageError& e) {
            QVERIFY(e.message().contains("missing"));
        }
        QCOMPARE(dir.entries(), QStringList{SETTINGS_FILE});
    }

    // A file's rows are kept once read and read again whenever the file
    // changes: a save, or an edit in place that keeps the file's size.
    void kept_rows_follow_the_file()
    {
        testing::AppDir dir;
        const QDateTime hour_ago = QDateTime::currentDateTime().addSecs(-3600);
        const auto age = [&](const QDateTime& when) {
            QFile f(dir.file(URINE_FILE));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
        };
        dir.write(URINE_FILE, "date,time,glucose,ketones,note\r\n2026-12-01,08:00,0,negative,a\r\n");
        age(hour_ago);
        QCOMPARE(load_urine_tests().value(0).value("note"), QString("a"));
        QCOMPARE(load_urine_tests().value(0).value("note"), QString("a"));  // kept
        dir.write(URINE_FILE, "date,time,glucose,ketones,note\r\n2026-12-01,08:00,0,negative,b\r\n");
        age(hour_ago.addSecs(60));
        QCOMPARE(load_urine_tests().value(0).value("note"), QString("b"));
        add_urine_test({{"date", "2026-12-02"}, {"ketones", "trace"}});
        QCOMPARE(load_urine_tests().size(), 2);
        // Just changed in place: read afresh every time until it settles.
        dir.write(URINE_FILE, "date,time,glucose,ketones,note\r\n2026-12-01,08:00,0,negative,c\r\n");
        QCOMPARE(load_urine_tests().value(0).value("note"), QString("c"));
        dir.write(URINE_FILE, "date,time,glucose,ketones,note\r\n2026-12-01,08:00,0,negative,d\r\n");
        QCOMPARE(load_urine_tests().value(0).value("note"), QString("d"));
    }

    // A curve's days of the injection log, in stored order, however long
    // the log: rows dated outside them, or not dated, are left out.
    void injections_of_a_few_days()
    {
        testing::AppDir dir;
        dir.write(INJECTIONS_FILE, "date,time,slot,units,outcome,by,note\r\n"
                                   "2026-12-04,07:30,morning,4,given,Sam,\r\n"
                                   "2026-12-05,07:31,morning,4,given,Sam,\r\n"
                                   ",07:32,morning,4,given,Sam,\r\n"
                                   "2026-12-07,19:30,evening,4,given,Jo,late\r\n"
                                   "2026-12-05,19:30,evening,4,part,Jo,\r\n"
                                   "2026-12-08,07:30,morning,4,given,Sam,\r\n");
        QStringList got;
        for (const Record& r : injections_between(QDate(2026, 12, 5), QDate(2026, 12, 7)))
            got << r.value("date") + " " + r.value("time");
        QCOMPARE(got, (QStringList{"2026-12-05 07:31", "2026-12-07 19:30", "2026-12-05 19:30"}));
    }

    // A rewrite made row by row from the file's bytes writes what a rewrite
    // of the file's records writes, for every layout the reader accepts: the
    // same columns, rows, quoting and row left out; and refuses what it
    // refuses, leaving the file as it was.
    void streamed_rewrite_matches_the_records_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("refused");
        const QByteArray head = "date,time,slot,units,outcome,by,note\r\n";
        const QByteArray gone = "2026-01-02,07:30,morning,4,given,Sam,\r\n";
        QTest::newRow("the program's own layout") << head + "2026-01-01,07:30,morning,4,given,Sam,\"a, \"\"b\"\"\r\nc\"\r\n"
            + gone + "2026-01-03,19:30,evening,4,given,Ren\xc3\xa9,\r\n" << false;
        QTest::newRow("an owner's column, short rows") << QByteArray("date,time,slot,units,outcome,by,note,site\r\n"
            "2026-01-01,07:30,morning,4\r\n2026-01-02,07:30,morning,4,given,Sam,,\r\n2026-01-03,07:30\r\n") << false;
        QTest::newRow("columns in another order") << QByteArray("note,by,outcome,units,slot,time,date\r\n"
            ",Sam,given,4,morning,07:30,2026-01-02\r\nx,Sam,given,4,evening,19:30,2026-01-02\r\n") << false;
        QTest::newRow("blank lines, a byte-order mark, no last break") << "\xef\xbb\xbf\r\n" + head + "\r\n"
            + gone + "\n\n2026-01-04,07:30,morning,5,given,Sam,end" << false;
        QTest::newRow("a quote left open at the end") << head + gone + "2026-01-05,07:30,morning,4,given,Sam,\"open" << false;
        QTest::newRow("two unnamed columns, empty") << "date,time,slot,units,outcome,by,note,,\r\n" + gone << false;
        QTest::newRow("the same row twice") << head + gone + gone << false;
        QTest::newRow("only the first line") << QByteArray("date,time,slot,units,outcome,by,note,site\r\n") << false;
        QTest::newRow("no file") << QByteArray() << false;
        QTest::newRow("a row wider than the first line") << head + gone + "2026-01-05,07:30,morning,4,5,given,Sam,\r\n"
            << true;
        QTest::newRow("a column missing") << QByteArray("date,time,units\r\n2026-01-02,07:30,4\r\n") << true;
    }
    void streamed_rewrite_matches_the_records()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, refused);
        testing::AppDir dir;
        const Record gone{{"date", "2026-01-02"}, {"time", "07:30"}, {"slot", "morning"}, {"units", "4"},
                          {"outcome", "given"}, {"by", "Sam"}, {"note", ""}};
        const Record added{{"date", "2026-01-06"}, {"time", "07:30"}, {"slot", "morning"}, {"units", "4.5"},
                           {"outcome", "given"}, {"by", "Al, \"Jo\""}, {"note", "\u00e9"}};
        if (!file.isEmpty() || QByteArray(QTest::currentDataTag()) != "no file")
            dir.write(INJECTIONS_FILE, file);
        QByteArray expected;
        try {
            detail::RowsToRewrite rows = detail::rows_for_rewrite(INJECTIONS_FILE, INJECTION_FIELDS);
            for (qsizetype i = 0; i < rows.rows.size(); ++i)
                if (same_row(rows.rows.at(i), gone)) {
                    rows.rows.removeAt(i);
                    break;
                }
            rows.rows << added;
            QString text;
            detail::append_rows(text, rows.fields, rows.rows);
            expected = text.toUtf8();
            QVERIFY(!refused);
        } catch (const LinesRefused&) {
            QVERIFY(refused);
        } catch (const StorageError&) {
            QVERIFY(refused);
        }
        try {
            save_injection(added, gone);
            QVERIFY(!refused);
            QCOMPARE(dir.read(INJECTIONS_FILE), expected);
        } catch (const StorageError& e) {
            QVERIFY2(refused, qPrintable(e.message()));
            QCOMPARE(dir.read(INJECTIONS_FILE), file);
        }
        QVERIFY(dir.entries().filter(".tmp").isEmpty());
    }

    // A large file is read a few megabytes at a time: its rows are the rows
    // the whole text gives, a quoted note with line breaks across the cut
    // and a note longer than a block of rows included, and a byte that isn't
    // UTF-8 far into the file refuses the whole load.
    void large_file_loads_as_the_whole_text_reads()
    {
        testing::AppDir dir;
        QByteArray file = "\xef\xbb\xbf" "date,time,slot,units,outcome,by,note\r\n";
        const QByteArray across = "\"" + QByteArray("a line, \"\"quoted\"\"\r\n").repeated(8000) + "\"";
        const QByteArray long_note = QByteArray("n\xc3\xa9").repeated(40000);
        bool placed = false;  // the quoted note, about where the first piece ends
        for (int i = 0; file.size() < 5 << 20; ++i) {
            const bool here = !placed && file.size() > (4 << 20) - 100000;
            placed = placed || here;
            const QByteArray note = here ? across : i == 1000 ? long_note : QByteArray::number(i);
            file += QDate(2000, 1, 1).addDays(i / 2).toString(Qt::ISODate).toLatin1()
                    + (i % 2 ? ",19:30,evening," : ",07:30,morning,") + "4.5,given,Sam," + note + "\r\n";
        }
        dir.write(INJECTIONS_FILE, file);
        const QList<Record> whole = detail::rows_of(detail::read_records(dir.file(INJECTIONS_FILE)));
        const QList<Record> loaded = load_injections();
        QCOMPARE(loaded.size(), whole.size());
        QVERIFY(loaded == whole);
        QCOMPARE(loaded.at(1000).value("note"), QString::fromUtf8(long_note));
        QVERIFY(std::any_of(loaded.begin(), loaded.end(), [&](const Record& r) {
            return r.value("note") == QString("a line, \"quoted\"\r\n").repeated(8000);
        }));

        file[file.size() - 1000] = char(0xff);
        dir.write(INJECTIONS_FILE, file);
        QVERIFY_THROWS_EXCEPTION(StorageError, load_injections());
    }
};

QTEST_GUILESS_MAIN(TestStorage)
#include "test_storage.moc"
