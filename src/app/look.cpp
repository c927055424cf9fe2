// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/look.h"

#include "app/assets.h"
#include "app/input_filters.h"
#include "render/fonts.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

namespace dog_app {

const QString& style_sheet()
{
    static const QString sheet = [] {
        QFile file(QStringLiteral(":/app/style.qss"));
        return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll())
                                                                 : QString();
    }();
    return sheet;
}

const QStringList UI_FACES = {QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"),
                               QStringLiteral("Helvetica Neue"), QStringLiteral("Arial")};

void setup_application(QApplication& app)
{
    setup_application(app, QFont(fonts::installed_face(UI_FACES), 11));
}

void setup_application(QApplication& app, QFont font)
{
    app.setWindowIcon(QIcon(_asset(APP_ICON)));
    font.setStyleHint(QFont::SansSerif);
    app.setFont(font);
    app.setStyleSheet(style_sheet());
    app.installEventFilter(new WheelGuard(&app));
    app.installEventFilter(new ReturnPresses(&app));
}

} // namespace dog_app
