// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/injections.h"

#include "core/dates.h"
#include "core/storage/csv_scan.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/readings.h"
#include "core/storage/row_files.h"
#include "core/storage/row_reader.h"
#include "core/utf8.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

namespace storage {

using namespace detail;

QList<Record> load_injections()
{
    return _load_rows(INJECTIONS_FILE);
}

QList<Record> injections_between(const QDate& from, const QDate& to)
{
    QList<Record> out;
    const QByteArray text = read_utf8(data_path(INJECTIONS_FILE)).value_or(QByteArray());
    const QByteArray first = dates::iso(from).toUtf8(), last = dates::iso(to).toUtf8();
    // A date as the log reads it: ten characters, once blanks around them
    // are left out.
    const auto within = [&](QByteArrayView date) {
        const std::optional<QDate> day = date.size() == 10
            ? dates::parse_iso_utf8(date)
            : dates::parse_iso(utf8_field_text(date).trimmed());
        return day && *day >= from && *day <= to;
    };
    // Every row is looked at wherever it stands, so a log out of date order
    // or edited by hand gives the rows a whole read gives. Most rows begin
    // with a plain field of ten bytes, the date: ISO dates sort as their
    // bytes, and ten bytes that are no date are no row of the log either, so
    // such a row outside the days is passed over where it lies. Only the
    // rows kept, and the odd row whose date is quoted or padded, are cut
    // into fields.
    std::optional<QStringList> header;
    std::optional<Packer> packer;
    bool date_first = false;  // the header names the date first, and only there
    qsizetype date_at = -1;
    OneRecord record;
    for_each_record(text, [&](const char* start, const char* end) {
        if (!header) {
            header.emplace();
            for (const QByteArrayView f : record.read(start, end))
                header->append(utf8_field_text(f));
            // The log reads a row's first column of that name.
            date_at = header->indexOf(QStringLiteral("date"));
            date_first = date_at == 0 && header->count(QStringLiteral("date")) == 1;
            packer.emplace(*header, out);
            return;
        }
        if (date_first && end - start > 10 && start[10] == ','
            && (std::memcmp(start, first.constData(), 10) < 0 || std::memcmp(start, last.constData(), 10) > 0))
            return;
        std::span<const QByteArrayView> fields = record.read(start, end);
        fields = fields.first(std::min(fields.size(), size_t(header->size())));
        if (date_at >= 0 && size_t(date_at) < fields.size() && within(fields[size_t(date_at)]))
            packer->add(fields);
    });
    packer.reset();
    return out;
}

void save_injection(const Record& row, const std::optional<Record>& replacing)
{
    if (!replacing) {
        _append_row(INJECTIONS_FILE, INJECTION_FIELDS, row);
        return;
    }
    // Written row by row from the file's bytes: the log may hold decades.
    rewrite_rows(INJECTIONS_FILE, INJECTION_FIELDS, replacing ? all_but(*replacing) : KeepRow(),
                 {row});
}

} // namespace storage
