// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Weight & body condition" tab of My dog: weigh-ins (which keep the
// profile's current weight up to date), the body condition score with its
// ideal-weight estimate, and the weight chart with its range, image and
// clear-all.

#include "pages/page.h"
#include <QDate>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <optional>

class EasySpin;
class QComboBox;
class QDateEdit;
class QLabel;
class QListView;
class QPushButton;
class QVBoxLayout;
class WeightChart;

class WeightPage : public Page {
    Q_OBJECT
public:
    explicit WeightPage(records::Model& model, QWidget* parent = nullptr);

    void reload() override;
    // Enters a weigh-in of `kg` for the day in the date box, as the owner
    // does with the weight box and the Add button.
    void add_weigh_in(double kg);

private:
    QDateEdit* date_box = nullptr;
    EasySpin* weight_box = nullptr;
    QPushButton* add_button = nullptr;
    QListView* weigh_in_list = nullptr;   // newest first
    QPushButton* remove_button = nullptr;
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
    void _build_record_card(QVBoxLayout* col);
    void _build_condition_card(QVBoxLayout* col);
    void _build_chart_card(QVBoxLayout* col);
    void _add_weight();
    void _set_ideal();
    void _save_chart();
    QImage _compose_image(const QString& name) const;
    void _clear_all();
    void _remove_selected();

    // The score now chosen, 1 to 9.
    int _score() const;
    void _show_list(const QList<QPair<QString, double>>& stored);
    // The weigh-ins the list shows, as stored, and where each of its lines
    // stands among them.
    QList<QPair<QString, double>> list_stored_;
    QList<qsizetype> list_rows_;
};
