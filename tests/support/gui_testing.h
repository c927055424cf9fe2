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

// The same for any object under `root`, a widget or not (a timer, a
// shortcut, an action): stops the run when there is none or more than one.
QObject* handled_object(const QObject* root, const char* handle);
// The same, but none (null) when there is none, as for what is built later.
QObject* find_handled(const QObject* root, const char* handle);

// The object as its own type; stops the run when it is another.
template <typename T> T* as_handled(QObject* found, const char* handle)
{
    T* object = qobject_cast<T*>(found);
    if (found && !object)
        qFatal("the object \"%s\" is not a %s", handle, T::staticMetaObject.className());
    return object;
}
template <typename T> T* object(const QObject* root, const char* handle)
{
    return as_handled<T>(handled_object(root, handle), handle);
}
// Null while there is none yet.
template <typename T> T* built_object(const QObject* root, const char* handle)
{
    return as_handled<T>(find_handled(root, handle), handle);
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

// The same for any objects: all of them, in their order, each as `T`.
QList<QObject*> handled_object_row(const QObject* root, const char* prefix);
template <typename T> QList<T*> object_row(const QObject* root, const char* prefix)
{
    QList<T*> row;
    for (QObject* o : handled_object_row(root, prefix))
        row << as_handled<T>(o, prefix);
    return row;
}

} // namespace testing
