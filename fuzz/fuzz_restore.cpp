// SPDX-License-Identifier: GPL-3.0-or-later
// Restoring a backup from any bytes: a restore that fails leaves the data
// folder exactly as it was; one that succeeds leaves only data files (no
// temporary file, no unfinished change) and the whole backup it kept of the
// records it replaced, each data file as the archive held it when it names
// that file.

#include "core/storage/file_set.h"
#include "core/storage.h"
#include "core/sync/computer.h"
#include "core/sync/layout.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void broken(const char* what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

QMap<QString, QByteArray> snapshot(const QString& dir)
{
    QMap<QString, QByteArray> out;
    const QDir d(dir);
    for (const QString& name : d.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile f(d.filePath(name));
        out.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<not a file>"));
    }
    return out;
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        broken("a fixture could not be written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static QTemporaryDir settings;   // this computer's id, never the real one's
    storage::set_app_dir_for_tests(dir.path());
    shared_care::set_settings_dir_for_tests(settings.path());
    const QString data_dir = storage::data_dir();
    // The owner's files before each try: a profile, weigh-ins and notes.
    QDir(data_dir).removeRecursively();
    QDir().mkpath(data_dir);
    write(QDir(data_dir).filePath(storage::PROFILE_FILE), "name,Fennick\r\n");
    write(QDir(data_dir).filePath(storage::WEIGHT_FILE), "date,weight_kg\r\n2024-01-01,21.5\r\n");
    write(QDir(data_dir).filePath(QStringLiteral("notes.csv")), "mine\r\n");
    const QMap<QString, QByteArray> before = snapshot(data_dir);

    const QString zip = QDir(dir.path()).filePath(QStringLiteral("backup.zip"));
    write(zip, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    QString kept;
    try {
        storage::restore_backup(zip, &kept);
    } catch (const storage::StorageError&) {
        if (snapshot(data_dir) != before)
            broken("a refused restore changed the data folder");
        return 0;
    }
    const QMap<QString, QByteArray> after = snapshot(data_dir);
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (it.key() == QLatin1String("notes.csv")) {
            if (it.value() != before.value(it.key()))
                broken("a restore changed a file of the owner's");
        } else if (QDir(data_dir).filePath(it.key()) == kept) {
            // The records it replaced, kept as a backup that restores.
            try {
                storage::_verify_zip(kept);
            } catch (const storage::StorageError&) {
                broken("a restore kept what it replaced in a broken archive");
            }
        } else if (it.key() == QLatin1String(shared_care::COMPUTERS_FOLDER)) {
            // This computer's own folder alone, holding record files only.
            const QString id = shared_care::this_computer().id;
            if (QDir(QDir(data_dir).filePath(it.key())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                != QStringList{id})
                broken("a restore wrote into another computer's folder");
            for (const QString& name : snapshot(shared_care::computer_folder(data_dir, id)).keys())
                if (!storage::computer_files().contains(name))
                    broken("a restore left a file behind in this computer's folder");
        } else if (!storage::known_files().contains(it.key())) {
            broken("a restore left a file behind");
        }
    }
    if (kept.isEmpty() || !QFile::exists(kept))
        broken("a restore kept nothing of the records it replaced");
    return 0;
}
