// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/page.h"

#include <QShowEvent>

Page::Page(records::Model& model, QWidget* parent) : QWidget(parent), model_(model) {}

void Page::follow(std::initializer_list<records::Kind> kinds)
{
    model_.observe(this, kinds, [this] { changed_elsewhere(); });
}

void Page::changed_elsewhere()
{
    if (isVisible() || !window()->isVisible()) {
        stale_ = false;
        reload();
    } else {
        stale_ = true;
    }
}

void Page::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (stale_ && !event->spontaneous()) {
        stale_ = false;
        reload();
    }
}
