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

DateOrder decide_order(const QStringList& timestamps, bool* told)
{
    bool second_over_12 = false;
    if (told)
        *told = true;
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
    if (told)
        *told = second_over_12;
    return second_over_12 ? DateOrder::MonthFirst : DateOrder::DayFirst;
}

QString not_an_export_text()
{
    return QStringLiteral(
        "This file doesn't look like a glucose sensor export, or it holds no readings. Quillaby "
        "reads the CSV (comma-separated) export of a flash glucose sensor's app or web portal: "
        "a file whose heading line names the columns “Device Timestamp”, “Record Type” and "
        "“Historic Glucose” or “Scan Glucose” (in mmol/L or mg/dL). Export the readings as CSV "
        "from the sensor's app or portal and choose that file.");
}

namespace {
// "1 reading was", "12 readings were".
QString were(int n)
{
    return num::counted(n, QStringLiteral("reading")) +
           (n == 1 ? QStringLiteral(" was") : QStringLiteral(" were"));
}
} // namespace

QString range_note(const Export& data)
{
    QStringList parts;
    if (data.below_range > 0)
        parts << QStringLiteral("%1 below the sensor's range (LO): the sensor could not read that "
                                "low, which may have been a hypo.")
                     .arg(were(data.below_range));
    if (data.above_range > 0)
        parts << QStringLiteral("%1 above the sensor's range (HI).").arg(were(data.above_range));
    if (parts.isEmpty())
        return {};
    return parts.join(QLatin1Char(' ')) + QStringLiteral(" None of these is drawn on the curve.");
}

namespace {

// How many days from the first date of the timestamps to the last, read in `order`.
qint64 span_of(const QStringList& stamps, DateOrder order)
{
    QDate first, last;
    for (const QString& t : stamps) {
        const auto when = read_timestamp(t, order);
        if (!when)
            continue;
        if (!first.isValid() || when->first < first)
            first = when->first;
        if (!last.isValid() || when->first > last)
            last = when->first;
    }
    return first.isValid() ? first.daysTo(last) : 0;
}

bool possible(double value, const QString& unit)
{
    const double mmol = unit == MGDL ? value / 18.0 : value;
    return mmol >= LOWEST_MMOL && mmol <= HIGHEST_MMOL;
}

int minutes_of(const QString& hh_mm)
{
    return hh_mm.left(2).toInt() * 60 + hh_mm.mid(3, 2).toInt();
}

} // namespace

Parsed parse_export(const QString& input, const Progress& progress, std::optional<DateOrder> given)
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
    int impossible = 0;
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
                // A value no glucose sensor reports comes from a damaged or
                // hand-edited file; one it reports but can't measure is
                // beyond its range. Both in the file's own unit, rounded as
                // stored, so a reading shown at the range's edge is in it.
                const bool mgdl = col.unit == MGDL;
                const double shown = num::parse_or(num::fixed(*v, 1), *v);
                if (!possible(*v, col.unit))
                    ++impossible;
                else if (shown < (mgdl ? SENSOR_LOW_MGDL : SENSOR_LOW_MMOL))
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
    Export data;
    data.below_range = below;
    data.above_range = above;
    data.impossible = impossible;
    bool told = true;
    data.order = given ? *given : decide_order(stamps, &told);
    if (!given && !told) {
        // Nothing tells the order: days far apart as read (day first) that
        // are close the other way mean the owner must say.
        const qint64 as_read = span_of(stamps, data.order);
        const qint64 other = span_of(stamps, data.order == DateOrder::DayFirst
                                                 ? DateOrder::MonthFirst
                                                 : DateOrder::DayFirst);
        if (as_read > 2 * other + 7)
            data.unsure_stamp = stamps.value(0);
    }

    // Within a day the file's own order is kept: it is the order the
    // readings were taken, which the clock doesn't show on the night it goes
    // back. The clock going back an hour at night starts a second pass of
    // the same times, whose readings repeat none of the first pass's.
    struct Kept {
        Reading reading;
        int pass;
    };
    QList<Kept> kept;
    QSet<QString> seen;
    int pass = 0;
    QDate last_date;
    int last_minutes = -1;
    for (const Raw& r : raw) {
        const auto when = read_timestamp(r.stamp, data.order);
        if (!when)
            continue;
        const int minutes = minutes_of(when->second);
        if (when->first == last_date && last_minutes >= 60 && last_minutes < 180
            && minutes < last_minutes && last_minutes - minutes >= 30 && last_minutes - minutes <= 60)
            ++pass;
        last_date = when->first;
        last_minutes = minutes;
        Reading reading{when->first, when->second, num::fixed(r.value, 1), r.unit};
        const QString key = dates::iso(reading.date) + QLatin1Char(' ') + reading.time
                            + QLatin1Char(' ') + reading.value + QLatin1Char(' ') + reading.unit
                            + QLatin1Char(' ') + QString::number(pass);
        if (seen.contains(key))
            continue;  // a scan beside the automatic reading of that minute, or the same row again
        seen.insert(key);
        kept.append({reading, pass});
    }
    if (kept.isEmpty() && below + above + impossible == 0)
        return {};
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
        if (a.reading.date != b.reading.date)
            return a.reading.date < b.reading.date;
        if (a.pass != b.pass)
            return a.pass < b.pass;
        return a.reading.time < b.reading.time;
    });
    data.readings.reserve(kept.size());
    for (const Kept& k : kept)
        data.readings.append(k.reading);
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
