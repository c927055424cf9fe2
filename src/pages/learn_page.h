#pragma once
// The Learn page, and the list-and-reader arrangement it shares with the
// Support page (the reader alone also serves the Sources page).

#include "pages/page.h"
#include <QStringList>
#include <QWidget>

class QListWidget;
class QTextBrowser;
class QVBoxLayout;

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

class LearnPage : public Page {
    Q_OBJECT
public:
    explicit LearnPage(QWidget* parent = nullptr);

    QListWidget* list = nullptr;
    QTextBrowser* reader = nullptr;

    // Shows the guide of a list row; a row outside the list is ignored.
    void _show(int row);

private:
    void _build();
};
