// SPDX-License-Identifier: GPL-3.0-or-later
// The curve tab at work: the targets, the curve date kept or followed, the
// day's readings and walks listed and drawn, added and removed, the days
// stepped through and the curve saved as an image.
#include "pages/monitoring_curve_tab.h"
#include "pages/monitoring_parts.h"

#include "content/glucose_texts.h"
#include "core/curves.h"
#include "core/dates.h"
#include "core/dose_history.h"
#include "core/file_names.h"
#include "core/glucose.h"
#include "core/records/model.h"
#include "core/injections.h"
#include "core/numbers.h"
#include "core/present.h"
#include "core/times.h"
#include "render/chart_image.h"
#include "render/glucose_chart.h"
#include "widgets/chart_view.h"
#include "widgets/inputs.h"
#include "widgets/ui.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <limits>

using glucose::MMOL;
using storage::Record;

// Shows one day at a time, and the date box is the only holder of that day: the lists, chart,
// preview and sentences are rebuilt from the store for whatever date it holds. Changes go through
// records_.save and are then read back by _refresh, which hands the rows to show_curve and on to
// _show_readings, or to _show_nothing when reading fails. Targets are stored in MMOL and converted
// to unit_ on the way to the screen, so set_unit has to run before anything is converted. kept_
// decides whether the date may follow the clock, and days_ holds the days the step buttons can
// reach.
const QString CurveTab::NO_CURVE = QStringLiteral("Add the day's readings to build the curve.");

// Takes the place of the runner set in the constructor, which calls exec() on the dialog.
void CurveTab::set_import_dialog(std::function<bool(SensorImportDialog&)> run)
{
    run_import_dialog_ = std::move(run);
}

// The boxes are set up for the unit first, because _show_targets then writes values converted to
// it. The targets come from the store again rather than from the boxes, so switching units back
// and forth adds up no rounding.
void CurveTab::set_unit(const QString& unit)
{
    unit_ = unit;
    for (EasySpin* box : {value_, target_low_, target_high_})
        monitoring::config_spin(box, unit_);
    _show_targets();
}

void CurveTab::_show_targets()
{
    ui::guarded(this, ui::Op::Read, [&] {
        const auto [low, high] = glucose::stored_targets(records_.model.settings());
        // Both boxes are silenced before either is set. Otherwise the first setValue would run
        // _save_targets while the other box still held its old number, and that mixed pair would
        // be saved.
        const QSignalBlocker block_low(target_low_);
        const QSignalBlocker block_high(target_high_);
        target_low_->setValue(glucose::_convert(low, MMOL, unit_));
        target_high_->setValue(glucose::_convert(high, MMOL, unit_));
    });
}

void CurveTab::_save_targets()
{
    // Compared and stored in MMOL whatever unit is on screen, so a later change of unit leaves the
    // stored targets as they are.
    const double low = glucose::_convert(target_low_->value(), unit_, MMOL);
    const double high = glucose::_convert(target_high_->value(), unit_, MMOL);
    // Equal targets are refused too: 5 and 5 stop here. Returning before the save leaves the last
    // valid pair in the store, and the chart keeps drawing that one.
    if (low >= high) {
        target_warning_->setText(
            QStringLiteral("The lower target must be below the upper target — please adjust."));
        return;
    }
    // Saved as set, with a warning: the vet may have a reason.
    target_warning_->setText(glucose_texts::low_target_warning(low));
    // Both targets are written in one save, whichever box changed, so the stored pair is the pair
    // that was just compared.
    records_.save([&] {
        records_.model.set({{records::Setting::TargetLow, num::fixed(low, 2)},
                            {records::Setting::TargetHigh, num::fixed(high, 2)}});
    });
    // Runs even when the save was refused: the chart takes its targets from the store, not from
    // the boxes.
    _refresh();
}

void CurveTab::follow_clock(bool after_save)
{
    // Read once for both boxes, so the time and the date cannot come from either side of midnight.
    const QDateTime moment = present::now();
    ui::follow_clock(time_, moment.time(), after_save);
    // The curve date follows only while untouched and nothing has been saved
    // under it: a curve entered across midnight stays one curve.
    if (!kept_) {
        // An unblocked change would run the dateChanged handler, which hides the line and preview
        // of the reading just added and redraws the curve.
        const QSignalBlocker block(date_);
        ui::follow_clock(date_, moment.date());
    }
    _show_kept();
}

// Called only after a save went through. From then on follow_clock leaves the date alone until
// _start_new_curve clears the flag.
void CurveTab::_keep_date()
{
    kept_ = true;
    _show_kept();
}

void CurveTab::_show_kept()
{
    // The day is taken from the date box each time, so stepping to another day while kept_ is set
    // names that day as the one being added to.
    kept_text_->setText(kept_ ? QStringLiteral("Adding to the curve of ") + dates::day_month(curve_date())
                              : QString());
    kept_text_->setVisible(kept_);
    new_curve_->setVisible(kept_);
}

void CurveTab::_start_new_curve()
{
    // Cleared before the date moves, so a dateChanged handler already sees the new state. The two
    // calls at the end are needed when the box already shows today, since Qt then sends no
    // dateChanged.
    kept_ = false;
    ui::follow_clock(date_, present::today(), true);
    _show_kept();
    _refresh();
}

QString CurveTab::curve_date() const
{
    return dates::iso(date_->date());
}

void CurveTab::_refresh()
{
    // An empty list and a failed read are kept apart: a day without readings still has its walks
    // listed, while a failure passes nullopt and shows an empty curve.
    QList<Record> rows;
    if (ui::guarded(this, ui::Op::Read, [&] { rows = records_.model.curve_readings(curve_date()); }))
        show_curve(rows);
    else
        show_curve(std::nullopt);
}

void CurveTab::show_curve(std::optional<QList<Record>> readings)
{
    // _show_readings can fail halfway, with the list filled but the chart not yet drawn.
    // _show_nothing then clears the readings and the curve, so the two don't disagree.
    const bool ok = readings && ui::guarded(this, ui::Op::Read, [&] { _show_readings(*readings); });
    if (!ok)
        _show_nothing();
    range_text_->setVisible(!range_text_->text().isEmpty());
    dose_->setVisible(!dose_->text().isEmpty());
    show_day_steps(false);
    // Built after the sentences are set. With no time-in-range text the join leaves a trailing
    // space, which trimmed() removes.
    chart_->setAccessibleDescription(
        QStringList{nadir_text_->text(), range_text_->text()}.join(QLatin1Char(' ')).trimmed());
}

void CurveTab::_list_readings(const QList<Record>& readings)
{
    const QString date = curve_date();
    const QDate curve_day = date_->date();
    // In the order of the curve's axis: a reading after midnight comes
    // after the evening's. Readings whose time can't be read come last, in
    // stored order.
    QList<std::pair<double, Record>> ordered;
    // The largest double as the key puts unreadable times at the end, and the stable sort keeps
    // readings with equal keys in stored order.
    for (const Record& r : readings)
        ordered.append({curves::minute_of(r, curve_day).value_or(std::numeric_limits<double>::max()), r});
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    // reading_rows_ and the list must match index for index, because a removal finds the stored
    // row through the selected line. They are cleared together, and a reading without a usable
    // value is skipped before it is added to either.
    reading_rows_.clear();
    readings_list_->clear();
    for (const auto& [minute, r] : ordered) {
        const QString value = r.value(QStringLiteral("value"));
        const int beyond = glucose::beyond_of(value);
        if (!num::parse(value) && beyond == 0)
            continue;
        // The reading's own day when it is not the curve's.
        const QString taken = r.value(QStringLiteral("date"));
        // On the curve of 2024-03-05, a reading dated 2024-03-06 at 00:30 is listed with its own
        // day before the time; one dated 2024-03-05, or with no date, shows the time alone.
        const QString when = (taken.isEmpty() || taken == date ? QString() : dates::day_month(taken) + " ")
                             + r.value(QStringLiteral("time"));
        reading_rows_.append(r);
        // Shown in the unit the reading was stored with, while the chart draws the same reading in
        // unit_.
        const QString shown_value =
            beyond != 0 ? glucose::point_text(CurvePoint{0, 0, QString(), beyond}, 0, QString())
                        : glucose::_disp(value, r.value(QStringLiteral("unit"))) + QLatin1Char(' ')
                              + glucose::unit_name(r.value(QStringLiteral("unit")));
        readings_list_->addItem(monitoring::with_note(when + QStringLiteral(" — ") + shown_value, r));
    }
}

void CurveTab::_show_readings(const QList<Record>& readings)
{
    const QString date = curve_date();
    const QDate curve_day = date_->date();
    const QList<CurvePoint> points = curves::points(readings, curve_day, unit_);
    _list_readings(readings);

    QList<ExerciseBand> bands;
    // Every walk gets a line, even one whose times can't be parsed, so walk_rows_ matches the list
    // index for index. Only the shaded band needs both times.
    walk_rows_ = records_.model.walks_on(date);
    walks_list_->clear();
    for (const Record& w : walk_rows_) {
        const QString start = w.value(QStringLiteral("start")), end = w.value(QStringLiteral("end"));
        const std::optional<int> s = times::minutes(start), e = times::minutes(end);
        // With readings, the band is placed against the first and last point of the curve. Without
        // them the plain minutes of the day serve: 10:00 to 10:45 becomes 600 to 645.
        if (s && e && !points.isEmpty())
            bands.append(curves::walk_minutes(*s, *e, points.first().minute, points.last().minute));
        else if (s && e)
            bands.append({double(*s), double(*e)});
        walks_list_->addItem(start + QStringLiteral(" – ") + end);
    }

    const auto [low_mmol, high_mmol] = glucose::stored_targets(records_.model.settings());
    const double low = glucose::_convert(low_mmol, MMOL, unit_);
    const double high = glucose::_convert(high_mmol, MMOL, unit_);
    const storage::Profile profile = records_.model.profile();
    // Read beyond the curve's own day, because a curve can run past midnight.
    const std::shared_ptr<const injections::Log> log =
        records_.model.log_for_days(curve_day, curve_day.addDays(2));
    // The marks of each day the curve reaches: its recorded injections
    // where there are any, as the vet report marks them; the profile's
    // times otherwise.
    const QList<glucose::FeedMark> marks =
        points.isEmpty() ? glucose::feed_marks(profile) : curves::day_marks(profile, *log, curve_day, points);
    // The preview is given the data even while hidden, so _add_reading only has to show it.
    for (GlucoseCurveChart* view : {chart_, preview_})
        view->set_data(points, bands, low, high, low, high, smooth_box_->isChecked(),
                       glucose::decimals(unit_), marks);

    range_text_->setText(points.isEmpty() ? QString() : glucose::range_line(points, low, high, unit_));
    // The dose the vet had set on that day, which may not be today's.
    const std::optional<QDate> day = dates::parse_iso(date);
    // Left empty when there is no point to draw, and show_curve hides the label when its text is
    // empty.
    dose_->setText(points.isEmpty() || !day
                       ? QString()
                       : QStringLiteral("Dose in force that day: %1.")
                             .arg(dose_history::describe(dose_history::in_force(
                                 records_.model.dose_history(), profile,
                                 injections::curve_injection(profile, *log, *day)))));
    if (points.isEmpty()) {
        nadir_text_->setText(NO_CURVE);
        return;
    }
    QString sentence = curves::nadir_sentence(points, curve_day, unit_, marks);
    // Relies on nadir_sentence ending in exactly one closing character; the text joined on below
    // brings its own full stop.
    sentence.chop(1);  // the full stop
    nadir_text_->setText(sentence +
                         QStringLiteral(". The vet sets the insulin dose from the nadir, not from a single "
                                        "high reading (which can be a rebound) — but a very high reading "
                                        "still matters and is worth telling the vet."));
}

void CurveTab::_show_nothing()
{
    reading_rows_.clear();
    readings_list_->clear();
    // The limits last drawn are used again, as the stored targets may be the very thing that could
    // not be read. Nothing here touches the store.
    const GlucoseCurveRenderer& drawn = chart_->renderer();
    for (GlucoseCurveChart* view : {chart_, preview_})
        view->set_data({}, {}, drawn.low(), drawn.high(), drawn.low(), drawn.high(), smooth_box_->isChecked(),
                       glucose::decimals(unit_));
    nadir_text_->setText(NO_CURVE);
    range_text_->clear();
    dose_->clear();
}

void CurveTab::_add_reading()
{
    if (!monitoring::reading_ready(this, date_, value_))
        return;
    const QString date = curve_date();
    const QString time = time_->time().toString(QStringLiteral("HH:mm"));
    QString taken = date;
    // The day is worked out inside the save because it needs the curve's stored readings. A
    // reading at 00:30 on the curve of 2024-03-05 may be filed under 2024-03-06; add_reading gets
    // both dates, so it still belongs to the curve it was entered for.
    const bool saved = records_.save([&] {
        // Stored under the day it was taken: the curve's, or the next for a
        // reading after midnight.
        const int minute = time_->time().hour() * 60 + time_->time().minute();
        taken = dates::iso(curves::reading_day(date_->date(), records_.model.curve_readings(date), minute,
                                               present::now()));
        records_.model.add_reading(taken, time, value_->value(), unit_, QStringLiteral("Curve"),
                                   note_->text().trimmed(), date);
    });
    // Leaves the time, value and note as typed, so the owner can try again.
    if (!saved)
        return;
    const QString added = time + (taken == date ? QString() : " on " + dates::day_month(taken))
                          + QStringLiteral(" — ") + num::fixed(value_->value(), glucose::decimals(unit_))
                          + QLatin1Char(' ') + unit_;
    monitoring::show_alert(this, records_.model, alert_, value_->value(), unit_);
    _keep_date();
    note_->clear();
    ui::follow_clock(time_, present::now().time(), true);
    // Has to come before the text below, which counts reading_rows_ and should include the new
    // reading.
    _refresh();
    // This may be the day's first reading, which makes it a day the step buttons can reach.
    show_day_steps(true);
    added_->setText(QStringLiteral("Added %1 · %2 %3")
                        .arg(added, num::counted(reading_rows_.size(), QStringLiteral("reading")),
                             (taken == date ? QStringLiteral("on ") : QStringLiteral("on the curve of "))
                                 + dates::day_month(date)));
    added_->show();
    preview_->show();
}

void CurveTab::_add_walk()
{
    if (!date_readable(date_, this))
        return;
    const QString start = walk_start_->time().toString(QStringLiteral("HH:mm"));
    const QString end = walk_end_->time().toString(QStringLiteral("HH:mm"));
    const std::optional<int> s = times::minutes(start), e = times::minutes(end);
    // Times are compared within one day, so 23:30 to 00:15 is 1410 against 15 and is refused, as
    // is a walk that ends the minute it starts.
    if (s && e && *e <= *s) {
        ui::warn(this, QStringLiteral("Check the walk times"),
                 QStringLiteral("The walk's end time must be after its start time."));
        return;
    }
    const QString date = curve_date();
    if (records_.save([&] { records_.model.add_walk(date, start, end); })) {
        _keep_date();
        _refresh();
    }
}

void CurveTab::_remove_reading()
{
    if (monitoring::remove_selected(this, readings_list_, reading_rows_,
                                    QStringLiteral("Select a reading in the list first."), records_.save,
                                    [this](const Record& r, int n) { records_.model.delete_reading(r, n); })) {
        _refresh();
        // Removing a day's last reading can take that day out of the ones to step to, so they are
        // read again.
        show_day_steps(true);
    }
}

void CurveTab::_remove_walk()
{
    if (monitoring::remove_selected(this, walks_list_, walk_rows_,
                                    QStringLiteral("Select a walk in the list first."), records_.save,
                                    [this](const Record& r, int n) { records_.model.delete_walk(r, n); }))
        _refresh();
}

void CurveTab::set_chosen(bool chosen)
{
    // Set before the call, which returns early while the tab is not chosen. Passing false still
    // reads the days if an earlier request is waiting; days_stale_ starts true, so the first
    // showing reads them.
    chosen_ = chosen;
    show_day_steps(false);
}

void CurveTab::show_day_steps(bool reread)
{
    // The days are read when the curve tab is shown: a visit to the spot
    // checks need not read every curve of the years.
    days_stale_ = days_stale_ || reread;
    // Returning with days_stale_ still set is what carries a request over to the next time the tab
    // is shown.
    if (!chosen_)
        return;
    if (days_stale_) {
        QStringList texts;
        ui::guarded(this, ui::Op::Read, [&] { texts = records_.model.curve_dates(); });
        days_ = glucose::curve_days(texts);
        days_stale_ = false;
    }
    const QDate day = date_->date();
    day_text_->setText(dates::format(day, QStringLiteral("ddd d MMM yyyy")));
    // Asks the same function as _step_day, so a button is enabled just when a step would move.
    // With curves on 1, 5 and 9 March, the 5th enables both and the 9th only the previous one.
    previous_day_->setEnabled(glucose::step_curve_day(days_, day, -1).has_value());
    next_day_->setEnabled(glucose::step_curve_day(days_, day, 1).has_value());
}

void CurveTab::_step_day(int direction)
{
    // The Alt+arrow shortcuts come here whether or not the matching button is enabled, so finding
    // no day has to be harmless.
    if (const std::optional<QDate> day = glucose::step_curve_day(days_, date_->date(), direction))
        date_->setDate(*day);  // refreshes the curve
}

void CurveTab::_on_smooth(bool on)
{
    // The charts take smoothing from the box, not from the store, so they follow the tick even
    // when this save is refused.
    records_.save([&] { records_.model.set(records::Setting::SmoothCurve, records::flag_text(on)); });
    _refresh();
}

void CurveTab::_save_image()
{
    const QString date = curve_date();
    bool has_readings = false;
    QString name;
    // Asks the store rather than the list on screen, which is also empty after a failed read. A
    // failure ends here instead of passing for a day without readings.
    if (!ui::guarded(this, ui::Op::Read, [&] {
            has_readings = !records_.model.curve_readings(date).isEmpty();
            name = chart_image::dog_name(records_.model.profile());
        }))
        return;
    if (!has_readings) {
        ui::info(this, QStringLiteral("Nothing to save"), QStringLiteral("Add some readings first."));
        return;
    }

    const QString path = ui::save_file_name(this, QStringLiteral("Save curve as image"),
                                            file_names::clean(name + QStringLiteral(" curve ") + date,
                                                              QStringLiteral(".png")),
                                            QStringLiteral("PNG image (*.png)"));
    // An empty path means the owner cancelled, so nothing is said.
    if (path.isEmpty())
        return;
    // Made from the chart and nadir sentence as they stand on the tab.
    const QImage image = chart_image::compose(
        name + QStringLiteral(" — glucose curve, ") + dates::day_month(date), nadir_text_->text(),
        chart_->render_image());
    if (chart_image::save_png(image, path))
        ui::info(this, QStringLiteral("Saved"), QStringLiteral("Curve image saved."));
    else
        ui::warn(this, QStringLiteral("Could not save"),
                 QStringLiteral("Sorry, that couldn't be saved there."));
}
