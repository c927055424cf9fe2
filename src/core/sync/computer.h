// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which computer this is: an id made once and kept in this computer's own
// per-user settings folder (~/.config/quillaby/computer_id.txt), never in the
// data folder (a synced or copied data folder would carry it to another
// computer), and a name to show the owner: the computer's host name.

#include <QString>

namespace shared_care {

struct Computer {
    QString id;     // 16 lower-case hexadecimal digits
    QString name;   // e.g. "laptop-A"
};

// A new random id: 16 lower-case hexadecimal digits (64 bits), used for
// computers and for records alike.
QString new_id();
bool is_computer_id(const QString& text);

// The per-user settings folder, or the one a test set.
QString settings_dir();
void set_settings_dir_for_tests(const QString& dir);
QString computer_id_file();

// This computer: its kept id, or a new one made and kept now (when the file is
// missing, or damaged and so replaced). Two copies starting at once agree on
// the one that was kept first. Throws storage::StorageError when the id can't
// be kept.
Computer this_computer();

// The host name, or what the variable QUILLABY_TEST_HOST_NAME holds when it is
// set (the tests of two computers on one machine set it; owners never do).
QString computer_name();
inline constexpr char HOST_NAME_VARIABLE[] = "QUILLABY_TEST_HOST_NAME";

} // namespace shared_care
