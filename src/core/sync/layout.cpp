// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/layout.h"

#include "core/sync/computer.h"

#include <QDir>
#include <QHash>
#include <algorithm>

namespace shared_care {

QString computer_folder(const QString& data_dir, const QString& computer_id)
{
    // Only builds the path; the folder is neither made nor checked for.
    return QDir(data_dir).filePath(QLatin1String(COMPUTERS_FOLDER) + QLatin1Char('/') + computer_id);
}

QStringList computers_in(const QString& data_dir)
{
    QStringList ids;
    // A folder that doesn't exist lists nothing, so data that was never shared gives an empty
    // list.
    const QStringList names = QDir(QDir(data_dir).filePath(QLatin1String(COMPUTERS_FOLDER)))
                                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names)
        if (is_computer_id(name))
            ids.append(name);
    return ids;
}

// Carries no other values of the record, because union_rows drops the id when this row wins. A row
// of the same id with a later clock brings the record back.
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

QByteArrayView MarkColumns::field(const storage::Record& row, int which)
{
    // The address of the name list, with the row's size, tells whether the positions found before
    // still hold. An address can be used again once its list is gone, so one MarkColumns should
    // serve only rows that stay alive meanwhile.
    if (&row.names() != names_ || row.size() != count_) {
        names_ = &row.names();
        count_ = row.size();
        // The order must match the numbers that id(), clock() and removed() pass as `which`.
        const QLatin1String wanted[3] = {QLatin1String(RECORD_ID_FIELD), QLatin1String(CLOCK_FIELD),
                                         QLatin1String(REMOVED_FIELD)};
        for (int k = 0; k < 3; ++k) {
            at_[k] = -1;
            // Searching from the end finds the last of equal names: for record_id, clock, note,
            // clock the positions become 0, 3 and -1.
            for (qsizetype i = count_ - 1; i >= 0 && at_[k] < 0; --i)
                if (names_->at(i) == wanted[k])
                    at_[k] = i;
        }
    }
    return at_[which] >= 0 ? row.at(at_[which]) : QByteArrayView();
}

// One pass keeps the winning row and the earliest clock of each id, whichever list they come from;
// removals are dropped and the rest sorted only afterwards.
QList<storage::Record> union_rows(const QList<QList<storage::Record>>& per_computer)
{
    // Views into the rows' own text: the rows outlive this function's work.
    struct Latest {
        QByteArrayView first;  // the earliest clock text of the id
        QByteArrayView clock;  // the winning row's clock text (empty when unreadable)
        const storage::Record* row = nullptr;
        bool removed = false;
    };
    MarkColumns columns;
    QList<storage::Record> out;
    QHash<QByteArrayView, Latest> latest;
    for (const QList<storage::Record>& rows : per_computer) {
        for (const storage::Record& row : rows) {
            const QByteArrayView id = columns.id(row);
            // Without an id there is nothing to match rows by, so even identical ones are all
            // kept.
            if (id.isEmpty()) {
                out.append(row);
                continue;
            }
            QByteArrayView clock = columns.clock(row);
            // Texts in the stored form compare as their clock values do; any
            // other text counts as the earliest.
            if (!is_clock_text(clock))
                clock = QByteArrayView();
            const bool removed = columns.removed(row) == QByteArrayView(REMOVED_MARK);
            auto it = latest.find(id);
            if (it == latest.end()) {
                latest.insert(id, Latest{clock, clock, &row, removed});
                continue;
            }
            // Must come before the replacement below, which carries `first` over. An unreadable
            // clock is empty here and sorts before any other, so it moves its record to the front.
            if (clock < it->first)
                it->first = clock;
            // Written as "not earlier" so that a tie goes to the later row given. With clocks 5, 9
            // and 7 for one id, the row of 9 wins and `first` stays 5.
            if (!(clock < it->clock))
                *it = Latest{it->first, clock, &row, removed};
        }
    }
    struct Shown {
        QByteArrayView first;
        QByteArrayView id;
        const storage::Record* row;
    };
    std::vector<Shown> shown;
    shown.reserve(size_t(latest.size()));
    // Removals stay in the hash until now: dropped sooner, an older row from a computer read later
    // would bring the record back.
    for (auto it = latest.cbegin(); it != latest.cend(); ++it)
        if (!it->removed)
            shown.push_back({it->first, it.key(), it->row});
    // A QHash has no dependable order, so ids with equal first clocks are ordered by id to give
    // the same result each time.
    std::sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
        return a.first != b.first ? a.first < b.first : a.id < b.id;
    });
    out.reserve(out.size() + qsizetype(shown.size()));
    for (const Shown& s : shown)
        out.append(*s.row);
    return out;
}

} // namespace shared_care
