// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Sources page: every reference the program's figures and guidance rest
// on, grouped by topic, in one scrolling document.

#include <QWidget>
#include <QString>

class QTextBrowser;

class SourcesPage : public QWidget {
    Q_OBJECT
public:
    explicit SourcesPage(QWidget* parent = nullptr);

private:
    void _build();

    QTextBrowser* reader = nullptr;
};
