// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Support articles: where to find help, coping and loss, and the
// owner's own wellbeing. Fixed content, kept apart from the page code.

#include "content/learn_content.h"

#include <QList>
#include <QString>

namespace support_content {

using learn_content::Reference;

struct Article {
    QString title; // plain text for the list and the heading
    QString body; // HTML, the same vocabulary as the Learn guides
    QList<Reference> links; // in the order listed; may be empty
    QString interactive; // "qol": shows the quality-of-life check instead of text
};

// Web address of the Hollowmere owners' group. While it is empty the first
// article says how to find an owners' group instead, and neither that
// article nor the Sources page lists the group as a link.
inline const QString COMMUNITY_GROUP_URL = QString();

// The group as a link, when it has an address.
Reference community_link(const QString& url);

// The articles as they read with the given group address.
QList<Article> build_articles(const QString& community_url);

// The articles, in list order, with COMMUNITY_GROUP_URL.
extern const QList<Article> ARTICLES;

} // namespace support_content
