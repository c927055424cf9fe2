// SPDX-License-Identifier: GPL-3.0-or-later
// Restoring a backup: every member it will use read and checked first, this
// computer's own folder joined from every computer's files in it, and what
// the restore replaces kept first so that it can be undone.

#include "core/storage/backup.h"
#include "core/storage/backup_zip.h"

#include "core/dates.h"
#include "core/present.h"
#include "core/storage/atomic_file.h"
#include "core/storage/care_records.h"
#include "core/storage/csv.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/file_set.h"
#include "core/storage/refusals.h"
#include "core/storage/row_reader.h"
#include "core/storage/shared_rows.h"
#include "core/storage/weights.h"
#include "core/sync/clock.h"
#include "core/sync/computer.h"
#include "core/sync/layout.h"
#include "core/sync/shared_folder.h"
#include "core/utf8.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace storage {

using namespace backup_zip;

namespace {

// What a backup provides, entry by entry: each known file of the data folder
// itself by the last member of its base name outside any computers folder,
// and each file of a computer's folder by the last member of its path.
struct Provided {
    QHash<QString, int> top;                        // known file -> entry
    QMap<QString, QHash<QString, int>> computers;   // computer id -> file -> entry
    // Whether the backup holds computers' folders at all: this computer's
    // own folder is then made to hold what they give it, and nothing else.
    bool shared = false;
};

Provided provided_by(const QList<ZipEntry>& entries, const QString& zip_path)
{
    const QStringList& known = known_files();
    Provided p;
    bool any_file = false;
    for (int i = 0; i < entries.size(); ++i) {
        const QString& name = entries.at(i).name;
        if (const std::optional<ComputerMember> m = _computer_member(zip_path, name)) {
            if (m->id.isEmpty())
                continue;
            p.shared = true;
            QHash<QString, int>& files = p.computers[m->id];
            if (!m->file.isEmpty()) {
                files.insert(m->file, i);
                any_file = true;
            }
            continue;
        }
        const QString base = base_name(name);
        if (!base.isEmpty() && known.contains(base)) {
            p.top.insert(base, i);
            any_file = true;
        }
    }
    if (!any_file)
        throw StorageError(NOT_A_BACKUP);
    return p;
}

// The files this computer's own folder gets from a backup, in catalogue
// order: every file any computer's folder in it holds.
QStringList own_files_of(const Provided& p)
{
    QStringList names;
    for (const QString& name : computer_files())
        for (const QHash<QString, int>& files : p.computers)
            if (files.contains(name)) {
                names << name;
                break;
            }
    return names;
}

// This computer's own folder in the data folder `dir`.
QString own_folder(const QString& dir)
{
    if (_shared_layout() && QFileInfo(records_dir()).absolutePath() == QDir(dir).filePath(QLatin1String(shared_care::COMPUTERS_FOLDER)))
        return records_dir();
    return shared_care::computer_folder(dir, shared_care::this_computer().id);
}

// The files of `names` in `dir` that a restore providing `provided` removes.
QStringList removed_by(const QString& dir, const QStringList& names, const QStringList& provided)
{
    const QDir d(dir);
    QStringList removes;
    for (const QString& name : names)
        if (!provided.contains(name) && QFileInfo::exists(d.filePath(name)))
            removes << name;
    return removes;
}

// Each member is later held to the size the list declares for it, so the
// declared sizes of the members restored are what the restore unpacks.
void check_unpacked_total(const QList<ZipEntry>& entries, const Provided& p, const QString& zip_path)
{
    qint64 unpacked = 0;
    for (const int i : p.top)
        unpacked += entries.at(i).size;
    for (const QHash<QString, int>& files : p.computers)
        for (const int i : files)
            unpacked += entries.at(i).size;
    if (!total_refusal(unpacked).isEmpty())
        throw StorageError(QStringLiteral("%1: inside the backup %2. Nothing was changed.")
                               .arg(zip_path, total_refusal(unpacked)));
}

// Walks the members of the backup at `zip_path` in stored order, each
// against the entry of its list checked before (`entries`), handing `fn`
// each member's index and details with the archive at that member.
template <typename Fn>
void for_each_listed_member(const QString& zip_path, const QList<ZipEntry>& entries, Fn&& fn)
{
    QuaZip zip(zip_path);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdUnzip))
        throw StorageError(QStringLiteral("%1: this file isn't a zip archive, or it is damaged.")
                               .arg(zip_path));
    for_each_member(zip, zip_path, [&](int index, const QuaZipFileInfo64& info) {
        if (index >= entries.size() || QString(info.name) != entries.at(index).name)
            _backup_damaged(zip_path, QStringLiteral("its list of files changed while it was read"));
        fn(zip, index, info);
    });
    zip.close();
}

// Every file the backup provides for the data folder itself, written and
// synced beside the file it replaces in `dir`; nothing of the data folder
// changes until all are whole.
std::vector<std::unique_ptr<TempFile>> stage_members(const QString& zip_path, const QList<ZipEntry>& entries,
                                                     const QHash<QString, int>& winner, const QString& dir)
{
    std::vector<std::unique_ptr<TempFile>> staged;
    const QDir d(dir);
    for_each_listed_member(zip_path, entries, [&](QuaZip& zip, int index, const QuaZipFileInfo64& info) {
        const QString base = base_name(info.name);
        if (winner.value(base, -1) == index)
            staged.push_back(stage_member(zip, info, zip_path, _write_target(d.filePath(base))));
    });
    if (int(staged.size()) != winner.size())
        _backup_damaged(zip_path, QStringLiteral("not every file in its list could be found"));
    return staged;
}

// The bytes of the members `wanted`, each read whole and checked.
QHash<int, QByteArray> read_members(const QString& zip_path, const QList<ZipEntry>& entries,
                                    const QSet<int>& wanted)
{
    QHash<int, QByteArray> out;
    if (wanted.isEmpty())
        return out;
    for_each_listed_member(zip_path, entries, [&](QuaZip& zip, int index, const QuaZipFileInfo64& info) {
        if (!wanted.contains(index))
            return;
        QByteArray& bytes = out[index];
        read_member(zip, info, zip_path, [&](const char* data, qint64 n) { bytes.append(data, n); });
    });
    if (out.size() != wanted.size())
        _backup_damaged(zip_path, QStringLiteral("not every file in its list could be found"));
    return out;
}

QString text_of(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes);
}

// Copies of a key-value file (the profile, the settings) joined: the first
// copy's lines in order, each key another copy holds that it lacks added
// after them, and a key's value taken from another copy whose change of it
// is later by clock (a line key,value,clock; a line without a clock that can
// be read counts as the oldest).
QByteArray join_key_values(const QList<QByteArray>& copies)
{
    const auto clock_of = [](const QStringList& line) {
        return line.size() > 2 && shared_care::is_clock_text(QStringView(line.at(2))) ? line.at(2)
                                                                                      : QString();
    };
    QList<QStringList> lines;
    QHash<QString, qsizetype> at;
    for (const QByteArray& copy : copies)
        for (const QStringList& line : csv_parse(text_of(copy))) {
            if (line.size() < 2)
                continue;
            const auto it = at.constFind(line.at(0));
            if (it == at.constEnd()) {
                at.insert(line.at(0), lines.size());
                lines << line;
            } else if (clock_of(line) > clock_of(lines.at(*it))) {
                lines[*it] = line;
            }
        }
    QString out;
    for (const QStringList& line : lines)
        append_record(out, line);
    return out.toUtf8();
}

// Copies of a file of rows joined with union_rows: by record id, the latest
// change winning. The first copy's first line leads, with any column the
// others add after it; in a file read by position (the weigh-ins) its first
// columns are named `by_position` in every copy, whatever words its first
// line has. A row without a record id (added by hand) that another copy
// holds as well is taken once: a row twice in a copy and once in those
// already taken is added once.
QByteArray join_rows(const QList<QByteArray>& copies, const QStringList& by_position)
{
    QList<QList<Record>> lists;
    QStringList header;
    for (const QByteArray& copy : copies) {
        QList<QStringList> records = csv_parse(text_of(copy));
        for (QStringList& line : records)
            if (!line.isEmpty()) {
                for (qsizetype i = 0; i < std::min(line.size(), by_position.size()); ++i)
                    line[i] = by_position.at(i);
                for (const QString& column : line)
                    if (!header.contains(column))
                        header << column;
                break;
            }
        lists << detail::rows_of(records);
    }
    const QString id_field = QLatin1String(shared_care::RECORD_ID_FIELD);
    const auto key_of = [&](const Record& row) {
        QStringList values;
        for (const QString& column : header)
            values << row.value(column);
        return values.join(QChar(0x1f));
    };
    QHash<QString, int> taken;  // rows without an id, by their values
    for (QList<Record>& rows : lists) {
        QHash<QString, int> here;
        QList<Record> kept;
        for (const Record& row : rows) {
            if (!row.value(id_field).isEmpty()) {
                kept << row;
                continue;
            }
            const QString key = key_of(row);
            if (++here[key] > taken.value(key)) {
                ++taken[key];
                kept << row;
            }
        }
        rows = kept;
    }
    QString out;
    detail::append_rows(out, header, shared_care::union_rows(lists));
    return out.toUtf8();
}

// The copies of one file from the computers' folders of a backup, this
// computer's own first when the backup holds it, joined into what this
// computer's own folder keeps. A single copy is kept byte for byte, and so
// is the meal plan, which is always written whole: the first copy's.
QByteArray join_copies(const QString& name, const QList<QByteArray>& copies)
{
    if (copies.size() == 1 || name == DIET_FILE)
        return copies.first();
    if (name == PROFILE_FILE || name == SETTINGS_FILE)
        return join_key_values(copies);
    return join_rows(copies, name == WEIGHT_FILE ? WEIGHT_FIELDS : QStringList());
}

// What a restore does to this computer's own folder: the files it puts in
// place (staged beside them) and removes, and the other computers whose
// files were joined into them.
struct OwnPart {
    QString dir;
    std::vector<std::unique_ptr<TempFile>> staged;
    QStringList removes;
    QStringList others;
    QStringList made;  // folders made for it, removed again should the restore fail
};

// Removes the folders made for a restore that was then refused.
void remove_made(const OwnPart& part)
{
    for (const QString& folder : part.made)
        QDir().rmdir(folder);
}

// Reads every computer's files of the backup, joins them for this
// computer's own folder `own` and checks each as a load would, all before
// anything is written; then stages the joined files there.
OwnPart stage_own(const QString& zip_path, const QList<ZipEntry>& entries, const Provided& p,
                  const QString& own)
{
    OwnPart part;
    part.dir = own;
    const QString own_id = QFileInfo(own).fileName();
    QSet<int> wanted;
    for (auto it = p.computers.cbegin(); it != p.computers.cend(); ++it) {
        for (const int i : *it)
            wanted.insert(i);
        if (it.key() != own_id && !it->isEmpty())
            part.others << it.key();
    }
    const QHash<int, QByteArray> bytes = read_members(zip_path, entries, wanted);
    QList<QPair<QString, QByteArray>> joined;
    for (const QString& name : own_files_of(p)) {
        QList<QByteArray> copies;
        QStringList ids = p.computers.keys();
        ids.removeAll(own_id);
        ids.prepend(own_id);
        for (const QString& id : ids) {
            const int i = p.computers.value(id).value(name, -1);
            if (i < 0)
                continue;
            const QString why = _restore_refusal(name, bytes.value(i));
            if (!why.isEmpty())
                throw StorageError(QStringLiteral("%1: %2 in the backup (%3) can't be used: %4. "
                                                  "Nothing was changed.")
                                       .arg(zip_path, entries.at(i).name, data_file_words(name), why));
            copies << bytes.value(i);
        }
        const QByteArray file = join_copies(name, copies);
        const QString why = _restore_refusal(name, file);
        if (!why.isEmpty())
            throw StorageError(QStringLiteral("%1: %2 (%3) joined from the computers in the backup "
                                              "can't be used: %4. Nothing was changed.")
                                   .arg(zip_path, name, data_file_words(name), why));
        joined.append({name, file});
    }
    part.removes = removed_by(own, computer_files(), own_files_of(p));
    // Only now, with everything read and checked, is the folder made.
    for (const QString& folder : {QFileInfo(own).absolutePath(), own})
        if (!QFileInfo(folder).isDir()) {
            if (!QDir().mkpath(folder))
                detail::fail(QStringLiteral("Could not make the folder"), folder,
                             QStringLiteral("the data folder can't be written"));
            part.made.prepend(folder);
        }
    const QDir d(own);
    try {
        for (const auto& [name, file] : joined) {
            part.staged.push_back(std::make_unique<TempFile>(_write_target(d.filePath(name))));
            part.staged.back()->write(file);
            part.staged.back()->finish();
        }
    } catch (const StorageError&) {
        part.staged.clear();
        remove_made(part);
        throw;
    }
    return part;
}

// Each staged file is read back as a load reads it: a file the program
// would then refuse to read or to save never replaces a good one. Nor does
// one whose target lies outside its folder `dir`.
void check_staged(const std::vector<std::unique_ptr<TempFile>>& staged, const QString& zip_path,
                  const QString& dir)
{
    for (const auto& t : staged) {
        const QString name = QFileInfo(t->target()).fileName();
        const QString why = _restore_refusal(name, read_file(t->path()));
        if (!why.isEmpty())
            throw StorageError(QStringLiteral("%1: %2 in the backup (%3) can't be used: %4. "
                                              "Nothing was changed.")
                                   .arg(zip_path, name, data_file_words(name), why));
    }
    for (const auto& t : staged)
        if (QFileInfo(QFileInfo(t->target()).absolutePath()).canonicalFilePath()
            != QFileInfo(dir).canonicalFilePath())
            throw StorageError(QStringLiteral("%1: a data file is a link to another folder, so "
                                              "the backup can't be restored all at once. Nothing "
                                              "was changed.")
                                   .arg(QDir::toNativeSeparators(t->target())));
}

// Keeps the known files of `dir`, and those of this computer's own folder
// `own` (when the restore changes it), as a backup of their own beside them,
// so that a restore can be undone; gives its path, or nothing when there is
// nothing to keep. The own folder's entry is kept even when it holds no
// file, so that restoring the kept backup empties it again.
QString keep_before_restore(const QString& dir, const QString& own)
{
    const QDir d(dir);
    QStringList replaced;
    for (const QString& name : known_files())
        if (QFileInfo(d.filePath(name)).isFile())
            replaced << name;
    bool any = !replaced.isEmpty();
    if (!own.isEmpty()) {
        const QString id = QFileInfo(own).fileName();
        replaced << computer_path(id, QString());
        for (const QString& name : computer_files())
            if (QFileInfo(QDir(own).filePath(name)).isFile()) {
                replaced << computer_path(id, name);
                any = true;
            }
    }
    QString kept;
    if (any) {
        kept = d.filePath(_before_restore_name(dir, present::today()));
        write_archive(kept, dir, replaced, false);
    }
    return kept;
}

// What this computer's own folder held of the files a restore changes
// there, to put back should the rest of the restore be refused.
QList<FileChange> own_as_it_is(const OwnPart& part)
{
    QList<FileChange> before;
    QStringList names = part.removes;
    for (const auto& t : part.staged)
        names << QFileInfo(t->target()).fileName();
    const QDir d(part.dir);
    for (const QString& name : names)
        before.append({name, QFileInfo(d.filePath(name)).isFile()
                                 ? std::optional<QByteArray>(read_file(d.filePath(name)))
                                 : std::nullopt});
    return before;
}

} // namespace

QStringList restore_removes(const QString& zip_path)
{
    const QString dir = data_dir();
    const Provided p = provided_by(_verify_zip(zip_path), zip_path);
    QStringList removes = removed_by(dir, known_files(), p.top.keys());
    if (p.shared || _shared_layout())
        for (const QString& name : removed_by(own_folder(dir), computer_files(), own_files_of(p)))
            if (!removes.contains(name))
                removes << name;
    return removes;
}

namespace {

// Whether a change of several files in `folder` took effect (its journal is
// down, and the next start finishes it).
bool recorded(const QString& folder)
{
    return QFileInfo::exists(QDir(folder).filePath(JOURNAL_FILE));
}

// Puts the staged files in place: each folder's files all at once (see
// _commit_files), this computer's own first, then the data folder's own;
// should that be refused the own folder is put back as it was. Refused
// before it took effect, the records are as they were and the backup `kept`
// of them goes (it would only puzzle); once recorded, it is what undoes it.
void put_in_place(const QString& dir, std::vector<std::unique_ptr<TempFile>>& staged,
                  const QStringList& removes, OwnPart& part, const QString& kept)
{
    const QString& own = part.dir;
    QList<FileChange> own_before;
    if (!own.isEmpty() && (!part.staged.empty() || !part.removes.isEmpty())) {
        own_before = own_as_it_is(part);
        try {
            _commit_files(own, part.staged, part.removes);
        } catch (const StorageError&) {
            if (!recorded(own)) {
                if (!kept.isEmpty())
                    QFile::remove(kept);
                part.staged.clear();
                remove_made(part);
            }
            throw;
        }
    }
    try {
        _commit_files(dir, staged, removes);
    } catch (const StorageError& e) {
        if (recorded(dir))
            throw;
        QString message = e.message();
        try {
            if (!own_before.isEmpty())
                _write_files(own, own_before);
            if (!kept.isEmpty())
                QFile::remove(kept);
        } catch (const StorageError&) {
            message += QStringLiteral("\n\nThis computer’s own records were restored already; "
                                      "restore “%1” from the data folder to undo that.")
                           .arg(QFileInfo(kept).fileName());
        }
        throw StorageError(message);
    }
}

} // namespace

int restore_backup(const QString& zip_path, QString* kept_as, QStringList* joined_from)
{
    if (kept_as)
        kept_as->clear();
    if (joined_from)
        joined_from->clear();
    const QString dir = data_dir();
    // A restore cut off earlier is finished before anything else.
    finish_pending_writes(dir);

    const QList<ZipEntry> entries = _verify_zip(zip_path);
    const Provided p = provided_by(entries, zip_path);
    check_unpacked_total(entries, p, zip_path);
    // Once the records live in this computer's own folder, a restore
    // replaces its files too, from a backup of the old layout as well (whose
    // files then move in below).
    const QString own = p.shared || _shared_layout() ? own_folder(dir) : QString();
    if (!own.isEmpty() && QFileInfo(own).isDir())
        finish_pending_writes(own);
    OwnPart part;
    if (!own.isEmpty())
        part = stage_own(zip_path, entries, p, own);
    std::vector<std::unique_ptr<TempFile>> staged;
    try {
        staged = stage_members(zip_path, entries, p.top, dir);
        check_staged(staged, zip_path, dir);
        if (!own.isEmpty())
            check_staged(part.staged, zip_path, own);
    } catch (const StorageError&) {
        part.staged.clear();
        remove_made(part);
        throw;
    }

    // Known files the backup lacks are removed: the folder then holds
    // exactly the backup's set. What the restore replaces or removes is kept
    // first, so the restore can be undone.
    const QStringList removes = removed_by(dir, known_files(), p.top.keys());
    const QString kept = keep_before_restore(dir, own);
    const int restored = int(staged.size() + part.staged.size());
    put_in_place(dir, staged, removes, part, kept);
    // A backup of the old layout put its files at the top of the data
    // folder: they become this computer's own, now emptied for them. Cut
    // off here, the next start moves them in the same way.
    if (_shared_layout() && !p.top.isEmpty())
        shared_care::move_old_layout(dir, records_dir(), false);
    // What the other computers' folders hold comes in again, whole.
    if (_shared_layout())
        shared_care::take_in_afresh();
    if (kept_as)
        *kept_as = kept;
    if (joined_from)
        *joined_from = part.others;
    return restored;
}

} // namespace storage
