// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting the program: taking the data folder, the words said when it can't
// be taken, and `main`. The look is in app/look.h, the read-only files in
// app/assets.h.

#include "app/assets.h"
#include "app/look.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace storage {
class FolderLock;
}

class QApplication;
class MainWindow;

namespace dog_app {

// The text shown when another copy of the program holds the data folder.
extern const QString ALREADY_OPEN;

// Where this copy of the program locks the data folder `data_dir`: this
// computer's own folder in it, so that two copies on this computer exclude
// each other while the computers sharing the folder never meet each
// other's lock; the data folder itself when this computer's id can't be
// known. Empty `own_id` when it can't.
QString lock_folder(const QString& data_dir, QString* own_id = nullptr);

// The question asked when a copy of the program on another computer holds
// this computer's lock in the folder `dir` (the two share one computer id,
// as when a settings folder was copied from one to the other): that
// computer, since when, what taking over could lose, and how to part them.
QString other_computer_text(const storage::FolderLock& lock, const QString& dir);

// The warning at start when the data folder can't be locked (`reason`), so
// the records open for reading only; `change_pending` when a change cut off
// last time is still waiting to be finished.
QString read_only_text(const QString& reason, bool change_pending);

// Takes the data folder for this copy of the program: its lock, then the
// completion of a change of several files that a crash cut off, then the
// clean-up of temporary files left behind. Null when another copy holds the
// folder (after telling the owner); the program must then end without
// touching the data. The folder stays locked while the result lives. A
// folder held by another computer's copy that the owner chose not to take
// over, or one that can't be locked, opens for reading only. When another
// copy on this computer holds the folder, `hand_over` is tried first (it
// asks that copy to show its window); true ends this start silently.
std::unique_ptr<storage::FolderLock> take_data_folder(const std::function<bool()>& hand_over = {});

// When QUILLABY_TEST_HAND_OVER is set (the second-start test sets it; owners
// never do), a copy asked by a second start to show its window prints
// "raised visible=1 active=1" (or what is true instead) once it is shown.
inline constexpr char HAND_OVER_VARIABLE[] = "QUILLABY_TEST_HAND_OVER";
void report_raise_for_tests(MainWindow& window);

// The whole program: builds the application, shows the window, runs the loop.
int main(int argc, char** argv);

} // namespace dog_app
