// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/date_blocks.h"

#include "core/dates.h"
#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/utf8.h"
#include "core/storage/records.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace storage::detail {

namespace {

std::string_view view_of(QByteArrayView v)
{
    return std::string_view(v.data(), size_t(v.size()));
}

void widen(QByteArray& lo, QByteArray& hi, bool first, QByteArrayView text)
{
    if (first || view_of(text) < view_of(lo))
        lo = text.toByteArray();
    if (first || view_of(text) > view_of(hi))
        hi = text.toByteArray();
}

// What a block's last row held in one key column (or, where that was empty,
// in the first key column): rows side by side mostly hold the same day,
// which then widens nothing.
struct Seen {
    QByteArray value, first;
    bool has_value = false, has_first = false;
};

bool same(const QByteArray& kept, bool has, QByteArrayView text)
{
    return has && view_of(kept) == view_of(text);
}

// Notes one row's key columns in its block and the index's texts.
void note_row(Block& block, const std::vector<Column>& columns, std::vector<Seen>& seen,
              std::vector<std::vector<QByteArray>>& texts, std::span<const QByteArrayView> fields)
{
    const QByteArrayView first = columns.front().in(fields).value_or(QByteArrayView());
    for (size_t k = 0; k < columns.size(); ++k) {
        KeyRange& range = block.keys[k];
        Seen& last = seen[k];
        const std::optional<QByteArrayView> v = columns[k].in(fields);
        if (!v || v->isEmpty()) {
            if (!same(last.first, last.has_first, first)) {
                widen(range.first_lo, range.first_hi, range.empty == 0, first);
                last.first = first.toByteArray();
                last.has_first = true;
            }
            ++range.empty;
            continue;
        }
        if (same(last.value, last.has_value, *v))
            continue;
        last.value = v->toByteArray();
        last.has_value = true;
        texts[k].push_back(last.value);
        widen(range.text_lo, range.text_hi, !std::exchange(range.has_text, true), *v);
        if (const std::optional<QDate> d = dates::parse_iso_utf8(*v)) {
            if (!range.lo || *d < *range.lo)
                range.lo = d;
            if (!range.hi || *d > *range.hi)
                range.hi = d;
        }
    }
}

// Where the record whose first field is `first` begins in the text, when
// that can be told: a plain field begins its record, a quoted one just after
// its opening quote; a field holding a doubled quote is a copy, which can't
// tell.
const char* record_start(QByteArrayView first, QByteArrayView text)
{
    const auto inside = [&](const char* p) {
        return !std::less<const char*>()(p, text.data()) && !std::less<const char*>()(text.data() + text.size(), p);
    };
    const char* p = first.data();
    if (!p || !inside(p))
        return nullptr;
    const auto begins = [&](const char* q) { return q == text.data() || q[-1] == '\n' || q[-1] == '\r'; };
    if (begins(p))
        return p;
    if (p[-1] == '"' && begins(p - 1))
        return p - 1;
    return nullptr;
}

// Where the first row after the header may begin: just after the header's
// last field (its line break, and any blank lines, are blank records to the
// reader); for a header whose last field can't tell, the next record's start.
qint64 after_header(QByteArrayView last_field, QByteArrayView text)
{
    const char* p = last_field.data();
    if (p && !std::less<const char*>()(p, text.data()) && !std::less<const char*>()(text.data() + text.size(), p)) {
        const char* end = p + last_field.size();
        if (end < text.data() + text.size() && *end == '"')
            ++end;  // a quoted name's closing quote
        return end - text.data();
    }
    qint64 second = text.size();
    qsizetype record = 0;
    for_each_record(text, [&](const char* start, const char*) {
        if (record++ == 1)
            second = start - text.data();
    });
    return second;
}

struct Cache {
    std::mutex lock;
    QHash<QString, std::shared_ptr<const DateIndex>> kept;
    BlockReads reads;
};
Cache& cache()
{
    static Cache c;
    return c;
}

QString cache_key(const FileStamp& stamp, const QStringList& keys)
{
    return stamp.path + QChar(0x1f) + keys.join(QChar(0x1f));
}

// The chosen blocks as runs of bytes, neighbours joined.
std::vector<std::pair<qint64, qint64>> runs_of(const DateIndex& index, const std::vector<size_t>& chosen)
{
    std::vector<std::pair<qint64, qint64>> runs;
    for (const size_t b : chosen) {
        const Block& block = index.blocks.at(b);
        if (!runs.empty() && runs.back().second == block.begin)
            runs.back().second = block.end;
        else
            runs.emplace_back(block.begin, block.end);
    }
    return runs;
}

// The runs read from the file itself; nothing when the file is no longer
// the one indexed.
std::optional<std::vector<QByteArray>> read_runs(const QString& filename, const DateIndex& index,
                                                 const std::vector<std::pair<qint64, qint64>>& runs)
{
    QFile file(index.stamp.path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::vector<QByteArray> texts;
    qint64 bytes = 0;
    for (const auto& [begin, end] : runs) {
        if (!file.seek(index.skip + begin))
            return std::nullopt;
        QByteArray text = file.read(end - begin);
        if (text.size() != end - begin)
            return std::nullopt;
        if (!QByteArrayView(text).isValidUtf8())
            fail(QStringLiteral("Could not read"), index.stamp.path,
                 QStringLiteral("the file is not plain UTF-8 text"));
        bytes += text.size();
        texts.push_back(std::move(text));
    }
    file.close();
    // Read from the file that was indexed: a save renames a new file into
    // place, an edit changes its size or time.
    if (file_stamp(filename) != index.stamp)
        return std::nullopt;
    const std::lock_guard<std::mutex> hold(cache().lock);
    cache().reads.bytes_read += bytes;
    return texts;
}

} // namespace

namespace {

// The blocks of the rows in bytes `from` to `to` of the text, which begin a
// record: the first block begins at `from`, the next at the first row after
// a full one whose start can be told.
struct RowBlocks {
    std::vector<Block> blocks;
    std::vector<std::vector<QByteArray>> texts;
};
RowBlocks rows_in_blocks(QByteArrayView text, qint64 from, qint64 to, const std::vector<Column>& columns,
                         size_t header_size)
{
    RowBlocks out;
    out.texts.resize(columns.size());
    std::vector<Seen> seen;
    std::deque<QByteArray> kept;
    scan_csv(text.data() + from, text.data() + to, kept, [&](std::span<const QByteArrayView> fields) {
        if (fields.empty())
            return;
        const char* start = nullptr;
        if (out.blocks.empty()
            || (out.blocks.back().rows >= BLOCK_ROWS && (start = record_start(fields.front(), text)))) {
            Block block;
            block.begin = out.blocks.empty() ? from : start - text.data();
            block.keys.resize(columns.size());
            if (!out.blocks.empty())
                out.blocks.back().end = block.begin;
            out.blocks.push_back(std::move(block));
            seen.assign(columns.size(), Seen());
        }
        Block& block = out.blocks.back();
        ++block.rows;
        note_row(block, columns, seen, out.texts, fields.first(std::min(fields.size(), header_size)));
        kept.clear();
    });
    if (!out.blocks.empty())
        out.blocks.back().end = to;
    return out;
}

// Where the rows after `from` are cut into `parts` runs for as many threads:
// each just after a line break outside a quoted field, where a record begins.
std::vector<qint64> cuts_of(QByteArrayView text, qint64 from, int parts)
{
    std::vector<qint64> cuts{from};
    const qint64 size = text.size();
    int k = 1;
    if (parts > 1)
        walk_csv(text.data() + from, text.data() + size, [&](const char* run, const char* run_end) {
            for (; k < parts; ++k) {
                const char* near = std::max(run, text.data() + from + (size - from) * k / parts);
                const void* nl = near < run_end ? std::memchr(near, '\n', size_t(run_end - near)) : nullptr;
                if (!nl)
                    return true;  // in a later run
                const qint64 cut = static_cast<const char*>(nl) - text.data() + 1;
                if (cut > cuts.back() && cut < size)
                    cuts.push_back(cut);
            }
            return false;
        });
    cuts.push_back(size);
    return cuts;
}

} // namespace

DateIndex index_text(QByteArrayView text, const QStringList& keys)
{
    Q_ASSERT(!keys.isEmpty());
    DateIndex index;
    index.keys = keys;
    std::vector<Column> columns;
    // The header is the first record that isn't blank.
    std::deque<QByteArray> kept;
    qint64 first_row = -1;
    {
        qint64 p = 0;
        while (p < text.size() && (text[p] == '\r' || text[p] == '\n'))
            ++p;
        // The header ends at the first line break outside a quoted field.
        const char* line_end = text.data() + text.size();
        walk_csv(text.data() + p, line_end, [&](const char* from, const char* to) {
            for (const char* c = from; c < to; ++c)
                if (*c == '\r' || *c == '\n') {
                    line_end = c;
                    return false;
                }
            return true;
        });
        scan_csv(text.data() + p, line_end, kept,
                 [&](std::span<const QByteArrayView> fields) {
                     if (fields.empty() || first_row >= 0)
                         return;
                     for (const QByteArrayView f : fields)
                         index.header << utf8_field_text(f);
                     first_row = after_header(fields.back(), text);
                 });
    }
    index.texts.resize(size_t(keys.size()));
    if (first_row < 0)
        return index;
    for (const QString& key : keys)
        columns.emplace_back(index.header, key);
    // A long text is cut at line breaks into runs indexed side by side, one
    // a thread; a short one is indexed in one run.
    const int parts = text.size() - first_row >= PARALLEL_BYTES ? std::clamp(QThread::idealThreadCount(), 1, 4) : 1;
    const std::vector<qint64> cuts = cuts_of(text, first_row, parts);
    std::vector<RowBlocks> runs(cuts.size() - 1);
    std::vector<std::unique_ptr<QThread>> threads;
    for (size_t r = 1; r < runs.size(); ++r) {
        threads.emplace_back(QThread::create([&, r] {
            runs[r] = rows_in_blocks(text, cuts[r], cuts[r + 1], columns, size_t(index.header.size()));
        }));
        threads.back()->start();
    }
    runs[0] = rows_in_blocks(text, cuts[0], cuts[1], columns, size_t(index.header.size()));
    for (const std::unique_ptr<QThread>& t : threads)
        t->wait();
    for (RowBlocks& run : runs) {
        std::move(run.blocks.begin(), run.blocks.end(), std::back_inserter(index.blocks));
        for (size_t k = 0; k < run.texts.size(); ++k)
            index.texts[k].insert(index.texts[k].end(), run.texts[k].begin(), run.texts[k].end());
    }
    return index;
}

std::vector<size_t> blocks_dated(const DateIndex& index, const QDate& from, const QDate& to)
{
    std::vector<size_t> out;
    for (size_t b = 0; b < index.blocks.size(); ++b)
        for (const KeyRange& k : index.blocks[b].keys)
            if (k.lo && *k.lo <= to && *k.hi >= from) {
                out.push_back(b);
                break;
            }
    return out;
}

std::vector<size_t> blocks_with_text(const DateIndex& index, size_t key, QByteArrayView text)
{
    std::vector<size_t> out;
    if (text.isEmpty())
        return out;
    for (size_t b = 0; b < index.blocks.size(); ++b) {
        const KeyRange& k = index.blocks[b].keys.at(key);
        if (k.has_text && view_of(text) >= view_of(k.text_lo) && view_of(text) <= view_of(k.text_hi))
            out.push_back(b);
    }
    return out;
}

std::vector<size_t> blocks_newest_empty(const DateIndex& index, size_t key, qsizetype count)
{
    if (count <= 0)
        return {};
    std::vector<size_t> order;
    for (size_t b = 0; b < index.blocks.size(); ++b)
        if (index.blocks[b].keys.at(key).empty > 0)
            order.push_back(b);
    const auto range = [&](size_t b) -> const KeyRange& { return index.blocks[b].keys.at(key); };
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return view_of(range(a).first_hi) > view_of(range(b).first_hi); });
    // The newest blocks until they hold `count` rows: every row they hold is
    // at least as new as the oldest of them, `floor`. A row of a block left
    // out is then older than `count` rows taken only when its block's newest
    // is older than `floor`; any other block is taken too.
    std::vector<size_t> chosen;
    qsizetype rows = 0;
    size_t i = 0;
    QByteArray floor;
    for (; i < order.size() && rows < count; ++i) {
        const KeyRange& r = range(order[i]);
        floor = chosen.empty() || view_of(r.first_lo) < view_of(floor) ? r.first_lo : floor;
        rows += r.empty;
        chosen.push_back(order[i]);
    }
    for (; i < order.size(); ++i)
        if (view_of(range(order[i]).first_hi) >= view_of(floor))
            chosen.push_back(order[i]);
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

std::vector<size_t> every_block(const DateIndex& index)
{
    std::vector<size_t> out(index.blocks.size());
    for (size_t b = 0; b < out.size(); ++b)
        out[b] = b;
    return out;
}

std::vector<size_t> blocks_either(std::vector<size_t> a, const std::vector<size_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

namespace {

// The index kept for the file with this stamp, if any.
std::shared_ptr<const DateIndex> kept_index(const FileStamp& stamp, const QStringList& keys)
{
    const std::lock_guard<std::mutex> hold(cache().lock);
    std::shared_ptr<const DateIndex> index = cache().kept.value(cache_key(stamp, keys));
    return index && index->stamp == stamp ? index : nullptr;
}

// A whole read of the file, which makes its index afresh: kept only when the
// file stood still while it was read and has settled since its change.
struct WholeRead {
    QByteArray text;
    std::shared_ptr<const DateIndex> index;
};
std::optional<WholeRead> whole_read(const QString& filename, const QStringList& keys, const FileStamp& stamp)
{
    std::optional<QByteArray> text = read_utf8(stamp.path);
    if (!text)
        return std::nullopt;
    const FileStamp after = file_stamp(filename);
    auto made = std::make_shared<DateIndex>(index_text(*text, keys));
    made->stamp = after;
    made->skip = after.size - text->size();
    {
        const std::lock_guard<std::mutex> hold(cache().lock);
        ++cache().reads.indexes_made;
        cache().reads.bytes_read += text->size();
        const QString key = cache_key(stamp, keys);
        if (after == stamp && after.settled(QDateTime::currentMSecsSinceEpoch()))
            cache().kept.insert(key, made);
        else
            cache().kept.remove(key);
    }
    return WholeRead{std::move(*text), std::move(made)};
}

} // namespace

BlockRows read_blocks(const QString& filename, const QStringList& keys,
                      const std::function<std::vector<size_t>(const DateIndex&)>& choose)
{
    BlockRows rows;
    const FileStamp stamp = file_stamp(filename);
    if (!stamp.exists)
        return rows;
    if (const std::shared_ptr<const DateIndex> index = kept_index(stamp, keys)) {
        if (std::optional<std::vector<QByteArray>> texts = read_runs(filename, *index, runs_of(*index, choose(*index)))) {
            rows.header_ = index->header;
            rows.texts_ = std::move(*texts);
            return rows;
        }
    }
    const std::optional<WholeRead> whole = whole_read(filename, keys, stamp);
    if (!whole)
        return rows;
    rows.header_ = whole->index->header;
    for (const auto& [begin, end] : runs_of(*whole->index, choose(*whole->index)))
        rows.texts_.push_back(whole->text.sliced(begin, end - begin));
    return rows;
}

std::vector<QByteArray> key_texts(const QString& filename, const QStringList& keys, size_t key)
{
    const FileStamp stamp = file_stamp(filename);
    if (!stamp.exists)
        return {};
    if (const std::shared_ptr<const DateIndex> index = kept_index(stamp, keys))
        return index->texts.at(key);
    const std::optional<WholeRead> whole = whole_read(filename, keys, stamp);
    return whole ? whole->index->texts.at(key) : std::vector<QByteArray>();
}

// The rows of `filename` (indexed by `keys`) that hold a date of the period
// in one of those columns, in stored order.
QList<Record> rows_of_period(const QString& filename, const QStringList& keys, const QDate& from,
                             const QDate& to)
{
    BlockRows rows = read_blocks(filename, keys, [&](const DateIndex& index) {
        return blocks_dated(index, from, to);
    });
    QList<Record> out;
    std::vector<Column> columns;
    for (const QString& key : keys)
        columns.emplace_back(rows.header(), key);
    Packer packer(rows.header(), out);
    rows.scan([&](const QStringList&, std::span<const QByteArrayView> fields) {
        for (const Column& c : columns)
            if (const std::optional<QDate> d = dates::parse_iso_utf8(c.in(fields).value_or(QByteArrayView()));
                d && *d >= from && *d <= to) {
                packer.add(fields);
                return;
            }
    });
    packer.finish();
    return out;
}

BlockReads block_reads()
{
    const std::lock_guard<std::mutex> hold(cache().lock);
    return cache().reads;
}

} // namespace storage::detail
