// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Learn page: the guides in a list beside the reader.

#include <QWidget>

class QListWidget;
class QTextBrowser;

class LearnPage : public QWidget {
    Q_OBJECT
public:
    explicit LearnPage(QWidget* parent = nullptr);

private:
    void _build();
    // Shows the guide of a list row; a row outside the list is ignored.
    void _show(int row);

    QListWidget* list = nullptr;
    QTextBrowser* reader = nullptr;
};
