// SPDX-License-Identifier: GPL-3.0-or-later
// Reading an export a piece at a time: its bytes decoded, cut where a record
// ends and handed to the reader of its rows; and the readings it gives.
#include "core/sensor_import.h"

#include "core/dates.h"
#include "core/sensor/cells.h"
#include "core/sensor/export_reader.h"
#include "core/sensor/stamps.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace sensor {

using namespace detail;

namespace {

// Years of readings every 15 minutes fit many times over; anything bigger is not an export.
constexpr qint64 MAX_BYTES = 128LL * 1024 * 1024;

// Bytes read at a time, and between two calls of the progress callback.
constexpr qsizetype PIECE = 64 * 1024;

// Where the last record of `text` that is whole ends, reading on from `from`
// with `in_quotes` telling whether that is inside a quoted field; 0 when
// none ends there. A quote opens a quoted field only where a field starts.
// A line break at the very end of the text is left for the next piece,
// which may hold the "\n" of its "\r\n", unless the text is the last.
class RecordCutter {
public:
    qsizetype cut(QByteArrayView text, bool last)
    {
        const char* const begin = text.data();
        const char* const end = begin + text.size();
        const char* p = begin + from_;
        qsizetype cut_at = 0;
        const auto break_before = [&](const char* run, const char* stop) {
            for (const char* q = stop; q > run;) {
                --q;
                if ((*q == '\n' || *q == '\r') && (last || q + 1 < end)) {
                    cut_at = q + 1 - begin;
                    return;
                }
            }
        };
        while (p < end) {
            const auto* quote = static_cast<const char*>(std::memchr(p, '"', size_t(end - p)));
            if (in_quotes_) {
                if (!quote) {
                    p = end;
                    break;
                }
                if (quote + 1 == end && !last) {
                    p = quote;  // doubled or closing: the next piece tells
                    break;
                }
                if (quote + 1 < end && quote[1] == '"') {
                    p = quote + 2;
                    continue;
                }
                in_quotes_ = false;
                p = quote + 1;
                continue;
            }
            const char* const stop = quote ? quote : end;
            break_before(p, stop);
            if (!quote) {
                p = end;
                break;
            }
            if (quote == begin || quote[-1] == ',' || quote[-1] == '\r' || quote[-1] == '\n')
                in_quotes_ = true;
            p = quote + 1;
        }
        from_ = (p - begin) - cut_at;  // where the text left after the cut is read on from
        return cut_at;
    }

private:
    qsizetype from_ = 0;
    bool in_quotes_ = false;
};

// A piece of the file as UTF-8, or as its bytes when it is read as Latin-1.
// The first piece's byte-order mark decides how every piece is decoded, and
// is dropped. False when a UTF-16 or UTF-32 file turns out not to be text.
bool decode(QByteArray& piece, bool first, bool latin1, std::optional<QStringDecoder>& wide)
{
    if (first) {
        const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(piece);
        if (marked && *marked != QStringConverter::Utf8)
            wide.emplace(*marked);  // drops its byte-order mark
        else if (marked && !latin1)
            piece.remove(0, 3);
    }
    if (wide) {
        const QString decoded = (*wide)(piece);
        if (wide->hasError())
            return false;  // not text: no export
        piece = decoded.toUtf8();
    }
    // A second mark is dropped too (a file saved with one twice).
    if (first && !latin1 && piece.startsWith("\xEF\xBB\xBF"))
        piece.remove(0, 3);
    return true;
}

Parsed read_once(QIODevice& in, const Progress& progress, std::optional<DateOrder> given,
                 bool latin1, bool* read_again)
{
    const qint64 total = in.size();
    qint64 done = 0;
    ExportReader reader(latin1);
    RecordCutter cutter;
    QByteArray pending;  // the text from the start of a record
    std::optional<QStringDecoder> wide;  // a UTF-16 or UTF-32 file, decoded as it is read
    bool first = true;
    for (;;) {
        if (progress && !progress(qsizetype(std::min(done, total)), qsizetype(total)))
            return {std::nullopt, true};
        QByteArray piece = in.read(PIECE);
        if (piece.isEmpty() && !in.atEnd()) {
            const auto* file = qobject_cast<const QFile*>(&in);
            const QString shown = file ? QDir::toNativeSeparators(file->fileName()) : QStringLiteral("the export");
            throw storage::StorageError(QStringLiteral("Could not read “%1”: %2").arg(shown, in.errorString()));
        }
        done += piece.size();
        const bool last = piece.isEmpty();
        if (!decode(piece, first, latin1, wide))
            return {};
        first = false;
        pending += piece;
        const qsizetype cut = last ? pending.size() : cutter.cut(pending, false);
        if (cut > 0) {
            if (!reader.take(QByteArrayView(pending).first(cut)))
                return {};
            if (reader.read_again()) {
                *read_again = true;
                return {};
            }
            pending.remove(0, cut);
        }
        if (last)
            break;
    }
    if (progress && !progress(qsizetype(total), qsizetype(total)))
        return {std::nullopt, true};
    return reader.finish(given);
}

} // namespace

Parsed parse_export(QIODevice& in, const Progress& progress, std::optional<DateOrder> order)
{
    // A file read a second time (as Latin-1) never shows its progress going back.
    qsizetype shown = 0;
    const Progress onward = !progress ? Progress() : Progress([&](qsizetype done, qsizetype total) {
        shown = std::max(shown, done);
        return progress(shown, total);
    });
    bool again = false;
    Parsed parsed = read_once(in, onward, order, false, &again);
    if (again && in.seek(0))
        parsed = read_once(in, onward, order, true, &again);
    return parsed;
}

Parsed parse_export(const QString& text, const Progress& progress, std::optional<DateOrder> order)
{
    QByteArray utf8 = text.toUtf8();
    QBuffer buffer(&utf8);
    buffer.open(QIODevice::ReadOnly);
    return parse_export(buffer, progress, order);
}

Parsed parse_export_file(const QString& path, const Progress& progress, std::optional<DateOrder> order)
{
    QFile file(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!file.open(QIODevice::ReadOnly))
        throw storage::StorageError(QStringLiteral("Could not read “%1”: %2").arg(shown, file.errorString()));
    if (file.size() > MAX_BYTES)
        throw storage::StorageError(
            QStringLiteral("Could not read “%1”: the file is far too large for a sensor export").arg(shown));
    return parse_export(file, progress, order);
}

Reading reading_of(const Entry& e)
{
    const QString value = e.beyond < 0   ? QStringLiteral("LO")
                          : e.beyond > 0 ? QStringLiteral("HI")
                                         : QStringLiteral("%1.%2").arg(e.tenths / 10).arg(e.tenths % 10);
    return {QDate::fromJulianDay(e.day), clock_text(e.minutes), value, e.mgdl ? MGDL : MMOL};
}

QList<Reading> readings(const Export& data)
{
    QList<Reading> out;
    out.reserve(qsizetype(data.entries.size()));
    for (const Entry& e : data.entries)
        out << reading_of(e);
    return out;
}

QList<storage::Record> curve_rows(const Export& data, const QSet<QDate>& days)
{
    QList<storage::Record> rows;
    for (const Entry& e : data.entries) {
        const QDate date = QDate::fromJulianDay(e.day);
        if (!days.contains(date))
            continue;
        const Reading r = reading_of(e);
        const QString day = dates::iso(r.date);
        rows << storage::Record(storage::READING_FIELDS,
                                {day, r.time, r.value, r.unit, QStringLiteral("Curve"),
                                 QStringLiteral("sensor"), day});
    }
    return rows;
}

} // namespace sensor
