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

// A row of like controls given handles "prefix_0", "prefix_1", … (ui::set_handles):
// all of them, in that order; none when there is no "prefix_0".
QList<QWidget*> handled_row(const QWidget* root, const char* prefix);

// The same, each as the controls' own type.
template <typename T> QList<T*> control_row(const QWidget* root, const char* prefix)
{
    QList<T*> row;
    for (QWidget* w : handled_row(root, prefix)) {
        T* found = qobject_cast<T*>(w);
        if (!found)
            qFatal("a control of the row \"%s\" is not a %s", prefix, T::staticMetaObject.className());
        row << found;
    }
    return row;
}

} // namespace testing
