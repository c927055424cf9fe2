// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing.h"

#include "core/records/model.h"
#include "core/storage.h"
#include "core/storage/file_set.h"
#include "core/sync/computer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <ctime>
#include <unistd.h>

namespace testing {

void (*on_new_app_dir)() = nullptr;

namespace {
QList<AppDir*> alive;
} // namespace

records::Model& AppDir::model()
{
    if (!model_)
        model_ = std::make_unique<records::Model>();
    return *model_;
}

records::Model& model()
{
    if (alive.isEmpty())
        qFatal("testing::model() needs a testing::AppDir alive");
    return alive.last()->model();
}

AppDir::AppDir() : dir_(std::make_unique<QTemporaryDir>())
{
    QVERIFY2(dir_->isValid(), "temporary folder");
    storage::set_app_dir_for_tests(dir_->path());
    // This computer's id too is the test's own, never the real settings'.
    shared_care::set_settings_dir_for_tests(QDir(dir_->path()).filePath(QStringLiteral("config")));
    alive.append(this);
    if (on_new_app_dir)
        on_new_app_dir();
}

AppDir::~AppDir()
{
    model_.reset();
    alive.removeAll(this);
    storage::set_app_dir_for_tests(QString());
    shared_care::set_settings_dir_for_tests(QString());
    // Folders a test made read-only must be writable again to be removed.
    QFile::setPermissions(data_dir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner);
}

QString AppDir::path() const
{
    return dir_->path();
}

QString AppDir::data_dir() const
{
    return QDir(path()).filePath(QStringLiteral("data"));
}

QString AppDir::file(const QString& name) const
{
    return QDir(data_dir()).filePath(name);
}

void AppDir::write(const QString& name, const QByteArray& bytes) const
{
    QDir().mkpath(data_dir());
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("could not write test fixture %s", qPrintable(file(name)));
}

QByteArray AppDir::read(const QString& name) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool AppDir::exists(const QString& name) const
{
    return QFile::exists(file(name));
}

QStringList AppDir::entries() const
{
    return QDir(data_dir()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

std::optional<bool> run_ended_child(const QProcessEnvironment& env, QString* why)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!child.waitForFinished(20000)) {
        *why = QStringLiteral("the child did not finish");
        return std::nullopt;
    }
    if (child.exitStatus() != QProcess::NormalExit || (child.exitCode() != 9 && child.exitCode() != 0)) {
        *why = QString::fromUtf8(child.readAllStandardError());
        return std::nullopt;
    }
    return child.exitCode() == 0;
}

void use_uk_clock()
{
    qputenv("TZ", "Europe/London");
    tzset();
}

namespace {
int steps_left = 0;
void count_step()
{
    if (--steps_left == 0)
        _exit(9);
}
} // namespace

void end_at_write_step(int step)
{
    steps_left = step;
    storage::_on_write_steps_for_tests(count_step);
}

QString record_file(const QString& data_dir, const QString& name)
{
    const QDir computers(QDir(data_dir).filePath(QStringLiteral("computers")));
    const QStringList own = computers.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (own.size() == 1)
        return QDir(computers.filePath(own.first())).filePath(name);
    return QDir(data_dir).filePath(name);
}

} // namespace testing
