// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Sources document: every reference the program's figures and guidance
// rest on, grouped by topic.

#include <QString>

namespace sources {

// The document as it reads with the given address of the owners' group; the
// group's item is left out while the address is empty.
QString sources_html(const QString& community_url);

// The document, with support_content::COMMUNITY_GROUP_URL.
extern const QString SOURCES_HTML;

} // namespace sources
