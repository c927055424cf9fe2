// SPDX-License-Identifier: GPL-3.0-or-later
// Dates as the owner sees them: English three-letter months whatever the
// system language, and the strict ISO reading of stored dates.
#include "core/dates.h"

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
};

QTEST_MAIN(TestDates)
#include "test_dates.moc"
