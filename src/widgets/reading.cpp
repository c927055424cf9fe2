// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/reading.h"

#include "widgets/ui.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace reading {

namespace {

// Items are 56 px high, room for a title on two lines. Where the platform's
// font is wide enough to push a title onto a third line, its item grows to
// fit, so that no title is cut short.
int item_height(const QString& title)
{
    QFont font = QApplication::font();
    font.setPixelSize(15); // the list items' type size in the style sheet
    const QFontMetrics metrics(font);
    // The list's 260 px less its border (1 + 1), its padding (4 + 4), the
    // items' own side padding (10 + 10) and the scroll bar that a short
    // window shows.
    const int scroll_bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int text_width = 260 - 2 - 8 - 20 - scroll_bar;
    const int text_height
        = metrics.boundingRect(QRect(0, 0, text_width, 10000), Qt::TextWordWrap, title).height();
    return std::max(56, text_height + 2 * 8 + 4);
}

} // namespace

QVBoxLayout* frame(QWidget* page, const QString& title, const QString& description)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    column->addWidget(ui::label(title, QStringLiteral("pageTitle")));
    column->addWidget(ui::label(description, QStringLiteral("pageDesc"), true));
    return column;
}

QTextBrowser* reader()
{
    auto* browser = new QTextBrowser;
    browser->setObjectName(QStringLiteral("reader"));
    browser->setOpenExternalLinks(true);
    return browser;
}

QListWidget* list_beside(QVBoxLayout* column, const QStringList& titles, QWidget* pane)
{
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("learnlist"));
    list->setFixedWidth(260);
    list->setWordWrap(true);
    list->setTextElideMode(Qt::ElideNone);
    for (const QString& title : titles) {
        auto* item = new QListWidgetItem(title, list);
        item->setSizeHint(QSize(232, item_height(title)));
    }

    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(list);
    row->addWidget(pane, 1);
    column->addLayout(row, 1);
    return list;
}

void show(QTextBrowser* reader, const QString& html)
{
    reader->setHtml(html);
    reader->verticalScrollBar()->setValue(0);
}

} // namespace reading
