// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Monitoring's tabs for the records vets ask owners to keep besides glucose:
// urine strip tests (glucose and ketones), water drunk in 24 hours (shown
// per kilogram from the nearest weigh-in, and charted), and results from
// the vet's lab. Each tab logs a dated row and lists what is stored, newest
// first, with a button to remove the selected one.

#include "core/records/model.h"
#include "core/storage.h"

#include <QList>
#include <QWidget>
#include <functional>

class EasySpin;
class EasyTime;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class WeightChart;

// What the three tabs share: the list of stored rows and its remove button.
class RecordsTab : public QWidget {
    Q_OBJECT
public:
    // Shows the file's rows again; date and time boxes the owner has not
    // changed follow the clock. Called whenever the file's rows change.
    virtual void reload() = 0;

protected:
    RecordsTab(records::Model& model, const QString& file, QWidget* parent);
    // A column in a scroll area on `page`, titled, with its description.
    static QVBoxLayout* tab_column(QWidget* page, const QString& title, const QString& description);
    // "7 Mar 2025 08:00": a row's date and time.
    static QString when(const storage::Record& r);
    // The text with the row's note after it, when it has one.
    static QString with_note(QString text, const storage::Record& r);
    // The list card, headed `heading`, added to `column`.
    void _add_list(QVBoxLayout* column, const QString& heading);
    // Shows `rows` (stored order) newest first by _when, each as `text`
    // gives it.
    void _show(const QList<storage::Record>& rows, const std::function<QString(const storage::Record&)>& text);
    // What a row is ordered by: its date and time.
    virtual QString _when(const storage::Record& row) const;
    void _remove_selected();
    // Whether `row` may be saved: when one equal to it in every field is
    // stored already, the owner is asked first. `what` names the record
    // ("urine test").
    bool _save_again(const storage::Record& row, const QString& what);
    // After a save: says what was saved and puts the focus back on the
    // form's first box, so one more Return does not save it again.
    void _said_saved(const QString& text, QWidget* first);

    records::Model& model_;
    QListWidget* list = nullptr;
    QPushButton* remove = nullptr;
    QString file_;
    QList<storage::Record> rows_;  // in list order
};

class UrineTab : public RecordsTab {
    Q_OBJECT
public:
    explicit UrineTab(records::Model& model, QWidget* parent = nullptr);
    void reload() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _save();
    // Shows the ketone rule, the signs to watch for and the vet's numbers at
    // once for a result with any ketones, a trace included; hides them for
    // negative.
    void _show_ketone_alert();
    void _fit_alert();

    QDateEdit* date = nullptr;
    EasyTime* time = nullptr;
    QComboBox* glucose = nullptr;
    QComboBox* ketones = nullptr;
    QLineEdit* note = nullptr;
    QPushButton* save = nullptr;
    QLabel* ketone_alert = nullptr;
};

class WaterTab : public RecordsTab {
    Q_OBJECT
public:
    explicit WaterTab(records::Model& model, QWidget* parent = nullptr);
    void reload() override;

private:
    void _save();

    QDateEdit* date = nullptr;
    EasySpin* ml = nullptr;
    QLineEdit* note = nullptr;
    QPushButton* save = nullptr;
    QLabel* per_kg = nullptr;   // the latest day in ml/kg/day, or why not
    WeightChart* chart = nullptr;
};

class LabsTab : public RecordsTab {
    Q_OBJECT
public:
    explicit LabsTab(records::Model& model, QWidget* parent = nullptr);
    void reload() override;

private:
    void _save();

    QDateEdit* date = nullptr;
    QComboBox* test = nullptr;
    QLineEdit* value = nullptr;
    QComboBox* unit = nullptr;
    QLineEdit* note = nullptr;
    QPushButton* save = nullptr;
};
