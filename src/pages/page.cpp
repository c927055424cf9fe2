// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/page.h"

#include "core/present.h"

#include <QShowEvent>

// Keeps a page in step with its records and the calendar day. A change that arrives while the page
// is hidden in a visible window only sets stale_, and showEvent does the reload later; day_
// catches a change of date.
Page::Page(records::Model& model, QWidget* parent)
    : QWidget(parent), model_(model), day_(present::today())
{
}

void Page::follow(std::initializer_list<records::Kind> kinds)
{
    model_.observe(this, kinds, [this] { changed_elsewhere(); });
}

void Page::changed_elsewhere()
{
    if (isVisible() || !window()->isVisible()) {
        stale_ = false;
        day_ = present::today();
        reload();
    } else {
        stale_ = true;
    }
}

void Page::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window.
    if (event->spontaneous())
        return;
    const QDate today = present::today();
    if (stale_ || today != day_) {
        stale_ = false;
        day_ = today;
        reload();
    }
}
