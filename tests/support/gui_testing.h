// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared pieces of the tests of the windows: the application set up as the
// program sets it up, and pictures of widgets for a person to look at.

#include "testing.h"

#include <QString>

class QWidget;

namespace testing {

// The application font, style sheet and wheel guard, as at start-up. Call
// once, from initTestCase.
void setup_app();

// Saves a rendering of the widget to $QUILLABY_TEST_OUT/<name>.png (or the
// system temp folder) so a person can look at it; returns the path.
QString save_png(QWidget* widget, const QString& name);

} // namespace testing
