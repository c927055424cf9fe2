// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Home dashboard: three metric cards (the dog, the next dose, the latest
// weigh-in) over the day's injections and the daily observation check, saved
// as one record per day.

#include "core/daily_check.h"
#include "core/injections.h"
#include "pages/page.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
namespace storage {
class Profile;
}

class HomePage : public Page {
    Q_OBJECT
public:
    explicit HomePage(records::Model& model, QWidget* parent = nullptr);

    // Shows the profile, the weigh-ins and today's observation again (the
    // daily check only while the owner hasn't begun changing it).
    void reload() override;
    // Recomputes the "Next dose due" card; when the day has turned and the
    // owner has not touched the daily check, shows the new day's check.
    void refresh_time();
    // The same with the profile just read by the caller.
    void refresh_time(const storage::Profile& profile);
    // The same with the injection log too, at the moment `now` (the moment
    // the window's chip shows, so the two agree).
    void refresh_time(const storage::Profile& profile, const injections::Log& log,
                      const QDateTime& now);

    // The day's state as last shown.
    const injections::DayState& day_state() const { return day_; }

    // The day the daily check shown is for.
    QDate check_day() const { return check_day_; }

signals:
    // The owner asked to go to My dog.
    void start_here_chosen();

private:
    std::optional<QPair<QDate, double>> _latest_weight();

    QLabel* subtitle = nullptr;
    QLabel* card_subtitle = nullptr;
    QLabel* dog_value = nullptr;
    QLabel* dog_sub = nullptr;
    QLabel* dose_value = nullptr;
    QLabel* dose_sub = nullptr;
    QLabel* weight_value = nullptr;
    QLabel* weight_sub = nullptr;
    QLabel* status = nullptr;
    // The stored profile's insulin and syringe mismatch, until it is mended.
    QLabel* caution = nullptr;
    QList<QComboBox*> answers;   // one per OBS_ITEMS entry, same order
    QLineEdit* notes = nullptr;
    QPushButton* save_button = nullptr;

    // "Today's injections": the dose day's date, one line and one button
    // for each of its slots (at most two), a line when no times are set,
    // and the missed-dose rule under a slot passed without a record.
    QLabel* injections_day = nullptr;
    QList<QLabel*> injection_lines;
    QList<QPushButton*> injection_buttons;
    QLabel* injections_hint = nullptr;
    // Until a profile is saved: where to begin, with the way there.
    QWidget* start_here = nullptr;
    QPushButton* start_button = nullptr;

    void _build();
    void _build_start_here(QVBoxLayout* column);
    void _build_metrics(QVBoxLayout* column);
    void _build_injections_card(QVBoxLayout* column);
    void _build_record_card(QVBoxLayout* column);
    void _show_next_dose(const storage::Profile& profile, const injections::Log& log,
                         const QDateTime& now);
    void _update_status();
    void _save_obs();
    void _load_today_obs();
    void _show_injections(const injections::DayState& day, const QDateTime& now);
    void _record(int index);
    void _correct(const injections::Injection& record);

    injections::DayState day_;
    QDate check_day_;
    bool edited_ = false;   // the owner changed the check since it was shown
    bool saved_ = false;    // the check shown is stored
};
