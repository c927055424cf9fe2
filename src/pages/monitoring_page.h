// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Monitoring page: the glucose units bar over two tabs, "Spot check"
// (single readings) and "Glucose curve" (a whole day's readings and walks,
// the target range, the drawn curve with its nadir, and the saved image).

#include "pages/page.h"
#include "core/storage.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class EasySpin;
class EasyTime;
class GlucoseCurveChart;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class SensorImportDialog;
class QTabWidget;
class QVBoxLayout;
class UrineTab;
class WaterTab;
class LabsTab;
class HypoTab;

class MonitoringPage : public Page {
    Q_OBJECT
public:
    explicit MonitoringPage(records::Model& model, QWidget* parent = nullptr);

    void reload() override;

    // The display unit of every glucose number on the page.
    QString unit;

    QComboBox* unit_box = nullptr;
    QTabWidget* tabs = nullptr;
    // The records vets ask for besides glucose, each on a tab of its own.
    // The tabs of urine tests, water, lab results and hypo episodes, built the first time
    // they are chosen (or asked for here), so a visit to Monitoring costs
    // nothing for them.
    UrineTab* urine_tab();
    WaterTab* water_tab();
    LabsTab* labs_tab();
    HypoTab* hypo_tab();

    // Spot check tab
    QDateEdit* spot_date = nullptr;
    EasyTime* spot_time = nullptr;
    EasySpin* spot_value = nullptr;
    QComboBox* spot_context = nullptr;
    QLineEdit* spot_note = nullptr;
    QPushButton* spot_log = nullptr;
    QListWidget* spot_list = nullptr;
    QPushButton* spot_remove = nullptr;

    // Glucose curve tab
    QDateEdit* curve_date = nullptr;
    // "Adding to the curve of 10 Jun" once a reading is saved under the
    // curve date, with the button that lets the date follow the day again.
    QLabel* curve_kept_text = nullptr;
    QPushButton* new_curve = nullptr;
    EasyTime* curve_time = nullptr;
    EasySpin* curve_value = nullptr;
    QLineEdit* curve_note = nullptr;
    QPushButton* curve_add = nullptr;
    // Under the reading's boxes once one is added: what was added, and the
    // curve so far drawn small, where the owner is looking.
    QLabel* curve_added = nullptr;
    GlucoseCurveChart* preview = nullptr;
    EasyTime* walk_start = nullptr;
    EasyTime* walk_end = nullptr;
    QPushButton* walk_add = nullptr;
    QPushButton* sensor_import = nullptr;
    EasySpin* target_low = nullptr;
    EasySpin* target_high = nullptr;
    QLabel* target_warning = nullptr;
    // What the reading just saved on each tab calls for: the hypo steps
    // below the low target, a ketone check above the high one.
    QLabel* spot_alert = nullptr;
    QLabel* curve_alert = nullptr;
    QLabel* nadir_text = nullptr;
    QLabel* curve_dose = nullptr;  // the vet's dose in force on the curve's day
    QCheckBox* smooth_box = nullptr;
    GlucoseCurveChart* chart = nullptr;
    // Over the chart: the day it shows between the buttons (and keys, in
    // their tooltips) that step to the day before or after with a curve.
    QPushButton* previous_day = nullptr;
    QLabel* curve_day_text = nullptr;
    QPushButton* next_day = nullptr;
    QLabel* range_text = nullptr;
    QPushButton* save_image = nullptr;
    QListWidget* readings_list = nullptr;
    QListWidget* walks_list = nullptr;
    QPushButton* remove_reading = nullptr;
    QPushButton* remove_walk = nullptr;

    void _apply_unit();
    // Shows what a reading just saved in the page's unit calls for.
    void _alert(QLabel* banner, double value);
    void _on_unit(const QString& text);
    void _add_spot();
    void _remove_spot();

    QString _curve_date() const;
    void _save_targets();
    void _add_curve_reading();
    void _add_curve_exercise();
    // Lets the curve date follow the day again, from today.
    void _start_new_curve();
    void _remove_curve_reading();
    void _remove_curve_walk();
    void _on_smooth(bool on);
    // Shows the nearest day before (-1) or after (+1) the curve date that has
    // a curve; nothing when there is none.
    void _step_day(int direction);
    void _refresh_curve();
    void _save_curve_image();
    // Reads a sensor export, lets the owner pick its days and adds them as
    // curve readings.
    void _import_sensor();

    // Shows the import dialog; true when the owner pressed Import. Tests put
    // their own here.
    std::function<bool(SensorImportDialog&)> run_import_dialog;

private:
    template <typename Tab> Tab* _records_tab(Tab*& tab, int index);
    UrineTab* urine_ = nullptr;
    WaterTab* water_ = nullptr;
    LabsTab* labs_ = nullptr;
    HypoTab* hypo_ = nullptr;
    // Date and time boxes the owner has not changed show the present
    // moment; after a save the saved boxes follow it again too.
    void _follow_clock(bool after_save);
    QWidget* _spot_tab();
    QWidget* _curve_tab();
    void _config_spin(EasySpin* box) const;
    void _show_targets();
    // Keeps the curve date across visits once something is saved under it.
    void _keep_curve_date();
    void _show_curve_kept();
    // Lists and draws the given readings of the curve date; nothing when
    // they could not be read.
    void _show_curve(std::optional<QList<storage::Record>> readings);
    // The day over the chart and which way there is another curve; reads
    // the curve days again when `reread` (after a visit or a change).
    void _show_day_steps(bool reread);

    // The stored rows behind each list, in list order.
    QList<storage::Record> spot_rows_;
    QList<storage::Record> curve_rows_;
    QList<storage::Record> walk_rows_;
    // Set once a reading or walk is saved under the curve date: a curve
    // entered across midnight stays one curve until the owner starts another.
    bool curve_kept_ = false;
    // A save of the page's own, which shows its result itself.
    bool saving_ = false;
    bool _save(const std::function<void()>& save);
    // Every day with a curve, oldest first.
    QList<QDate> curve_days_;
    bool days_stale_ = true;
};
