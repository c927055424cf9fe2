// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Weight & body condition" tab of My dog: weigh-ins (which keep the
// profile's current weight up to date), the body condition score with its
// ideal-weight estimate, and the weight chart with its range, image and
// clear-all.

#include "pages/page.h"
#include <QDate>
#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

class EasySpin;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class WeightChart;

class WeightPage : public Page {
    Q_OBJECT
public:
    explicit WeightPage(QWidget* parent = nullptr);

    void reload() override;

    QDateEdit* date_box = nullptr;
    EasySpin* weight_box = nullptr;
    QPushButton* add_button = nullptr;
    QLabel* current_line = nullptr;
    QComboBox* score_box = nullptr;
    QLabel* description_line = nullptr;
    QLabel* estimate_line = nullptr;
    QPushButton* ideal_button = nullptr;
    QComboBox* range_box = nullptr;
    QPushButton* save_button = nullptr;
    QPushButton* clear_button = nullptr;
    QLabel* latest_line = nullptr;
    WeightChart* chart = nullptr;

    void _on_bcs();
    void _add_weight();
    void _set_ideal();
    void _save_chart();
    QImage _compose_image(const QString& name) const;
    void _clear_all();


private:
    // The score now chosen, 1 to 9.
    int _score() const;
};
