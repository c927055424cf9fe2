// SPDX-License-Identifier: GPL-3.0-or-later
// The insulin, its strength and the device: what can be saved, what warns,
// what is printed for a stranger; the dose formatter; part-meal steps.

#include "content/insulin_texts.h"
#include "core/dosing.h"
#include "core/insulin.h"
#include "core/insulin_opened.h"
#include "core/insulin_setup.h"
#include "core/numbers.h"

#include <QtTest>

using insulin::Device;
using insulin::Verdict;
using Items = QList<QPair<QString, QString>>;
Q_DECLARE_METATYPE(Verdict)

namespace {
storage::Profile profile_of(const Items& items)
{
    storage::Profile p;
    for (const auto& [key, value] : items)
        p.set(key, value);
    return p;
}
} // namespace

class TestInsulinSetup : public QObject {
    Q_OBJECT
private slots:
    // How long an opened insulin lasts is the leaflet's figure for the
    // insulin in use; with none known, the owner is sent to the leaflet.
    void days_after_opening_data()
    {
        QTest::addColumn<QString>("insulin");
        QTest::addColumn<bool>("pen");
        QTest::addColumn<int>("days");  // 0: none
        QTest::addColumn<QString>("text");
        const QString leaflet = "Once it is opened, use it within the time on your product's leaflet.";
        QTest::newRow("Caninsulin blue-top") << "Caninsulin (blue-top)" << false << 42
                                             << "Once a bottle is opened, Caninsulin's leaflet gives 42 days to use it.";
        QTest::newRow("Caninsulin purple-top") << "Caninsulin (purple-top)" << false << 42
                                               << "Once a bottle is opened, Caninsulin's leaflet gives 42 days to use it.";
        QTest::newRow("ProZinc") << "ProZinc" << false << 60
                                 << "Once a bottle is opened, ProZinc's leaflet gives 60 days to use it.";
        QTest::newRow("Caninsulin cartridge in VetPen") << "Caninsulin (blue-top)" << true << 0 << leaflet;
        QTest::newRow("another insulin") << "Other" << false << 0 << leaflet;
        QTest::newRow("none picked") << "" << false << 0 << leaflet;
    }
    void days_after_opening()
    {
        QFETCH(QString, insulin);
        QFETCH(bool, pen);
        QFETCH(int, days);
        QCOMPARE(insulin::days_after_opening(insulin, pen).value_or(0), days);
        QTEST(insulin_texts::opened(insulin, pen), "text");
    }

    void pairings_data()
    {
        QTest::addColumn<Items>("stored");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<QString>("message"); // its start; empty for none
        QTest::addColumn<QString>("prints"); // device_words, then insulin_words

        const QString wrong = "Caninsulin is U-40: it must be drawn up with a U-40 syringe. "
                              "A U-100 syringe would give the wrong dose.";
        QTest::newRow("Caninsulin, U-40 syringe")
            << Items { { "insulin_type", "Caninsulin (blue-top)" }, { "device", "U-40 syringe" } }
            << Verdict::Ok << ""
            << "a U-40 syringe | Caninsulin (blue-top), U-40";
        QTest::newRow("Caninsulin, U-100 syringe")
            << Items { { "insulin_type", "Caninsulin (blue-top)" }, { "device", "U-100 syringe" } }
            << Verdict::Refuse << wrong << "a U-100 syringe | Caninsulin (blue-top), U-40";
        QTest::newRow("older profile: Caninsulin, U-100")
            << Items { { "insulin_type", "Caninsulin (purple-top)" }, { "syringe", "U-100" } }
            << Verdict::Refuse << wrong << "a U-100 syringe | Caninsulin (purple-top), U-40";
        QTest::newRow("older profile: U-40 (recommended)")
            << Items { { "insulin_type", "Caninsulin (purple-top)" },
                   { "syringe", "U-40 (recommended)" } }
            << Verdict::Ok << ""
            << "a U-40 syringe | Caninsulin (purple-top), U-40";
        QTest::newRow("ProZinc, U-100 syringe")
            << Items { { "insulin_type", "ProZinc" }, { "device", "U-100 syringe" } }
            << Verdict::Refuse << "ProZinc is U-40: it must be drawn up with a U-40 syringe."
            << "a U-100 syringe | ProZinc, U-40";
        QTest::newRow("Caninsulin, VetPen 8")
            << Items { { "insulin_type", "Caninsulin (blue-top)" }, { "device", "VetPen 8" } }
            << Verdict::Ok << ""
            << "a VetPen 8 pen (half-unit steps) | Caninsulin (blue-top), U-40";
        QTest::newRow("Caninsulin, VetPen 16")
            << Items { { "insulin_type", "Caninsulin (blue-top)" }, { "device", "VetPen 16" } }
            << Verdict::Ok << ""
            << "a VetPen 16 pen (whole-unit steps) | Caninsulin (blue-top), U-40";
        QTest::newRow("ProZinc in a VetPen")
            << Items { { "insulin_type", "ProZinc" }, { "device", "VetPen 8" } } << Verdict::Refuse
            << "VetPen takes only Caninsulin cartridges: it can't be used with ProZinc."
            << "a VetPen 8 pen (half-unit steps) | ProZinc, U-40";
        QTest::newRow("older profile: VetPen as the insulin")
            << Items { { "insulin_type", "VetPen" }, { "syringe", "U-40 (recommended)" } }
            << Verdict::Refuse << "VetPen is the pen, not the insulin."
            << "a VetPen pen | ";
        QTest::newRow("Other without a strength")
            << Items { { "insulin_type", "Other" }, { "device", "U-100 syringe" } }
            << Verdict::Refuse << "Pick the strength your vet named"
            << "a U-100 syringe | Other insulin, strength not set";
        QTest::newRow("Other U-100, U-100 syringe") << Items { { "insulin_type", "Other" },
            { "insulin_strength", "U-100" }, { "device", "U-100 syringe" } }
                                                    << Verdict::Ok << ""
                                                    << "a U-100 syringe | Other insulin, U-100";
        QTest::newRow("Other U-100, U-40 syringe") << Items { { "insulin_type", "Other" },
            { "insulin_strength", "U-100" }, { "device", "U-40 syringe" } }
                                                   << Verdict::Refuse
                                                   << "This insulin is U-100: it must be drawn up "
                                                      "with a U-100 syringe. A U-40 syringe would "
                                                      "give the wrong dose."
                                                   << "a U-40 syringe | Other insulin, U-100";
        QTest::newRow("Other in another pen")
            << Items { { "insulin_type", "Other" }, { "insulin_strength", "U-100" },
                   { "device", "Another pen" }, { "pen_step", "1" } }
            << Verdict::Ok << ""
            << "a pen that dials in steps of 1 unit | Other insulin, U-100";
        QTest::newRow("another pen without a step")
            << Items { { "insulin_type", "Other" }, { "insulin_strength", "U-100" },
                   { "device", "Another pen" } }
            << Verdict::Refuse << "Pick the step your pen dials in."
            << "a pen | Other insulin, U-100";
        QTest::newRow("Caninsulin in another pen warns")
            << Items { { "insulin_type", "Caninsulin (blue-top)" }, { "device", "Another pen" },
                   { "pen_step", "0.5" } }
            << Verdict::Warn << "Caninsulin is not usually given with this kind of pen."
            << "a pen that dials in steps of 0.5 units | Caninsulin (blue-top), U-40";
        QTest::newRow("Caninsulin, no device")
            << Items { { "insulin_type", "Caninsulin (blue-top)" } } << Verdict::Refuse
            << "Pick the syringe or pen"
            << " | Caninsulin (blue-top), U-40";
        QTest::newRow("nothing stored") << Items {} << Verdict::Ok << ""
                                        << " | ";
    }

    void pairings()
    {
        QFETCH(Items, stored);
        QFETCH(Verdict, verdict);
        QFETCH(QString, message);
        QFETCH(QString, prints);
        const storage::Profile profile = profile_of(stored);
        const insulin::Setup setup = insulin::setup_of(profile);
        const insulin::Check result = insulin::check(setup);
        QCOMPARE(result.verdict, verdict);
        QVERIFY2(message.isEmpty() ? result.message.isEmpty() : result.message.startsWith(message),
            qPrintable(result.message));
        QCOMPARE(insulin::device_words(setup) + " | " + insulin::insulin_words(setup), prints);
        QCOMPARE(insulin::mismatched(profile), verdict == Verdict::Refuse);
        QCOMPARE(insulin::caution_text(profile).isEmpty(), verdict != Verdict::Refuse);
    }

    // Written and read back, a setup is the same; the old "syringe" key
    // holds the syringe's strength only, as older versions read it.
    void setup_round_trips()
    {
        const QList<insulin::Setup> setups = {
            { "Caninsulin (blue-top)", 40, Device::SyringeU40, 0 },
            { "Caninsulin (purple-top)", 40, Device::VetPen16, 0 },
            { "Other", 100, Device::SyringeU100, 0 },
            { "Other", 100, Device::OtherPen, 0.5 },
        };
        for (const insulin::Setup& setup : setups) {
            storage::Profile p;
            insulin::write_setup(p, setup);
            const insulin::Setup back = insulin::setup_of(p);
            QCOMPARE(back.insulin, setup.insulin);
            QCOMPARE(back.strength, setup.strength);
            QCOMPARE(back.device, setup.device);
            QCOMPARE(back.pen_step, setup.pen_step);
            const bool syringe
                = setup.device == Device::SyringeU40 || setup.device == Device::SyringeU100;
            QCOMPARE(p.value("syringe"),
                syringe ? QStringLiteral("U-%1").arg(setup.strength) : QString());
        }
    }

    void units_text_data()
    {
        QTest::addColumn<double>("units");
        QTest::addColumn<QString>("text");
        QTest::newRow("4") << 4.0 << "4 units";
        QTest::newRow("4.5") << 4.5 << "4.5 units";
        QTest::newRow("0.5: a leading zero") << 0.5 << "0.5 units";
        QTest::newRow("12.25") << 12.25 << "12.25 units";
        QTest::newRow("10: the zero of a whole number stays") << 10.0 << "10 units";
        QTest::newRow("100") << 100.0 << "100 units";
        QTest::newRow("1: one unit") << 1.0 << "1 unit";
        QTest::newRow("0.75") << 0.75 << "0.75 units";
        QTest::newRow("a hair over 4 in binary") << 0.1 * 40 << "4 units";
    }
    void units_text()
    {
        QFETCH(double, units);
        QFETCH(QString, text);
        QCOMPARE(insulin::units_text(units), text);
    }

    void part_meal_by_device_data()
    {
        QTest::addColumn<double>("dose");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("step");
        QTest::addColumn<QString>("share"); // exact, never rounded
        QTest::addColumn<QString>("give"); // down to the step; 0: too little
        QTest::newRow("half of 1.5, syringe") << 1.5 << 0.5 << 0.5 << "0.75"
                                              << "0.5";
        QTest::newRow("half of 1.5, VetPen 16") << 1.5 << 0.5 << 1.0 << "0.75"
                                                << "0";
        QTest::newRow("three-quarters of 4.5, VetPen 8") << 4.5 << 0.75 << 0.5 << "3.375"
                                                         << "3";
        QTest::newRow("three-quarters of 4.5, VetPen 16") << 4.5 << 0.75 << 1.0 << "3.375"
                                                          << "3";
        QTest::newRow("half of 5, VetPen 16") << 5.0 << 0.5 << 1.0 << "2.5"
                                              << "2";
        QTest::newRow("half of 5, syringe") << 5.0 << 0.5 << 0.5 << "2.5"
                                            << "2.5";
        QTest::newRow("a quarter of 7.9, syringe") << 7.9 << 0.25 << 0.5 << "1.975"
                                                   << "1.5";
        QTest::newRow("half of 3, another pen of 1") << 3.0 << 0.5 << 1.0 << "1.5"
                                                     << "1";
        QTest::newRow("full meal keeps the vet's dose") << 7.5 << 1.0 << 1.0 << "7.5"
                                                        << "7.5";
    }
    void part_meal_by_device()
    {
        QFETCH(double, dose);
        QFETCH(double, fraction);
        QFETCH(double, step);
        QFETCH(QString, share);
        QFETCH(QString, give);
        const dosing::PartMealDose part = dosing::part_meal_dose(dose, fraction, step);
        QCOMPARE(insulin::units_number(part.share), share);
        QCOMPARE(insulin::units_number(part.give), give);
        QVERIFY(part.give <= dose * fraction + 1e-9);
    }

    // Each device's step, as the part-meal arithmetic uses it.
    void steps()
    {
        QCOMPARE(insulin::step({ "Caninsulin (blue-top)", 40, Device::SyringeU40, 0 }), 0.5);
        QCOMPARE(insulin::step({ "Other", 100, Device::SyringeU100, 0 }), 0.5);
        QCOMPARE(insulin::step({ "Caninsulin (blue-top)", 40, Device::VetPen8, 0 }), 0.5);
        QCOMPARE(insulin::step({ "Caninsulin (blue-top)", 40, Device::VetPen16, 0 }), 1.0);
        QCOMPARE(insulin::step({ "", 0, Device::VetPenUnknown, 0 }), 1.0);
        QCOMPARE(insulin::step({ "Other", 100, Device::OtherPen, 2 }), 2.0);
    }

    // The bottle in use: how long the product keeps once opened, and the
    // caution once that has passed; a pen's cartridge or another insulin is
    // left to its own leaflet.
    void opened_bottle_data()
    {
        QTest::addColumn<QString>("insulin");
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("age");          // days since it was opened; -100: not given
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caution");
        QTest::newRow("Caninsulin, a week") << "Caninsulin (blue-top)" << "U-40 syringe" << 7
            << "Opened on 25 Feb 2027, 7 days ago. Caninsulin's leaflet gives 42 days after opening: use it until 8 Apr 2027."
            << "";
        QTest::newRow("Caninsulin, the last day") << "Caninsulin (blue-top)" << "U-40 syringe" << 42
            << "Opened on 21 Jan 2027, 42 days ago. Caninsulin's leaflet gives 42 days after opening: use it until 4 Mar 2027."
            << "";
        QTest::newRow("Caninsulin, passed") << "Caninsulin (purple-top)" << "U-40 syringe" << 43
            << "Opened on 20 Jan 2027, 43 days ago."
            << "The bottle in use was opened 43 days ago: Caninsulin's leaflet gives 42 days after opening, which "
               "ended on 3 Mar 2027. Start a new bottle, and ask your vet if you're unsure.";
        QTest::newRow("ProZinc keeps longer") << "ProZinc" << "U-40 syringe" << 50
            << "Opened on 13 Jan 2027, 50 days ago. ProZinc's leaflet gives 60 days after opening: use it until 14 Mar 2027."
            << "";
        QTest::newRow("a pen's cartridge") << "Caninsulin (blue-top)" << "VetPen 8" << 50
            << "Opened on 13 Jan 2027, 50 days ago. Use it for as long as your product's leaflet says after "
               "opening, then start a new one."
            << "";
        QTest::newRow("another insulin") << "Other" << "U-100 syringe" << 1
            << "Opened on 3 Mar 2027, 1 day ago. Use it for as long as your product's leaflet says after "
               "opening, then start a new one."
            << "";
        QTest::newRow("not given") << "ProZinc" << "U-40 syringe" << -100
            << "Enter the day you opened the bottle in use, to see how long it keeps." << "";
    }
    void opened_bottle()
    {
        QFETCH(QString, insulin);
        QFETCH(QString, device);
        QFETCH(int, age);
        QFETCH(QString, text);
        QFETCH(QString, caution);
        storage::Profile p;
        p.set("insulin_type", insulin);
        p.set("device", device);
        const QDate today(2027, 3, 4);
        const std::optional<QDate> opened = age == -100 ? std::nullopt : std::optional<QDate>(today.addDays(-age));
        const insulin::OpenedWords words = insulin::opened_words(insulin::setup_of(p), opened, today);
        QCOMPARE(words.text, text);
        QCOMPARE(words.caution, caution);
    }
};

QTEST_GUILESS_MAIN(TestInsulinSetup)
#include "test_insulin_setup.moc"
