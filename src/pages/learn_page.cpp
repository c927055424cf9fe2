// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/learn_page.h"

#include "content/learn_content.h"
#include "widgets/reading.h"
#include "widgets/ui.h"

#include <QListWidget>
#include <QTextBrowser>

LearnPage::LearnPage(QWidget* parent)
    : QWidget(parent)
{
    _build();
}

void LearnPage::_build()
{
    QVBoxLayout* column = reading::frame(this, QStringLiteral("Learn"),
        QStringLiteral("Plain-English explanations, built from veterinary sources. Pick a topic "
                       "on the left to read it. These pages work without an internet "
                       "connection."));
    reader = reading::reader();
    list = reading::list_beside(column, reading::titles_of(learn_content::ARTICLES), reader);
    list->setAccessibleName(QStringLiteral("Learn topics"));
    reader->setAccessibleName(QStringLiteral("Learn article"));
    connect(list, &QListWidget::currentRowChanged, this, &LearnPage::_show);
    list->setCurrentRow(0);
    ui::set_handles({{list, "list"}, {reader, "reader"}});
}

void LearnPage::_show(int row)
{
    if (row < 0 || row >= learn_content::ARTICLES.size())
        return;
    const learn_content::Article& article = learn_content::ARTICLES[row];
    reading::show(reader,
        learn_content::article_html(
            article.title, article.body, QStringLiteral("Sources"), article.sources));
}
