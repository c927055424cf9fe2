// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The copies a sync engine leaves beside a file when two computers changed it
// at once, recognised by their names:
//   Syncthing            name.sync-conflict-20250105-193412-ABCDEF7.ext
//   Nextcloud, ownCloud  name (conflicted copy 2025-01-05 193412).ext
//   Dropbox              name (Mrs Patel's conflicted copy 2025-01-05).ext
//   Seafile              name (SFConflict someone@example.org 2025-01-05-19-34-12).ext
//   older clients        name_conflict-20250105-193412.ext
// A copy of a copy (the engine met a conflict again) belongs to the same file.

#include <QString>
#include <QStringList>
#include <optional>

namespace shared_care {

// The name of the live file that `file_name` (a name, not a path) is a
// conflict copy of, or nothing when it is no conflict copy.
std::optional<QString> live_name_of(const QString& file_name);

// The conflict copies of `live_name` among `names` (names in one folder), in
// the order given.
QStringList conflict_copies_of(const QString& live_name, const QStringList& names);

} // namespace shared_care
