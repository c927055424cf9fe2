// SPDX-License-Identifier: GPL-3.0-or-later
// Taking into this computer's own files what the other computers wrote.
#include "core/sync/shared_folder.h"

#include "core/storage/atomic_file.h"
#include "core/storage/csv.h"
#include "core/storage/csv_scan.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/file_set.h"
#include "core/storage/file_stamp.h"
#include "core/storage/records.h"
#include "core/storage/row_files.h"
#include "core/storage/shared_rows.h"
#include "core/sync/clock.h"
#include "core/sync/conflict_copies.h"
#include "core/sync/layout.h"
#include "core/sync/shared_files.h"
#include "core/utf8.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <deque>
#include <mutex>

namespace shared_care {

using storage::Record;
using namespace files;

namespace {

std::mutex taken_lock;
// What was read of one other computer's file: its stamp then, how many
// times that computer had rewritten it (rather than added to it), and the
// bytes before its end, so that what it added since can be read alone.
struct Seen {
    storage::FileStamp stamp;
    qint64 rewrites = -1;
    QByteArray last;
};
struct Taken {
    QString folder;            // the own folder it belongs to
    QHash<QString, Seen> at;   // other computer's file -> what was read of it
    bool loaded = false;
    // Files whose take-in failed (a damaged file, a full disk), when, and
    // the other computers' files then: tried again once those change, or a
    // minute later, not at every look.
    QHash<QString, QPair<qint64, QList<storage::FileStamp>>> failed_at;
};
Taken& taken()
{
    static Taken t;
    return t;
}

void load_taken(Taken& t, const QString& own)
{
    if (t.loaded && t.folder == own)
        return;
    t = Taken{own, {}, true, {}};
    for (const QStringList& r : storage::detail::read_records(QDir(own).filePath(storage::TAKEN_IN_FILE))) {
        if (r.size() < 4)
            continue;
        Seen seen;
        storage::FileStamp& s = seen.stamp;
        s.path = r.at(0);
        s.exists = true;
        s.size = r.at(1).toLongLong();
        s.modified_ns = r.at(2).toLongLong();
        s.inode = r.at(3).toULongLong();
        if (r.size() >= 6) {
            seen.rewrites = r.at(4).toLongLong();
            seen.last = QByteArray::fromHex(r.at(5).toLatin1());
        }
        t.at.insert(s.path, seen);
    }
}

void save_taken(const Taken& t)
{
    QList<QStringList> records;
    for (auto it = t.at.cbegin(); it != t.at.cend(); ++it)
        records << QStringList{it.key(), QString::number(it->stamp.size),
                               QString::number(it->stamp.modified_ns), QString::number(it->stamp.inode),
                               QString::number(it->rewrites), QString::fromLatin1(it->last.toHex())};
    std::sort(records.begin(), records.end());
    storage::detail::write_records(QDir(t.folder).filePath(storage::TAKEN_IN_FILE), records);
}

// The latest removal of each record of `name` that any computer noted.
QHash<QString, QString> removals_of(const QString& name, const QStringList& folders)
{
    QHash<QString, QString> latest;  // id -> clock
    for (const QString& folder : folders)
        for (const Record& r : rows_at(QDir(folder).filePath(storage::REMOVED_FILE)).rows) {
            if (r.value(QStringLiteral("file")) != name)
                continue;
            const QString id = r.value(id_of_field());
            const QString clock = r.value(clock_of_field());
            if (!id.isEmpty() && is_clock_text(QStringView(clock)) && latest.value(id) < clock)
                latest.insert(id, clock);
        }
    return latest;
}

QString max_clock;  // the latest clock value read from another computer (under taken_lock)

void note_clock(const QString& clock)
{
    if (clock > max_clock && is_clock_text(QStringView(clock)))
        max_clock = clock;
}

bool take_in_key_values(const QString& name, const QStringList& others, const QHash<QString, QString>& removed)
{
    const QString own_path = storage::data_path(name);
    QList<QStringList> own = storage::detail::read_records(own_path);
    QHash<QString, qsizetype> at;
    for (qsizetype i = 0; i < own.size(); ++i)
        if (own.at(i).size() >= 2)
            at.insert(own.at(i).at(0), i);
    const auto clock_at = [&](qsizetype i) { return own.at(i).size() >= 3 ? own.at(i).at(2) : QString(); };
    bool changed = false;
    QSet<qsizetype> dropped;
    for (const QString& other : others)
        for (const QStringList& r : storage::detail::read_records(other)) {
            if (r.size() < 3 || !is_clock_text(QStringView(r.at(2))))
                continue;
            note_clock(r.at(2));
            if (removed.value(r.at(0)) >= r.at(2))
                continue;  // removed since
            const auto it = at.constFind(r.at(0));
            if (it == at.constEnd()) {
                at.insert(r.at(0), own.size());
                own << QStringList{r.at(0), r.at(1), r.at(2)};
                changed = true;
            } else if (clock_at(*it) < r.at(2)) {
                own[*it] = QStringList{r.at(0), r.at(1), r.at(2)};
                dropped.remove(*it);
                changed = true;
            }
        }
    for (auto it = removed.cbegin(); it != removed.cend(); ++it) {
        const auto own_at = at.constFind(it.key());
        if (own_at != at.constEnd() && clock_at(*own_at) < it.value()) {
            dropped.insert(*own_at);
            changed = true;
        }
    }
    if (!changed)
        return false;
    QList<QStringList> kept;
    for (qsizetype i = 0; i < own.size(); ++i)
        if (!dropped.contains(i))
            kept << own.at(i);
    storage::detail::write_records(own_path, kept);
    return true;
}

// How many times each of a computer's row files was rewritten, from its
// folder's count (shared_rows.h).
QHash<QString, qint64> rewrites_in(const QString& folder)
{
    QHash<QString, qint64> out;
    for (const QStringList& r : storage::detail::read_records(QDir(folder).filePath(storage::REWRITES_FILE)))
        if (r.size() >= 2)
            out.insert(r.at(0), r.at(1).toLongLong());
    return out;
}

constexpr qint64 LAST_BYTES = 64;

// What another computer added to its file since it was last read, when it
// only added to it (its rewrites as before, the bytes before the old end
// as they were, the old end a line's end): the rows added, read alone.
// Nothing when the file must be read whole.
std::optional<QList<Record>> added_since(const Seen& seen, const storage::FileStamp& now, qint64 rewrites)
{
    const qint64 was = seen.stamp.size;
    if (!seen.stamp.exists || seen.rewrites < 0 || rewrites != seen.rewrites || now.size <= was
        || was < 2 || seen.last.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> before = bytes_at(now.path, was - seen.last.size(), was);
    if (!before || *before != seen.last || !before->endsWith('\n'))
        return std::nullopt;
    QFile f(now.path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = f.readLine(1 << 16);
    if (!header.endsWith('\n'))
        return std::nullopt;
    const std::optional<QByteArray> tail = bytes_at(now.path, was, now.size);
    if (!tail || !tail->endsWith('\n'))
        return std::nullopt;  // still arriving: read whole once it is in
    return storage::detail::rows_of(storage::csv_parse(QString::fromUtf8(header + *tail)));
}

// The first line of a row file.
QStringList header_of(const QString& path, const QList<Record>& rows)
{
    if (!rows.isEmpty())
        return rows.first().names();
    return rows_at(path).header;
}

// The removals noted of a file's records, looked up by a row's marks.
class Removals {
public:
    explicit Removals(const QHash<QString, QString>& text)
    {
        for (auto it = text.cbegin(); it != text.cend(); ++it)
            latest_.insert(it.key().toUtf8(), it.value().toUtf8());
    }
    // Whether record `id` was removed after `clock` (or at it, with or_at).
    bool after(QByteArrayView id, QByteArrayView clock, bool or_at) const
    {
        if (latest_.isEmpty())
            return false;
        const auto it = latest_.constFind(QByteArray::fromRawData(id.data(), id.size()));
        return it != latest_.constEnd() && (or_at ? QByteArrayView(*it) >= clock : QByteArrayView(*it) > clock);
    }

private:
    QHash<QByteArray, QByteArray> latest_;  // id -> clock of its latest removal
};

// The latest row of each record among the other computers' rows (views into
// them, which must outlive it), with the ids in the order first met.
struct Theirs {
    struct Latest {
        QByteArrayView clock;
        const Record* row;
    };
    QHash<QByteArrayView, Latest> latest;
    std::vector<QByteArrayView> order;
    // The other rows' clock of record `id`, when it is later than `clock`.
    const Latest* later(QByteArrayView id, QByteArrayView clock) const
    {
        const auto it = latest.constFind(id);
        return it != latest.constEnd() && clock < it->clock ? &*it : nullptr;
    }
};

// Their latest rows; `fields` gains the columns their files name.
Theirs latest_of(const std::vector<QList<Record>>& theirs, QStringList& fields, MarkColumns& marks)
{
    Theirs out;
    for (const QList<Record>& rows : theirs) {
        if (!rows.isEmpty())
            for (const QString& c : rows.first().names())
                if (!fields.contains(c))
                    fields << c;
        QByteArrayView newest;
        for (const Record& r : rows) {
            const QByteArrayView id = marks.id(r), clock = marks.clock(r);
            if (id.isEmpty() || !is_clock_text(clock))
                continue;  // not yet marked by its computer
            if (clock > newest)
                newest = clock;
            const auto it = out.latest.find(id);
            if (it == out.latest.end()) {
                out.latest.insert(id, Theirs::Latest{clock, &r});
                out.order.push_back(id);
            } else if (it->clock < clock) {
                *it = Theirs::Latest{clock, &r};
            }
        }
        if (!newest.isEmpty())
            note_clock(QString::fromLatin1(newest));
    }
    return out;
}

// Rows of a file in date order put in it, the order of rows of one moment kept.
void sort_by_when(QList<Record>& rows)
{
    std::vector<std::pair<QString, qsizetype>> keys;
    keys.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        keys.emplace_back(when_of(rows.at(i)), i);
    const auto earlier = [](const auto& x, const auto& y) { return x.first < y.first; };
    if (std::is_sorted(keys.begin(), keys.end(), earlier))
        return;
    std::stable_sort(keys.begin(), keys.end(), earlier);
    QList<Record> in_order;
    in_order.reserve(rows.size());
    for (const auto& k : keys)
        in_order << rows.at(k.second);
    rows = std::move(in_order);
}

// This computer's file `name` rewritten with its rows as they now are (a
// later change of theirs in the place of each, a removal left out) and
// `added` after them, in date order where the file is dated. Refused, as
// any rewrite, when it couldn't keep every line.
void rewrite_merged(const QString& name, const QStringList& header, const QStringList& fields,
                    const Theirs& theirs, const Removals& removed, const QList<Record>& added,
                    MarkColumns& marks)
{
    const QString path = storage::data_path(name);
    QList<Record> rows;
    if (QFileInfo::exists(path))
        rows = storage::detail::rows_for_rewrite(name, own_columns(header)).rows;
    QList<Record> kept;
    kept.reserve(rows.size() + added.size());
    for (const Record& r : std::as_const(rows)) {
        const QByteArrayView id = marks.id(r);
        const QByteArrayView clock = marks.clock(r);
        if (id.isEmpty()) {
            kept << r;  // marked as it is written
        } else if (const Theirs::Latest* later = theirs.later(id, clock)) {
            if (!removed.after(id, later->clock, true))
                kept << *later->row;
        } else if (!removed.after(id, clock, false)) {
            kept << r;
        }
    }
    QSet<QByteArrayView> in_kept;
    for (const Record& r : std::as_const(kept))
        in_kept.insert(marks.id(r));
    for (const Record& r : added)
        if (!in_kept.contains(marks.id(r)))
            kept << r;
    if (fields.contains(storage::field::DATE))
        sort_by_when(kept);
    storage::detail::rewrite_path(path, fields, kept);
}

// The other computers' rows `theirs` (whole files, or what was added to
// them) taken into this computer's file `name`: new records added at its
// end where they come after its rows, the file rewritten where a record of
// it changed or went. True when the file changed.
bool take_in_rows(const QString& name, std::vector<QList<Record>> theirs,
                  const QHash<QString, QString>& removed_text)
{
    const QString own_path = storage::data_path(name);
    // The rows of every file as kept by the store (read again only when a
    // file changed), looked at as their bytes.
    const QList<Record> own = storage::_load_rows(name);
    const QStringList header = header_of(own_path, own);
    QStringList fields = header;
    const Removals removed(removed_text);
    MarkColumns marks;
    const Theirs latest = latest_of(theirs, fields, marks);
    if (fields.isEmpty())
        return false;
    fields = storage::_with_id_columns(fields);
    // Whether any of this computer's rows is replaced, removed or still
    // to be marked: then the file is rewritten, else the new rows added.
    bool changed = false;
    QSet<QByteArrayView> have;
    have.reserve(own.size());
    for (const Record& r : own) {
        const QByteArrayView id = marks.id(r), clock = marks.clock(r);
        if (!id.isEmpty())
            have.insert(id);
        changed = changed || id.isEmpty() || removed.after(id, clock, false) || latest.later(id, clock);
    }
    QList<Record> added;
    for (const QByteArrayView id : latest.order)
        if (const Theirs::Latest& l = latest.latest[id]; !have.contains(id) && !removed.after(id, l.clock, true))
            added << *l.row;
    if (added.isEmpty() && !changed)
        return false;
    // Files in date order stay in it: new records go in their place.
    const bool dated = fields.contains(storage::field::DATE);
    if (dated)
        sort_by_when(added);
    const bool at_end = !dated || added.isEmpty() || own.isEmpty() || !(when_of(added.first()) < when_of(own.last()));
    if (!changed && at_end && added.size() <= 64 && QFileInfo::exists(own_path)) {
        const QStringList base_fields = own_columns(header);
        qsizetype appended = 0;
        while (appended < added.size()
               && storage::_try_append_row(name, base_fields, added.at(appended), storage::file_stamp(name)))
            ++appended;
        if (appended == added.size())
            return true;
        added = added.mid(appended);
    }
    rewrite_merged(name, header, fields, latest, removed, added, marks);
    return true;
}

} // namespace

namespace {

// One look at the other computers' files, under taken_lock.
class Look {
public:
    Look(Taken& t, QStringList folders) : t_(t), folders_(std::move(folders))
    {
        // A new removal anywhere may touch any file.
        for (qsizetype f = 1; f < folders_.size(); ++f) {
            const storage::FileStamp s =
                storage::file_stamp_at(QDir(folders_.at(f)).filePath(storage::REMOVED_FILE));
            if (s.exists && t_.at.value(s.path).stamp != s)
                removals_ << s;
        }
    }

    // Takes in the other computers' files of `name` that changed since
    // they were last read. True when this computer's file changed.
    bool take(const QString& name)
    {
        QStringList others;  // every other computer's file of that name
        QList<qsizetype> moved_at;  // those that changed since last read, by folder
        QList<storage::FileStamp> stamps;
        for (qsizetype f = 1; f < folders_.size(); ++f) {
            const storage::FileStamp s = storage::file_stamp_at(QDir(folders_.at(f)).filePath(name));
            if (!s.exists)
                continue;
            others << s.path;
            if (t_.at.value(s.path).stamp != s) {
                moved_at << f;
                stamps << s;
            }
        }
        if ((moved_at.isEmpty() && removals_.isEmpty()) || others.isEmpty())
            return false;
        const qint64 now_ms = QDateTime::currentMSecsSinceEpoch();
        if (const auto f = t_.failed_at.constFind(name);
            f != t_.failed_at.constEnd() && now_ms - f->first < 60'000 && f->second == stamps) {
            failed_ = true;
            return false;
        }
        try {
            const QHash<QString, QString> removed = removals_of(name, folders_);
            bool wrote = false;
            QList<Seen> read;
            if (key_value_file(name)) {
                wrote = take_in_key_values(name, others, removed);
                for (const storage::FileStamp& s : std::as_const(stamps))
                    read << Seen{s, -1, {}};
            } else {
                std::vector<QList<Record>> theirs;
                for (qsizetype k = 0; k < moved_at.size(); ++k)
                    theirs.push_back(rows_of(name, folders_.at(moved_at.at(k)), stamps.at(k), read));
                wrote = take_in_rows(name, std::move(theirs), removed);
            }
            for (const Seen& seen : std::as_const(read))
                t_.at.insert(seen.stamp.path, seen);
            t_.failed_at.remove(name);
            dirty_ = true;
            return wrote;
        } catch (const storage::StorageError&) {
            // Another computer's file can't be read, or this computer's
            // rewritten, now (the owner is told at its next save): tried
            // again once it changes, or in a minute.
            t_.failed_at.insert(name, {now_ms, stamps});
            failed_ = true;
            return false;
        }
    }

    // What was read kept, for the next look.
    void finish()
    {
        if (!dirty_)
            return;
        // The removals are taken as read once every file has taken them in.
        if (!failed_)
            for (const storage::FileStamp& s : std::as_const(removals_))
                t_.at.insert(s.path, Seen{s, -1, {}});
        if (!max_clock.isEmpty())
            storage::_saw_clock(QStringView(max_clock));
        try {
            save_taken(t_);
        } catch (const storage::StorageError&) {
            // Only costs a read again next time.
        }
    }

private:
    // Of a file `s` of the computer `folder`: what was added since it was
    // last read, or the whole file when it was rewritten; what is now known
    // of it goes to `read`.
    QList<Record> rows_of(const QString& name, const QString& folder, const storage::FileStamp& s,
                          QList<Seen>& read)
    {
        if (!rewrites_.contains(folder))
            rewrites_.insert(folder, rewrites_in(folder));
        const qint64 count = rewrites_.value(folder).value(name, 0);
        std::optional<QList<Record>> rows = added_since(t_.at.value(s.path), s, count);
        read << Seen{s, count,
                     bytes_at(s.path, std::max<qint64>(0, s.size - LAST_BYTES), s.size).value_or(QByteArray())};
        return rows ? *rows : storage::_load_rows(s.path);
    }

    Taken& t_;
    const QStringList folders_;  // every computer's, this one's first
    QList<storage::FileStamp> removals_;  // the removal files that changed
    QHash<QString, QHash<QString, qint64>> rewrites_;  // folder -> its count, read when needed
    bool dirty_ = false, failed_ = false;
};

} // namespace

QStringList take_in(const QStringList& names)
{
    if (!storage::_shared_layout())
        return {};
    const QString own = storage::records_dir();
    const QString own_id = QFileInfo(own).fileName();
    const QString data = storage::data_dir();
    QStringList folders{own};
    for (const QString& id : computers_in(data))
        if (id != own_id)
            folders << computer_folder(data, id);
    if (folders.size() == 1)
        return {};
    const std::lock_guard<std::mutex> hold(taken_lock);
    Taken& t = taken();
    load_taken(t, own);
    Look look(t, folders);
    QStringList changed;
    for (const QString& name : names)
        if (look.take(name))
            changed << name;
    look.finish();
    return changed;
}

QStringList take_in_all()
{
    return take_in(storage::known_files());
}

void take_in_afresh()
{
    const std::lock_guard<std::mutex> hold(taken_lock);
    taken() = Taken{};
    if (storage::_shared_layout())
        QFile::remove(QDir(storage::records_dir()).filePath(storage::TAKEN_IN_FILE));
}

void _forget_taken_in()
{
    const std::lock_guard<std::mutex> hold(taken_lock);
    taken() = Taken{};
    max_clock.clear();
}

} // namespace shared_care
