// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/sources_page.h"

#include "content/learn_content.h"
#include "content/sources.h"
#include "widgets/reading.h"
#include "widgets/ui.h"

#include <QTextBrowser>
#include <QVBoxLayout>

SourcesPage::SourcesPage(QWidget* parent)
    : QWidget(parent)
{
    _build();
}

void SourcesPage::_build()
{
    QVBoxLayout* column = reading::frame(this, QStringLiteral("Sources"),
        QStringLiteral("Every source the app's information is built on, in one place. Each "
                       "Learn and Support article also lists its own sources at its foot."));
    reader = reading::reader();
    reader->setHtml(learn_content::reader_html(sources::SOURCES_HTML));
    reader->setAccessibleName(QStringLiteral("Sources"));
    column->addWidget(reader, 1);
    ui::set_handle(reader, "reader");
}
