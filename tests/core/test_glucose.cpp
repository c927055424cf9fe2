// SPDX-License-Identifier: GPL-3.0-or-later
// The glucose helpers the Monitoring page and the vet report share.

#include "testing.h"

#include "content/glucose_texts.h"
#include "core/storage.h"
#include "core/glucose.h"
#include "core/records/settings.h"
#include "core/dates.h"
#include "core/times.h"

#include <QtTest>

using namespace glucose;

class TestGlucose : public QObject {
    Q_OBJECT
private slots:
    void convert_data();
    void convert();
    void disp_data();
    void disp();
    void to_min_data();
    void to_min();
    void nice_date_data();
    void nice_date();
    void feed_marks_data();
    void feed_marks();
    void stored_settings_data();
    void stored_settings();
    void reading_alert_data();
    void reading_alert();
};

void TestGlucose::convert_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<double>("expected");
    QTest::newRow("mmol to mg") << 5.0 << MMOL << MGDL << 90.0;
    QTest::newRow("mg to mmol") << 252.0 << MGDL << MMOL << 14.0;
    QTest::newRow("4.2 mmol in mg") << 4.2 << MMOL << MGDL << 75.6;
    QTest::newRow("same unit untouched") << 6.3 << MMOL << MMOL << 6.3;
    QTest::newRow("same mg untouched") << 101.0 << MGDL << MGDL << 101.0;
    QTest::newRow("any other target divides") << 90.0 << MGDL << QString("mmol") << 5.0;
    QTest::newRow("stored mg/dl is mg/dL") << 90.0 << QString("mg/dl") << MMOL << 5.0;
    QTest::newRow("to MG/DL is to mg/dL") << 5.0 << MMOL << QString("MG/DL") << 90.0;
    QTest::newRow("mg/dl to mg/dL untouched") << 120.0 << QString("mg/dl") << MGDL << 120.0;
}

void TestGlucose::convert()
{
    QFETCH(double, value);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(double, expected);
    QCOMPARE(_convert(value, from, to), expected);
}

void TestGlucose::disp_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("expected");
    QTest::newRow("mg whole") << "120.0" << MGDL << "120";
    QTest::newRow("mmol half to even") << "6.25" << MMOL << "6.2";
    QTest::newRow("mmol 6.75 to even") << "6.75" << MMOL << "6.8";
    QTest::newRow("mg 12.5 to even") << "12.5" << MGDL << "12";
    QTest::newRow("mg/dl whole") << "120.0" << "mg/dl" << "120";
    QTest::newRow("mg 13.5 to even") << "13.5" << MGDL << "14";
    QTest::newRow("mg rounds up") << "75.6" << MGDL << "76";
    QTest::newRow("no unit gives one decimal") << "5" << QString() << "5.0";
    QTest::newRow("not a number unchanged") << "n/a" << MMOL << "n/a";
    QTest::newRow("empty unchanged") << "" << MGDL << "";
}

void TestGlucose::disp()
{
    QFETCH(QString, value);
    QFETCH(QString, unit);
    QFETCH(QString, expected);
    QCOMPARE(_disp(value, unit), expected);
}

void TestGlucose::to_min_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");  // -1: absent
    QTest::newRow("07:30") << "07:30" << 450;
    QTest::newRow("7:5") << "7:5" << 425;
    QTest::newRow("blanks around numbers") << " 7 : 05 " << 425;
    QTest::newRow("no range check") << "25:00" << 1500;
    QTest::newRow("midnight") << "00:00" << 0;
    QTest::newRow("no colon") << "0730" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("seconds") << "12:30:00" << -1;
    QTest::newRow("missing minutes") << "7:" << -1;
    QTest::newRow("missing hour") << ":30" << -1;
    QTest::newRow("letters") << "7h:30" << -1;
    QTest::newRow("decimal") << "7.5:30" << -1;
    QTest::newRow("hour too large to count in minutes") << "35791395:00" << -1;
    QTest::newRow("minutes too large") << "0:9999999999" << -1;
    QTest::newRow("largest that fits") << "35791394:07" << 2147483647;
}

void TestGlucose::to_min()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    const std::optional<int> got = times::minutes(text);
    if (expected < 0)
        QVERIFY2(!got, qPrintable(QString::number(got.value_or(-999))));
    else
        QCOMPARE(got, std::optional<int>(expected));
}

void TestGlucose::nice_date_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no leading zero") << "2024-03-05" << "5 Mar";
    QTest::newRow("december") << "2024-12-25" << "25 Dec";
    QTest::newRow("not ISO") << "5/3/2024" << "5/3/2024";
    QTest::newRow("no such day") << "2024-02-30" << "2024-02-30";
    QTest::newRow("empty") << "" << "";
}

void TestGlucose::nice_date()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(dates::day_month(text), expected);
}

void TestGlucose::feed_marks_data()
{
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("am");
    QTest::addColumn<QString>("pm");
    QTest::addColumn<QList<FeedMark>>("expected");
    QTest::newRow("once daily: morning only")
        << "Once daily" << "07:30" << "19:30" << QList<FeedMark>{{450, "fed 07:30"}};
    QTest::newRow("twice daily: morning first")
        << "Twice daily" << "07:30" << "19:30"
        << QList<FeedMark>{{450, "fed 07:30"}, {1170, "fed 19:30"}};
    QTest::newRow("twice in any letter case")
        << "TWICE a day" << " 8:00 " << "20:00"
        << QList<FeedMark>{{480, "fed 8:00"}, {1200, "fed 20:00"}};
    QTest::newRow("once daily without a morning time: no mark")
        << "Once daily" << "" << "19:30" << QList<FeedMark>{};
    QTest::newRow("twice daily, unreadable morning")
        << "Twice daily" << "soon" << "19:30" << QList<FeedMark>{{1170, "fed 19:30"}};
    QTest::newRow("no frequency counts as once")
        << QString() << "06:45" << "18:45" << QList<FeedMark>{{405, "fed 06:45"}};
}

void TestGlucose::feed_marks()
{
    QFETCH(QString, frequency);
    QFETCH(QString, am);
    QFETCH(QString, pm);
    QFETCH(QList<FeedMark>, expected);
    storage::Profile profile;
    if (!frequency.isNull())
        profile.set("frequency", frequency);
    profile.set("time_am", am);
    profile.set("time_pm", pm);
    QCOMPARE(glucose::feed_marks(profile), expected);
}

void TestGlucose::stored_settings_data()
{
    QTest::addColumn<QStringList>("settings");  // key, value, key, value ...
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("nothing stored") << QStringList{} << MMOL << 5.0 << 14.0;
    QTest::newRow("empty values") << QStringList{"glucose_unit", "", "target_low", "", "target_high", ""}
                                  << MMOL << 5.0 << 14.0;
    QTest::newRow("stored") << QStringList{"glucose_unit", "mg/dL", "target_low", "4.44", "target_high", "12.00"}
                            << MGDL << 4.44 << 12.0;
    QTest::newRow("unreadable targets") << QStringList{"target_low", "low", "target_high", "x"}
                                        << MMOL << 5.0 << 14.0;
}

void TestGlucose::stored_settings()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, unit);
    QFETCH(double, low);
    QFETCH(double, high);
    testing::AppDir dir;
    for (int i = 0; i + 1 < settings.size(); i += 2)
        storage::set_setting(settings[i], settings[i + 1]);
    const records::Settings stored(storage::load_settings());
    QCOMPARE(stored_unit(stored), unit);
    QCOMPARE(stored_targets(stored), qMakePair(low, high));
}

// What a reading calls for, by its value and unit, against a low target of
// 5 and a high one of 14 mmol/L: a reading under the hypo level gets the
// hypo words whether or not the dog shows signs, one between the hypo level
// and the low target the milder words.
void TestGlucose::reading_alert_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("text");
    const QString hypo = QString::fromUtf8(
        "This is a hypo level even if your dog seems well. If your dog can eat, give a small amount "
        "of its food now; if it can't, rub a little honey or syrup on its gums. Follow the hypo steps "
        "on the red Emergency button, and phone your vet now.");
    const QString low = QString::fromUtf8(
        "This reading is below your dog's low target. If your dog shows any sign of a hypo, follow "
        "the hypo steps on the red Emergency button now, and phone your vet before the next "
        "injection.");
    const QString high = QString::fromUtf8(
        "This reading is above your dog's high target. Check a urine strip for ketones. Any ketones "
        "on a urine strip, even a trace: tell your vet today. Ketones with vomiting, not eating, "
        "weakness or fast breathing: phone your vet now (out of hours if needed).");
    QTest::newRow("just under the low target") << 4.9 << MMOL << low;
    QTest::newRow("on the hypo level") << 3.3 << MMOL << low;
    QTest::newRow("just under the hypo level") << 3.2 << MMOL << hypo;
    QTest::newRow("3.0 mmol/L") << 3.0 << MMOL << hypo;
    QTest::newRow("2.0 mmol/L") << 2.0 << MMOL << hypo;
    QTest::newRow("zero") << 0.0 << MMOL << hypo;
    QTest::newRow("60 mg/dL is the hypo level") << 60.0 << MGDL << low;
    QTest::newRow("59 mg/dL") << 59.0 << MGDL << hypo;
    QTest::newRow("36 mg/dL") << 36.0 << MGDL << hypo;
    QTest::newRow("88 mg/dL, under the low target") << 88.0 << MGDL << low;
    QTest::newRow("on the low target") << 5.0 << MMOL << "";
    QTest::newRow("in range in mg/dL") << 180.0 << MGDL << "";
    QTest::newRow("on the high target") << 14.0 << MMOL << "";
    QTest::newRow("above the high target") << 14.1 << MMOL << high;
    QTest::newRow("above the high target in mg/dL") << 260.0 << MGDL << high;
}

void TestGlucose::reading_alert()
{
    QFETCH(double, value);
    QFETCH(QString, unit);
    QTEST(glucose_texts::reading_alert(_convert(value, unit, MMOL), 5.0, 14.0), "text");
}

QTEST_MAIN(TestGlucose)
#include "test_glucose.moc"
