// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window knows of a page: a widget that can read its data again.

#include <QWidget>

class Page : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Reads again what the page shows from the data store. The window calls
    // it each time the page is shown again; a page made just now has read
    // its data already.
    virtual void reload() {}

signals:
    // The page saved something other views show (the window's chip).
    void records_changed();
    // The page changed a setting the window acts on (the tray, the reminders).
    void settings_changed();
    // Every record may have changed (a backup was restored): every page
    // reads its data again.
    void records_replaced();
};
