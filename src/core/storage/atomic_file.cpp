// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/atomic_file.h"

#include "core/storage/csv.h"
#include "core/storage/detail.h"
#include "core/storage/file_stamp.h"
#include "core/storage/file_set.h"

#include <QFile>

namespace storage {

using namespace detail;

std::optional<QByteArray> detail::read_utf8(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    _count_read(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Could not read"), path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("Could not read"), path, file.errorString());
    if (!QByteArrayView(bytes).isValidUtf8())
        fail(QStringLiteral("Could not read"), path,
             QStringLiteral("the file is not plain UTF-8 text"));
    // A spreadsheet saving "CSV UTF-8" puts a byte-order mark first; it is not
    // part of the first field.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return bytes;
}

std::optional<QString> _read_text(const QString& path)
{
    const std::optional<QByteArray> bytes = read_utf8(path);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

void _atomic_write_bytes(const QString& path, const QByteArray& bytes)
{
    const QString target = _write_target(path);
    // What a save of this file killed earlier left beside it goes first.
    _remove_temp_files_beside(target);
    TempFile file(target);
    file.write(bytes);
    file.finish();
    file.commit();
}

void _atomic_write(const QString& path, const std::function<void(QString&)>& write_fn)
{
    QString text;
    write_fn(text);  // nothing is on disk yet if this throws
    _atomic_write_bytes(path, text.toUtf8());
}

void detail::ensure_readable(const QString& path)
{
    (void)_read_text(path);
}

QList<QStringList> detail::read_records(const QString& path)
{
    const auto text = _read_text(path);
    if (!text)
        return {};
    return csv_parse(*text);
}

} // namespace storage
