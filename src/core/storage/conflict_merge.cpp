// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/conflict_merge.h"

#include "core/numbers.h"
#include "core/storage/atomic_file.h"
#include "core/storage/care_records.h"
#include "core/storage/csv.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/file_set.h"
#include "core/storage/refusals.h"
#include "core/storage/shared_rows.h"
#include "core/storage/weights.h"
#include "core/sync/conflict_copies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace storage {

using namespace detail;

namespace {

enum class Shape { Rows, WeighIns, KeyValues, Whole };

Shape shape_of(const QString& live)
{
    if (live == PROFILE_FILE || live == SETTINGS_FILE)
        return Shape::KeyValues;
    if (live == DIET_FILE)
        return Shape::Whole;  // one meal plan: two plans mixed would be neither
    if (live == WEIGHT_FILE)
        return Shape::WeighIns;
    return Shape::Rows;
}

// The columns a row file of `live` is written with.
QStringList fields_of(const QString& live)
{
    if (live == HYPO_FILE)
        return HYPO_FIELDS;
    if (live == MEDICINES_FILE)
        return MEDICINE_FIELDS;
    if (live == SEASONS_FILE)
        return SEASON_FIELDS;
    if (live == WEIGHT_FILE)
        return WEIGHT_FIELDS;
    return row_file_fields(live);
}

// A file's records, or why they can't be read: its bytes must be plain
// UTF-8 text.
struct Read {
    QList<QStringList> records;
    QString problem;
};

Read read_copy(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("it couldn't be opened (%1)").arg(file.errorString())};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {{}, QStringLiteral("it couldn't be read (%1)").arg(file.errorString())};
    if (!QByteArrayView(bytes).isValidUtf8())
        return {{}, QStringLiteral("it isn't plain UTF-8 text")};
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return {csv_parse(QString::fromUtf8(bytes)), {}};
}

QStringList first_line(const QList<QStringList>& records)
{
    for (const QStringList& r : records)
        if (!r.isEmpty())
            return r;
    return {};
}

// Why the store would refuse to read these records as the file `live`.
QString refusal(const QString& live, const QList<QStringList>& records)
{
    switch (shape_of(live)) {
    case Shape::KeyValues:
        return _key_value_refusal(records, live == PROFILE_FILE);
    case Shape::WeighIns: {
        const QList<Record> rows = rows_of(records);
        QString reason = _weight_file_refusal(first_line(records), !rows.isEmpty());
        if (reason.isEmpty())
            for (const QStringList& r : records.mid(row_lines(records).value(0, records.size())))
                if (!r.isEmpty() && (r.size() < 2 || !num::parse(r.at(1))))
                    return QStringLiteral("the weigh-in “%1” isn't a weight in kilograms the "
                                          "program can read")
                        .arg(r.value(1, r.value(0)));
        return reason;
    }
    case Shape::Rows:
        return _row_file_refusal(records, fields_of(live));
    case Shape::Whole:
        return QString();
    }
    return QString();
}

// One row as text to count by: its values under `names` (absent as empty),
// or, for weigh-ins, read by position, its first two values.
QString row_key(Shape shape, const QStringList& names, const QStringList& record, const Record& row)
{
    if (shape == Shape::WeighIns)
        return csv_record(record.mid(0, 2));
    QStringList values;
    for (const QString& n : names)
        values << row.value(n);
    return csv_record(values);
}

// A file's rows with the key of each, and how often each key occurs.
struct Rows {
    QList<Record> rows;
    QList<qsizetype> lines;  // the record each row was read from
    QStringList keys;
    QHash<QString, qsizetype> count;
};

Rows rows_keyed(Shape shape, const QStringList& names, const QList<QStringList>& records)
{
    Rows out;
    out.rows = rows_of(records);
    out.lines = row_lines(records);
    for (qsizetype i = 0; i < out.rows.size(); ++i) {
        // A row marked with its record's id (a computer's own folder of a
        // shared one) is that record, whichever of its changes it holds: a
        // copy's other change of it is no record the live file lacks.
        const QString id = out.rows.at(i).value(id_columns().at(0));
        const QString key = !id.isEmpty() ? QStringLiteral("record ") + id
                                          : row_key(shape, names, records.at(out.lines.at(i)), out.rows.at(i));
        out.keys << key;
        ++out.count[key];
    }
    return out;
}

// The values of a key-value file as the program reads them: the profile's
// last value of a key, the settings' first.
QList<QPair<QString, QString>> key_values(const QString& live, const QList<QStringList>& records)
{
    QList<QPair<QString, QString>> out;
    for (const QStringList& r : records) {
        if (r.size() < 2)
            continue;
        const auto it = std::find_if(out.begin(), out.end(),
                                     [&](const auto& kv) { return kv.first == r.at(0); });
        if (it == out.end())
            out.append({r.at(0), r.at(1)});
        else if (live == PROFILE_FILE)
            it->second = r.at(1);
    }
    return out;
}

QList<QStringList> without_blanks(const QList<QStringList>& records)
{
    QList<QStringList> out;
    for (const QStringList& r : records)
        if (!r.isEmpty())
            out << r;
    return out;
}

// The copies of one live file, compared with it, and the rows it lacks.
struct Group {
    QString live;
    QList<FoundCopy> copies;
    QList<Record> missing;  // the rows to add, each as often as it is missing
    QStringList columns;    // what they are added under
};

// The profile's or the settings' values a copy holds otherwise than the
// live file, or beside it.
void compare_key_values(Group& g, const QString& live, const QList<QStringList>& live_records,
                        const QList<Read>& reads)
{
    const QList<QPair<QString, QString>> here = key_values(live, live_records);
    for (qsizetype c = 0; c < g.copies.size(); ++c)
        for (const auto& pair : key_values(live, reads.at(c).records)) {
            const QString& key = pair.first;
            const QString& value = pair.second;
            const auto it = std::find_if(here.begin(), here.end(),
                                         [&key](const auto& kv) { return kv.first == key; });
            if (it == here.end())
                g.copies[c].differences.append({key, std::nullopt, value});
            else if (it->second != value)
                g.copies[c].differences.append({key, it->second, value});
        }
}

// Whether a copy of a file always written whole differs from the live one.
void compare_whole(Group& g, const QList<QStringList>& live_records, const QList<Read>& reads)
{
    for (qsizetype c = 0; c < g.copies.size(); ++c)
        if (g.copies.at(c).problem.isEmpty()
            && without_blanks(reads.at(c).records) != without_blanks(live_records))
            g.copies[c].differences.append({QString(), std::nullopt, QString()});
}

// The rows the copies hold that the live file lacks, each as often as it is
// missing, counted for each copy.
void compare_rows(Group& g, Shape shape, const QList<QStringList>& live_records, const QList<Read>& reads)
{
    // Every name any of the files gives a column, so rows of files whose
    // first lines differ (a column one of them gained later) compare alike.
    QStringList names_all = g.columns;
    const auto add_names = [&](const QList<QStringList>& records) {
        for (const QString& n : first_line(records))
            if (!names_all.contains(n))
                names_all << n;
    };
    add_names(live_records);
    for (const Read& r : reads)
        add_names(r.records);
    if (shape == Shape::WeighIns) {
        // Weigh-ins are written under the live file's own first line when it
        // names them in words of its own.
        const QStringList first = first_line(live_records);
        if (first.size() >= 2 && !first.contains(WEIGHT_FIELDS.at(0))
            && !first.contains(WEIGHT_FIELDS.at(1)))
            g.columns = first.mid(0, 2);
    }

    const Rows here = rows_keyed(shape, names_all, live_records);
    QHash<QString, qsizetype> taken;  // of each key: how many rows are added
    for (qsizetype c = 0; c < g.copies.size(); ++c) {
        if (!g.copies.at(c).problem.isEmpty())
            continue;
        const Rows there = rows_keyed(shape, names_all, reads.at(c).records);
        QHash<QString, qsizetype> seen;
        for (qsizetype i = 0; i < there.rows.size(); ++i) {
            const QString& key = there.keys.at(i);
            const qsizetype n = ++seen[key];
            if (n <= here.count.value(key))
                continue;
            ++g.copies[c].missing;
            if (n <= here.count.value(key) + taken.value(key))
                continue;  // another copy gives it already
            ++taken[key];
            if (shape == Shape::WeighIns)
                g.missing << Record(g.columns, reads.at(c).records.at(there.lines.at(i)).mid(0, 2));
            else
                g.missing << there.rows.at(i);
        }
    }
}

Group compare_group(const QString& live, const QStringList& names)
{
    Group g{live, {}, {}, fields_of(live)};
    const Shape shape = shape_of(live);
    const QString live_path = data_path(live);
    QList<QStringList> live_records;
    QString live_problem;
    try {
        live_records = read_records(live_path);
        if (shape != Shape::Whole && QFileInfo::exists(live_path)) {
            const QString reason = refusal(live, live_records);
            if (!reason.isEmpty())
                live_problem = QStringLiteral("your own “%1” can't take records now: %2")
                                   .arg(live, reason);
        }
    } catch (const StorageError& e) {
        live_problem = e.message();
    }

    QList<Read> reads;
    for (const QString& name : names) {
        FoundCopy copy{name, live, 0, {}, live_problem, !live_problem.isEmpty()};
        Read read = read_copy(data_path(name));
        if (copy.problem.isEmpty())
            copy.problem = read.problem;
        if (copy.problem.isEmpty())
            copy.problem = refusal(live, read.records);
        g.copies << copy;
        reads << (copy.problem.isEmpty() ? read : Read{});
    }

    if (shape == Shape::KeyValues)
        compare_key_values(g, live, live_records, reads);
    else if (shape == Shape::Whole)
        compare_whole(g, live_records, reads);
    else
        compare_rows(g, shape, live_records, reads);
    return g;
}

// The copies among `names` grouped by their live file, in the order of
// the data files.
QList<QPair<QString, QStringList>> by_live_file(const QStringList& names)
{
    QList<QPair<QString, QStringList>> groups;
    for (const QString& live : known_files()) {
        QStringList copies;
        for (const QString& name : names)
            if (shared_care::live_name_of(name) == live)
                copies << name;
        if (!copies.isEmpty())
            groups.append({live, copies});
    }
    return groups;
}

QString plural(qsizetype n, const QString& one, const QString& many)
{
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? one : many);
}

QString told_file()
{
    return QFileInfo(window_place_file()).dir().filePath(QStringLiteral("conflict_copies_told.txt"));
}

} // namespace

QStringList conflict_copies()
{
    QStringList out;
    const QStringList entries = QDir(records_dir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : entries) {
        const std::optional<QString> live = shared_care::live_name_of(name);
        if (live && known_files().contains(*live))
            out << name;
    }
    return out;
}

QList<FoundCopy> compare_copies(const QStringList& names)
{
    QList<FoundCopy> out;
    for (const auto& [live, copies] : by_live_file(names))
        out << compare_group(live, copies).copies;
    return out;
}

Merge merge_copies(const QStringList& names)
{
    Merge merge;
    for (const auto& [live, copies] : by_live_file(names)) {
        Group g = compare_group(live, copies);
        if (!g.missing.isEmpty()) {
            try {
                rewrite_rows(live, g.columns, nullptr, g.missing);
                merge.added += g.missing.size();
                g = compare_group(live, copies);
            } catch (const StorageError& e) {
                for (FoundCopy& c : g.copies) {
                    c.problem = e.message();
                    c.live_at_fault = true;
                }
            }
        }
        merge.copies << g.copies;
    }
    return merge;
}

QStringList tidy_away(const QStringList& names)
{
    QStringList moved;
    const QDir dir(records_dir());
    const QString aside = dir.filePath(SET_ASIDE_COPIES);
    for (const FoundCopy& copy : compare_copies(names)) {
        if (!copy.merged())
            continue;
        if (!QDir().mkpath(aside))
            fail(QStringLiteral("Could not make the folder"), aside,
                 QStringLiteral("the data folder can't be written to"));
        const QFileInfo info(copy.name);
        QString target = QDir(aside).filePath(copy.name);
        for (int k = 2; QFileInfo::exists(target); ++k)
            target = QDir(aside).filePath(QStringLiteral("%1 (%2).%3")
                                              .arg(info.completeBaseName())
                                              .arg(k)
                                              .arg(info.suffix()));
        QFile file(dir.filePath(copy.name));
        if (!file.rename(target))
            fail(QStringLiteral("Could not move"), dir.filePath(copy.name), file.errorString());
        _sync_folder(aside);
        _sync_folder(dir.path());
        moved << copy.name;
    }
    return moved;
}

QString notice_text(const Merge& merge)
{
    const qsizetype n = merge.copies.size();
    if (n == 0)
        return QString();
    QStringList parts;
    QString found = QStringLiteral("Found %1 of your records made by your sync program when two "
                                   "computers saved at once.")
                        .arg(plural(n, QStringLiteral("copy"), QStringLiteral("copies")));
    const QString they = n == 1 ? QStringLiteral("it") : QStringLiteral("they");
    if (merge.added > 0)
        found += QStringLiteral(" %1 only %2 held %3 now in your records.")
                     .arg(plural(merge.added, QStringLiteral("record"), QStringLiteral("records")),
                          they, merge.added == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    else if (std::any_of(merge.copies.begin(), merge.copies.end(), [](const FoundCopy& c) {
                 return c.problem.isEmpty() && shape_of(c.live) != Shape::KeyValues
                     && shape_of(c.live) != Shape::Whole;
             }))
        found += QStringLiteral(" Your records already held every record %1 held.").arg(they);
    parts << found;
    for (const FoundCopy& c : merge.copies)
        if (!c.problem.isEmpty())
            parts << QStringLiteral("Nothing was taken from “%1”: %2%3")
                         .arg(c.name, c.problem,
                              c.problem.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."));
    for (const FoundCopy& c : merge.copies) {
        if (c.differences.isEmpty())
            continue;
        if (c.live == DIET_FILE) {
            parts << QStringLiteral("Your meal plan differs in a copy. Nothing was changed.");
            continue;
        }
        QStringList values;
        for (const KeyDifference& d : c.differences)
            values << QStringLiteral("%1 %2 here, %3 in the copy")
                          .arg(d.key, d.here ? *d.here : QStringLiteral("not set"), d.copy);
        parts << QStringLiteral("%1 in a copy: %2. Nothing was changed.")
                     .arg(c.live == PROFILE_FILE ? QStringLiteral("Your dog's profile differs")
                                                 : QStringLiteral("Your settings differ"),
                          values.join(QStringLiteral("; ")));
    }
    return parts.join(QLatin1Char('\n'));
}

QStringList told_copies()
{
    QFile file(told_file());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            names << QString::fromUtf8(line.trimmed());
    return names;
}

void remember_told(const QStringList& names)
{
    QStringList all = told_copies();
    for (const QString& n : names)
        if (!all.contains(n))
            all << n;
    const QString path = told_file();
    QDir().mkpath(QFileInfo(path).absolutePath());
    _atomic_write_bytes(path, (all.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

} // namespace storage
