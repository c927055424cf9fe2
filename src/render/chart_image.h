// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The saved image of a chart: a white picture at least 640 wide with a title,
// a one-line subtitle under it and the chart's rendering from y 56 down.

#include "core/storage.h"

#include <QImage>
#include <QString>

namespace chart_image {

// Where the chart's rendering starts, and the narrowest image written.
inline constexpr int CHART_TOP = 56;
inline constexpr int MIN_WIDTH = 640;

// The dog's name for image titles and file names: the profile's name,
// trimmed, or "Dog" when there is none.
QString dog_name(const storage::Profile& profile);

QImage compose(const QString& title, const QString& subtitle, const QImage& chart);

// Writes the image as PNG whatever the file name's ending; false when it
// could not be written.
bool save_png(const QImage& image, const QString& path);

} // namespace chart_image
