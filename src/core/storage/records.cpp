// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/records.h"

#include "core/storage/detail.h"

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

namespace {
// Packs values side by side into `text`, their bounds into `bounds`.
template <typename Values>
void pack(const Values& values, QString& text, QVarLengthArray<quint32, 8>& bounds)
{
    qsizetype total = 0;
    for (const auto& v : values)
        total += v.size();
    text.reserve(total);
    bounds.reserve(values.size() + 1);
    bounds.append(0);
    for (const auto& v : values) {
        text.append(v);
        bounds.append(quint32(text.size()));
    }
}
} // namespace

Record::Record(std::initializer_list<std::pair<QString, QString>> fields)
{
    for (const auto& f : fields)
        insert(f.first, f.second);
}

Record::Record(const QStringList& names, const QStringList& values) : names_(names)
{
    pack(values.size() > names.size() ? values.mid(0, names.size()) : values, text_, bounds_);
}

Record::Record(const QStringList& names, const QString& text, std::span<const quint32> bounds)
    : names_(names), text_(text)
{
    const size_t count = std::min(bounds.size(), size_t(names.size()) + 1);
    if (count > 1)
        bounds_.append(bounds.data(), qsizetype(count));
}

qsizetype Record::index_of(const QString& name) const
{
    // The last of equal names counts, as a later column overrides an earlier one.
    for (qsizetype i = size() - 1; i >= 0; --i)
        if (names_.at(i) == name)
            return i;
    return -1;
}

QString Record::value(const QString& name, const QString& absent) const
{
    const qsizetype i = index_of(name);
    return i >= 0 ? at(i).toString() : absent;
}

std::optional<QString> Record::find(const QString& name) const
{
    const qsizetype i = index_of(name);
    if (i < 0)
        return std::nullopt;
    return at(i).toString();
}

QStringList Record::values() const
{
    QStringList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out << at(i).toString();
    return out;
}

void Record::insert(const QString& name, const QString& value)
{
    QStringList names = names_.mid(0, size());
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
    return size() == names.size() && names_.size() == names.size() && names_ == names;
}

bool Record::operator==(const Record& other) const
{
    if (size() != other.size())
        return false;
    for (qsizetype i = 0; i < size(); ++i) {
        const qsizetype j = other.index_of(names_.at(i));
        if (j < 0 || other.at(j) != at(index_of(names_.at(i))))
            return false;
    }
    return true;
}

const QStringList& known_files()
{
    static const QStringList files = {PROFILE_FILE,  WEIGHT_FILE, OBS_FILE,        READINGS_FILE,
                                      EXERCISE_FILE, DIET_FILE,   USER_FOODS_FILE, SETTINGS_FILE,
                                      INJECTIONS_FILE, URINE_FILE, WATER_FILE, LABS_FILE,
                                      DOSE_HISTORY_FILE};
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
