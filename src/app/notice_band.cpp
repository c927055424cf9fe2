// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/notice_band.h"

#include "widgets/ui.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>

NoticeBand::NoticeBand(const QString& accessible_name, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("noticeBand"));
    setAttribute(Qt::WA_StyledBackground, true);
    setAccessibleName(accessible_name);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(18, 10, 18, 10);
    row_->setSpacing(12);
    text_ = ui::label(QString(), QStringLiteral("noticeText"), true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row_->addWidget(text_, 1);
    hide();
}

void NoticeBand::set_text(const QString& text)
{
    if (text_->text() == text)
        return;
    text_->setText(text);
    text_->setAccessibleName(text);
    QAccessibleEvent event(text_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

AlsoOpenNotice::AlsoOpenNotice(QWidget* parent)
    : NoticeBand(QStringLiteral("Other computers with your records open"), parent)
{
    // No button to reach it by: the text itself takes Tab, and the keyboard
    // can select it as the mouse can.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setFocusPolicy(Qt::TabFocus);  // after the flags, which set their own
    ui::set_handles({{text_, "also_open_text"}});
}

void AlsoOpenNotice::show_computers(const QList<shared_care::Seen>& others)
{
    const QString text = shared_care::also_open_text(others);
    // Shown before its words change, so a screen reader hears them.
    if (!text.isEmpty())
        show();
    set_text(text);
    if (text.isEmpty())
        hide();
}
