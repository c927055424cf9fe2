// SPDX-License-Identifier: GPL-3.0-or-later
// Dates as the owner sees them: English three-letter months whatever the
// system language, and the strict ISO reading of stored dates.
#include "core/clock_watch.h"
#include "core/dates.h"
#include "core/present.h"

#include <QTimeZone>
#include <QtTest>

class TestDates : public QObject {
    Q_OBJECT
private slots:
    void months_have_three_letters()
    {
        QStringList months;
        for (int m = 1; m <= 12; ++m)
            months << dates::format(QDate(2025, m, 7), "MMM");
        QCOMPARE(months, (QStringList{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug",
                                      "Sep", "Oct", "Nov", "Dec"}));
        QCOMPARE(dates::format(QDate(2025, 9, 7), "dd MMM"), QString("07 Sep"));
        QCOMPARE(dates::format(QDate(2025, 9, 7), "d MMM yyyy"), QString("7 Sep 2025"));
    }

    // Short dates are put together by hand; they must read as the English
    // locale writes them, every month, one- and two-digit days, odd years.
    void short_dates_read_as_the_locale_writes_them()
    {
        for (const QString& pattern : {QStringLiteral("d MMM yyyy"), QStringLiteral("d MMM")}) {
            for (const QDate& d : {QDate(2025, 1, 1), QDate(2025, 2, 28), QDate(2024, 2, 29),
                                   QDate(1999, 12, 31), QDate(1000, 6, 9), QDate(9999, 9, 30),
                                   QDate(999, 3, 7), QDate(10000, 3, 7), QDate()}) {
                for (int m = 1; m <= 12; ++m) {
                    const QDate day = d.isValid() ? QDate(d.year(), m, std::min(d.day(), 28)) : d;
                    QCOMPARE(dates::format(day, pattern), dates::english().toString(day, pattern));
                }
            }
        }
        QCOMPARE(dates::format(QDate(2025, 9, 7), "d MMM yyyy"), QString("7 Sep 2025"));
    }

    void parse_iso_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("plain") << "2025-03-07" << QDate(2025, 3, 7);
        QTest::newRow("leap day") << "2024-02-29" << QDate(2024, 2, 29);
        QTest::newRow("no such day") << "2025-02-29" << QDate();
        QTest::newRow("leap day of a 400th year") << "2000-02-29" << QDate(2000, 2, 29);
        QTest::newRow("no leap day in a 100th year") << "1900-02-29" << QDate();
        QTest::newRow("30-day month") << "2025-04-31" << QDate();
        QTest::newRow("last day of the year") << "2025-12-31" << QDate(2025, 12, 31);
        QTest::newRow("first year") << "0001-01-01" << QDate(1, 1, 1);
        QTest::newRow("year 0") << "0000-06-01" << QDate();
        QTest::newRow("last year") << "9999-12-31" << QDate(9999, 12, 31);
        QTest::newRow("no leading zeros") << "2025-3-7" << QDate();
        QTest::newRow("other order") << "07/03/2025" << QDate();
        QTest::newRow("with a time") << "2025-03-07T08:00" << QDate();
        QTest::newRow("blanks") << " 2025-03-07" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("month 13") << "2025-13-01" << QDate();
        QTest::newRow("day 00") << "2025-03-00" << QDate();
        QTest::newRow("slashes") << "2025/03/07" << QDate();
        QTest::newRow("a letter for a digit") << "2025-0a-07" << QDate();
        QTest::newRow("a sign in the year") << "+025-03-07" << QDate();
        QTest::newRow("full-width digits") << QString::fromUtf8("２０２５-03-07") << QDate();
        QTest::newRow("trailing blank") << "2025-03-07 " << QDate();
    }
    void parse_iso()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(dates::parse_iso(text).value_or(QDate()), date);
        QCOMPARE(dates::parse_iso_utf8(text.toUtf8()).value_or(QDate()), date);
        QCOMPARE(dates::is_iso_utf8(text.toUtf8()), date.isValid());
    }

    // The wall clock set while the program runs: each step sets the wall
    // clock and lets `steady` minutes pass; then a moment written by the
    // clock of then reads back by the time that really passed.
    void clock_moves_data()
    {
        QTest::addColumn<QStringList>("walls");   // the wall clock at each step
        QTest::addColumn<QString>("written");     // a moment, as the clock showed it
        QTest::addColumn<int>("real_ago");        // minutes really passed since it
        QTest::addColumn<int>("moved");           // minutes the clock was moved since it
        // One minute a step.
        QTest::newRow("not moved") << QStringList{"19:30", "19:31", "19:32"} << "19:30" << 2 << 0;
        QTest::newRow("forward a day") << QStringList{"19:30", "19:31", "+1 19:32"} << "19:31" << 1 << 1440;
        QTest::newRow("back an hour") << QStringList{"19:30", "18:31", "18:32"} << "19:30" << 2 << -60;
        QTest::newRow("written after the move") << QStringList{"19:30", "+1 19:31", "+1 19:32"} << "+1 19:31" << 1 << 0;
        QTest::newRow("from before the start") << QStringList{"19:30", "+1 19:31"} << "07:00" << 751 << 1440;
        QTest::newRow("typed in the skipped hours") << QStringList{"19:30", "+1 19:31"} << "+1 07:00" << 751 << 0;
        QTest::newRow("a small trim is no move") << QStringList{"19:30", "19:32", "19:33"} << "19:30" << 3 << 0;
    }
    void clock_moves()
    {
        QFETCH(QStringList, walls);
        QFETCH(QString, written);
        QFETCH(int, real_ago);
        QFETCH(int, moved);
        const auto wall = [](const QString& text) {
            const bool next = text.startsWith("+1 ");
            const QTime t = QTime::fromString(text.right(5), "HH:mm");
            return QDateTime(QDate(2026, 6, 10).addDays(next ? 1 : 0), t).toMSecsSinceEpoch();
        };
        clock_watch::reset();
        qint64 steady = 1'000'000;
        for (const QString& w : walls) {
            clock_watch::pin_steady(steady);
            present::pin(QDateTime::fromMSecsSinceEpoch(wall(w)));
            clock_watch::observe();
            steady += 60'000;
        }
        steady -= 60'000;
        const qint64 now = wall(walls.last());
        const qint64 ago = clock_watch::unjumped_ms(now) - clock_watch::unjumped_ms(wall(written));
        QCOMPARE(ago / 60'000, qint64(real_ago));
        QCOMPARE(clock_watch::moved_since_ms(wall(written)) / 60'000, qint64(moved));
        present::pin(QDateTime());
        clock_watch::pin_steady(-1);
        clock_watch::reset();
    }
    // The UK's own clock changes move the hour shown, not the moment: no
    // move is noted at either, nor at midnight.
    void clock_changes_are_no_move_data()
    {
        QTest::addColumn<QDateTime>("before");  // a minute before `after`
        QTest::addColumn<QDateTime>("after");
        const QTimeZone uk("Europe/London");
        QTest::newRow("spring: 00:59 GMT, then 02:00 BST")
            << QDateTime(QDate(2027, 3, 28), QTime(0, 59), uk) << QDateTime(QDate(2027, 3, 28), QTime(2, 0), uk);
        QTest::newRow("autumn: 01:59 BST, then 01:00 GMT")
            << QDateTime(QDate(2026, 10, 25), QTime(0, 59), QTimeZone::utc())
            << QDateTime(QDate(2026, 10, 25), QTime(1, 0), QTimeZone::utc());
        QTest::newRow("midnight") << QDateTime(QDate(2027, 1, 4), QTime(23, 59), uk)
                                  << QDateTime(QDate(2027, 1, 5), QTime(0, 0), uk);
    }
    void clock_changes_are_no_move()
    {
        QFETCH(QDateTime, before);
        QFETCH(QDateTime, after);
        QCOMPARE(before.msecsTo(after), qint64(60'000));
        clock_watch::reset();
        clock_watch::pin_steady(1'000'000);
        present::pin(before);
        clock_watch::observe();
        clock_watch::pin_steady(1'060'000);
        present::pin(after);
        clock_watch::observe();
        QCOMPARE(clock_watch::moved_since_ms(before.toMSecsSinceEpoch()), qint64(0));
        QCOMPARE(clock_watch::unjumped_ms(after.toMSecsSinceEpoch()) - clock_watch::unjumped_ms(before.toMSecsSinceEpoch()),
                 qint64(60'000));
        present::pin(QDateTime());
        clock_watch::pin_steady(-1);
        clock_watch::reset();
    }
    void clock_move_spans_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("a minute") << 1 << "1 minute";
        QTest::newRow("minutes") << 45 << "45 minutes";
        QTest::newRow("an hour") << 60 << "1 hour";
        QTest::newRow("hours and minutes") << 80 << "1 hour 20 minutes";
        QTest::newRow("a day") << 1440 << "1 day";
        QTest::newRow("a day and a little") << 1448 << "1 day";
        QTest::newRow("a day and a half") << 2160 << "36 hours";
        QTest::newRow("back two days") << -2880 << "2 days";
    }
    void clock_move_spans()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(clock_watch::span_text(qint64(minutes) * 60'000), text);
    }
};

QTEST_MAIN(TestDates)
#include "test_dates.moc"
