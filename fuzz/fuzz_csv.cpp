// The CSV reader and the rewrite that follows it, on any bytes.
//
// Three properties, besides not crashing: records the reader hands back are
// written out and read back unchanged; the readers of a file's bytes give the
// rows and weigh-ins the text reader gives; and adding a weigh-in to a weight
// file holding these bytes either is refused with the file left byte for
// byte as it was, or keeps every weigh-in the file held.

#include "core/numbers.h"
#include "core/storage.h"

#include <QDir>
#include <QFile>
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

    // The check before a row is added in place: its 16- and 8-byte forms
    // agree, and a text it lets through holds no record wider than allowed.
    qsizetype widest = 0;
    for (const QStringList& r : records)
        widest = std::max(widest, r.size());
    for (qsizetype width = 1; width <= 8; ++width) {
        const bool fits = storage::_rows_fit(bytes, width);
        if (fits != storage::_rows_fit_by_words(bytes, width))
            broken("the two forms of the row check disagree");
        if (fits && widest > width && QString::fromUtf8(bytes).toUtf8() == bytes)
            broken("the row check let a record wider than the header through");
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
