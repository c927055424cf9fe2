// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/chart_renderer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

QImage ChartRenderer::image(const QSize& size, int dpi_x, int dpi_y) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qRound(dpi_x / 0.0254));
    image.setDotsPerMeterY(qRound(dpi_y / 0.0254));
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p, size);
    p.end();
    return image;
}

QImage ChartRenderer::image(const QSize& size) const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return image(size, 72, 72);
    return image(size, qRound(screen->logicalDotsPerInchX()),
                 qRound(screen->logicalDotsPerInchY()));
}
