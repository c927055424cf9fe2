// SPDX-License-Identifier: GPL-3.0-or-later
// Backup and restore of the data folder as one zip archive.
//
// A backup holds every *.csv file of the data folder under its bare name,
// and the record files of every computer's folder in it under their paths
// there (computers/<id>/<file>). A restore only ever takes the known data
// files: for the data folder itself looked up by the base name of each
// member outside the computers' folders, for this computer's own folder
// joined from every computer's files in the backup. It never leaves the
// owner with less than before:
// every member it will use is read and checked in full first, and if putting
// the files in place fails part way, the files already replaced are put back.

#include "core/numbers.h"
#include "core/present.h"
#include "core/storage/backup.h"

#include "core/dates.h"
#include "core/storage/atomic_file.h"
#include "core/storage/care_records.h"
#include "core/storage/csv.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/file_set.h"
#include "core/storage/refusals.h"
#include "core/storage/row_reader.h"
#include "core/storage/weights.h"
#include "core/sync/clock.h"
#include "core/sync/computer.h"
#include "core/sync/layout.h"
#include "core/sync/shared_folder.h"
#include "core/utf8.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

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

namespace {

const QString NOT_A_BACKUP = QStringLiteral("This file doesn't look like a Quillaby backup.");

// Where a file of a computer's folder lies in the data folder, and in a
// backup: computers/<id>/<name>.
QString computer_path(const QString& id, const QString& name)
{
    return QStringLiteral("%1/%2/%3").arg(QLatin1String(shared_care::COMPUTERS_FOLDER), id, name);
}

QString zip_reason(int code)
{
    return QStringLiteral("zip error %1").arg(code);
}

// The name a member is filed under: the text after its last folder separator.
QString base_name(const QString& member)
{
    qsizetype cut = member.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    cut = std::max(cut, member.lastIndexOf(QLatin1Char('\\')));
#endif
    return member.mid(cut + 1);
}

QByteArray read_file(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw StorageError(QStringLiteral("%1: %2").arg(path, f.errorString()));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw StorageError(QStringLiteral("%1: %2").arg(path, f.errorString()));
    return bytes;
}

// Reads the current member of an open archive whole, refusing anything that
// would hand back less or other than what was stored.
// Walks the members of an open archive in stored order.
template <typename Fn>
void for_each_member(QuaZip& zip, const QString& zip_path, Fn&& fn)
{
    int index = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            throw StorageError(QStringLiteral("%1: the list of files in the backup is damaged "
                                              "(%2).").arg(zip_path, zip_reason(zip.getZipError())));
        fn(index++, info);
    }
    if (zip.getZipError() != UNZ_OK)
        throw StorageError(QStringLiteral("%1: the list of files in the backup is damaged (%2).")
                               .arg(zip_path, zip_reason(zip.getZipError())));
}

// Reads the current member of an open archive, in pieces handed to `sink`,
// refusing anything that would hand back less, more or other than what was
// stored, or more than MAX_MEMBER_BYTES.
template <typename Sink>
void read_member(QuaZip& zip, const QuaZipFileInfo64& info, const QString& zip_path, Sink&& sink)
{
    const QString where = QStringLiteral("%1 (%2)").arg(zip_path, info.name);
    if (info.isEncrypted())
        throw StorageError(QStringLiteral("%1: the file inside the backup is protected by a "
                                          "password and can't be read.").arg(where));
    const auto too_large = [&] {
        throw StorageError(QStringLiteral("%1: the file inside the backup is larger than %2 MB, "
                                          "more than forty years of records take, so this backup "
                                          "can't be restored.")
                               .arg(where)
                               .arg(MAX_MEMBER_BYTES >> 20));
    };
    if (info.uncompressedSize > quint64(MAX_MEMBER_BYTES))
        too_large();
    QuaZipFile member(&zip);
    if (!member.open(QIODevice::ReadOnly))
        throw StorageError(QStringLiteral("%1: can't be opened (%2).")
                               .arg(where, zip_reason(member.getZipError())));
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 n = member.read(chunk.data(), chunk.size());
        if (n <= 0)
            break;
        total += n;
        if (total > qint64(info.uncompressedSize) || total > MAX_MEMBER_BYTES) {
            member.close();
            if (total > MAX_MEMBER_BYTES)
                too_large();
            throw StorageError(QStringLiteral("%1: the file inside the backup is damaged (it "
                                              "holds more than the %2 bytes it declares).")
                                   .arg(where, num::whole(qint64(info.uncompressedSize))));
        }
        sink(chunk.constData(), n);
    }
    // Read errors must be taken now: close() resets them.
    const int read_error = member.getZipError();
    member.close();
    const int close_error = member.getZipError();   // a CRC mismatch shows only here
    if (read_error != UNZ_OK || close_error != UNZ_OK)
        throw StorageError(QStringLiteral("%1: the file inside the backup is damaged (%2).")
                               .arg(where, zip_reason(read_error != UNZ_OK ? read_error
                                                                           : close_error)));
    if (quint64(total) != info.uncompressedSize)
        throw StorageError(QStringLiteral("%1: the file inside the backup is incomplete "
                                          "(%2 of %3 bytes).")
                               .arg(where, num::whole(total), num::whole(qint64(info.uncompressedSize))));
}

// The current member of an open archive, read into a staged file beside its
// target.
std::unique_ptr<TempFile> stage_member(QuaZip& zip, const QuaZipFileInfo64& info,
                                       const QString& zip_path, const QString& target)
{
    auto staged = std::make_unique<TempFile>(target);
    read_member(zip, info, zip_path, [&](const char* data, qint64 n) { staged->write(data, n); });
    staged->finish();
    return staged;
}

} // namespace

QString backup_default_name(const std::optional<QDate>& today)
{
    const QDate day = today.value_or(present::today());
    return QStringLiteral("Quillaby backup %1.zip").arg(dates::iso(day));
}

QStringList backup_files()
{
    const QDir dir(data_dir());
    QStringList names;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.toLower().endsWith(QLatin1String(".csv")))
            names << name;
    }
    std::sort(names.begin(), names.end());
    for (const QString& id : shared_care::computers_in(dir.path())) {
        const QDir folder(shared_care::computer_folder(dir.path(), id));
        for (const QString& name : computer_files())
            if (QFileInfo(folder.filePath(name)).isFile())
                names << computer_path(id, name);
    }
    return names;
}

namespace {

QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(bytes >> 20);
}

// The first line of a CSV text that is not blank, as the reader cuts it;
// `more` tells whether any record that is not blank follows it.
QStringList first_line(QByteArrayView text, bool* more)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && (*p == '\r' || *p == '\n'))
        ++p;
    const char* stop = end;
    detail::walk_csv(p, end, [&](const char* from, const char* to) {
        for (const char* q = from; q < to; ++q)
            if (*q == '\r' || *q == '\n') {
                stop = q;
                return false;
            }
        return true;
    });
    detail::OneRecord record;
    QStringList names;
    for (const QByteArrayView f : record.read(p, stop))
        names << utf8_field_text(f);
    *more = std::any_of(stop, end, [](char c) { return c != '\r' && c != '\n'; });
    return names;
}

// Why the files of a backup, `total` bytes together, couldn't be restored.
QString total_refusal(qint64 total)
{
    if (total <= MAX_RESTORE_BYTES)
        return QString();
    return QStringLiteral("the files add up to more than %1, more than forty years of records "
                          "take, so a backup of them can't be restored")
        .arg(megabytes(MAX_RESTORE_BYTES));
}

// Adds the member `name` holding `bytes`, dated as the file at `path` (when
// given); with no bytes and a name ending in "/", a folder's entry.
void add_member(QuaZip& zip, const QString& zip_path, const QString& name, const QString& path,
                const QByteArray& bytes)
{
    QuaZipFile member(&zip);
    if (!member.open(QIODevice::WriteOnly, path.isEmpty() ? QuaZipNewInfo(name) : QuaZipNewInfo(name, path),
                     nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION)
        || member.write(bytes) != bytes.size()) {
        throw StorageError(QStringLiteral("%1: %2 couldn't be added to the backup (%3).")
                               .arg(zip_path, name, zip_reason(member.getZipError())));
    }
    member.close();
    if (member.getZipError() != ZIP_OK)
        throw StorageError(QStringLiteral("%1: %2 couldn't be added to the backup (%3).")
                               .arg(zip_path, name, zip_reason(member.getZipError())));
}

// Writes the files `names` of the data folder `dir` into a new zip archive
// at `zip_path`, each under its name there: a bare name, or a computer's
// file as computers/<id>/<name>, after its folder's entry. A name ending in
// "/" is a folder's entry alone. The archive is built in memory and then
// written in one atomic step, so a failed backup never leaves a broken file
// over an earlier one; each file is read while it is added.
void write_archive(const QString& zip_path, const QString& dir, const QStringList& names,
                   bool check)
{
    const QDir d(dir);
    qint64 total = 0;
    QBuffer buffer;
    {
        QuaZip zip(&buffer);
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate))
            throw StorageError(QStringLiteral("%1: the backup can't be started (%2).")
                                   .arg(zip_path, zip_reason(zip.getZipError())));
        QSet<QString> folders;
        for (const QString& name : names) {
            const QString folder = name.left(name.lastIndexOf(QLatin1Char('/')) + 1);
            if (!folder.isEmpty() && !folders.contains(folder)) {
                folders.insert(folder);
                add_member(zip, zip_path, folder, QString(), QByteArray());
            }
            if (name == folder)
                continue;
            const QString path = d.filePath(name);
            const QByteArray bytes = read_file(path);
            total += bytes.size();
            // A backup that restore would refuse is refused now, while the
            // records it would have kept are still here.
            const QString base = base_name(name);
            if (check && known_files().contains(base)) {
                const QString why = _restore_refusal(base, bytes);
                if (!why.isEmpty())
                    detail::fail(QStringLiteral("Could not back up"), path,
                                 why + QStringLiteral(". No backup was saved."));
            }
            if (check && !total_refusal(total).isEmpty())
                detail::fail(QStringLiteral("Could not back up"), dir,
                             total_refusal(total) + QStringLiteral(". No backup was saved."));
            add_member(zip, zip_path, name, path, bytes);
        }
        zip.close();
        if (zip.getZipError() != ZIP_OK)
            throw StorageError(QStringLiteral("%1: the backup couldn't be finished (%2).")
                                   .arg(zip_path, zip_reason(zip.getZipError())));
    }
    _atomic_write_bytes(zip_path, buffer.data());
}

} // namespace

QString _restore_refusal(const QString& name, QByteArrayView bytes)
{
    if (bytes.size() > MAX_MEMBER_BYTES)
        return QStringLiteral("it is larger than %1, more than forty years of records take, so a "
                              "backup of it can't be restored")
            .arg(megabytes(MAX_MEMBER_BYTES));
    if (!bytes.isValidUtf8())
        return QStringLiteral("it is not plain UTF-8 text, so Quillaby can't read it");
    const QStringList& fields = row_file_fields(name);
    if (fields.isEmpty() && name != WEIGHT_FILE)
        return QString();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // The first line settles whether the file can be saved again; rows wider
    // than it can be set aside from the program.
    bool rows = false;
    const QStringList header = first_line(bytes, &rows);
    if (name == WEIGHT_FILE)
        return _weight_file_refusal(header, rows);
    if (header.isEmpty())
        return QString();  // nothing saved yet
    return _row_file_refusal({header}, fields);
}

void export_backup(const QString& zip_path)
{
    const QStringList names = backup_files();
    if (names.isEmpty())
        throw NothingToBackUp(NOTHING_TO_BACK_UP);
    write_archive(zip_path, data_dir(), names, true);
}

QString data_file_words(const QString& name)
{
    static const QHash<QString, QString> words = {
        {PROFILE_FILE, QStringLiteral("the dog’s profile")},
        {WEIGHT_FILE, QStringLiteral("the weigh-ins")},
        {OBS_FILE, QStringLiteral("the daily checks")},
        {READINGS_FILE, QStringLiteral("the glucose readings")},
        {EXERCISE_FILE, QStringLiteral("the walks during curves")},
        {DIET_FILE, QStringLiteral("the diet plan")},
        {USER_FOODS_FILE, QStringLiteral("your own foods")},
        {SETTINGS_FILE, QStringLiteral("the settings")},
        {INJECTIONS_FILE, QStringLiteral("the injection log")},
        {URINE_FILE, QStringLiteral("the urine tests")},
        {WATER_FILE, QStringLiteral("the water intake")},
        {LABS_FILE, QStringLiteral("the lab results")},
        {DOSE_HISTORY_FILE, QStringLiteral("the dose history")},
        {HYPO_FILE, QStringLiteral("the hypo episodes")},
        {MEDICINES_FILE, QStringLiteral("the other medicines")},
        {SEASONS_FILE, QStringLiteral("the seasons")},
    };
    return words.value(name, name);
}

QString _before_restore_name(const QString& dir, const QDate& day)
{
    const QDir d(dir);
    const QString stem = QStringLiteral("before-restore-") + dates::iso(day);
    QString name = stem + QStringLiteral(".zip");
    for (int n = 2; QFileInfo::exists(d.filePath(name)); ++n)
        name = QStringLiteral("%1 (%2).zip").arg(stem).arg(n);
    return name;
}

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
    // Refused before it took effect: the records are as they were, and a
    // kept copy of them would only puzzle. Once the change is recorded
    // (finished at the next start), the copy is what undoes it.
    const auto recorded = [](const QString& folder) {
        return QFileInfo::exists(QDir(folder).filePath(JOURNAL_FILE));
    };
    // Each folder's files change all at once (see _commit_files): this
    // computer's own first, then the data folder's own, and should that be
    // refused the own folder is put back as it was.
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
