// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV reader and the rewrite that follows it, on any bytes.
//
// Four properties, besides not crashing: records the reader hands back are
// written out and read back unchanged; the check before adding a row in place
// agrees with the text reader; the readers of a file's bytes give the rows,
// the weigh-ins, the newest weigh-in and a day's record that the text reader
// gives; and adding a weigh-in to a weight file holding these bytes either is
// refused with the file left byte for byte as it was, or keeps every weigh-in
// the file held.

#include "core/dates.h"
#include "core/injections.h"
#include "core/numbers.h"
#include "core/storage.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <QTemporaryDir>

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void broken(const char* what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // Written out and read back: the same records. A record of one empty
    // field is written as a blank line, which reads as no fields.
    const QList<QStringList> records = storage::csv_parse(QString::fromUtf8(bytes));
    QList<QStringList> kept;
    QString text;
    for (const QStringList& r : records) {
        if (r.isEmpty() || (r.size() == 1 && r.first().isEmpty()))
            continue;
        kept << r;
        storage::append_record(text, r);
    }
    if (storage::csv_parse(text) != kept)
        broken("records written out do not read back the same");
    (void)storage::_row_file_refusal(records, storage::WEIGHT_FIELDS);
    (void)storage::_key_value_refusal(records, true);

    // The check before a row is added in place decides as the text reader
    // reads: the text fits when no record is wider than allowed and it does
    // not end inside a quoted field (then a line added after it would be
    // read as part of that field).
    if (QString::fromUtf8(bytes).toUtf8() == bytes) {
        qsizetype widest = 0;
        for (const QStringList& r : records)
            widest = std::max(widest, r.size());
        const bool open_quote =
            storage::csv_parse(QString::fromUtf8(bytes + "\nz")).last() != QStringList{"z"};
        for (qsizetype width = 1; width <= 8; ++width)
            if (storage::_rows_fit(bytes, width) != (widest <= width && !open_quote))
                broken("the row check and the text reader disagree");
    }

    static QTemporaryDir dir;
    storage::set_app_dir_for_tests(dir.path());

    // The reader of a row file's bytes (which cuts lines without quotes its
    // own quicker way) gives the rows the text reader gives, under a header
    // wider than any row here is likely to be.
    if (QString::fromUtf8(bytes).toUtf8() == bytes) {
        QByteArray header;
        for (int i = 0; i < 64; ++i)
            header += (i ? "," : "") + QByteArray::number(i);
        header += "\r\n";
        {
            QFile f(storage::data_path(storage::READINGS_FILE));
            const QByteArray file = header + bytes;
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(file) != file.size())
                broken("the fixture could not be written");
        }
        QList<QStringList> expected;
        for (const QStringList& r : storage::csv_parse(QString::fromUtf8(header + bytes)).mid(1))
            if (!r.isEmpty())
                expected << r.mid(0, 64);
        QList<QStringList> rows;
        for (const storage::Record& r : storage::_load_rows(storage::READINGS_FILE))
            rows << r.values();
        if (rows != expected)
            broken("the byte reader and the text reader give different rows");

        // The weigh-ins: every record after the first with a number second.
        {
            QFile f(storage::data_path(storage::WEIGHT_FILE));
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
                broken("the fixture could not be written");
        }
        QList<QPair<QString, double>> weights;
        for (const QStringList& r : storage::csv_parse(QString::fromUtf8(bytes)).mid(1))
            if (r.size() >= 2)
                if (const std::optional<double> kg = num::parse(r.at(1)))
                    weights.append({r.at(0), *kg});
        if (storage::load_weights() != weights)
            broken("the weigh-ins read from the bytes differ from those of the text");

        // The newest weigh-in, sought from the last row back: the first of
        // those with the latest ISO date.
        std::optional<QPair<QDate, double>> newest;
        for (const auto& [date_text, kg] : weights)
            if (const std::optional<QDate> d = dates::parse_iso(date_text); d && (!newest || *d > newest->first))
                newest = QPair<QDate, double>(*d, kg);
        if (storage::newest_weight() != newest)
            broken("the newest weigh-in differs from the newest of the list");

        // One day's record, found by the bytes each row begins with: the
        // last row whose date is the one asked for, as the text reader reads it.
        {
            QFile f(storage::data_path(storage::OBS_FILE));
            const QByteArray file = "date" + header.mid(1) + bytes;
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(file) != file.size())
                broken("the fixture could not be written");
        }
        QStringList days = {QStringLiteral("2025-03-09")};
        if (!expected.isEmpty())
            days << expected.first().first() << expected.last().first();
        for (const QString& day : days) {
            std::optional<QStringList> last;
            for (const QStringList& r : expected)
                if (r.first() == day)
                    last = r;
            const std::optional<storage::Record> found = storage::load_observation(day);
            if (found.has_value() != last.has_value() || (found && found->values() != *last))
                broken("the day's record read from the bytes differs from that of the text");
        }
    }

    // The injection log holding these bytes: its day is worked out whatever
    // the rows say, and a recorded dose keeps every row the file had or is
    // refused with the file left as it was.
    {
        const QString log_path = storage::data_path(storage::INJECTIONS_FILE);
        {
            QFile f(log_path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
                broken("the fixture could not be written");
        }
        QList<storage::Record> rows;
        bool read_back = true;
        try {
            rows = storage::load_injections();
        } catch (const storage::StorageError&) {
            read_back = false;  // not UTF-8: the save below must be refused
        }
        storage::Profile profile;
        profile.set(QStringLiteral("frequency"), QStringLiteral("Twice daily"));
        profile.set(QStringLiteral("time_am"), QStringLiteral("07:30"));
        profile.set(QStringLiteral("time_pm"), QStringLiteral("19:30"));
        const injections::Log log(profile, rows);
        const injections::DayState day =
            injections::day_state(profile, log, QDateTime(QDate(2026, 10, 25), QTime(1, 15)));
        if (day.entries.size() != 2 || day.chip.isEmpty())
            broken("the day of a twice-daily profile doesn't have its two slots");
        // The rows of a few days, found in the bytes without making the
        // others records, are the whole log's rows of those days.
        if (read_back) {
            const QDate from(2026, 10, 23), to(2026, 10, 26);
            QList<storage::Record> of_days;
            for (const injections::Injection& i : injections::readable(rows))
                if (i.date >= from && i.date <= to)
                    of_days << i.row;
            QList<storage::Record> found;
            for (const injections::Injection& i : injections::readable(storage::injections_between(from, to)))
                found << i.row;
            if (found != of_days)
                broken("the rows of a few days differ from the whole log's rows of those days");
        }
        bool saved = true;
        try {
            storage::save_injection(storage::Record{{"date", "2026-10-25"}, {"time", "07:31"},
                                                    {"slot", "morning"}, {"units", "4.5"},
                                                    {"outcome", "given"}, {"by", "Sam"},
                                                    {"note", ""}});
        } catch (const storage::StorageError&) {
            saved = false;
            if (read(log_path) != bytes)
                broken("a refused injection save changed the file");
        }
        if (saved && !read_back)
            broken("a log that couldn't be read was rewritten");
        if (saved && storage::load_injections().size() != rows.size() + 1)
            broken("a recorded injection lost or added a row");
    }

    // The vet's and the care record files holding these bytes: an added row
    // keeps every row the file had, or is refused with the file left as it was.
    struct RowFile {
        QString name;
        std::function<QList<storage::Record>()> load;
        std::function<void()> add;
    };
    const QList<RowFile> row_files = {
        {storage::URINE_FILE, storage::load_urine_tests,
         [] {
             storage::add_urine_test(storage::Record{{"date", "2026-12-21"}, {"time", "07:20"}, {"glucose", "++"},
                                                     {"ketones", "small"}, {"note", ""}});
         }},
        {storage::HYPO_FILE, storage::load_hypos,
         [] {
             storage::add_hypo(storage::Record{{"date", "2026-12-21"}, {"time", "15:10"}, {"signs", "wobbly, \"glazed\""},
                                               {"given", "honey"}, {"after", "ate at 15:30"}});
         }},
        {storage::MEDICINES_FILE, storage::load_medicines,
         [] {
             storage::add_medicine(storage::Record{{"name", "Carprofen"}, {"dose", "50 mg"}, {"from", "2026-12-01"},
                                                   {"to", ""}, {"note", ""}});
         }},
        {storage::SEASONS_FILE, storage::load_seasons,
         [] { storage::add_season(storage::Record{{"from", "2026-12-01"}, {"to", "2026-12-20"}, {"note", ""}}); }},
    };
    for (const RowFile& file : row_files) {
        const QString file_path = storage::data_path(file.name);
        {
            QFile f(file_path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
                broken("the fixture could not be written");
        }
        qsizetype rows = -1;
        try {
            rows = file.load().size();
        } catch (const storage::StorageError&) {
            // Not UTF-8: the add below must be refused.
        }
        bool saved = true;
        try {
            file.add();
        } catch (const storage::StorageError&) {
            saved = false;
            if (read(file_path) != bytes)
                broken("a refused record save changed the file");
        }
        if (saved && rows < 0)
            broken("a record file that couldn't be read was rewritten");
        if (saved && file.load().size() != rows + 1)
            broken("an added record lost or added a row");
    }

    // The rewrite of a weight file holding these bytes.
    const QString path = storage::data_path(storage::WEIGHT_FILE);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            broken("the fixture could not be written");
    }
    QList<QPair<QString, double>> before;
    try {
        before = storage::load_weights();
    } catch (const storage::StorageError&) {
        // Not UTF-8: the add below must be refused.
    }
    try {
        storage::add_weight(QStringLiteral("2030-01-01"), 12.5);
    } catch (const storage::StorageError&) {
        if (read(path) != bytes)
            broken("a refused rewrite changed the file");
        return 0;
    }
    const QList<QPair<QString, double>> after = storage::load_weights();
    if (after.size() != before.size() + 1 || after.mid(0, before.size()) != before)
        broken("a rewrite lost or changed a weigh-in");
    return 0;
}
