// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/weights.h"

#include "core/dates.h"
#include "core/numbers.h"
#include "core/storage/csv_scan.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/file_set.h"
#include "core/storage/key_values.h"
#include "core/storage/refusals.h"
#include "core/storage/row_files.h"
#include "core/storage/row_reader.h"
#include "core/storage/shared_rows.h"
#include "core/utf8.h"

#include <QFile>

#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace storage {

using namespace detail;

QList<QPair<QString, double>> load_weights()
{
    // Read on the file's bytes: only the weigh-ins kept become texts.
    QList<QPair<QString, double>> out;
    const QByteArray text = read_utf8(data_path(WEIGHT_FILE)).value_or(QByteArray());
    std::deque<QByteArray> kept;
    bool header = true;  // the first record, even a blank line
    scan_csv(text.constData(), text.constData() + text.size(), kept,
             [&](std::span<const QByteArrayView> fields) {
                 if (std::exchange(header, false) || fields.size() < 2)
                     return;
                 if (const std::optional<double> w = num::parse_utf8(fields[1]))
                     out.append({utf8_field_text(fields[0]), *w});
             });
    return out;
}

std::optional<QPair<QDate, double>> newest_weight()
{
    const QByteArray text = read_utf8(data_path(WEIGHT_FILE)).value_or(QByteArray());
    std::vector<std::pair<const char*, const char*>> rows;
    for_each_record(text, [&](const char* start, const char* end) {
        if (start != text.constData())  // the first line is the header
            rows.emplace_back(start, end);
    });
    // Newest last is the usual order, so the rows are tried from the end:
    // only a row whose date sorts after the newest so far (or equals it, the
    // earlier row winning) is read further.
    std::optional<double> newest;  // the weight of the newest so far
    char newest_date[10];           // its date: ISO dates sort as their bytes
    OneRecord record;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const auto [start, end] = *row;
        QByteArrayView date, kg;
        // Most rows begin with a plain date of ten bytes.
        if (newest && *start != '"' && end - start > 10 && start[10] == ','
            && std::memcmp(start, newest_date, 10) < 0)
            continue;
        if (*start != '"') {
            // Most rows are two plain fields, read where they lie.
            date = plain_first_field(start, end);
            if (newest && date < QByteArrayView(newest_date, 10))
                continue;
            const char* after = date.data() + date.size();
            if (after == end || *after != ',')
                continue;  // a single field
            if (after + 1 == end || after[1] != '"')
                kg = plain_first_field(after + 1, end);
        }
        if (kg.isNull()) {
            const std::span<const QByteArrayView> fields = record.read(start, end);
            if (fields.size() < 2)
                continue;
            date = fields[0];
            kg = fields[1];
        }
        // Of valid dates, only ISO ones of ten bytes, and later ones sort after.
        if (!dates::is_iso_utf8(date) || (newest && date < QByteArrayView(newest_date, 10)))
            continue;
        const std::optional<double> weight = num::parse_utf8(kg);
        if (!weight)
            continue;
        newest = *weight;
        std::copy(date.begin(), date.end(), newest_date);
    }
    if (!newest)
        return std::nullopt;
    return QPair<QDate, double>(*dates::parse_iso_utf8(QByteArrayView(newest_date, 10)), *newest);
}

namespace {

// The names of the weight file's two columns: the program's, or the file's
// own when its first line names them in words of its own ("Date,Weight
// (kg)"). Weigh-ins are read by position whatever that line holds, so such a
// file is rewritten under its own first line. A first line that holds a
// weigh-in, or the program's names elsewhere, keeps the program's names and
// is refused as it must be.
QStringList weight_columns_of(const QStringList& first)
{
    if (first.size() >= 2 && !first.contains(WEIGHT_FIELDS.at(0))
        && !first.contains(WEIGHT_FIELDS.at(1)) && !dates::parse_iso(first.at(0).trimmed())
        && !num::parse(first.at(1)))
        return first.mid(0, 2);
    return WEIGHT_FIELDS;
}

QStringList weight_columns(const QString& path)
{
    for (const QStringList& first : read_records(path))
        if (!first.isEmpty())
            return weight_columns_of(first);
    return WEIGHT_FIELDS;
}

// Weigh-ins are read by position: a file whose columns are in another order
// shows other weigh-ins than a rewrite would keep.
const QString OUT_OF_ORDER = QStringLiteral(
    "its first line doesn't start with the columns “date” and “weight_kg”, so its weigh-ins "
    "can't be read safely");

} // namespace

QString _weight_file_refusal(const QStringList& first, bool has_rows)
{
    if (first.isEmpty())
        return QString();
    const QStringList columns = weight_columns_of(first);
    const QString reason = _row_file_refusal({first}, columns);
    if (!reason.isEmpty())
        return reason;
    return has_rows && first.mid(0, 2) != columns ? OUT_OF_ORDER : QString();
}

namespace {

// The weigh-ins as rows to rewrite, refused when a rewrite couldn't keep
// them as they are.
RowsToRewrite weights_for_rewrite(const QString& path, const QStringList& columns)
{
    RowsToRewrite file = rows_for_rewrite(WEIGHT_FILE, columns);
    if (!file.rows.isEmpty() && file.rows.first().names().mid(0, 2) != columns)
        refuse(path, OUT_OF_ORDER);
    // A weigh-in without a weight the program reads can't be rewritten as it
    // was; such rows may be set aside, as the rows of any row file.
    QList<qsizetype> unreadable;
    QString first;
    for (qsizetype i = 0; i < file.rows.size(); ++i) {
        const std::optional<QString> kg = file.rows.at(i).find(columns.at(1));
        if (kg && num::parse(*kg))
            continue;
        if (unreadable.isEmpty())
            first = kg ? *kg : file.rows.at(i).value(columns.at(0));
        unreadable << i;
    }
    if (!unreadable.isEmpty()) {
        const QList<qsizetype> lines = row_lines(read_records(path));
        QList<qsizetype> records;
        for (const qsizetype i : unreadable)
            records << lines.at(i);
        refuse_lines(path,
                     QStringLiteral("the weigh-in “%1” isn't a weight in kilograms the program can "
                                    "read (a decimal comma?), so the file can't be rewritten safely")
                         .arg(first),
                     records, true);
    }
    return file;
}

// Writes the weigh-ins, and with a profile change the profile with them,
// both or neither.
void write_weights(const QString& path, const RowsToRewrite& file,
                   const std::optional<QPair<QString, QString>>& profile_change)
{
    if (!profile_change) {
        rewrite_path(path, file.fields, file.rows);
        return;
    }
    // The weigh-in and the profile's weight are saved together or not at all.
    const QString profile_path = data_path(PROFILE_FILE);
    Profile profile = load_profile();
    (void)key_values_for_rewrite(profile_path, true);
    profile.set(profile_change->first, profile_change->second);
    QString weights_text;
    QStringList fields = file.fields;
    QList<Record> rows = file.rows;
    _mark_rows(WEIGHT_FILE, fields, rows);
    append_rows(weights_text, fields, rows);
    _write_files(records_dir(), {{WEIGHT_FILE, weights_text.toUtf8()},
                              {PROFILE_FILE, profile_text(profile).toUtf8()}});
}

} // namespace

void add_weight(const QString& date_text, double weight,
                const std::optional<QPair<QString, QString>>& profile_change)
{
    const Record row(WEIGHT_FIELDS, QStringList{date_text, num::fixed(weight, 1)});
    // A weigh-in alone is added at the end of the file, when every weigh-in
    // there reads as a weight (a file holding one that doesn't is refused
    // below, as a rewrite couldn't keep it); with the profile's weight both
    // files are changed together.
    const auto every_weight_read = [](QByteArrayView bytes) {
        std::deque<QByteArray> kept;
        bool header = true, all = true;
        scan_csv(bytes.data(), bytes.data() + bytes.size(), kept, [&](std::span<const QByteArrayView> f) {
            if (!std::exchange(header, false) && !f.empty())
                all = all && f.size() >= 2 && num::parse_utf8(f[1]);
            kept.clear();
        });
        return all;
    };
    // A profile that already holds the weight needs no change.
    const bool profile_changes = profile_change && load_profile().value(profile_change->first) != profile_change->second;
    if (!profile_changes
        && _try_append_row(WEIGHT_FILE, WEIGHT_FIELDS, row, file_stamp(WEIGHT_FILE), every_weight_read))
        return;
    const QString path = data_path(WEIGHT_FILE);
    const QStringList columns = weight_columns(path);
    RowsToRewrite file = weights_for_rewrite(path, columns);
    file.rows << Record(columns, QStringList{date_text, num::fixed(weight, 1)});
    write_weights(path, file, profile_change);
}

bool remove_weight(const QString& date_text, double weight, int occurrence,
                   const std::optional<QPair<QString, QString>>& profile_change)
{
    const QString path = data_path(WEIGHT_FILE);
    const QStringList columns = weight_columns(path);
    RowsToRewrite file = weights_for_rewrite(path, columns);
    int seen = 0;
    for (qsizetype i = 0; i < file.rows.size(); ++i) {
        const Record& row = file.rows.at(i);
        if (row.value(columns.at(0)) != date_text
            || num::parse(row.value(columns.at(1))) != std::optional<double>(weight))
            continue;
        if (seen++ < occurrence)
            continue;
        file.rows.removeAt(i);
        write_weights(path, file, profile_change);
        return true;
    }
    return false;
}

void clear_weights()
{
    const QString path = data_path(WEIGHT_FILE);
    QFile file(path);
    // In a shared folder the other computers' copies of the weigh-ins go too.
    if (file.exists() && _shared_layout()) {
        QStringList ids;
        for (const Record& row : _load_rows(WEIGHT_FILE))
            if (const QString id = row.value(id_columns().at(0)); !id.isEmpty())
                ids << id;
        _note_removed(WEIGHT_FILE, ids);
    }
    if (file.exists() && !file.remove())
        fail(QStringLiteral("Could not delete"), path, file.errorString());
}

} // namespace storage
