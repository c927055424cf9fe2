// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole files, read and checked, or replaced atomically: a temporary file
// beside the target, synced, then renamed over it.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace storage {

// Replaces the file at path with what write_fn appends to the text it is
// handed, through a temporary "*.tmp" file beside it that is synced and then
// renamed over the target. On failure the target is untouched, the temporary
// file is removed, and StorageError is thrown.
void _atomic_write(const QString& path, const std::function<void(QString&)>& write_fn);
// The same for raw bytes.
void _atomic_write_bytes(const QString& path, const QByteArray& bytes);

// The text of a data file, or absent when it does not exist. Throws when it
// cannot be read or is not valid UTF-8. One leading byte-order mark is dropped.
std::optional<QString> _read_text(const QString& path);

} // namespace storage
