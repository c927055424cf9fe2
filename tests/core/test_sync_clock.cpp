// SPDX-License-Identifier: GPL-3.0-or-later
// The clock that orders changes across computers: its stored text sorts in
// time order, a computer's values only go forward (its clock put back or
// not), and a change made after reading another computer's comes after it.
#include "core/sync/clock.h"

#include <QtTest>

using shared_care::ClockValue;

Q_DECLARE_METATYPE(ClockValue)

class TestSyncClock : public QObject {
    Q_OBJECT
private slots:
    void text_sorts_in_time_order_data()
    {
        QTest::addColumn<ClockValue>("a");
        QTest::addColumn<ClockValue>("b");
        const QString x = "3f9c0a17d2b44e61", y = "a0000000000000b2";
        QTest::newRow("more digits") << ClockValue{999, 0, y} << ClockValue{1000, 0, x};
        QTest::newRow("a real time") << ClockValue{1736105652123, 0, x}
                                     << ClockValue{1736105652124, 0, x};
        QTest::newRow("counter past nine") << ClockValue{5000, 9, y} << ClockValue{5000, 10, x};
        QTest::newRow("counter outweighs computer") << ClockValue{5000, 1, y}
                                                    << ClockValue{5000, 2, x};
        QTest::newRow("same moment, computers") << ClockValue{5000, 3, x}
                                                << ClockValue{5000, 3, y};
        QTest::newRow("far ahead") << ClockValue{0, 9999, x}
                                   << ClockValue{shared_care::MAX_CLOCK_MS, 0, x};
    }

    void text_sorts_in_time_order()
    {
        QFETCH(ClockValue, a);
        QFETCH(ClockValue, b);
        QVERIFY(shared_care::clock_before(a, b));
        QVERIFY(!shared_care::clock_before(b, a));
        QVERIFY(!shared_care::clock_before(a, a));
        QVERIFY(shared_care::to_text(a) < shared_care::to_text(b));
        for (const ClockValue& v : {a, b}) {
            const std::optional<ClockValue> back = shared_care::clock_from_text(shared_care::to_text(v));
            QVERIFY(back);
            QCOMPARE(*back, v);
        }
    }

    void stored_form()
    {
        QCOMPARE(shared_care::to_text({1736105652123, 7, "3f9c0a17d2b44e61"}),
                 QString("001736105652123-0007-3f9c0a17d2b44e61"));
    }

    void unreadable_text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("no computer") << "001736105652123-0007-";
        QTest::newRow("short time") << "01736105652123-0007-3f9c";
        QTest::newRow("short counter") << "001736105652123-007-3f9c";
        QTest::newRow("letter in the time") << "00173610565212x-0007-3f9c";
        QTest::newRow("sign in the counter") << "001736105652123--007-3f9c";
        QTest::newRow("capitals") << "001736105652123-0007-3F9C";
        QTest::newRow("blank in the computer") << "001736105652123-0007-3f 9c";
        QTest::newRow("a date") << "2025-01-05T19:34:12";
    }

    void unreadable_text()
    {
        QFETCH(QString, text);
        QVERIFY(!shared_care::is_clock_text(text));
        QVERIFY(!shared_care::clock_from_text(text));
    }

    // The wall clock as a computer reads it, change after change.
    void ticks_go_forward_whatever_the_wall_clock_does_data()
    {
        QTest::addColumn<QList<qint64>>("readings");
        const qint64 t = 1736105652000;
        QTest::newRow("steady") << QList<qint64>{t, t + 1000, t + 2000};
        QTest::newRow("same millisecond") << QList<qint64>{t, t, t, t + 1};
        QTest::newRow("put back an hour") << QList<qint64>{t, t - 3600000, t - 3599000, t + 1};
        QTest::newRow("put back to 1970 and before") << QList<qint64>{t, 0, -5000, t - 1, t + 5};
        QTest::newRow("forward, then right again") << QList<qint64>{t + 86400000, t, t + 1};
    }

    void ticks_go_forward_whatever_the_wall_clock_does()
    {
        QFETCH(QList<qint64>, readings);
        ClockValue last;
        qint64 latest_reading = -1;
        for (qint64 now : readings) {
            const ClockValue next = shared_care::clock_tick(last, "3f9c0a17d2b44e61", now);
            QVERIFY2(shared_care::clock_before(last, next), qPrintable(shared_care::to_text(next)));
            QVERIFY(next.ms >= now);
            QCOMPARE(next.computer, QString("3f9c0a17d2b44e61"));
            // Once the wall clock is past all it has read, the value is the
            // wall-clock time again.
            if (now > latest_reading && now > last.ms)
                QCOMPARE(next, (ClockValue{now, 0, "3f9c0a17d2b44e61"}));
            latest_reading = std::max(latest_reading, now);
            last = next;
        }
    }

    void full_counter_moves_to_the_next_millisecond()
    {
        const ClockValue full{5000, shared_care::MAX_COUNTER, "aa"};
        const ClockValue next = shared_care::clock_tick(full, "aa", 4000);
        QCOMPARE(next, (ClockValue{5001, 0, "aa"}));
        QVERIFY(shared_care::to_text(full) < shared_care::to_text(next));
        const ClockValue seen{5000, shared_care::MAX_COUNTER, "bb"};
        QVERIFY(shared_care::clock_before(seen, shared_care::clock_receive({}, seen, "aa", 0)));
    }

    // B's clock is an hour ahead of A's. A correction A makes after reading
    // B's record must come after it, or the older change would win.
    void a_change_after_reading_another_computers_comes_after_it()
    {
        const qint64 t = 1736105652000;
        const ClockValue b = shared_care::clock_tick({}, "bb", t + 3600000);
        ClockValue a = shared_care::clock_tick({}, "aa", t);
        QVERIFY(shared_care::clock_before(a, b));  // without taking b in, A's change is older

        a = shared_care::clock_receive(a, b, "aa", t + 1000);
        QVERIFY(shared_care::clock_before(b, a));
        const ClockValue correction = shared_care::clock_tick(a, "aa", t + 2000);
        QVERIFY(shared_care::clock_before(b, correction));
        QVERIFY(shared_care::clock_before(a, correction));
        QCOMPARE(correction.computer, QString("aa"));

        // Taking in an older value changes nothing of the order.
        const ClockValue old = shared_care::clock_tick({}, "cc", t - 5000);
        const ClockValue after_old = shared_care::clock_receive(correction, old, "aa", t + 3000);
        QVERIFY(shared_care::clock_before(correction, after_old));
        // And when the wall clock is past both, it is the wall-clock time.
        QCOMPARE(shared_care::clock_receive(a, b, "aa", t + 7200000),
                 (ClockValue{t + 7200000, 0, "aa"}));
        // The same moment on both: past both counters.
        const ClockValue same = shared_care::clock_receive({t, 3, "aa"}, {t, 8, "bb"}, "aa", t);
        QCOMPARE(same, (ClockValue{t, 9, "aa"}));
    }
};

QTEST_GUILESS_MAIN(TestSyncClock)
#include "test_sync_clock.moc"
