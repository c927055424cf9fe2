// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The conflict copies a sync engine leaves in the data folder, read rather
// than ignored: the rows a copy holds that its live file lacks are added to
// the live file through the store, the profile's and the settings' values a
// copy holds otherwise are listed for the owner (never changed silently),
// and a copy whose every record is in the live files can be moved into a
// folder of set-aside copies, never deleted.
//
// A row counts as present when the live file holds an identical one,
// duplicates counted: a row twice in a copy and once in the live file is
// one missing. A row in several copies of one file is added as often as the
// copy that holds it most times holds it, so the same conflict seen twice
// (a copy of a copy) adds nothing twice. Each live file takes its missing
// rows in one rewrite through the atomic writer, so a merge cut off at any
// point leaves each file all old or all merged, and a merge run again finds
// the rows it added already present.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace storage {

// The folder, inside the data folder, that tidied copies are moved into.
inline const QString SET_ASIDE_COPIES = QStringLiteral("set-aside copies");

// A value of the profile or the settings that a copy holds otherwise.
struct KeyDifference {
    QString key;
    std::optional<QString> here;  // nothing: the live file lacks the key
    QString copy;
};

// One conflict copy of a data file, against its live file as it stands.
struct FoundCopy {
    QString name;  // the copy's file name in the data folder
    QString live;  // the data file it is a copy of
    // Rows of a row file that it holds and the live file lacks.
    qsizetype missing = 0;
    // The profile's or the settings' keys whose value differs (or that the
    // live file lacks); the meal plan, a whole, differs as one item with an
    // empty key.
    QList<KeyDifference> differences;
    // Why nothing can be taken from it (it isn't text the program reads, the
    // store would refuse it, or its live file can't take rows); empty when
    // it can.
    QString problem;
    // The problem is the live file's or the disk's (a file the store
    // refuses, a folder open for reading only), not the copy's: a later
    // merge may succeed.
    bool live_at_fault = false;
    // True when every record it holds is in the live file: it may be tidied away.
    bool merged() const { return missing == 0 && differences.isEmpty() && problem.isEmpty(); }
};

// The names of the conflict copies of the data files in the data folder,
// sorted.
QStringList conflict_copies();

// The copies among `names` (names of conflict copies in the data folder),
// each compared with its live file; nothing is written.
QList<FoundCopy> compare_copies(const QStringList& names);

struct Merge {
    // The copies merged from, compared again once their rows are in.
    QList<FoundCopy> copies;
    qsizetype added = 0;  // rows added to the live files
};

// Adds to each live row file the rows that the copies among `names` hold and
// it lacks. A copy the store would refuse to read gives nothing, and its
// problem says why; a live file that can't be rewritten takes nothing and
// its copies' problem gives the store's reason. Never throws for one file:
// each file's failure stays with its copies.
Merge merge_copies(const QStringList& names);

// Moves each of `names` that is merged (as compared now) into the folder of
// set-aside copies in the data folder, under its own name (numbered when
// that is taken there). Returns the names moved. Throws
// StorageError when a move fails; those moved before stay moved.
QStringList tidy_away(const QStringList& names);

// What the owner is told of a merge: how many copies were found and how many
// records only they held are now in the records, then each copy that gave
// nothing and why, then each differing value. Empty when there were none.
QString notice_text(const Merge& merge);

// The copies the owner has been told of already, kept for this computer
// beside the window's place (never in the data folder, which is synced).
QStringList told_copies();
// Adds `names` to them.
void remember_told(const QStringList& names);

} // namespace storage
