// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared pieces of the test executables: a data folder of the test's own and
// file helpers. No widgets: the core tests use it too (gui_testing.h has
// the pieces for tests of the windows).

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace records {
class Model;
}

namespace testing {

// Points the program at a fresh temporary folder (its `data` folder inside,
// and the per-user settings that keep this computer's id in `config`) for as
// long as it lives; in a test of the windows it also turns the
// message-box test mode on afresh.
class AppDir {
public:
    AppDir();
    ~AppDir();
    AppDir(const AppDir&) = delete;
    AppDir& operator=(const AppDir&) = delete;

    QString path() const;                      // stands in for the executable's folder
    QString data_dir() const;                  // path()/data
    QString file(const QString& name) const;   // data_dir()/name
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;
    bool exists(const QString& name) const;
    // Names in the data folder, sorted.
    QStringList entries() const;
    // The records model of this folder, made the first time it is asked for.
    records::Model& model();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<records::Model> model_;
};

// In a child run by run_ended_child: ends this process (exit code 9) at
// its `step`-th step a write leaves on the disk (storage's write-step hook).
void end_at_write_step(int step);

// Where a program started on `data_dir` keeps the record file `name`: in
// the one computer's own folder there (computers/<id>/), else at the top.
QString record_file(const QString& data_dir, const QString& name);

// The records model of the newest AppDir alive (made on first use): what
// the tests hand the pages and the window.
records::Model& model();

// Sets the local clock to the UK's (Europe/London), for tests of the two
// clock changes; call first thing in main, before anything reads the time.
void use_uk_clock();

// Runs this test program again as a child with `env`, which tells it the
// step to end itself at (exit code 9) or lets it finish (0): true when it
// finished, false when it was ended, nothing (and `why`) when it failed or
// hung otherwise.
std::optional<bool> run_ended_child(const QProcessEnvironment& env, QString* why);

// Run by every AppDir as it starts (gui_testing.cpp sets it).
extern void (*on_new_app_dir)();

} // namespace testing
