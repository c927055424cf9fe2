// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small household's records for the vet report and the sitter sheet:
// the report's own tests and the Reports page's share it.

#include "core/storage.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace report_fixture {

inline const QDate TODAY(2025, 3, 7);

inline void add_obs(const QString& date, const QString& notes = QString())
{
    storage::save_observation(date, {{"eating", "Normal"},
                                     {"drinking", "A bit off"},
                                     {"weeing", "Normal"},
                                     {"energy", "Worse"},
                                     {"notes", notes}});
}

// A small complete household for the PDF.
inline void fill_fixture()
{
    storage::Profile p;
    for (const auto& [k, v] : QList<QPair<QString, QString>>{
             {"name", " Fennick "}, {"breed", "Collie & Lab"}, {"sex", "Male"}, {"neutered", "Yes"},
             {"dob", "2016-05-04"}, {"weight_now", "21.5"}, {"weight_ideal", "19.5"},
             {"insulin_type", "Lente"}, {"dose", "4"}, {"frequency", "Twice daily"},
             {"time_am", "07:30"}, {"time_pm", "19:30"}, {"vet_name", "Dr Ames"},
             {"vet_practice", "Brook Vets"}, {"vet_phone", "01632 960000"}})
        p.set(k, v);
    storage::save_profile(p);
    for (const auto& [d, kg] : QList<QPair<QString, double>>{
             {"2025-01-05", 22.4}, {"2025-02-02", 21.9}, {"2025-03-02", 21.5}})
        storage::add_weight(d, kg);
    for (const auto& [t, v] : QList<QPair<QString, double>>{
             {"07:30", 14.2}, {"09:30", 9.8}, {"11:30", 6.1}, {"14:00", 4.2}, {"17:00", 8.7}})
        storage::add_reading("2025-03-07", t, v, "mmol/L", "Curve", t == "14:00" ? "a little wobbly" : "",
                             "2025-03-07");
    storage::add_exercise("2025-03-07", "10:00", "10:40");
    storage::add_reading("2025-03-06", "07:25", 11.0, "mmol/L", "Pre-injection (fasting)");
    storage::save_diet(850, 2, {{"Lean kibble", 120, 420, 9.0, 10.0}}, TODAY);
    add_obs("2025-03-06", "Quiet evening");
}

} // namespace report_fixture
