#include "core/storage.h"

#include "core/storage/csv_scan.h"
#include "core/storage/detail.h"

#include "core/dates.h"
#include "core/file_set.h"
#include "core/numbers.h"
#include "core/utf8.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <deque>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace storage {

using namespace detail;

// ---- Folders ----------------------------------------------------------------------

namespace {
QString& test_app_dir()
{
    static QString dir;
    return dir;
}

[[noreturn]] void fail(const QString& what, const QString& path, const QString& reason)
{
    throw StorageError(QStringLiteral("%1 “%2”: %3").arg(what, QDir::toNativeSeparators(path), reason));
}
} // namespace

void set_app_dir_for_tests(const QString& dir)
{
    test_app_dir() = dir;
}

QString app_dir()
{
    if (!test_app_dir().isEmpty())
        return test_app_dir();
    return QCoreApplication::applicationDirPath();
}

bool _system_folder(const QString& dir)
{
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    const QString path = QDir::cleanPath(canonical.isEmpty() ? QDir(dir).absolutePath() : canonical);
    return path == QStringLiteral("/usr") || path.startsWith(QStringLiteral("/usr/"))
        || path == QStringLiteral("/bin") || path == QStringLiteral("/sbin");
}

QString _pick_data_dir(const QString& exe_dir, const QString& per_user)
{
    const QString beside = QDir(exe_dir).filePath(QStringLiteral("data"));
    if (QFileInfo(beside).isDir())
        return beside;
    if (!_system_folder(exe_dir) && QDir().mkpath(beside))
        return beside;
    // With no per-user folder to turn to, saves fail naming the folder beside
    // the program, rather than writing somewhere unexpected.
    if (per_user.isEmpty())
        return beside;
    QDir().mkpath(per_user);
    return per_user;
}

QString per_user_data_dir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString data_dir()
{
    if (!test_app_dir().isEmpty()) {
        const QString dir = QDir(test_app_dir()).filePath(QStringLiteral("data"));
        QDir().mkpath(dir);
        return dir;
    }
    return _pick_data_dir(app_dir(), per_user_data_dir());
}

QString data_path(const QString& filename)
{
    return QDir(data_dir()).filePath(filename);
}

// ---- Files ----------------------------------------------------------------------------

namespace {
// A file's bytes, checked to be UTF-8 text, without a byte-order mark at the
// start; nothing when the file doesn't exist.
std::optional<QByteArray> read_utf8(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Could not read"), path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("Could not read"), path, file.errorString());
    if (!QByteArrayView(bytes).isValidUtf8())
        fail(QStringLiteral("Could not read"), path,
             QStringLiteral("the file is not plain UTF-8 text"));
    // A spreadsheet saving "CSV UTF-8" puts a byte-order mark first; it is not
    // part of the first field.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return bytes;
}
} // namespace

std::optional<QString> _read_text(const QString& path)
{
    const std::optional<QByteArray> bytes = read_utf8(path);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

void _atomic_write_bytes(const QString& path, const QByteArray& bytes)
{
    TempFile file(_write_target(path));
    file.write(bytes);
    file.finish();
    file.commit();
}

void _atomic_write(const QString& path, const std::function<void(QString&)>& write_fn)
{
    QString text;
    write_fn(text);  // nothing is on disk yet if this throws
    _atomic_write_bytes(path, text.toUtf8());
}

namespace {

// Refuses to replace a file that exists but cannot be read: whatever it holds
// stays as it is for the owner to rescue.
void ensure_readable(const QString& path)
{
    (void)_read_text(path);
}

QList<QStringList> read_records(const QString& path)
{
    const auto text = _read_text(path);
    if (!text)
        return {};
    return csv_parse(*text);
}

void write_records(const QString& path, const QList<QStringList>& records)
{
    _atomic_write(path, [&](QString& out) {
        for (const auto& r : records)
            append_record(out, r);
    });
}

QList<Record> rows_of(const QList<QStringList>& records)
{
    QList<Record> rows;
    rows.reserve(records.size());
    qsizetype i = 0;
    while (i < records.size() && records.at(i).isEmpty())
        ++i;  // blank lines before the header
    if (i >= records.size())
        return rows;
    const QStringList header = records.at(i++);
    for (; i < records.size(); ++i) {
        const QStringList& rec = records.at(i);
        if (rec.isEmpty())
            continue;
        rows << Record(header, rec);  // fields beyond the header are left behind
    }
    return rows;
}

void append_rows(QString& out, const QStringList& fields, const QList<Record>& rows)
{
    {
        out.reserve(64 + rows.size() * 16 * fields.size());
        append_record(out, fields);
        const QString* same_layout = nullptr;  // names of rows already known to match
        for (const Record& row : rows) {
            // Rows read from a file of this layout are written as they were read.
            if (row.size() == fields.size()
                && (row.names().constData() == same_layout || row.has_layout(fields))) {
                same_layout = row.names().constData();
                for (qsizetype i = 0; i < row.size(); ++i) {
                    if (i)
                        out += QLatin1Char(',');
                    append_field(out, row.at(i));
                }
                out += QLatin1String("\r\n");
                continue;
            }
            for (qsizetype i = 0; i < fields.size(); ++i) {
                if (i)
                    out += QLatin1Char(',');
                if (const std::optional<QString> v = row.find(fields.at(i)))
                    append_field(out, *v);
            }
            out += QLatin1String("\r\n");
        }
    }
}

void rewrite_path(const QString& path, const QStringList& fields, const QList<Record>& rows)
{
    _atomic_write(path, [&](QString& out) { append_rows(out, fields, rows); });
}

} // namespace

// ---- Rewrites that would lose rows are refused -------------------------------------

QString _row_file_refusal(const QList<QStringList>& records, const QStringList& fields)
{
    qsizetype i = 0;
    while (i < records.size() && records.at(i).isEmpty())
        ++i;
    if (i >= records.size())
        return QString();  // nothing stored yet
    const QStringList& header = records.at(i);
    QStringList missing;
    for (const QString& f : fields)
        if (!header.contains(f))
            missing << f;
    if (!missing.isEmpty())
        return QStringLiteral("its first line doesn't name the column%1 %2 (it may have been "
                              "saved by another program, with semicolons or in another layout), "
                              "so its rows can't be read safely")
            .arg(missing.size() > 1 ? QStringLiteral("s") : QString(),
                 QStringLiteral("“") + missing.join(QStringLiteral("”, “")) + QStringLiteral("”"));
    for (qsizetype row = i + 1; row < records.size(); ++row) {
        if (records.at(row).size() > header.size())
            return QStringLiteral("row %1 holds more values than its first line names (a "
                                  "decimal comma, or a comma in an unquoted text?), so it can't "
                                  "be read safely")
                .arg(row + 1);
    }
    return QString();
}

QString _key_value_refusal(const QList<QStringList>& records, bool two_fields_only)
{
    for (qsizetype row = 0; row < records.size(); ++row) {
        const qsizetype n = records.at(row).size();
        if (n == 1 || (two_fields_only && n > 2))
            return QStringLiteral("row %1 isn't a name and a value separated by a comma (it may "
                                  "have been saved by another program), so it can't be read "
                                  "safely")
                .arg(row + 1);
    }
    return QString();
}

namespace {

[[noreturn]] void refuse(const QString& path, const QString& reason)
{
    fail(QStringLiteral("Could not save"), path,
         reason + QStringLiteral(". The file was left as it is."));
}

// The rows of a row file that is about to be rewritten, with the columns to
// write: the file's own, then any others its first line names, so that a
// column the owner added in a spreadsheet is kept.
struct RowsToRewrite {
    QStringList fields;
    QList<Record> rows;
};
RowsToRewrite rows_for_rewrite(const QString& filename, const QStringList& fields)
{
    const QString path = data_path(filename);
    const QList<QStringList> records = read_records(path);
    const QString reason = _row_file_refusal(records, fields);
    if (!reason.isEmpty())
        refuse(path, reason);
    RowsToRewrite out{fields, rows_of(records)};
    if (!out.rows.isEmpty())
        for (const QString& name : out.rows.first().names())
            if (!out.fields.contains(name))
                out.fields << name;
    return out;
}

// The records of a key-value file that is about to be rewritten.
QList<QStringList> key_values_for_rewrite(const QString& path, bool two_fields_only)
{
    const QList<QStringList> records = read_records(path);
    const QString reason = _key_value_refusal(records, two_fields_only);
    if (!reason.isEmpty())
        refuse(path, reason);
    return records;
}

} // namespace

// ---- Reading row files -----------------------------------------------------------

namespace {

// The fields of the one record that a CSV text begins with, as scan_csv cuts
// it: views into the text, or into texts it keeps.
class OneRecord {
public:
    std::span<const QByteArrayView> read(const char* start, const char* end)
    {
        fields_.clear();
        kept_.clear();
        bool first = true;
        scan_csv(start, end, kept_, [&](std::span<const QByteArrayView> fields) {
            if (first)
                fields_.assign(fields.begin(), fields.end());
            first = false;
        });
        return fields_;
    }

private:
    std::vector<QByteArrayView> fields_;
    std::deque<QByteArray> kept_;
};

// The first field of a record that begins at `start` without a quote.
QByteArrayView plain_first_field(const char* start, const char* end)
{
    const char* f = start;
    while (f < end && *f != ',' && *f != '\r' && *f != '\n')
        ++f;
    return QByteArrayView(start, f - start);
}

// A field's place in the rows of a header: every column of that name, the
// last first: of equal names the last one a row
// reaches counts, as in Record.
struct Column {
    QList<qsizetype> at;
    Column(const QStringList& header, const QString& name)
    {
        for (qsizetype c = header.size() - 1; c >= 0; --c)
            if (header.at(c) == name)
                at << c;
    }
    template <typename View>
    std::optional<View> in(std::span<const View> fields) const
    {
        for (qsizetype c : at)
            if (size_t(c) < fields.size())
                return fields[size_t(c)];
        return std::nullopt;
    }
};

// Makes records of rows whose values it copies side by side into blocks of
// text, each shared by the records of its rows: reading many rows then costs
// a few allocations rather than several a row, and a record kept alone keeps
// no more than one block of its neighbours' text. Records reach `out` in the
// order their rows are added, at the latest when the packer is finished.
class Packer {
public:
    Packer(const QStringList& header, QList<Record>& out) : header_(header), out_(out) {}
    Packer(const Packer&) = delete;
    Packer& operator=(const Packer&) = delete;
    ~Packer() { finish(); }

    // Adds a row of UTF-8 fields, at most as many as the header names.
    void add(std::span<const QByteArrayView> fields)
    {
        qsizetype length = 0;
        for (const QByteArrayView f : fields)
            length += f.size();  // at least the characters it decodes to
        if (!block_.isEmpty() && block_.size() + length > BLOCK)
            finish();
        if (block_.capacity() == 0)
            block_.reserve(std::max(length, BLOCK));
        starts_.push_back(bounds_.size());
        qsizetype at = block_.size();
        bounds_.push_back(quint32(at));
        block_.resize(at + length);  // UTF-8 never takes fewer bytes than UTF-16 units
        char16_t* const out = reinterpret_cast<char16_t*>(block_.data());
        for (const QByteArrayView f : fields) {
            const char* const end = f.data() + f.size();
            const char* b = f.data();
            while (b < end && uchar(*b) < 0x80)
                out[at++] = char16_t(uchar(*b++));
            if (b < end) {  // the rest of a field with other characters
                const QString rest = utf8_field_text(QByteArrayView(b, end - b));
                std::copy(rest.utf16(), rest.utf16() + rest.size(), out + at);
                at += rest.size();
            }
            bounds_.push_back(quint32(at));
        }
        block_.truncate(at);
    }

    // Hands `out` the records of every row added so far.
    void finish()
    {
        if (starts_.empty())
            return;
        if (block_.capacity() > 2 * block_.size())
            block_.squeeze();
        const std::span<const quint32> all(bounds_);
        for (size_t r = 0; r < starts_.size(); ++r) {
            const size_t end = r + 1 < starts_.size() ? starts_[r + 1] : bounds_.size();
            out_.emplaceBack(header_, block_, all.subspan(starts_[r], end - starts_[r]));
        }
        starts_.clear();
        bounds_.clear();
        block_ = QString();
    }

private:
    static constexpr qsizetype BLOCK = 16 * 1024;  // characters: 32 KiB
    QStringList header_;
    QList<Record>& out_;
    QString block_;
    std::vector<quint32> bounds_;
    std::vector<size_t> starts_;
};

// A row file's UTF-8 text, read once. scan() hands on_row every row (the
// records after the header, blank lines left out) with the header, each row's
// fields, at most as many as the header names, as views that stay valid for
// as long as the RowText lives; no row is kept.
class RowText {
public:
    explicit RowText(const QString& filename)
        : text_(read_utf8(data_path(filename)).value_or(QByteArray()))
    {
    }
    RowText(const RowText&) = delete;
    RowText& operator=(const RowText&) = delete;

    QByteArrayView text() const { return text_; }

    template <typename OnRow> void scan(OnRow on_row)
    {
        QStringList header;
        bool have_header = false;
        scan_csv(text_.constData(), text_.constData() + text_.size(), kept_,
                 [&](std::span<const QByteArrayView> fields) {
                     if (fields.empty())
                         return;
                     if (!have_header) {
                         for (const QByteArrayView f : fields)
                             header << QString::fromUtf8(f);
                         have_header = true;
                         return;
                     }
                     on_row(header, fields.first(std::min(fields.size(), size_t(header.size()))));
                 });
    }

private:
    QByteArray text_;
    std::deque<QByteArray> kept_;  // a deque never moves what it holds
};

std::string_view text_of(const std::optional<QByteArrayView>& field)
{
    return field ? std::string_view(field->data(), size_t(field->size())) : std::string_view();
}

// The `count` newest of the rows offered, kept while the rows are offered in
// stored order: newest first by date and then time, rows of the same moment
// in stored order. The fields offered must stay valid until pack().
class NewestRows {
public:
    explicit NewestRows(qsizetype count) : count_(size_t(std::max<qsizetype>(count, 0))) {}

    void offer(std::string_view date, std::string_view time, std::span<const QByteArrayView> fields)
    {
        if (count_ == 0)
            return;
        const Moment at{date, time, next_++};
        size_t slot = rows_.size();
        if (kept_.size() < count_) {
            rows_.emplace_back();
        } else if (newer(at, kept_.back().at)) {
            slot = kept_.back().slot;  // the oldest kept makes room
            kept_.pop_back();
        } else {
            return;  // most rows of a file in time order, read from its end
        }
        rows_[slot].assign(fields.begin(), fields.end());
        // Rows are mostly added in time order: the newest so far is usually
        // newer than every row kept.
        auto place = kept_.begin();
        if (!kept_.empty() && !newer(at, kept_.front().at))
            place = std::partition_point(kept_.begin(), kept_.end(),
                                         [&](const Kept& k) { return !newer(at, k.at); });
        kept_.insert(place, {at, slot});
    }

    // Makes records of the rows kept into `out`, newest first.
    void pack(const QStringList& header, QList<Record>& out) const
    {
        Packer packer(header, out);
        for (const Kept& k : kept_)
            packer.add(rows_[k.slot]);
    }

private:
    struct Moment {
        std::string_view date, time;  // UTF-8 sorts as the characters it stands for
        qsizetype row;
    };
    struct Kept {
        Moment at;
        size_t slot;  // its fields in rows_
    };
    static bool newer(const Moment& a, const Moment& b)
    {
        if (const int d = a.date.compare(b.date))
            return d > 0;
        if (const int t = a.time.compare(b.time))
            return t > 0;
        return a.row < b.row;
    }

    size_t count_;
    qsizetype next_ = 0;
    std::vector<Kept> kept_;  // newest first
    std::vector<std::vector<QByteArrayView>> rows_;
};

// Hands on_row every row of a row file (the records after the header, blank
// lines left out) with the header, without keeping the rows: each row's
// fields are views of its UTF-8 text that last only for the call, at most as
// many as the header names. on_text is first handed the whole file.
template <typename OnRow, typename OnText = void (*)(QByteArrayView)>
void scan_rows(const QString& filename, OnRow on_row, OnText on_text = [](QByteArrayView) {})
{
    RowText file(filename);
    on_text(file.text());
    file.scan(on_row);
}

// The rows of a file whose field `name` passes `keep` (handed the field's
// UTF-8 text, or absent when the row lacks the field), in stored order. Only
// those rows are made into records. With `most` set, most rows are expected
// to be kept.
template <typename Keep>
QList<Record> rows_where(const QString& filename, const QString& name, Keep keep, bool most = false)
{
    QList<Record> out;
    std::optional<Column> column;
    std::optional<Packer> packer;
    scan_rows(filename, [&](const QStringList& header, std::span<const QByteArrayView> fields) {
        if (!column) {
            column.emplace(header, name);
            packer.emplace(header, out);
        }
        if (keep(column->in(fields)))
            packer->add(fields);
    }, [&](QByteArrayView text) {
        if (most)
            out.reserve(std::count(text.begin(), text.end(), '\n') + 1);
    });
    packer.reset();
    return out;
}

} // namespace

QList<Record> _load_rows(const QString& filename)
{
    return rows_where(
        filename, QString(), [](const std::optional<QByteArrayView>&) { return true; }, true);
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

ReadingsShown readings_shown(const QString& curve_date, qsizetype spot_count)
{
    // One pass over the file: the curve's rows become records as they come,
    // the newest spot checks are kept as views of the text until the end.
    RowText file(READINGS_FILE);
    ReadingsShown shown;
    const QByteArray wanted = curve_date.toUtf8();
    std::optional<Column> curve, date, time;
    std::optional<Packer> curve_rows;
    NewestRows spots(spot_count);
    QStringList header;
    file.scan([&](const QStringList& names, std::span<const QByteArrayView> fields) {
        if (!curve) {
            header = names;
            curve.emplace(header, QStringLiteral("curve"));
            date.emplace(header, QStringLiteral("date"));
            time.emplace(header, QStringLiteral("time"));
            curve_rows.emplace(header, shown.curve);
        }
        const std::optional<QByteArrayView> c = curve->in(fields);
        if (!c || c->isEmpty())
            spots.offer(text_of(date->in(fields)), text_of(time->in(fields)), fields);
        else if (!wanted.isEmpty() && *c == wanted)
            curve_rows->add(fields);
    });
    curve_rows.reset();
    spots.pack(header, shown.spots);
    return shown;
}

QStringList curve_dates()
{
    // Only the curve field of each row is looked at, and only texts that
    // differ from the row before are kept, as views of the file's text: a
    // curve's readings are mostly side by side, and curves in date order.
    RowText file(READINGS_FILE);
    std::vector<QByteArrayView> seen;
    std::optional<Column> curve;
    file.scan([&](const QStringList& header, std::span<const QByteArrayView> fields) {
        if (!curve)
            curve.emplace(header, QStringLiteral("curve"));
        const std::optional<QByteArrayView> c = curve->in(fields);
        if (c && !c->isEmpty()
            && (seen.empty() || seen.back().size() != c->size()
                || std::memcmp(seen.back().data(), c->data(), size_t(c->size())) != 0))
            seen.push_back(*c);
    });
    // Newest first; UTF-8 sorts as the characters it stands for.
    const auto before = [](QByteArrayView a, QByteArrayView b) {
        return std::string_view(a.data(), size_t(a.size())) < std::string_view(b.data(), size_t(b.size()));
    };
    if (std::is_sorted(seen.begin(), seen.end(), before))
        std::reverse(seen.begin(), seen.end());
    else
        std::sort(seen.begin(), seen.end(), [&](QByteArrayView a, QByteArrayView b) { return before(b, a); });
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    QStringList out;
    out.reserve(qsizetype(seen.size()));
    for (const QByteArrayView c : seen)
        out << utf8_field_text(c);
    return out;
}

QList<Record> load_exercise(const QString& curve_date)
{
    const QByteArray wanted = curve_date.toUtf8();
    return rows_where(EXERCISE_FILE, QStringLiteral("curve"),
                      [&](const std::optional<QByteArrayView>& curve) { return curve && *curve == wanted; });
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

// ---- Key-value files ---------------------------------------------------------------

Profile load_profile()
{
    Profile profile;
    for (const QStringList& rec : read_records(data_path(PROFILE_FILE)))
        if (rec.size() >= 2)
            profile.set(rec.at(0), rec.at(1));
    return profile;
}

namespace {
QString profile_text(const Profile& record)
{
    QString out;
    for (const auto& item : record.items())
        append_record(out, {item.first, item.second});
    return out;
}
} // namespace

void save_profile(const Profile& record)
{
    const QString path = data_path(PROFILE_FILE);
    (void)key_values_for_rewrite(path, true);
    _atomic_write(path, [&](QString& out) { out = profile_text(record); });
}

std::optional<QString> get_setting(const QString& key, const std::optional<QString>& dflt)
{
    for (const QStringList& rec : read_records(data_path(SETTINGS_FILE)))
        if (rec.size() >= 2 && rec.at(0) == key)
            return rec.at(1);
    return dflt;
}

QString get_setting_or(const QString& key, const QString& dflt)
{
    return get_setting(key, dflt).value_or(dflt);
}

namespace {
// The settings records with each of `changes` set: earlier records of those
// names dropped, the new ones added at the end.
QList<QStringList> settings_with(const QList<QStringList>& records,
                                 const QList<QPair<QString, QString>>& changes)
{
    QList<QStringList> kept;
    for (const QStringList& rec : records) {
        if (rec.size() < 2)
            continue;  // blank lines
        bool changed = false;
        for (const auto& c : changes)
            changed = changed || rec.at(0) == c.first;
        if (!changed)
            kept << rec;
    }
    for (const auto& c : changes)
        kept << QStringList{c.first, c.second};
    return kept;
}
} // namespace

void set_setting(const QString& key, const QString& value)
{
    set_settings({{key, value}});
}

void set_settings(const QList<QPair<QString, QString>>& changes)
{
    const QString path = data_path(SETTINGS_FILE);
    write_records(path, settings_with(key_values_for_rewrite(path, false), changes));
}

// ---- Row files --------------------------------------------------------------------------

void _rewrite(const QString& filename, const QStringList& fields, const QList<Record>& rows)
{
    const QString path = data_path(filename);
    ensure_readable(path);
    rewrite_path(path, fields, rows);
}

namespace {
// How many commas [p, end) holds, counted in a byte for up to 255 bytes at a
// time, which the compiler turns into a count of many bytes at once.
qsizetype commas_in(const char* p, const char* const end)
{
    qsizetype n = 0;
    while (p < end) {
        const char* const stop = p + std::min<qsizetype>(end - p, 255);
        quint8 k = 0;
        for (; p < stop; ++p)
            k += *p == ',';
        n += k;
    }
    return n;
}
} // namespace

bool _rows_fit(QByteArrayView text, qsizetype width)
{
    qsizetype fields = 1;  // of the line so far
    // Counts the fields of [p, end) on from `fields`, a CR or LF starting a new line.
    const auto fits_exactly = [&](const char* p, const char* const end) {
        for (; p < end; ++p) {
            if (*p == ',') {
                if (++fields > width)
                    return false;
            } else if (*p == '\r' || *p == '\n') {
                fields = 1;
            }
        }
        return true;
    };
    const auto fit = [&](const char* p, const char* const end) {
        while (p < end) {
            const auto* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            if (!nl)
                break;
            // Mostly a line's commas alone keep it within the width (a CR
            // among them could only cut it shorter).
            if (fields + commas_in(p, nl) > width && !fits_exactly(p, nl))
                return false;
            fields = 1;
            p = nl + 1;
        }
        return fits_exactly(p, end);  // the line goes on after a quoted field
    };
    return walk_csv(text.data(), text.data() + text.size(), fit) == Walk::Done;
}

namespace {

// Adds a row to a file already kept in the layout `fields` by writing out its
// bytes as they are with the row's record after them, when that surely reads
// back as the rows already there followed by the new one: the file begins
// with exactly this header, no row holds more values than the header names,
// and it does not end inside a quoted field. False, with nothing written,
// otherwise (the full rewrite then keeps or refuses the file as it must).
// Throws when the file cannot be read.
bool append_to_own_layout(const QString& path, const QStringList& fields, const Record& row)
{
    const std::optional<QByteArray> bytes = read_utf8(path);
    if (!bytes || !bytes->startsWith(csv_record(fields).toUtf8()) || !_rows_fit(*bytes, fields.size()))
        return false;
    QStringList values;
    for (const QString& f : fields)
        values << row.value(f);
    QString record;
    if (!bytes->endsWith('\n') && !bytes->endsWith('\r'))
        record += QLatin1String("\r\n");
    append_record(record, values);
    TempFile file(_write_target(path));
    file.write(*bytes);
    file.write(record.toUtf8());
    file.finish();
    file.commit();
    return true;
}

} // namespace

void _append_row(const QString& filename, const QStringList& fields, const Record& row)
{
    if (append_to_own_layout(data_path(filename), fields, row))
        return;
    RowsToRewrite file = rows_for_rewrite(filename, fields);
    file.rows << row;
    rewrite_path(data_path(filename), file.fields, file.rows);
}

// Weights

QList<QPair<QString, double>> load_weights()
{
    // Read on the file's bytes: only the weigh-ins kept become texts.
    QList<QPair<QString, double>> out;
    const QByteArray text = read_utf8(data_path(WEIGHT_FILE)).value_or(QByteArray());
    std::deque<QByteArray> kept;
    bool header = true;  // the first record, even a blank line
    scan_csv(text.constData(), text.constData() + text.size(), kept,
             [&](std::span<const QByteArrayView> fields) {
                 if (std::exchange(header, false) || fields.size() < 2)
                     return;
                 if (const std::optional<double> w = num::parse_utf8(fields[1]))
                     out.append({utf8_field_text(fields[0]), *w});
             });
    return out;
}

std::optional<QPair<QDate, double>> newest_weight()
{
    const QByteArray text = read_utf8(data_path(WEIGHT_FILE)).value_or(QByteArray());
    std::vector<std::pair<const char*, const char*>> rows;
    for_each_record(text, [&](const char* start, const char* end) {
        if (start != text.constData())  // the first line is the header
            rows.emplace_back(start, end);
    });
    // Newest last is the usual order, so the rows are tried from the end:
    // only a row whose date sorts after the newest so far (or equals it, the
    // earlier row winning) is read further.
    std::optional<double> newest;  // the weight of the newest so far
    char newest_date[10];           // its date: ISO dates sort as their bytes
    OneRecord record;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const auto [start, end] = *row;
        QByteArrayView date, kg;
        // Most rows begin with a plain date of ten bytes.
        if (newest && *start != '"' && end - start > 10 && start[10] == ','
            && std::memcmp(start, newest_date, 10) < 0)
            continue;
        if (*start != '"') {
            // Most rows are two plain fields, read where they lie.
            date = plain_first_field(start, end);
            if (newest && date < QByteArrayView(newest_date, 10))
                continue;
            const char* after = date.data() + date.size();
            if (after == end || *after != ',')
                continue;  // a single field
            if (after + 1 == end || after[1] != '"')
                kg = plain_first_field(after + 1, end);
        }
        if (kg.isNull()) {
            const std::span<const QByteArrayView> fields = record.read(start, end);
            if (fields.size() < 2)
                continue;
            date = fields[0];
            kg = fields[1];
        }
        // Of valid dates, only ISO ones of ten bytes, and later ones sort after.
        if (!dates::is_iso_utf8(date) || (newest && date < QByteArrayView(newest_date, 10)))
            continue;
        const std::optional<double> weight = num::parse_utf8(kg);
        if (!weight)
            continue;
        newest = *weight;
        std::copy(date.begin(), date.end(), newest_date);
    }
    if (!newest)
        return std::nullopt;
    return QPair<QDate, double>(*dates::parse_iso_utf8(QByteArrayView(newest_date, 10)), *newest);
}

void add_weight(const QString& date_text, double weight,
                const std::optional<QPair<QString, QString>>& profile_change)
{
    const QString path = data_path(WEIGHT_FILE);
    RowsToRewrite file = rows_for_rewrite(WEIGHT_FILE, WEIGHT_FIELDS);
    // Weigh-ins are read by position: a file whose columns are in another
    // order shows other weigh-ins than a rewrite would keep.
    if (!file.rows.isEmpty() && file.rows.first().names().mid(0, 2) != WEIGHT_FIELDS)
        refuse(path, QStringLiteral("its first line doesn't start with the columns “date” and "
                                    "“weight_kg”, so its weigh-ins can't be read safely"));
    for (qsizetype i = 0; i < file.rows.size(); ++i) {
        const std::optional<QString> kg = file.rows.at(i).find(QStringLiteral("weight_kg"));
        if (!kg || !num::parse(*kg))
            refuse(path, QStringLiteral("the weigh-in “%1” isn't a weight in kilograms the "
                                        "program can read (a decimal comma?), so the file can't "
                                        "be rewritten safely")
                             .arg(kg ? *kg : file.rows.at(i).value(QStringLiteral("date"))));
    }
    file.rows << Record{{"date", date_text}, {"weight_kg", num::fixed(weight, 1)}};
    if (!profile_change) {
        rewrite_path(path, file.fields, file.rows);
        return;
    }
    // The weigh-in and the profile's weight are saved together or not at all.
    const QString profile_path = data_path(PROFILE_FILE);
    Profile profile = load_profile();
    (void)key_values_for_rewrite(profile_path, true);
    profile.set(profile_change->first, profile_change->second);
    QString weights_text;
    append_rows(weights_text, file.fields, file.rows);
    _write_files(data_dir(), {{WEIGHT_FILE, weights_text.toUtf8()},
                              {PROFILE_FILE, profile_text(profile).toUtf8()}});
}

void clear_weights()
{
    const QString path = data_path(WEIGHT_FILE);
    QFile file(path);
    if (file.exists() && !file.remove())
        fail(QStringLiteral("Could not delete"), path, file.errorString());
}

// Observations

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

void save_observation(const QString& date_text, const Record& fields)
{
    const RowsToRewrite file = rows_for_rewrite(OBS_FILE, OBS_FIELDS);
    QList<Record> kept;
    for (const Record& row : file.rows) {
        const std::optional<QString> date = row.find(QStringLiteral("date"));
        if (!date || *date != date_text)
            kept << row;
    }
    Record row{{QStringLiteral("date"), date_text}};
    const QStringList names = fields.keys();
    for (qsizetype i = 0; i < names.size(); ++i)
        row.insert(names.at(i), fields.values().at(i));
    kept << row;
    rewrite_path(data_path(OBS_FILE), file.fields, kept);
}

// Glucose readings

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

bool same_row(const Record& a, const Record& b)
{
    for (const QString& k : a.keys())
        if (a.value(k) != b.value(k))
            return false;
    for (const QString& k : b.keys())
        if (a.value(k) != b.value(k))
            return false;
    return true;
}

namespace {
// Drops the row equal to `record` in every field, the `occurrence`-th
// (from 0) of several identical ones, keeps the rest in order, and rewrites
// the file.
void delete_exact(const QString& filename, const QStringList& fields, const Record& record,
                  int occurrence)
{
    RowsToRewrite file = rows_for_rewrite(filename, fields);
    QList<Record>& rows = file.rows;
    int seen = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (same_row(rows.at(i), record) && seen++ == occurrence) {
            rows.removeAt(i);
            break;
        }
    }
    rewrite_path(data_path(filename), file.fields, rows);
}
} // namespace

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
    RowsToRewrite file = rows_for_rewrite(READINGS_FILE, READING_FIELDS);
    QList<Record>& all = file.rows;
    // Only readings of the curves being added can match one of them.
    QSet<QString> curves;
    for (const Record& r : rows)
        curves.insert(r.value(QStringLiteral("curve")));
    QSet<QString> stored;
    for (const Record& r : all)
        if (curves.contains(r.value(QStringLiteral("curve"))))
            stored.insert(key(r));
    const qsizetype before = all.size();
    for (const Record& r : rows) {
        const QString k = key(r);
        if (!stored.contains(k)) {
            stored.insert(k);
            all << r;
        }
    }
    const qsizetype added = all.size() - before;
    if (added > 0)
        rewrite_path(data_path(READINGS_FILE), file.fields, all);
    return added;
}

// Exercise bands

void add_exercise(const QString& curve_date, const QString& start, const QString& end)
{
    _append_row(EXERCISE_FILE, EXERCISE_FIELDS,
                Record{{"curve", curve_date}, {"start", start}, {"end", end}});
}

void delete_exercise(const Record& record, int occurrence)
{
    delete_exact(EXERCISE_FILE, EXERCISE_FIELDS, record, occurrence);
}

// Diet

void save_diet(double daily_target, double meals_per_day, const QList<DietComponent>& components,
               const std::optional<QDate>& today)
{
    QList<Record> rows;
    auto optional_number = [](const std::optional<double>& v) {
        return v ? num::shortest_min1(*v) : QString();
    };
    for (const DietComponent& c : components) {
        rows << Record{{"name", c.name},
                       {"grams", num::fixed(c.grams.value_or(0.0), 0)},
                       {"kcal", num::fixed(c.kcal.value_or(0.0), 0)},
                       {"fat", optional_number(c.fat)},
                       {"moist", optional_number(c.moist)}};
    }
    // The meal and its targets are saved together or not at all.
    const QString diet_path = data_path(DIET_FILE);
    ensure_readable(diet_path);
    const QList<QStringList> settings = key_values_for_rewrite(data_path(SETTINGS_FILE), false);
    QString settings_text;
    for (const QStringList& rec : settings_with(
             settings,
             {{QStringLiteral("diet_daily_target"), num::fixed(daily_target, 0)},
              {QStringLiteral("diet_meals_per_day"),
               QString::number(static_cast<long long>(meals_per_day))},
              {QStringLiteral("diet_saved_date"),
               dates::iso(today.value_or(QDate::currentDate()))}}))
        append_record(settings_text, rec);
    QString diet_text;
    append_rows(diet_text, DIET_FIELDS, rows);
    _write_files(data_dir(), {{DIET_FILE, diet_text.toUtf8()},
                              {SETTINGS_FILE, settings_text.toUtf8()}});
}

SavedDiet load_diet()
{
    SavedDiet diet;
    diet.daily_target = get_setting_or(QStringLiteral("diet_daily_target"), QString());
    diet.meals_per_day = get_setting_or(QStringLiteral("diet_meals_per_day"), QString());
    diet.saved_date = get_setting_or(QStringLiteral("diet_saved_date"), QString());
    diet.components = _load_rows(DIET_FILE);
    return diet;
}

// Own foods

namespace {
QString name_key(const QString& name)
{
    return name.trimmed().toLower();
}
} // namespace

QList<FoodEntry> load_user_foods()
{
    QList<FoodEntry> foods;
    for (const Record& row : _load_rows(USER_FOODS_FILE)) {
        FoodEntry f;
        f.name = row.value(QStringLiteral("name"));
        f.type = row.contains(QStringLiteral("type")) ? row.value(QStringLiteral("type"))
                                                      : QStringLiteral("Dry");
        f.cals_per_g = num::parse(row.value(QStringLiteral("cals_per_g"))).value_or(0.0);
        f.fat = num::parse(row.value(QStringLiteral("fat")));
        f.moist = num::parse(row.value(QStringLiteral("moist")));
        f.source = QStringLiteral("Your own entry");
        foods << f;
    }
    return foods;
}

void save_user_food(const QString& name, const QString& ftype, double cals_per_g,
                    std::optional<double> fat, std::optional<double> moist)
{
    RowsToRewrite file = rows_for_rewrite(USER_FOODS_FILE, USER_FOODS_FIELDS);
    QList<Record>& rows = file.rows;
    const QString key = name_key(name);
    for (const Record& row : rows)
        if (name_key(row.value(QStringLiteral("name"))) == key)
            return;
    rows << Record{{"name", name},
                   {"type", ftype},
                   {"cals_per_g", num::fixed(cals_per_g, 3)},
                   {"fat", fat ? num::shortest_min1(*fat) : QString()},
                   {"moist", moist ? num::shortest_min1(*moist) : QString()}};
    rewrite_path(data_path(USER_FOODS_FILE), file.fields, rows);
}

void delete_user_food(const QString& name)
{
    const QString key = name_key(name);
    const RowsToRewrite file = rows_for_rewrite(USER_FOODS_FILE, USER_FOODS_FIELDS);
    QList<Record> kept;
    for (const Record& row : file.rows)
        if (name_key(row.value(QStringLiteral("name"))) != key)
            kept << row;
    rewrite_path(data_path(USER_FOODS_FILE), file.fields, kept);
}

} // namespace storage
