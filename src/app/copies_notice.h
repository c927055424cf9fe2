// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The band under the header that tells the owner of the copies a sync
// program left when two computers saved at once: what was merged from them,
// what couldn't be and which values differ, with the offer to move the
// merged copies aside ("Tidy them away") or leave them ("Keep them"). Each
// copy is merged from and told of once; a copy told of is remembered for
// this computer, so a kept one is not read again (a record removed since
// would otherwise come back from it).

#include "app/notice_band.h"
#include "core/storage/conflict_merge.h"

class QLabel;
class QPushButton;
namespace records {
class Model;
}

class CopiesNotice : public NoticeBand {
    Q_OBJECT
public:
    CopiesNotice(records::Model& model, QWidget* parent = nullptr);

    // Looks for copies not yet told of: merges what they hold that the
    // records lack and shows the notice. Quiet when there are none.
    void check();

private:
    void _tidy();
    void _close();
    records::Model& model_;
    QPushButton* tidy_ = nullptr;
    QPushButton* keep_ = nullptr;
    storage::Merge shown_;  // what the notice is about
    QStringList told_;      // this run's, should they fail to be kept
    bool busy_ = false;
};
