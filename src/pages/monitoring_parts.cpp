// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/monitoring_parts.h"

#include "content/glucose_texts.h"
#include "core/records/model.h"

#include "core/glucose.h"
#include "core/present.h"
#include "widgets/inputs.h"
#include "widgets/ui.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <algorithm>

using storage::Record;

namespace monitoring {

// Holds the steps the glucose tabs have in common: setting up input boxes, checking a reading
// before it is saved, raising the banner afterwards and deleting a list entry. The functions keep
// no state of their own; a tab passes in its widgets, the model and the save wrapper. A list and
// its rows must be in the same order, because remove_selected uses the list index directly to pick
// the row.
QDateEdit* date_box()
{
    return ui::date_box(present::today());
}

QString with_note(QString entry, const Record& row)
{
    const QString note = row.value(QStringLiteral("note"));
    if (!note.isEmpty())
        entry += QStringLiteral("   ") + note;
    return entry;
}

bool remove_selected(QWidget* parent, QListWidget* list, const QList<Record>& rows,
                     const QString& pick_text, const Save& save,
                     const std::function<void(const Record&, int)>& remove)
{
    const QList<QListWidgetItem*> chosen = list->selectedItems();
    const int index = chosen.isEmpty() ? -1 : list->row(chosen.first());
    if (index < 0 || index >= rows.size()) {
        ui::info(parent, QStringLiteral("Pick one"), pick_text);
        return false;
    }
    const Record row = rows[index];
    // Counts the identical rows above the chosen one. With equal rows at 0, 2 and 5, choosing 5
    // passes 2, the zero-based place among the three.
    const int occurrence = int(std::count_if(rows.begin(), rows.begin() + index,
                                             [&](const Record& r) { return storage::same_row(r, row); }));
    save([&] { remove(row, occurrence); });
    return true;
}

QHBoxLayout* row_of(const QList<QWidget*>& widgets)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        row->addWidget(w);
    row->addStretch(1);
    return row;
}

void config_spin(EasySpin* box, const QString& unit)
{
    // Changing the range or the value would otherwise signal an edit nobody made.
    const QSignalBlocker block(box);
    if (unit == glucose::MGDL) {
        box->setDecimals(0);
        box->setRange(0, 900);
        box->setSingleStep(1);
        box->setSuffix(QStringLiteral(" mg/dL"));
    } else {
        box->setDecimals(1);
        box->setRange(0.0, 60.0);
        box->setSingleStep(0.1);
        box->setSuffix(QStringLiteral(" mmol/L"));
    }
    // The number isn't converted between units: 5.5 typed for mmol/L becomes 0, which
    // reading_ready refuses until a new reading is typed.
    box->setValue(0);
}

bool reading_ready(QWidget* parent, const QDateEdit* date, const EasySpin* value)
{
    if (!date_readable(date, parent))
        return false;
    if (value->value() <= 0) {
        ui::warn(parent, QStringLiteral("Reading needed"), QStringLiteral("Please enter a reading above zero."));
        return false;
    }
    return true;
}

void show_alert(QWidget* parent, records::Model& model, QLabel* banner, double value, const QString& unit)
{
    // Used when the settings can't be read; like them, it is compared with a value converted to
    // mmol/L.
    QPair<double, double> targets{5.0, 14.0};
    ui::guarded(parent, ui::Op::Read, [&] { targets = glucose::stored_targets(model.settings()); });
    ui::set_caution(banner, glucose_texts::reading_alert(glucose::_convert(value, unit, glucose::MMOL),
                                                   targets.first, targets.second));
}

} // namespace monitoring
