// SPDX-License-Identifier: GPL-3.0-or-later
// Date and time boxes that follow the clock: a page left open all day, or
// past midnight, offers the present moment in every box the owner has not
// changed; a box the owner changed keeps its value until it is saved. The
// Home check follows the day the same way.

#include "core/present.h"
#include "gui_testing.h"
#include "home_controls.h"
#include "monitoring_controls.h"
#include "weight_controls.h"

#include "widgets/ui.h"
#include "widgets/inputs.h"
#include "core/dates.h"
#include "core/storage.h"
#include "pages/home_page.h"
#include "pages/monitoring_page.h"
#include "pages/weight_page.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

const QDateTime MORNING(QDate(2026, 3, 5), QTime(8, 0));
const QDateTime EVENING(QDate(2026, 3, 5), QTime(19, 45));
const QDateTime BEFORE_MIDNIGHT(QDate(2026, 3, 5), QTime(23, 50));
const QDateTime AFTER_MIDNIGHT(QDate(2026, 3, 6), QTime(0, 10));

QString shown(QWidget* box)
{
    if (auto* date = qobject_cast<QDateEdit*>(box))
        return dates::iso(date->date());
    return qobject_cast<EasyTime*>(box)->text();
}

// What a box shows at a moment, in the box's own terms.
QString expected(QWidget* box, const QDateTime& moment)
{
    return qobject_cast<QDateEdit*>(box) ? dates::iso(moment.date())
                                         : moment.time().toString("HH:mm");
}

void change_as_owner(QWidget* box)
{
    if (auto* date = qobject_cast<QDateEdit*>(box))
        date->setDate(QDate(2026, 2, 20));
    else
        qobject_cast<EasyTime*>(box)->setText("07:30");
}

QString owners_value(QWidget* box)
{
    return qobject_cast<QDateEdit*>(box) ? QString("2026-02-20") : QString("07:30");
}

// One page with its box, how to show the page again, and how to save what
// the box is for.
struct Fixture {
    std::unique_ptr<QWidget> page;
    QWidget* box = nullptr;
    std::function<void()> visit;
    std::function<void()> save;
};

Fixture make(const QString& which)
{
    Fixture f;
    if (which == "weigh-in date") {
        auto* page = new WeightPage(testing::model());
        f.page.reset(page);
        const testing::WeightControls c(page);
        f.box = c.date_box;
        f.visit = [page] { page->reload(); };
        f.save = [c] {
            c.weight_box->setValue(20.5);
            c.add_button->click();
        };
        return f;
    }
    auto* page = new MonitoringPage(testing::model());
    f.page.reset(page);
    f.visit = [page] { page->reload(); };
    const testing::MonitoringControls m(page);
    if (which == "spot date" || which == "spot time") {
        f.box = which == "spot date" ? static_cast<QWidget*>(m.spot_date) : m.spot_time;
        f.save = [m] {
            m.spot_value->setValue(6.5);
            m.spot_log->click();
        };
    } else if (which == "curve reading time") {
        f.box = m.curve_time;
        f.save = [m] {
            m.curve_value->setValue(6.5);
            m.curve_add->click();
        };
    }
    return f;
}

} // namespace

class TestClockBoxes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testing::setup_app(); }
    void cleanup() { present::pin(QDateTime()); }

    void untouched_box_follows_data();
    void untouched_box_follows();
    void changed_box_kept_until_saved_data();
    void changed_box_kept_until_saved();
    void curve_date_stays_as_chosen();
    void home_check_follows_the_day();
    void home_check_edited_before_midnight_keeps_its_day();
};

void TestClockBoxes::untouched_box_follows_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QDateTime>("built");
    QTest::addColumn<QDateTime>("shown_again");
    for (const char* box : {"spot date", "spot time", "curve reading time", "weigh-in date"}) {
        QTest::addRow("%s across a visit", box) << QString(box) << MORNING << EVENING;
        QTest::addRow("%s across midnight", box) << QString(box) << BEFORE_MIDNIGHT << AFTER_MIDNIGHT;
    }
}

void TestClockBoxes::untouched_box_follows()
{
    QFETCH(QString, box);
    QFETCH(QDateTime, built);
    QFETCH(QDateTime, shown_again);
    testing::AppDir dir;
    present::pin(built);
    Fixture f = make(box);
    QCOMPARE(shown(f.box), expected(f.box, built));
    present::pin(shown_again);
    f.visit();
    QCOMPARE(shown(f.box), expected(f.box, shown_again));
}

void TestClockBoxes::changed_box_kept_until_saved_data()
{
    QTest::addColumn<QString>("box");
    for (const char* box : {"spot date", "spot time", "curve reading time", "weigh-in date"})
        QTest::newRow(box) << QString(box);
}

void TestClockBoxes::changed_box_kept_until_saved()
{
    QFETCH(QString, box);
    testing::AppDir dir;
    present::pin(BEFORE_MIDNIGHT);
    Fixture f = make(box);
    change_as_owner(f.box);
    present::pin(AFTER_MIDNIGHT);
    f.visit();
    QCOMPARE(shown(f.box), owners_value(f.box));

    // Saved with the owner's value, after which the box follows the clock.
    f.save();
    const QString stored = box == "weigh-in date"
                               ? storage::load_weights().value(0).first
                               : box.endsWith("date") ? storage::load_readings().value(0).value("date")
                                                      : storage::load_readings().value(0).value("time");
    QCOMPARE(stored, owners_value(f.box));
    QCOMPARE(shown(f.box), expected(f.box, AFTER_MIDNIGHT));
    present::pin(AFTER_MIDNIGHT.addSecs(3600));
    f.visit();
    QCOMPARE(shown(f.box), expected(f.box, AFTER_MIDNIGHT.addSecs(3600)));
}

// The curve date follows the day while untouched and empty; once a reading
// is saved under it, it stays across visits past midnight, so an overnight
// curve is one curve with its low point, until the owner starts a new one.
void TestClockBoxes::curve_date_stays_as_chosen()
{
    testing::AppDir dir;
    const QDate night(2026, 6, 10);
    present::pin(QDateTime(night, QTime(19, 55)));
    MonitoringPage page(testing::model());
    const testing::MonitoringControls m(&page);
    QVERIFY(m.new_curve->isHidden());
    const auto add_at = [&](const QDateTime& moment, double value) {
        present::pin(moment);
        page.reload();  // the owner comes back to Monitoring for each reading
        m.curve_time->setText(moment.time().toString("HH:mm"));
        m.curve_value->setValue(value);
        m.curve_add->click();
    };
    add_at(QDateTime(night, QTime(20, 0)), 9.8);
    QCOMPARE(m.curve_kept_text->text(), QString("Adding to the curve of 10 Jun"));
    QVERIFY(!m.new_curve->isHidden());
    add_at(QDateTime(night, QTime(23, 55)), 5.2);
    add_at(QDateTime(night.addDays(1), QTime(2, 0)), 5.6);
    add_at(QDateTime(night.addDays(1), QTime(4, 0)), 4.1);
    page.reload();
    QCOMPARE(m.curve_date->date(), night);
    QStringList curves;
    for (const storage::Record& r : storage::load_readings())
        curves << r.value("curve");
    QCOMPARE(curves, QStringList(4, "2026-06-10"));
    QVERIFY2(m.nadir_text->text().contains("4.1"), qPrintable(m.nadir_text->text()));

    // A new curve starts from today and follows the day again.
    m.new_curve->click();
    QCOMPARE(m.curve_date->date(), night.addDays(1));
    QVERIFY(m.new_curve->isHidden());
    present::pin(QDateTime(night.addDays(2), QTime(0, 5)));
    page.reload();
    QCOMPARE(m.curve_date->date(), night.addDays(2));

    // A date the owner chose stays too.
    m.curve_date->setDate(QDate(2026, 2, 1));
    present::pin(QDateTime(night.addDays(3), QTime(0, 5)));
    page.reload();
    m.curve_add->click();
    page.reload();
    QCOMPARE(m.curve_date->date(), QDate(2026, 2, 1));
}

// Left open past midnight, the untouched check becomes the new day's, so
// yesterday's answers are never filed under today.
void TestClockBoxes::home_check_follows_the_day()
{
    testing::AppDir dir;
    present::pin(BEFORE_MIDNIGHT);
    storage::Record worse;
    for (const home::ObsItem& item : home::OBS_ITEMS)
        worse.insert(item.key, "Worse");
    worse.insert("notes", "off his food");
    storage::save_observation("2026-03-05", worse);
    HomePage page(testing::model());
    const testing::HomeControls c(&page);
    QCOMPARE(page.check_day(), BEFORE_MIDNIGHT.date());
    QCOMPARE(c.answers[0]->currentText(), QString("Worse"));

    present::pin(AFTER_MIDNIGHT);
    page.refresh_time();   // the window's one-minute timer
    QCOMPARE(page.check_day(), AFTER_MIDNIGHT.date());
    QCOMPARE(c.answers[0]->currentText(), QString("Normal"));
    QCOMPARE(c.notes->text(), QString());
    c.save_button->click();
    QCOMPARE(ui::shown().last().text, QString("Today's check has been saved."));
    QCOMPARE(storage::load_observation("2026-03-05")->value("notes"), QString("off his food"));
    QCOMPARE(storage::load_observation("2026-03-06")->value("eating"), QString("Normal"));
}

// Answers the owner was giving at 23:50 are saved under that day, and the
// page then moves on to the new day.
void TestClockBoxes::home_check_edited_before_midnight_keeps_its_day()
{
    testing::AppDir dir;
    present::pin(BEFORE_MIDNIGHT);
    HomePage page(testing::model());
    const testing::HomeControls c(&page);
    c.answers[1]->setCurrentIndex(2);
    present::pin(AFTER_MIDNIGHT);
    page.refresh_time();
    QCOMPARE(page.check_day(), BEFORE_MIDNIGHT.date());
    QCOMPARE(c.answers[1]->currentText(), QString("Much more than usual"));

    c.save_button->click();
    QCOMPARE(ui::shown().last().text, QString("The check for 5 Mar 2026 has been saved."));
    QCOMPARE(storage::load_observation("2026-03-05")->value(home::OBS_ITEMS[1].key), QString("Worse"));
    QVERIFY(!storage::load_observation("2026-03-06"));
    QCOMPARE(page.check_day(), AFTER_MIDNIGHT.date());
    QCOMPARE(c.answers[1]->currentText(), QString("Normal"));
}

QTEST_MAIN(TestClockBoxes)
#include "test_clock_boxes.moc"
