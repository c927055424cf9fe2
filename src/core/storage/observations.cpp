// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/observations.h"

#include "core/storage/csv_scan.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/row_files.h"
#include "core/storage/row_reader.h"

#include <algorithm>
#include <cstring>

namespace storage {

using namespace detail;

QList<Record> load_observations()
{
    QList<Record> rows = _load_rows(OBS_FILE);
    std::stable_sort(rows.begin(), rows.end(), [](const Record& a, const Record& b) {
        return a.value(QStringLiteral("date")) > b.value(QStringLiteral("date"));
    });
    return rows;
}

QList<Record> newest_observations(qsizetype count)
{
    RowText file(OBS_FILE);
    std::optional<Column> date;
    NewestRows newest(count);
    QStringList header;
    file.scan([&](const QStringList& names, std::span<const QByteArrayView> fields) {
        if (!date) {
            header = names;
            date.emplace(header, QStringLiteral("date"));
        }
        newest.offer(text_of(date->in(fields)), std::string_view(), fields);
    });
    QList<Record> out;
    newest.pack(header, out);
    return out;
}

std::optional<Record> load_observation(const QString& date_text)
{
    const QByteArray wanted = date_text.toUtf8();
    const QByteArray text = read_utf8(data_path(OBS_FILE)).value_or(QByteArray());
    const char* const text_end = text.constData() + text.size();
    QStringList header;
    std::optional<Column> date;
    bool by_start = false;  // the date is the first field of a row, and plain text
    const char* last = nullptr;
    const char* last_end = nullptr;
    OneRecord record;
    for_each_record(text, [&](const char* start, const char* end) {
        if (!date) {
            for (const QByteArrayView f : record.read(start, end))
                header << QString::fromUtf8(f);
            date.emplace(header, QStringLiteral("date"));
            by_start = date->at == QList<qsizetype>{0}
                && std::none_of(wanted.begin(), wanted.end(),
                                [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
            return;
        }
        // Most rows are told apart by the bytes they begin with: the date and
        // then the end of the field.
        if (by_start && *start != '"') {
            const qsizetype n = wanted.size();
            if (text_end - start < n || std::memcmp(start, wanted.constData(), size_t(n)) != 0)
                return;
            if (start + n != text_end && start[n] != ',' && start[n] != '\r' && start[n] != '\n')
                return;
        }
        const std::span<const QByteArrayView> fields = record.read(start, end);
        const std::optional<QByteArrayView> d =
            date->in(fields.first(std::min(fields.size(), size_t(header.size()))));
        if (d && *d == wanted) {
            last = start;
            last_end = end;
        }
    });
    if (!last)
        return std::nullopt;
    QList<Record> rows;
    {
        Packer packer(header, rows);
        const std::span<const QByteArrayView> fields = record.read(last, last_end);
        packer.add(fields.first(std::min(fields.size(), size_t(header.size()))));
    }
    return rows.first();
}

void save_observation(const QString& date_text, const Record& fields)
{
    Record row{{QStringLiteral("date"), date_text}};
    const QStringList names = fields.keys();
    for (qsizetype i = 0; i < names.size(); ++i)
        row.insert(names.at(i), fields.values().at(i));
    // A day's first record is added at the end of the file; a day already
    // recorded has its row replaced by a rewrite.
    const FileStamp seen = file_stamp(OBS_FILE);
    const QList<Record> stored = _load_rows(OBS_FILE);
    // The date's place is found once for the rows of a layout.
    const QString* layout = nullptr;
    qsizetype at = -1;
    const bool recorded = std::any_of(stored.begin(), stored.end(), [&](const Record& r) {
        if (r.names().constData() != layout) {
            layout = r.names().constData();
            at = r.names().lastIndexOf(QStringLiteral("date"));
        }
        if (at >= 0 && at < r.size())
            return r.at(at) == date_text;
        const std::optional<QString> date = r.find(QStringLiteral("date"));
        return date && *date == date_text;
    });
    if (!recorded && _try_append_row(OBS_FILE, OBS_FIELDS, row, seen))
        return;
    const RowsToRewrite file = rows_for_rewrite(OBS_FILE, OBS_FIELDS);
    QList<Record> kept;
    for (const Record& r : file.rows) {
        const std::optional<QString> date = r.find(QStringLiteral("date"));
        if (!date || *date != date_text)
            kept << r;
    }
    kept << row;
    rewrite_path(data_path(OBS_FILE), file.fields, kept);
}

} // namespace storage
