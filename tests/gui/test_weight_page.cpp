// SPDX-License-Identifier: GPL-3.0-or-later
// The Weight & body condition tab as an owner uses it: weigh-ins and the
// profile's current weight, the body condition estimate, the range choice,
// the saved chart and clear-all.

#include "gui_testing.h"
#include "weight_controls.h"

#include "widgets/ui.h"
#include "widgets/inputs.h"
#include "core/body_condition.h"
#include "core/storage.h"
#include "core/weigh_ins.h"
#include "widgets/chart_view.h"
#include "pages/weight_page.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

void click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

void profile_with(const QList<QPair<QString, QString>>& items)
{
    storage::Profile p;
    for (const auto& [k, v] : items)
        p.set(k, v);
    storage::save_profile(p);
}

QStringList chart_labels(const WeightPage& page)
{
    QStringList out;
    for (const WeightChartRenderer::Point& p : testing::WeightControls(&page).chart->renderer().points())
        out << p.first + "=" + QString::number(p.second);
    return out;
}

QString date_ago(int days)
{
    return QDate::currentDate().addDays(-days).toString(Qt::ISODate);
}

} // namespace

class TestWeightPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testing::setup_app(); }

    void zero_weight_refused();
    void weigh_in_updates_current_weight();
    void weigh_in_and_profile_weight_are_saved_together();
    void newest_date_ties();
    void earlier_weigh_in_keeps_current();
    void estimate_lines_data();
    void estimate_lines();
    void set_ideal_data();
    void set_ideal();
    void set_ideal_needs_a_weight();
    void range_cutoff_data();
    void range_cutoff();
    void range_choice_filters_chart();
    void unreadable_dates_skipped();
    void clear_all();
    void save_chart();
};

void TestWeightPage::zero_weight_refused()
{
    testing::AppDir dir;
    WeightPage page(testing::model());
    const testing::WeightControls c(&page);
    QCOMPARE(c.weight_box->value(), 0.0);
    click(c.add_button);
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown()[0].kind, QString("warn"));
    QCOMPARE(ui::shown()[0].title, QString("Weight needed"));
    QCOMPARE(ui::shown()[0].text, QString("Please enter a weight above zero."));
    QVERIFY(dir.entries().isEmpty());
    QCOMPARE(c.current_line->text(), QString("Current weight: —"));
    QCOMPARE(c.latest_line->text(), QString("No weigh-ins yet."));
    QCOMPARE(c.estimate_line->text(), QString("Add a weigh-in first to estimate an ideal weight."));
}

void TestWeightPage::weigh_in_updates_current_weight()
{
    testing::AppDir dir;
    profile_with({{"name", "Bramble"}, {"weight_now", "20.0"}, {"breed", "Collie"}});
    WeightPage page(testing::model());
    const testing::WeightControls c(&page);
    QCOMPARE(c.weight_box->value(), 20.0);  // filled from the profile
    c.date_box->setDate(QDate(2024, 3, 5));
    c.weight_box->setValue(21.63);
    click(c.add_button);

    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown()[0].title, QString("Added"));
    QCOMPARE(ui::shown()[0].text, QString("Weigh-in recorded."));
    QCOMPARE(storage::load_weights(), (QList<QPair<QString, double>>{{"2024-03-05", 21.6}}));
    const storage::Profile p = storage::load_profile();
    QCOMPARE(p.keys(), (QStringList{"name", "weight_now", "breed"}));
    QCOMPARE(p.value("weight_now"), QString("21.6"));
    QCOMPARE(p.value("breed"), QString("Collie"));
    QCOMPARE(c.current_line->text(), QString("Current weight: 21.6 kg"));
    QCOMPARE(c.latest_line->text(), QString("Latest: 21.6 kg  ·  5 Mar 2024"));
    QCOMPARE(chart_labels(page), QStringList{"5 Mar=21.6"});
    QCOMPARE(c.date_box->date(), QDate::currentDate());   // saved: follows the clock again
    QCOMPARE(c.weight_box->value(), 21.6);
}

// A profile that can't be read: the weigh-in is not saved either, and the
// owner is told so, so a retry stores it once.
void TestWeightPage::weigh_in_and_profile_weight_are_saved_together()
{
    testing::AppDir dir;
    const QByteArray profile = "name,Bramble\r\nweight_now,20.0\r\nnotes,\xff\r\n";
    dir.write(storage::PROFILE_FILE, profile);
    WeightPage page(testing::model());
    const testing::WeightControls c(&page);
    ui::shown().clear();
    c.date_box->setDate(QDate(2024, 3, 5));
    c.weight_box->setValue(21.6);
    click(c.add_button);
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown()[0].kind, QString("warn"));
    QVERIFY(ui::shown()[0].text.startsWith("Sorry, that couldn't be saved."));
    QVERIFY(!dir.exists(storage::WEIGHT_FILE));
    QCOMPARE(dir.read(storage::PROFILE_FILE), profile);

    // With the profile mended, the retry stores the weigh-in once.
    dir.write(storage::PROFILE_FILE, "name,Bramble\r\nweight_now,20.0\r\n");
    ui::shown().clear();
    click(c.add_button);
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown()[0].text, QString("Weigh-in recorded."));
    QCOMPARE(storage::load_weights(), (QList<QPair<QString, double>>{{"2024-03-05", 21.6}}));
    QCOMPARE(storage::load_profile().value("weight_now"), QString("21.6"));
}

void TestWeightPage::newest_date_ties()
{
    testing::AppDir dir;
    storage::add_weight("2024-03-01", 19.0);
    storage::add_weight("2024-03-09", 20.4);
    WeightPage page(testing::model());
    const testing::WeightControls c(&page);
    c.date_box->setDate(QDate(2024, 3, 9));
    c.weight_box->setValue(20.8);
    click(c.add_button);
    // Two weigh-ins on the newest day: the profile takes the first stored,
    // the latest line shows the last stored.
    QCOMPARE(storage::load_profile().value("weight_now"), QString("20.4"));
    QCOMPARE(c.latest_line->text(), QString("Latest: 20.8 kg  ·  9 Mar 2024"));
    QCOMPARE(chart_labels(page), (QStringList{"1 Mar=19", "9 Mar=20.4", "9 Mar=20.8"}));
}

void TestWeightPage::earlier_weigh_in_keeps_current()
{
    testing::AppDir dir;
    storage::add_weight("2024-03-09", 20.4);
    WeightPage page(testing::model());
    const testing::WeightControls c(&page);
    c.date_box->setDate(QDate(2024, 2, 1));
    c.weight_box->setValue(18.0);
    click(c.add_button);
    QCOMPARE(storage::load_profile().value("weight_now"), QString("20.4"));
    QCOMPARE(chart_labels(page), (QStringList{"1 Feb=18", "9 Mar=20.4"}));
    QCOMPARE(c.latest_line->text(), QString("Latest: 20.4 kg  ·  9 Mar 2024"));
}

void TestWeightPage::estimate_lines_data()
{
    QTest::addColumn<QString>("weight_now");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("colour");
    QTest::newRow("score 7 above ideal") << "22" << 7
        << "Estimated ideal weight: about 18.3 kg (current 22.0 kg is above ideal)." << "#8f5b06";
    QTest::newRow("score 2 below ideal") << "16" << 2
        << "Estimated ideal weight: about 22.9 kg (current 16.0 kg is below ideal)." << "#c0392b";
    QTest::newRow("score 4 about right") << "12.4" << 4
        << "At this score the current weight (12.4 kg) is about right." << "#1f7a4d";
    QTest::newRow("score 5 about right") << "12.4" << 5
        << "At this score the current weight (12.4 kg) is about right." << "#1f7a4d";
    QTest::newRow("weight not a number") << "heavy" << 7
        << "Add a weigh-in first to estimate an ideal weight." << "#8f5b06";
}

void TestWeightPage::estimate_lines()
{
    QFETCH(QString, weight_now);
    QFETCH(int, score);
    QFETCH(QString, line);
    QFETCH(QString, colour);
    testing::AppDir dir;
    profile_with({{"weight_now", weight_now}});
    WeightPage page(testing::model());
    const testing::WeightControls c(&page);
    QCOMPARE(c.score_box->count(), 9);
    QCOMPARE(c.score_box->currentIndex(), -1);  // no score until the owner chooses one
    if (weight_now.toDouble() > 0)
        QCOMPARE(c.estimate_line->text(), QString("Choose a score to estimate an ideal weight."));
    c.score_box->setCurrentIndex(score - 1);
    QCOMPARE(c.estimate_line->text(), line);
    QCOMPARE(c.description_line->text(), body_condition::BCS[score - 1].description);
    QVERIFY2(c.description_line->styleSheet().contains(colour),
             qPrintable(c.description_line->styleSheet()));
}

void TestWeightPage::set_ideal_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("stored");
    QTest::newRow("score 5 keeps the current weight") << 5 << "12.4";
    QTest::newRow("score 7") << 7 << "10.3";
}

void TestWeightPage::set_ideal()
{
    QFETCH(int, score);
    QFETCH(QString, stored);
    testing::AppDir dir;
    profile_with({{"name", "Bramble"}, {"weight_now", "12.4"}, {"weight_ideal", ""}});
    storage::add_weight("2024-03-01", 12.4);
    WeightPage page(testing::model());
    const testing::WeightControls c(&page);
    c.score_box->setCurrentIndex(score - 1);
    click(c.ideal_button);
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown()[0].title, QString("Ideal weight set"));
    QCOMPARE(ui::shown()[0].text,
             QString("Ideal weight set to about %1 kg. Do check it with your vet.").arg(stored));
    const storage::Profile p = storage::load_profile();
    QCOMPARE(p.value("weight_ideal"), stored);
    QCOMPARE(p.keys(), (QStringList{"name", "weight_now", "weight_ideal"}));
    QCOMPARE(c.chart->renderer().ideal(), std::optional<double>(stored.toDouble()));  // the line moves
}

void TestWeightPage::set_ideal_needs_a_weight()
{
    testing::AppDir dir;
    profile_with({{"name", "Bramble"}, {"weight_ideal", "15.0"}});
    const QByteArray before = dir.read(storage::PROFILE_FILE);
    WeightPage page(testing::model());
    const testing::WeightControls c(&page);
    c.score_box->setCurrentIndex(4);
    click(c.ideal_button);
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown()[0].kind, QString("warn"));
    QCOMPARE(ui::shown()[0].title, QString("Weight needed"));
    QCOMPARE(ui::shown()[0].text, QString("Add a weigh-in first, then set the ideal weight."));
    QCOMPARE(dir.read(storage::PROFILE_FILE), before);
}

void TestWeightPage::range_cutoff_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("cutoff");  // invalid: none
    QTest::newRow("all") << "All" << QDate(2024, 5, 31) << QDate();
    QTest::newRow("3 months from 31 May") << "Last 3 months" << QDate(2024, 5, 31) << QDate(2024, 2, 29);
    QTest::newRow("6 months from 31 Mar") << "Last 6 months" << QDate(2024, 3, 31) << QDate(2023, 9, 30);
    QTest::newRow("12 months from 29 Feb") << "Last 12 months" << QDate(2024, 2, 29) << QDate(2023, 2, 28);
    QTest::newRow("3 months plain") << "Last 3 months" << QDate(2024, 6, 15) << QDate(2024, 3, 15);
}

void TestWeightPage::range_cutoff()
{
    QFETCH(QString, choice);
    QFETCH(QDate, today);
    QFETCH(QDate, cutoff);
    const std::optional<QDate> got = weigh_ins::range_cutoff(choice, today);
    QCOMPARE(got.value_or(QDate()), cutoff);
}

void TestWeightPage::range_choice_filters_chart()
{
    testing::AppDir dir;
    const QDate today = QDate::currentDate();
    const QString on_cutoff = today.addMonths(-3).toString(Qt::ISODate);
    storage::add_weight(today.addMonths(-3).addDays(-1).toString(Qt::ISODate), 18.0);
    storage::add_weight(on_cutoff, 18.5);
    storage::add_weight(date_ago(0), 19.0);
    WeightPage page(testing::model());
    const testing::WeightControls c(&page);
    QCOMPARE(c.chart->renderer().points().size(), 3);

    c.range_box->setCurrentText("Last 3 months");
    QCOMPARE(c.chart->renderer().points().size(), 2);  // the cutoff day itself is in
    QCOMPARE(c.chart->renderer().points()[0].second, 18.5);

    // All weigh-ins older than the range: an empty chart, but the latest
    // line still names the newest weigh-in.
    testing::AppDir old;
    storage::add_weight("2020-01-01", 17.0);
    page.reload();
    QVERIFY(c.chart->renderer().points().isEmpty());
    QCOMPARE(c.latest_line->text(), QString("Latest: 17.0 kg  ·  1 Jan 2020"));
}

void TestWeightPage::unreadable_dates_skipped()
{
    testing::AppDir dir;
    dir.write(storage::WEIGHT_FILE,
              "date,weight_kg\r\n2024-03-01,20.0\r\n5/3/2024,30.0\r\n2024-02-30,31.0\r\n2024-02-01,19.0\r\n");
    WeightPage page(testing::model());
    const testing::WeightControls c(&page);
    QCOMPARE(chart_labels(page), (QStringList{"1 Feb=19", "1 Mar=20"}));
    QCOMPARE(c.latest_line->text(), QString("Latest: 20.0 kg  ·  1 Mar 2024"));

    // A weigh-in added now is compared with the readable dates only.
    c.date_box->setDate(QDate(2024, 1, 15));
    c.weight_box->setValue(18.0);
    click(c.add_button);
    QCOMPARE(storage::load_profile().value("weight_now"), QString("20.0"));
}

void TestWeightPage::clear_all()
{
    testing::AppDir dir;
    WeightPage page(testing::model());
    const testing::WeightControls c(&page);
    click(c.clear_button);
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown()[0].title, QString("Nothing to clear"));
    QCOMPARE(ui::shown()[0].text, QString("There are no weigh-ins yet."));

    profile_with({{"weight_now", "20.0"}, {"weight_ideal", "18.0"}});
    storage::add_weight("2024-03-01", 20.0);
    page.reload();
    ui::shown().clear();

    click(c.clear_button);  // answered No, the default
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown()[0].kind, QString("question"));
    QCOMPARE(ui::shown()[0].title, QString("Clear all weigh-ins?"));
    QCOMPARE(ui::shown()[0].text, QString("This permanently deletes the whole weight history, and "
                                          "cannot be undone.\n\nAre you sure?"));
    QCOMPARE(storage::load_weights().size(), 1);

    ui::shown().clear();
    ui::queue_answer(true);
    click(c.clear_button);
    QCOMPARE(ui::shown().size(), 2);
    QCOMPARE(ui::shown()[1].title, QString("Cleared"));
    QCOMPARE(ui::shown()[1].text, QString("Weight history cleared."));
    QVERIFY(!dir.exists(storage::WEIGHT_FILE));
    QCOMPARE(c.latest_line->text(), QString("No weigh-ins yet."));
    QCOMPARE(c.current_line->text(), QString("Current weight: 20.0 kg"));
    QCOMPARE(storage::load_profile().value("weight_ideal"), QString("18.0"));
}

void TestWeightPage::save_chart()
{
    testing::AppDir dir;
    profile_with({{"name", "   "}});
    WeightPage page(testing::model());
    const testing::WeightControls c(&page);
    page.resize(940, 760);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    click(c.save_button);
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown()[0].title, QString("Nothing to save"));
    QCOMPARE(ui::shown()[0].text, QString("Add a weigh-in first."));

    storage::add_weight("2024-03-01", 20.0);
    storage::add_weight("2024-04-01", 20.6);
    page.reload();
    ui::shown().clear();
    click(c.save_button);  // cancelled
    QVERIFY(ui::shown().isEmpty());
    QCOMPARE(ui::file_dialogs().last().title, QString("Save chart as image"));
    QVERIFY2(ui::file_dialogs().last().text.endsWith(
                 " weight " + QDate::currentDate().toString("yyyy-MM-dd") + ".png\n\nPNG image (*.png)"),
             qPrintable(ui::file_dialogs().last().text));

    const QString path = dir.path() + "/weight.jpg";  // PNG whatever the ending
    ui::queue_file(path);
    click(c.save_button);
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown()[0].title, QString("Saved"));
    QCOMPARE(ui::shown()[0].text, QString("Chart image saved."));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(8).startsWith("\x89PNG"));
    const QSize chart = c.chart->size();
    QVERIFY(chart.height() >= 210);
    QCOMPARE(QImage(path, "PNG").size(), QSize(std::max(chart.width(), 640), chart.height() + 56));

    ui::shown().clear();
    ui::queue_file(dir.path() + "/missing folder/weight.png");
    click(c.save_button);
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown()[0].kind, QString("warn"));
    QCOMPARE(ui::shown()[0].title, QString("Could not save"));
    QCOMPARE(ui::shown()[0].text, QString("Sorry, the image could not be saved there."));
}

QTEST_MAIN(TestWeightPage)
#include "test_weight_page.moc"
