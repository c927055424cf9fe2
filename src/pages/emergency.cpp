// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/emergency.h"
#include "pages/care_records_tabs.h"

#include "core/palette.h"
#include "core/storage.h"
#include "widgets/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString BODY_STYLE = QStringLiteral("font-size:14px; color:#16293b;");

QLabel* styled(const QString& text, const QString& style, Qt::TextFormat format = Qt::PlainText)
{
    QLabel* label = ui::label(text, QString(), true);
    label->setTextFormat(format);
    label->setStyleSheet(style);
    return label;
}

} // namespace

EmergencyDialog::EmergencyDialog(records::Model& model, QWidget* parent) : QDialog(parent), model_(model)
{
    setWindowTitle(QStringLiteral("Emergency"));
    // Small enough for a 1024 × 640 screen with its title bar: the steps
    // scroll, the vet's number and Close stay in view.
    setMinimumSize(560, MIN_HEIGHT);
    ui::guarded(this, ui::Op::Read, [&] { profile_ = model_.profile(); });
    _build();
    // Taller when the screen allows, so more of the card shows at once.
    auto* scroll = findChild<QScrollArea*>(QStringLiteral("scroll"));
    if (scroll) {
        // The steps are read by keyboard too: arrows and Page Up / Page Down
        // scroll them, Return or Escape closes.
        scroll->setFocusPolicy(Qt::StrongFocus);
        scroll->setAccessibleName(QStringLiteral("Emergency steps"));
        scroll->setFocus(Qt::OtherFocusReason);
    }
    const int wanted = scroll && scroll->widget()
                           ? sizeHint().height() - scroll->sizeHint().height() +
                                 scroll->widget()->sizeHint().height()
                           : sizeHint().height();
    const QScreen* where = parent ? parent->screen() : screen();
    if (where)
        resize(std::max(minimumWidth(), sizeHint().width()),
               ui::open_height(wanted, where->availableGeometry().height(), minimumHeight()));
}

QLabel* EmergencyDialog::_banner(const QString& text, const QString& colour)
{
    return styled(text, QStringLiteral("background:%1; color:#ffffff; font-size:16px; font-weight:600; "
                                       "padding:11px 14px; border-radius:8px;")
                            .arg(colour));
}

QVBoxLayout* EmergencyDialog::_card(QVBoxLayout* column, const QString& heading)
{
    QVBoxLayout* layout = nullptr;
    column->addWidget(ui::card(heading, &layout, QMargins(18, 14, 18, 16), 8));
    return layout;
}

void EmergencyDialog::_build()
{
    QVBoxLayout* column = ui::scroll_page(this, QMargins(16, 16, 16, 16), 12);
    column->addWidget(styled(emergency::UNCONSCIOUS, BODY_STYLE));

    column->addWidget(_banner(emergency::HYPO_TITLE, QStringLiteral("#c0392b")));
    QVBoxLayout* hypo = _card(column);
    hypo->addWidget(styled(emergency::steps_html(), QStringLiteral("font-size:15px; color:#16293b;"),
                           Qt::RichText));
    hypo->addWidget(ui::label(emergency::HYPO_SIGNS, QStringLiteral("fieldHint"), true));
    // Once the dog is safe, a note of the hypo for the vet.
    note_hypo = ui::button(QStringLiteral("Note what happened"), QStringLiteral("action"));
    note_hypo->setToolTip(QStringLiteral("Keep a note of this hypo for your vet: it goes in the vet report."));
    connect(note_hypo, &QPushButton::clicked, this, [this] {
        HypoDialog note(model_, this);
        note.exec();
    });
    hypo->addLayout(ui::right_row({note_hypo}));
    ui::set_handle(note_hypo, "note_hypo");

    column->addWidget(_banner(emergency::DKA_TITLE, palette::AMBER_TEXT));
    QVBoxLayout* ketones = _card(column);
    ketones->addWidget(styled(QStringLiteral("Watch for: ") + emergency::DKA_SIGNS, BODY_STYLE));
    ketones->addWidget(ui::label(emergency::DKA_ADVICE, QStringLiteral("fieldHint"), true));

    QVBoxLayout* mishaps = _card(column, QStringLiteral("If something goes wrong with a dose"));
    mishaps->addWidget(styled(emergency::mishaps_html(), BODY_STYLE, Qt::RichText));

    _vet_card(column);
    _out_of_hours_card(column);
    column->addStretch(1);

    auto* outer = static_cast<QBoxLayout*>(layout());
    if (QWidget* strip = _vet_strip())
        outer->addWidget(strip);
    QPushButton* close = ui::button(QStringLiteral("Close"), QStringLiteral("cta"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    outer->addLayout(ui::right_row({close}));
}

QWidget* EmergencyDialog::_vet_strip()
{
    const storage::Profile& profile = profile_;
    const QString oh_name = profile.value(QStringLiteral("vet_oh_name")).trimmed();
    const QString oh_phone = profile.value(QStringLiteral("vet_oh_phone")).trimmed();
    const QString name = profile.value(QStringLiteral("vet_name")).trimmed();
    const QString practice = profile.value(QStringLiteral("vet_practice")).trimmed();
    const QString phone = profile.value(QStringLiteral("vet_phone")).trimmed();
    if (name.isEmpty() && phone.isEmpty() && oh_phone.isEmpty())
        return nullptr;
    QStringList who;
    for (const QString& part : {name, practice})
        if (!part.isEmpty())
            who << part;
    auto* strip = new QFrame;
    strip->setObjectName(QStringLiteral("vetStrip"));
    strip->setStyleSheet(QStringLiteral("QFrame#vetStrip { background:#fdecea; border-radius:8px; }"));
    auto* rows = new QVBoxLayout(strip);
    rows->setContentsMargins(14, 8, 14, 8);
    rows->setSpacing(4);
    auto add_row = [&](const QString& caption_text, const QString& number_text) {
        auto* row = new QHBoxLayout;
        row->addWidget(styled(caption_text, BODY_STYLE), 1);
        if (!number_text.isEmpty()) {
            QLabel* number =
                styled(number_text, QStringLiteral("font-size:20px; font-weight:600; color:#1f5fa6;"));
            // A usual number stays on one line; a very long one wraps.
            number->setWordWrap(number_text.size() > 24);
            number->setTextInteractionFlags(Qt::TextSelectableByMouse);
            row->addWidget(number);
        }
        rows->addLayout(row);
    };
    if (!name.isEmpty() || !phone.isEmpty())
        add_row(who.isEmpty() ? QStringLiteral("Your vet")
                              : QStringLiteral("Your vet: ") + who.join(QStringLiteral(", ")),
                phone);
    if (!oh_phone.isEmpty())
        add_row(oh_name.isEmpty() ? QStringLiteral("Out of hours")
                                  : QStringLiteral("Out of hours: ") + oh_name,
                oh_phone);
    strip->setAccessibleName(QStringLiteral("Your vet's number"));
    return strip;
}

void EmergencyDialog::_vet_card(QVBoxLayout* column)
{
    const storage::Profile& profile = profile_;
    const QString name = profile.value(QStringLiteral("vet_name")).trimmed();
    const QString practice = profile.value(QStringLiteral("vet_practice")).trimmed();
    const QString phone = profile.value(QStringLiteral("vet_phone")).trimmed();

    QVBoxLayout* card = _card(column, QStringLiteral("Your vet"));
    if (name.isEmpty() && phone.isEmpty()) {
        card->addWidget(ui::label(QStringLiteral("Add your vet's name and number in My dog, so they're "
                                                 "right here when you need them."),
                                  QStringLiteral("fieldHint"), true));
        return;
    }
    QStringList who;
    if (!name.isEmpty())
        who << name;
    if (!practice.isEmpty())
        who << practice;
    if (!who.isEmpty())
        card->addWidget(styled(ui::breakable(who.join(QStringLiteral(", "))), BODY_STYLE));
    if (!phone.isEmpty())
        card->addWidget(styled(ui::breakable(phone), QStringLiteral("font-size:23px; font-weight:600; color:#1f5fa6;")));
    _address(card, QStringLiteral("vet_address"));
}

// The saved address under a card's number, so the owner knows where to go.
void EmergencyDialog::_address(QVBoxLayout* card, const QString& key)
{
    const QString address = profile_.value(key).trimmed();
    if (!address.isEmpty())
        card->addWidget(styled(ui::breakable(address), BODY_STYLE));
}

void EmergencyDialog::_out_of_hours_card(QVBoxLayout* column)
{
    const QString name = profile_.value(QStringLiteral("vet_oh_name")).trimmed();
    const QString phone = profile_.value(QStringLiteral("vet_oh_phone")).trimmed();
    QVBoxLayout* card = _card(column, QStringLiteral("Out-of-hours vet"));
    if (phone.isEmpty()) {
        card->addWidget(ui::label(emergency::NO_OUT_OF_HOURS, QStringLiteral("fieldHint"), true));
        if (name.isEmpty())
            return;
    }
    if (!name.isEmpty())
        card->addWidget(styled(ui::breakable(name), BODY_STYLE));
    if (!phone.isEmpty())
        card->addWidget(styled(ui::breakable(phone), QStringLiteral("font-size:23px; font-weight:600; color:#1f5fa6;")));
    _address(card, QStringLiteral("out_of_hours_address"));
}
