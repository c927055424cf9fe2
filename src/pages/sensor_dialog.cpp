// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/sensor_dialog.h"

#include "widgets/ui.h"
#include "core/dates.h"
#include "core/numbers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

SensorImportDialog::SensorImportDialog(const QList<sensor::Day>& days, QWidget* parent,
                                       const QString& note)
    : QDialog(parent), days_(days)
{
    setWindowTitle(QStringLiteral("Import sensor readings"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(18, 16, 18, 16);
    col->setSpacing(10);
    col->addWidget(ui::label(QStringLiteral("Days found in the file: %1. Untick any day you don't "
                                            "want; each ticked day becomes that day's glucose curve.")
                                 .arg(num::whole(days.size())),
                             QStringLiteral("pageDesc"), true));
    range_note = ui::caution_banner();
    range_note->setAccessibleName(QStringLiteral("Readings beyond the sensor's range"));
    ui::set_caution(range_note, note);
    col->addWidget(range_note);

    days_list = new QTreeWidget;
    days_list->setAccessibleName(QStringLiteral("Days found in the file"));
    days_list->setRootIsDecorated(false);
    days_list->setHeaderLabels({QStringLiteral("Day"), QStringLiteral("Readings"),
                                QStringLiteral("First"), QStringLiteral("Last")});
    for (const sensor::Day& d : days) {
        auto* item = new QTreeWidgetItem(days_list);
        item->setText(0, dates::format(d.date, QStringLiteral("ddd d MMM yyyy")));
        item->setText(1, num::whole(d.readings));
        item->setText(2, d.first);
        item->setText(3, d.last);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
    }
    // Every column as wide as its widest entry, the list as wide as its
    // columns, so no date is cut short; the last column takes what is spare.
    // Room between the columns, so the figures read apart; measured in the
    // style sheet's font.
    days_list->setStyleSheet(QStringLiteral("QTreeView::item { padding: 1px 8px; }"));
    days_list->ensurePolished();
    QHeaderView* header = days_list->header();
    header->setStretchLastSection(true);
    const QAbstractItemView* view = days_list;
    int width = 0;
    for (int c = 0; c < 4; ++c) {
        header->setSectionResizeMode(c, c < 3 ? QHeaderView::ResizeToContents : QHeaderView::Stretch);
        width += std::max(view->sizeHintForColumn(c), header->sectionSizeHint(c)) + 8;
    }
    days_list->setMinimumSize(std::max(460, width + 2 * days_list->frameWidth() +
                                                days_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent)),
                              220);
    if (days_list->topLevelItemCount() > 0)
        days_list->setCurrentItem(days_list->topLevelItem(0));

    tick_all = ui::button(QStringLiteral("Tick all"), QStringLiteral("action"));
    tick_none = ui::button(QStringLiteral("Tick none"), QStringLiteral("action"));
    auto* ticks = new QHBoxLayout;
    ticks->setContentsMargins(0, 0, 0, 0);
    ticks->addWidget(tick_all);
    ticks->addWidget(tick_none);
    ticks->addStretch(1);
    col->addLayout(ticks);
    col->addWidget(days_list, 1);
    connect(tick_all, &QPushButton::clicked, this, [this] { set_all_ticked(true); });
    connect(tick_none, &QPushButton::clicked, this, [this] { set_all_ticked(false); });

    QPushButton* cancel = ui::button(QStringLiteral("Cancel"), QStringLiteral("action"));
    import_button = ui::button(QStringLiteral("Import"), QStringLiteral("cta"));
    import_button->setDefault(true);
    col->addLayout(ui::right_row({cancel, import_button}));

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(import_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(days_list, &QTreeWidget::itemChanged, this, [this] { _update_button(); });
    ui::set_handles({{days_list, "days_list"}, {tick_all, "tick_all"}, {tick_none, "tick_none"},
                     {import_button, "import_button"}, {range_note, "range_note"}});
}

QSet<QDate> SensorImportDialog::chosen_days() const
{
    QSet<QDate> out;
    for (int i = 0; i < days_list->topLevelItemCount() && i < days_.size(); ++i)
        if (days_list->topLevelItem(i)->checkState(0) == Qt::Checked)
            out.insert(days_.at(i).date);
    return out;
}

void SensorImportDialog::set_ticked(int row, bool on)
{
    if (QTreeWidgetItem* item = days_list->topLevelItem(row))
        item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

void SensorImportDialog::set_all_ticked(bool on)
{
    for (int row = 0; row < days_list->topLevelItemCount(); ++row)
        set_ticked(row, on);
}

// Import does nothing useful with no day ticked.
void SensorImportDialog::_update_button()
{
    import_button->setEnabled(!chosen_days().isEmpty());
}
