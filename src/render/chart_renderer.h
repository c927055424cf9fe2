// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A hand-painted chart: all its drawing is in paint(), onto any painter, so
// one function serves the screen, saved images and the vet report alike.
// Widget-free: the widget kit's chart view shows one on screen.

#include "render/chart_text.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>

class QPainter;

class ChartRenderer {
public:
    virtual ~ChartRenderer() = default;

    // Draws the chart onto painter as if it were `size` big.
    virtual void paint(QPainter& painter, const QSize& size) const = 0;

    // The text labels of the last painting: no two overlap and all lie
    // inside the picture.
    virtual const QList<chart_text::Label>& labels() const = 0;
    QList<QRectF> label_rects() const { return chart_text::rects(labels()); }

    // The chart at `size` on a transparent image whose text is set at `dpi_x`
    // by `dpi_y` dots per inch, as on a screen of that resolution.
    QImage image(const QSize& size, int dpi_x, int dpi_y) const;
    // The same at the text resolution of the primary screen (72 without
    // one), as a window not shown yet has it.
    QImage image(const QSize& size) const;
};
