// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sensor_import.h"

#include "core/dates.h"
#include "core/numbers.h"
#include "core/storage/csv_scan.h"
#include "core/utf8.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <deque>
#include <tuple>

namespace sensor {

namespace {

const QString MMOL = QStringLiteral("mmol/L");
const QString MGDL = QStringLiteral("mg/dL");

// Years of readings every 15 minutes fit many times over; anything bigger is not an export.
constexpr qint64 MAX_BYTES = 128LL * 1024 * 1024;

// Bytes read at a time, and between two calls of the progress callback.
constexpr qsizetype PIECE = 64 * 1024;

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

// The blanks QString::trimmed() and a regular expression's \s take off plain ASCII.
bool blank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_ascii(QByteArrayView v)
{
    return std::all_of(v.begin(), v.end(), [](char c) { return uchar(c) < 0x80; });
}

QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && blank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && blank(v.back()))
        v.chop(1);
    return v;
}

bool same_letters(QByteArrayView v, const char* upper)
{
    const qsizetype n = qsizetype(std::strlen(upper));
    if (v.size() != n)
        return false;
    for (qsizetype i = 0; i < n; ++i)
        if (std::toupper(uchar(v[i])) != uchar(upper[i]))
            return false;
    return true;
}

// A glucose value's cell, trimmed; absent when it is not a number above zero.
std::optional<double> read_value(QByteArrayView cell)
{
    // A portal set to a decimal comma writes "5,6" (quoted in the file).
    QByteArray dotted;
    if (cell.count(',') == 1 && !cell.contains('.')) {
        dotted = cell.toByteArray();
        dotted.replace(',', '.');
        cell = dotted;
    }
    const std::optional<double> v = num::parse_utf8(cell);
    if (!v || *v <= 0)
        return std::nullopt;
    return v;
}

// A timestamp as written: "12/05/2019 04:25 PM" is 12, 05, 2019, 4, 25, PM.
// It reads as `\s*(\d{1,4})[-/.](\d{1,2})[-/.](\d{1,4})(\s+|T)(\d{1,2}):(\d{2})
// (:\d{2})?\s*([AaPp]\.?[Mm]\.?)?\s*` and nothing else: 05-12-2019 16:25,
// 2019-12-05 16:25:00, 2019-12-05T16:25.
struct Stamp {
    quint16 a = 0, c = 0;
    quint8 b = 0, hour = 0, minute = 0;
    bool a_is_year = false;  // four digits
    bool c_is_year = false;
    char meridiem = 0;  // 'a', 'p' or none
};

std::optional<Stamp> read_stamp(QByteArrayView text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    const auto skip_blanks = [&] {
        while (p < end && blank(*p))
            ++p;
    };
    // A run of digits, as long as the form allows; a longer one fails.
    const auto number = [&](int least, int most, int* digits = nullptr) -> std::optional<int> {
        int value = 0, n = 0;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            if (++n > most)
                return std::nullopt;
            value = value * 10 + (*p - '0');
        }
        if (n < least)
            return std::nullopt;
        if (digits)
            *digits = n;
        return value;
    };
    const auto separator = [&] {
        if (p < end && (*p == '-' || *p == '/' || *p == '.')) {
            ++p;
            return true;
        }
        return false;
    };
    Stamp s;
    int a_digits = 0, c_digits = 0;
    skip_blanks();
    const auto a = number(1, 4, &a_digits);
    if (!a || !separator())
        return std::nullopt;
    const auto b = number(1, 2);
    if (!b || !separator())
        return std::nullopt;
    const auto c = number(1, 4, &c_digits);
    if (!c || p == end)
        return std::nullopt;
    if (*p == 'T')
        ++p;
    else if (blank(*p))
        skip_blanks();
    else
        return std::nullopt;
    const auto hour = number(1, 2);
    if (!hour || p == end || *p++ != ':')
        return std::nullopt;
    const auto minute = number(2, 2);
    if (!minute)
        return std::nullopt;
    if (p < end && *p == ':') {
        ++p;
        if (!number(2, 2))
            return std::nullopt;
    }
    skip_blanks();
    if (p < end && (*p == 'A' || *p == 'a' || *p == 'P' || *p == 'p')) {
        s.meridiem = char(std::tolower(uchar(*p++)));
        if (p < end && *p == '.')
            ++p;
        if (p == end || (*p != 'M' && *p != 'm'))
            return std::nullopt;
        ++p;
        if (p < end && *p == '.')
            ++p;
        skip_blanks();
    }
    if (p != end)
        return std::nullopt;
    s.a = quint16(*a);
    s.b = quint8(*b);
    s.c = quint16(*c);
    s.hour = quint8(*hour);
    s.minute = quint8(*minute);
    s.a_is_year = a_digits == 4;
    s.c_is_year = c_digits == 4;
    return s;
}

// A timestamp's date and minutes of the day in `order`; absent when it
// doesn't read that way.
std::optional<QPair<QDate, int>> when_of(const Stamp& s, DateOrder order)
{
    int year = 0, month = 0, day = 0;
    if (s.a_is_year) {  // year first: always year-month-day
        year = s.a;
        month = s.b;
        day = s.c;
    } else if (s.c_is_year) {
        year = s.c;
        month = order == DateOrder::MonthFirst ? s.a : s.b;
        day = order == DateOrder::MonthFirst ? s.b : s.a;
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    int hour = s.hour;
    if (s.meridiem) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (s.meridiem == 'p' ? 12 : 0);
    }
    if (hour > 23 || s.minute > 59)
        return std::nullopt;
    return QPair<QDate, int>{date, hour * 60 + s.minute};
}

QString clock_text(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10,
                                                                                   QLatin1Char('0'));
}

// The order the file's timestamps are written in, as they are read: AM/PM
// or a first number above 12 tells at once; else a second number above 12
// anywhere tells month first, and day first wins when nothing tells.
class OrderVote {
public:
    void see(const Stamp& s)
    {
        if (told_ || s.a_is_year)
            return;  // year first says nothing about the other forms
        if (s.meridiem) {
            decide(DateOrder::MonthFirst);  // AM/PM: the US form
        } else if (s.a > 12) {
            decide(DateOrder::DayFirst);
        } else if (s.b > 12) {
            second_over_12_ = true;
        }
    }
    DateOrder order(bool* told) const
    {
        *told = told_ || second_over_12_;
        if (told_)
            return order_;
        return second_over_12_ ? DateOrder::MonthFirst : DateOrder::DayFirst;
    }

private:
    void decide(DateOrder order)
    {
        told_ = true;
        order_ = order;
    }
    bool told_ = false;
    bool second_over_12_ = false;
    DateOrder order_ = DateOrder::DayFirst;
};

// A value some meter can give, rounded as it is stored (so 1.05 mmol/L,
// stored as 1.0, is not).
bool possible(qint32 tenths, bool mgdl)
{
    const double v = tenths / 10.0;
    return mgdl ? v >= LOWEST_MGDL && v <= HIGHEST_MGDL : v >= LOWEST_MMOL && v <= HIGHEST_MMOL;
}

// A value rounded to one decimal as it is stored, in tenths.
qint32 tenths_of(double value)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1);
    qint32 tenths = 0;
    for (const char* p = buf; p < res.ptr; ++p)
        if (*p >= '0' && *p <= '9')
            tenths = tenths * 10 + (*p - '0');
    return tenths;
}

// Where UTF-8 is broken in `bytes`: an overlong form, a surrogate, beyond
// U+10FFFF, or a sequence cut short.
bool valid_utf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* const end = p + bytes.size();
    while (p < end) {
        if (end - p >= 8) {  // plain ASCII, eight bytes at a time
            quint64 word;
            std::memcpy(&word, p, 8);
            if (!(word & 0x8080808080808080ULL)) {
                p += 8;
                continue;
            }
        }
        const uchar c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        uint least = 0, code = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1, least = 0x80, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, least = 0x800, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, least = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = code << 6 | (p[i] & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
}

// What one reading of an export gathers: the usable rows as compact
// numbers, what was left out, and the header's columns.
class ExportReader {
public:
    explicit ExportReader(bool latin1) : latin1_(latin1) {}

    // Hands every record of `text`, which ends where a record ends, to the
    // reader. False when the text is no export (no header near the top).
    bool take(QByteArrayView text)
    {
        if (!latin1_ && !valid_utf8(text))
            latin1_ = true;  // the file is not UTF-8: what is decoded from here on is Latin-1
        storage::detail::scan_csv(text.data(), text.data() + text.size(), kept_,
                                  [&](std::span<const QByteArrayView> record) { row(record); });
        kept_.clear();
        return !gave_up_;
    }

    // Whether a text was decoded as UTF-8 before the file turned out not to
    // be: it must then be read again as Latin-1.
    bool read_again() const { return latin1_ && decoded_utf8_; }

    Parsed finish(std::optional<DateOrder> given) const;

private:
    struct Raw {
        Stamp stamp;
        bool mgdl;
        qint32 tenths;
        qint8 beyond;
    };

    QString text(QByteArrayView bytes)
    {
        if (!latin1_ && !is_ascii(bytes))
            decoded_utf8_ = true;
        return latin1_ ? QString::fromLatin1(bytes) : utf8_field_text(bytes);
    }

    // A cell's plain ASCII text, trimmed. One with other characters is
    // trimmed as decoded text, and what is left can only match where it
    // is plain ASCII again.
    QByteArrayView cell(QByteArrayView bytes, QByteArray& scratch)
    {
        if (is_ascii(bytes))
            return trimmed(bytes);
        scratch = text(bytes).trimmed().toUtf8();
        return scratch;
    }

    void row(std::span<const QByteArrayView> fields)
    {
        if (gave_up_)
            return;
        if (header_.isEmpty()) {
            QStringList names;
            for (const QByteArrayView f : fields)
                names << text(f);
            if (column(names, QStringLiteral("Device Timestamp")) < 0
                || column(names, QStringLiteral("Record Type")) < 0) {
                if (++before_header_ > MAX_LINES_BEFORE_HEADER)
                    gave_up_ = true;  // an export names its columns near the top
                return;
            }
            header_ = names;
            stamp_col_ = column(header_, QStringLiteral("Device Timestamp"));
            type_col_ = column(header_, QStringLiteral("Record Type"));
            historic_ = value_column(header_, QStringLiteral("Historic Glucose"));
            scan_ = value_column(header_, QStringLiteral("Scan Glucose"));
            return;
        }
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

    bool latin1_;
    bool decoded_utf8_ = false;
    bool gave_up_ = false;
    std::deque<QByteArray> kept_;
    QByteArray type_scratch_, value_scratch_;
    QStringList header_;
    qsizetype stamp_col_ = -1, type_col_ = -1, before_header_ = 0;
    ValueColumn historic_, scan_, none_;
    int impossible_ = 0, insulin_ = 0;
    bool any_usable_ = false;
    QString first_stamp_;
    OrderVote vote_;
    std::vector<Raw> raw_;
};

Parsed ExportReader::finish(std::optional<DateOrder> given) const
{
    if (header_.isEmpty())
        return {};
    Export data;
    data.impossible = impossible_;
    data.insulin = insulin_;
    bool told = true;
    data.order = given ? *given : vote_.order(&told);
    if (!given && !told) {
        // Nothing tells the order: days far apart as read (day first) that
        // are close the other way mean the owner must say.
        const auto span = [&](DateOrder order) -> qint64 {
            QDate first, last;
            for (const Raw& r : raw_) {
                if (const auto when = when_of(r.stamp, order)) {
                    if (!first.isValid() || when->first < first)
                        first = when->first;
                    if (!last.isValid() || when->first > last)
                        last = when->first;
                }
            }
            return first.isValid() ? first.daysTo(last) : 0;
        };
        const qint64 as_read = span(data.order);
        const qint64 other = span(data.order == DateOrder::DayFirst ? DateOrder::MonthFirst
                                                                    : DateOrder::DayFirst);
        if (as_read > 2 * other + 7)
            data.unsure_stamp = first_stamp_;
    }

    // Within a day the file's own order is kept: it is the order the
    // readings were taken, which the clock doesn't show on the night it goes
    // back. The clock going back an hour at night starts a second pass of
    // the same times, whose readings repeat none of the first pass's.
    struct Kept {
        Entry entry;
        qint32 pass;
        qint32 index;  // in the file
    };
    std::vector<Kept> kept;
    kept.reserve(raw_.size());
    qint32 pass = 0;
    QDate last_date;
    int last_minutes = -1;
    for (const Raw& r : raw_) {
        const auto when = when_of(r.stamp, data.order);
        if (!when)
            continue;
        const int minutes = when->second;
        if (when->first == last_date && last_minutes >= 60 && last_minutes < 180
            && minutes < last_minutes && last_minutes - minutes >= 30 && last_minutes - minutes <= 60)
            ++pass;
        last_date = when->first;
        last_minutes = minutes;
        kept.push_back({Entry{qint32(when->first.toJulianDay()), qint16(minutes), r.mgdl, r.tenths, r.beyond},
                        pass, qint32(kept.size())});
    }
    if (kept.empty() && impossible_ + insulin_ == 0)
        return {};
    std::sort(kept.begin(), kept.end(), [](const Kept& x, const Kept& y) {
        return std::tie(x.entry.day, x.pass, x.entry.minutes, x.index)
               < std::tie(y.entry.day, y.pass, y.entry.minutes, y.index);
    });
    data.entries.reserve(kept.size());
    // A reading repeated (a scan beside the automatic reading of that minute,
    // or the same row again) is kept the first time it is listed.
    for (size_t i = 0, run = 0; i < kept.size(); ++i) {
        const Kept& k = kept[i];
        if (i == 0 || k.entry.day != kept[i - 1].entry.day || k.pass != kept[i - 1].pass
            || k.entry.minutes != kept[i - 1].entry.minutes)
            run = i;
        const bool repeated = std::any_of(kept.begin() + qsizetype(run), kept.begin() + qsizetype(i),
                                          [&](const Kept& e) {
                                              return e.entry.tenths == k.entry.tenths
                                                     && e.entry.beyond == k.entry.beyond
                                                     && e.entry.mgdl == k.entry.mgdl;
                                          });
        if (!repeated)
            data.entries.push_back(k.entry);
    }
    // A day's first and last times are its earliest and latest: the file's
    // order puts the repeated hour of the clocks going back after 02:00.
    int earliest = 0, latest = 0;
    for (const Entry& e : data.entries) {
        const QDate date = QDate::fromJulianDay(e.day);
        if (data.days.isEmpty() || data.days.last().date != date) {
            data.days.append({date, 0, QString(), QString()});
            earliest = latest = e.minutes;
        }
        earliest = std::min<int>(earliest, e.minutes);
        latest = std::max<int>(latest, e.minutes);
        Day& day = data.days.last();
        ++day.readings;
        day.first = clock_text(earliest);
        day.last = clock_text(latest);
        if (e.beyond < 0)
            ++data.below_range;
        else if (e.beyond > 0)
            ++data.above_range;
    }
    return {data, false};
}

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
        if (first) {
            first = false;
            const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(piece);
            if (marked && *marked != QStringConverter::Utf8)
                wide.emplace(*marked);  // drops its byte-order mark
            else if (marked && !latin1)
                piece.remove(0, 3);
            if (wide) {
                const QString decoded = (*wide)(piece);
                if (wide->hasError())
                    return {};  // not text: no export
                piece = decoded.toUtf8();
            }
            // A second mark is dropped too (a file saved with one twice).
            if (!latin1 && piece.startsWith("\xEF\xBB\xBF"))
                piece.remove(0, 3);
        } else if (wide) {
            const QString decoded = (*wide)(piece);
            if (wide->hasError())
                return {};
            piece = decoded.toUtf8();
        }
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

std::optional<QPair<QDate, QString>> read_timestamp(const QString& text, DateOrder order)
{
    const QByteArray bytes = text.toUtf8();
    const std::optional<Stamp> s = is_ascii(bytes) ? read_stamp(bytes) : std::nullopt;
    const auto when = s ? when_of(*s, order) : std::nullopt;
    if (!when)
        return std::nullopt;
    return QPair<QDate, QString>{when->first, clock_text(when->second)};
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
    const QString where = data.below_range > 0 && data.above_range > 0
                              ? QStringLiteral("the foot (LO) or top (HI)")
                          : data.below_range > 0 ? QStringLiteral("the foot")
                                                 : QStringLiteral("the top");
    return parts.join(QLatin1Char(' '))
           + QStringLiteral(" %1 marked at %2 of its curve.")
                 .arg(data.below_range + data.above_range == 1 ? QStringLiteral("It is")
                                                                : QStringLiteral("Each is"),
                      where);
}

QString left_out_note(const Export& data)
{
    QStringList parts;
    if (data.insulin > 0)
        parts << QStringLiteral("%1 of insulin in the file %2 left out: injections are kept in "
                                "Quillaby's own injection log, on Home.")
                     .arg(num::counted(data.insulin, QStringLiteral("row")),
                          data.insulin == 1 ? QStringLiteral("was") : QStringLiteral("were"));
    if (const int n = data.impossible; n > 0)
        parts << (n == 1 ? QStringLiteral("1 value in the file was left out: no glucose meter gives it")
                         : QStringLiteral("%1 values in the file were left out: no glucose meter gives "
                                          "them").arg(num::whole(n)))
                     + QStringLiteral(" (below 1.1 or above 35 mmol/L), so the file may be damaged or "
                                      "edited.");
    return parts.join(QLatin1Char(' '));
}

std::optional<QDate> first_record_date()
{
    std::optional<QDate> first;
    const auto take = [&](const QString& text) {
        if (const std::optional<QDate> d = dates::parse_iso(text.trimmed()); d && (!first || *d < *first))
            first = d;
    };
    for (const auto& [date, kg] : storage::load_weights())
        take(date);
    for (const QList<storage::Record>& rows :
         {storage::load_observations(), storage::load_injections(), storage::load_readings()})
        for (const storage::Record& r : rows)
            take(r.value(QStringLiteral("date")));
    return first;
}

QString dates_question(const Export& data, const std::optional<QDate>& first_record, const QDate& today,
                       const QString& dog)
{
    if (data.days.isEmpty())
        return {};
    const QDate first = data.days.first().date, last = data.days.last().date;
    const QString span = first == last ? QStringLiteral("are all from %1").arg(dates::format(first, QStringLiteral("d MMM yyyy")))
                                       : QStringLiteral("run from %1 to %2")
                                             .arg(dates::format(first, QStringLiteral("d MMM yyyy")),
                                                  dates::format(last, QStringLiteral("d MMM yyyy")));
    if (last > today)
        return QStringLiteral("The readings in this file %1, which is after today. The computer's "
                              "clock, or the sensor's, may be wrong.\n\nImport them anyway?")
            .arg(span);
    if (first_record && first < first_record->addYears(-1))
        return QStringLiteral("The readings in this file %1, long before %2 other records (the "
                              "first is from %3). It may be an old export, or another dog's.\n\n"
                              "Import them anyway?")
            .arg(span, dog.trimmed().isEmpty() ? QStringLiteral("your dog's") : dog.trimmed() + QStringLiteral("'s"),
                 dates::format(*first_record, QStringLiteral("d MMM yyyy")));
    return {};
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
