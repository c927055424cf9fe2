// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The emergency steps and signs, word for word as the Emergency card and the
// sitter sheet give them.

#include "core/storage.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace emergency {

// The first line of the card: unconscious, collapsed or fitting.
extern const QString UNCONSCIOUS;
extern const QStringList HYPO_STEPS;
extern const QString HYPO_SIGNS;
extern const QString DKA_SIGNS;
// The one rule for ketones on a strip (core/ketones.h), as a QString.
extern const QString KETONE_RULE;
// What to do about the signs: "Left unchecked these can build … phone your
// vet now (out of hours if needed)."
extern const QString DKA_CALL;
// DKA_CALL, then the ketone rule: the Emergency card's words.
extern const QString DKA_ADVICE;
// The card's two banners; the sitter sheet heads the same steps and signs
// with the same words.
extern const QString HYPO_TITLE;
extern const QString DKA_TITLE;

// When something goes wrong with a dose: a missed dose, vomiting after the
// injection, a dose that may have been given twice.
struct Mishap {
    QString title;
    QString text;
};
extern const QList<Mishap> MISHAPS;

// Shown where the out-of-hours vet would be when none is saved.
extern const QString NO_OUT_OF_HOURS;

// The numbers to phone, for every "phone your vet now (out of hours if
// needed)": "Your vet: 01632 960001 · Out of hours: 01632 960999", with
// NO_OUT_OF_HOURS when no out-of-hours number is saved. Plain text.
QString numbers_line(const storage::Profile& profile);

// The rescue steps as a rich-text ordered list.
QString steps_html();
// The mishaps as rich-text paragraphs, each headed by its title in bold.
QString mishaps_html();

} // namespace emergency
