// SPDX-License-Identifier: GPL-3.0-or-later
// Reading only a period's rows of the dated files (readings, walks, daily
// records) through their index of blocks, and the curves' days kept with it:
// always what a whole read gives, whatever the order of the file, its hand
// edits, or a change made between two reads.
#include "core/dates.h"
#include "core/storage.h"
#include "core/storage/date_blocks.h"
#include "core/storage/detail.h"
#include "testing.h"

#include <QDateTime>
#include <QFile>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <random>

using namespace storage;

namespace {

const QDate LAST(2025, 3, 7);

// About 900 days of readings in date order (or `days`): four spot checks a
// day and a curve every third day, the curve running past midnight; far more
// rows than one block holds.
QStringList ordered_rows(int days = 900)
{
    QStringList rows;
    for (QDate d = LAST.addDays(-days); d <= LAST; d = d.addDays(1)) {
        const QString iso = d.toString(Qt::ISODate);
        for (const char* t : {"07:00", "11:00", "15:00", "19:00"})
            rows << iso + "," + t + ",7.5,mmol/L,Random,,";
        if (d.day() % 3 == 0) {
            for (const char* t : {"08:00", "12:00", "16:00", "20:00"})
                rows << iso + "," + t + ",6.1,mmol/L,Curve,," + iso;
            rows << d.addDays(1).toString(Qt::ISODate) + ",00:30,5.2,mmol/L,Curve,after midnight," + iso;
        }
    }
    return rows;
}

QByteArray file_of(const QStringList& rows, const QByteArray& header = "date,time,value,unit,context,note,curve")
{
    return (header + "\r\n" + rows.join("\r\n") + "\r\n").toUtf8();
}

// The files a whole read and a read by blocks must agree on.
QByteArray fixture(const QString& kind)
{
    if (kind == "a day across blocks") {
        // The newest day's spot checks fill the last block but one, and its
        // latest lies in the block before, among rows years older.
        QStringList rows;
        for (int i = 0; i + 1 < detail::BLOCK_ROWS; ++i)
            rows << "2020-01-01,07:00,7.5,mmol/L,Random,,";
        rows << "2025-03-07,23:59,3.3,mmol/L,Random,latest of its day,";
        for (int i = 0; i + 1 < detail::BLOCK_ROWS; ++i)
            rows << "2025-03-07,08:00,7.5,mmol/L,Random,,";
        rows << "2025-03-08,00:00,6.0,mmol/L,Random,,";
        return file_of(rows);
    }
    // Years of rows, indexed in runs side by side.
    QStringList rows = ordered_rows(kind.startsWith("large") ? 6000 : 900);
    if (kind == "large, late entries") {
        // Every note quoted, holding a comma, a doubled quote and, just
        // before it ends, a line break: a run cut at the first line break
        // after a point would be cut inside one.
        for (QString& row : rows) {
            QStringList f = row.split(',');
            f[5] = "\"" + f[5] + " fed late, \"\"walked\"\"\r\n\"";
            row = f.join(',');
        }
        rows.insert(rows.size() / 2, "2025-03-07,23:30,2.2,mmol/L,Random,newest, in the middle,");
        rows.insert(rows.size() / 3, "2025-01-10,08:00,6.6,mmol/L,Curve,,2024-09-03");
        rows << "2010-01-01,09:00,4.4,mmol/L,Curve,,2010-01-01";
    } else if (kind == "late entries") {
        // Added afterwards for days long past, and one newest of all.
        rows << "2024-06-01,06:00,3.1,mmol/L,Random,typed in late,";
        rows << "2024-09-03,09:00,4.4,mmol/L,Curve,late curve reading,2024-09-03";
        rows.insert(40, "2025-03-05,23:59,2.8,mmol/L,Random,early in the file,");
        rows << "2025-03-07,23:00,9.9,mmol/L,Random,,";
    } else if (kind == "shuffled") {
        std::mt19937 random(7);
        std::shuffle(rows.begin(), rows.end(), random);
    } else if (kind == "hand edits") {
        rows.insert(3, "");  // blank lines
        rows.insert(500, "\r\n");
        rows.insert(700, "2025-01-10,08:00,6.6,mmol/L,Random,\"a note, with a comma\r\nand a line\",");
        rows.insert(701, "10/01/2025,09:00,6.7,mmol/L,Random,not an ISO day,");
        rows.insert(702, "2025-01-10,10:00,6.8");  // a short row: no curve column
        rows.insert(703, "2025-01-10,11:00,6.9,mmol/L,Curve,odd curve, 2025-01-10 ");
        rows.insert(704, ",12:00,7.0,mmol/L,Random,no day,");
        rows << "2025-03-07,20:00,8.0,mmol/L,Random,\"quoted \"\"word\"\"\",,extra";
        return "\xEF\xBB\xBF" + file_of(rows, "date,time,value,unit,context,note,\"curve\"");
    } else if (kind == "quoted fields") {
        // Every name and day quoted, the day of every row a block would
        // begin with holding a doubled quote, and a last column whose name
        // holds one.
        QStringList quoted;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const qsizetype comma = rows[i].indexOf(',');
            const QString day = i % 64 == 0 ? rows[i].left(comma) + " \"\"x\"\"" : rows[i].left(comma);
            quoted << "\"" + day + "\"" + rows[i].mid(comma);
        }
        return file_of(quoted, "\"date\",\"time\",\"value\",\"unit\",\"context\",\"note\",\"curve\",\"x \"\"y\"\"\"");
    } else if (kind == "columns moved") {
        // A spreadsheet's order of columns, the day named twice (the last counts).
        QStringList moved;
        for (const QString& row : std::as_const(rows)) {
            const QStringList f = row.split(',');
            moved << f[6] + "," + f[1] + "," + f[2] + "," + f[3] + "," + f[4] + "," + f[5] + ",1999-01-01," + f[0];
        }
        return file_of(moved, "curve,time,value,unit,context,note,date,date");
    }
    return file_of(rows);
}

// The file's time put back, so that it has settled and its index is kept.
void settle(const QString& path, qint64 seconds_ago = 60)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds_ago), QFileDevice::FileModificationTime));
}

bool of_period(const Record& r, const QDate& from, const QDate& to)
{
    for (const char* key : {"date", "curve"})
        if (const auto d = dates::parse_iso(r.value(key)); d && *d >= from && *d <= to)
            return true;
    return false;
}

// What a whole read gives, as the report had it.
QList<Record> whole_period(const QDate& from, const QDate& to)
{
    QList<Record> out;
    for (const Record& r : load_readings())
        if (of_period(r, from, to))
            out << r;
    return out;
}

ReadingsShown whole_shown(const QString& curve, qsizetype count)
{
    ReadingsShown shown;
    QList<Record> spots;
    for (const Record& r : load_readings()) {
        if (r.value("curve").isEmpty())
            spots << r;
        else if (!curve.isEmpty() && r.value("curve") == curve)
            shown.curve << r;
    }
    std::stable_sort(spots.begin(), spots.end(), [](const Record& a, const Record& b) {
        return a.value("date") != b.value("date") ? a.value("date") > b.value("date")
                                                  : a.value("time") > b.value("time");
    });
    shown.spots = spots.mid(0, count);
    return shown;
}

// Every curve's day, as a whole read gives them: each once, newest first.
QStringList whole_curve_dates()
{
    QList<QByteArray> days;
    for (const Record& r : load_readings())
        if (!r.value("curve").isEmpty())
            days << r.value("curve").toUtf8();
    std::sort(days.begin(), days.end(), std::greater<>());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    QStringList out;
    for (const QByteArray& d : std::as_const(days))
        out << QString::fromUtf8(d);
    return out;
}

struct Question {
    QDate from, to;
    QString curve;
    qsizetype spots;
};

const QList<Question> QUESTIONS = {
    {LAST.addDays(-13), LAST, "2025-03-06", 10},      // the last two weeks, the newest curve
    {LAST.addDays(-27), LAST, "2024-09-03", 1},       // four weeks, an older curve
    {LAST.addYears(-1), LAST, " 2025-01-10 ", 500},   // a year back, a curve named oddly
    {QDate(2024, 9, 3), QDate(2024, 9, 3), "2024-09-04", 0},  // one day
    {QDate(2001, 1, 1), QDate(2001, 2, 1), "", 4},    // before every row
    {LAST.addDays(1), LAST.addDays(30), "2031-01-01", 3},      // after every row
};

// Every question answered as a whole read answers it.
void answers_as_whole_read()
{
    for (const Question& q : QUESTIONS) {
        const QString what = q.from.toString(Qt::ISODate) + " to " + q.to.toString(Qt::ISODate) + ", curve \""
                             + q.curve + "\"";
        const QList<Record> period = readings_of_period(q.from, q.to);
        QVERIFY2(period == whole_period(q.from, q.to), qPrintable(what));
        const ReadingsShown shown = readings_shown(q.curve, q.spots);
        const ReadingsShown whole = whole_shown(q.curve, q.spots);
        QVERIFY2(shown.curve == whole.curve, qPrintable(what));
        QVERIFY2(shown.spots == whole.spots, qPrintable(what));
    }
    const QStringList days = curve_dates();
    QVERIFY2(days == whole_curve_dates(), qPrintable(days.mid(0, 5).join(", ") + "…"));
}

} // namespace

class TestPeriodRows : public QObject {
    Q_OBJECT
private slots:
    void period_rows_as_a_whole_read_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"in order", "late entries", "shuffled", "hand edits", "quoted fields",
                                 "columns moved", "a day across blocks", "large", "large, late entries"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // Read while the file is new (a whole read, its index not kept), then
    // once it has settled (the index made and kept), then again (through
    // the kept index): the same rows each time.
    void period_rows_as_a_whole_read()
    {
        QFETCH(QString, kind);
        testing::AppDir dir;
        dir.write(READINGS_FILE, fixture(kind));
        if (kind.startsWith("large"))
            QVERIFY(fixture(kind).size() > detail::PARALLEL_BYTES);
        QVERIFY(!readings_of_period(LAST.addDays(-13), LAST).isEmpty());
        QCOMPARE(readings_shown("", 10).spots.size(), 10);
        answers_as_whole_read();
        settle(dir.file(READINGS_FILE));
        answers_as_whole_read();
        const int made = detail::block_reads().indexes_made;
        answers_as_whole_read();
        QCOMPARE(detail::block_reads().indexes_made, made);
    }

    // Each block, read alone from where it begins, holds the file's rows
    // that it counts, whole: years of rows cut into runs for threads
    // included, whose cuts must fall between records and never inside a
    // quoted field.
    void blocks_hold_whole_rows_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"hand edits", "quoted fields", "large", "large, late entries"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void blocks_hold_whole_rows()
    {
        QFETCH(QString, kind);
        QByteArray text = fixture(kind);
        if (text.startsWith("\xEF\xBB\xBF"))
            text.remove(0, 3);  // as a read leaves it
        const auto rows_of = [](QByteArrayView t) {
            QList<QList<QByteArray>> out;
            std::deque<QByteArray> kept;
            detail::scan_csv(t.data(), t.data() + t.size(), kept, [&](std::span<const QByteArrayView> fields) {
                if (fields.empty())
                    return;
                QList<QByteArray> row;
                for (const QByteArrayView f : fields)
                    row << f.toByteArray();
                out << row;
            });
            return out;
        };
        QList<QList<QByteArray>> whole = rows_of(text);
        whole.removeFirst();  // the header
        const detail::DateIndex index = detail::index_text(text, {"date", "curve"});
        QList<QList<QByteArray>> by_blocks;
        qsizetype counted = 0;
        for (const detail::Block& b : index.blocks) {
            const QList<QList<QByteArray>> rows = rows_of(QByteArrayView(text).sliced(b.begin, b.end - b.begin));
            QCOMPARE(rows.size(), qsizetype(b.rows));
            by_blocks << rows;
            counted += b.rows;
        }
        QCOMPARE(counted, whole.size());
        QVERIFY(by_blocks == whole);
    }

    // A file in date order: a period of weeks reads a small part of it.
    void a_period_reads_only_its_part()
    {
        testing::AppDir dir;
        dir.write(READINGS_FILE, fixture("in order"));
        settle(dir.file(READINGS_FILE));
        readings_of_period(LAST, LAST);  // the index made
        const qint64 size = QFileInfo(dir.file(READINGS_FILE)).size();
        const qint64 before = detail::block_reads().bytes_read;
        QCOMPARE(readings_of_period(LAST.addDays(-13), LAST).size(), whole_period(LAST.addDays(-13), LAST).size());
        const ReadingsShown shown = readings_shown("2025-03-06", 10);
        QCOMPARE(shown.spots.size(), 10);
        const qint64 read = detail::block_reads().bytes_read - before;
        QVERIFY2(read > 0 && read < size / 10, qPrintable(QString::number(read) + " of " + QString::number(size)));
    }

    // A change between two reads is seen, whatever made it: a save, an edit
    // in place that keeps the size, another file renamed into place with
    // the same size and time.
    void a_change_between_reads_data()
    {
        QTest::addColumn<QString>("change");
        for (const char* change : {"save", "same size in place", "same size and time renamed"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }

    void a_change_between_reads()
    {
        QFETCH(QString, change);
        testing::AppDir dir;
        const QString path = dir.file(READINGS_FILE);
        dir.write(READINGS_FILE, fixture("in order"));
        settle(path, 120);
        answers_as_whole_read();
        const QDateTime old_time = QFileInfo(path).lastModified();
        if (change == "save") {
            add_reading("2025-03-07", "22:00", 2.5, "mmol/L", "Random", "after the first read");
            add_reading("2025-02-01", "22:00", 2.6, "mmol/L", "Curve", "", "2025-03-06");
        } else {
            // The newest spot check's value and a curve's day changed, each
            // to a text of the same length.
            QByteArray bytes = dir.read(READINGS_FILE);
            const qsizetype at = bytes.lastIndexOf("19:00,7.5");
            bytes.replace(at, 9, "19:00,2.1");
            bytes.replace(bytes.lastIndexOf(",2025-03-06\r\n"), 13, ",2025-03-05\r\n");
            if (change == "same size in place") {
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadWrite));
                QCOMPARE(f.write(bytes), qint64(bytes.size()));
                f.close();
                settle(path, 30);
            } else {
                const QString other = dir.file("other.csv");
                dir.write("other.csv", bytes);
                QFile f(other);
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.setFileTime(old_time, QFileDevice::FileModificationTime));
                f.close();
                QVERIFY(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
                QCOMPARE(QFileInfo(path).lastModified(), old_time);
            }
        }
        answers_as_whole_read();
        settle(path);
        answers_as_whole_read();
        if (change != "save")
            QCOMPARE(readings_shown("", 1).spots.value(0).value("value"), QStringLiteral("2.1"));
    }

    // The walks of a period's curves and its daily records, against the
    // whole files.
    void walks_and_daily_records()
    {
        testing::AppDir dir;
        QStringList walks, days;
        for (QDate d = LAST.addDays(-400); d <= LAST; d = d.addDays(1)) {
            const QString iso = d.toString(Qt::ISODate);
            walks << iso + ",10:00,10:40";
            days << iso + ",Normal,Normal,Normal,Normal,day " + iso;
        }
        walks << "2025-03-01,18:00,18:30" << ",09:00,09:20";  // added late, and on no curve
        days.insert(5, "2025-03-03,Normal,A bit off,Normal,Normal,typed in early");
        dir.write(EXERCISE_FILE, file_of(walks, "curve,start,end"));
        dir.write(OBS_FILE, file_of(days, "date,eating,drinking,weeing,energy,notes"));
        for (bool settled : {false, true}) {
            if (settled) {
                settle(dir.file(EXERCISE_FILE));
                settle(dir.file(OBS_FILE));
            }
            const QDate from = LAST.addDays(-13);
            QList<Record> walks_whole, days_whole;
            QList<Record> all_walks = detail::rows_of(detail::read_records(dir.file(EXERCISE_FILE)));
            for (const Record& w : all_walks)
                if (of_period(w, from, LAST))
                    walks_whole << w;
            for (const Record& o : load_observations())
                if (of_period(o, from, LAST))
                    days_whole << o;
            QCOMPARE(walks_of_period(from, LAST), walks_whole);
            QCOMPARE(walks_whole.size(), 15);
            QCOMPARE(observations_of_period(from, LAST), days_whole);
            QCOMPARE(days_whole.first().value("date"), QStringLiteral("2025-03-07"));
            for (const QString& curve : {QStringLiteral("2025-03-01"), QString()}) {
                QList<Record> of_curve;
                for (const Record& w : all_walks)
                    if (w.value("curve") == curve)
                        of_curve << w;
                QCOMPARE(load_exercise(curve), of_curve);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestPeriodRows)
#include "test_period_rows.moc"
