#pragma once
// The emergency steps and signs, word for word as the Emergency card and the
// sitter sheet give them.

#include <QString>
#include <QStringList>

namespace emergency {

extern const QStringList HYPO_STEPS;
extern const QString HYPO_SIGNS;
extern const QString DKA_SIGNS;
// The card's two banners; the sitter sheet heads the same steps and signs
// with the same words.
extern const QString HYPO_TITLE;
extern const QString DKA_TITLE;

// The rescue steps as a rich-text ordered list.
QString steps_html();

} // namespace emergency
