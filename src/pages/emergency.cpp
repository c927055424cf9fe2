#include "pages/emergency.h"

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

EmergencyDialog::EmergencyDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Emergency"));
    setMinimumSize(560, 640);
    _build();
    // Taller when the screen allows, so more of the card shows at once.
    const auto* scroll = findChild<QScrollArea*>(QStringLiteral("scroll"));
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
    column->addWidget(styled(
        QStringLiteral("If your dog is unconscious, collapsed or fitting, this is an emergency: rub honey "
                       "on the gums (never pour anything into the mouth) and phone your vet now."),
        BODY_STYLE));

    column->addWidget(_banner(emergency::HYPO_TITLE, QStringLiteral("#c0392b")));
    QVBoxLayout* hypo = _card(column);
    hypo->addWidget(styled(emergency::steps_html(), QStringLiteral("font-size:15px; color:#16293b;"),
                           Qt::RichText));
    hypo->addWidget(ui::label(emergency::HYPO_SIGNS, QStringLiteral("fieldHint"), true));

    column->addWidget(_banner(emergency::DKA_TITLE, palette::AMBER_TEXT));
    QVBoxLayout* ketones = _card(column);
    ketones->addWidget(styled(QStringLiteral("Watch for: ") + emergency::DKA_SIGNS, BODY_STYLE));
    ketones->addWidget(ui::label(
        QStringLiteral("Left unchecked these can build to a dangerous state (ketoacidosis). If you see "
                       "them, or ketones over 'trace' on a urine strip, phone your vet now (out of hours if "
                       "needed)."),
        QStringLiteral("fieldHint"), true));

    _vet_card(column);
    column->addStretch(1);

    auto* outer = static_cast<QBoxLayout*>(layout());
    if (QWidget* strip = _vet_strip())
        outer->addWidget(strip);
    QPushButton* close = ui::button(QStringLiteral("Close"), QStringLiteral("cta"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    outer->addLayout(ui::right_row({close}));
}

QWidget* EmergencyDialog::_vet_strip()
{
    storage::Profile profile;
    ui::guarded(this, ui::Op::Read, [&] { profile = storage::load_profile(); });
    const QString name = profile.value(QStringLiteral("vet_name")).trimmed();
    const QString practice = profile.value(QStringLiteral("vet_practice")).trimmed();
    const QString phone = profile.value(QStringLiteral("vet_phone")).trimmed();
    if (name.isEmpty() && phone.isEmpty())
        return nullptr;
    QStringList who;
    for (const QString& part : {name, practice})
        if (!part.isEmpty())
            who << part;
    auto* strip = new QFrame;
    strip->setObjectName(QStringLiteral("vetStrip"));
    strip->setStyleSheet(QStringLiteral("QFrame#vetStrip { background:#fdecea; border-radius:8px; }"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(14, 8, 14, 8);
    QLabel* caption = styled(who.isEmpty() ? QStringLiteral("Your vet")
                                           : QStringLiteral("Your vet: ") + who.join(QStringLiteral(", ")),
                             BODY_STYLE);
    row->addWidget(caption, 1);
    if (!phone.isEmpty()) {
        QLabel* number = styled(phone, QStringLiteral("font-size:20px; font-weight:600; color:#1f5fa6;"));
        // A usual number stays on one line; a very long one wraps.
        number->setWordWrap(phone.size() > 24);
        number->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(number);
    }
    strip->setAccessibleName(QStringLiteral("Your vet's number"));
    return strip;
}

void EmergencyDialog::_vet_card(QVBoxLayout* column)
{
    storage::Profile profile;
    ui::guarded(this, ui::Op::Read, [&] { profile = storage::load_profile(); });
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
}
