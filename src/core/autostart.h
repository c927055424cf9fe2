// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting the program when the owner logs in: an XDG autostart entry
// (~/.config/autostart/<launcher id>.desktop) that starts it in the tray.

#include <QString>

namespace autostart {

// The command-line option that starts the program in the tray.
extern const QString MINIMIZED;

// $XDG_CONFIG_HOME/autostart/<app_id>.desktop (~/.config when unset); the
// id is the launcher's (QUILLABY_APP_ID).
QString entry_path(const QString& app_id);
// One argument of an Exec line, quoted where the desktop entry format needs it.
QString exec_argument(const QString& arg);
// The entry's text, starting `program` (a full path) with MINIMIZED.
QString entry_text(const QString& program, const QString& app_id);
// Writes the entry for `program` (atomically), or removes it. Throws
// storage::StorageError when it can't be written or removed.
void set_enabled(bool on, const QString& program, const QString& app_id);
bool is_enabled(const QString& app_id);

} // namespace autostart
