// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialog that lists the days found in a sensor export, each ticked, so
// the owner can leave some out before importing.

#include "core/sensor_import.h"

#include <QDialog>
#include <QSet>

class QLabel;
class QPushButton;
class QTreeWidget;

class SensorImportDialog : public QDialog {
    Q_OBJECT
public:
    // `note`: what the file held beyond the sensor's range, shown above the days.
    explicit SensorImportDialog(const QList<sensor::Day>& days, QWidget* parent = nullptr,
                                const QString& note = QString());

    // The days still ticked.
    QSet<QDate> chosen_days() const;
    // Ticks or clears the day in row `row` (oldest first).
    void set_ticked(int row, bool on);
    // Ticks or clears every day.
    void set_all_ticked(bool on);

private:
    QTreeWidget* days_list = nullptr;
    QPushButton* tick_all = nullptr;
    QPushButton* tick_none = nullptr;
    QPushButton* import_button = nullptr;
    QLabel* range_note = nullptr;

    void _update_button();
    QList<sensor::Day> days_;
};
