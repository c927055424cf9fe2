// SPDX-License-Identifier: GPL-3.0-or-later
// The curve tab's import of a glucose sensor's export: the file read with
// its progress, the date order asked where it reads both ways, the dates
// checked against the dog's own, the days chosen and added as curves.
#include "pages/monitoring_curve_tab.h"

#include "core/records/model.h"

#include "core/dates.h"
#include "core/numbers.h"
#include "core/present.h"
#include "core/sensor_import.h"
#include "pages/sensor_dialog.h"
#include "widgets/ui.h"

#include <QDateEdit>
#include <QProgressDialog>
#include <algorithm>

using storage::Record;

std::optional<sensor::Parsed> CurveTab::_read_export(const QString& path, const QString& title)
{
    sensor::Parsed parsed;
    // Shown only when reading takes a while: a large export.
    QProgressDialog progress(QStringLiteral("Reading the sensor export…"), QStringLiteral("Cancel"), 0, 1,
                             this);
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    // The export is read from the file a piece at a time, however large.
    const auto read = [&](std::optional<sensor::DateOrder> order) {
        return ui::guarded(this, ui::Op::Read, [&] {
            parsed = sensor::parse_export_file(path, [&](qsizetype done, qsizetype total) {
                progress.setMaximum(int(std::max<qsizetype>(total, 1) / 1024 + 1));
                progress.setValue(int(std::min(done, total) / 1024));
                return !progress.wasCanceled();
            }, order);
        });
    };
    if (!read(std::nullopt))
        return std::nullopt;
    if (parsed.data && !parsed.data->unsure_stamp.isEmpty()) {
        // Dates that read both ways, with days far apart one way: the
        // owner says which, shown the first date both ways.
        const QString stamp = parsed.data->unsure_stamp;
        const auto as = [&](sensor::DateOrder order) {
            const auto when = sensor::read_timestamp(stamp, order);
            return when ? dates::format(when->first, QStringLiteral("d MMMM yyyy")) : QString();
        };
        const bool day_first = ui::ask_yes_no(
            this, QStringLiteral("Which way are the dates written?"),
            QStringLiteral("The dates in this file can be read two ways. Its first, “%1”, is "
                           "either %2 (day first, as in the UK) or %3 (month first, as in "
                           "the US).\n\nIs it %2?")
                .arg(stamp.trimmed(), as(sensor::DateOrder::DayFirst), as(sensor::DateOrder::MonthFirst)));
        const sensor::DateOrder order = day_first ? sensor::DateOrder::DayFirst : sensor::DateOrder::MonthFirst;
        if (order != parsed.data->order && !read(order))
            return std::nullopt;
    }
    return parsed;
}

void CurveTab::_import_sensor()
{
    const QString title = QStringLiteral("Import sensor readings");
    const QString path = ui::open_file_name(this, title, QString(), QStringLiteral("Sensor export (*.csv *.txt)"));
    if (path.isEmpty())
        return;
    const std::optional<sensor::Parsed> parsed = _read_export(path, title);
    if (!parsed || parsed->stopped)
        return;
    if (!parsed->data) {
        ui::warn(this, QStringLiteral("Not a sensor export"), sensor::not_an_export_text());
        return;
    }
    const sensor::Export& export_data = *parsed->data;

    // Dates far from the dog's own are asked about before anything is chosen.
    QString question;
    if (!ui::guarded(this, ui::Op::Read, [&] {
            question = sensor::dates_question(export_data, sensor::first_record_date(), present::today(),
                                              records_.model.profile().value(QStringLiteral("name")));
        }))
        return;
    if (!question.isEmpty() && !ui::ask_yes_no(this, QStringLiteral("Check the dates"), question))
        return;

    const QString range_note = sensor::range_note(export_data);
    SensorImportDialog dialog(export_data.days, this, range_note);
    if (!run_import_dialog_(dialog))
        return;
    const QSet<QDate> days = dialog.chosen_days();
    if (days.isEmpty())
        return;
    const QList<Record> rows = sensor::curve_rows(export_data, days);
    qsizetype added = 0;
    if (!records_.save([&] { added = records_.model.add_new_readings(rows); }))
        return;

    QString message = QStringLiteral("Imported %1 for %2.")
                          .arg(num::counted(added, QStringLiteral("reading")),
                               num::counted(days.size(), QStringLiteral("day")));
    if (const qsizetype there = rows.size() - added; there > 0)
        message += QStringLiteral(" %1 already there.")
                       .arg(num::whole(there) + (there == 1 ? QStringLiteral(" was") : QStringLiteral(" were")));
    for (const QString& note : {range_note, sensor::left_out_note(export_data)})
        if (!note.isEmpty())
            message += QLatin1Char(' ') + note;
    // Show the newest imported day's curve; the buttons over it step
    // through the others.
    show_day_steps(true);
    const QDate newest = *std::max_element(days.begin(), days.end());
    if (date_->date() != newest)
        date_->setDate(newest);  // refreshes the curve
    else
        _refresh();
    ui::info(this, QStringLiteral("Readings imported"), message);
}
