// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/observations.h"

#include "core/storage/csv_scan.h"
#include "core/storage/data_folder.h"
#include "core/storage/date_blocks.h"
#include "core/storage/detail.h"
#include "core/storage/row_files.h"
#include "core/storage/row_reader.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace storage {

using namespace detail;

QList<Record> load_observations()
{
    QList<Record> rows = _load_rows(OBS_FILE);
    std::stable_sort(rows.begin(), rows.end(), [](const Record& a, const Record& b) {
        return a.value(field::DATE) > b.value(field::DATE);
    });
    return rows;
}

QList<Record> observations_of_period(const QDate& from, const QDate& to)
{
    QList<Record> rows = rows_of_period(OBS_FILE, {QStringLiteral("date")}, from, to);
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
            date.emplace(header, field::DATE);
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
            date.emplace(header, field::DATE);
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

namespace {

// The days the daily record holds, for the file's stamp: read once, and
// kept up to date by the program's own adds, as the rows kept are.
struct RecordedDays {
    FileStamp stamp;
    bool own = false;
    QSet<QString> dates;
};
std::mutex days_lock;
RecordedDays& recorded_days()
{
    static RecordedDays days;
    return days;
}

bool recorded_day(const FileStamp& seen, const QString& date_text)
{
    {
        const std::lock_guard<std::mutex> hold(days_lock);
        const RecordedDays& days = recorded_days();
        if (days.stamp == seen && (days.own || seen.settled(QDateTime::currentMSecsSinceEpoch())))
            return days.dates.contains(date_text);
    }
    QSet<QString> dates;
    for (const Record& r : _load_rows(OBS_FILE))
        if (const std::optional<QString> date = r.find(QStringLiteral("date")))
            dates.insert(*date);
    const bool recorded = dates.contains(date_text);
    const std::lock_guard<std::mutex> hold(days_lock);
    recorded_days() = RecordedDays{seen, false, std::move(dates)};
    return recorded;
}

} // namespace

void save_observation(const QString& date_text, const Record& fields)
{
    Record row{{field::DATE, date_text}};
    const QStringList names = fields.keys();
    for (qsizetype i = 0; i < names.size(); ++i)
        row.insert(names.at(i), fields.values().at(i));
    // A day's first record is added at the end of the file; a day already
    // recorded has its row replaced by a rewrite.
    const FileStamp seen = file_stamp(OBS_FILE);
    if (!recorded_day(seen, date_text)) {
        if (const std::optional<FileStamp> after = _try_append_row(OBS_FILE, OBS_FIELDS, row, seen)) {
            const std::lock_guard<std::mutex> hold(days_lock);
            RecordedDays& days = recorded_days();
            if (days.stamp == seen) {
                days.stamp = *after;
                days.own = true;
                days.dates.insert(date_text);
            }
            return;
        }
    }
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
