// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Support page: help from other owners, coping and loss, looking after
// yourself, and the quality-of-life check. Nothing here is ever saved.

#include "content/quality_of_life_texts.h"
#include <QWidget>

#include <QList>
#include <QPair>
#include <QString>

class QLabel;
class QListWidget;
class QSlider;
class QStackedWidget;
class QTextBrowser;

// Seven sliders, one per quality-of-life item, and a summary that follows
// them. The values last as long as the program runs.
class QolCheck : public QWidget {
    Q_OBJECT
public:
    explicit QolCheck(QWidget* parent = nullptr);

    QList<QSlider*> sliders;
    QList<QLabel*> numbers;
    QLabel* summary = nullptr;

private:
    // Shows each slider's number and recomputes the summary.
    void _update();
};

class SupportPage : public QWidget {
    Q_OBJECT
public:
    explicit SupportPage(QWidget* parent = nullptr);

private:
    void _build();
    // Shows the article of a list row (or brings the check to the front);
    // a row outside the list is ignored.
    void _show(int row);

    QListWidget* list = nullptr;
    QStackedWidget* stack = nullptr;
    QTextBrowser* reader = nullptr;
    QolCheck* qol = nullptr;
};
