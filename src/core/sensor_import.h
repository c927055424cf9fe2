// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the CSV export of a flash glucose sensor's app or web portal, and
// turning the days the owner picks into glucose-curve readings.
//
// The export may begin with a byte-order mark and a few lines of its own
// before the header, which is the first line naming both "Device Timestamp"
// and "Record Type". Columns are found by name, in any order. Record type 0
// is an automatic reading (its value in the "Historic Glucose …" column),
// 1 a scan ("Scan Glucose …"); every other type is left out. Timestamps are
// day-month-year, month-day-year with AM/PM, or year-month-day; the file
// itself decides between the first two (AM/PM, or a number above 12), and
// day first wins when it can't tell.

#include "core/storage.h"

#include <QDate>
#include <QIODevice>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace sensor {

// One reading of the export, as it will be stored.
struct Reading {
    QDate date;
    QString time;   // "HH:mm"
    QString value;  // one decimal, in the file's unit; "LO" or "HI" beyond the sensor's range
    QString unit;   // "mmol/L" or "mg/dL"

    bool operator==(const Reading&) const = default;
};

// A day found in the export.
struct Day {
    QDate date;
    int readings = 0;
    QString first;  // "HH:mm" of its earliest and latest reading
    QString last;

    bool operator==(const Day&) const = default;
};

// Which order a timestamp's first two numbers are in.
enum class DateOrder { DayFirst, MonthFirst };

// A reading as an export is held: a large export holds millions, so each is
// a few bytes, and becomes a Reading only when it is used.
struct Entry {
    qint32 day = 0;       // its date, as a Julian day
    qint16 minutes = 0;   // its time, in minutes of the day
    bool mgdl = false;    // its unit: mg/dL, else mmol/L
    qint32 tenths = 0;    // its value in tenths of the unit
    qint8 beyond = 0;     // a "LO" cell (-1) or a "HI" one (1): no value, tenths 0
};

struct Export {
    std::vector<Entry> entries;  // by date and time; a reading repeated in the file once
    QList<Day> days;          // oldest first
    // Readings the sensor could not measure, "LO" or "HI" cells: kept as
    // entries (stored as "LO" and "HI") and counted here.
    int below_range = 0;
    int above_range = 0;
    // Readings left out because no glucose meter gives them (below 1.1 or
    // above 35 mmol/L, 20 and 630 mg/dL): a damaged or hand-edited file.
    int impossible = 0;
    // Rows of insulin the export holds (record type 4): left out, since the
    // injection log is where doses are kept.
    int insulin = 0;
    // Set when nothing in the file tells its date order and, read day first,
    // its days lie far apart though close the other way (12 January, February
    // and March, or 1–3 December): the file's first timestamp. `order` is the
    // order the readings were read in.
    QString unsure_stamp;
    DateOrder order = DateOrder::DayFirst;
};

// The lowest and highest glucose any meter or sensor gives: every number
// from here to there is kept as read.
inline constexpr double LOWEST_MMOL = 1.1;
inline constexpr double HIGHEST_MMOL = 35.0;
inline constexpr double LOWEST_MGDL = 20.0;
inline constexpr double HIGHEST_MGDL = 630.0;

// What the owner is told of a file that holds no readings to import: which
// exports work, by the columns looked for.
QString not_an_export_text();

// The owner's words for the readings beyond the sensor's range; empty when
// there are none. A reading below the range may have been a hypo.
QString range_note(const Export& data);

// The owner's words for what the file held that is not imported: insulin
// rows and values no meter gives; empty when there was none.
QString left_out_note(const Export& data);

// Why the file's dates call for a second look before importing, empty when
// they don't: readings dated after `today`, or readings more than a year
// before `first_record` (the oldest of the dog's other records; none when
// there are none yet). `dog` names the dog in the words ("your dog" when
// empty).
// The oldest day of the dog's records kept so far: weigh-ins, daily
// records, injections and glucose readings. Throws storage::StorageError.
std::optional<QDate> first_record_date();

QString dates_question(const Export& data, const std::optional<QDate>& first_record, const QDate& today,
                       const QString& dog);

// Told how many characters of the text have been read, of how many;
// returning false stops the reading.
using Progress = std::function<bool(qsizetype done, qsizetype total)>;

struct Parsed {
    std::optional<Export> data;  // absent: not a sensor export, or stopped
    bool stopped = false;        // the progress callback asked to stop
};

// Reads an export from `in` (open for reading) a piece at a time, its dates
// in `order` when given (else as the file decides), holding no more of its
// text than a piece and the record that piece ends inside. A byte-order mark
// (UTF-8, UTF-16 or UTF-32) decides how its bytes are decoded, otherwise
// UTF-8, or Latin-1 when they are not UTF-8. `data` is absent when there is no header (in
// the first hundred lines) or not one usable reading. Progress counts bytes.
//
// Readings are kept in the order the file lists them within each day, so on
// the night the clocks go back the hour from 01:00 is kept twice, first the
// summer one; a reading repeated (the same time, value and unit, of another
// record type or of the same hour) is kept once.
Parsed parse_export(QIODevice& in, const Progress& progress = {},
                    std::optional<DateOrder> order = std::nullopt);
// The same, of a text (progress counts its UTF-8 bytes).
Parsed parse_export(const QString& text, const Progress& progress = {},
                    std::optional<DateOrder> order = std::nullopt);
// The same, of a file. Throws storage::StorageError when it can't be read or
// is far larger than any export.
Parsed parse_export_file(const QString& path, const Progress& progress = {},
                         std::optional<DateOrder> order = std::nullopt);

// An entry as it will be stored, and every entry of an export so.
Reading reading_of(const Entry& entry);
QList<Reading> readings(const Export& data);

// A timestamp's date and "HH:mm"; absent when it doesn't read in that order.
std::optional<QPair<QDate, QString>> read_timestamp(const QString& text, DateOrder order);

// The readings of the chosen days as rows of the readings file: a curve
// reading of that day, context "Curve", note "sensor".
QList<storage::Record> curve_rows(const Export& data, const QSet<QDate>& days);

} // namespace sensor
