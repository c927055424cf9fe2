#include "render/sitter_sheet.h"

#include "core/dates.h"
#include "core/dosing.h"
#include "core/file_names.h"
#include "core/palette.h"
#include "content/emergency_texts.h"
#include "render/chart_image.h"
#include "render/fonts.h"
#include "render/report.h"

#include <QTextDocument>

namespace sitter {

// The sheet shows as much of one text as the vet report does.
using reports::esc;

namespace {

const QString H2 = QStringLiteral("<h2 style='color:%1; margin-top:10px; margin-bottom:2px;'>%2</h2>");
const QString P = QStringLiteral("<p style='margin:2px 0;'>%1</p>");

QString heading(const QString& text, const QString& colour = QStringLiteral("#16293b"))
{
    return H2.arg(colour, text);
}

// "07:30 and 19:30" on a twice-daily profile, "07:30" otherwise.
QString times(const storage::Profile& p)
{
    QStringList out;
    const QString am = p.value(QStringLiteral("time_am")).trimmed();
    const QString pm = p.value(QStringLiteral("time_pm")).trimmed();
    if (!am.isEmpty())
        out << am;
    if (dosing::is_twice(p.value(QStringLiteral("frequency"))) && !pm.isEmpty())
        out << pm;
    return out.join(QStringLiteral(" and "));
}

QString ask_owner(const QString& what)
{
    return what + QStringLiteral(" <i>not saved — ask the owner</i>");
}

QString insulin_block(const storage::Profile& p)
{
    const QString insulin = p.value(QStringLiteral("insulin_type")).trimmed();
    const QString dose = p.value(QStringLiteral("dose")).trimmed();
    // The profile's choice reads "U-40 (recommended)"; the sitter needs the syringe.
    QString syringe = p.value(QStringLiteral("syringe")).trimmed();
    syringe.remove(QStringLiteral(" (recommended)"));
    const QString when = times(p);

    QString html = heading(QStringLiteral("Insulin"));
    html += P.arg(insulin.isEmpty() ? ask_owner(QStringLiteral("Insulin:"))
                                    : QStringLiteral("Insulin: <b>") + esc(insulin) + QStringLiteral("</b>"));
    if (dose.isEmpty())
        html += P.arg(ask_owner(QStringLiteral("Dose:")));
    else
        html += P.arg(QStringLiteral("Dose: <b>") + esc(dose) + QStringLiteral(" units</b>")
                      + (syringe.isEmpty() ? QString()
                                           : QStringLiteral(" with a <b>") + esc(syringe)
                                                 + QStringLiteral("</b> syringe"))
                      + QStringLiteral(" — exactly this, as the vet set it."));
    html += P.arg(when.isEmpty() ? ask_owner(QStringLiteral("Feeding and injection time:"))
                                 : QStringLiteral("Feeding and injection time: <b>") + esc(when)
                                       + QStringLiteral("</b>"));
    return html;
}

QString meal_block(const storage::SavedDiet& diet)
{
    QString html = heading(QStringLiteral("Each meal"));
    if (diet.components.isEmpty())
        return html + P.arg(QStringLiteral("No meal saved — ask the owner what to feed."));
    html += QStringLiteral("<table>");
    for (const storage::Record& c : diet.components)
        html += QStringLiteral("<tr><td style='padding:1px 24px 1px 0;'>") + esc(c.value(QStringLiteral("name")))
                + QStringLiteral("</td><td align='right'><b>") + esc(c.value(QStringLiteral("grams")))
                + QStringLiteral(" g</b></td></tr>");
    return html + QStringLiteral("</table>");
}

QString vet_block(const storage::Profile& p)
{
    const QString name = p.value(QStringLiteral("vet_name")).trimmed();
    const QString practice = p.value(QStringLiteral("vet_practice")).trimmed();
    const QString phone = p.value(QStringLiteral("vet_phone")).trimmed();
    QStringList who;
    for (const QString& part : {name, practice})
        if (!part.isEmpty())
            who << esc(part);
    QString html = heading(QStringLiteral("Vet"));
    html += P.arg(who.isEmpty() ? ask_owner(QStringLiteral("Vet:")) : who.join(QStringLiteral(", ")));
    html += P.arg(phone.isEmpty()
                      ? ask_owner(QStringLiteral("Phone:"))
                      : QStringLiteral("<span style='font-size:x-large; font-weight:600; color:#1f5fa6;'>")
                            + esc(phone) + QStringLiteral("</span>"));
    html += QStringLiteral("<p style='margin-top:8px;'>Owner's phone: "
                           "______________________________</p>");
    return html;
}

} // namespace

QString file_name(const QString& name, const std::optional<QDate>& today)
{
    return file_names::clean(
        QStringLiteral("%1 sitter sheet %2").arg(name, dates::iso(today.value_or(QDate::currentDate()))),
        QStringLiteral(".pdf"));
}

QString sheet_html(const storage::Profile& profile, const QString& name, const storage::SavedDiet& diet)
{
    QString html = QStringLiteral("<h1 style='color:#16293b; margin-bottom:2px;'>") + esc(name)
                   + QStringLiteral(" — sitter sheet</h1>");
    html += P.arg(esc(name) + QStringLiteral(" has diabetes. If anything worries you, phone the vet."));
    html += insulin_block(profile);
    html += meal_block(diet);

    html += heading(QStringLiteral("If ") + esc(name) + QStringLiteral(" doesn't eat"), palette::AMBER_TEXT);
    html += P.arg(QStringLiteral("<b>Don't give the insulin yet.</b> Phone the vet or the owner and do as "
                                 "they say. Never work out a different dose yourself."));

    html += heading(emergency::HYPO_TITLE, QStringLiteral("#c0392b"));
    html += QStringLiteral("<ol style='margin-top:2px; margin-bottom:2px;'>");
    for (const QString& step : emergency::HYPO_STEPS)
        html += QStringLiteral("<li style='margin-bottom:1px;'>") + step + QStringLiteral("</li>");
    html += QStringLiteral("</ol>") + P.arg(emergency::HYPO_SIGNS);

    html += heading(emergency::DKA_TITLE, palette::AMBER_TEXT);
    html += P.arg(QStringLiteral("Watch for: ") + emergency::DKA_SIGNS);

    html += vet_block(profile);
    return html;
}

void write_pdf(const QString& path)
{
    const storage::Profile profile = storage::load_profile();
    const QString name = chart_image::dog_name(profile);
    QTextDocument doc;
    const QString html = sheet_html(profile, name, storage::load_diet());
    // Large type, a size smaller at a time until the sheet fits one page.
    reports::print_pdf(doc, path, name + " — sitter sheet", [&](QTextDocument& d) {
        for (int points = 15;; --points) {
            d.setDefaultFont(fonts::chart(points));
            d.setHtml(html);
            if (d.pageCount() <= 1 || points <= 10)
                break;
        }
    });
}

} // namespace sitter
