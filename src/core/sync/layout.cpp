// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/layout.h"

#include "core/sync/computer.h"

#include <QDir>
#include <QHash>
#include <algorithm>

namespace shared_care {

QString computer_folder(const QString& data_dir, const QString& computer_id)
{
    return QDir(data_dir).filePath(QLatin1String(COMPUTERS_FOLDER) + QLatin1Char('/') + computer_id);
}

QStringList computers_in(const QString& data_dir)
{
    QStringList ids;
    const QStringList names = QDir(QDir(data_dir).filePath(QLatin1String(COMPUTERS_FOLDER)))
                                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names)
        if (is_computer_id(name))
            ids.append(name);
    return ids;
}

storage::Record removal_row(const QString& record_id, const ClockValue& clock)
{
    return storage::Record{{QLatin1String(RECORD_ID_FIELD), record_id},
                           {QLatin1String(CLOCK_FIELD), to_text(clock)},
                           {QLatin1String(REMOVED_FIELD), QLatin1String(REMOVED_MARK)}};
}

bool is_removal(const storage::Record& row)
{
    return row.value(QLatin1String(REMOVED_FIELD)) == QLatin1String(REMOVED_MARK);
}

QList<storage::Record> union_rows(const QList<QList<storage::Record>>& per_computer)
{
    const QString id_field = QLatin1String(RECORD_ID_FIELD);
    const QString clock_field = QLatin1String(CLOCK_FIELD);
    struct Latest {
        QString first;    // the earliest clock text of the id
        QString clock;    // the winning row's clock text ("" when unreadable)
        const storage::Record* row = nullptr;
    };
    QList<storage::Record> out;
    QHash<QString, Latest> latest;
    for (const QList<storage::Record>& rows : per_computer) {
        for (const storage::Record& row : rows) {
            const QString id = row.value(id_field);
            if (id.isEmpty()) {
                out.append(row);
                continue;
            }
            QString clock = row.value(clock_field);
            // Texts in the stored form compare as their clock values do; any
            // other text counts as the earliest.
            if (!is_clock_text(clock))
                clock.clear();
            auto it = latest.find(id);
            if (it == latest.end()) {
                latest.insert(id, Latest{clock, clock, &row});
                continue;
            }
            if (clock < it->first)
                it->first = clock;
            if (!(clock < it->clock)) {
                it->clock = clock;
                it->row = &row;
            }
        }
    }
    struct Shown {
        const QString* first;
        const QString* id;
        const storage::Record* row;
    };
    std::vector<Shown> shown;
    shown.reserve(size_t(latest.size()));
    for (auto it = latest.cbegin(); it != latest.cend(); ++it)
        if (!is_removal(*it->row))
            shown.push_back({&it->first, &it.key(), it->row});
    std::sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
        return *a.first != *b.first ? *a.first < *b.first : *a.id < *b.id;
    });
    out.reserve(out.size() + qsizetype(shown.size()));
    for (const Shown& s : shown)
        out.append(*s.row);
    return out;
}

} // namespace shared_care
