// SPDX-License-Identifier: GPL-3.0-or-later
// Saves onto a disk that is full: the save must fail loudly, with the
// system's reason, and leave the file it was replacing exactly as it was,
// with no temporary file behind.
//
// The data folder lives on a 64 KiB tmpfs mounted for this test, which
// needs root; without it the test is skipped.

#include "widgets/ui.h"
#include "core/storage.h"
#include "core/storage/append_file.h"
#include "core/storage/file_set.h"
#include "app/dog_app.h"
#include "render/chart_image.h"
#include "gui_testing.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const QString FILLER = QStringLiteral("filler.bin");
const qint64 PAGE = 4096;

using Save = std::function<void()>;

// The saves under test, each replacing a file that already holds about 8 KB
// (or, for the observations, creating one).
const QMap<QString, Save>& saves()
{
    static const QMap<QString, Save> table = {
        { "set_setting", [] { storage::set_setting("glucose_unit", "mmol/L"); } },
        { "add_reading",
            [] {
                storage::add_reading("2024-05-01", "08:00", 7.5, "mmol/L", "Before breakfast");
            } },
        { "save_profile",
            [] {
                storage::Profile p = storage::load_profile();
                p.set("vet_phone", "01632 960001");
                storage::save_profile(p);
            } },
        { "add_weight", [] { storage::add_weight("2024-05-01", 21.4); } },
        { "save_injection",
            [] {
                storage::save_injection({ { "date", "2024-05-01" }, { "time", "07:31" },
                    { "slot", "morning" }, { "units", "4" }, { "outcome", "given" },
                    { "by", "Sam" }, { "note", "" } });
            } },
        { "save_observation",
            [] {
                storage::save_observation(
                    "2024-05-01", { { "eating", "Normal" }, { "notes", "fine" } });
            } },
    };
    return table;
}

QByteArray fixture(const QString& file)
{
    QByteArray out;
    if (file == storage::SETTINGS_FILE) {
        out = "glucose_unit,mg/dL\r\ntarget_low,4.50\r\n";
        for (int i = 0; out.size() < 8000; ++i)
            out += "old_note_" + QByteArray::number(i) + ",\"kept, as it was\"\r\n";
    } else if (file == storage::READINGS_FILE) {
        out = "date,time,value,unit,context,note,curve\r\n";
        for (int i = 0; out.size() < 8000; ++i)
            out += "2024-04-" + QByteArray::number(10 + i % 20) + ",07:30,"
                + QByteArray::number(5 + i % 10) + ".5,mmol/L,Curve,,2024-04-10\r\n";
    } else if (file == storage::PROFILE_FILE) {
        out = "name,Fennick\r\nnotes,\"" + QByteArray(8000, 'n') + "\"\r\n";
    } else if (file == storage::WEIGHT_FILE) {
        out = "date,weight_kg\r\n";
        for (int i = 0; out.size() < 8000; ++i)
            out += QDate(2020, 1, 1).addDays(i).toString(Qt::ISODate).toLatin1() + ",21.5\r\n";
    }
    return out;
}

QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestFullDisk : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void failed_save_leaves_the_file_data();
    void failed_save_leaves_the_file();
    void guarded_save_reports_the_full_disk();
    void image_save_keeps_the_earlier_image();
    void full_disk_at_start_opens_for_reading_only();
    void folder_turned_read_only_while_running();
    void changes_of_several_files_leave_every_file_data();
    void changes_of_several_files_leave_every_file();

private:
    QString data(const QString& name) const { return QDir(disk_ + "/data").filePath(name); }
    // Fills the disk, then frees `free_pages` pages again so that a save can
    // get part of the way before it runs out of room.
    void fill(int free_pages);
    void unmount();
    // Makes the disk read-only, or writable again, under the running program.
    bool remount(bool read_only);

    QTemporaryDir base_;
    QString disk_;
    bool mounted_ = false;
};

void TestFullDisk::initTestCase()
{
    testing::setup_app();
    if (::geteuid() != 0)
        QSKIP("mounting the small tmpfs that plays the full disk needs root");
    QVERIFY(base_.isValid());
    disk_ = base_.filePath("disk");
    QVERIFY(QDir().mkpath(disk_));
    if (::mount("tmpfs", QFile::encodeName(disk_).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
            "size=64k,mode=0700")
        != 0) {
        const QByteArray reason = QByteArray("cannot mount a tmpfs here: ") + std::strerror(errno);
        QSKIP(reason.constData());
    }
    mounted_ = true;
}

void TestFullDisk::cleanupTestCase()
{
    unmount();
}

void TestFullDisk::unmount()
{
    storage::set_app_dir_for_tests(QString());
    if (!mounted_)
        return;
    const QByteArray dir = QFile::encodeName(disk_);
    if (::umount(dir.constData()) != 0)
        ::umount2(dir.constData(), MNT_DETACH);
    mounted_ = false;
}

bool TestFullDisk::remount(bool read_only)
{
    const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (read_only ? MS_RDONLY : 0);
    return ::mount("tmpfs", QFile::encodeName(disk_).constData(), "tmpfs", flags,
                   "size=64k,mode=0700")
        == 0;
}

void TestFullDisk::init()
{
    storage::set_app_dir_for_tests(disk_);
    ui::set_test_mode(true);
    QVERIFY(QDir(storage::data_dir()).exists());
}

void TestFullDisk::cleanup()
{
    if (mounted_)
        remount(false);
    QDir(disk_ + "/data").removeRecursively();
}

void TestFullDisk::fill(int free_pages)
{
    const QByteArray path = QFile::encodeName(data(FILLER));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY2(fd >= 0, std::strerror(errno));
    const QByteArray chunk(PAGE, 'f');
    qint64 size = 0;
    for (;;) {
        const ssize_t n = ::write(fd, chunk.constData(), size_t(chunk.size()));
        if (n > 0) {
            size += n;
            continue;
        }
        QCOMPARE(errno, ENOSPC);
        break;
    }
    QVERIFY(size >= free_pages * PAGE);
    QCOMPARE(::ftruncate(fd, size - free_pages * PAGE), 0);
    ::close(fd);
}

void TestFullDisk::failed_save_leaves_the_file_data()
{
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("free_pages");

    QTest::newRow("settings, no room at all") << "set_setting" << storage::SETTINGS_FILE << 0;
    QTest::newRow("settings, room for half") << "set_setting" << storage::SETTINGS_FILE << 1;
    // A row is added in place, after a note of the add: no room for the note.
    QTest::newRow("readings, no room at all") << "add_reading" << storage::READINGS_FILE << 0;
    QTest::newRow("profile, no room at all") << "save_profile" << storage::PROFILE_FILE << 0;
    QTest::newRow("weights, no room at all") << "add_weight" << storage::WEIGHT_FILE << 0;
    QTest::newRow("observations, first save") << "save_observation" << storage::OBS_FILE << 0;
}

void TestFullDisk::failed_save_leaves_the_file()
{
    QFETCH(QString, save);
    QFETCH(QString, file);
    QFETCH(int, free_pages);

    const QByteArray before = fixture(file);
    if (!before.isEmpty()) {
        QFile f(data(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(before), before.size());
    }
    fill(free_pages);
    if (QTest::currentTestFailed())
        return;

    QString message;
    try {
        saves().value(save)();
    } catch (const storage::StorageError& e) {
        message = e.message();
    }
    QVERIFY2(!message.isEmpty(), "the save on a full disk reported success");
    QVERIFY2(message.contains(file), qPrintable(message));
    QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(message));

    QCOMPARE(QFile::exists(data(file)), !before.isEmpty());
    QCOMPARE(read_file(data(file)), before);
    QStringList expected { FILLER };
    if (!before.isEmpty())
        expected << file;
    expected.sort();
    QCOMPARE(QDir(disk_ + "/data").entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);

    // With room again the same save goes through: it was the disk that failed.
    QVERIFY(QFile::remove(data(FILLER)));
    saves().value(save)();
    QVERIFY(read_file(data(file)) != before);
    QStringList left = QDir(disk_ + "/data").entryList(QDir::Files | QDir::Hidden);
    left.removeAll(storage::APPEND_NOTE_FILE);  // the note of an add, cleared
    QCOMPARE(left.size(), 1);
}

// The owner sees why, and no success box follows.
void TestFullDisk::guarded_save_reports_the_full_disk()
{
    const QByteArray before = fixture(storage::SETTINGS_FILE);
    {
        QFile f(data(storage::SETTINGS_FILE));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(before), before.size());
    }
    fill(1);
    if (QTest::currentTestFailed())
        return;

    const bool ok = ui::guarded(nullptr, ui::Op::Save, [] {
        storage::set_setting("target_high", "12.00");
        ui::info(nullptr, "Saved", "Your targets have been saved.");
    });
    QVERIFY(!ok);
    QCOMPARE(ui::shown().size(), 1);
    const ui::Shown box = ui::shown().first();
    QCOMPARE(box.kind, QString("warn"));
    QVERIFY2(box.text.startsWith("Sorry, that couldn't be saved.\n\n"), qPrintable(box.text));
    QVERIFY2(box.text.contains(storage::SETTINGS_FILE), qPrintable(box.text));
    QVERIFY2(
        box.text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(box.text));
    QCOMPARE(read_file(data(storage::SETTINGS_FILE)), before);
}

// A start on a full disk can't write its lock: the owner is told, with what
// still works; the change cut off last time stays pending rather than half
// finished; every save is refused with the folder left as it is; and a
// second copy started beside it gets no lock either, so it can't write.
void TestFullDisk::full_disk_at_start_opens_for_reading_only()
{
    const QByteArray settings = fixture(storage::SETTINGS_FILE);
    const QByteArray journal = "quillaby pending changes 1\nremove\tgone.csv\nend\n";
    for (const auto& [name, bytes] : {std::pair{storage::SETTINGS_FILE, settings},
                                      std::pair{storage::JOURNAL_FILE, journal}}) {
        QFile f(data(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    fill(0);
    if (QTest::currentTestFailed())
        return;
    const QStringList before = QDir(storage::data_dir()).entryList(QDir::Files, QDir::Name);

    std::vector<std::unique_ptr<storage::FolderLock>> copies;  // both running at once
    for (int copy = 0; copy < 2; ++copy) {
        ui::shown().clear();
        copies.push_back(dog_app::take_data_folder());
        const auto& lock = copies.back();
        QVERIFY(lock);
        QCOMPARE(lock->result(), storage::FolderLock::Result::Failed);
        QCOMPARE(ui::shown().size(), 1);
        const QString text = ui::shown().first().text;
        QCOMPARE(ui::shown().first().title, QString("Your records are open for reading only"));
        QVERIFY2(text.contains(QDir::toNativeSeparators(storage::data_dir())), qPrintable(text));
        QVERIFY2(text.contains("Emergency card") && text.contains("still waiting to be finished"),
                 qPrintable(text));

        ui::shown().clear();
        QVERIFY(!ui::guarded(nullptr, ui::Op::Save, [] { storage::set_setting("target_high", "12.00"); }));
        QVERIFY2(ui::shown().value(0).text.contains("open for reading only"),
                 qPrintable(ui::shown().value(0).text));
        QCOMPARE(storage::get_setting("target_low"), std::optional<QString>("4.50"));  // readable
        QCOMPARE(read_file(data(storage::SETTINGS_FILE)), settings);
        QCOMPARE(read_file(data(storage::JOURNAL_FILE)), journal);
        QCOMPARE(QDir(storage::data_dir()).entryList(QDir::Files, QDir::Name), before);
    }
    storage::_refuse_saves_in(QString(), QString());
}

// A chart image saved over an earlier one on a full disk: refused, and the
// earlier image is still whole.
void TestFullDisk::image_save_keeps_the_earlier_image()
{
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::blue);
    const QString path = data("chart.png");
    QVERIFY(chart_image::save_png(small, path));
    const QByteArray before = read_file(path);
    QVERIFY(!before.isEmpty());

    // Noise does not compress: far more than the room left.
    QImage large(400, 300, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x)
            large.setPixel(x, y, rng.generate());
    fill(1);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!chart_image::save_png(large, path));
    QCOMPARE(read_file(path), before);
    QCOMPARE(QDir(disk_ + "/data").entryList(QDir::Files | QDir::Hidden, QDir::Name),
        (QStringList { "chart.png", FILLER }));
    QVERIFY(QFile::remove(data(FILLER)));
    QVERIFY(chart_image::save_png(small, path));
}

// A restore and a diet save on a full disk: refused with the reason, and
// every file of the folder as it was, whichever of them ran out of room.
// The data folder turned read-only while the program runs (a memory stick's
// switch, a disk remounted after an error): every save is refused naming its
// file and the system's reason, nothing stored changes, and once the folder
// is writable again every save goes through.
void TestFullDisk::folder_turned_read_only_while_running()
{
    QMap<QString, QByteArray> before;
    for (const QString& file : {storage::SETTINGS_FILE, storage::READINGS_FILE,
                                storage::PROFILE_FILE, storage::WEIGHT_FILE}) {
        before.insert(file, fixture(file));
        QFile f(data(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(before.value(file)), before.value(file).size());
    }
    const QMap<QString, QString> file_of = {
        { "set_setting", storage::SETTINGS_FILE }, { "add_reading", storage::READINGS_FILE },
        { "save_profile", storage::PROFILE_FILE }, { "add_weight", storage::WEIGHT_FILE },
        { "save_observation", storage::OBS_FILE }, { "save_injection", storage::INJECTIONS_FILE } };
    QVERIFY2(remount(true), std::strerror(errno));
    const QString reason = QString::fromLocal8Bit(std::strerror(EROFS));
    for (auto it = file_of.begin(); it != file_of.end(); ++it) {
        QString message;
        try {
            saves().value(it.key())();
        } catch (const storage::StorageError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(it.value()) && message.contains(reason),
                 qPrintable(it.key() + ": " + message));
        QVERIFY2(!message.contains(".tmp"), qPrintable(message));
    }
    // The owner is told in words, and no success box follows.
    ui::shown().clear();
    QVERIFY(!ui::guarded(nullptr, ui::Op::Save, [] {
        storage::set_setting("target_high", "12.00");
        ui::info(nullptr, "Saved", "Your targets have been saved.");
    }));
    QCOMPARE(ui::shown().size(), 1);
    QVERIFY2(ui::shown().first().text.startsWith("Sorry, that couldn't be saved.\n\n"),
             qPrintable(ui::shown().first().text));
    QVERIFY(remount(false));
    QStringList names = before.keys();
    names.sort();
    QCOMPARE(QDir(storage::data_dir()).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
    for (auto it = before.begin(); it != before.end(); ++it)
        QCOMPARE(read_file(data(it.key())), it.value());

    // Writable again: every save goes through.
    for (auto it = file_of.begin(); it != file_of.end(); ++it) {
        saves().value(it.key())();
        QVERIFY2(read_file(data(it.value())) != before.value(it.value()), qPrintable(it.key()));
    }
    QVERIFY(QDir(storage::data_dir()).entryList({ "*.tmp" }, QDir::Files).isEmpty());
}

void TestFullDisk::changes_of_several_files_leave_every_file_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("free_pages");
    QTest::newRow("restore, no room at all") << "restore" << 0;
    QTest::newRow("restore, room for part") << "restore" << 2;
    QTest::newRow("diet, no room at all") << "diet" << 0;
    QTest::newRow("diet, room for part") << "diet" << 1;
}

void TestFullDisk::changes_of_several_files_leave_every_file()
{
    QFETCH(QString, change);
    QFETCH(int, free_pages);
    const QStringList files
        = { storage::SETTINGS_FILE, storage::READINGS_FILE, storage::PROFILE_FILE, storage::WEIGHT_FILE };
    QMap<QString, QByteArray> before;
    for (const QString& file : files) {
        before.insert(file, fixture(file));
        QFile f(data(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(before.value(file)), before.value(file).size());
    }
    // The backup to restore, kept off the small disk: other contents, larger.
    const QString zip = base_.filePath("backup.zip");
    {
        QTemporaryDir other;
        storage::set_app_dir_for_tests(other.path());
        for (const QString& file : files)
            storage::_atomic_write_bytes(storage::data_path(file), fixture(file).repeated(2));
        storage::export_backup(zip);
        storage::set_app_dir_for_tests(disk_);
    }
    fill(free_pages);
    if (QTest::currentTestFailed())
        return;

    QString message;
    try {
        if (change == "restore")
            storage::restore_backup(zip);
        else
            storage::save_diet(700, 2, { { QString(3000, 'k'), 100.0, 350.0, 8.0, std::nullopt } });
    } catch (const storage::StorageError& e) {
        message = e.message();
    }
    QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(message));
    QStringList expected = files;
    expected << FILLER;
    expected.sort();
    QCOMPARE(QDir(disk_ + "/data").entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    for (const QString& file : files)
        QCOMPARE(read_file(data(file)), before.value(file));
}

QTEST_MAIN(TestFullDisk)
#include "test_full_disk.moc"
