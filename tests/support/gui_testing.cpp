// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui_testing.h"

#include "app/dog_app.h"
#include "widgets/ui.h"

#include <QApplication>
#include <QDir>
#include <QMap>
#include <QPixmap>
#include <QWidget>

namespace testing {

namespace {
// Every data folder a test of the windows makes starts with the message
// boxes recorded, none shown, and nothing recorded yet.
const bool test_mode_for_new_folders = [] {
    on_new_app_dir = [] { ui::set_test_mode(true); };
    return true;
}();
} // namespace

void setup_app()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app)
        dog_app::setup_application(*app);
    ui::set_test_mode(true);
}

QString save_png(QWidget* widget, const QString& name)
{
    QString dir = qEnvironmentVariable("QUILLABY_TEST_OUT");
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    widget->ensurePolished();
    widget->grab().save(path);
    return path;
}

QObject* find_handled(const QObject* root, const char* handle)
{
    if (!root)
        qFatal("nothing to find \"%s\" on", handle);
    QList<QObject*> found;
    for (QObject* o : root->findChildren<QObject*>())
        if (o->property(ui::HANDLE_PROPERTY).toString() == QLatin1String(handle))
            found << o;
    if (found.size() > 1)
        qFatal("%lld objects with the handle \"%s\"", static_cast<long long>(found.size()), handle);
    return found.value(0);
}

QObject* handled_object(const QObject* root, const char* handle)
{
    QObject* found = find_handled(root, handle);
    if (!found)
        qFatal("no object with the handle \"%s\"", handle);
    return found;
}

QWidget* handled(const QWidget* root, const char* handle)
{
    if (!root)
        qFatal("no page to find the control \"%s\" on", handle);
    auto* found = qobject_cast<QWidget*>(handled_object(root, handle));
    if (!found)
        qFatal("the handle \"%s\" is not a control's", handle);
    return found;
}

QList<QObject*> handled_object_row(const QObject* root, const char* prefix)
{
    if (!root)
        qFatal("nothing to find the row \"%s\" on", prefix);
    QMap<int, QObject*> by_place;
    const QString start = QLatin1String(prefix) + QLatin1Char('_');
    for (QObject* o : root->findChildren<QObject*>()) {
        const QString handle = o->property(ui::HANDLE_PROPERTY).toString();
        bool number = false;
        const int place = handle.startsWith(start) ? handle.mid(start.size()).toInt(&number) : -1;
        if (number && by_place.contains(place))
            qFatal("two objects with the handle \"%s\"", qPrintable(handle));
        if (number)
            by_place.insert(place, o);
    }
    QList<QObject*> row;
    for (int i = 0; by_place.contains(i); ++i)
        row << by_place.value(i);
    if (row.size() != by_place.size())
        qFatal("the row \"%s\" has a gap", prefix);
    return row;
}

QList<QWidget*> handled_row(const QWidget* root, const char* prefix)
{
    if (!root)
        qFatal("no page to find the row \"%s\" on", prefix);
    QList<QWidget*> row;
    for (QObject* o : handled_object_row(root, prefix)) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            qFatal("a member of the row \"%s\" is not a control", prefix);
        row << w;
    }
    return row;
}

} // namespace testing
