// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared pieces of the tests of the windows: the application set up as the
// program sets it up, and pictures of widgets for a person to look at.

#include "testing.h"

#include <QString>
#include <QWidget>

namespace testing {

// The application font, style sheet and wheel guard, as at start-up. Call
// once, from initTestCase.
void setup_app();

// Saves a rendering of the widget to $QUILLABY_TEST_OUT/<name>.png (or the
// system temp folder) so a person can look at it; returns the path.
QString save_png(QWidget* widget, const QString& name);

// The one widget under `root` that its page gave the handle `handle`
// (ui::set_handle); stops the test run, naming the handle, when there is
// none or more than one.
QWidget* handled(const QWidget* root, const char* handle);

// The same, as the control's own type; stops the run when it is another.
template <typename T> T* control(const QWidget* root, const char* handle)
{
    T* found = qobject_cast<T*>(handled(root, handle));
    if (!found)
        qFatal("the control \"%s\" is not a %s", handle, T::staticMetaObject.className());
    return found;
}

} // namespace testing
