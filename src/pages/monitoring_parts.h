// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Monitoring page's glucose tabs share: their date boxes, their
// list entries and how one is removed, the reading boxes set for the unit,
// and the banner under a reading just saved.

#include "core/storage.h"

#include <QList>
#include <QString>

#include <functional>

class EasySpin;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QWidget;
namespace records {
class Model;
}

namespace monitoring {

// A save the page makes itself and shows the result of itself: true when
// it went through (a refusal is said).
using Save = std::function<bool(const std::function<void()>&)>;

// How a tab of the page reaches the records: the model, and the page's own
// save.
struct Records {
    records::Model& model;
    Save save;
};

// A date box showing today.
QDateEdit* date_box();

// A list entry with the row's note after it, when it has one.
QString with_note(QString entry, const storage::Record& row);

// Deletes the stored row behind the selected entry of a list; without a
// selection the owner is asked to pick one first. True when a row was
// chosen. The row is matched on every field; of identical rows, which keep
// their file order in every list, the one at the entry's place among them.
bool remove_selected(QWidget* parent, QListWidget* list, const QList<storage::Record>& rows,
                     const QString& pick_text, const Save& save,
                     const std::function<void(const storage::Record&, int)>& remove);

// The widgets side by side from the left, without margins.
QHBoxLayout* row_of(const QList<QWidget*>& widgets);

// A glucose box set for `unit` (its decimals, range, step and suffix),
// emptied without signalling.
void config_spin(EasySpin* box, const QString& unit);

// True when the reading may be saved: its date reads and its value is
// above zero; otherwise the owner is told why.
bool reading_ready(QWidget* parent, const QDateEdit* date, const EasySpin* value);

// Shows in `banner` what a reading of `value`, in `unit`, just saved calls
// for against the stored targets.
void show_alert(QWidget* parent, records::Model& model, QLabel* banner, double value, const QString& unit);

} // namespace monitoring
