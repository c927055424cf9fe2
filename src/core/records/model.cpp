// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/records/model.h"

#include "core/records/kept.h"

#include "core/storage.h"
#include "core/sync/layout.h"

#include <QDateTime>
#include <QDir>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QTimer>

#include <utility>
#include <vector>

namespace records {

using storage::Record;

// Serves the records from memory by comparing file stamps: a getter goes through fresh(), which
// runs the storage loaders again when the kept stamps no longer match the files or can't be relied
// on. Changes on disk reach the same entries through the watcher, whose events restart a short
// timer that ends in check_disk(). An entry holds `stamps` for what was parsed and `seen` for what
// was last noticed, so a read and its signal can happen at different times. A change noticed
// inside a getter is parked in pending_ until that timer fires.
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
    // Reached only by a value outside the enum, since every Kind returns above.
    return {};
}


// Casts 0 to KIND_COUNT - 1 back to Kind, so the enum's values must stay without gaps. The
// exercise file gives Kind::Readings, being the second file of that kind.
std::optional<Kind> kind_of(const QString& file)
{
    for (int k = 0; k < KIND_COUNT; ++k)
        if (files_of(Kind(k)).contains(file))
            return Kind(k);
    return std::nullopt;
}


// Parses nothing: only the stamps are noted as seen, so the first check announces just what
// changed after this point, and rows are loaded when first asked for.
Model::Model(QObject* parent) : QObject(parent), kept_(new Kept[KIND_COUNT])
{
    // A queued connection has to copy the argument of changed(), which needs the type registered
    // under this name.
    qRegisterMetaType<records::Kind>();
    dir_ = storage::records_dir();
    watcher_ = new QFileSystemWatcher(this);
    // Changes come in bursts (a temporary file, its rename, the folder's
    // flush): they are looked at together once the burst is over.
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(60);
    connect(settle_, &QTimer::timeout, this, &Model::check_disk);
    // Each event starts the 60 ms over: with events at 0, 40 and 80 ms, check_disk() runs once, at
    // about 140 ms.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, settle_, qOverload<>(&QTimer::start));
    connect(watcher_, &QFileSystemWatcher::fileChanged, settle_, qOverload<>(&QTimer::start));
    for (int i = 0; i < KIND_COUNT; ++i)
        kept_[i].seen = stamps_of(Kind(i));
    watch();
}

// Defined here because deleting the array needs Kept complete, and the header only declares it.
Model::~Model() = default;

void Model::watch()
{
    // A path that doesn't exist can't be watched. check_disk() and replaced_all() call watch()
    // again, so a folder made later is picked up then.
    if (!QDir(dir_).exists())
        return;
    if (!watcher_->directories().contains(dir_))
        watcher_->addPath(dir_);
    // A file renamed into place is a new file: it is watched afresh.
    QStringList files;
    for (int k = 0; k < KIND_COUNT; ++k)
        for (const QString& f : files_of(Kind(k))) {
            const QString path = QDir(dir_).filePath(f);
            // A file not yet written is left out; once it appears, the event of its folder leads
            // back here through check_disk().
            if (QFile::exists(path) && !watcher_->files().contains(path))
                files << path;
        }
    // In a folder shared with other computers, their folders too: what
    // they write is taken into this computer's files as it arrives.
    if (storage::_shared_layout()) {
        const QString data = storage::data_dir();
        const QString computers = QDir(data).filePath(QLatin1String(shared_care::COMPUTERS_FOLDER));
        // The parent folder is watched too, so a computer that joins later raises an event and
        // gets its own folder watched on the next pass.
        QStringList folders{computers};
        for (const QString& id : shared_care::computers_in(data))
            folders << shared_care::computer_folder(data, id);
        for (const QString& folder : std::as_const(folders))
            if (folder != dir_ && !watcher_->directories().contains(folder))
                files << folder;
    }
    // addPaths() prints a warning when given an empty list.
    if (!files.isEmpty())
        watcher_->addPaths(files);
}

// The reference points into kept_, so a later reload or save of the same kind changes what it
// shows; the public getters hand out copies or a shared log.
Model::Kept& Model::fresh(Kind kind)
{
    Kept& k = kept_[int(kind)];
    std::vector<storage::FileStamp> now = stamps_of(kind);
    if (k.loaded && now == k.stamps && (k.trusted || k.sure(now)))
        return k;
    // Done before loading, so the change is still announced when a loader throws.
    looked(kind, now);
    // The stamps are taken before the read: a change made meanwhile reads again.
    k.loaded = false;
    k.log.reset();
    switch (kind) {
    case Kind::Profile:
        k.profile = storage::load_profile();
        // The injection rows themselves stay kept; only the index over them is built again, by
        // log().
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
        // Readings and walks are loaded together under one set of stamps, so neither list is
        // renewed without the other.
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
        // The places 0, 1 and 2 are fixed: hypos(), medicines() and seasons() read by them, and
        // the table in row_file() saves by them.
        k.rows[0] = storage::load_hypos();
        k.rows[1] = storage::load_medicines();
        k.rows[2] = storage::load_seasons();
        break;
    }
    // Reached only when every load above succeeded. After a throw `loaded` is still false, so the
    // next request reads again.
    k.stamps = std::move(now);
    k.loaded = true;
    // Read while a file was still changing, it is read again next time.
    k.trusted = k.sure(k.stamps);
    return k;
}

void Model::looked(Kind kind, const std::vector<storage::FileStamp>& now)
{
    Kept& k = kept_[int(kind)];
    // Found changed on request: the kind's signal follows from the event
    // loop, not from inside a getter.
    if (now != k.seen) {
        // Once `seen` is moved on, check_disk() finds no difference for this kind any more; the
        // bit in pending_ is what carries the signal there.
        k.seen = now;
        pending_ |= bit(kind);
        settle_->start();
    }
}

// Stricter than the test in fresh(), and it loads nothing. It has to be asked before the store
// writes, because the write changes the stamps.
bool Model::current(Kind kind)
{
    Kept& k = kept_[int(kind)];
    return k.loaded && k.trusted && k.stamps == stamps_of(kind);
}

void Model::wrote(Kind kind, bool forget)
{
    Kept& k = kept_[int(kind)];
    // Taking the new stamps as seen keeps the watcher's event for this save from being announced
    // again; the caller emits the signals itself.
    k.seen = stamps_of(kind);
    k.own = k.seen;
    if (k.glimpsed)
        k.glimpsed = k.seen;
    k.newest.reset();
    // Without `forget` the caller has already put the saved data into the entry, and the new
    // stamps are attached to it. The log isn't cleared on that path, so a caller that changes the
    // injection rows or the profile resets it itself.
    if (forget || !k.loaded) {
        k.loaded = false;
        k.log.reset();
    } else {
        k.stamps = k.seen;
        k.trusted = true;
    }
}

// A Kind added to the enum needs a case here, or only the general signal is sent for it.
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

// For kinds = 5 (bit 0 Profile, bit 2 Weights) the signals of Profile go out, then those of
// Weights, then changed_together(5) once. With no bits set nothing is emitted.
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
    // Settings and Weights give the mask 6: a change of 5 shares bit 2 and calls `then` once, a
    // change of 1 shares nothing. An empty list of kinds gives 0 and never calls it.
    connect(this, &Model::changed_together, context, [mask, then = std::move(then)](quint32 changed) {
        if (changed & mask)
            then();
    });
}

void Model::check_disk()
{
    // Taken and cleared before any signal goes out, so bits set by getters that observers call
    // meanwhile are kept for the next run.
    quint32 changed_kinds = std::exchange(pending_, 0);
    for (int i = 0; i < KIND_COUNT; ++i) {
        Kept& k = kept_[i];
        std::vector<storage::FileStamp> now = stamps_of(Kind(i));
        if (now != k.seen) {
            // A row typed in by hand gets the marks that share it with the
            // other computers.
            if (!shared_care::mark_unmarked(files_of(Kind(i))).isEmpty())
                now = stamps_of(Kind(i));
            // These are the stamps after any marking; with the earlier ones the next check would
            // take the marks just written for another change.
            k.seen = now;
            k.loaded = false;
            k.log.reset();
            if (k.glimpsed)
                k.glimpsed = now;
            k.newest.reset();
            changed_kinds |= bit(Kind(i));
        }
    }
    // Files replaced by a rename are watched again before observers run.
    watch();
    emit_all(changed_kinds);
}

// Drops every entry without comparing stamps, and moves `seen` on so the watcher's events for the
// same replacement aren't told twice.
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
    // With 13 kinds this is (1 << 13) - 1 = 8191, bits 0 to 12 all set.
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
            // The strict comparison keeps the first row of a day: from 4.0 and then 4.2 on the
            // same latest date, 4.0 is returned. Rows whose date doesn't parse are passed over.
            if (d.isValid() && (!newest || d > newest->first))
                newest = QPair<QDate, double>(d, kg);
        }
        return newest;
    }
    // The remembered answer has stamps of its own in `glimpsed`, apart from those of the parsed
    // rows, because this path leaves the entry unloaded.
    if (!k.newest || !k.glimpsed || *k.glimpsed != now || !k.sure(now)) {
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
    // Searched from the end, so the later of two rows for one day is found first.
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        if (rows.at(i).value(storage::field::DATE) == date_text)
            return rows.at(i);
    return std::nullopt;
}

QList<Record> Model::readings()
{
    return fresh(Kind::Readings).rows[0];
}

// What another computer sharing the folder wrote comes in first, then the
// store reads the part asked for.
QStringList Model::curve_dates()
{
    take_in(Kind::Readings);
    return storage::curve_dates();
}

QList<Record> Model::curve_readings(const QString& curve_date)
{
    take_in(Kind::Readings);
    return storage::curve_readings(curve_date);
}

QList<Record> Model::walks_on(const QString& curve_date)
{
    take_in(Kind::Readings);
    return storage::load_exercise(curve_date);
}

storage::ReadingsShown Model::readings_shown(const QString& curve_date, qsizetype spot_count)
{
    take_in(Kind::Readings);
    return storage::readings_shown(curve_date, spot_count);
}

QList<Record> Model::walks()
{
    return fresh(Kind::Readings).rows[1];
}

std::shared_ptr<const injections::Log> Model::log()
{
    // Must come before the test of k.log: loading a changed profile resets the log, and an index
    // for the former dose times would otherwise be handed out.
    const storage::Profile p = profile();
    Kept& k = fresh(Kind::Injections);
    if (!k.log)
        k.log = std::make_shared<const injections::Log>(p, k.rows[0]);
    return k.log;
}

// Makes the same test as fresh() but never loads, which leaves the choice of a partial read to the
// caller.
bool Model::log_kept()
{
    Kept& k = kept_[int(Kind::Injections)];
    const std::vector<storage::FileStamp> now = stamps_of(Kind::Injections);
    if (k.loaded && now == k.stamps && (k.trusted || k.sure(now)))
        return true;
    looked(Kind::Injections, now);  // a change from here on is told
    return false;
}

std::shared_ptr<const injections::Log> Model::log_near(const QDateTime& now)
{
    const storage::Profile p = profile();
    // The partial log goes to the caller only and isn't put into kept_, so it can't be mistaken
    // for the whole one later.
    return log_kept() ? log() : injections::log_near(p, now);
}

std::shared_ptr<const injections::Log> Model::log_for_days(const QDate& first, const std::optional<QDate>& last)
{
    const storage::Profile p = profile();
    return log_kept() ? log() : injections::log_for_days(p, first, last);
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
    // The plan is put together from two kinds, its figures from the settings and its components
    // from the diet file, so whoever shows it has to observe both.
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
    // Asking for any one of the three care lists loads all three.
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

} // namespace records
