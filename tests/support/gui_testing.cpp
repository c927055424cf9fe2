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

QWidget* handled(const QWidget* root, const char* handle)
{
    if (!root)
        qFatal("no page to find the control \"%s\" on", handle);
    QList<QWidget*> found;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->property(ui::HANDLE_PROPERTY).toString() == QLatin1String(handle))
            found << w;
    if (found.size() != 1)
        qFatal("%lld controls with the handle \"%s\"", static_cast<long long>(found.size()), handle);
    return found.first();
}

QList<QWidget*> handled_row(const QWidget* root, const char* prefix)
{
    if (!root)
        qFatal("no page to find the row \"%s\" on", prefix);
    QMap<int, QWidget*> by_place;
    const QString start = QLatin1String(prefix) + QLatin1Char('_');
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QString handle = w->property(ui::HANDLE_PROPERTY).toString();
        bool number = false;
        const int place = handle.startsWith(start) ? handle.mid(start.size()).toInt(&number) : -1;
        if (number && by_place.contains(place))
            qFatal("two controls with the handle \"%s\"", qPrintable(handle));
        if (number)
            by_place.insert(place, w);
    }
    QList<QWidget*> row;
    for (int i = 0; by_place.contains(i); ++i)
        row << by_place.value(i);
    if (row.size() != by_place.size())
        qFatal("the row \"%s\" has a gap", prefix);
    return row;
}

} // namespace testing
