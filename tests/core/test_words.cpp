// SPDX-License-Identifier: GPL-3.0-or-later
// The words the program shows: counts with their nouns, large numbers with
// their thousands separators, dates in messages as the owner reads them,
// the text colours against the backgrounds they are written on, and the
// days a curve can be stepped to.

#include "testing.h"

#include "core/diet.h"
#include "core/glucose.h"
#include "core/numbers.h"
#include "core/palette.h"
#include "core/sensor_import.h"
#include "core/storage.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <cmath>

namespace {

// The relative luminance of a "#rrggbb" colour, by the sRGB formula.
double luminance(const QString& hex)
{
    const auto channel = [&](int at) {
        const double c = hex.mid(at, 2).toInt(nullptr, 16) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(1) + 0.7152 * channel(3) + 0.0722 * channel(5);
}

double contrast(const QString& a, const QString& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The background a style sheet rule gives, as "#rrggbb".
QString background(const QString& qss, const QString& selector)
{
    const QRegularExpression rule(QRegularExpression::escape(selector) +
                                  R"(\s*\{[^}]*background:\s*(#[0-9a-fA-F]{6}))");
    return rule.match(qss).captured(1).toLower();
}

} // namespace

class TestWords : public QObject {
    Q_OBJECT
private slots:
    void counted_data()
    {
        QTest::addColumn<long long>("n");
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("many");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0LL << "reading" << "" << "0 readings";
        QTest::newRow("one") << 1LL << "reading" << "" << "1 reading";
        QTest::newRow("two") << 2LL << "day" << "" << "2 days";
        QTest::newRow("four digits stay whole") << 9999LL << "reading" << "" << "9999 readings";
        QTest::newRow("five digits separated") << 10261LL << "reading" << "" << "10,261 readings";
        QTest::newRow("six digits") << 100000LL << "file" << "" << "100,000 files";
        QTest::newRow("seven digits") << 1234567LL << "reading" << "" << "1,234,567 readings";
        QTest::newRow("own plural") << 3LL << "entry" << "entries" << "3 entries";
        QTest::newRow("own plural, one") << 1LL << "entry" << "entries" << "1 entry";
        QTest::newRow("negative") << -12345LL << "kcal" << "kcal" << "-12,345 kcal";
        QTest::newRow("largest") << 9223372036854775807LL << "byte" << ""
                                 << "9,223,372,036,854,775,807 bytes";
        QTest::newRow("smallest") << (-9223372036854775807LL - 1) << "byte" << ""
                                  << "-9,223,372,036,854,775,808 bytes";
    }
    void counted()
    {
        QFETCH(long long, n);
        QFETCH(QString, one);
        QFETCH(QString, many);
        QTEST(num::counted(n, one, many), "text");
    }

    // Messages name their days as the owner reads them, never as stored.
    void messages_without_stored_dates()
    {
        testing::AppDir dir;
        storage::save_diet(600, 2, {{"Kibble", 80, 280, 8, 8}}, QDate(2026, 12, 21));
        const QString line = diet::saved_diet_line(storage::load_diet());
        QCOMPARE(line, QString("Saved: 1 food, on 21 Dec 2026."));
        QVERIFY(!line.contains(QRegularExpression(R"(\d{4}-\d\d-\d\d)")));

        sensor::Export data;
        data.below_range = 1;
        data.above_range = 12345;
        const QString note = sensor::range_note(data);
        QVERIFY2(note.startsWith("1 reading was below the sensor's range (LO)"), qPrintable(note));
        QVERIFY2(note.contains("12,345 readings were above the sensor's range (HI)."), qPrintable(note));
        QVERIFY(!note.contains("(s)"));
    }

    // Every text colour reads at 4.5 : 1 or better on the backgrounds it is
    // written on (the cards and the page), and white reads on the caution
    // colour where it is a banner's or the late chip's fill.
    void text_colours_contrast()
    {
        QFile file(QFINDTESTDATA("../src/app/style.qss"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString qss = QString::fromUtf8(file.readAll());
        const QString card = background(qss, "QFrame#card");
        const QString page = background(qss, "QWidget#central");
        QVERIFY(!card.isEmpty() && !page.isEmpty());
        for (const QString& text : {palette::INK, palette::GOOD, palette::AMBER_TEXT, palette::DANGER})
            for (const QString& ground : {card, page})
                QVERIFY2(contrast(text, ground) >= 4.5,
                         qPrintable(QString("%1 on %2: %3 : 1").arg(text, ground).arg(contrast(text, ground), 0, 'f', 2)));
        QCOMPARE(background(qss, "QLabel#chip[state=\"late\"]"), palette::AMBER_TEXT);
        QVERIFY(contrast("#ffffff", palette::AMBER_TEXT) >= 4.5);
        // The old caution text colour, kept for fills and lines, does not.
        QVERIFY(contrast("#b9770f", card) < 4.5);
    }

    // The days a curve steps to: the nearest one each way, over days
    // without one; unreadable curve texts and repeats count for nothing.
    void curve_day_steps()
    {
        const QList<QDate> days =
            glucose::curve_days({"2024-03-12", "2024-03-01", "not a date", "2024-03-05", "2024-03-01", ""});
        QCOMPARE(days, (QList<QDate>{QDate(2024, 3, 1), QDate(2024, 3, 5), QDate(2024, 3, 12)}));
        const auto step = [&](int y, int m, int d, int direction) {
            return glucose::step_curve_day(days, QDate(y, m, d), direction);
        };
        QCOMPARE(step(2024, 3, 5, -1), std::optional(QDate(2024, 3, 1)));
        QCOMPARE(step(2024, 3, 5, 1), std::optional(QDate(2024, 3, 12)));
        QCOMPARE(step(2024, 3, 3, -1), std::optional(QDate(2024, 3, 1)));
        QCOMPARE(step(2024, 3, 3, 1), std::optional(QDate(2024, 3, 5)));
        QCOMPARE(step(2024, 3, 1, -1), std::nullopt);
        QCOMPARE(step(2024, 3, 12, 1), std::nullopt);
        QCOMPARE(step(2025, 1, 1, -1), std::optional(QDate(2024, 3, 12)));
        QCOMPARE(glucose::step_curve_day({}, QDate(2024, 3, 5), 1), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestWords)
#include "test_words.moc"
