// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Monitoring's "Glucose curve" tab: a whole day's readings and walks, the
// target range, the drawn curve with its nadir and the dose in force that
// day, stepping to the days before and after with a curve, the saved
// image and the import of a glucose sensor's export.

#include "core/storage.h"
#include "pages/monitoring_parts.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class EasySpin;
class EasyTime;
class GlucoseCurveChart;
class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class SensorImportDialog;
namespace sensor { struct Parsed; }

class CurveTab : public QWidget {
    Q_OBJECT
public:
    CurveTab(const monitoring::Records& records, QWidget* parent);

    // The unit readings are typed and shown in: empties the reading's box
    // and shows the targets in it.
    void set_unit(const QString& unit);
    // The time box the owner has not changed shows the present moment, and
    // the curve date today while nothing has been saved under it.
    void follow_clock(bool after_save);
    // The curve date, as stored ("2024-03-05").
    QString curve_date() const;
    // Lists and draws the given readings of the curve date; nothing when
    // they could not be read.
    void show_curve(std::optional<QList<storage::Record>> readings);
    // The day over the chart and which way there is another curve; reads
    // the curve days again when `reread` (after a visit or a change), once
    // the tab is the one shown.
    void show_day_steps(bool reread);
    // Whether the tab is the page's chosen one.
    void set_chosen(bool chosen);
    // Shows the import dialog; true when the owner pressed Import. Tests
    // put their own here.
    void set_import_dialog(std::function<bool(SensorImportDialog&)> run);

private:
    // What the curve card says while there is no curve to draw.
    static const QString NO_CURVE;

    void _build_entry(QVBoxLayout* col);
    void _build_entry_rows(QGridLayout* entry);
    void _build_range(QVBoxLayout* col);
    void _build_curve(QVBoxLayout* col);
    void _build_lists(QVBoxLayout* col);
    void _connect();

    void _show_targets();
    void _save_targets();
    void _add_reading();
    void _add_walk();
    void _remove_reading();
    void _remove_walk();
    void _on_smooth(bool on);
    // Keeps the curve date across visits once something is saved under it.
    void _keep_date();
    void _show_kept();
    // Lets the curve date follow the day again, from today.
    void _start_new_curve();
    // Shows the nearest day before (-1) or after (+1) the curve date that has
    // a curve; nothing when there is none.
    void _step_day(int direction);
    void _refresh();
    // The readings and walks of the curve date listed and drawn; throws
    // what the data store throws.
    void _show_readings(const QList<storage::Record>& readings);
    // The readings that have a value, listed in the order of the curve's
    // time axis.
    void _list_readings(const QList<storage::Record>& readings);
    // An empty curve rather than a stale one.
    void _show_nothing();
    void _save_image();
    // Reads a sensor export, lets the owner pick its days and adds them as
    // curve readings.
    void _import_sensor();
    // The export at `path` read, its date order asked where it reads both
    // ways; nothing when it could not be read or the owner stopped it.
    std::optional<sensor::Parsed> _read_export(const QString& path, const QString& title);

    monitoring::Records records_;
    QString unit_;
    QDateEdit* date_ = nullptr;
    // "Adding to the curve of 10 Jun" once a reading is saved under the
    // curve date, with the button that lets the date follow the day again.
    QLabel* kept_text_ = nullptr;
    QPushButton* new_curve_ = nullptr;
    EasyTime* time_ = nullptr;
    EasySpin* value_ = nullptr;
    QLineEdit* note_ = nullptr;
    QPushButton* add_ = nullptr;
    // Under the reading's boxes once one is added: what was added, and the
    // curve so far drawn small, where the owner is looking.
    QLabel* added_ = nullptr;
    GlucoseCurveChart* preview_ = nullptr;
    EasyTime* walk_start_ = nullptr;
    EasyTime* walk_end_ = nullptr;
    QPushButton* walk_add_ = nullptr;
    // What the reading just saved calls for: the hypo steps below the low
    // target, a ketone check above the high one.
    QLabel* alert_ = nullptr;
    QPushButton* sensor_import_ = nullptr;
    EasySpin* target_low_ = nullptr;
    EasySpin* target_high_ = nullptr;
    QLabel* target_warning_ = nullptr;
    QLabel* nadir_text_ = nullptr;
    QLabel* dose_ = nullptr;  // the vet's dose in force on the curve's day
    QCheckBox* smooth_box_ = nullptr;
    GlucoseCurveChart* chart_ = nullptr;
    // Over the chart: the day it shows between the buttons (and keys, in
    // their tooltips) that step to the day before or after with a curve.
    QPushButton* previous_day_ = nullptr;
    QLabel* day_text_ = nullptr;
    QPushButton* next_day_ = nullptr;
    QLabel* range_text_ = nullptr;
    QPushButton* save_image_ = nullptr;
    QListWidget* readings_list_ = nullptr;
    QListWidget* walks_list_ = nullptr;
    QPushButton* remove_reading_ = nullptr;
    QPushButton* remove_walk_ = nullptr;

    std::function<bool(SensorImportDialog&)> run_import_dialog_;
    // The stored rows behind each list, in list order.
    QList<storage::Record> reading_rows_;
    QList<storage::Record> walk_rows_;
    // Set once a reading or walk is saved under the curve date: a curve
    // entered across midnight stays one curve until the owner starts another.
    bool kept_ = false;
    bool chosen_ = false;
    // Every day with a curve, oldest first.
    QList<QDate> days_;
    bool days_stale_ = true;
};
