// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/row_reader.h"

#include "core/storage/data_folder.h"
#include "core/storage/detail.h"
#include "core/storage/file_stamp.h"
#include "core/utf8.h"

#include <QFile>

#include <cstring>

#include <utility>

namespace storage::detail {

std::span<const QByteArrayView> OneRecord::read(const char* start, const char* end)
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

QByteArrayView plain_first_field(const char* start, const char* end)
{
    const char* f = start;
    while (f < end && *f != ',' && *f != '\r' && *f != '\n')
        ++f;
    return QByteArrayView(start, f - start);
}

void Packer::add(std::span<const QByteArrayView> fields)
{
    qsizetype length = 0;
    for (const QByteArrayView f : fields)
        length += f.size();
    if (!block_.isEmpty() && block_.size() + length > BLOCK)
        finish();
    if (block_.capacity() == 0)
        block_.reserve(std::max(length, BLOCK));
    // A row's values start where the row before's end.
    qsizetype at = block_.size();
    if (bounds_.empty())
        bounds_.push_back(quint32(at));
    starts_.push_back(bounds_.size() - 1);
    block_.resize(at + length);
    char* const out = block_.data();
    for (const QByteArrayView f : fields) {
        if (!f.isEmpty())
            std::memcpy(out + at, f.data(), size_t(f.size()));
        at += f.size();
        bounds_.push_back(quint32(at));
    }
}

void Packer::finish()
{
    if (starts_.empty())
        return;
    if (block_.capacity() > 2 * block_.size())
        block_.squeeze();
    // The rows' values and bounds go to one block the rows share.
    QExplicitlySharedDataPointer<RecordBlock> block(new RecordBlock);
    block->names = header_;
    block->text = std::move(block_);
    const size_t last = bounds_.size() - 1;
    block->set_bounds(std::move(bounds_));
    for (size_t r = 0; r < starts_.size(); ++r) {
        const size_t end = r + 1 < starts_.size() ? starts_[r + 1] : last;
        out_.emplaceBack(block, quint32(starts_[r]), quint32(end - starts_[r]));
    }
    starts_.clear();
    bounds_ = std::vector<quint32>();
    block_ = QByteArray();
}

void read_in_pieces(const QString& filename,
                    const std::function<void(QByteArrayView piece, qint64 size)>& on_piece)
{
    constexpr qint64 PIECE = qint64(4) << 20;
    const QString path = data_path(filename);
    QFile file(path);
    if (!file.exists())
        return;
    _count_read(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Could not read"), path, file.errorString());
    const qint64 size = file.size();
    // One buffer, read into again after each piece: the piece's last
    // record's unfinished end is moved to its start first.
    QByteArray buffer;
    qsizetype have = 0;
    bool first = true;
    for (bool at_end = false; !at_end;) {
        if (buffer.size() < have + PIECE)
            buffer.resize(have + PIECE);  // beyond a piece only for a record longer than that
        const qint64 got = file.read(buffer.data() + have, PIECE);
        if (got < 0 || file.error() != QFileDevice::NoError)
            fail(QStringLiteral("Could not read"), path, file.errorString());
        at_end = got == 0;
        have += qsizetype(got);
        // A spreadsheet saving "CSV UTF-8" puts a byte-order mark first; it
        // is not part of the first field.
        if (std::exchange(first, false)
            && QByteArrayView(buffer.constData(), have).startsWith("\xEF\xBB\xBF")) {
            std::memmove(buffer.data(), buffer.constData() + 3, size_t(have - 3));
            have -= 3;
        }
        // Cut after the last line break outside quotes: a record's end, and
        // never inside a character, as UTF-8 never uses an ASCII byte in one.
        qsizetype cut = at_end ? have : -1;
        if (!at_end)
            walk_csv(buffer.constData(), buffer.constData() + have,
                     [&](const char* from, const char* to) {
                         for (const char* q = to; q > from; --q)
                             if (q[-1] == '\n') {
                                 cut = q - buffer.constData();
                                 break;
                             }
                         return true;
                     });
        if (cut < 0)
            continue;  // a record longer than the piece: read on
        const QByteArrayView piece(buffer.constData(), cut);
        if (!piece.isValidUtf8())
            fail(QStringLiteral("Could not read"), path,
                 QStringLiteral("the file is not plain UTF-8 text"));
        on_piece(piece, size);
        std::memmove(buffer.data(), buffer.constData() + cut, size_t(have - cut));
        have -= cut;
    }
}

RowText::RowText(const QString& filename)
    : text_(read_utf8(data_path(filename)).value_or(QByteArray()))
{
}

void NewestRows::offer(std::string_view date, std::string_view time,
                       std::span<const QByteArrayView> fields)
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

void NewestRows::pack(const QStringList& header, QList<Record>& out) const
{
    Packer packer(header, out);
    for (const Kept& k : kept_)
        packer.add(rows_[k.slot]);
}

bool NewestRows::newer(const Moment& a, const Moment& b)
{
    if (const int d = a.date.compare(b.date))
        return d > 0;
    if (const int t = a.time.compare(b.time))
        return t > 0;
    return a.row < b.row;
}

} // namespace storage::detail
