// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records in memory: one object that keeps each record file of the data
// folder parsed into rows, hands them out read-only, and makes every change
// to them through the data store (the atomic writer, the refusals and the
// journal). Whoever shows records observes it: each kind of record has a
// signal of its own, emitted after a save from any route and when a file
// changes on disk (an edit by hand, a restore, another program).
//
// A file is read again only when its stamp (size, time, file number) is no
// longer the one kept. Rows the model wrote itself are kept as written, so
// a save is followed by no read; rows read from a file changed within the
// last second are read again on the next request until the file settles,
// since a change in place within the file system's tick could keep its stamp.

#include "core/injections.h"
#include "core/records/settings.h"
#include "core/storage/diet.h"
#include "core/storage/file_stamp.h"
#include "core/storage/readings.h"
#include "core/storage/records.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace records {

enum class Kind {
    Profile,
    Settings,
    Weights,
    Observations,  // the daily checks
    Readings,      // glucose readings and the walks marked on curves
    Injections,
    Urine,
    Water,
    Labs,
    DoseHistory,
    Diet,          // the saved meal plan
    UserFoods,
    CareRecords,   // hypo episodes, other medicines, seasons
};
inline constexpr int KIND_COUNT = int(Kind::CareRecords) + 1;

// The record files a kind is kept in.
QStringList files_of(Kind kind);
// The kind a record file belongs to; nothing for a file that is none.
std::optional<Kind> kind_of(const QString& file);

class Model : public QObject {
    Q_OBJECT
public:
    // Works on the data folder chosen when it is made (storage::data_dir).
    explicit Model(QObject* parent = nullptr);
    ~Model() override;

    // ---- Reading: each throws storage::StorageError as a load does. ----
    storage::Profile profile();
    Settings settings();
    QList<QPair<QString, double>> weights();
    // The weigh-in with the latest ISO date (of several that day the first),
    // without making every weigh-in a record while only it is asked for.
    std::optional<QPair<QDate, double>> newest_weight();
    QList<storage::Record> observations();
    // The last daily record of a day, read alone while the others aren't kept.
    std::optional<storage::Record> observation(const QString& date_text);
    QList<storage::Record> readings();
    QList<storage::Record> walks();
    // The days that have a glucose curve, as the store lists them (from its
    // kept index of the readings, without making them records).
    QStringList curve_dates();
    // A day's curve readings, and the walks marked on it, read alone.
    QList<storage::Record> curve_readings(const QString& curve_date);
    QList<storage::Record> walks_on(const QString& curve_date);
    // What Monitoring shows at first: a curve's readings and the newest
    // spot checks (see storage::readings_shown).
    storage::ReadingsShown readings_shown(const QString& curve_date, qsizetype spot_count);
    // The injection log, indexed for the profile's dose times.
    std::shared_ptr<const injections::Log> log();
    // The log as far as the dose day at `now` needs it (the chip, Home's dose
    // card, the reminders; see injections::log_near): the whole log when it
    // is kept, else only the recent rows, so a start reads no more.
    std::shared_ptr<const injections::Log> log_near(const QDateTime& now);
    // The log as far as the days from `first` to `last` need it (a curve's
    // marks; see injections::log_for_days), likewise.
    std::shared_ptr<const injections::Log> log_for_days(const QDate& first, const std::optional<QDate>& last);
    QList<storage::Record> urine_tests();
    QList<storage::Record> water();
    QList<storage::Record> labs();
    QList<storage::Record> dose_history();
    storage::SavedDiet diet();
    QList<FoodEntry> user_foods();
    QList<storage::Record> hypos();
    QList<storage::Record> medicines();
    QList<storage::Record> seasons();

    // ---- Changing: each throws as the store's save does, with nothing kept
    // changed then. ----
    void save_profile(const storage::Profile& profile);
    // The profile with rows added to the dose history, both or neither.
    void save_profile_with_dose_changes(const storage::Profile& profile,
                                        const QList<storage::Record>& added);
    void set(Setting setting, const QString& text);
    void set(const QList<QPair<Setting, QString>>& changes);
    void add_weight(const QString& date_text, double weight,
                    const std::optional<QPair<QString, QString>>& profile_change = std::nullopt);
    bool remove_weight(const QString& date_text, double weight, int occurrence,
                       const std::optional<QPair<QString, QString>>& profile_change = std::nullopt);
    void clear_weights();
    void save_observation(const QString& date_text, const storage::Record& fields);
    void add_reading(const QString& date_text, const QString& time_text, double value,
                     const QString& unit, const QString& context, const QString& note = QString(),
                     const QString& curve = QString());
    qsizetype add_new_readings(const QList<storage::Record>& rows);
    void delete_reading(const storage::Record& record, int occurrence = 0);
    void add_walk(const QString& curve_date, const QString& start, const QString& end);
    void delete_walk(const storage::Record& record, int occurrence = 0);
    void save_injection(const storage::Record& row,
                        const std::optional<storage::Record>& replacing = std::nullopt);
    // A row of one of the vet's and care records' files (storage::URINE_FILE,
    // WATER_FILE, LABS_FILE, HYPO_FILE, MEDICINES_FILE, SEASONS_FILE).
    void add_row(const QString& file, const storage::Record& row);
    bool remove_row(const QString& file, const storage::Record& row);
    bool replace_row(const QString& file, const storage::Record& old, const storage::Record& row);
    void save_diet(double daily_target, double meals_per_day,
                   const QList<storage::DietComponent>& components,
                   const std::optional<QDate>& today = std::nullopt);
    void save_user_food(const QString& name, const QString& ftype, double cals_per_g,
                        std::optional<double> fat, std::optional<double> moist);
    void delete_user_food(const QString& name);

    // Every file may have changed (a backup was restored): everything kept
    // is read again on request and every kind's signal emitted.
    void replaced_all();
    // Looks at the files now, as the watcher does when the folder changes:
    // every kind whose file changed on disk is read again on request and
    // its signal emitted at once.
    void check_disk();

    // Calls `then` (in the thread and lifetime of `context`) after any of
    // `kinds` changed; a change of several at once calls it once.
    void observe(QObject* context, std::initializer_list<Kind> kinds, std::function<void()> then);

signals:
    // After any kind changed, with the kind.
    void changed(records::Kind kind);
    void profile_changed();
    void settings_changed();
    void weights_changed();
    void observations_changed();
    void readings_changed();
    void injections_changed();
    void urine_changed();
    void water_changed();
    void labs_changed();
    void dose_history_changed();
    void diet_changed();
    void user_foods_changed();
    void care_records_changed();
    // After the signals of one change, once, with the bits (1 << Kind) of
    // every kind it changed.
    void changed_together(quint32 kinds);

private:
    struct Kept;
    // The kept entry of `kind`, read again first when its files changed.
    Kept& fresh(Kind kind);
    // Before a save: true when what is kept of `kind` is what is on disk, so
    // the save's result can be kept without reading the file again.
    bool current(Kind kind);
    // After a save: the files' new stamps, with what is kept (if anything)
    // trusted as written; or, with `forget`, nothing kept.
    void wrote(Kind kind, bool forget);
    // A request found the files of `kind` as `now`: when they changed since
    // last looked at, the kind's signal is due.
    void looked(Kind kind, const std::vector<storage::FileStamp>& now);
    // True when the whole injection log is kept as the file stands.
    bool log_kept();
    void emit_changed(Kind kind);
    void emit_all(quint32 kinds);
    // After a save whose result isn't kept: the kinds are read again on
    // request, and told.
    void forget_and_tell(quint32 kinds);
    void watch();
    std::unique_ptr<Kept[]> kept_;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* settle_ = nullptr;
    QString dir_;
    quint32 pending_ = 0;  // kinds read again on request, their signals still to come
};

} // namespace records

Q_DECLARE_METATYPE(records::Kind)
