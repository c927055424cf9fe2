// SPDX-License-Identifier: GPL-3.0-or-later
// Peak memory of loading and of rewriting one large record file, each in a
// process of its own, beside a plain read of the same file's bytes.
//
//   cmake --build build-release --target bench_memory && ./build-release/bench/bench_memory [MiB]
//
// The files (100 MiB unless given) are written into a temporary folder as
// the program's own CSV files; nothing outside it is touched. A child run,
// `bench_memory --one FILE WHAT DIR`, does one of read, load or rewrite on
// DIR/data/FILE and prints its peak memory (VmHWM) in KiB.

#include "core/dose_history.h"
#include "core/storage.h"
#include "peak_memory.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {


// One row of each file, on day `d` of the generated years.
QByteArray row_of(const QString& file, int d, int i)
{
    const QByteArray date = QDate(1990, 1, 1).addDays(d).toString(Qt::ISODate).toLatin1();
    const QByteArray n = QByteArray::number(i % 97);
    if (file == storage::INJECTIONS_FILE)
        return date + (i % 2 ? ",19:30,evening," : ",07:30,morning,") + "4." + n.right(1)
               + ",given,Sam," + (i % 5 ? QByteArray() : "note " + n) + "\r\n";
    if (file == storage::DOSE_HISTORY_FILE)
        return date + ",4." + n.right(1) + ",Twice daily,07:30,19:30\r\n";
    return date + "," + QByteArray::number(i % 24).rightJustified(2, '0') + ":"
           + QByteArray::number(i % 60).rightJustified(2, '0') + "," + QByteArray::number(4 + i % 15)
           + "." + n.right(1) + ",mmol/L,Sensor,,\r\n";
}

const QStringList& fields_of(const QString& file)
{
    if (file == storage::INJECTIONS_FILE)
        return storage::INJECTION_FIELDS;
    if (file == storage::DOSE_HISTORY_FILE)
        return storage::DOSE_HISTORY_FIELDS;
    return storage::READING_FIELDS;
}

void write_file(const QString& dir, const QString& file, qint64 bytes)
{
    QFile out(QDir(dir).filePath(file));
    if (!out.open(QIODevice::WriteOnly))
        qFatal("can't write %s", qPrintable(out.fileName()));
    QByteArray block = fields_of(file).join(',').toUtf8() + "\r\n";
    for (int i = 0; out.size() + block.size() < bytes; ++i) {
        block += row_of(file, i / 8, i);
        if (block.size() > (1 << 20)) {
            out.write(block);
            block.clear();
        }
    }
    out.write(block);
}

// The rewrite the program makes of the whole file: a corrected injection,
// a profile saved with a new dose (a row added to the dose history, saved
// with the profile), a deleted reading.
void rewrite(const QString& file)
{
    if (file == storage::INJECTIONS_FILE) {
        const storage::Record old(storage::INJECTION_FIELDS,
                                  QString::fromUtf8(row_of(file, 0, 0)).trimmed().split(','));
        storage::Record corrected = old;
        corrected.insert(QStringLiteral("units"), QStringLiteral("5"));
        storage::save_injection(corrected, old);
    } else if (file == storage::DOSE_HISTORY_FILE) {
        storage::Profile profile;
        profile.set(QStringLiteral("dose"), QStringLiteral("4.5"));
        profile.set(QStringLiteral("frequency"), QStringLiteral("Twice daily"));
        storage::save_profile(profile);
        profile.set(QStringLiteral("dose"), QStringLiteral("5"));
        storage::save_profile_with_dose_changes(
            profile, dose_history::changes_knowing(storage::load_profile(), profile,
                                                   QDateTime(QDate(2030, 1, 1), QTime(9, 0)),
                                                   storage::dose_history_empty()));
    } else {
        storage::delete_reading(storage::Record(
            storage::READING_FIELDS, QString::fromUtf8(row_of(file, 0, 0)).trimmed().split(',')));
    }
}

int run_one(const QString& file, const QString& what, const QString& dir)
{
    storage::set_app_dir_for_tests(dir);
    const QString path = storage::data_path(file);
    if (what == QLatin1String("read")) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.readAll().isEmpty())
            return 1;
    } else if (what == QLatin1String("load")) {
        const qsizetype rows = file == storage::INJECTIONS_FILE      ? storage::load_injections().size()
                               : file == storage::DOSE_HISTORY_FILE ? storage::load_dose_history().size()
                                                                    : storage::load_readings().size();
        if (rows == 0)
            return 1;
    } else {
        rewrite(file);
    }
    std::printf("%ld\n", peak_rss_kib());
    return 0;
}

long child_peak(const QString& file, const QString& what, const QString& dir)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), file, what, dir});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        qFatal("%s %s failed: %s", qPrintable(what), qPrintable(file),
               child.readAllStandardError().constData());
    return child.readAllStandardOutput().trimmed().toLong();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args.at(1) == QLatin1String("--one"))
        return run_one(args.at(2), args.at(3), args.at(4));
    const qint64 mib = args.size() > 1 ? args.at(1).toLongLong() : 100;

    std::printf("peak memory (MiB) of one process, on a record file of %lld MiB\n\n", mib);
    std::printf("%-22s %10s %10s %10s %14s %14s\n", "file", "plain read", "load", "rewrite",
                "load / file", "rewrite / file");
    for (const QString& file :
         {storage::INJECTIONS_FILE, storage::DOSE_HISTORY_FILE, storage::READINGS_FILE}) {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        const QString data = QDir(dir.path()).filePath(QStringLiteral("data"));
        write_file(data, file, mib << 20);
        const double size = double(QFileInfo(QDir(data).filePath(file)).size()) / (1 << 20);
        const double read = child_peak(file, QStringLiteral("read"), dir.path()) / 1024.0;
        const double load = child_peak(file, QStringLiteral("load"), dir.path()) / 1024.0;
        const double save = child_peak(file, QStringLiteral("rewrite"), dir.path()) / 1024.0;
        std::printf("%-22s %10.0f %10.0f %10.0f %14.2f %14.2f\n", qPrintable(file), read, load, save,
                    load / size, save / size);
    }
    return 0;
}
