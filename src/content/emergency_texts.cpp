// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/emergency_texts.h"

#include "core/ketones.h"

namespace emergency {

// From the insulin maker's owner page on a diabetes emergency (the vet's
// own plan first, else honey or syrup on the gums, food once the dog can
// swallow, the vet straight away, unconscious is an emergency) and an
// owners' page on hypoglycaemia in dogs (the bite warning, watching for
// several hours). Neither gives re-test intervals or thresholds, so none
// are given here.
const QString UNCONSCIOUS = QStringLiteral(
    "If your dog is unconscious, collapsed or fitting, this is an emergency. Phone your vet or the "
    "out-of-hours service first: they will say where to go, often not the practice. Never put your "
    "fingers in a fitting dog's mouth. Rub honey on the gums only if you can do it safely (never pour "
    "anything into the mouth). Keep your dog warm and take the insulin with you.");

const QStringList HYPO_STEPS = {
    QStringLiteral("If your vet gave you a plan for a hypo, follow it."),
    QStringLiteral("If not, rub a little honey, syrup or jam onto the gums now — never pour liquid into "
                   "the mouth (it can be breathed into the lungs). Be careful not to be bitten: a dog "
                   "with a low can snap without meaning to."),
    QStringLiteral("Once your dog can swallow, give a small amount of its food."),
    QStringLiteral("Phone your vet straight away (out of hours if needed) — your dog may need to be "
                   "seen. If you have a meter, keep testing while you wait."),
    QStringLiteral("Keep watching your dog closely for several hours afterwards, even once it seems "
                   "better: the insulin is still working, and the low can come back."),
    QStringLiteral("Don't give the next insulin dose until your vet has said so."),
};

const QString HYPO_SIGNS = QStringLiteral(
    "Signs: wobbliness, shivering or twitching, weakness, restlessness, sudden hunger, confusion, "
    "collapse, seizures. Some dogs show little or nothing even at a hypo level — when in doubt, treat.");

const QString DKA_SIGNS = QStringLiteral(
    "vomiting, not eating, weakness or lethargy, fast or laboured breathing, a pear-drop / "
    "nail-varnish smell on the breath.");
const QString KETONE_RULE = QString::fromUtf8(ketones::RULE);
const QString DKA_CALL = QStringLiteral(
    "Left unchecked these can build to a dangerous state (ketoacidosis): if you see them, phone your "
    "vet now (out of hours if needed).");
const QString DKA_ADVICE = DKA_CALL + QStringLiteral(" ") + KETONE_RULE;

const QString HYPO_TITLE = QStringLiteral("Hypo — low blood sugar — act now");
const QString DKA_TITLE = QStringLiteral("High blood sugar / ketones — signs to act on");

const QList<Mishap> MISHAPS = {
    {QStringLiteral("A missed dose"),
     QStringLiteral("Don't give it late, and don't double the next one, unless your vet has told "
                    "you to — phone them and ask.")},
    {QStringLiteral("Vomiting after the injection"),
     QStringLiteral("Don't inject again. Watch closely for signs of a low over the next hours, and "
                    "phone your vet.")},
    {QStringLiteral("A dose that may have been given twice"),
     QStringLiteral("Feed your dog, watch it closely for signs of a low, and phone your vet now.")},
};

const QString NO_OUT_OF_HOURS = QStringLiteral(
    "No out-of-hours vet saved. Your practice's phone message or website gives its out-of-hours "
    "number — add it in My dog so it's here when you need it.");

QString numbers_line(const storage::Profile& profile)
{
    const QString phone = profile.value(QStringLiteral("vet_phone")).trimmed();
    const QString oh_phone = profile.value(QStringLiteral("vet_oh_phone")).trimmed();
    QStringList parts;
    parts << QStringLiteral("Your vet: ")
            + (phone.isEmpty() ? QStringLiteral("no number saved — add it in My dog") : phone);
    if (!oh_phone.isEmpty())
        parts << QStringLiteral("Out of hours: ") + oh_phone;
    QString line = parts.join(QString::fromUtf8(" · "));
    if (oh_phone.isEmpty())
        line += QStringLiteral(". ") + NO_OUT_OF_HOURS;
    return line;
}

QString steps_html()
{
    QString html = QStringLiteral("<ol style='margin:0 0 0 -18px;'>");
    for (const QString& step : HYPO_STEPS)
        html += QStringLiteral("<li style='margin-bottom:7px;'>") + step + QStringLiteral("</li>");
    return html + QStringLiteral("</ol>");
}

QString mishaps_html()
{
    QString html;
    for (const Mishap& m : MISHAPS)
        html += QStringLiteral("<p style='margin:0 0 6px 0;'><b>") + m.title + QStringLiteral(".</b> ")
            + m.text + QStringLiteral("</p>");
    return html;
}

} // namespace emergency
