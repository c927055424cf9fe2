// SPDX-License-Identifier: GPL-3.0-or-later
// The records model's changes: each made through the data store, what it
// changed kept without reading the file again where that is sure, and the
// kinds changed told.
#include "core/records/model.h"

#include "core/records/kept.h"
#include "core/storage.h"

namespace records {

using storage::Record;

namespace {

// A row file of add_row and the like: its kind, the place of its rows
// among the kind's, its columns and the store's way to add a row to it.
struct RowFile {
    const QString* file;
    Kind kind;
    int part;
    const QStringList* fields;
    void (*add)(const Record&);
};

const RowFile& row_file(const QString& file)
{
    static const RowFile table[] = {
        {&storage::URINE_FILE, Kind::Urine, 0, &storage::URINE_FIELDS, storage::add_urine_test},
        {&storage::WATER_FILE, Kind::Water, 0, &storage::WATER_FIELDS, storage::add_water},
        {&storage::LABS_FILE, Kind::Labs, 0, &storage::LAB_FIELDS, storage::add_lab},
        {&storage::DOSE_HISTORY_FILE, Kind::DoseHistory, 0, &storage::DOSE_HISTORY_FIELDS,
         storage::add_dose_change},
        {&storage::HYPO_FILE, Kind::CareRecords, 0, &storage::HYPO_FIELDS, storage::add_hypo},
        {&storage::MEDICINES_FILE, Kind::CareRecords, 1, &storage::MEDICINE_FIELDS, storage::add_medicine},
        {&storage::SEASONS_FILE, Kind::CareRecords, 2, &storage::SEASON_FIELDS, storage::add_season},
    };
    for (const RowFile& r : table)
        if (*r.file == file)
            return r;
    throw storage::StorageError(QStringLiteral("Not a file of records: ") + file);
}


// A row as it reads back from a file whose columns are `fields`.
Record as_stored(const Record& row, const QStringList& fields)
{
    QStringList values;
    for (const QString& f : fields)
        values << row.value(f);
    return Record(fields, values);
}

// True when rows kept of a file show it written in exactly the columns
// `fields`, so a row added to it reads back as as_stored() makes it.
bool own_layout(const QList<Record>& rows, const QStringList& fields)
{
    return rows.isEmpty() || rows.first().has_layout(fields);
}

// True when a row has no column beyond `fields`, so adding it leaves the
// file's columns as they are.
bool fits(const Record& row, const QStringList& fields)
{
    for (const QString& name : row.keys())
        if (!fields.contains(name))
            return false;
    return true;
}

} // namespace

// ---- Changing -----------------------------------------------------------------------

void Model::forget_and_tell(quint32 kinds)
{
    for (int k = 0; k < KIND_COUNT; ++k)
        if (kinds & bit(Kind(k)))
            wrote(Kind(k), true);
    emit_all(kinds);
}

void Model::save_profile(const storage::Profile& profile)
{
    storage::save_profile(profile);
    Kept& k = kept_[int(Kind::Profile)];
    k.profile = profile;
    k.loaded = true;
    wrote(Kind::Profile, false);
    kept_[int(Kind::Injections)].log.reset();
    emit_all(bit(Kind::Profile));
}

void Model::save_profile_with_dose_changes(const storage::Profile& profile,
                                           const QList<Record>& added)
{
    storage::save_profile_with_dose_changes(profile, added);
    Kept& k = kept_[int(Kind::Profile)];
    k.profile = profile;
    k.loaded = true;
    wrote(Kind::Profile, false);
    kept_[int(Kind::Injections)].log.reset();
    wrote(Kind::DoseHistory, true);
    emit_all(bit(Kind::Profile) | (added.isEmpty() ? 0 : bit(Kind::DoseHistory)));
}

void Model::set(Setting setting, const QString& text)
{
    set(QList<QPair<Setting, QString>>{{setting, text}});
}

void Model::set(const QList<QPair<Setting, QString>>& changes)
{
    QList<QPair<QString, QString>> stored;
    for (const auto& c : changes)
        stored.append({key(c.first), c.second});
    const bool known = current(Kind::Settings);
    storage::set_settings(stored);
    Kept& k = kept_[int(Kind::Settings)];
    if (known) {
        // As the store writes them: earlier records of those names dropped,
        // the new ones at the end.
        QList<QPair<QString, QString>> items;
        for (const auto& item : k.settings.items()) {
            bool replaced = false;
            for (const auto& c : stored)
                replaced = replaced || item.first == c.first;
            if (!replaced)
                items.append(item);
        }
        items.append(stored);
        k.settings = Settings(items);
    }
    wrote(Kind::Settings, !known);
    emit_all(bit(Kind::Settings));
}

void Model::add_weight(const QString& date_text, double weight,
                       const std::optional<QPair<QString, QString>>& profile_change)
{
    storage::add_weight(date_text, weight, profile_change);
    forget_and_tell(bit(Kind::Weights) | (profile_change ? bit(Kind::Profile) : 0));
}

bool Model::remove_weight(const QString& date_text, double weight, int occurrence,
                          const std::optional<QPair<QString, QString>>& profile_change)
{
    const bool removed = storage::remove_weight(date_text, weight, occurrence, profile_change);
    if (!removed)
        return false;
    forget_and_tell(bit(Kind::Weights) | (profile_change ? bit(Kind::Profile) : 0));
    return true;
}

void Model::clear_weights()
{
    storage::clear_weights();
    forget_and_tell(bit(Kind::Weights));
}

void Model::save_observation(const QString& date_text, const Record& fields)
{
    storage::save_observation(date_text, fields);
    forget_and_tell(bit(Kind::Observations));
}

void Model::add_reading(const QString& date_text, const QString& time_text, double value,
                        const QString& unit, const QString& context, const QString& note,
                        const QString& curve)
{
    storage::add_reading(date_text, time_text, value, unit, context, note, curve);
    forget_and_tell(bit(Kind::Readings));
}

qsizetype Model::add_new_readings(const QList<Record>& rows)
{
    const qsizetype added = storage::add_new_readings(rows);
    if (added > 0) {
        forget_and_tell(bit(Kind::Readings));
    }
    return added;
}

void Model::delete_reading(const Record& record, int occurrence)
{
    storage::delete_reading(record, occurrence);
    forget_and_tell(bit(Kind::Readings));
}

void Model::add_walk(const QString& curve_date, const QString& start, const QString& end)
{
    storage::add_exercise(curve_date, start, end);
    forget_and_tell(bit(Kind::Readings));
}

void Model::delete_walk(const Record& record, int occurrence)
{
    storage::delete_exercise(record, occurrence);
    forget_and_tell(bit(Kind::Readings));
}

void Model::save_injection(const Record& row, const std::optional<Record>& replacing)
{
    Kept& k = kept_[int(Kind::Injections)];
    const bool known = current(Kind::Injections) && own_layout(k.rows[0], storage::INJECTION_FIELDS)
                       && fits(row, storage::INJECTION_FIELDS);
    storage::save_injection(row, replacing);
    if (known) {
        // The rewrite takes out the first stored row equal to the one
        // replaced and adds the new one at the end.
        if (replacing)
            for (qsizetype i = 0; i < k.rows[0].size(); ++i)
                if (storage::same_row(k.rows[0].at(i), *replacing)) {
                    k.rows[0].removeAt(i);
                    break;
                }
        k.rows[0].append(as_stored(row, storage::INJECTION_FIELDS));
        k.log.reset();
    }
    wrote(Kind::Injections, !known);
    emit_all(bit(Kind::Injections));
}

void Model::add_row(const QString& file, const Record& row)
{
    const RowFile& where = row_file(file);
    Kept& k = kept_[int(where.kind)];
    QList<Record>& rows = k.rows[where.part];
    const bool known = current(where.kind) && own_layout(rows, *where.fields);
    where.add(row);
    // A row with a column the file lacks (the dose history's time) makes
    // the file's columns new: it is read again.
    const bool kept = known && fits(row, *where.fields);
    if (kept)
        rows.append(as_stored(row, *where.fields));
    wrote(where.kind, !kept);
    emit_all(bit(where.kind));
}

bool Model::remove_row(const QString& file, const Record& row)
{
    const Kind kind = row_file(file).kind;
    const bool removed = storage::remove_vet_record(file, row);
    if (removed) {
        forget_and_tell(bit(kind));
    }
    return removed;
}

bool Model::replace_row(const QString& file, const Record& old, const Record& row)
{
    const Kind kind = row_file(file).kind;
    const bool replaced = storage::replace_vet_record(file, old, row);
    if (replaced) {
        forget_and_tell(bit(kind));
    }
    return replaced;
}

void Model::save_diet(double daily_target, double meals_per_day,
                      const QList<storage::DietComponent>& components, const std::optional<QDate>& today)
{
    storage::save_diet(daily_target, meals_per_day, components, today);
    forget_and_tell(bit(Kind::Diet) | bit(Kind::Settings));
}

void Model::save_user_food(const QString& name, const QString& ftype, double cals_per_g,
                           std::optional<double> fat, std::optional<double> moist)
{
    storage::save_user_food(name, ftype, cals_per_g, fat, moist);
    forget_and_tell(bit(Kind::UserFoods));
}

void Model::delete_user_food(const QString& name)
{
    storage::delete_user_food(name);
    forget_and_tell(bit(Kind::UserFoods));
}

} // namespace records
