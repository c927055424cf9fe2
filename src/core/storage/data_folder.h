// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the records live: the one choice of the data folder, and the way
// tests point the program at a folder of their own.

#include <QString>

namespace storage {

QString app_dir();
// The one place that decides where the records live: a `data` folder beside
// the executable when it exists or can be made there (a portable copy, a
// build folder); otherwise, as for a program installed in a folder the owner
// can't write, the per-user folder. An existing `data` folder beside the
// executable always wins. Created when missing, on every call.
QString data_dir();
// The folder this computer's record files are in: the data folder itself,
// or in a data folder shared by the household's computers this computer's
// own folder inside it (data_dir()/computers/<id>), where only this computer
// writes. data_path() names the files there.
QString records_dir();
QString data_path(const QString& filename);
// Makes `dir` (this computer's own folder) the folder of the record files;
// an empty text goes back to the data folder itself. The tests' folder of
// their own starts with the data folder itself.
void _use_records_dir(const QString& dir);
// Whether the record files are in this computer's own folder.
bool _shared_layout();
// The per-user data folder (~/.local/share/quillaby and the like).
QString per_user_data_dir();
// The choice data_dir makes, for a given executable folder and per-user
// folder; creates the folder it picks. A folder of the system's own
// programs (under /usr) never gets a new `data` folder, even when the
// running user could write there (root).
// A `data` folder that belongs to another user of the computer (their
// portable copy) is never taken: the per-user folder is, when there is one.
QString _pick_data_dir(const QString& exe_dir, const QString& per_user);
bool _system_folder(const QString& dir);
// True when the folder exists and belongs to another user of this computer.
bool _someone_elses(const QString& dir);
// Tests point the program at a folder of their own, which then stands in for
// the executable's folder and always holds the data (never the per-user
// folder); an empty text goes back to the folder of the executable.
void set_app_dir_for_tests(const QString& dir);
// The folder a test set, or an empty text.
QString _app_dir_for_tests();
// Where the main window's last place on the screen is kept: the per-user
// settings folder (~/.config/quillaby), as it belongs to this computer's
// screen and not to the records; under a test, the test's own folder.
QString window_place_file();

} // namespace storage
