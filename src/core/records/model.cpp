// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/records/model.h"

#include "core/storage.h"

#include <QDateTime>
#include <QDir>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QTimer>

#include <utility>
#include <vector>

namespace records {

using storage::Record;

QStringList files_of(Kind kind)
{
    switch (kind) {
    case Kind::Profile:
        return {storage::PROFILE_FILE};
    case Kind::Settings:
        return {storage::SETTINGS_FILE};
    case Kind::Weights:
        return {storage::WEIGHT_FILE};
    case Kind::Observations:
        return {storage::OBS_FILE};
    case Kind::Readings:
        return {storage::READINGS_FILE, storage::EXERCISE_FILE};
    case Kind::Injections:
        return {storage::INJECTIONS_FILE};
    case Kind::Urine:
        return {storage::URINE_FILE};
    case Kind::Water:
        return {storage::WATER_FILE};
    case Kind::Labs:
        return {storage::LABS_FILE};
    case Kind::DoseHistory:
        return {storage::DOSE_HISTORY_FILE};
    case Kind::Diet:
        return {storage::DIET_FILE};
    case Kind::UserFoods:
        return {storage::USER_FOODS_FILE};
    case Kind::CareRecords:
        return {storage::HYPO_FILE, storage::MEDICINES_FILE, storage::SEASONS_FILE};
    }
    return {};
}

namespace {

// The kind a row file of add_row and the like belongs to, and the place of
// its rows among the kind's.
struct RowFile {
    Kind kind;
    int part;
    const QStringList* fields;
};

std::optional<RowFile> row_file(const QString& file)
{
    if (file == storage::URINE_FILE)
        return RowFile{Kind::Urine, 0, &storage::URINE_FIELDS};
    if (file == storage::WATER_FILE)
        return RowFile{Kind::Water, 0, &storage::WATER_FIELDS};
    if (file == storage::LABS_FILE)
        return RowFile{Kind::Labs, 0, &storage::LAB_FIELDS};
    if (file == storage::DOSE_HISTORY_FILE)
        return RowFile{Kind::DoseHistory, 0, &storage::DOSE_HISTORY_FIELDS};
    if (file == storage::HYPO_FILE)
        return RowFile{Kind::CareRecords, 0, &storage::HYPO_FIELDS};
    if (file == storage::MEDICINES_FILE)
        return RowFile{Kind::CareRecords, 1, &storage::MEDICINE_FIELDS};
    if (file == storage::SEASONS_FILE)
        return RowFile{Kind::CareRecords, 2, &storage::SEASON_FIELDS};
    return std::nullopt;
}

} // namespace

std::optional<Kind> kind_of(const QString& file)
{
    for (int k = 0; k < KIND_COUNT; ++k)
        if (files_of(Kind(k)).contains(file))
            return Kind(k);
    return std::nullopt;
}

namespace {

std::vector<storage::FileStamp> stamps_of(Kind kind)
{
    std::vector<storage::FileStamp> out;
    for (const QString& f : files_of(kind))
        out.push_back(storage::file_stamp(f));
    return out;
}

bool all_settled(const std::vector<storage::FileStamp>& stamps)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const storage::FileStamp& s : stamps)
        if (s.exists && !s.settled(now))
            return false;
    return true;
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

quint32 bit(Kind kind)
{
    return quint32(1) << int(kind);
}

} // namespace

struct Model::Kept {
    std::vector<storage::FileStamp> stamps;  // of the files the rows kept were read from
    // The files as the model last looked at them, kept or not: a change
    // from these is told, whether or not anything of the kind is kept.
    std::vector<storage::FileStamp> seen;
    bool loaded = false;
    bool trusted = false;  // the rows kept are surely what the files hold
    // What is kept, by kind: only the members of the kind are used.
    storage::Profile profile;
    Settings settings;
    QList<QPair<QString, double>> weights;
    QList<Record> rows[3];
    QList<FoodEntry> foods;
    std::shared_ptr<const injections::Log> log;  // built on request from rows[0]
    // The stamps of a file of which only a few rows were read (the newest
    // weigh-in, one day's check), so that a change to it is told too.
    std::optional<std::vector<storage::FileStamp>> glimpsed;
    std::optional<std::optional<QPair<QDate, double>>> newest;  // read at `glimpsed`
};

Model::Model(QObject* parent) : QObject(parent), kept_(new Kept[KIND_COUNT])
{
    qRegisterMetaType<records::Kind>();
    dir_ = storage::data_dir();
    watcher_ = new QFileSystemWatcher(this);
    // Changes come in bursts (a temporary file, its rename, the folder's
    // flush): they are looked at together once the burst is over.
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(60);
    connect(settle_, &QTimer::timeout, this, &Model::check_disk);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, settle_, qOverload<>(&QTimer::start));
    connect(watcher_, &QFileSystemWatcher::fileChanged, settle_, qOverload<>(&QTimer::start));
    for (int i = 0; i < KIND_COUNT; ++i)
        kept_[i].seen = stamps_of(Kind(i));
    watch();
}

Model::~Model() = default;

void Model::watch()
{
    if (!QDir(dir_).exists())
        return;
    if (!watcher_->directories().contains(dir_))
        watcher_->addPath(dir_);
    // A file renamed into place is a new file: it is watched afresh.
    QStringList files;
    for (int k = 0; k < KIND_COUNT; ++k)
        for (const QString& f : files_of(Kind(k))) {
            const QString path = QDir(dir_).filePath(f);
            if (QFile::exists(path) && !watcher_->files().contains(path))
                files << path;
        }
    if (!files.isEmpty())
        watcher_->addPaths(files);
}

Model::Kept& Model::fresh(Kind kind)
{
    Kept& k = kept_[int(kind)];
    std::vector<storage::FileStamp> now = stamps_of(kind);
    if (k.loaded && now == k.stamps && (k.trusted || all_settled(now)))
        return k;
    looked(kind, now);
    // The stamps are taken before the read: a change made meanwhile reads again.
    k.loaded = false;
    k.log.reset();
    switch (kind) {
    case Kind::Profile:
        k.profile = storage::load_profile();
        kept_[int(Kind::Injections)].log.reset();  // indexed for the dose times
        break;
    case Kind::Settings:
        k.settings = Settings(storage::load_settings());
        break;
    case Kind::Weights:
        k.weights = storage::load_weights();
        break;
    case Kind::Observations:
        k.rows[0] = storage::load_observations();
        break;
    case Kind::Readings:
        k.rows[0] = storage::load_readings();
        k.rows[1] = storage::_load_rows(storage::EXERCISE_FILE);
        break;
    case Kind::Injections:
        k.rows[0] = storage::load_injections();
        break;
    case Kind::Urine:
        k.rows[0] = storage::load_urine_tests();
        break;
    case Kind::Water:
        k.rows[0] = storage::load_water();
        break;
    case Kind::Labs:
        k.rows[0] = storage::load_labs();
        break;
    case Kind::DoseHistory:
        k.rows[0] = storage::load_dose_history();
        break;
    case Kind::Diet:
        k.rows[0] = storage::_load_rows(storage::DIET_FILE);
        break;
    case Kind::UserFoods:
        k.foods = storage::load_user_foods();
        break;
    case Kind::CareRecords:
        k.rows[0] = storage::load_hypos();
        k.rows[1] = storage::load_medicines();
        k.rows[2] = storage::load_seasons();
        break;
    }
    k.stamps = std::move(now);
    k.loaded = true;
    // Read while a file was still changing, it is read again next time.
    k.trusted = all_settled(k.stamps);
    return k;
}

void Model::looked(Kind kind, const std::vector<storage::FileStamp>& now)
{
    Kept& k = kept_[int(kind)];
    // Found changed on request: the kind's signal follows from the event
    // loop, not from inside a getter.
    if (now != k.seen) {
        k.seen = now;
        pending_ |= bit(kind);
        settle_->start();
    }
}

bool Model::current(Kind kind)
{
    Kept& k = kept_[int(kind)];
    return k.loaded && k.trusted && k.stamps == stamps_of(kind);
}

void Model::wrote(Kind kind, bool forget)
{
    Kept& k = kept_[int(kind)];
    k.seen = stamps_of(kind);
    if (k.glimpsed)
        k.glimpsed = k.seen;
    k.newest.reset();
    if (forget || !k.loaded) {
        k.loaded = false;
        k.log.reset();
    } else {
        k.stamps = k.seen;
        k.trusted = true;
    }
}

void Model::emit_changed(Kind kind)
{
    emit changed(kind);
    switch (kind) {
    case Kind::Profile: emit profile_changed(); break;
    case Kind::Settings: emit settings_changed(); break;
    case Kind::Weights: emit weights_changed(); break;
    case Kind::Observations: emit observations_changed(); break;
    case Kind::Readings: emit readings_changed(); break;
    case Kind::Injections: emit injections_changed(); break;
    case Kind::Urine: emit urine_changed(); break;
    case Kind::Water: emit water_changed(); break;
    case Kind::Labs: emit labs_changed(); break;
    case Kind::DoseHistory: emit dose_history_changed(); break;
    case Kind::Diet: emit diet_changed(); break;
    case Kind::UserFoods: emit user_foods_changed(); break;
    case Kind::CareRecords: emit care_records_changed(); break;
    }
}

void Model::emit_all(quint32 kinds)
{
    if (!kinds)
        return;
    for (int k = 0; k < KIND_COUNT; ++k)
        if (kinds & bit(Kind(k)))
            emit_changed(Kind(k));
    emit changed_together(kinds);
}

void Model::observe(QObject* context, std::initializer_list<Kind> kinds, std::function<void()> then)
{
    quint32 mask = 0;
    for (const Kind k : kinds)
        mask |= bit(k);
    connect(this, &Model::changed_together, context, [mask, then = std::move(then)](quint32 changed) {
        if (changed & mask)
            then();
    });
}

void Model::check_disk()
{
    quint32 changed_kinds = std::exchange(pending_, 0);
    for (int i = 0; i < KIND_COUNT; ++i) {
        Kept& k = kept_[i];
        const std::vector<storage::FileStamp> now = stamps_of(Kind(i));
        if (now != k.seen) {
            k.seen = now;
            k.loaded = false;
            k.log.reset();
            if (k.glimpsed)
                k.glimpsed = now;
            k.newest.reset();
            changed_kinds |= bit(Kind(i));
        }
    }
    watch();
    emit_all(changed_kinds);
}

void Model::replaced_all()
{
    for (int i = 0; i < KIND_COUNT; ++i) {
        kept_[i].loaded = false;
        kept_[i].log.reset();
        kept_[i].glimpsed.reset();
        kept_[i].newest.reset();
        kept_[i].seen = stamps_of(Kind(i));
    }
    watch();
    emit_all((quint32(1) << KIND_COUNT) - 1);
}

// ---- Reading ------------------------------------------------------------------------

storage::Profile Model::profile()
{
    return fresh(Kind::Profile).profile;
}

Settings Model::settings()
{
    return fresh(Kind::Settings).settings;
}

QList<QPair<QString, double>> Model::weights()
{
    return fresh(Kind::Weights).weights;
}

std::optional<QPair<QDate, double>> Model::newest_weight()
{
    Kept& k = kept_[int(Kind::Weights)];
    const std::vector<storage::FileStamp> now = stamps_of(Kind::Weights);
    if (k.loaded) {
        std::optional<QPair<QDate, double>> newest;
        for (const auto& [date_text, kg] : fresh(Kind::Weights).weights) {
            const QDate d = QDate::fromString(date_text, Qt::ISODate);
            if (d.isValid() && (!newest || d > newest->first))
                newest = QPair<QDate, double>(d, kg);
        }
        return newest;
    }
    if (!k.newest || !k.glimpsed || *k.glimpsed != now || !all_settled(now)) {
        looked(Kind::Weights, now);
        k.newest = storage::newest_weight();
        k.glimpsed = now;
    }
    return *k.newest;
}

QList<Record> Model::observations()
{
    return fresh(Kind::Observations).rows[0];
}

std::optional<Record> Model::observation(const QString& date_text)
{
    Kept& k = kept_[int(Kind::Observations)];
    if (!k.loaded) {
        // One day's check, read without making records of every day's.
        k.glimpsed = stamps_of(Kind::Observations);
        looked(Kind::Observations, *k.glimpsed);
        return storage::load_observation(date_text);
    }
    const QList<Record>& rows = fresh(Kind::Observations).rows[0];
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        if (rows.at(i).value(storage::field::DATE) == date_text)
            return rows.at(i);
    return std::nullopt;
}

QList<Record> Model::readings()
{
    return fresh(Kind::Readings).rows[0];
}

QList<Record> Model::walks()
{
    return fresh(Kind::Readings).rows[1];
}

std::shared_ptr<const injections::Log> Model::log()
{
    const storage::Profile p = profile();
    Kept& k = fresh(Kind::Injections);
    if (!k.log)
        k.log = std::make_shared<const injections::Log>(p, k.rows[0]);
    return k.log;
}

QList<Record> Model::urine_tests()
{
    return fresh(Kind::Urine).rows[0];
}

QList<Record> Model::water()
{
    return fresh(Kind::Water).rows[0];
}

QList<Record> Model::labs()
{
    return fresh(Kind::Labs).rows[0];
}

QList<Record> Model::dose_history()
{
    return fresh(Kind::DoseHistory).rows[0];
}

storage::SavedDiet Model::diet()
{
    const Settings s = settings();
    storage::SavedDiet diet;
    diet.daily_target = s.text(Setting::DietDailyTarget);
    diet.meals_per_day = s.text(Setting::DietMealsPerDay);
    diet.saved_date = s.text(Setting::DietSavedDate);
    diet.components = fresh(Kind::Diet).rows[0];
    return diet;
}

QList<FoodEntry> Model::user_foods()
{
    return fresh(Kind::UserFoods).foods;
}

QList<Record> Model::hypos()
{
    return fresh(Kind::CareRecords).rows[0];
}

QList<Record> Model::medicines()
{
    return fresh(Kind::CareRecords).rows[1];
}

QList<Record> Model::seasons()
{
    return fresh(Kind::CareRecords).rows[2];
}

// ---- Changing -----------------------------------------------------------------------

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
    wrote(Kind::Weights, true);
    quint32 kinds = bit(Kind::Weights);
    if (profile_change) {
        wrote(Kind::Profile, true);
        kinds |= bit(Kind::Profile);
    }
    emit_all(kinds);
}

bool Model::remove_weight(const QString& date_text, double weight, int occurrence,
                          const std::optional<QPair<QString, QString>>& profile_change)
{
    const bool removed = storage::remove_weight(date_text, weight, occurrence, profile_change);
    if (!removed)
        return false;
    wrote(Kind::Weights, true);
    quint32 kinds = bit(Kind::Weights);
    if (profile_change) {
        wrote(Kind::Profile, true);
        kinds |= bit(Kind::Profile);
    }
    emit_all(kinds);
    return true;
}

void Model::clear_weights()
{
    storage::clear_weights();
    wrote(Kind::Weights, true);
    emit_all(bit(Kind::Weights));
}

void Model::save_observation(const QString& date_text, const Record& fields)
{
    storage::save_observation(date_text, fields);
    wrote(Kind::Observations, true);
    emit_all(bit(Kind::Observations));
}

void Model::add_reading(const QString& date_text, const QString& time_text, double value,
                        const QString& unit, const QString& context, const QString& note,
                        const QString& curve)
{
    storage::add_reading(date_text, time_text, value, unit, context, note, curve);
    wrote(Kind::Readings, true);
    emit_all(bit(Kind::Readings));
}

qsizetype Model::add_new_readings(const QList<Record>& rows)
{
    const qsizetype added = storage::add_new_readings(rows);
    if (added > 0) {
        wrote(Kind::Readings, true);
        emit_all(bit(Kind::Readings));
    }
    return added;
}

void Model::delete_reading(const Record& record, int occurrence)
{
    storage::delete_reading(record, occurrence);
    wrote(Kind::Readings, true);
    emit_all(bit(Kind::Readings));
}

void Model::add_walk(const QString& curve_date, const QString& start, const QString& end)
{
    storage::add_exercise(curve_date, start, end);
    wrote(Kind::Readings, true);
    emit_all(bit(Kind::Readings));
}

void Model::delete_walk(const Record& record, int occurrence)
{
    storage::delete_exercise(record, occurrence);
    wrote(Kind::Readings, true);
    emit_all(bit(Kind::Readings));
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
    const std::optional<RowFile> where = row_file(file);
    if (!where)
        throw storage::StorageError(QStringLiteral("Not a file of records: ") + file);
    Kept& k = kept_[int(where->kind)];
    QList<Record>& rows = k.rows[where->part];
    const bool known = current(where->kind) && own_layout(rows, *where->fields);
    if (file == storage::URINE_FILE)
        storage::add_urine_test(row);
    else if (file == storage::WATER_FILE)
        storage::add_water(row);
    else if (file == storage::LABS_FILE)
        storage::add_lab(row);
    else if (file == storage::DOSE_HISTORY_FILE)
        storage::add_dose_change(row);
    else if (file == storage::HYPO_FILE)
        storage::add_hypo(row);
    else if (file == storage::MEDICINES_FILE)
        storage::add_medicine(row);
    else
        storage::add_season(row);
    // A row with a column the file lacks (the dose history's time) makes
    // the file's columns new: it is read again.
    const bool kept = known && fits(row, *where->fields);
    if (kept)
        rows.append(as_stored(row, *where->fields));
    wrote(where->kind, !kept);
    emit_all(bit(where->kind));
}

bool Model::remove_row(const QString& file, const Record& row)
{
    const std::optional<RowFile> where = row_file(file);
    if (!where)
        throw storage::StorageError(QStringLiteral("Not a file of records: ") + file);
    const bool removed = storage::remove_vet_record(file, row);
    if (removed) {
        wrote(where->kind, true);
        emit_all(bit(where->kind));
    }
    return removed;
}

bool Model::replace_row(const QString& file, const Record& old, const Record& row)
{
    const std::optional<RowFile> where = row_file(file);
    if (!where)
        throw storage::StorageError(QStringLiteral("Not a file of records: ") + file);
    const bool replaced = storage::replace_vet_record(file, old, row);
    if (replaced) {
        wrote(where->kind, true);
        emit_all(bit(where->kind));
    }
    return replaced;
}

void Model::save_diet(double daily_target, double meals_per_day,
                      const QList<storage::DietComponent>& components, const std::optional<QDate>& today)
{
    storage::save_diet(daily_target, meals_per_day, components, today);
    wrote(Kind::Diet, true);
    wrote(Kind::Settings, true);
    emit_all(bit(Kind::Diet) | bit(Kind::Settings));
}

void Model::save_user_food(const QString& name, const QString& ftype, double cals_per_g,
                           std::optional<double> fat, std::optional<double> moist)
{
    storage::save_user_food(name, ftype, cals_per_g, fat, moist);
    wrote(Kind::UserFoods, true);
    emit_all(bit(Kind::UserFoods));
}

void Model::delete_user_food(const QString& name)
{
    storage::delete_user_food(name);
    wrote(Kind::UserFoods, true);
    emit_all(bit(Kind::UserFoods));
}

} // namespace records
