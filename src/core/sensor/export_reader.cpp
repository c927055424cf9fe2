// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sensor/export_reader.h"

#include "core/sensor/cells.h"
#include "core/sensor/days.h"
#include "core/storage/csv_scan.h"
#include "core/utf8.h"

#include <algorithm>

namespace sensor::detail {

namespace {

// Lines an export may have before its header.
constexpr qsizetype MAX_LINES_BEFORE_HEADER = 100;

qsizetype column(const QStringList& header, const QString& name)
{
    for (qsizetype i = 0; i < header.size(); ++i)
        if (header.at(i).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

ValueColumn value_column(const QStringList& header, const QString& prefix)
{
    for (qsizetype i = 0; i < header.size(); ++i) {
        const QString name = header.at(i).trimmed();
        if (!name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        if (name.contains(QLatin1String("mg/dl"), Qt::CaseInsensitive))
            return {i, MGDL};
        if (name.contains(QLatin1String("mmol"), Qt::CaseInsensitive))
            return {i, MMOL};
    }
    return {};
}

} // namespace

bool ExportReader::take(QByteArrayView text)
{
    if (!latin1_ && !valid_utf8(text))
        latin1_ = true;  // the file is not UTF-8: what is decoded from here on is Latin-1
    storage::detail::scan_csv(text.data(), text.data() + text.size(), kept_,
                              [&](std::span<const QByteArrayView> record) { row(record); });
    kept_.clear();
    return !gave_up_;
}

QString ExportReader::text(QByteArrayView bytes)
{
    if (!latin1_ && !is_ascii(bytes))
        decoded_utf8_ = true;
    return latin1_ ? QString::fromLatin1(bytes) : utf8_field_text(bytes);
}

// A cell's plain ASCII text, trimmed. One with other characters is
// trimmed as decoded text, and what is left can only match where it
// is plain ASCII again.
QByteArrayView ExportReader::cell(QByteArrayView bytes, QByteArray& scratch)
{
    if (is_ascii(bytes))
        return trimmed(bytes);
    scratch = text(bytes).trimmed().toUtf8();
    return scratch;
}

void ExportReader::row(std::span<const QByteArrayView> fields)
{
    if (gave_up_)
        return;
    if (header_.isEmpty())
        header_row(fields);
    else
        reading_row(fields);
}

// A line before the header, or the header itself: the first line naming
// both "Device Timestamp" and "Record Type".
void ExportReader::header_row(std::span<const QByteArrayView> fields)
{
    QStringList names;
    for (const QByteArrayView f : fields)
        names << text(f);
    if (column(names, QStringLiteral("Device Timestamp")) < 0 || column(names, QStringLiteral("Record Type")) < 0) {
        if (++before_header_ > MAX_LINES_BEFORE_HEADER)
            gave_up_ = true;  // an export names its columns near the top
        return;
    }
    header_ = names;
    stamp_col_ = column(header_, QStringLiteral("Device Timestamp"));
    type_col_ = column(header_, QStringLiteral("Record Type"));
    historic_ = value_column(header_, QStringLiteral("Historic Glucose"));
    scan_ = value_column(header_, QStringLiteral("Scan Glucose"));
}

// A row after the header: a reading kept, a value left out or counted, or
// a row of some other kind passed over.
void ExportReader::reading_row(std::span<const QByteArrayView> fields)
{
    const qsizetype width = qsizetype(fields.size());
    if (width <= std::max(stamp_col_, type_col_))
        return;
    const QByteArrayView type = cell(fields[size_t(type_col_)], type_scratch_);
    if (type == "4") {
        ++insulin_;  // a dose noted in the sensor's app
        return;
    }
    const ValueColumn& col = type == "0" ? historic_ : type == "1" ? scan_ : none_;
    if (col.index < 0 || col.index >= width)
        return;
    const QByteArrayView value = cell(fields[size_t(col.index)], value_scratch_);
    const bool mgdl = col.unit == MGDL;
    qint32 tenths = 0;
    qint8 beyond = 0;
    if (same_letters(value, "LO")) {
        beyond = -1;
    } else if (same_letters(value, "HI")) {
        beyond = 1;
    } else {
        const std::optional<double> v = read_value(value);
        if (!v)
            return;
        // A value no meter gives comes from a damaged or hand-edited
        // file. Every other number is kept as the sensor gave it, the
        // lowest ones most of all: they are the hypos.
        // (A number far beyond any is out before it is rounded.)
        if (*v > 10 * HIGHEST_MGDL || !possible(tenths = tenths_of(*v), mgdl)) {
            ++impossible_;
            return;
        }
    }
    const QByteArrayView stamp = fields[size_t(stamp_col_)];
    if (!any_usable_) {
        any_usable_ = true;
        first_stamp_ = text(stamp);
    }
    // A stamp that is not a timestamp is no reading in either order.
    if (const std::optional<Stamp> s = is_ascii(stamp) ? read_stamp(stamp) : std::nullopt) {
        vote_.see(*s);
        raw_.push_back({*s, mgdl, tenths, beyond});
    }
}

Parsed ExportReader::finish(std::optional<DateOrder> given) const
{
    if (header_.isEmpty())
        return {};
    Export data;
    data.impossible = impossible_;
    data.insulin = insulin_;
    bool told = true;
    data.order = given ? *given : vote_.order(&told);
    // Nothing tells the order: days far apart as read (day first) that are
    // close the other way mean the owner must say.
    if (!given && !told && closer_the_other_way(raw_, data.order))
        data.unsure_stamp = first_stamp_;
    data.entries = entries_in_order(raw_, data.order);
    if (data.entries.empty() && impossible_ + insulin_ == 0)
        return {};
    count_days(data);
    return {data, false};
}

} // namespace sensor::detail
