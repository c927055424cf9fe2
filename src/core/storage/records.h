// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data store's records: the error every failure is thrown as, a row of a
// row file, the profile's ordered keys, and the names of the data files and
// of their columns.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace storage {

class StorageError : public std::runtime_error {
public:
    explicit StorageError(const QString& what);
    QString message() const;
};

// A save refused only because some lines of the file can't be rewritten
// faithfully: set_aside_lines() can move those lines to a copy beside the
// file, after which the save can go ahead with nothing lost.
class LinesRefused : public StorageError {
public:
    LinesRefused(const QString& what, const QString& path, const QList<qsizetype>& records,
                 bool has_header);
    QString path;                // the refused file
    QList<qsizetype> records;    // its lines in the way, as records counted from 0
    bool has_header;             // a row file: its first record names the columns
};

// What the rows read from one stretch of a file share: the names of their
// columns, their values' UTF-8 bytes side by side, and where each value
// begins and ends (value i of a row that starts at bound `first` runs from
// bound(first + i) to bound(first + i + 1); a row's last bound is the next
// row's first), in two bytes each where the text is short enough.
struct RecordBlock : QSharedData {
    QStringList names;
    QByteArray text;              // UTF-8
    std::vector<quint16> narrow;  // when the text has at most 65,535 bytes
    std::vector<quint32> wide;    // otherwise
    quint32 bound(size_t k) const { return wide.empty() ? narrow[k] : wide[k]; }
    // Takes the bounds of `text`, in the smaller form where it fits.
    void set_bounds(std::vector<quint32>&& bounds);
};

// A row of a row file: field name -> text. An absent field differs from an
// empty one. Rows read from one file share their list of field names, and
// their values lie side by side as UTF-8 in blocks shared by many rows, with
// the bounds of their values, so a row read from a file costs no allocation
// of its own and takes little more than its bytes in the file. A value's
// text is decoded when it is asked for.
class Record {
public:
    Record() = default;
    Record(std::initializer_list<std::pair<QString, QString>> fields);
    // The fields named in `names`, with `values` in the same order (as many
    // as there are values; the rest are absent).
    Record(const QStringList& names, const QStringList& values);
    // The row of `block` whose `count` values start at bound `first` (at
    // most as many as the block names).
    Record(const QExplicitlySharedDataPointer<RecordBlock>& block, quint32 first, quint32 count);

    bool isEmpty() const { return size() == 0; }
    qsizetype size() const { return count_; }
    bool contains(const QString& name) const { return index_of(name) >= 0; }
    // The text of a field, or `absent` when the row lacks it.
    QString value(const QString& name, const QString& absent = QString()) const;
    // The text of a field, or nothing when the row lacks it.
    std::optional<QString> find(const QString& name) const;
    void insert(const QString& name, const QString& value);
    QStringList keys() const { return names().mid(0, size()); }
    QStringList values() const;
    // The i-th value's UTF-8 bytes, as a view that lasts as long as the
    // record is unchanged: for readers that look at many rows without
    // decoding every value.
    QByteArrayView at(qsizetype i) const
    {
        const size_t k = first_ + size_t(i);
        const quint32 from = block_->bound(k);
        return QByteArrayView(block_->text).sliced(from, block_->bound(k + 1) - from);
    }
    const QStringList& names() const;
    // True when the row holds exactly these fields, in this order.
    bool has_layout(const QStringList& names) const;
    bool operator==(const Record& other) const;
    bool operator!=(const Record& other) const { return !(*this == other); }

private:
    qsizetype index_of(const QString& name) const;
    QString text_at(qsizetype i) const;  // the i-th value's text
    // names may be longer than the values (fields of a short row)
    QExplicitlySharedDataPointer<RecordBlock> block_;
    quint32 first_ = 0;
    quint32 count_ = 0;
};

// The profile record: key -> text, keys kept in first-insertion order.
class Profile {
public:
    bool isEmpty() const { return items_.isEmpty(); }
    int size() const { return items_.size(); }
    bool contains(const QString& key) const;
    // The value of key, or an empty text when the key is absent.
    QString value(const QString& key) const;
    std::optional<QString> find(const QString& key) const;
    // Replaces the value of key, or adds the key at the end.
    void set(const QString& key, const QString& text);
    QStringList keys() const;
    const QList<QPair<QString, QString>>& items() const { return items_; }

private:
    QList<QPair<QString, QString>> items_;
};

inline const QString PROFILE_FILE = QStringLiteral("dog_profile.csv");
inline const QString WEIGHT_FILE = QStringLiteral("weight_log.csv");
inline const QString OBS_FILE = QStringLiteral("observations.csv");
inline const QString READINGS_FILE = QStringLiteral("glucose_readings.csv");
inline const QString EXERCISE_FILE = QStringLiteral("curve_exercise.csv");
inline const QString DIET_FILE = QStringLiteral("diet_plan.csv");
inline const QString USER_FOODS_FILE = QStringLiteral("my_foods.csv");
inline const QString SETTINGS_FILE = QStringLiteral("app_settings.csv");
inline const QString INJECTIONS_FILE = QStringLiteral("injections.csv");
inline const QString URINE_FILE = QStringLiteral("urine_tests.csv");
inline const QString WATER_FILE = QStringLiteral("water_intake.csv");
inline const QString LABS_FILE = QStringLiteral("lab_results.csv");
inline const QString DOSE_HISTORY_FILE = QStringLiteral("dose_history.csv");

// The data files, in catalogue order.
const QStringList& known_files();

// The columns most row files share, each spelled here once.
namespace field {
inline const QString DATE = QStringLiteral("date");
inline const QString TIME = QStringLiteral("time");
inline const QString NOTE = QStringLiteral("note");
} // namespace field

inline const QStringList WEIGHT_FIELDS = {field::DATE, "weight_kg"};
inline const QStringList OBS_FIELDS = {field::DATE, "eating", "drinking", "weeing", "energy", "notes"};
inline const QStringList READING_FIELDS = {field::DATE, field::TIME, "value", "unit", "context", field::NOTE, "curve"};
inline const QStringList EXERCISE_FIELDS = {"curve", "start", "end"};
inline const QStringList DIET_FIELDS = {"name", "grams", "kcal", "fat", "moist"};
inline const QStringList INJECTION_FIELDS = {field::DATE, field::TIME, "slot", "units", "outcome", "by", field::NOTE};
inline const QStringList URINE_FIELDS = {field::DATE, field::TIME, "glucose", "ketones", field::NOTE};
inline const QStringList WATER_FIELDS = {field::DATE, "ml", field::NOTE};
inline const QStringList LAB_FIELDS = {field::DATE, "test", "value", "unit", field::NOTE};
inline const QStringList DOSE_HISTORY_FIELDS = {field::DATE, "dose", "frequency", "time_am", "time_pm"};
// The dose history's column kept since changes have their time of day; a
// history without it gains it with the first change that has one.
inline const QString DOSE_HISTORY_TIME_FIELD = QStringLiteral("time");
inline const QStringList USER_FOODS_FIELDS = {"name", "type", "cals_per_g", "fat", "moist"};

// The columns the first line of a row file must name for the file to be
// saved again; empty for the files without such a line (the profile and the
// settings), the diet plan (always written whole) and the weigh-ins (read by
// position, under a first line of the owner's own words if it has one).
const QStringList& row_file_fields(const QString& name);

} // namespace storage
