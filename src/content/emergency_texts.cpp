#include "content/emergency_texts.h"

namespace emergency {

const QStringList HYPO_STEPS = {
    QStringLiteral("Rub honey or glucose syrup onto the gums now — never pour liquid into the mouth "
                   "(it can be breathed into the lungs)."),
    QStringLiteral("Once your dog can swallow, give a little food — a slice of bread or a plain biscuit."),
    QStringLiteral("Re-test every 15 minutes until above 5 mmol/L (90 mg/dL) — re-apply honey to the "
                   "gums if needed."),
    QStringLiteral("Then re-test every 30 minutes until at least 8 mmol/L (about 145 mg/dL)."),
    QStringLiteral("Phone your vet straight away for advice — your dog may need to be seen. Don't "
                   "give the next insulin dose until you've spoken to your vet."),
};

const QString HYPO_SIGNS = QStringLiteral(
    "Signs: wobbliness, shivering or twitching, weakness, restlessness, sudden hunger, confusion, "
    "collapse, seizures. Some dogs show little until very low — when in doubt, treat.");

const QString DKA_SIGNS = QStringLiteral(
    "vomiting, not eating, a pear-drop / nail-varnish smell on the breath, fast or laboured "
    "breathing, lethargy, and ketones over 'trace' on a urine strip.");

const QString HYPO_TITLE = QStringLiteral("Hypo — low blood sugar — act now");
const QString DKA_TITLE =
    QStringLiteral("High blood sugar / ketones — phone your vet now (out of hours if needed)");

QString steps_html()
{
    QString html = QStringLiteral("<ol style='margin:0 0 0 -18px;'>");
    for (const QString& step : HYPO_STEPS)
        html += QStringLiteral("<li style='margin-bottom:7px;'>") + step + QStringLiteral("</li>");
    return html + QStringLiteral("</ol>");
}

} // namespace emergency
