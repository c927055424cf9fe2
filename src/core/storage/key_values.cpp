// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/key_values.h"

#include "core/storage/atomic_file.h"
#include "core/storage/csv.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/shared_rows.h"

#include <QHash>

namespace storage {

using namespace detail;

void detail::write_records(const QString& path, const QList<QStringList>& records)
{
    _atomic_write(path, [&](QString& out) {
        for (const auto& r : records)
            append_record(out, r);
    });
}

Profile load_profile()
{
    Profile profile;
    for (const QStringList& rec : read_records(data_path(PROFILE_FILE)))
        if (rec.size() >= 2)
            profile.set(rec.at(0), rec.at(1));
    return profile;
}

QString detail::profile_text(const Profile& record)
{
    QString out;
    if (!_shared_layout()) {
        for (const auto& item : record.items())
            append_record(out, {item.first, item.second});
        return out;
    }
    // In this computer's own folder of a shared one each value carries the
    // clock value of its latest change, and a key left out is noted as
    // removed, so that the latest change of each wins on every computer.
    QHash<QString, QPair<QString, QString>> stored;  // key -> value, clock
    QStringList order;
    for (const QStringList& rec : read_records(data_path(PROFILE_FILE)))
        if (rec.size() >= 2) {
            stored.insert(rec.at(0), {rec.at(1), rec.size() >= 3 ? rec.at(2) : QString()});
            order << rec.at(0);
        }
    for (const auto& item : record.items()) {
        const auto it = stored.constFind(item.first);
        const bool same = it != stored.constEnd() && it->first == item.second && !it->second.isEmpty();
        append_record(out, {item.first, item.second, same ? it->second : _next_clock()});
    }
    QStringList removed;
    for (const QString& key : std::as_const(order))
        if (!record.contains(key) && !removed.contains(key))
            removed << key;
    _note_removed(PROFILE_FILE, removed);
    return out;
}

void save_profile(const Profile& record)
{
    const QString path = data_path(PROFILE_FILE);
    (void)key_values_for_rewrite(path, true);
    _atomic_write(path, [&](QString& out) { out = profile_text(record); });
}

QList<QPair<QString, QString>> load_settings()
{
    QList<QPair<QString, QString>> out;
    for (const QStringList& rec : read_records(data_path(SETTINGS_FILE)))
        if (rec.size() >= 2)
            out.append({rec.at(0), rec.at(1)});
    return out;
}

std::optional<QString> get_setting(const QString& key, const std::optional<QString>& dflt)
{
    for (const QStringList& rec : read_records(data_path(SETTINGS_FILE)))
        if (rec.size() >= 2 && rec.at(0) == key)
            return rec.at(1);
    return dflt;
}

QString get_setting_or(const QString& key, const QString& dflt)
{
    return get_setting(key, dflt).value_or(dflt);
}

QList<QStringList> detail::settings_with(const QList<QStringList>& records,
                                         const QList<QPair<QString, QString>>& changes)
{
    QList<QStringList> kept;
    for (const QStringList& rec : records) {
        if (rec.size() < 2)
            continue;  // blank lines
        bool changed = false;
        for (const auto& c : changes)
            changed = changed || rec.at(0) == c.first;
        if (!changed)
            kept << rec;
    }
    for (const auto& c : changes) {
        kept << QStringList{c.first, c.second};
        if (_shared_layout())
            kept.last() << _next_clock();  // the latest change of each setting wins
    }
    return kept;
}

void set_setting(const QString& key, const QString& value)
{
    set_settings({{key, value}});
}

void set_settings(const QList<QPair<QString, QString>>& changes)
{
    const QString path = data_path(SETTINGS_FILE);
    write_records(path, settings_with(key_values_for_rewrite(path, false), changes));
}

} // namespace storage
