// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/shared_rows.h"

#include "core/storage/data_folder.h"
#include "core/storage/csv.h"
#include "core/storage/atomic_file.h"
#include "core/storage/detail.h"
#include "core/storage/row_files.h"
#include "core/sync/clock.h"
#include "core/sync/computer.h"
#include "core/sync/layout.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <mutex>
#include <optional>
#include <vector>

namespace storage {

namespace {

std::mutex clock_lock;
shared_care::ClockValue& last_clock()
{
    static shared_care::ClockValue last;
    return last;
}

const QString& id_field() { return id_columns().at(0); }
const QString& clock_field() { return id_columns().at(1); }
const QString& computer_field() { return id_columns().at(2); }

// What a row holds, its marks aside: two rows holding the same are the same
// record as far as a rewrite of typed rows can tell.
QString content_of(const Record& row, const QStringList& fields)
{
    QString key;
    for (const QString& f : fields) {
        if (id_columns().contains(f))
            continue;
        key += row.value(f);
        key += QChar(0x1f);
    }
    return key;
}

Record with_values(const Record& row, const QList<QPair<QString, QString>>& changes)
{
    Record out(row.keys(), row.values());
    for (const auto& [name, value] : changes)
        out.insert(name, value);
    return out;
}

} // namespace

const QStringList& id_columns()
{
    static const QStringList columns = {QLatin1String(shared_care::RECORD_ID_FIELD),
                                        QLatin1String(shared_care::CLOCK_FIELD),
                                        QStringLiteral("computer")};
    return columns;
}

bool _carries_ids(const QString& name)
{
    return name != PROFILE_FILE && name != SETTINGS_FILE && known_files().contains(name);
}

bool _own_row_file(const QString& path, QString* name)
{
    if (!_shared_layout())
        return false;
    const QFileInfo info(path);
    if (info.absolutePath() != records_dir() || !_carries_ids(info.fileName()))
        return false;
    if (name)
        *name = info.fileName();
    return true;
}

QStringList _with_id_columns(const QStringList& fields)
{
    QStringList out = fields;
    for (const QString& c : id_columns())
        if (!out.contains(c))
            out << c;
    return out;
}

QString _own_computer()
{
    return _shared_layout() ? QFileInfo(records_dir()).fileName() : QString();
}

QString _next_clock()
{
    const QString computer = _own_computer();
    const std::lock_guard<std::mutex> hold(clock_lock);
    last_clock() = shared_care::clock_tick(last_clock(), computer);
    return shared_care::to_text(last_clock());
}

void _saw_clock(QStringView text)
{
    const std::optional<shared_care::ClockValue> seen = shared_care::clock_from_text(text);
    if (!seen)
        return;
    const std::lock_guard<std::mutex> hold(clock_lock);
    if (shared_care::clock_before(last_clock(), *seen))
        last_clock() = shared_care::clock_receive(last_clock(), *seen, _own_computer());
}

Record _with_marks(const Record& row, const QStringList& columns)
{
    Q_UNUSED(columns);
    if (row.value(id_field()).isEmpty())
        return with_values(row, {{id_field(), shared_care::new_id()},
                                 {clock_field(), _next_clock()},
                                 {computer_field(), _own_computer()}});
    if (row.value(clock_field()).isEmpty())
        return with_values(row, {{clock_field(), _next_clock()}, {computer_field(), _own_computer()}});
    return row;
}

namespace {

// The rows of a file as stored, for a rewrite to find its records' marks
// in: by id, and by what they hold.
class Stored {
public:
    Stored(const QString& name, const QStringList& fields) : rows_(_load_rows(name)), fields_(fields)
    {
        used_.assign(size_t(rows_.size()), false);
        for (qsizetype j = 0; j < rows_.size(); ++j) {
            const QString id = rows_.at(j).value(id_field());
            if (id.isEmpty())
                continue;  // a row added by hand: it gets an id of its own when kept
            by_id_.insert(id, j);
            by_content_.insert(content_of(rows_.at(j), fields_), j);
        }
    }

    // A row holding its record's id: kept as it is, with the stored clock
    // value where it has none, or a new one where it changed here.
    Record holding_id(const Record& row)
    {
        const QString id = row.value(id_field());
        const auto it = by_id_.constFind(id);
        if (it == by_id_.constEnd())
            return _with_marks(row, fields_);  // another computer's, or restored
        const Record& was = rows_.at(*it);
        used_[size_t(*it)] = true;
        const QString clock = row.value(clock_field());
        if (content_of(was, fields_) == content_of(row, fields_))
            return clock.isEmpty() ? with_values(row, {{clock_field(), was.value(clock_field())},
                                                       {computer_field(), was.value(computer_field())}})
                                   : row;
        return clock == was.value(clock_field()) || clock.isEmpty() ? changed(row, id) : row;
    }

    // A row rebuilt without its marks, given those of the earliest stored
    // row not yet matched that holds the same; nothing when none does.
    std::optional<Record> equal_to(const Record& row)
    {
        const QString key = content_of(row, fields_);
        qsizetype best = -1;
        for (auto it = by_content_.constFind(key); it != by_content_.constEnd() && it.key() == key; ++it)
            if (!used_[size_t(*it)] && (best < 0 || *it < best))
                best = *it;
        if (best < 0)
            return std::nullopt;
        used_[size_t(best)] = true;
        const Record& was = rows_.at(best);
        return with_values(row, {{id_field(), was.value(id_field())},
                                 {clock_field(), was.value(clock_field())},
                                 {computer_field(), was.value(computer_field())}});
    }

    // A row left: the correction of the next stored record not matched (in
    // its order), or a new record when none is left.
    Record in_place(const Record& row)
    {
        const qsizetype j = next_unused();
        if (j < 0)
            return _with_marks(row, fields_);
        used_[size_t(j)] = true;
        return changed(row, rows_.at(j).value(id_field()));
    }

    // The stored records no row matched: removed.
    QStringList left_out()
    {
        QStringList ids;
        for (qsizetype j = next_unused(); j >= 0; j = next_unused())
            ids << rows_.at(j).value(id_field());
        return ids;
    }

private:
    static Record changed(const Record& row, const QString& id)
    {
        return with_values(row, {{id_field(), id}, {clock_field(), _next_clock()}, {computer_field(), _own_computer()}});
    }
    qsizetype next_unused()
    {
        while (next_ < rows_.size() && (used_[size_t(next_)] || rows_.at(next_).value(id_field()).isEmpty()))
            ++next_;
        if (next_ >= rows_.size())
            return -1;
        used_[size_t(next_)] = true;
        return next_++;
    }

    const QList<Record> rows_;
    const QStringList fields_;
    QHash<QString, qsizetype> by_id_;
    QMultiHash<QString, qsizetype> by_content_;
    std::vector<bool> used_;
    qsizetype next_ = 0;
};

} // namespace

void _mark_rows(const QString& name, QStringList& fields, QList<Record>& rows)
{
    if (!_shared_layout() || !_carries_ids(name))
        return;
    fields = _with_id_columns(fields);
    Stored stored(name, fields);
    std::vector<bool> done(size_t(rows.size()), false);
    // Rows that hold their record's id, then rows rebuilt without it that
    // equal a stored one, then the rest: corrections in the place of the
    // stored rows left out, then new records. The stored rows left over
    // were removed.
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!rows.at(i).value(id_field()).isEmpty()) {
            rows[i] = stored.holding_id(rows.at(i));
            done[size_t(i)] = true;
        }
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!done[size_t(i)])
            if (std::optional<Record> marked = stored.equal_to(rows.at(i))) {
                rows[i] = *marked;
                done[size_t(i)] = true;
            }
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!done[size_t(i)])
            rows[i] = stored.in_place(rows.at(i));
    _note_removed(name, stored.left_out());
}

void _before_replacing(const QStringList& paths)
{
    if (!_shared_layout())
        return;
    QStringList names;
    for (const QString& path : paths) {
        QString name;
        if (_own_row_file(path, &name) && !names.contains(name))
            names << name;
    }
    if (names.isEmpty())
        return;
    const QString counts = QDir(records_dir()).filePath(REWRITES_FILE);
    QList<QStringList> records = detail::read_records(counts);
    for (const QString& name : std::as_const(names)) {
        bool found = false;
        for (QStringList& r : records)
            if (r.size() >= 2 && r.at(0) == name) {
                r[1] = QString::number(r.at(1).toLongLong() + 1);
                found = true;
            }
        if (!found)
            records << QStringList{name, QStringLiteral("1")};
    }
    detail::write_records(counts, records);
}

void _note_removed(const QString& name, const QStringList& ids)
{
    if (!_shared_layout() || ids.isEmpty())
        return;
    QList<Record> added;
    for (const QString& id : ids)
        added << Record(REMOVED_FIELDS, {name, id, _next_clock()});
    if (added.size() == 1)
        _append_row(REMOVED_FILE, REMOVED_FIELDS, added.first());
    else
        detail::rewrite_rows(REMOVED_FILE, REMOVED_FIELDS, nullptr, added);
}

} // namespace storage
