// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/weight_page.h"

#include "core/body_condition.h"
#include "core/dates.h"
#include "core/file_names.h"
#include "core/numbers.h"
#include "core/present.h"
#include "core/storage.h"
#include "core/weigh_ins.h"
#include "render/chart_image.h"
#include "widgets/chart_view.h"
#include "widgets/inputs.h"
#include "widgets/ui.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using Dated = QPair<QDate, double>;

// A profile weight as a number; absent, empty or unreadable counts as 0.
double profile_weight(records::Model& model, const QString& key)
{
    // Zero stands for "no weight" across the page: callers test for a value above 0 instead of
    // asking whether the key is there.
    return num::parse_or(model.profile().value(key), 0.0);
}

// Loads the whole profile, changes one weight and saves it all back.
void store_profile_weight(records::Model& model, const QString& key, double kg)
{
    storage::Profile profile = model.profile();
    // Stored as text with one decimal, the precision kg() shows, so 11.97 is kept as "12.0" and
    // reads back as 12.0.
    profile.set(key, num::fixed(kg, 1));
    model.save_profile(profile);
}

// Gives the number alone; callers add the unit. _set_ideal also compares two weights by this text,
// so weights that look alike to the owner count as equal.
QString kg(double w)
{
    return num::fixed(w, 1);
}

// The list's lines, each put into words only when the list shows or asks for
// it: decades of weigh-ins are thousands of lines, of which a few are seen.
class WeighInLines : public QAbstractListModel {
public:
    struct Line {
        // A position, not a copy: the lines are sorted differently from the stored weigh-ins, so
        // each one points back to its own.
        qsizetype at = 0;  // in the weigh-ins as stored
        QDate day;         // invalid for a date that isn't one
    };
    using QAbstractListModel::QAbstractListModel;

    // Each line's `at` must be a valid position in `stored`, as data() looks it up unchecked by
    // any test of its own. The reset also makes the view drop its selection and current row, so
    // after a refresh the owner has to pick a row again before removing one.
    void set(QList<QPair<QString, double>> stored, QList<Line> lines)
    {
        beginResetModel();
        stored_ = std::move(stored);
        lines_ = std::move(lines);
        // One null string for each line; null marks a line not yet put into words. Making the list
        // anew also drops wording that belonged to the previous rows.
        texts_ = QStringList(lines_.size());
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A flat list: only the invisible root has rows, so a valid parent reports none.
        return parent.isValid() ? 0 : int(lines_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Other roles get an empty value, which leaves font, colour and the like to the view's
        // defaults.
        if (!index.isValid() || index.row() >= lines_.size()
            || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        // A reference into the cache, so the text built below is kept for the next time this row
        // is asked for.
        QString& text = texts_[index.row()];
        if (text.isNull()) {
            const Line& line = lines_.at(index.row());
            const QPair<QString, double>& w = stored_.at(line.at);
            // A date that could not be read is shown as it was stored, so the owner can still
            // recognise the row and remove it. A readable one gives, for example, "7 Mar 2025  ·
            // 12.3 kg".
            text = (line.day.isValid() ? dates::format(line.day, QStringLiteral("d MMM yyyy")) : w.first)
                   + QStringLiteral("  ·  ") + kg(w.second) + QStringLiteral(" kg");
        }
        return text;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Rows are not editable in place. No check box is drawn either, since data() gives nothing
        // for the check state.
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled
                                     | Qt::ItemIsDragEnabled
                               : Qt::NoItemFlags;
    }

private:
    QList<QPair<QString, double>> stored_;
    QList<Line> lines_;
    // Mutable because data() is const but fills in the wording on first use.
    mutable QStringList texts_;
};

// The current weight is the newest day's weigh-in; of several on that day,
// the one entered first. Nothing when no weigh-in has a date.
std::optional<QPair<QString, QString>> current_weight_change(const QList<QPair<QString, double>>& all)
{
    // The steps below count on the days coming oldest first, with one day's weigh-ins in the order
    // entered. With 10.0 on 1 March, then 12.0 and 12.4 on 5 March, the result is "12.0".
    const QList<Dated> weights = weigh_ins::dated(all);
    if (weights.isEmpty())
        return std::nullopt;
    const QDate newest = weights.last().first;
    // This search finds an entry every time, as `newest` was taken from the same list; the result
    // can be used without comparing it to end().
    const auto first_of_day = std::find_if(weights.begin(), weights.end(),
                                           [&](const Dated& w) { return w.first == newest; });
    // The profile key and its new text, ready to be handed to the model along with the weigh-in
    // being added or removed.
    return QPair<QString, QString>{QStringLiteral("weight_now"), num::fixed(first_of_day->second, 1)};
}

} // namespace

// The three build steps create the widgets that the connections and handles below refer to, so
// they come first. Connecting afterwards also means that filling the two combo boxes does not run
// the handlers while the page is half built.
WeightPage::WeightPage(records::Model& model, QWidget* parent) : Page(model, parent)
{
    QVBoxLayout* col = ui::scroll_page(this);
    col->addWidget(ui::label(QStringLiteral("Weight & body condition"), QStringLiteral("pageTitle")));
    col->addWidget(ui::label(
        QStringLiteral("Track weight over time, and find a sensible ideal weight by body condition "
                       "— by feel, not by breed. Set the target with your vet."),
        QStringLiteral("pageDesc"), true));

    _build_record_card(col);
    _build_condition_card(col);
    _build_chart_card(col);
    col->addStretch(1);

    connect(add_button, &QPushButton::clicked, this, &WeightPage::_add_weight);
    connect(remove_button, &QPushButton::clicked, this, &WeightPage::_remove_selected);
    // A new score changes only the wording of its card, so the list and chart are not rebuilt.
    connect(score_box, &QComboBox::currentIndexChanged, this, [this] { _on_bcs(); });
    connect(ideal_button, &QPushButton::clicked, this, &WeightPage::_set_ideal);
    connect(range_box, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(save_button, &QPushButton::clicked, this, &WeightPage::_save_chart);
    connect(clear_button, &QPushButton::clicked, this, &WeightPage::_clear_all);
    ui::set_handles({{date_box, "date_box"}, {weight_box, "weight_box"}, {add_button, "add_button"},
                     {weigh_in_list, "weigh_in_list"}, {remove_button, "remove_button"},
                     {current_line, "current_line"}, {score_box, "score_box"},
                     {description_line, "description_line"}, {estimate_line, "estimate_line"},
                     {ideal_button, "ideal_button"}, {range_box, "range_box"}, {save_button, "save_button"},
                     {clear_button, "clear_button"}, {latest_line, "latest_line"}, {chart, "chart"}});

    reload();
    // Adding, removing, clearing and setting the ideal weight do not call reload() themselves;
    // they rely on the page following these two kinds. The profile is among them because it holds
    // the current and ideal weights.
    follow({records::Kind::Weights, records::Kind::Profile});
}

// Record a weigh-in, and the weigh-ins, newest first.
void WeightPage::_build_record_card(QVBoxLayout* col)
{
    QVBoxLayout* record = nullptr;
    col->addWidget(ui::card(QStringLiteral("Record a weigh-in"), &record));
    date_box = ui::date_box(present::today());
    weight_box = new EasySpin;
    weight_box->setDecimals(1);
    // Zero means "not filled in yet": reload() puts the current weight into the box only while it
    // is 0, and _add_weight() refuses to save it.
    weight_box->setRange(0.0, 120.0);
    weight_box->setSingleStep(0.1);
    weight_box->setSuffix(QStringLiteral(" kg"));
    QFormLayout* form = ui::form(10);
    form->addRow(QStringLiteral("Date"), date_box);
    form->addRow(QStringLiteral("Weight"), weight_box);
    record->addLayout(form);
    add_button = ui::button(QStringLiteral("Add weigh-in"), QStringLiteral("cta"));
    record->addLayout(ui::right_row({add_button}));
    // The weigh-ins, newest first: a wrong one is removed on its own.
    QLabel* list_label = ui::label(QStringLiteral("Weigh-ins, newest first"), QStringLiteral("fieldHint"));
    record->addWidget(list_label);
    // Styled as the program's other lists (its rows are made as they are shown).
    weigh_in_list = new QListView;
    weigh_in_list->setObjectName(QStringLiteral("longList"));
    // The view is made the model's parent because setModel() does not take ownership. _show_list()
    // casts the view's model back to WeighInLines, so putting another model or a proxy here would
    // break that cast.
    weigh_in_list->setModel(new WeighInLines(weigh_in_list));
    list_label->setBuddy(weigh_in_list);
    weigh_in_list->setAccessibleName(QStringLiteral("Weigh-ins"));
    weigh_in_list->setMaximumHeight(150);
    // One line each: ten years of weigh-ins lay out at once.
    weigh_in_list->setUniformItemSizes(true);
    record->addWidget(weigh_in_list);
    remove_button = ui::button(QStringLiteral("Remove selected"), QStringLiteral("danger"));
    record->addLayout(ui::right_row({remove_button}));
}

// The body condition score, and the ideal weight it suggests.
void WeightPage::_build_condition_card(QVBoxLayout* col)
{
    QVBoxLayout* bcs = nullptr;
    col->addWidget(ui::card(QStringLiteral("Body condition score"), &bcs));
    current_line = ui::label(QStringLiteral("Current weight: —"), QStringLiteral("pageDesc"));
    bcs->addWidget(current_line);
    score_box = new QComboBox;
    // Items go in table order, so item 0 is score 1 and item 8 is score 9. _score() turns the
    // position back into a score and does not read the text.
    for (const body_condition::BcsRow& row : body_condition::BCS)
        score_box->addItem(QString::number(row.score) + QStringLiteral(" — ") + row.name);
    // No score until the owner has judged one by feel: a preset one would
    // be one click from replacing the vet's ideal weight.
    score_box->setPlaceholderText(QStringLiteral("Choose a score"));
    // Needed after the items are added, since a combo box selects its first item by itself when it
    // is filled.
    score_box->setCurrentIndex(-1);
    QFormLayout* score_form = ui::form(10);
    score_form->addRow(QStringLiteral("Score (1–9)"), score_box);
    bcs->addLayout(score_form);
    description_line = ui::label(QString(), QStringLiteral("fieldHint"), true);
    bcs->addWidget(description_line);
    estimate_line = ui::label(QString(), QStringLiteral("pageDesc"), true);
    bcs->addWidget(estimate_line);
    ideal_button = ui::button(QStringLiteral("Set as ideal weight"), QStringLiteral("cta"));
    bcs->addLayout(ui::right_row({ideal_button}));
    bcs->addWidget(ui::label(QStringLiteral("Assess by feel — ribs, waist and tummy tuck. This is a "
                                            "rough guide; your vet sets the real target. (No breed "
                                            "charts.)"),
                             QStringLiteral("fieldHint"), true));
}

// Weight over time: the chart and its range.
void WeightPage::_build_chart_card(QVBoxLayout* col)
{
    QVBoxLayout* over = nullptr;
    col->addWidget(ui::card(QStringLiteral("Weight over time"), &over));
    range_box = new QComboBox;
    range_box->setMinimumWidth(160);
    // The wording is more than a label: reload() passes the chosen text to
    // weigh_ins::range_cutoff(), so a change here has to agree with what that function expects.
    // "All" comes first and is therefore the range at the start.
    range_box->addItems({QStringLiteral("All"), QStringLiteral("Last 12 months"),
                         QStringLiteral("Last 6 months"), QStringLiteral("Last 3 months")});
    save_button = ui::button(QStringLiteral("Save chart…"), QStringLiteral("action"));
    clear_button = ui::button(QStringLiteral("Clear all"), QStringLiteral("danger"));
    auto* bar = new QHBoxLayout;
    QLabel* show_label = ui::label(QStringLiteral("Show:"), QStringLiteral("pageDesc"));
    show_label->setBuddy(range_box);
    bar->addWidget(show_label);
    bar->addWidget(range_box);
    bar->addStretch(1);
    bar->addWidget(save_button);
    bar->addWidget(clear_button);
    over->addLayout(bar);
    latest_line = ui::label(QStringLiteral("No weigh-ins yet."), QStringLiteral("pageDesc"));
    over->addWidget(latest_line);
    chart = new WeightChart;
    chart->setAccessibleName(QStringLiteral("Weight over time"));
    over->addWidget(chart);
}

// Goes through the form and its button, so the same checks, messages and save apply as for a typed
// entry. The date is whatever the date box holds, and the spin box limits the weight to 0 to 120
// with one decimal.
void WeightPage::add_weigh_in(double kg)
{
    weight_box->setValue(kg);
    add_button->click();
}

int WeightPage::_score() const
{
    // No choice is index -1 and gives 0, which callers treat as "no score". Otherwise index 0
    // gives 1 and index 8 gives 9, so score - 1 is a valid place in the nine-row table.
    const int index = score_box->currentIndex();
    return index < 0 ? 0 : std::clamp(index, 0, 8) + 1;
}

// Refreshes the page in independent steps: the results of the guarded reads are not checked, so a
// failed one does not keep the later steps from running.
void WeightPage::reload()
{
    ui::follow_clock(date_box, present::now().date());
    ui::guarded(this, ui::Op::Read, [&] {
        const double current = profile_weight(model(), QStringLiteral("weight_now"));
        current_line->setText(current > 0
                                  ? QStringLiteral("Current weight: ") + kg(current) + QStringLiteral(" kg")
                                  : QStringLiteral("Current weight: —"));
        // Only an untouched box is filled in. Without the test for 0, a refresh would overwrite a
        // weight the owner is in the middle of entering.
        if (current > 0 && weight_box->value() == 0)
            weight_box->setValue(current);
    });
    // The estimate depends on the current weight as well as the score, so it is worked out again
    // on each refresh.
    _on_bcs();

    ui::guarded(this, ui::Op::Read, [&] {
        const QList<QPair<QString, double>> stored = model().weights();
        // The list gets the rows exactly as stored, including those without a readable date, so
        // that these can be removed too. The chart and the latest line use only the dated ones.
        _show_list(stored);
        const QList<Dated> weights = weigh_ins::dated(stored);
        // No cutoff means the whole history. A weigh-in on the cutoff day itself is still charted.
        const std::optional<QDate> cutoff = weigh_ins::range_cutoff(range_box->currentText(), present::today());
        QList<Dated> points;
        for (const Dated& w : weights)
            if (!cutoff || w.first >= *cutoff)
                points.append(w);
        chart->set_dated(points, profile_weight(model(), QStringLiteral("weight_ideal")));

        // Looks at the full history, not at the charted range: with "Last 3 months" chosen and
        // only older weigh-ins stored, the chart has no points but the line still names the latest
        // one.
        if (weights.isEmpty())
            latest_line->setText(QStringLiteral("No weigh-ins yet."));
        else
            latest_line->setText(QStringLiteral("Latest: ") + kg(weights.last().second) +
                                 QStringLiteral(" kg  ·  ") +
                                 dates::format(weights.last().first, QStringLiteral("d MMM yyyy")));
    });
    // Gives screen readers the latest weigh-in in words, as the painted chart has no text of its
    // own for them. It has to follow the update of the line above.
    chart->setAccessibleDescription(latest_line->text());
}

void WeightPage::_on_bcs()
{
    if (_score() == 0) {
        description_line->setText(QStringLiteral("Feel the ribs, waist and tummy tuck, then choose "
                                                 "the score that matches."));
        // Removes the colour a chosen score gave this line, so the hint appears in the normal text
        // colour.
        description_line->setStyleSheet(QString());
        // Stays 0 if the read fails, in which case the owner is asked to add a weigh-in.
        double current = 0;
        ui::guarded(this, ui::Op::Read, [&] { current = profile_weight(model(), QStringLiteral("weight_now")); });
        estimate_line->setText(current > 0
                                   ? QStringLiteral("Choose a score to estimate an ideal weight.")
                                   : QStringLiteral("Add a weigh-in first to estimate an ideal weight."));
        return;
    }
    // The score is at least 1 here, as 0 has returned above; otherwise the index would be -1.
    const body_condition::BcsRow& row = body_condition::BCS[_score() - 1];
    description_line->setText(row.description);
    description_line->setStyleSheet(QStringLiteral("color:%1;").arg(body_condition::level_colour(row.level)));

    ui::guarded(this, ui::Op::Read, [&] {
        const double current = profile_weight(model(), QStringLiteral("weight_now"));
        // The return leaves only the lambda, and the guarded call still counts as having worked.
        if (current <= 0) {
            estimate_line->setText(QStringLiteral("Add a weigh-in first to estimate an ideal weight."));
            return;
        }
        const double estimate = body_condition::estimate_ideal(current, row.score);
        // The two middle scores get a plain "about right" with no figure. For the others the
        // wording follows the numbers: a current weight of 12.0 with an estimate of 10.0 reads as
        // "above ideal", and an estimate higher than the current weight as "below".
        if (row.score == 4 || row.score == 5)
            estimate_line->setText(QStringLiteral("At this score the current weight (") + kg(current) +
                                   QStringLiteral(" kg) is about right."));
        else
            estimate_line->setText(QStringLiteral("Estimated ideal weight: about ") + kg(estimate) +
                                   QStringLiteral(" kg (current ") + kg(current) +
                                   QStringLiteral(" kg is ") +
                                   (estimate > current ? QStringLiteral("below") : QStringLiteral("above")) +
                                   QStringLiteral(" ideal)."));
    });
}

// Checks the date, then the weight, and saves only when both will do. After a failed save the
// method stops before the form is touched or "Added" is shown, so the owner can try again.
void WeightPage::_add_weight()
{
    if (!date_readable(date_box, this))
        return;
    if (weight_box->value() <= 0) {
        ui::warn(this, QStringLiteral("Weight needed"), QStringLiteral("Please enter a weight above zero."));
        return;
    }
    const bool saved = ui::guarded(this, ui::Op::Save, [&] {
        const QString date = dates::iso(date_box->date());
        // The current weight is the newest day's weigh-in; of several on
        // that day, the one entered first. It is saved with the weigh-in,
        // both or neither.
        auto all = model().weights();
        // A trial copy of the history, used only to work out the current weight; the model changes
        // in the call below. The weight is rounded as it would be in text. Being last, the new row
        // does not replace an earlier one of the same day: with 12.0 already stored for the newest
        // day, adding 12.4 leaves the current weight at 12.0. A back-dated weigh-in leaves it
        // alone too.
        all.append({date, num::parse_or(num::fixed(weight_box->value(), 1), 0.0)});
        model().add_weight(date, weight_box->value(), current_weight_change(all));
    });
    if (!saved)
        return;
    ui::follow_clock(date_box, present::now().date(), true);
    ui::info(this, QStringLiteral("Added"), QStringLiteral("Weigh-in recorded."));
}

void WeightPage::_set_ideal()
{
    if (_score() == 0) {
        ui::info(this, QStringLiteral("Pick one"),
                 QStringLiteral("Choose the body condition score first."));
        return;
    }
    // These three outlive the guarded read, so the question to the owner is asked between the read
    // and the save, outside both.
    double estimate = 0;
    double stored = 0;
    bool have_weight = false;
    if (!ui::guarded(this, ui::Op::Read, [&] {
            const double current = profile_weight(model(), QStringLiteral("weight_now"));
            stored = profile_weight(model(), QStringLiteral("weight_ideal"));
            // Leaves only the lambda. The read still succeeds, and `have_weight` staying false is
            // what leads to the "Weight needed" message further down.
            if (current <= 0)
                return;
            have_weight = true;
            // Not rounded here. The check below compares the kg() texts, so a stored 12.0 and an
            // estimate of 11.97 count as the same weight and no question is asked.
            estimate = body_condition::estimate_ideal(current, _score());
        }))
        return;
    // The ideal weight may be the vet's: replacing it, and the diet target
    // worked out from it, is asked first.
    if (have_weight && stored > 0 && kg(stored) != kg(estimate)
        && !ui::ask_yes_no(this, QStringLiteral("Change the ideal weight?"),
                           QStringLiteral("The ideal weight saved now is %1 kg. Change it to %2 kg?"
                                          "\n\nThe diet's daily calorie target is worked out from "
                                          "the ideal weight, so it follows the new one.")
                               .arg(kg(stored), kg(estimate))))
        return;
    // Without a current weight nothing is written, yet `saved` is true, so that control goes on to
    // the warning below instead of returning silently as it does after a failed save.
    const bool saved = !have_weight || ui::guarded(this, ui::Op::Save, [&] {
        store_profile_weight(model(), QStringLiteral("weight_ideal"), estimate);
    });
    if (!saved)
        return;
    if (!have_weight) {
        ui::warn(this, QStringLiteral("Weight needed"),
                 QStringLiteral("Add a weigh-in first, then set the ideal weight."));
        return;
    }
    ui::info(this, QStringLiteral("Ideal weight set"),
             QStringLiteral("Ideal weight set to about ") + kg(estimate) +
                 QStringLiteral(" kg. Do check it with your vet."));
}

// Sorts positions, not the weigh-ins themselves, and keeps the way back from a list row to its
// stored place for _remove_selected(). For 10.0 on 1 March, then 12.0 and 12.4 on 5 March,
// positions 0, 1, 2 are sorted to 1, 2, 0 and end as 2, 1, 0.
void WeightPage::_show_list(const QList<QPair<QString, double>>& stored)
{
    // Newest first; of one day's, the last entered first. A date that isn't
    // a date goes last, as stored.
    QList<WeighInLines::Line> order;
    order.reserve(stored.size());
    // An unreadable date becomes an invalid QDate, which compares as earlier than any valid one
    // and so lands at the end.
    for (qsizetype i = 0; i < stored.size(); ++i)
        order.append({i, dates::parse_iso(stored.at(i).first).value_or(QDate())});
    // The sort must be stable: the reversal below turns entry order into last-entered-first, which
    // works only if equal days are still in stored order.
    std::stable_sort(order.begin(), order.end(),
                     [](const WeighInLines::Line& a, const WeighInLines::Line& b) { return a.day > b.day; });
    for (qsizetype i = 0; i < order.size();) {
        qsizetype j = i;
        // Runs are matched by the stored text, not by the day. All unreadable dates share the same
        // invalid day, and comparing days would reverse them as one block. The first comparison is
        // of a row with itself, so `j` moves on at least once and the loop ends.
        while (j < order.size() && stored.at(order.at(j).at).first == stored.at(order.at(i).at).first)
            ++j;
        std::reverse(order.begin() + i, order.begin() + j);
        i = j;
    }
    // The rows as they were shown. _remove_selected() looks the choice up here, so it refers to
    // what the owner saw.
    list_stored_ = stored;
    list_rows_.clear();
    list_rows_.reserve(order.size());
    for (const WeighInLines::Line& line : std::as_const(order))
        list_rows_.append(line.at);
    // Gives `order` away, so list_rows_ has to be filled before this.
    static_cast<WeighInLines*>(weigh_in_list->model())->set(stored, std::move(order));
    // Enabled whenever there are rows, selected or not; _remove_selected() checks the selection
    // itself.
    remove_button->setEnabled(!list_rows_.isEmpty());
}

void WeightPage::_remove_selected()
{
    // A row can be current, with the keyboard focus on it, without being selected. Both are
    // required below, so nothing is removed that is not visibly chosen.
    const QModelIndex current = weigh_in_list->currentIndex();
    const int index = current.isValid() ? current.row() : -1;
    if (index < 0 || index >= list_rows_.size() || !weigh_in_list->selectionModel()->isSelected(current)) {
        ui::info(this, QStringLiteral("Pick one"),
                 QStringLiteral("Choose a weigh-in in the list first."));
        return;
    }
    // Which of identical weigh-ins it is, in stored order.
    const qsizetype at = list_rows_.at(index);
    const QPair<QString, double> chosen = list_stored_.at(at);
    // Counts the equal weigh-ins stored before this one. If positions 0 and 2 hold the same date
    // and weight, choosing position 2 gives 1, and choosing position 0 gives 0.
    const int occurrence = int(std::count(list_stored_.cbegin(), list_stored_.cbegin() + at, chosen));
    const bool saved = ui::guarded(this, ui::Op::Save, [&] {
        // The current weight follows what is left.
        QList<QPair<QString, double>> left = model().weights();
        // Counts matches only, because seen++ runs only when the row equals the chosen one. For
        // occurrence 1, the first match compares 0 with 1 and is passed over; the second compares
        // 1 with 1 and is taken out.
        int seen = 0;
        for (qsizetype i = 0; i < left.size(); ++i)
            if (left.at(i) == chosen && seen++ == occurrence) {
                left.removeAt(i);
                break;
            }
        // The row is named by date, weight and occurrence, not by its place in the list. When no
        // dated weigh-in is left, no new current weight is passed.
        model().remove_weight(chosen.first, chosen.second, occurrence, current_weight_change(left));
    });
    if (!saved)
        return;
}

QImage WeightPage::_compose_image(const QString& name) const
{
    // The caption is the latest line as it stands and the picture is the chart at its present size
    // and range, so the image matches the page.
    return chart_image::compose(name + QStringLiteral(" — weight over time"), latest_line->text(),
                                chart->render_image());
}

void WeightPage::_save_chart()
{
    bool any = false;
    QString name;
    if (!ui::guarded(this, ui::Op::Read, [&] {
            // Asks whether anything is stored, whatever range the chart shows. The name is read
            // under the same guard, so one failure ends the save before a dialog opens.
            any = !model().weights().isEmpty();
            name = chart_image::dog_name(model().profile());
        }))
        return;
    if (!any) {
        ui::info(this, QStringLiteral("Nothing to save"), QStringLiteral("Add a weigh-in first."));
        return;
    }
    const QString path = ui::save_file_name(
        this, QStringLiteral("Save chart as image"),
        file_names::clean(name + QStringLiteral(" weight ") + dates::iso(present::today()),
                          QStringLiteral(".png")),
        QStringLiteral("PNG image (*.png)"));
    // No path means that no file was chosen; this ends quietly, without a message.
    if (path.isEmpty())
        return;
    if (chart_image::save_png(_compose_image(name), path))
        ui::info(this, QStringLiteral("Saved"), QStringLiteral("Chart image saved."));
    else
        ui::warn(this, QStringLiteral("Could not save"),
                 QStringLiteral("Sorry, the image could not be saved there."));
}

// Checks that there is something to delete before asking, so the owner is not made to confirm an
// empty action. A failed read stops here too and is not mistaken for an empty history.
void WeightPage::_clear_all()
{
    bool any = false;
    if (!ui::guarded(this, ui::Op::Read, [&] { any = !model().weights().isEmpty(); }))
        return;
    if (!any) {
        ui::info(this, QStringLiteral("Nothing to clear"), QStringLiteral("There are no weigh-ins yet."));
        return;
    }
    if (!ui::ask_yes_no(this, QStringLiteral("Clear all weigh-ins?"),
                        QStringLiteral("This permanently deletes the whole weight history, and "
                                       "cannot be undone.\n\nAre you sure?")))
        return;
    // Reached only after a yes. If the deletion fails, the method returns without saying that the
    // history was cleared.
    if (!ui::guarded(this, ui::Op::Save, [&] { model().clear_weights(); }))
        return;
    ui::info(this, QStringLiteral("Cleared"), QStringLiteral("Weight history cleared."));
}
