// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inside the data store only: reading a row file's UTF-8 bytes. The file is
// read once and cut by the reader's cutters; only the rows a reader keeps
// become records, their bytes copied into blocks shared by those rows.

#include "core/storage/csv_scan.h"
#include "core/storage/records.h"
#include "core/utf8.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace storage::detail {

// The fields of the one record that a CSV text begins with, as scan_csv cuts
// it: views into the text, or into texts it keeps.
class OneRecord {
public:
    std::span<const QByteArrayView> read(const char* start, const char* end);

private:
    std::vector<QByteArrayView> fields_;
    std::deque<QByteArray> kept_;
};

// The first field of a record that begins at `start` without a quote.
QByteArrayView plain_first_field(const char* start, const char* end);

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

// Makes records of rows whose values' UTF-8 bytes it copies side by side
// into blocks, each shared by the records of its rows: reading many rows
// then costs a few allocations rather than several a row, and a record kept
// alone keeps no more than one block of its neighbours' bytes. Records reach
// `out` in the order their rows are added, at the latest when the packer is
// finished.
class Packer {
public:
    Packer(const QStringList& header, QList<Record>& out) : header_(header), out_(out) {}
    Packer(const Packer&) = delete;
    Packer& operator=(const Packer&) = delete;
    ~Packer() { finish(); }

    // Adds a row of UTF-8 fields, at most as many as the header names.
    void add(std::span<const QByteArrayView> fields);
    // Hands `out` the records of every row added so far.
    void finish();

private:
    static constexpr qsizetype BLOCK = 32 * 1024;  // bytes, so a block's bounds take two bytes each
    QStringList header_;
    QList<Record>& out_;
    QByteArray block_;
    std::vector<quint32> bounds_;
    std::vector<size_t> starts_;
};

// Cuts the UTF-8 text of a row file, fed to it whole or in pieces that end
// where a record ends, into its rows: the first record that is not blank is
// the header, and on_row is handed each later record that is not blank with
// the header, its fields (at most as many as the header names) as views
// that last as long as the text and `kept`.
class RowCutter {
public:
    template <typename OnRow> void feed(QByteArrayView text, std::deque<QByteArray>& kept, OnRow on_row)
    {
        scan_csv(text.data(), text.data() + text.size(), kept,
                 [&](std::span<const QByteArrayView> fields) {
                     if (fields.empty())
                         return;
                     if (!have_header_) {
                         // A byte-order mark before a column's name stays
                         // part of it, as in every other reading of the file.
                         for (const QByteArrayView f : fields)
                             header_ << utf8_field_text(f);
                         have_header_ = true;
                         return;
                     }
                     on_row(header_, fields.first(std::min(fields.size(), size_t(header_.size()))));
                 });
    }

private:
    QStringList header_;
    bool have_header_ = false;
};

// A row file's UTF-8 text, read once. scan() hands on_row every row (the
// records after the header, blank lines left out) with the header, each row's
// fields, at most as many as the header names, as views that stay valid for
// as long as the RowText lives; no row is kept.
class RowText {
public:
    explicit RowText(const QString& filename);
    RowText(const RowText&) = delete;
    RowText& operator=(const RowText&) = delete;

    QByteArrayView text() const { return text_; }

    template <typename OnRow> void scan(OnRow on_row)
    {
        RowCutter rows;
        rows.feed(text_, kept_, on_row);
    }

private:
    QByteArray text_;
    std::deque<QByteArray> kept_;  // a deque never moves what it holds
};

inline std::string_view text_of(const std::optional<QByteArrayView>& field)
{
    return field ? std::string_view(field->data(), size_t(field->size())) : std::string_view();
}

// The `count` newest of the rows offered, kept while the rows are offered in
// stored order: newest first by date and then time, rows of the same moment
// in stored order. The fields offered must stay valid until pack().
class NewestRows {
public:
    explicit NewestRows(qsizetype count) : count_(size_t(std::max<qsizetype>(count, 0))) {}

    void offer(std::string_view date, std::string_view time, std::span<const QByteArrayView> fields);
    // Makes records of the rows kept into `out`, newest first.
    void pack(const QStringList& header, QList<Record>& out) const;

private:
    struct Moment {
        std::string_view date, time;  // UTF-8 sorts as the characters it stands for
        qsizetype row;
    };
    struct Kept {
        Moment at;
        size_t slot;  // its fields in rows_
    };
    static bool newer(const Moment& a, const Moment& b);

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

// Reads a data file's UTF-8 bytes a few megabytes at a time and hands
// on_piece each piece, cut where a record ends (after a line break outside
// quotes), so that its records are whole; `size` is the file's size. The
// file is held to what read_utf8 holds it to (UTF-8 text, a byte-order mark
// at its start dropped), and a fault found part way is thrown before the
// piece that holds it. Nothing when the file doesn't exist.
void read_in_pieces(const QString& filename,
                    const std::function<void(QByteArrayView piece, qint64 size)>& on_piece);

// The rows of a file whose field `name` passes `keep` (handed the field's
// UTF-8 text, or absent when the row lacks the field), in stored order. Only
// those rows are made into records, and the file is read a piece at a time,
// so no more of its bytes than a piece are held beside them. With `most`
// set, most rows are expected to be kept.
template <typename Keep>
QList<Record> rows_where(const QString& filename, const QString& name, Keep keep, bool most = false)
{
    QList<Record> out;
    std::optional<Column> column;
    std::optional<Packer> packer;
    RowCutter rows;
    bool first_piece = true;
    std::deque<QByteArray> kept;
    read_in_pieces(filename, [&](QByteArrayView piece, qint64 size) {
        if (std::exchange(first_piece, false) && most && !piece.isEmpty())
            out.reserve(qsizetype(double(std::count(piece.begin(), piece.end(), '\n') + 1)
                                  * double(size) / double(piece.size())));
        rows.feed(piece, kept, [&](const QStringList& header, std::span<const QByteArrayView> fields) {
            if (!column) {
                column.emplace(header, name);
                packer.emplace(header, out);
            }
            if (keep(column->in(fields)))
                packer->add(fields);
            kept.clear();  // the packer has made the row's texts its own
        });
    });
    packer.reset();
    return out;
}

} // namespace storage::detail
