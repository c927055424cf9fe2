// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inside the data store only: where the rows of a dated file lie, so that a
// question about a few weeks reads only the part of the file that can hold
// them. The rows are cut into blocks of a few hundred, and for each block the
// range of what its key columns hold (a date, a curve's day) is noted. The
// index is made from one read of the whole file and kept until the file's
// stamp changes (a save, a restore, an edit by hand), and only once the file
// has settled (FileStamp::settled). The program keeps these files in date
// order, so a period's rows lie in a few blocks; a row out of order only
// widens the range of its own block, and a file in no order at all makes
// every block a candidate, which is a whole read. Whatever the order, the
// rows handed on are those a whole read would give, in the same order.

#include "core/storage/file_stamp.h"
#include "core/storage/row_reader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace storage::detail {

// What the rows of one block hold in one key column.
struct KeyRange {
    std::optional<QDate> lo, hi;  // of the texts that read as ISO dates
    QByteArray text_lo, text_hi;  // of every text that isn't empty, byte by byte
    bool has_text = false;
    // The rows where this column is empty or missing, and the lowest and
    // highest text of the first key column among them (byte by byte).
    int empty = 0;
    QByteArray first_lo, first_hi;
};

struct Block {
    qint64 begin = 0, end = 0;  // bytes of the file's text, a byte-order mark left out
    int rows = 0;
    std::vector<KeyRange> keys;  // as the index's keys
};

struct DateIndex {
    FileStamp stamp;
    qint64 skip = 0;  // the byte-order mark before the text
    QStringList header;
    QStringList keys;
    std::vector<Block> blocks;
    // For each key column, the texts it holds that aren't empty, once for
    // each run of rows holding the same one, in file order: every text the
    // column holds, without a second read of the file.
    std::vector<std::vector<QByteArray>> texts;
};

// How many rows a block holds (the last one fewer).
inline constexpr int BLOCK_ROWS = 128;
// From how many bytes of rows on a text is indexed in runs side by side,
// one a thread.
inline constexpr qint64 PARALLEL_BYTES = qint64(1) << 20;

// The index of a text: its first record is the header, the rows follow.
DateIndex index_text(QByteArrayView text, const QStringList& keys);

// The blocks whose key columns hold a date from `from` to `to` in any of them.
std::vector<size_t> blocks_dated(const DateIndex& index, const QDate& from, const QDate& to);
// The blocks where key column `key` may hold exactly `text`.
std::vector<size_t> blocks_with_text(const DateIndex& index, size_t key, QByteArrayView text);
// The blocks that hold the `count` rows newest by the first key column's
// text among those whose key column `key` is empty (as NewestRows keeps them),
// and perhaps others.
std::vector<size_t> blocks_newest_empty(const DateIndex& index, size_t key, qsizetype count);
// Every block.
std::vector<size_t> every_block(const DateIndex& index);
// Both lists' blocks, once each, in file order.
std::vector<size_t> blocks_either(std::vector<size_t> a, const std::vector<size_t>& b);

// The rows of the blocks chosen, in stored order, with the file's header.
class BlockRows {
public:
    const QStringList& header() const { return header_; }
    // Hands on_row(header, fields) each row, fields as views that last as
    // long as this object, at most as many as the header names.
    template <typename OnRow> void scan(OnRow on_row)
    {
        for (const QByteArray& text : texts_)
            scan_csv(text.constData(), text.constData() + text.size(), kept_,
                     [&](std::span<const QByteArrayView> fields) {
                         if (!fields.empty())
                             on_row(header_, fields.first(std::min(fields.size(), size_t(header_.size()))));
                     });
    }

private:
    friend BlockRows read_blocks(const QString&, const QStringList&,
                                 const std::function<std::vector<size_t>(const DateIndex&)>&);
    QStringList header_;
    std::vector<QByteArray> texts_;
    std::deque<QByteArray> kept_;
};

// Reads the rows of the blocks `choose` picks (in file order) from the data
// folder's `filename`, indexed by `keys`: through the index kept while the
// file's stamp is unchanged, else from a whole read that makes the index
// afresh. Nothing when the file doesn't exist; throws as read_utf8 does.
BlockRows read_blocks(const QString& filename, const QStringList& keys,
                      const std::function<std::vector<size_t>(const DateIndex&)>& choose);

// Every text that key column `key` of `filename` (indexed by `keys`) holds
// and isn't empty, as DateIndex::texts keeps them: from the index kept while
// the file's stamp is unchanged, else from a whole read that makes it afresh.
std::vector<QByteArray> key_texts(const QString& filename, const QStringList& keys, size_t key);

// The rows of `filename` (indexed by `keys`) that hold a date from `from` to
// `to` in one of those columns, in stored order.
QList<Record> rows_of_period(const QString& filename, const QStringList& keys, const QDate& from,
                             const QDate& to);

// What read_blocks has done since the program started: how many indexes it
// made and how many bytes of files it read (the benchmark and the tests ask).
struct BlockReads {
    int indexes_made = 0;
    qint64 bytes_read = 0;
};
BlockReads block_reads();

} // namespace storage::detail
