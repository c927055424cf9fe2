#pragma once
// The Sources page: every reference the program's figures and guidance rest
// on, grouped by topic, in one scrolling document.

#include "pages/page.h"
#include <QString>
#include <QWidget>

class QTextBrowser;

namespace sources_page {

// The document as it reads with the given address of the owners' group; the
// group's item is left out while the address is empty.
QString sources_html(const QString& community_url);

// The document, with support_content::COMMUNITY_GROUP_URL.
extern const QString SOURCES_HTML;

} // namespace sources_page

class SourcesPage : public Page {
    Q_OBJECT
public:
    explicit SourcesPage(QWidget* parent = nullptr);

    QTextBrowser* reader = nullptr;

private:
    void _build();
};
