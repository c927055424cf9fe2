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

void _mark_rows(const QString& name, QStringList& fields, QList<Record>& rows)
{
    if (!_shared_layout() || !_carries_ids(name))
        return;
    fields = _with_id_columns(fields);
    const QList<Record> stored = _load_rows(name);
    QHash<QString, qsizetype> stored_by_id;
    QMultiHash<QString, qsizetype> stored_by_content;
    for (qsizetype j = 0; j < stored.size(); ++j) {
        const QString id = stored.at(j).value(id_field());
        if (id.isEmpty())
            continue;  // a row added by hand: it gets an id of its own when kept
        stored_by_id.insert(id, j);
        stored_by_content.insert(content_of(stored.at(j), fields), j);
    }
    std::vector<bool> used(size_t(stored.size()), false);
    std::vector<bool> done(size_t(rows.size()), false);
    const auto mark_changed = [&](qsizetype i, const QString& id) {
        rows[i] = with_values(rows.at(i), {{id_field(), id},
                                           {clock_field(), _next_clock()},
                                           {computer_field(), _own_computer()}});
    };
    // Rows that hold their record's id.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString id = rows.at(i).value(id_field());
        if (id.isEmpty())
            continue;
        done[size_t(i)] = true;
        const auto it = stored_by_id.constFind(id);
        if (it == stored_by_id.constEnd()) {
            rows[i] = _with_marks(rows.at(i), fields);  // another computer's, or restored
            continue;
        }
        const Record& was = stored.at(*it);
        used[size_t(*it)] = true;
        if (content_of(was, fields) == content_of(rows.at(i), fields)) {
            if (rows.at(i).value(clock_field()).isEmpty())
                rows[i] = with_values(rows.at(i), {{clock_field(), was.value(clock_field())},
                                                   {computer_field(), was.value(computer_field())}});
        } else if (rows.at(i).value(clock_field()) == was.value(clock_field())
                   || rows.at(i).value(clock_field()).isEmpty()) {
            mark_changed(i, id);  // changed here
        }
    }
    // Rows rebuilt without their marks: the stored row they equal.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (done[size_t(i)])
            continue;
        const QString key = content_of(rows.at(i), fields);
        // The earliest unused stored row of that content.
        qsizetype best = -1;
        for (auto it = stored_by_content.constFind(key); it != stored_by_content.constEnd() && it.key() == key; ++it)
            if (!used[size_t(*it)] && (best < 0 || *it < best))
                best = *it;
        if (best < 0)
            continue;
        used[size_t(best)] = true;
        done[size_t(i)] = true;
        const Record& was = stored.at(best);
        rows[i] = with_values(rows.at(i), {{id_field(), was.value(id_field())},
                                           {clock_field(), was.value(clock_field())},
                                           {computer_field(), was.value(computer_field())}});
    }
    // What is left: corrections in the place of the stored rows left out,
    // then new records; the stored rows left over were removed.
    qsizetype next_unused = 0;
    const auto take_unused = [&]() -> qsizetype {
        while (next_unused < stored.size()
               && (used[size_t(next_unused)] || stored.at(next_unused).value(id_field()).isEmpty()))
            ++next_unused;
        return next_unused < stored.size() ? next_unused++ : -1;
    };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (done[size_t(i)])
            continue;
        const qsizetype j = take_unused();
        if (j >= 0) {
            used[size_t(j)] = true;
            mark_changed(i, stored.at(j).value(id_field()));
        } else {
            rows[i] = _with_marks(rows.at(i), fields);
        }
    }
    QStringList removed;
    for (qsizetype j = take_unused(); j >= 0; j = take_unused())
        removed << stored.at(j).value(id_field());
    _note_removed(name, removed);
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
    _atomic_write(counts, [&](QString& out) {
        for (const QStringList& r : std::as_const(records))
            append_record(out, r);
    });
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
