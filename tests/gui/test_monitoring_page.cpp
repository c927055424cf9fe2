// SPDX-License-Identifier: GPL-3.0-or-later
// The Monitoring page as an owner uses it: spot checks, the units switch,
// the glucose curve with its walks, targets, nadir and saved image.

#include "gui_testing.h"
#include "monitoring_controls.h"

#include "widgets/ui.h"
#include "widgets/inputs.h"
#include "core/storage.h"
#include "core/dates.h"
#include "core/present.h"
#include "widgets/chart_view.h"
#include "pages/monitoring_page.h"
#include "render/glucose_chart.h"
#include "render/report.h"
#include "stored_report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using storage::Record;

namespace {

QStringList items(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

void select(QListWidget* list, int row)
{
    list->setCurrentRow(row);
    QVERIFY(list->item(row)->isSelected());
}

void click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

const QString DAY = "2024-03-05";

void curve_reading(const QString& time, double value, const QString& unit = "mmol/L",
                   const QString& note = QString(), const QString& date = DAY)
{
    storage::add_reading(date, time, value, unit, "Curve", note, date);
}

// A page showing DAY on its curve tab.
std::unique_ptr<MonitoringPage> curve_page()
{
    auto page = std::make_unique<MonitoringPage>(testing::model());
    testing::MonitoringControls(page.get()).curve_date->setDate(QDate(2024, 3, 5));
    return page;
}

QList<ui::Shown> shown_of(const QString& kind)
{
    QList<ui::Shown> out;
    for (const ui::Shown& s : ui::shown())
        if (s.kind == kind)
            out << s;
    return out;
}

} // namespace

class TestMonitoringPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testing::setup_app(); }

    void building_stores_nothing();
    void reading_of_zero_refused_data();
    void reading_of_zero_refused();
    void spot_check_logged_and_listed();
    void spot_list_newest_fifteen();
    void remove_needs_a_selection_data();
    void remove_needs_a_selection();
    void unit_switch_clears_box_and_keeps_readings();
    void targets_stored_in_mmol_data();
    void targets_stored_in_mmol();
    void refused_target_warned_once_and_set_aside_when_asked_data();
    void refused_target_warned_once_and_set_aside_when_asked();
    void curve_drawn_in_display_unit();
    void curve_day_gives_the_dose_in_force_then();
    void curve_marks_the_recorded_injections();
    void equal_lowest_names_earlier();
    void walk_times_checked_data();
    void walk_times_checked();
    void unusable_stored_values();
    void date_without_readings_data();
    void date_without_readings();
    void removing_a_curve_reading();
    void remove_takes_the_chosen_row_data();
    void remove_takes_the_chosen_row();
    void unit_in_any_letter_case();
    void smoothing_stored_and_restored();
    void save_curve_image();
    void reading_alerts_data();
    void reading_alerts();
    void low_target_under_the_hypo_level_warns();
    void step_through_curve_days();
    void added_reading_shown_where_added();
    void curve_across_midnight();
};

// A curve begun at 23:59: the reading typed at 00:00 is stored under the
// next day with the curve's day kept, listed with its day, drawn after the
// evening's and named with its date as the nadir; a reading typed earlier
// in the morning, while that time tomorrow is still to come, stays on the
// curve's day.
void TestMonitoringPage::curve_across_midnight()
{
    testing::AppDir dir;
    curve_reading("23:59", 6.0);
    present::pin(QDateTime(QDate(2024, 3, 6), QTime(0, 5)));
    auto page = curve_page();
    const testing::MonitoringControls m(page.get());
    m.tabs->setCurrentIndex(1);
    m.curve_time->setText("00:00");
    m.curve_value->setValue(3.0);
    click(m.curve_add);
    const QList<storage::Record> rows = storage::load_readings();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].value("date"), QString("2024-03-06"));
    QCOMPARE(rows[1].value("time"), QString("00:00"));
    QCOMPARE(rows[1].value("curve"), QString("2024-03-05"));
    QCOMPARE(m.curve_added->text(), QString("Added 00:00 on 6 Mar — 3.0 mmol/L · 2 readings on the curve of 5 Mar"));
    QCOMPARE(items(m.readings_list), (QStringList{"23:59 — 6.0 mmol/L", "6 Mar 00:00 — 3.0 mmol/L"}));
    const QList<CurvePoint> points = m.chart->renderer().points();
    QCOMPARE(points.size(), 2);
    QCOMPARE(points[0].minute, 1439.0);
    QCOMPARE(points[1].minute, 1440.0);
    QVERIFY2(m.nadir_text->text().startsWith("Nadir (lowest): 3.0 mmol/L at 00:00 on 6 Mar 2024."),
             qPrintable(m.nadir_text->text()));
    // Joined to its real neighbour: one minute of time, none of it unknown.
    QVERIFY2(!m.range_text->text().contains("more than three hours"), qPrintable(m.range_text->text()));
    present::pin(QDateTime());

    curve_reading("09:00", 8.0, "mmol/L", QString(), "2024-03-10");
    present::pin(QDateTime(QDate(2024, 3, 10), QTime(10, 0)));
    auto morning = curve_page();
    const testing::MonitoringControls mm(morning.get());
    mm.curve_date->setDate(QDate(2024, 3, 10));
    mm.curve_time->setText("08:00");
    mm.curve_value->setValue(7.0);
    click(mm.curve_add);
    QCOMPARE(storage::load_readings().last().value("date"), QString("2024-03-10"));
    QCOMPARE(items(mm.readings_list), (QStringList{"08:00 — 7.0 mmol/L", "09:00 — 8.0 mmol/L"}));
    present::pin(QDateTime());
}

// Previous day / Next day, by button and by Alt+Left / Alt+Right, go to the
// nearest day with a curve, over days without one and spot checks, and
// stop at the ends.
void TestMonitoringPage::step_through_curve_days()
{
    testing::AppDir dir;
    for (const char* day : {"2024-02-27", "2024-03-01", "2024-03-05", "2024-03-12"})
        curve_reading("08:00", 7.5, "mmol/L", QString(), day);
    storage::add_reading("2024-03-03", "09:00", 6.0, "mmol/L", "Random");  // a spot check: no curve
    auto page = curve_page();
    const testing::MonitoringControls m(page.get());
    m.tabs->setCurrentIndex(1);
    page->resize(1000, 900);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    QCOMPARE(m.curve_day_text->text(), QString("Tue 5 Mar 2024"));
    QVERIFY(m.previous_day->toolTip().contains("Alt+Left"));
    QVERIFY(m.next_day->toolTip().contains("Alt+Right"));

    click(m.previous_day);
    QCOMPARE(m.curve_date->date(), QDate(2024, 3, 1));
    QCOMPARE(m.readings_list->count(), 1);
    QTest::keyClick(m.readings_list, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(m.curve_date->date(), QDate(2024, 2, 27));
    QVERIFY(!m.previous_day->isEnabled());  // the oldest curve
    click(m.previous_day);
    QCOMPARE(m.curve_date->date(), QDate(2024, 2, 27));
    QTest::keyClick(m.curve_note, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(m.curve_date->date(), QDate(2024, 3, 1));
    click(m.next_day);
    click(m.next_day);
    QCOMPARE(m.curve_date->date(), QDate(2024, 3, 12));
    QCOMPARE(m.curve_day_text->text(), QString("Tue 12 Mar 2024"));
    QVERIFY(!m.next_day->isEnabled());  // the newest curve
    QVERIFY(m.previous_day->isEnabled());

    // From a day without a curve, each way to the nearest one.
    m.curve_date->setDate(QDate(2024, 3, 3));
    QVERIFY(m.previous_day->isEnabled() && m.next_day->isEnabled());
    click(m.next_day);
    QCOMPARE(m.curve_date->date(), QDate(2024, 3, 5));

    // A curve added on another day is stepped to at once.
    m.curve_date->setDate(QDate(2024, 3, 20));
    QVERIFY(!m.next_day->isEnabled());
    m.curve_value->setValue(8.0);
    click(m.curve_add);
    m.curve_date->setDate(QDate(2024, 3, 12));
    QVERIFY(m.next_day->isEnabled());
    click(m.next_day);
    QCOMPARE(m.curve_date->date(), QDate(2024, 3, 20));
}

// Adding a curve reading says so beside its button, with the curve so far
// drawn small there, and no message box; another day takes both away.
void TestMonitoringPage::added_reading_shown_where_added()
{
    testing::AppDir dir;
    curve_reading("07:00", 9.0);
    auto page = curve_page();
    const testing::MonitoringControls m(page.get());
    m.tabs->setCurrentIndex(1);
    page->resize(1366, 700);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    QVERIFY(!m.curve_added->isVisible());
    QVERIFY(!m.preview->isVisible());
    m.curve_time->setText("08:30");
    m.curve_value->setValue(6.2);
    const qsizetype boxes = ui::shown().size();
    // The form's boxes and buttons stay put when the lines above them appear.
    const auto places = [&] {
        QList<QPoint> at;
        for (QWidget* w : QList<QWidget*>{m.curve_time, m.curve_add, m.walk_start, m.walk_add})
            at << w->mapTo(page.get(), QPoint(0, 0));
        return at;
    };
    const QList<QPoint> before = places();
    QVERIFY(!m.curve_kept_text->isVisible());
    click(m.curve_add);
    QCOMPARE(ui::shown().size(), boxes);  // no box for a reading
    QCoreApplication::processEvents();
    QVERIFY(m.curve_kept_text->isVisible());
    QCOMPARE(places(), before);
    QVERIFY(m.curve_added->isVisible());
    QCOMPARE(m.curve_added->text(), QString("Added 08:30 — 6.2 mmol/L · 2 readings on 5 Mar"));
    QVERIFY(m.preview->isVisible());
    QCOMPARE(m.preview->renderer().points().size(), 2);
    // Both sit within a screen of the button: in view where the owner is.
    const QPoint button = m.curve_add->mapTo(page.get(), QPoint(0, 0));
    const QPoint line = m.curve_added->mapTo(page.get(), QPoint(0, 0));
    const QPoint small = m.preview->mapTo(page.get(), QPoint(0, m.preview->height()));
    QVERIFY(line.y() > button.y() && line.y() - button.y() < 80);
    QVERIFY(small.y() - button.y() < 400);
    testing::save_png(page.get(), "curve_reading_added");

    m.curve_time->setText("09:30");
    m.curve_value->setValue(5.1);
    click(m.curve_add);
    QCOMPARE(m.curve_added->text(), QString("Added 09:30 — 5.1 mmol/L · 3 readings on 5 Mar"));
    QCOMPARE(m.preview->renderer().points().size(), 3);

    m.curve_date->setDate(QDate(2024, 3, 6));
    QVERIFY(!m.curve_added->isVisible());
    QVERIFY(!m.preview->isVisible());
}

// A reading saved outside the targets says at once, in the page, what it
// calls for; the targets are the stored ones, in the page's unit.
void TestMonitoringPage::reading_alerts_data()
{
    QTest::addColumn<bool>("curve");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("starts"); // empty: no banner
    const QString low = "This reading is below your dog's low target.";
    const QString high = "This reading is above your dog's high target. Check a urine strip for ketones";
    const QString hypo = "This is a hypo level even if your dog seems well.";
    QTest::newRow("spot, low") << false << "mmol/L" << 5.9 << low;
    QTest::newRow("spot, hypo level") << false << "mmol/L" << 3.0 << hypo;
    QTest::newRow("curve, hypo level in mg/dL") << true << "mg/dL" << 54.0 << hypo;
    QTest::newRow("spot, on the low target") << false << "mmol/L" << 6.0 << "";
    QTest::newRow("spot, in range") << false << "mmol/L" << 9.0 << "";
    QTest::newRow("spot, on the high target") << false << "mmol/L" << 12.0 << "";
    QTest::newRow("spot, high") << false << "mmol/L" << 12.1 << high;
    QTest::newRow("curve, low in mg/dL") << true << "mg/dL" << 100.0 << low;
    QTest::newRow("curve, in range in mg/dL") << true << "mg/dL" << 120.0 << "";
    QTest::newRow("curve, high in mg/dL") << true << "mg/dL" << 230.0 << high;
}

void TestMonitoringPage::reading_alerts()
{
    QFETCH(bool, curve);
    QFETCH(QString, unit);
    QFETCH(double, value);
    QFETCH(QString, starts);
    testing::AppDir dir;
    storage::set_setting("glucose_unit", unit);
    storage::set_setting("target_low", "6.00");
    storage::set_setting("target_high", "12.00");
    MonitoringPage page(testing::model());
    const testing::MonitoringControls m(&page);
    page.show();
    QLabel* banner = curve ? m.curve_alert : m.spot_alert;
    QLabel* other = curve ? m.spot_alert : m.curve_alert;
    (curve ? m.curve_value : m.spot_value)->setValue(value);
    click(curve ? m.curve_add : m.spot_log);
    QCOMPARE(storage::load_readings().size(), 1);
    QCOMPARE(banner->text().isEmpty(), starts.isEmpty());
    QVERIFY2(starts.isEmpty() || banner->text().startsWith(starts), qPrintable(banner->text()));
    QVERIFY(!other->isVisibleTo(&page));
    if (!starts.isEmpty()) {
        QTabWidget* tabs = page.findChild<QTabWidget*>();
        QVERIFY(tabs);
        tabs->setCurrentIndex(curve ? 1 : 0);
        QVERIFY(banner->isVisible());
    }
}

void TestMonitoringPage::low_target_under_the_hypo_level_warns()
{
    testing::AppDir dir;
    auto page = curve_page();
    const testing::MonitoringControls m(page.get());
    m.target_low->setValue(3.0);
    QVERIFY2(m.target_warning->text().startsWith("A low target under 3.3 mmol/L"),
             qPrintable(m.target_warning->text()));
    QCOMPARE(storage::get_setting("target_low"), std::optional<QString>("3.00"));
    m.target_low->setValue(3.3);
    QVERIFY(m.target_warning->text().isEmpty());
}

void TestMonitoringPage::building_stores_nothing()
{
    testing::AppDir dir;
    storage::set_setting("smooth_curve", "1");
    const QByteArray settings = dir.read(storage::SETTINGS_FILE);
    MonitoringPage page(testing::model());
    const testing::MonitoringControls m(&page);
    QVERIFY(m.smooth_box->isChecked());
    QCOMPARE(m.unit_box->currentText(), QString("mmol/L"));
    QCOMPARE(m.target_low->value(), 5.0);
    QCOMPARE(m.target_high->value(), 14.0);
    QCOMPARE(dir.read(storage::SETTINGS_FILE), settings);
    QCOMPARE(dir.entries(), QStringList{storage::SETTINGS_FILE});
    QVERIFY(ui::shown().isEmpty());
}

void TestMonitoringPage::reading_of_zero_refused_data()
{
    QTest::addColumn<bool>("curve");
    QTest::newRow("spot check") << false;
    QTest::newRow("curve reading") << true;
}

void TestMonitoringPage::reading_of_zero_refused()
{
    QFETCH(bool, curve);
    testing::AppDir dir;
    MonitoringPage page(testing::model());
    const testing::MonitoringControls m(&page);
    (curve ? m.curve_value : m.spot_value)->setValue(0);
    click(curve ? m.curve_add : m.spot_log);
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown()[0].kind, QString("warn"));
    QCOMPARE(ui::shown()[0].title, QString("Reading needed"));
    QCOMPARE(ui::shown()[0].text, QString("Please enter a reading above zero."));
    QVERIFY(!dir.exists(storage::READINGS_FILE));
}

void TestMonitoringPage::spot_check_logged_and_listed()
{
    testing::AppDir dir;
    MonitoringPage page(testing::model());
    const testing::MonitoringControls m(&page);
    m.spot_date->setDate(QDate(2024, 3, 5));
    m.spot_time->setText("07:30");
    m.spot_value->setValue(6.2);
    m.spot_context->setCurrentIndex(0);
    m.spot_note->setText("  before breakfast ");
    click(m.spot_log);

    const QList<Record> rows = storage::load_readings();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("date"), QString("2024-03-05"));
    QCOMPARE(rows[0].value("time"), QString("07:30"));
    QCOMPARE(rows[0].value("value"), QString("6.2"));
    QCOMPARE(rows[0].value("unit"), QString("mmol/L"));
    QCOMPARE(rows[0].value("context"), QString("Pre-injection (fasting)"));
    QCOMPARE(rows[0].value("note"), QString("before breakfast"));
    QCOMPARE(rows[0].value("curve"), QString());
    QCOMPARE(items(m.spot_list),
             QStringList{"5 Mar · 07:30 — 6.2 mmol/L · Pre-injection (fasting)   before breakfast"});
    QVERIFY(m.spot_note->text().isEmpty());
    QCOMPARE(m.spot_value->value(), 6.2);
    QVERIFY(ui::shown().isEmpty());
}

void TestMonitoringPage::spot_list_newest_fifteen()
{
    testing::AppDir dir;
    for (int day = 1; day <= 14; ++day)
        storage::add_reading(QString("2024-03-%1").arg(day, 2, 10, QChar('0')), "08:00", 5 + day * 0.1,
                             "mmol/L", "Random");
    // Two readings of the same moment, the newest: listed in stored order.
    storage::add_reading("2024-03-20", "08:00", 7.0, "mmol/L", "Random", "first");
    storage::add_reading("2024-03-20", "08:00", 7.0, "mmol/L", "Random", "second");
    storage::add_reading("2024-03-30", "09:00", 8.0, "mmol/L", "Curve", "", "2024-03-30");

    MonitoringPage page(testing::model());
    const testing::MonitoringControls m(&page);
    const QStringList listed = items(m.spot_list);
    QCOMPARE(listed.size(), 15);
    QVERIFY(listed[0].endsWith("first"));
    QVERIFY(listed[1].endsWith("second"));
    QVERIFY(listed[2].startsWith("14 Mar"));
    QVERIFY(listed[14].startsWith("2 Mar"));   // the oldest of sixteen is left out

    select(m.spot_list, 0);
    click(m.spot_remove);
    const QList<Record> spots = storage::spot_readings();
    QCOMPARE(spots.size(), 15);
    QVERIFY(std::none_of(spots.begin(), spots.end(),
                         [](const Record& r) { return r.value("note") == "first"; }));
    QCOMPARE(storage::curve_readings("2024-03-30").size(), 1);
    QVERIFY(items(m.spot_list)[0].endsWith("second"));
    QVERIFY(items(m.spot_list).last().startsWith("1 Mar"));
}

void TestMonitoringPage::remove_needs_a_selection_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("text");
    QTest::newRow("spot check") << 0 << "Select a reading in the list first.";
    QTest::newRow("curve reading") << 1 << "Select a reading in the list first.";
    QTest::newRow("walk") << 2 << "Select a walk in the list first.";
}

void TestMonitoringPage::remove_needs_a_selection()
{
    QFETCH(int, which);
    QFETCH(QString, text);
    testing::AppDir dir;
    storage::add_reading(DAY, "08:00", 6.0, "mmol/L", "Random");
    curve_reading("08:00", 6.0);
    storage::add_exercise(DAY, "10:00", "10:45");
    const QByteArray readings = dir.read(storage::READINGS_FILE);
    const QByteArray walks = dir.read(storage::EXERCISE_FILE);
    auto page = curve_page();
    const testing::MonitoringControls m(page.get());
    click(which == 0 ? m.spot_remove : which == 1 ? m.remove_reading : m.remove_walk);
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown()[0].kind, QString("info"));
    QCOMPARE(ui::shown()[0].title, QString("Pick one"));
    QCOMPARE(ui::shown()[0].text, text);
    QCOMPARE(dir.read(storage::READINGS_FILE), readings);
    QCOMPARE(dir.read(storage::EXERCISE_FILE), walks);
}

void TestMonitoringPage::unit_switch_clears_box_and_keeps_readings()
{
    testing::AppDir dir;
    storage::add_reading(DAY, "07:30", 6.2, "mmol/L", "Random");
    storage::add_reading(DAY, "08:30", 110, "mg/dL", "Random");
    const QByteArray readings = dir.read(storage::READINGS_FILE);

    MonitoringPage page(testing::model());
    const testing::MonitoringControls m(&page);
    m.spot_value->setValue(7.5);
    m.curve_value->setValue(8.1);
    m.unit_box->setCurrentText("mg/dL");

    QCOMPARE(storage::get_setting("glucose_unit"), std::optional<QString>("mg/dL"));
    for (EasySpin* box : {m.spot_value, m.curve_value}) {
        QCOMPARE(box->value(), 0.0);
        QCOMPARE(box->decimals(), 0);
        QCOMPARE(box->maximum(), 900.0);
        QCOMPARE(box->suffix(), QString(" mg/dL"));
    }
    QCOMPARE(m.target_low->value(), 90.0);
    QCOMPARE(m.target_high->value(), 252.0);
    QCOMPARE(dir.read(storage::READINGS_FILE), readings);
    QCOMPARE(items(m.spot_list), (QStringList{"5 Mar · 08:30 — 110 mg/dL · Random",
                                                 "5 Mar · 07:30 — 6.2 mmol/L · Random"}));

    m.unit_box->setCurrentText("mmol/L");
    QCOMPARE(m.spot_value->decimals(), 1);
    QCOMPARE(m.spot_value->maximum(), 60.0);
    QCOMPARE(m.spot_value->suffix(), QString(" mmol/L"));
    QCOMPARE(storage::get_setting("glucose_unit"), std::optional<QString>("mmol/L"));
}

void TestMonitoringPage::targets_stored_in_mmol_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QString>("stored_low");  // empty: nothing stored
    QTest::addColumn<QString>("stored_high");
    // Stored before: 4.00 and 12.00 (72 and 216 mg/dL).
    QTest::newRow("80 mg/dL") << "mg/dL" << 80.0 << 252.0 << "4.44" << "14.00";
    QTest::newRow("90 and 252 mg/dL") << "mg/dL" << 90.0 << 252.0 << "5.00" << "14.00";
    QTest::newRow("mg/dL thirds") << "mg/dL" << 100.0 << 200.0 << "5.56" << "11.11";
    QTest::newRow("mmol/L two decimals") << "mmol/L" << 4.4 << 12.0 << "4.40" << "12.00";
    QTest::newRow("crossed") << "mmol/L" << 14.0 << 5.0 << "" << "";
    QTest::newRow("equal") << "mg/dL" << 252.0 << 252.0 << "" << "";
}

void TestMonitoringPage::targets_stored_in_mmol()
{
    QFETCH(QString, unit);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QString, stored_low);
    QFETCH(QString, stored_high);
    testing::AppDir dir;
    storage::set_setting("glucose_unit", unit);
    storage::set_setting("target_low", "4.00");
    storage::set_setting("target_high", "12.00");
    curve_reading("08:00", 9.0);
    auto page = curve_page();
    const testing::MonitoringControls m(page.get());
    m.target_low->setValue(low);
    m.target_high->setValue(high);

    if (stored_low.isEmpty()) {
        QCOMPARE(m.target_warning->text(),
                 QString("The lower target must be below the upper target — please adjust."));
        QCOMPARE(storage::get_setting("target_low"), std::optional<QString>("4.00"));
        QCOMPARE(storage::get_setting("target_high"), std::optional<QString>("12.00"));
        // The chart keeps the targets in force.
        QCOMPARE(m.chart->renderer().low(), unit == "mg/dL" ? 72.0 : 4.0);
        QCOMPARE(m.chart->renderer().high(), unit == "mg/dL" ? 216.0 : 12.0);
        return;
    }
    QVERIFY(m.target_warning->text().isEmpty());
    QCOMPARE(storage::get_setting("target_low"), std::optional<QString>(stored_low));
    QCOMPARE(storage::get_setting("target_high"), std::optional<QString>(stored_high));
    // The target lines follow at once, drawn from the stored values.
    QCOMPARE(m.chart->renderer().low(), glucose::_convert(stored_low.toDouble(), "mmol/L", unit));
    QCOMPARE(m.chart->renderer().high(), glucose::_convert(stored_high.toDouble(), "mmol/L", unit));

    MonitoringPage again(testing::model());  // shown again in the box's own precision
    const testing::MonitoringControls ma(&again);
    QCOMPARE(ma.target_low->value(), low);
    QCOMPARE(ma.target_high->value(), high);
}

// A settings file with a line the program can't rewrite refuses the
// target's save: typed digit by digit, the owner is asked once, when the
// value is finished. Declined, the folder is byte for byte as it was; agreed,
// the line goes to a dated copy beside the file and the target is saved.
void TestMonitoringPage::refused_target_warned_once_and_set_aside_when_asked_data()
{
    QTest::addColumn<bool>("agree");
    QTest::newRow("declined") << false;
    QTest::newRow("set aside") << true;
}

void TestMonitoringPage::refused_target_warned_once_and_set_aside_when_asked()
{
    QFETCH(bool, agree);
    testing::AppDir dir;
    present::pin(QDateTime(QDate(2026, 12, 21), QTime(9, 0)));
    const QByteArray settings = "glucose_unit,mmol/L\r\nask the vet about the dose\r\n"
                                "target_high,12.00\r\n";
    dir.write(storage::SETTINGS_FILE, settings);
    auto page = curve_page();
    const testing::MonitoringControls m(page.get());
    ui::shown().clear();
    if (agree)
        ui::queue_answer(true);
    m.target_low->setFocus();
    m.target_low->selectAll();
    QTest::keyClicks(m.target_low, "4.5");
    QVERIFY(ui::shown().isEmpty());
    QTest::keyClick(m.target_low, Qt::Key_Return);
    QCOMPARE(ui::shown().size(), 1);
    const QString copy = "app_settings.set-aside-2026-12-21.csv";
    QCOMPARE(storage::SETTINGS_FILE, QString("app_settings.csv"));
    QCOMPARE(ui::shown().first().kind, QString("question"));
    QVERIFY2(ui::shown().first().text.contains("“" + copy + "”"), qPrintable(ui::shown().first().text));
    QVERIFY2(ui::shown().first().text.contains("row 2"), qPrintable(ui::shown().first().text));
    present::pin(QDateTime());
    if (!agree) {
        QCOMPARE(dir.entries(), QStringList{storage::SETTINGS_FILE});
        QCOMPARE(dir.read(storage::SETTINGS_FILE), settings);
        return;
    }
    QCOMPARE(dir.entries(), (QStringList{storage::SETTINGS_FILE, copy}));
    QCOMPARE(dir.read(copy), QByteArray("ask the vet about the dose\r\n"));
    QCOMPARE(storage::get_setting("target_low"), std::optional<QString>("4.50"));
    QCOMPARE(storage::get_setting("target_high"), std::optional<QString>("12.00"));
    QCOMPARE(storage::get_setting("glucose_unit"), std::optional<QString>("mmol/L"));
}

// A curve's day shows the dose the vet had set on that day, from the dose
// history, not today's.
void TestMonitoringPage::curve_day_gives_the_dose_in_force_then()
{
    testing::AppDir dir;
    storage::Profile profile;
    profile.set("dose", "5");
    profile.set("frequency", "Twice daily");
    profile.set("time_am", "07:30");
    profile.set("time_pm", "19:30");
    storage::save_profile(profile);
    dir.write(storage::DOSE_HISTORY_FILE, "date,dose,frequency,time_am,time_pm\r\n"
                                          ",4,Twice daily,07:00,19:00\r\n"
                                          "2024-03-10,5,Twice daily,07:30,19:30\r\n");
    curve_reading("10:00", 9.0);
    curve_reading("10:00", 8.0, "mmol/L", QString(), "2024-03-12");
    auto page = curve_page();
    const testing::MonitoringControls m(page.get());
    QCOMPARE(m.curve_dose->text(), QString("Dose in force that day: 4 units, twice daily (07:00 and 19:00)."));
    m.curve_date->setDate(QDate(2024, 3, 12));
    QCOMPARE(m.curve_dose->text(), QString("Dose in force that day: 5 units, twice daily (07:30 and 19:30)."));
    // A day without readings says nothing of a dose.
    m.curve_date->setDate(QDate(2024, 3, 20));
    QVERIFY(m.curve_dose->text().isEmpty());
}

// The curve marks the day's recorded injections, as the vet report does,
// and the profile's time only for a slot with none recorded.
void TestMonitoringPage::curve_marks_the_recorded_injections()
{
    testing::AppDir dir;
    storage::Profile profile;
    profile.set("frequency", "Twice daily");
    profile.set("time_am", "07:30");
    profile.set("time_pm", "19:30");
    storage::save_profile(profile);
    curve_reading("08:00", 9.0);
    curve_reading("08:00", 8.0, "mmol/L", QString(), "2024-03-06");
    const auto given = [](const QString& date, const QString& time, const QString& slot) {
        storage::save_injection(Record{{"date", date}, {"time", time}, {"slot", slot}, {"units", "4"},
                                       {"outcome", "given"}, {"by", "Sam"}, {"note", ""}});
    };
    given(DAY, "07:30", "morning");
    given(DAY, "19:31", "evening");
    given("2024-03-06", "07:41", "morning");
    auto page = curve_page();
    const testing::MonitoringControls m(page.get());
    QCOMPARE(m.chart->renderer().marks(),
             (QList<glucose::FeedMark>{{450, "injected 07:30"}, {1171, "injected 19:31"}}));
    GlucoseCurveRenderer report_chart;
    testing::set_stored_curve(report_chart, DAY);
    QCOMPARE(m.chart->renderer().marks(), report_chart.marks());
    m.curve_date->setDate(QDate(2024, 3, 6));
    QCOMPARE(m.chart->renderer().marks(),
             (QList<glucose::FeedMark>{{461, "injected 07:41"}, {1170, "fed 19:30"}}));
}

void TestMonitoringPage::curve_drawn_in_display_unit()
{
    testing::AppDir dir;
    storage::Profile profile;
    profile.set("frequency", "Twice daily");
    profile.set("time_am", "07:30");
    profile.set("time_pm", "19:30");
    storage::save_profile(profile);
    storage::set_setting("glucose_unit", "mg/dL");
    curve_reading("10:00", 9.0);
    curve_reading("08:00", 4.2, "mmol/L", "storm");
    curve_reading("12:00", 200, "mg/dL");
    storage::add_exercise(DAY, "09:00", "09:40");

    auto page = curve_page();
    const testing::MonitoringControls m(page.get());
    const QList<CurvePoint> points = m.chart->renderer().points();
    QCOMPARE(points.size(), 3);
    QCOMPARE(points[0].minute, 480.0);
    QCOMPARE(points[0].value, 4.2 * 18.0);
    QCOMPARE(points[1].value, 162.0);
    QCOMPARE(points[2].value, 200.0);
    QCOMPARE(m.chart->renderer().decimals(), 0);
    QCOMPARE(m.chart->renderer().low(), 90.0);
    QCOMPARE(m.chart->renderer().high(), 252.0);
    QCOMPARE(m.chart->renderer().bands(), (QList<ExerciseBand>{{540, 580}}));
    QCOMPARE(m.chart->renderer().marks(), (QList<glucose::FeedMark>{{450, "fed 07:30"}, {1170, "fed 19:30"}}));
    QCOMPARE(items(m.readings_list),
             (QStringList{"08:00 — 4.2 mmol/L   storm", "10:00 — 9.0 mmol/L", "12:00 — 200 mg/dL"}));
    QCOMPARE(items(m.walks_list), QStringList{"09:00 – 09:40"});
    QVERIFY(m.nadir_text->text().startsWith("Nadir (lowest): 76 mg/dL at 08:00 on 5 Mar 2024, 30 m after the set injection time, 07:30. The vet sets"));
}

void TestMonitoringPage::equal_lowest_names_earlier()
{
    testing::AppDir dir;
    curve_reading("14:00", 4.0);
    curve_reading("11:00", 9.5);
    curve_reading("08:00", 4.0);
    auto page = curve_page();
    const testing::MonitoringControls m(page.get());
    QCOMPARE(m.nadir_text->text(),
             QString("Nadir (lowest): 4.0 mmol/L at 08:00 on 5 Mar 2024. The vet sets the insulin dose from the "
                     "nadir, not from a single high reading (which can be a rebound) — but a very "
                     "high reading still matters and is worth telling the vet."));
    QCOMPARE(m.chart->renderer().points()[m.chart->renderer().nadir_index()].time, QString("08:00"));
}

void TestMonitoringPage::walk_times_checked_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("stored");
    QTest::newRow("over midnight") << "23:30" << "00:15" << false;
    QTest::newRow("no length") << "10:00" << "10:00" << false;
    QTest::newRow("a walk") << "10:00" << "10:45" << true;
}

void TestMonitoringPage::walk_times_checked()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, stored);
    testing::AppDir dir;
    curve_reading("08:00", 7.0);
    auto page = curve_page();
    const testing::MonitoringControls m(page.get());
    m.walk_start->setText(start);
    m.walk_end->setText(end);
    click(m.walk_add);
    if (!stored) {
        QCOMPARE(ui::shown().size(), 1);
        QCOMPARE(ui::shown()[0].kind, QString("warn"));
        QCOMPARE(ui::shown()[0].title, QString("Check the walk times"));
        QCOMPARE(ui::shown()[0].text, QString("The walk's end time must be after its start time."));
        QVERIFY(!dir.exists(storage::EXERCISE_FILE));
        QVERIFY(m.chart->renderer().bands().isEmpty());
        return;
    }
    QVERIFY(ui::shown().isEmpty());
    const QList<Record> walks = storage::load_exercise(DAY);
    QCOMPARE(walks.size(), 1);
    QCOMPARE(walks[0].value("start"), start);
    QCOMPARE(walks[0].value("end"), end);
    QCOMPARE(items(m.walks_list), QStringList{start + " – " + end});
    QCOMPARE(m.chart->renderer().bands(), (QList<ExerciseBand>{{600, 645}}));
}

void TestMonitoringPage::unusable_stored_values()
{
    testing::AppDir dir;
    dir.write(storage::READINGS_FILE,
              "date,time,value,unit,context,note,curve\r\n"
              "2024-03-05,09:30,4.8,mmol/L,Curve,storm,2024-03-05\r\n"
              "2024-03-05,10:30,abc,mmol/L,Curve,,2024-03-05\r\n"
              "2024-03-05,1130,6.0,mmol/L,Curve,,2024-03-05\r\n"
              "2024-03-05,12:30,7.0,,Curve,,2024-03-05\r\n"
              "2024-03-05,08:00,n/a,mmol/L,Random,,\r\n");
    dir.write(storage::EXERCISE_FILE, "curve,start,end\r\n2024-03-05,soon,11:00\r\n");
    auto page = curve_page();
    const testing::MonitoringControls m(page.get());
    // Not a number: neither drawn nor listed. Time without a colon: listed,
    // not drawn. No unit: read as mmol/L.
    QCOMPARE(items(m.readings_list),
             (QStringList{"09:30 — 4.8 mmol/L   storm", "12:30 — 7.0 ", "1130 — 6.0 mmol/L"}));
    QCOMPARE(m.chart->renderer().points().size(), 2);
    QCOMPARE(m.chart->renderer().points()[1].value, 7.0);
    QCOMPARE(items(m.walks_list), QStringList{"soon – 11:00"});
    QVERIFY(m.chart->renderer().bands().isEmpty());
    QCOMPARE(items(m.spot_list), QStringList{"5 Mar · 08:00 — n/a mmol/L · Random"});
    QVERIFY(ui::shown().isEmpty());
}

void TestMonitoringPage::date_without_readings_data()
{
    QTest::addColumn<bool>("with_walk");
    QTest::newRow("nothing that day") << false;
    QTest::newRow("a walk but no readings") << true;
}

void TestMonitoringPage::date_without_readings()
{
    QFETCH(bool, with_walk);
    testing::AppDir dir;
    curve_reading("08:00", 6.0);
    storage::add_exercise(DAY, "10:00", "10:30");
    if (with_walk)
        storage::add_exercise("2024-03-06", "09:00", "09:30");
    auto page = curve_page();
    const testing::MonitoringControls m(page.get());
    QCOMPARE(m.readings_list->count(), 1);
    // One reading is too few for a time in range.
    QCOMPARE(m.range_text->text(),
             QString("Time in range: too few readings to work it out — at least two are needed."));

    m.curve_date->setDate(QDate(2024, 3, 6));
    QCOMPARE(m.readings_list->count(), 0);
    QCOMPARE(items(m.walks_list), with_walk ? QStringList{"09:00 – 09:30"} : QStringList{});
    QVERIFY(m.chart->renderer().points().isEmpty());
    QCOMPARE(m.nadir_text->text(), QString("Add the day's readings to build the curve."));
    QVERIFY(m.range_text->text().isEmpty() && m.range_text->isHidden());
}

void TestMonitoringPage::removing_a_curve_reading()
{
    testing::AppDir dir;
    curve_reading("08:00", 6.0, "mmol/L", "first");
    curve_reading("08:00", 6.0, "mmol/L", "second");
    curve_reading("10:00", 8.0);
    storage::add_exercise(DAY, "10:00", "10:30");
    storage::add_exercise(DAY, "15:00", "15:30");
    auto page = curve_page();
    const testing::MonitoringControls m(page.get());

    // Two readings alike in time and value: the chosen one goes.
    select(m.readings_list, 1);
    click(m.remove_reading);
    QCOMPARE(items(m.readings_list), (QStringList{"08:00 — 6.0 mmol/L   first", "10:00 — 8.0 mmol/L"}));

    select(m.walks_list, 1);
    click(m.remove_walk);
    QCOMPARE(items(m.walks_list), QStringList{"10:00 – 10:30"});
    QCOMPARE(m.chart->renderer().bands(), (QList<ExerciseBand>{{600, 630}}));
    QVERIFY(ui::shown().isEmpty());
}

void TestMonitoringPage::remove_takes_the_chosen_row_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("curve");       // the curve tab's list, or the spot list
    QTest::addColumn<int>("entry");        // the list entry chosen
    QTest::addColumn<QByteArray>("left");  // the file afterwards
    const QByteArray head = "date,time,value,unit,context,note,curve\r\n";
    const QByteArray mg = "2024-03-05,07:30,120,mg/dL,Before food,,\r\n";
    const QByteArray mmol = "2024-03-05,07:30,120,mmol/L,Before food,,\r\n";
    const QByteArray other = "2024-03-04,07:30,6.0,mmol/L,Before food,,\r\n";
    // The list shows the mg/dL reading first (same moment, stored first).
    QTest::newRow("mistyped unit: only the mg/dL one goes")
        << head + mg + mmol << false << 0 << head + mmol;
    QTest::newRow("mistyped unit: only the mmol/L one goes")
        << head + mg + mmol << false << 1 << head + mg;
    // Identical rows apart in the file: the entry's place among them counts.
    QTest::newRow("second of two identical spot checks")
        << head + mg + other + mg << false << 1 << head + mg + other;
    QTest::newRow("first of two identical spot checks")
        << head + mg + other + mg << false << 0 << head + other + mg;
    const QByteArray c1 = "2024-03-05,08:00,6.0,mmol/L,Curve,,2024-03-05\r\n";
    const QByteArray c2 = "2024-03-05,08:00,6.0,mmol/L,Curve,storm,2024-03-05\r\n";
    const QByteArray c3 = "2024-03-05,07:00,9.0,mmol/L,Curve,,2024-03-05\r\n";
    QTest::newRow("curve reading differing only in its note")
        << head + c1 + c2 + c3 << true << 2 << head + c1 + c3;
    QTest::newRow("second identical curve reading, sorted after an earlier time")
        << head + c1 + c3 + c1 << true << 2 << head + c1 + c3;
}

void TestMonitoringPage::remove_takes_the_chosen_row()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, curve);
    QFETCH(int, entry);
    QFETCH(QByteArray, left);
    testing::AppDir dir;
    dir.write(storage::READINGS_FILE, file);
    auto page = curve_page();
    const testing::MonitoringControls m(page.get());
    QListWidget* list = curve ? m.readings_list : m.spot_list;
    select(list, entry);
    click(curve ? m.remove_reading : m.spot_remove);
    QCOMPARE(dir.read(storage::READINGS_FILE), left);
    QVERIFY(ui::shown().isEmpty());
}

// A hand-typed "mg/dl" is mg/dL in the lists and the chart; the file keeps
// its own spelling.
void TestMonitoringPage::unit_in_any_letter_case()
{
    testing::AppDir dir;
    const QByteArray file = "date,time,value,unit,context,note,curve\r\n"
                            "2024-03-05,07:30,126,mg/dl,Random,,\r\n"
                            "2024-03-05,08:00,90,MG/DL,Curve,,2024-03-05\r\n";
    dir.write(storage::READINGS_FILE, file);
    auto page = curve_page();
    const testing::MonitoringControls m(page.get());
    QCOMPARE(items(m.spot_list), QStringList{"5 Mar · 07:30 — 126 mg/dL · Random"});
    QCOMPARE(items(m.readings_list), QStringList{"08:00 — 90 mg/dL"});
    QCOMPARE(m.chart->renderer().points().size(), 1);
    QCOMPARE(m.chart->renderer().points()[0].value, 5.0);   // shown in mmol/L
    QVERIFY2(m.nadir_text->text().startsWith("Nadir (lowest): 5.0 mmol/L at 08:00 on 5 Mar 2024."),
             qPrintable(m.nadir_text->text()));
    QCOMPARE(dir.read(storage::READINGS_FILE), file);
}

void TestMonitoringPage::smoothing_stored_and_restored()
{
    testing::AppDir dir;
    curve_reading("08:00", 6.0);
    auto page = curve_page();
    const testing::MonitoringControls m(page.get());
    QVERIFY(!m.smooth_box->isChecked());
    m.smooth_box->setChecked(true);
    QCOMPARE(storage::get_setting("smooth_curve"), std::optional<QString>("1"));
    QVERIFY(m.chart->renderer().smooth());
    MonitoringPage fresh(testing::model());
    QVERIFY(testing::MonitoringControls(&fresh).smooth_box->isChecked());
    m.smooth_box->setChecked(false);
    QCOMPARE(storage::get_setting("smooth_curve"), std::optional<QString>("0"));
    QVERIFY(!m.chart->renderer().smooth());
}

void TestMonitoringPage::save_curve_image()
{
    testing::AppDir dir;
    auto page = curve_page();
    const testing::MonitoringControls m(page.get());
    page->resize(940, 760);
    m.tabs->setCurrentIndex(1);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));

    click(m.save_image);
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown()[0].title, QString("Nothing to save"));
    QCOMPARE(ui::shown()[0].text, QString("Add some readings first."));

    curve_reading("08:00", 6.0);
    curve_reading("12:00", 3.8);
    page->reload();
    ui::shown().clear();

    click(m.save_image);  // cancelled: nothing happens
    QVERIFY(ui::shown().isEmpty());
    QCOMPARE(ui::file_dialogs().last().title, QString("Save curve as image"));
    QVERIFY2(ui::file_dialogs().last().text.endsWith(" curve " + dates::iso(m.curve_date->date())
                                                     + ".png\n\nPNG image (*.png)"),
             qPrintable(ui::file_dialogs().last().text));

    const QString path = dir.path() + "/curve.png";
    ui::queue_file(path);
    click(m.save_image);
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown()[0].kind, QString("info"));
    QCOMPARE(ui::shown()[0].title, QString("Saved"));
    QCOMPARE(ui::shown()[0].text, QString("Curve image saved."));
    const QImage image(path);
    const QSize chart = m.chart->size();
    QVERIFY(chart.width() > 300);
    QCOMPARE(image.size(), QSize(std::max(chart.width(), 640), chart.height() + 56));

    ui::shown().clear();
    ui::queue_file(dir.path() + "/missing folder/curve.png");
    click(m.save_image);
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown()[0].kind, QString("warn"));
    QCOMPARE(ui::shown()[0].title, QString("Could not save"));
    QCOMPARE(ui::shown()[0].text, QString("Sorry, that couldn't be saved there."));
    QVERIFY(shown_of("info").isEmpty());
}

QTEST_MAIN(TestMonitoringPage)
#include "test_monitoring_page.moc"
