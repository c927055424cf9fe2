#pragma once
// The data store: eight CSV files in the data folder (a `data` folder beside
// the program, or the per-user folder of an installed copy; see data_dir).
// Every operation opens, reads and closes its file; every change rewrites the
// whole file through one atomic write. Readers that keep a few rows of a
// large file make records of those rows only. Failures to read or write are thrown
// as storage::StorageError, whose text names the file and the reason.

#include "core/food.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>

#include "core/storage/csv.h"
#include "core/storage/records.h"

namespace storage {

// ---- Folders -------------------------------------------------------------
QString app_dir();
// The one place that decides where the records live: a `data` folder beside
// the executable when it exists or can be made there (a portable copy, a
// build folder); otherwise, as for a program installed in a folder the owner
// can't write, the per-user folder. An existing `data` folder beside the
// executable always wins. Created when missing, on every call.
QString data_dir();
QString data_path(const QString& filename);
// The per-user data folder (~/.local/share/quillaby and the like).
QString per_user_data_dir();
// The choice data_dir makes, for a given executable folder and per-user
// folder; creates the folder it picks. A folder of the system's own
// programs (under /usr) never gets a new `data` folder, even when the
// running user could write there (root).
QString _pick_data_dir(const QString& exe_dir, const QString& per_user);
bool _system_folder(const QString& dir);
// Tests point the program at a folder of their own, which then stands in for
// the executable's folder and always holds the data (never the per-user
// folder); an empty text goes back to the folder of the executable.
void set_app_dir_for_tests(const QString& dir);

// ---- Files -----------------------------------------------------------------
// Replaces the file at path with what write_fn appends to the text it is
// handed, through a temporary "*.tmp" file beside it that is synced and then
// renamed over the target. On failure the target is untouched, the temporary
// file is removed, and StorageError is thrown.
void _atomic_write(const QString& path, const std::function<void(QString&)>& write_fn);
// The same for raw bytes.
void _atomic_write_bytes(const QString& path, const QByteArray& bytes);

// The text of a data file, or absent when it does not exist. Throws when it
// cannot be read or is not valid UTF-8. One leading byte-order mark is dropped.
std::optional<QString> _read_text(const QString& path);

// ---- Rewrites that would lose rows are refused ------------------------------
// Why a row file of these records can't be rewritten with `fields` without
// losing or changing rows it could not read (its first line lacks one of
// the fields, or a row holds more values than the first line names); empty
// when it can.
QString _row_file_refusal(const QList<QStringList>& records, const QStringList& fields);
// The same for a key-value file: a record of one field; with two_fields_only,
// also a record of more than two.
QString _key_value_refusal(const QList<QStringList>& records, bool two_fields_only);

// True when the UTF-8 text reads as records of at most `width` fields and
// does not end inside a quoted field, cutting it as the reader does (a quote
// opens a quoted field only where a field starts).
bool _rows_fit(QByteArrayView text, qsizetype width);

// ---- Key-value files ---------------------------------------------------------
Profile load_profile();
void save_profile(const Profile& record);
std::optional<QString> get_setting(const QString& key, const std::optional<QString>& dflt = std::nullopt);
QString get_setting_or(const QString& key, const QString& dflt);
void set_setting(const QString& key, const QString& value);
// Several settings in one write: all of them saved, or none.
void set_settings(const QList<QPair<QString, QString>>& changes);

// ---- Row files ------------------------------------------------------------------
QList<Record> _load_rows(const QString& filename);
void _rewrite(const QString& filename, const QStringList& fields, const QList<Record>& rows);
void _append_row(const QString& filename, const QStringList& fields, const Record& row);

// Weights
QList<QPair<QString, double>> load_weights();
// The weigh-in of load_weights with the latest ISO date (of several on that
// date the first); weigh-ins whose date is not an ISO date are left out.
// Only the rows that could be newer are decoded.
std::optional<QPair<QDate, double>> newest_weight();
// With a profile change (key, text), the weigh-in and the profile are saved
// together or not at all.
void add_weight(const QString& date_text, double weight,
                const std::optional<QPair<QString, QString>>& profile_change = std::nullopt);
void clear_weights();

// Observations
QList<Record> load_observations();
// The `count` newest daily records, as load_observations orders them.
QList<Record> newest_observations(qsizetype count);
std::optional<Record> load_observation(const QString& date_text);
void save_observation(const QString& date_text, const Record& fields);

// Glucose readings
QList<Record> load_readings();
void add_reading(const QString& date_text, const QString& time_text, double value,
                 const QString& unit, const QString& context, const QString& note = QString(),
                 const QString& curve = QString());
QList<Record> spot_readings();
QList<Record> curve_readings(const QString& curve_date);
// What a view of the readings shows, from one read of the file: the
// readings of one curve in stored order (none for an empty date), and the newest `spot_count` spot
// checks, newest first by date and then time text (readings of the same
// moment in stored order).
struct ReadingsShown {
    QList<Record> curve;
    QList<Record> spots;
};
ReadingsShown readings_shown(const QString& curve_date, qsizetype spot_count);
// Every curve date in the readings, each once, newest first.
QStringList curve_dates();
// True when two rows hold the same text in every field either has (a
// missing field counting as empty).
bool same_row(const Record& a, const Record& b);

// Removes the stored row equal to `record` in every field; of several
// identical rows, the `occurrence`-th (from 0) in file order. The file is
// rewritten whether or not such a row was found.
void delete_reading(const Record& record, int occurrence = 0);
// Adds, in one rewrite, each row (READING_FIELDS) unless a reading with the
// same curve, time, value and unit is stored already or was added before it.
// Returns how many were added; nothing is written when that is none.
qsizetype add_new_readings(const QList<Record>& rows);

// Exercise bands
QList<Record> load_exercise(const QString& curve_date);
void add_exercise(const QString& curve_date, const QString& start, const QString& end);
// As delete_reading, for a walk.
void delete_exercise(const Record& record, int occurrence = 0);

// Diet. A component holds name, grams, kcal, fat, moist; grams and kcal are
// numbers (absent counts as 0), fat and moist optional numbers.
struct DietComponent {
    QString name;
    std::optional<double> grams;
    std::optional<double> kcal;
    std::optional<double> fat;
    std::optional<double> moist;
};
struct SavedDiet {
    QString daily_target;
    QString meals_per_day;
    QString saved_date;
    QList<Record> components;
};
void save_diet(double daily_target, double meals_per_day, const QList<DietComponent>& components,
               const std::optional<QDate>& today = std::nullopt);
SavedDiet load_diet();

// Own foods
QList<FoodEntry> load_user_foods();
void save_user_food(const QString& name, const QString& ftype, double cals_per_g,
                    std::optional<double> fat, std::optional<double> moist);
void delete_user_food(const QString& name);

// ---- Backup -----------------------------------------------------------------------
QString backup_default_name(const std::optional<QDate>& today = std::nullopt);
// The files a backup takes: every *.csv file of the data folder, sorted.
QStringList backup_files();
inline const QString NOTHING_TO_BACK_UP = QStringLiteral(
    "There's nothing to back up yet: nothing has been saved in the app so far.");
// Thrown by export_backup when there is nothing to back up; no file is written.
class NothingToBackUp : public StorageError {
public:
    using StorageError::StorageError;
};
void export_backup(const QString& zip_path);
// A backup file larger than this inside an archive is refused.
inline constexpr qint64 MAX_MEMBER_BYTES = qint64(64) << 20;
// Replaces the data files with the backup's, all of them or none: a damaged
// or oversized archive is refused before anything changes. Returns how many
// files were restored.
int restore_backup(const QString& zip_path);

// One entry of a zip archive's list of files, as checked against the archive.
struct ZipEntry {
    QString name;
    QByteArray raw_name;
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    quint32 compressed = 0;
    quint32 size = 0;
    quint32 offset = 0;
};
// The entries of a zip archive after checking that its list of files, its
// entry count and every member's own header agree and that no members
// overlap; throws StorageError naming what is wrong.
QList<ZipEntry> _verify_zip(const QString& zip_path);

} // namespace storage
