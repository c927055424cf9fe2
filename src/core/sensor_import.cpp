// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sensor_import.h"

#include "core/dates.h"
#include "core/numbers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

namespace sensor {

namespace {

const QString MMOL = QStringLiteral("mmol/L");
const QString MGDL = QStringLiteral("mg/dL");

// Years of readings every 15 minutes fit many times over; anything bigger is not an export.
constexpr qint64 MAX_BYTES = 128LL * 1024 * 1024;

// Characters read between two calls of the progress callback.
constexpr qsizetype CHUNK = 64 * 1024;

// Lines an export may have before its header.
constexpr qsizetype MAX_LINES_BEFORE_HEADER = 100;

qsizetype column(const QStringList& header, const QString& name)
{
    for (qsizetype i = 0; i < header.size(); ++i)
        if (header.at(i).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A glucose column ("Historic Glucose mmol/L", "Scan Glucose (mg/dL)") and
// its unit; absent when the header has none.
struct ValueColumn {
    qsizetype index = -1;
    QString unit;
};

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

std::optional<double> read_value(QString text)
{
    text = text.trimmed();
    // A portal set to a decimal comma writes "5,6" (quoted in the file).
    if (text.count(QLatin1Char(',')) == 1 && !text.contains(QLatin1Char('.')))
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> v = num::parse(text);
    if (!v || *v <= 0)
        return std::nullopt;
    return v;
}

const QRegularExpression& stamp_pattern()
{
    // 05-12-2019 16:25, 12/05/2019 04:25 PM, 2019-12-05 16:25:00, 2019-12-05T16:25
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{1,4})[-/.](\\d{1,2})[-/.](\\d{1,4})(?:\\s+|T)(\\d{1,2}):(\\d{2})(?::\\d{2})?"
        "\\s*([AaPp]\\.?[Mm]\\.?)?\\s*$"));
    return re;
}

} // namespace

std::optional<QPair<QDate, QString>> read_timestamp(const QString& text, DateOrder order)
{
    const QRegularExpressionMatch m = stamp_pattern().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString a = m.captured(1), b = m.captured(2), c = m.captured(3);
    int year = 0, month = 0, day = 0;
    if (a.size() == 4) {  // year first: always year-month-day
        year = a.toInt();
        month = b.toInt();
        day = c.toInt();
    } else if (c.size() == 4) {
        year = c.toInt();
        month = order == DateOrder::MonthFirst ? a.toInt() : b.toInt();
        day = order == DateOrder::MonthFirst ? b.toInt() : a.toInt();
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;

    int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const QString meridiem = m.captured(6);
    if (!meridiem.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        const bool pm = meridiem.front().toLower() == QLatin1Char('p');
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return QPair<QDate, QString>{date, QStringLiteral("%1:%2")
                                           .arg(hour, 2, 10, QLatin1Char('0'))
                                           .arg(minute, 2, 10, QLatin1Char('0'))};
}

DateOrder decide_order(const QStringList& timestamps)
{
    bool second_over_12 = false;
    for (const QString& t : timestamps) {
        const QRegularExpressionMatch m = stamp_pattern().match(t);
        if (!m.hasMatch() || m.captured(1).size() == 4)
            continue;  // year first says nothing about the other forms
        if (!m.captured(6).isEmpty())
            return DateOrder::MonthFirst;  // AM/PM: the US form
        if (m.captured(1).toInt() > 12)
            return DateOrder::DayFirst;
        if (m.captured(2).toInt() > 12)
            second_over_12 = true;
    }
    return second_over_12 ? DateOrder::MonthFirst : DateOrder::DayFirst;
}

QString range_note(const Export& data)
{
    QStringList parts;
    if (data.below_range > 0)
        parts << QStringLiteral("%1 %2 below the sensor's range (LO): the sensor could not read that "
                                "low, which may have been a hypo.")
                     .arg(data.below_range)
                     .arg(data.below_range == 1 ? QStringLiteral("reading was")
                                                : QStringLiteral("readings were"));
    if (data.above_range > 0)
        parts << QStringLiteral("%1 %2 above the sensor's range (HI).")
                     .arg(data.above_range)
                     .arg(data.above_range == 1 ? QStringLiteral("reading was")
                                                : QStringLiteral("readings were"));
    if (parts.isEmpty())
        return {};
    return parts.join(QLatin1Char(' ')) + QStringLiteral(" None of these is drawn on the curve.");
}

Parsed parse_export(const QString& input, const Progress& progress)
{
    QStringView text(input);
    if (text.startsWith(QChar(0xFEFF)))
        text = text.mid(1);

    // The usable rows: a known record type with a reading above zero.
    struct Raw {
        QString stamp;
        double value;
        QString unit;
    };
    QList<Raw> raw;
    int below = 0, above = 0;
    QStringList header;
    qsizetype stamp_col = -1, type_col = -1, before_header = 0;
    ValueColumn historic, scan;

    // The text is read a piece at a time, each ending at a line break
    // outside quotes, so a large file is never held as records all at once.
    qsizetype pos = 0;
    bool in_quotes = false;
    while (pos < text.size()) {
        if (progress && !progress(pos, text.size()))
            return {std::nullopt, true};
        qsizetype cut = pos;
        for (; cut < text.size(); ++cut) {
            const QChar c = text.at(cut);
            if (c == QLatin1Char('"'))
                in_quotes = !in_quotes;  // a doubled quote toggles twice
            else if (c == QLatin1Char('\n') && !in_quotes && cut - pos >= CHUNK)
                break;
        }
        cut = std::min(cut + 1, text.size());
        const QList<QStringList> records = storage::csv_parse(text.mid(pos, cut - pos).toString());
        pos = cut;

        for (const QStringList& row : records) {
            if (header.isEmpty()) {
                if (column(row, QStringLiteral("Device Timestamp")) < 0
                    || column(row, QStringLiteral("Record Type")) < 0) {
                    if (++before_header > MAX_LINES_BEFORE_HEADER)
                        return {};  // an export names its columns near the top
                    continue;
                }
                header = row;
                stamp_col = column(header, QStringLiteral("Device Timestamp"));
                type_col = column(header, QStringLiteral("Record Type"));
                historic = value_column(header, QStringLiteral("Historic Glucose"));
                scan = value_column(header, QStringLiteral("Scan Glucose"));
                continue;
            }
            if (row.size() <= std::max(stamp_col, type_col))
                continue;
            const QString type = row.at(type_col).trimmed();
            const ValueColumn& col = type == QLatin1String("0")   ? historic
                                     : type == QLatin1String("1") ? scan
                                                                  : ValueColumn{};
            if (col.index < 0 || col.index >= row.size())
                continue;
            const QString cell = row.at(col.index).trimmed();
            if (cell.compare(QLatin1String("LO"), Qt::CaseInsensitive) == 0) {
                ++below;
                continue;
            }
            if (cell.compare(QLatin1String("HI"), Qt::CaseInsensitive) == 0) {
                ++above;
                continue;
            }
            if (const std::optional<double> v = read_value(cell)) {
                // In the file's own unit, rounded as stored, so a reading
                // shown at the range's edge is in it.
                const bool mgdl = col.unit == MGDL;
                const double shown = num::parse_or(num::fixed(*v, 1), *v);
                if (shown < (mgdl ? SENSOR_LOW_MGDL : SENSOR_LOW_MMOL))
                    ++below;
                else if (shown > (mgdl ? SENSOR_HIGH_MGDL : SENSOR_HIGH_MMOL))
                    ++above;
                else
                    raw.append({row.at(stamp_col), *v, col.unit});
            }
        }
    }
    if (progress && !progress(text.size(), text.size()))
        return {std::nullopt, true};
    if (header.isEmpty())
        return {};

    QStringList stamps;
    stamps.reserve(raw.size());
    for (const Raw& r : raw)
        stamps << r.stamp;
    const DateOrder order = decide_order(stamps);

    Export data;
    data.below_range = below;
    data.above_range = above;
    QSet<QString> seen;
    for (const Raw& r : raw) {
        const auto when = read_timestamp(r.stamp, order);
        if (!when)
            continue;
        Reading reading{when->first, when->second, num::fixed(r.value, 1), r.unit};
        const QString key = dates::iso(reading.date) + QLatin1Char(' ') + reading.time
                            + QLatin1Char(' ') + reading.value + QLatin1Char(' ') + reading.unit;
        if (seen.contains(key))
            continue;  // a scan and an automatic reading of the same minute and value
        seen.insert(key);
        data.readings.append(reading);
    }
    if (data.readings.isEmpty() && below + above == 0)
        return {};
    std::stable_sort(data.readings.begin(), data.readings.end(), [](const Reading& a, const Reading& b) {
        return a.date != b.date ? a.date < b.date : a.time < b.time;
    });
    for (const Reading& r : data.readings) {
        if (data.days.isEmpty() || data.days.last().date != r.date)
            data.days.append({r.date, 0, r.time, r.time});
        Day& day = data.days.last();
        ++day.readings;
        day.last = r.time;
    }
    return {data, false};
}

QString read_file(const QString& path)
{
    QFile file(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!file.open(QIODevice::ReadOnly))
        throw storage::StorageError(QStringLiteral("Could not read “%1”: %2").arg(shown, file.errorString()));
    if (file.size() > MAX_BYTES)
        throw storage::StorageError(
            QStringLiteral("Could not read “%1”: the file is far too large for a sensor export").arg(shown));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw storage::StorageError(QStringLiteral("Could not read “%1”: %2").arg(shown, file.errorString()));

    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(marked.value_or(QStringConverter::Utf8), QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

QList<storage::Record> curve_rows(const Export& data, const QSet<QDate>& days)
{
    QList<storage::Record> rows;
    for (const Reading& r : data.readings) {
        if (!days.contains(r.date))
            continue;
        const QString day = dates::iso(r.date);
        rows << storage::Record(storage::READING_FIELDS,
                                {day, r.time, r.value, r.unit, QStringLiteral("Curve"),
                                 QStringLiteral("sensor"), day});
    }
    return rows;
}

} // namespace sensor
