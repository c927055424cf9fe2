// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui_testing.h"
#include "insulin_controls.h"

#include "content/emergency_texts.h"
#include "content/insulin_texts.h"

#include "core/html.h"
#include "core/storage.h"
#include "pages/insulin_page.h"
#include "widgets/inputs.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>
#include <memory>

namespace {

storage::Profile profile_of(const QList<QPair<QString, QString>>& items)
{
    storage::Profile p;
    for (const auto& [key, value] : items)
        p.set(key, value);
    return p;
}

int option_index(const QString& label)
{
    for (int i = 0; i < insulin::MEAL_OPTIONS.size(); ++i)
        if (insulin::MEAL_OPTIONS[i].label == label)
            return i;
    return -1;
}

} // namespace

class TestInsulinPage : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::AppDir> dir_;

private slots:
    void initTestCase() { testing::setup_app(); }
    void init() { dir_ = std::make_unique<testing::AppDir>(); }
    void cleanup() { dir_.reset(); }

    void escaping_data();
    void escaping();
    void dose_line_data();
    void dose_line();
    void vet_rule_comes_first_data();
    void vet_rule_comes_first();
    void meal_results_on_the_page_data();
    void meal_results_on_the_page();
    void reload_follows_the_profile_and_keeps_the_choice();
    void page_follows_the_device_and_the_targets();

    // The day the bottle in use was opened is kept as set and read back; a
    // bottle past its days after opening is cautioned at once.
    void bottle_opened_day_kept_and_cautioned()
    {
        storage::Profile p;
        p.set("insulin_type", "Caninsulin (blue-top)");
        p.set("device", "U-40 syringe");
        storage::save_profile(p);
        InsulinDosesPage page(testing::model());
        const testing::InsulinControls c(&page);
        QVERIFY(c.opened->is_blank());
        QVERIFY(c.opened_caution->isHidden());
        c.opened->setDate(QDate::currentDate().addDays(-50));
        QCOMPARE(storage::get_setting("insulin_opened").value_or(QString()),
                 QDate::currentDate().addDays(-50).toString(Qt::ISODate));
        QVERIFY(!c.opened_caution->isHidden());
        QVERIFY(c.opened_caution->text().startsWith("The bottle in use was opened 50 days ago"));
        page.resize(900, 700);
        page.show();
        page.findChild<QScrollArea*>()->ensureWidgetVisible(c.opened_caution);
        testing::save_png(&page, "insulin_opened_caution");
        InsulinDosesPage again(testing::model());
        const testing::InsulinControls c_again(&again);
        QCOMPARE(c_again.opened->date(), QDate::currentDate().addDays(-50));
        QVERIFY(!c_again.opened_caution->isHidden());
        c_again.opened->setDate(QDate::currentDate().addDays(-3));
        QVERIFY(c_again.opened_caution->isHidden());
        QVERIFY(c_again.opened_text->text().contains("42 days after opening"));
    }
};

void TestInsulinPage::escaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("all three") << "Rex <b> & co >" << "Rex &lt;b&gt; &amp; co &gt;";
    QTest::newRow("ampersand first") << "&lt;" << "&amp;lt;";
    QTest::newRow("quotes stay") << "\"Bo's\"" << "\"Bo's\"";
    QTest::newRow("plain") << "Fennick" << "Fennick";
}

void TestInsulinPage::escaping()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(html::esc(text), escaped);
}

void TestInsulinPage::dose_line_data()
{
    using Items = QList<QPair<QString, QString>>;
    QTest::addColumn<Items>("profile");
    QTest::addColumn<QString>("line");

    const QString none = QStringLiteral(
        "No dose set yet. Add your dog's dose in <b>My dog</b> and it will appear here.");
    QTest::newRow("no profile") << Items{} << none;
    QTest::newRow("dose not a number") << Items{{"dose", "abc"}, {"name", "Rex"}} << none;
    QTest::newRow("dose zero") << Items{{"dose", "0.0"}} << none;
    QTest::newRow("dose negative") << Items{{"dose", "-2"}} << none;
    QTest::newRow("twice daily, no name")
        << Items{{"name", " "}, {"dose", "4.0"}, {"syringe", "U-40 (recommended)"},
                 {"frequency", "Twice daily"}, {"time_am", "07:30"}, {"time_pm", "19:30"}}
        << "<b>Your dog's dose: 4 units with a U-40 syringe</b> — Twice daily at 07:30 and 19:30.";
    QTest::newRow("once daily names the morning only")
        << Items{{"name", "Bo"}, {"dose", "4.5"}, {"syringe", "U-100"}, {"frequency", "Once daily"},
                 {"time_am", "08:00"}, {"time_pm", "20:00"}}
        << "<b>Bo's dose: 4.5 units with a U-100 syringe</b> — Once daily at 08:00.";
    QTest::newRow("the insulin, its strength and a pen")
        << Items{{"name", "Bo"}, {"dose", "4.5"}, {"insulin_type", "Caninsulin (blue-top)"},
                 {"device", "VetPen 8"}, {"frequency", "Once daily"}, {"time_am", "08:00"}}
        << "<b>Bo's dose: 4.5 units with a VetPen 8 pen (half-unit steps)</b> — Caninsulin "
           "(blue-top), U-40, Once daily at 08:00.";
    QTest::newRow("twice daily without a morning time")
        << Items{{"name", "Bo"}, {"dose", "3"}, {"frequency", "TWICE a day"}, {"time_am", ""},
                 {"time_pm", "20:00"}}
        << "<b>Bo's dose: 3 units</b> — TWICE a day at 20:00.";
    QTest::newRow("no frequency: neither it nor the evening time")
        << Items{{"name", "Bo"}, {"dose", "2.5"}, {"time_am", "07:00"}, {"time_pm", "19:00"}}
        << "<b>Bo's dose: 2.5 units</b> at 07:00.";
    QTest::newRow("nothing but a dose") << Items{{"dose", "6.0"}} << "<b>Your dog's dose: 6 units</b>.";
    QTest::newRow("owner text escaped")
        << Items{{"name", "<i>Rex</i> & Bo"}, {"dose", "1.0"}, {"syringe", "U<40>"}}
        << "<b>&lt;i&gt;Rex&lt;/i&gt; &amp; Bo's dose: 1 unit</b>.";
}

void TestInsulinPage::dose_line()
{
    using Items = QList<QPair<QString, QString>>;
    QFETCH(Items, profile);
    QFETCH(QString, line);
    storage::save_profile(profile_of(profile));
    InsulinDosesPage page(testing::model());
    const testing::InsulinControls c(&page);
    QCOMPARE(c.dose_label->text(), line);
    QCOMPARE(c.dose_label->textFormat(), Qt::RichText);
}

// The card asks for the vet's rule first and starts at "not told yet"; only
// the share rule shows how much was eaten, the arithmetic and the button to
// record it. The rule picked is kept and comes back on a new page.
void TestInsulinPage::vet_rule_comes_first_data()
{
    QTest::addColumn<QString>("stored");   // the setting before the page opens
    QTest::addColumn<int>("pick");         // -1: leave it
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("arithmetic");
    const QString not_told = QStringLiteral("Ask your vet what to do when your dog eats only part of a "
                                            "meal, and pick it here. Until you know, phone your vet "
                                            "before giving insulin after a part-eaten meal.");
    QTest::newRow("nothing stored: not told yet") << "" << -1 << "" << not_told << false;
    QTest::newRow("unknown stored: not told yet") << "three-quarters" << -1 << "three-quarters" << not_told
                                                  << false;
    QTest::newRow("full dose")
        << "" << 0 << "full dose"
        << "Your vet's rule: give the usual dose, <b>4 units</b>, after a part-eaten meal." << false;
    QTest::newRow("a share: the arithmetic") << "" << 1 << "share"
                                             << "Give the usual dose this time: <b>4 units</b>." << true;
    QTest::newRow("half if under half")
        << "" << 2 << "half if under half"
        << "Your vet's rule: if less than half the meal is eaten, give half the usual dose; otherwise "
           "give the usual dose, <b>4 units</b>." << false;
    QTest::newRow("skip and phone")
        << "" << 3 << "skip and phone"
        << QString::fromUtf8("Your vet's rule: don't inject after a part-eaten meal — phone your vet.") << false;
    QTest::newRow("back to not told yet") << "share" << 4 << "" << not_told << false;
}

void TestInsulinPage::vet_rule_comes_first()
{
    QFETCH(QString, stored);
    QFETCH(int, pick);
    QFETCH(QString, saved);
    QFETCH(QString, text);
    QFETCH(bool, arithmetic);
    storage::save_profile(profile_of({{"dose", "4"}}));
    if (!stored.isEmpty())
        storage::set_setting(insulin::PART_MEAL_RULE_KEY, stored);
    InsulinDosesPage page(testing::model());
    const testing::InsulinControls c(&page);
    page.show();
    QCOMPARE(c.part_rule->count(), insulin::PART_MEAL_RULES.size());
    QCOMPARE(c.part_rule->itemText(4), QString::fromUtf8("Not told yet — ask your vet"));
    if (pick >= 0)
        c.part_rule->setCurrentIndex(pick);
    QCOMPARE(storage::get_setting_or(insulin::PART_MEAL_RULE_KEY, QString()), saved);
    QCOMPARE(c.result->text(), text);
    QCOMPARE(c.meal_row->isVisible(), arithmetic);
    QCOMPARE(c.record_button->isVisible(), arithmetic);

    InsulinDosesPage again(testing::model());
    const testing::InsulinControls c_again(&again);
    QCOMPARE(c_again.part_rule->currentIndex(), pick >= 0 ? pick : 4);
    QCOMPARE(c_again.result->text(), text);
}

void TestInsulinPage::meal_results_on_the_page_data()
{
    QTest::addColumn<QString>("dose");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("style");

    const QString ink = QStringLiteral("color:#16293b; font-size:16px;");
    const QString amber = QStringLiteral("color:#8f5b06; font-size:16px;");
    const QString phone = QStringLiteral("Don't guess the insulin — phone your vet before giving a dose.");
    QTest::newRow("full meal") << "4.0" << "A full meal" << "Give the usual dose this time: <b>4 units</b>." << ink;
    QTest::newRow("full meal of 0.3: the vet's dose as set")
        << "0.3" << "A full meal" << "Give the usual dose this time: <b>0.3 units</b>." << ink;
    QTest::newRow("three-quarters of 4.5")
        << "4.5" << "About three-quarters"
        << "For this injection: three-quarters of 4.5 is 3.375 — give <b>3 units</b>, rounding down "
           "to the nearest mark."
        << ink;
    QTest::newRow("half of 4.5")
        << "4.5" << "About half"
        << "For this injection: half of 4.5 is 2.25 — give <b>2 units</b>, rounding down to the "
           "nearest mark."
        << ink;
    QTest::newRow("half of 5 lands on a mark")
        << "5.0" << "About half" << "For this injection: half of 5 is 2.5 — give <b>2.5 units</b>." << ink;
    QTest::newRow("a quarter of 4: one unit")
        << "4.0" << "About a quarter" << "For this injection: a quarter of 4 is 1 — give <b>1 unit</b>." << ink;
    QTest::newRow("a quarter of 0.1: too little to measure")
        << "0.1" << "About a quarter"
        << "For this injection: a quarter of 0.1 is less than half a unit — too little to measure. "
           "Don't inject; phone your vet for advice."
        << amber;
    QTest::newRow("a quarter of 1.9: still under half a unit")
        << "1.9" << "About a quarter"
        << "For this injection: a quarter of 1.9 is less than half a unit — too little to measure. "
           "Don't inject; phone your vet for advice."
        << amber;
    QTest::newRow("refused") << "4.0" << "Hardly any / refused" << phone << amber;
    QTest::newRow("refused, no dose") << "" << "Hardly any / refused" << "" << "font-size:16px;";
    QTest::newRow("half, no dose") << "abc" << "About half" << "" << "font-size:16px;";
}

void TestInsulinPage::meal_results_on_the_page()
{
    QFETCH(QString, dose);
    QFETCH(QString, option);
    QFETCH(QString, text);
    QFETCH(QString, style);
    storage::save_profile(profile_of({{"dose", dose}}));
    storage::set_setting(insulin::PART_MEAL_RULE_KEY, "share");
    InsulinDosesPage page(testing::model());
    const testing::InsulinControls c(&page);
    QCOMPARE(c.meal->count(), insulin::MEAL_OPTIONS.size());
    QCOMPARE(c.meal->currentText(), QStringLiteral("A full meal"));
    c.meal->setCurrentIndex(option_index(option));
    QCOMPARE(c.result->text(), text);
    QCOMPARE(c.result->styleSheet(), style);
}

void TestInsulinPage::reload_follows_the_profile_and_keeps_the_choice()
{
    storage::set_setting(insulin::PART_MEAL_RULE_KEY, "share");
    InsulinDosesPage page(testing::model());
    const testing::InsulinControls c(&page);
    c.meal->setCurrentIndex(option_index("About half"));
    QCOMPARE(c.result->text(), QString());

    storage::save_profile(profile_of({{"name", "Bo"}, {"dose", "5.0"}}));
    page.reload();
    QCOMPARE(c.meal->currentText(), QStringLiteral("About half"));
    QCOMPARE(c.dose_label->text(), QStringLiteral("<b>Bo's dose: 5 units</b>."));
    QCOMPARE(c.result->text(),
             QStringLiteral("For this injection: half of 5 is 2.5 — give <b>2.5 units</b>."));

    // Taking the dose away empties the result again, whatever was shown.
    storage::save_profile(profile_of({{"name", "Bo"}, {"dose", ""}}));
    page.reload();
    QCOMPARE(c.result->text(), QString());
    QVERIFY(c.dose_label->text().startsWith(QStringLiteral("No dose set yet.")));
}

// The part dose rounds down to the device's own step, a stored mismatch
// shows its caution, and the low-reading rule names the dog's own target.
void TestInsulinPage::page_follows_the_device_and_the_targets()
{
    storage::save_profile(profile_of({{"dose", "5"}, {"insulin_type", "Caninsulin (blue-top)"},
                                      {"device", "VetPen 16"}}));
    storage::set_setting("target_low", "6.5");
    storage::set_setting(insulin::PART_MEAL_RULE_KEY, "share");
    InsulinDosesPage page(testing::model());
    const testing::InsulinControls c(&page);
    page.show();
    c.meal->setCurrentIndex(option_index("About half"));
    QCOMPARE(c.result->text(),
             QStringLiteral("For this injection: half of 5 is 2.5 — give <b>2 units</b>, rounding down "
                            "to the nearest mark."));
    QVERIFY(!c.caution->isVisible());
    QVERIFY2(c.low_reading->text().contains(QStringLiteral("below your dog's low target of 6.5 mmol/L")),
             qPrintable(c.low_reading->text()));
    QVERIFY(c.product_notes->text().contains(QStringLiteral("turn it up and down at least 10 times")));
    QVERIFY(c.handling_notes->text().contains(insulin_texts::opened("Caninsulin (blue-top)", true)));

    storage::save_profile(profile_of({{"dose", "1.5"}, {"insulin_type", "Caninsulin (blue-top)"},
                                      {"syringe", "U-100"}}));
    storage::set_setting("glucose_unit", "mg/dL");
    page.reload();
    QVERIFY(c.caution->isVisible());
    QVERIFY(c.caution->text().contains(QStringLiteral("Caninsulin is U-40")));
    QCOMPARE(c.result->text(),
             QStringLiteral("For this injection: half of 1.5 is 0.75 — give <b>0.5 units</b>, rounding "
                            "down to the nearest mark."));
    QVERIFY(c.low_reading->text().contains(QStringLiteral("low target of 117 mg/dL")));
    QVERIFY(c.product_notes->text().contains(QStringLiteral("shake the Caninsulin bottle thoroughly")));
    QVERIFY(c.handling_notes->text().contains(QStringLiteral("Caninsulin's leaflet gives 42 days")));
    QVERIFY(!c.handling_notes->text().contains(QStringLiteral("often")));
    QCOMPARE(c.vet_numbers->text(),
             QStringLiteral("Your vet: no number saved — add it in My dog. ") + emergency::NO_OUT_OF_HOURS);

    storage::save_profile(profile_of({{"dose", "4"}, {"vet_phone", "01632 960001"},
                                      {"vet_oh_phone", "01632 960999"}}));
    page.resize(820, 600);
    page.reload();
    QCOMPARE(c.vet_numbers->text(), QStringLiteral("Your vet: 01632 960001 · Out of hours: 01632 960999"));
    QCoreApplication::processEvents();   // the hidden caution's room given back
    QVERIFY(!c.caution->isVisible());
    QVERIFY(c.dose_label->mapTo(&page, QPoint(0, 0)).y() < 200);
    testing::save_png(&page, QStringLiteral("insulin_page"));
}

QTEST_MAIN(TestInsulinPage)
#include "test_insulin_page.moc"
