// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reading pages' arrangement: a page frame with its title and
// description, the rich-text reader, and a list of articles beside it (Learn
// and Support; the reader alone serves Sources).

#include <QStringList>

class QListWidget;
class QTextBrowser;
class QVBoxLayout;
class QWidget;

namespace reading {

// A reading page's frame on `page`: outer margins, 10 px between items, the
// title ("pageTitle") and the word-wrapped description ("pageDesc"). Returns
// the column, for the rest of the page.
QVBoxLayout* frame(QWidget* page, const QString& title, const QString& description);

// The rich-text reading pane ("reader"); clicked links open in the system's
// web browser.
QTextBrowser* reader();

// Adds to `column` a row taking the remaining height: the list of `titles`
// ("learnlist", 260 px wide, titles wrapping onto a second line) and `pane`
// in the remaining width. Returns the list, with no row selected yet.
QListWidget* list_beside(QVBoxLayout* column, const QStringList& titles, QWidget* pane);

// The titles of a list of articles, in order, for list_beside.
template <typename Articles> QStringList titles_of(const Articles& articles)
{
    QStringList titles;
    for (const auto& article : articles)
        titles << article.title;
    return titles;
}

// Puts `html` into the reader and scrolls back to the top.
void show(QTextBrowser* reader, const QString& html);

} // namespace reading
