// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/records.h"

#include "core/storage/care_records.h"

#include "core/storage/detail.h"
#include "core/utf8.h"

#include <QDir>
#include <QHash>

#include <algorithm>

namespace storage {

StorageError::StorageError(const QString& what) : std::runtime_error(what.toStdString()) {}

LinesRefused::LinesRefused(const QString& what, const QString& path_, const QList<qsizetype>& records_,
                           bool has_header_)
    : StorageError(what), path(path_), records(records_), has_header(has_header_)
{
}

QString StorageError::message() const
{
    return QString::fromStdString(what());
}

void detail::fail(const QString& what, const QString& path, const QString& reason)
{
    throw StorageError(QStringLiteral("%1 “%2”: %3").arg(what, QDir::toNativeSeparators(path), reason));
}

bool Profile::contains(const QString& key) const
{
    return find(key).has_value();
}

QString Profile::value(const QString& key) const
{
    return find(key).value_or(QString());
}

std::optional<QString> Profile::find(const QString& key) const
{
    for (const auto& item : items_)
        if (item.first == key)
            return item.second;
    return std::nullopt;
}

void Profile::set(const QString& key, const QString& text)
{
    for (auto& item : items_) {
        if (item.first == key) {
            item.second = text;
            return;
        }
    }
    items_.append({key, text});
}

QStringList Profile::keys() const
{
    QStringList out;
    for (const auto& item : items_)
        out << item.first;
    return out;
}

void RecordBlock::set_bounds(std::vector<quint32>&& bounds)
{
    if (text.size() <= 0xffff) {
        narrow.assign(bounds.begin(), bounds.end());
        wide.clear();
    } else {
        wide = std::move(bounds);
        wide.shrink_to_fit();
        narrow.clear();
    }
}

Record::Record(std::initializer_list<std::pair<QString, QString>> fields)
{
    for (const auto& f : fields)
        insert(f.first, f.second);
}

Record::Record(const QStringList& names, const QStringList& values)
{
    const qsizetype count = std::min(values.size(), names.size());
    auto* block = new RecordBlock;
    block->names = names;
    std::vector<quint32> bounds;
    bounds.reserve(size_t(count) + 1);
    bounds.push_back(0);
    for (qsizetype i = 0; i < count; ++i) {
        block->text += values.at(i).toUtf8();
        bounds.push_back(quint32(block->text.size()));
    }
    block->set_bounds(std::move(bounds));
    block_.reset(block);
    count_ = quint32(count);
}

Record::Record(const QExplicitlySharedDataPointer<RecordBlock>& block, quint32 first, quint32 count)
    : block_(block), first_(first),
      count_(std::min(count, quint32(block ? block->names.size() : 0)))
{
}

const QStringList& Record::names() const
{
    static const QStringList none;
    return block_ ? block_->names : none;
}

qsizetype Record::index_of(const QString& name) const
{
    // The last of equal names counts, as a later column overrides an earlier one.
    for (qsizetype i = size() - 1; i >= 0; --i)
        if (block_->names.at(i) == name)
            return i;
    return -1;
}

QString Record::value(const QString& name, const QString& absent) const
{
    const qsizetype i = index_of(name);
    return i >= 0 ? text_at(i) : absent;
}

std::optional<QString> Record::find(const QString& name) const
{
    const qsizetype i = index_of(name);
    if (i < 0)
        return std::nullopt;
    return text_at(i);
}

QStringList Record::values() const
{
    QStringList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out << text_at(i);
    return out;
}

QString Record::text_at(qsizetype i) const
{
    return utf8_field_text(at(i));
}

void Record::insert(const QString& name, const QString& value)
{
    QStringList names = keys();
    QStringList values = this->values();
    const qsizetype i = index_of(name);
    if (i >= 0) {
        values[i] = value;
    } else {
        names << name;
        values << value;
    }
    *this = Record(names, values);
}

bool Record::has_layout(const QStringList& names) const
{
    return size() == names.size() && this->names().size() == names.size() && this->names() == names;
}

bool Record::operator==(const Record& other) const
{
    if (size() != other.size())
        return false;
    for (qsizetype i = 0; i < size(); ++i) {
        const qsizetype j = other.index_of(names().at(i));
        if (j < 0 || other.at(j) != at(index_of(names().at(i))))
            return false;
    }
    return true;
}

const QStringList& known_files()
{
    static const QStringList files = {PROFILE_FILE,  WEIGHT_FILE, OBS_FILE,        READINGS_FILE,
                                      EXERCISE_FILE, DIET_FILE,   USER_FOODS_FILE, SETTINGS_FILE,
                                      INJECTIONS_FILE, URINE_FILE, WATER_FILE, LABS_FILE,
                                      DOSE_HISTORY_FILE, HYPO_FILE, MEDICINES_FILE, SEASONS_FILE};
    return files;
}

const QStringList& row_file_fields(const QString& name)
{
    static const QHash<QString, QStringList> fields = {
        {OBS_FILE, OBS_FIELDS},           {READINGS_FILE, READING_FIELDS},
        {EXERCISE_FILE, EXERCISE_FIELDS}, {USER_FOODS_FILE, USER_FOODS_FIELDS},
        {INJECTIONS_FILE, INJECTION_FIELDS}, {URINE_FILE, URINE_FIELDS},
        {WATER_FILE, WATER_FIELDS},       {LABS_FILE, LAB_FIELDS},
        {DOSE_HISTORY_FILE, DOSE_HISTORY_FIELDS},
    };
    static const QStringList none;
    const auto it = fields.constFind(name);
    return it == fields.constEnd() ? none : *it;
}

} // namespace storage
