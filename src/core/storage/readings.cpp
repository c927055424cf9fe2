// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/readings.h"

#include "core/dates.h"
#include "core/numbers.h"
#include "core/storage/date_blocks.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/row_files.h"
#include "core/storage/shared_rows.h"
#include "core/storage/row_reader.h"
#include "core/utf8.h"

#include <QSet>

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>
#include <cstring>
#include <string_view>
#include <vector>

namespace storage {

using namespace detail;

namespace {

// Drops the row equal to `record` in every field, the `occurrence`-th
// (from 0) of several identical ones, keeps the rest in order, and rewrites
// the file.
void delete_exact(const QString& filename, const QStringList& fields, const Record& record,
                  int occurrence)
{
    rewrite_rows(filename, fields, all_but(record, occurrence), {});
}

} // namespace

QList<Record> load_readings()
{
    return _load_rows(READINGS_FILE);
}

void add_reading(const QString& date_text, const QString& time_text, double value,
                 const QString& unit, const QString& context, const QString& note,
                 const QString& curve)
{
    _append_row(READINGS_FILE, READING_FIELDS,
                Record{{"date", date_text},
                       {"time", time_text},
                       {"value", num::fixed(value, 1)},
                       {"unit", unit},
                       {"context", context},
                       {"note", note},
                       {"curve", curve}});
}

QList<Record> spot_readings()
{
    return rows_where(READINGS_FILE, QStringLiteral("curve"),
                      [](const std::optional<QByteArrayView>& curve) { return !curve || curve->isEmpty(); });
}

QList<Record> curve_readings(const QString& curve_date)
{
    const QByteArray wanted = curve_date.toUtf8();
    return rows_where(READINGS_FILE, QStringLiteral("curve"),
                      [&](const std::optional<QByteArrayView>& curve) { return curve && *curve == wanted; });
}

namespace {

// The readings are indexed by their day and their curve's day.
const QStringList READING_KEYS = {QStringLiteral("date"), QStringLiteral("curve")};
constexpr size_t CURVE_KEY = 1;
const QStringList WALK_KEYS = {QStringLiteral("curve")};

} // namespace

QList<Record> readings_of_period(const QDate& from, const QDate& to)
{
    return rows_of_period(READINGS_FILE, READING_KEYS, from, to);
}

QList<Record> walks_of_period(const QDate& from, const QDate& to)
{
    return rows_of_period(EXERCISE_FILE, WALK_KEYS, from, to);
}

ReadingsShown readings_shown(const QString& curve_date, qsizetype spot_count)
{
    // Only the blocks that can hold the curve's rows or the newest spot
    // checks are read: the curve's rows become records as they come, the
    // newest spot checks are kept as views of the text until the end.
    const QByteArray wanted = curve_date.toUtf8();
    BlockRows file = read_blocks(READINGS_FILE, READING_KEYS, [&](const DateIndex& index) {
        return blocks_either(blocks_with_text(index, CURVE_KEY, wanted),
                             blocks_newest_empty(index, CURVE_KEY, spot_count));
    });
    ReadingsShown shown;
    const QStringList& header = file.header();
    const Column curve(header, QStringLiteral("curve")), date(header, QStringLiteral("date")),
        time(header, QStringLiteral("time"));
    std::optional<Packer> curve_rows(std::in_place, header, shown.curve);
    NewestRows spots(spot_count);
    file.scan([&](const QStringList&, std::span<const QByteArrayView> fields) {
        const std::optional<QByteArrayView> c = curve.in(fields);
        if (!c || c->isEmpty())
            spots.offer(text_of(date.in(fields)), text_of(time.in(fields)), fields);
        else if (!wanted.isEmpty() && *c == wanted)
            curve_rows->add(fields);
    });
    curve_rows.reset();
    spots.pack(header, shown.spots);
    return shown;
}

QStringList curve_dates()
{
    // Kept with the readings' index: the texts of the curve column, each
    // once for a run of rows holding it (a curve's readings are mostly side
    // by side, and curves in date order).
    std::vector<QByteArray> seen = key_texts(READINGS_FILE, READING_KEYS, CURVE_KEY);
    // Newest first; UTF-8 sorts as the characters it stands for.
    const auto before = [](const QByteArray& a, const QByteArray& b) {
        return std::string_view(a.constData(), size_t(a.size())) < std::string_view(b.constData(), size_t(b.size()));
    };
    if (std::is_sorted(seen.begin(), seen.end(), before))
        std::reverse(seen.begin(), seen.end());
    else
        std::sort(seen.begin(), seen.end(), [&](const QByteArray& a, const QByteArray& b) { return before(b, a); });
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    QStringList out;
    out.reserve(qsizetype(seen.size()));
    for (const QByteArray& c : seen)
        out << utf8_field_text(c);
    return out;
}

bool same_row(const Record& a, const Record& b)
{
    // A row rebuilt from what a page shows has no marks of a shared folder:
    // those count only when both rows have them.
    const auto counts = [&](const QString& k) {
        return (a.contains(k) && b.contains(k)) || !id_columns().contains(k);
    };
    for (const QString& k : a.keys())
        if (counts(k) && a.value(k) != b.value(k))
            return false;
    for (const QString& k : b.keys())
        if (counts(k) && a.value(k) != b.value(k))
            return false;
    return true;
}

void delete_reading(const Record& record, int occurrence)
{
    delete_exact(READINGS_FILE, READING_FIELDS, record, occurrence);
}

qsizetype add_new_readings(const QList<Record>& rows)
{
    auto key = [](const Record& r) {
        const QChar sep(0x1f);
        return r.value(QStringLiteral("curve")) + sep + r.value(QStringLiteral("time")) + sep
               + r.value(QStringLiteral("value")) + sep + r.value(QStringLiteral("unit"));
    };
    // Only readings of the curves being added can match one of them: the
    // stored ones are read from the file's bytes, and the file is rewritten
    // row by row from them, so decades of readings are never all records.
    QSet<QString> curves;
    for (const Record& r : rows)
        curves.insert(r.value(QStringLiteral("curve")));
    QSet<QString> stored;
    {
        const QString path = data_path(READINGS_FILE);
        const QByteArray bytes = read_utf8(path).value_or(QByteArray());
        QStringList header;
        check_rows(path, bytes, READING_FIELDS, &header);
        std::deque<QByteArray> kept;
        std::optional<Column> curve;
        std::vector<Column> parts;
        bool first = true;
        scan_csv(bytes.constData(), bytes.constData() + bytes.size(), kept,
                 [&](std::span<const QByteArrayView> f) {
                     if (f.empty() || std::exchange(first, false)) {
                         kept.clear();
                         return;
                     }
                     if (!curve) {
                         curve.emplace(header, QStringLiteral("curve"));
                         for (const char* name : {"time", "value", "unit"})
                             parts.emplace_back(header, QString::fromLatin1(name));
                     }
                     f = f.first(std::min(f.size(), size_t(header.size())));
                     const QString c = utf8_field_text(curve->in(f).value_or(QByteArrayView()));
                     if (curves.contains(c)) {
                         Record r{{QStringLiteral("curve"), c}};
                         const char* names[] = {"time", "value", "unit"};
                         for (size_t k = 0; k < parts.size(); ++k)
                             r.insert(QString::fromLatin1(names[k]),
                                      utf8_field_text(parts[k].in(f).value_or(QByteArrayView())));
                         stored.insert(key(r));
                     }
                     kept.clear();
                 });
    }
    QList<Record> added;
    for (const Record& r : rows) {
        const QString k = key(r);
        if (!stored.contains(k)) {
            stored.insert(k);
            added << r;
        }
    }
    if (!added.isEmpty())
        rewrite_rows(READINGS_FILE, READING_FIELDS, nullptr, added);
    return added.size();
}

QList<Record> load_exercise(const QString& curve_date)
{
    const QByteArray wanted = curve_date.toUtf8();
    BlockRows file = read_blocks(EXERCISE_FILE, WALK_KEYS, [&](const DateIndex& index) {
        // Walks marked on no curve are in no block's range of curves.
        return wanted.isEmpty() ? every_block(index) : blocks_with_text(index, 0, wanted);
    });
    QList<Record> out;
    const Column curve(file.header(), QStringLiteral("curve"));
    Packer packer(file.header(), out);
    file.scan([&](const QStringList&, std::span<const QByteArrayView> fields) {
        if (const std::optional<QByteArrayView> c = curve.in(fields); c && *c == wanted)
            packer.add(fields);
    });
    packer.finish();
    return out;
}

void add_exercise(const QString& curve_date, const QString& start, const QString& end)
{
    _append_row(EXERCISE_FILE, EXERCISE_FIELDS,
                Record{{"curve", curve_date}, {"start", start}, {"end", end}});
}

void delete_exercise(const Record& record, int occurrence)
{
    delete_exact(EXERCISE_FILE, EXERCISE_FIELDS, record, occurrence);
}

} // namespace storage
