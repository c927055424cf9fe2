// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/copies_notice.h"

#include "core/records/model.h"
#include "core/storage/records.h"
#include "widgets/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CopiesNotice::CopiesNotice(records::Model& model, QWidget* parent)
    : NoticeBand(QStringLiteral("Copies made by your sync program"), parent), model_(model)
{
    tidy_ = ui::button(QStringLiteral("Tidy them away"), QStringLiteral("action"));
    tidy_->setToolTip(QStringLiteral("Moves the copies whose records are all in your records into "
                                     "the folder “%1” in your data folder")
                          .arg(storage::SET_ASIDE_COPIES));
    tidy_->setAccessibleDescription(tidy_->toolTip());
    keep_ = ui::button(QStringLiteral("Keep them"), QStringLiteral("action"));
    keep_->setToolTip(QStringLiteral("Leaves the copies where they are and closes this notice"));
    keep_->setAccessibleDescription(keep_->toolTip());
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(tidy_);
    buttons->addWidget(keep_);
    buttons->addStretch(1);
    row_->addLayout(buttons);
    ui::set_handles({{text_, "copies_text"}, {tidy_, "copies_tidy"}, {keep_, "copies_keep"}});
    connect(tidy_, &QPushButton::clicked, this, &CopiesNotice::_tidy);
    connect(keep_, &QPushButton::clicked, this, &CopiesNotice::_close);
}

void CopiesNotice::check()
{
    if (busy_)
        return;  // the merge's own saves come back here
    busy_ = true;
    QStringList fresh;
    try {
        // The list of those told of is read only when there are copies.
        const QStringList copies = storage::conflict_copies();
        const QStringList told = copies.isEmpty() ? QStringList() : storage::told_copies() + told_;
        for (const QString& name : copies)
            if (!told.contains(name))
                fresh << name;
    } catch (const std::exception&) {
    }
    if (fresh.isEmpty()) {
        busy_ = false;
        return;
    }
    const storage::Merge merge = storage::merge_copies(fresh);
    told_ += fresh;
    // A copy whose records couldn't go in for the live file's sake (or the
    // disk's) is tried again at the next start.
    QStringList done;
    for (const storage::FoundCopy& c : merge.copies)
        if (!c.live_at_fault)
            done << c.name;
    try {
        if (!done.isEmpty())
            storage::remember_told(done);
    } catch (const std::exception&) {
        // Told again at the next start: nothing is merged twice.
    }
    if (merge.added > 0)
        model_.check_disk();
    shown_.copies += merge.copies;
    shown_.added += merge.added;
    set_text(storage::notice_text(shown_));
    bool any_merged = false;
    for (const storage::FoundCopy& c : std::as_const(shown_.copies))
        any_merged = any_merged || c.merged();
    tidy_->setVisible(any_merged);
    keep_->setText(any_merged ? QStringLiteral("Keep them") : QStringLiteral("Close"));
    show();
    busy_ = false;
}

void CopiesNotice::_tidy()
{
    QStringList names;
    for (const storage::FoundCopy& c : std::as_const(shown_.copies))
        names << c.name;
    QStringList moved;
    if (!ui::guarded(this, ui::Op::Save, [&] { moved = storage::tidy_away(names); }))
        return;
    const qsizetype left = names.size() - moved.size();
    QString text = moved.isEmpty()
                       ? QStringLiteral("No copy was moved: each still holds something your records don't.")
                       : QStringLiteral("Moved %1 into the folder “%2” in your data folder.")
                             .arg(moved.size() == 1 ? QStringLiteral("1 copy")
                                                    : QStringLiteral("%1 copies").arg(moved.size()),
                                  storage::SET_ASIDE_COPIES);
    if (!moved.isEmpty() && left > 0)
        text += left == 1 ? QStringLiteral(" The other copy holds something your records don't, so it "
                                           "was left where it is.")
                          : QStringLiteral(" The other %1 hold something your records don't, so they "
                                           "were left where they are.")
                                .arg(left);
    shown_ = {};
    set_text(text);
    tidy_->hide();
    keep_->setText(QStringLiteral("Close"));
    keep_->setFocus(Qt::OtherFocusReason);
}

void CopiesNotice::_close()
{
    shown_ = {};
    hide();
}
