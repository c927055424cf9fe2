// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The faces the program writes in, on screen, in images and in the PDFs.

#include <QFont>
#include <QStringList>

namespace fonts {

// The first of `wanted` that is installed here, alone: a missing face left
// in a font's list is looked for again, and its fallbacks worked out, for
// every size and weight of text shown. Where none is installed, all of
// `wanted` and then the platform's sans-serif face.
QStringList installed_face(const QStringList& wanted, const QStringList& installed);
QStringList installed_face(const QStringList& wanted);  // the families installed now

// The face of every hand-painted chart, saved image and PDF: "Segoe UI", or
// the usual sans-serif where it is missing.
QFont chart(double points, QFont::Weight weight = QFont::Normal);

} // namespace fonts
