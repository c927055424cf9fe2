// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Monitoring page: the glucose units bar over its tabs, "Spot check"
// (single readings), "Glucose curve" (a whole day's readings and walks, the
// target range, the drawn curve with its nadir, and the saved image), and
// the records vets ask for besides glucose: urine tests, water, lab
// results and hypo episodes, each on a tab of its own.

#include "pages/page.h"

#include <QString>

#include <functional>

class CurveTab;
class HypoTab;
class LabsTab;
class QComboBox;
class QTabWidget;
class SpotCheckTab;
class UrineTab;
class WaterTab;

class MonitoringPage : public Page {
    Q_OBJECT
public:
    explicit MonitoringPage(records::Model& model, QWidget* parent = nullptr);

    void reload() override;

private:
    void _apply_unit();
    void _on_unit(const QString& text);
    void _on_tab(int index);
    // The tabs of urine tests, water, lab results and hypo episodes are
    // built the first time they are chosen, so a visit to Monitoring costs
    // nothing for them.
    template <typename Tab> void _records_tab(Tab*& tab, int index);
    // A save of the page's own, which shows its result itself.
    bool _save(const std::function<void()>& save);
    bool saving_ = false;

    // The display unit of every glucose number on the page.
    QString unit_;
    QComboBox* unit_box_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    SpotCheckTab* spot_ = nullptr;
    CurveTab* curve_ = nullptr;
    UrineTab* urine_ = nullptr;
    WaterTab* water_ = nullptr;
    LabsTab* labs_ = nullptr;
    HypoTab* hypo_ = nullptr;
};
