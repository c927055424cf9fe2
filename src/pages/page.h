// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every page shares: the records model it shows, and a widget that
// shows its records again when they change.

#include "core/records/model.h"

#include <QDate>
#include <QWidget>

#include <initializer_list>

class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(records::Model& model, QWidget* parent = nullptr);

    // Shows again what the page shows from the records model. A page made
    // just now shows its records already.
    virtual void reload() {}

protected:
    records::Model& model() const { return model_; }
    // After any of `kinds` changed, from any route, the page reloads
    // (changed_elsewhere).
    void follow(std::initializer_list<records::Kind> kinds);
    // Reloads at once while the page is shown (or its window isn't, as in
    // the tray), else the next time the page is shown. A page shown on a
    // later day than it last reloaded reloads too, so that the date boxes
    // the owner hasn't touched follow the clock.
    void changed_elsewhere();
    void showEvent(QShowEvent* event) override;

private:
    records::Model& model_;
    bool stale_ = false;
    QDate day_;  // the day of the last reload
};
