// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Monitoring's "Spot check" tab: a single glucose reading logged on its
// own, and the newest ones stored.

#include "core/storage.h"
#include "pages/monitoring_parts.h"

#include <QList>
#include <QString>
#include <QWidget>

class EasySpin;
class EasyTime;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class SpotCheckTab : public QWidget {
    Q_OBJECT
public:
    SpotCheckTab(const monitoring::Records& records, QWidget* parent);

    // The unit the reading is typed in; empties the reading's box.
    void set_unit(const QString& unit);
    // Date and time boxes the owner has not changed show the present
    // moment; after a save the saved boxes follow it again too.
    void follow_clock(bool after_save);
    // Lists the stored spot checks given, newest first (none: an empty list).
    void show_rows(const QList<storage::Record>& rows);

signals:
    // A spot check was stored or removed: the page reads the readings again.
    void readings_changed();

private:
    void _add();
    void _remove();

    monitoring::Records records_;
    QString unit_;
    QDateEdit* date_ = nullptr;
    EasyTime* time_ = nullptr;
    EasySpin* value_ = nullptr;
    QComboBox* context_ = nullptr;
    QLineEdit* note_ = nullptr;
    QPushButton* log_ = nullptr;
    // What the reading just saved calls for: the hypo steps below the low
    // target, a ketone check above the high one.
    QLabel* alert_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* remove_ = nullptr;
    // The stored rows behind the list, in list order.
    QList<storage::Record> rows_;
};
