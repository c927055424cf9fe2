// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time helper: writes the program's icon at the sizes of the desktop's
// icon theme.
//   icon_sizes SOURCE.png OUT_DIR NAME SIZE...
// makes OUT_DIR/<SIZE>x<SIZE>/apps/NAME.png for every SIZE, each a square
// image with the picture scaled smoothly and centred.

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: icon_sizes SOURCE.png OUT_DIR NAME SIZE...\n");
        return 2;
    }
    const QImage source = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    if (source.isNull()) {
        std::fprintf(stderr, "icon_sizes: can't read %s\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size < 1) {
            std::fprintf(stderr, "icon_sizes: bad size %s\n", argv[i]);
            return 2;
        }
        const QImage scaled = source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QImage icon(size, size, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        {
            QPainter p(&icon);
            p.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
        }
        const QString dir = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = out.filePath(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (!out.mkpath(dir) || !icon.save(path, "PNG")) {
            std::fprintf(stderr, "icon_sizes: can't write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
