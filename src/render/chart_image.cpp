// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/chart_image.h"

#include "render/fonts.h"

#include <QBuffer>
#include <QPainter>
#include <algorithm>

namespace chart_image {

QString dog_name(const storage::Profile& profile)
{
    const QString name = profile.value(QStringLiteral("name")).trimmed();
    return name.isEmpty() ? QStringLiteral("Dog") : name;
}

QImage compose(const QString& title, const QString& subtitle, const QImage& chart)
{
    const int width = std::max(chart.width(), MIN_WIDTH);
    QImage image(width, chart.height() + CHART_TOP, QImage::Format_ARGB32_Premultiplied);
    // Text sizes follow the chart's own resolution, so the title reads as
    // it does on screen.
    if (!chart.isNull()) {
        image.setDotsPerMeterX(chart.dotsPerMeterX());
        image.setDotsPerMeterY(chart.dotsPerMeterY());
    }
    image.fill(QColor(0xff, 0xff, 0xff));

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QColor(0x16, 0x29, 0x3b));
    p.setFont(fonts::chart(13, QFont::DemiBold));
    p.drawText(QRect(16, 10, width - 32, 22), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setPen(QColor(0x5d, 0x74, 0x88));
    p.setFont(fonts::chart(10));
    p.drawText(QRect(16, 33, width - 32, 18),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, subtitle);
    p.drawImage(QPoint(0, CHART_TOP), chart);
    p.end();
    return image;
}

bool save_png(const QImage& image, const QString& path)
{
    if (path.isEmpty())
        return false;
    // Encoded first, then put in place in one step: a full disk never turns
    // an earlier image at that path into a broken file.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return false;
    try {
        storage::_atomic_write_bytes(path, buffer.data());
    } catch (const storage::StorageError&) {
        return false;
    }
    return true;
}

} // namespace chart_image
