// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's read-only files: its picture, found beside the executable
// or where it is installed.

#include <QString>

namespace dog_app {

extern const QString APP_ICON;

// Full path of a read-only asset: beside the executable, then
// ../share/quillaby/, then a macOS bundle's Contents/Resources.
QString _asset(const QString& name);

} // namespace dog_app
