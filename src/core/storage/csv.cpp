// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/csv.h"

#include "core/storage/csv_scan.h"
#include "core/storage/detail.h"

#include <span>
#include <vector>

namespace storage {

using namespace detail;

void detail::append_field(QString& out, QStringView f)
{
    bool quote = false;
    for (const QChar c : f) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r')
            || c == QLatin1Char('\n')) {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out += f;
        return;
    }
    out += QLatin1Char('"');
    for (const QChar c : f) {
        if (c == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
}

void detail::append_field_utf8(QByteArray& out, QByteArrayView f)
{
    // The characters that call for quotes are ASCII, which UTF-8 never uses
    // inside another character.
    bool quote = false;
    for (const char c : f)
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    if (!quote) {
        out += f;
        return;
    }
    out += '"';
    for (const char c : f) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void append_record(QString& out, const QStringList& fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        append_field(out, fields.at(i));
    }
    out += QLatin1String("\r\n");
}

QString csv_record(const QStringList& fields)
{
    QString out;
    append_record(out, fields);
    return out;
}

namespace {

// A CSV text's records kept side by side for looking back at: every field a
// view as scan_csv hands it. The text must outlive the table.
template <typename Char> class CsvTable {
public:
    using View = typename CsvText<Char>::View;
    explicit CsvTable(View text)
    {
        fields_.reserve(size_t(text.size() / 8));
        scan_csv(text.data(), text.data() + text.size(), kept_, [&](std::span<const View> record) {
            starts_.push_back(qsizetype(fields_.size()));
            fields_.insert(fields_.end(), record.begin(), record.end());
        });
    }

    qsizetype size() const { return qsizetype(starts_.size()); }
    qsizetype width(qsizetype record) const { return end_of(record) - starts_[record]; }
    View field(qsizetype record, qsizetype column) const
    {
        return fields_[starts_[record] + column];
    }
    std::span<const View> record(qsizetype r) const
    {
        return std::span<const View>(fields_).subspan(size_t(starts_[r]), size_t(width(r)));
    }

private:
    qsizetype end_of(qsizetype record) const
    {
        return record + 1 < size() ? starts_[record + 1] : qsizetype(fields_.size());
    }
    std::vector<View> fields_;
    std::vector<qsizetype> starts_;
    std::deque<typename CsvText<Char>::Plain> kept_;
};

// The first `count` fields of a record as texts; a field equal to the one in
// the same column of `above` shares its text.
QStringList texts_of(std::span<const QStringView> fields, qsizetype count, const QStringList& above)
{
    QStringList out;
    out.reserve(count);
    for (qsizetype c = 0; c < count; ++c) {
        const QStringView f = fields[size_t(c)];
        if (c < above.size() && above.at(c) == f)
            out << above.at(c);
        else
            out << f.toString();
    }
    return out;
}

} // namespace

QList<QStringList> csv_parse(const QString& text)
{
    const CsvTable<QChar> table(text);
    QList<QStringList> records;
    records.reserve(table.size());
    QStringList previous;
    for (qsizetype r = 0; r < table.size(); ++r) {
        const qsizetype width = table.width(r);
        records << (width ? texts_of(table.record(r), width, previous) : QStringList());
        if (width)
            previous = records.last();
    }
    return records;
}

} // namespace storage
