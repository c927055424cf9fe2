// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's look, set on the application object once at start: its
// icon, font and style sheet, and the keyboard and wheel filters.

#include <QFont>
#include <QString>
#include <QStringList>

class QApplication;

namespace dog_app {

// The program's style sheet (app/style.qss, built in as a resource).
const QString& style_sheet();

// Steps 2 to 5 of start-up on an existing application object: icon, font,
// style sheet, wheel guard. The font is Segoe UI where it is installed,
// else the first usual sans-serif face of UI_FACES that is, never a serif.
extern const QStringList UI_FACES;
void setup_application(QApplication& app);
void setup_application(QApplication& app, QFont font);  // with this font

} // namespace dog_app
