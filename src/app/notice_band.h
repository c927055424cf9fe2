// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A band under the window's header that tells the owner something about the
// records as a whole: its look, its text (read by a screen reader as it
// changes) and its row for buttons. The notice of a sync program's copies
// (copies_notice.h) is one; the band that names the other computers with the
// records open is another.

#include "core/sync/presence.h"

#include <QFrame>

class QHBoxLayout;
class QLabel;

class NoticeBand : public QFrame {
    Q_OBJECT
public:
    NoticeBand(const QString& accessible_name, QWidget* parent = nullptr);
    QLabel* text_label() const { return text_; }

protected:
    // Shows `text`, and tells a screen reader the band's words changed.
    void set_text(const QString& text);
    QHBoxLayout* row_ = nullptr;  // the text, then whatever is added
    QLabel* text_ = nullptr;
};

// "Also open on laptop-A (seen 20 s ago)": the computers sharing the folder
// whose heartbeat says they have the records open; hidden while none has.
// Its text is reached by Tab (never given the focus unasked).
class AlsoOpenNotice : public NoticeBand {
    Q_OBJECT
public:
    explicit AlsoOpenNotice(QWidget* parent = nullptr);
    void show_computers(const QList<shared_care::Seen>& others);
};
