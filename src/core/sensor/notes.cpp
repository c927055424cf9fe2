// SPDX-License-Identifier: GPL-3.0-or-later
// What the owner is told of an export: a file that is none, the readings
// beyond the sensor's range, what is left out, and dates to look at twice.
#include "core/sensor_import.h"

#include "core/dates.h"
#include "core/numbers.h"

namespace sensor {

// The column names quoted here are the ones ExportReader::header_row() looks for, and the units
// are the two value_column() accepts. A change to either must be made in this text too.
QString not_an_export_text()
{
    return QStringLiteral(
        "This file doesn't look like a glucose sensor export, or it holds no readings. Quillaby "
        "reads the CSV (comma-separated) export of a flash glucose sensor's app or web portal: "
        "a file whose heading line names the columns “Device Timestamp”, “Record Type” and "
        "“Historic Glucose” or “Scan Glucose” (in mmol/L or mg/dL). Export the readings as CSV "
        "from the sensor's app or portal and choose that file.");
}

namespace {
// "1 reading was", "12 readings were".
QString were(int n)
{
    return num::counted(n, QStringLiteral("reading")) +
           (n == 1 ? QStringLiteral(" was") : QStringLiteral(" were"));
}
} // namespace

QString range_note(const Export& data)
{
    QStringList parts;
    // The two counts come from count_days(), so this note says nothing of them until that has run.
    if (data.below_range > 0)
        parts << QStringLiteral("%1 below the sensor's range (LO): the sensor could not read that "
                                "low, which may have been a hypo.")
                     .arg(were(data.below_range));
    if (data.above_range > 0)
        parts << QStringLiteral("%1 above the sensor's range (HI).").arg(were(data.above_range));
    // Returning here keeps the closing sentence about the curve from standing alone when nothing
    // was out of range.
    if (parts.isEmpty())
        return {};
    // Names just the ends of the curve that are in use: 2 below and 0 above gives "the foot",
    // while 2 below and 3 above names both, with LO and HI to tell them apart.
    const QString where = data.below_range > 0 && data.above_range > 0
                              ? QStringLiteral("the foot (LO) or top (HI)")
                          : data.below_range > 0 ? QStringLiteral("the foot")
                                                 : QStringLiteral("the top");
    // The total picks the wording: one reading in all gives "It is marked at the foot of its
    // curve.", two or more give "Each is marked".
    return parts.join(QLatin1Char(' '))
           + QStringLiteral(" %1 marked at %2 of its curve.")
                 .arg(data.below_range + data.above_range == 1 ? QStringLiteral("It is")
                                                                : QStringLiteral("Each is"),
                      where);
}

QString left_out_note(const Export& data)
{
    QStringList parts;
    if (data.insulin > 0)
        parts << QStringLiteral("%1 of insulin in the file %2 left out: injections are kept in "
                                "Quillaby's own injection log, on Home.")
                     .arg(num::counted(data.insulin, QStringLiteral("row")),
                          data.insulin == 1 ? QStringLiteral("was") : QStringLiteral("were"));
    // The brackets around the choice let the closing words follow both the singular and the
    // plural, and + binds tighter than <<, so all of it becomes one part. The limits are written
    // out here and have to be kept in step with LOWEST_MMOL and HIGHEST_MMOL.
    if (const int n = data.impossible; n > 0)
        parts << (n == 1 ? QStringLiteral("1 value in the file was left out: no glucose meter gives it")
                         : QStringLiteral("%1 values in the file were left out: no glucose meter gives "
                                          "them").arg(num::whole(n)))
                     + QStringLiteral(" (below 1.1 or above 35 mmol/L), so the file may be damaged or "
                                      "edited.");
    // Joining no parts gives an empty text, so a file with nothing left out needs no case of its
    // own.
    return parts.join(QLatin1Char(' '));
}

std::optional<QDate> first_record_date()
{
    std::optional<QDate> first;
    // A date that doesn't parse is passed over, so one bad row neither stops the search nor counts
    // as the oldest. The first good date is taken as it is, later ones only when earlier.
    const auto take = [&](const QString& text) {
        if (const std::optional<QDate> d = dates::parse_iso(text.trimmed()); d && (!first || *d < *first))
            first = d;
    };
    for (const auto& [date, kg] : storage::load_weights())
        take(date);
    // All three lists are loaded before the first row is looked at. No order of rows is relied on:
    // every one is compared.
    for (const QList<storage::Record>& rows :
         {storage::load_observations(), storage::load_injections(), storage::load_readings()})
        for (const storage::Record& r : rows)
            take(r.value(storage::field::DATE));
    return first;
}

QString dates_question(const Export& data, const std::optional<QDate>& first_record, const QDate& today,
                       const QString& dog)
{
    // first() and last() below need at least one day.
    if (data.days.isEmpty())
        return {};
    // Relies on the days being held oldest first: the two ends are taken as the earliest and
    // latest without a search.
    const QDate first = data.days.first().date, last = data.days.last().date;
    const QString span = first == last ? QStringLiteral("are all from %1").arg(dates::format(first, QStringLiteral("d MMM yyyy")))
                                       : QStringLiteral("run from %1 to %2")
                                             .arg(dates::format(first, QStringLiteral("d MMM yyyy")),
                                                  dates::format(last, QStringLiteral("d MMM yyyy")));
    // Tested before the old-export case, so a file that meets both conditions gets the question
    // about the clock.
    if (last > today)
        return QStringLiteral("The readings in this file %1, which is after today. The computer's "
                              "clock, or the sensor's, may be wrong.\n\nImport them anyway?")
            .arg(span);
    // Exactly a year before is still accepted: with a first record on 10 May 2024, readings from
    // 10 May 2023 raise no question and those from 9 May 2023 do. Without any record there is
    // nothing to compare with.
    if (first_record && first < first_record->addYears(-1))
        return QStringLiteral("The readings in this file %1, long before %2 other records (the "
                              "first is from %3). It may be an old export, or another dog's.\n\n"
                              "Import them anyway?")
            .arg(span, dog.trimmed().isEmpty() ? QStringLiteral("your dog's") : dog.trimmed() + QStringLiteral("'s"),
                 dates::format(*first_record, QStringLiteral("d MMM yyyy")));
    return {};
}

} // namespace sensor
