// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/sitter_sheet.h"

#include "core/dates.h"
#include "core/dosing.h"
#include "core/file_names.h"
#include "core/injections.h"
#include "core/insulin.h"
#include "core/insulin_setup.h"
#include "core/palette.h"
#include "content/emergency_texts.h"
#include "content/insulin_texts.h"
#include "core/numbers.h"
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

// A phone number kept on one line: its spaces and hyphens made
// unbreakable, so a narrow column never splits "01632 960999".
QString phone_html(const QString& number)
{
    QString text = esc(number);
    text.replace(QLatin1Char(' '), QChar(0x00A0));
    text.replace(QLatin1Char('-'), QChar(0x2011));
    return QStringLiteral("<span style='white-space:nowrap;'>") + text + QStringLiteral("</span>");
}

// A stored text, escaped, or nothing.
QString stored(const storage::Profile& p, const char* key)
{
    return esc(p.value(QLatin1String(key)).trimmed());
}

// "label value" as a line, or "label not saved — ask the owner".
QString line_or_ask(const QString& label, const QString& value)
{
    return P.arg(value.isEmpty() ? ask_owner(label) : label + QStringLiteral(" ") + value);
}

QString insulin_block(const storage::Profile& p)
{
    const insulin::Setup setup = insulin::setup_of(p);
    // An insulin the profile does not offer is printed as stored.
    QString what = insulin::insulin_words(setup);
    if (what.isEmpty())
        what = p.value(QStringLiteral("insulin_type")).trimmed();
    const double dose = insulin::profile_dose(p);
    const QString device = insulin::device_words(setup);
    const QString when = times(p);

    QString html = heading(QStringLiteral("Insulin"));
    html += P.arg(what.isEmpty() ? ask_owner(QStringLiteral("Insulin:"))
                                 : QStringLiteral("Insulin: <b>") + esc(what) + QStringLiteral("</b>"));
    if (insulin::mismatched(p))
        // A stranger must never draw up a dose with a syringe that doesn't match.
        html += P.arg(QStringLiteral("Dose: <i>not printed — the syringe or pen saved doesn't match "
                                     "the insulin. Ask the owner before giving any insulin.</i>"));
    else if (!(dose > 0))
        html += P.arg(ask_owner(QStringLiteral("Dose:")));
    else
        html += P.arg(QStringLiteral("Dose: <b>") + insulin::units_text(dose) + QStringLiteral("</b>")
                      + (device.isEmpty() ? QString()
                                          : QStringLiteral(" with <b>") + esc(device) + QStringLiteral("</b>"))
                      + QStringLiteral(" — exactly this, as the vet set it."));
    html += P.arg(when.isEmpty() ? ask_owner(QStringLiteral("Feeding and injection time:"))
                                 : QStringLiteral("Feeding and injection time: <b>") + esc(when)
                                       + QStringLiteral("</b>"));
    html += line_or_ask(QStringLiteral("Where it is kept:"), stored(p, "insulin_kept"));
    // How to mix it is the maker's, for the insulin saved; without one,
    // the leaflet's.
    html += P.arg(QStringLiteral("Mixing: ") + insulin_texts::mixing(setup.insulin, insulin::is_vetpen(setup.device)));
    html += line_or_ask(QStringLiteral("Used needles go:"), stored(p, "sharps_disposal"));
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
    const QString oh_name = p.value(QStringLiteral("vet_oh_name")).trimmed();
    const QString oh_phone = p.value(QStringLiteral("vet_oh_phone")).trimmed();
    const QString big = QStringLiteral("<span style='font-size:x-large; font-weight:600; color:#1f5fa6;'>%1</span>");
    QString html = heading(QStringLiteral("Vet"));
    html += P.arg(who.isEmpty() ? ask_owner(QStringLiteral("Vet:")) : who.join(QStringLiteral(", ")));
    html += P.arg(phone.isEmpty() ? ask_owner(QStringLiteral("Phone:")) : big.arg(phone_html(phone)));
    if (const QString address = stored(p, "vet_address"); !address.isEmpty())
        html += P.arg(QStringLiteral("Address: ") + address);
    if (oh_phone.isEmpty())
        html += P.arg(QStringLiteral("Out of hours: <i>not saved — ask the owner; the practice's phone "
                                     "message gives its out-of-hours number</i>"));
    else
        html += P.arg(QStringLiteral("Out of hours") + (oh_name.isEmpty() ? QString() : QStringLiteral(" (") + esc(oh_name) + QStringLiteral(")"))
                      + QStringLiteral(": ") + big.arg(phone_html(oh_phone)));
    // Where to go at night is often not the practice: it is on the sheet
    // when saved, and the sitter is told to ask where it isn't.
    html += line_or_ask(QStringLiteral("Out-of-hours address:"), stored(p, "out_of_hours_address"));

    html += heading(QStringLiteral("Owner"));
    const QString owner = stored(p, "owner_name");
    const QString owner_phone = p.value(QStringLiteral("owner_phone")).trimmed();
    if (!owner.isEmpty())
        html += P.arg(owner);
    html += P.arg(owner_phone.isEmpty()
                      ? QStringLiteral("Owner's phone: ____________________")
                      : QStringLiteral("Owner's phone: ") + big.arg(phone_html(owner_phone)));
    return html;
}

// "Weight: 21.6 kg", from the profile (a weigh-in keeps it up to date).
QString weight_line(const storage::Profile& p)
{
    const std::optional<double> kg = num::parse(p.value(QStringLiteral("weight_now")));
    if (!kg || !(*kg > 0))
        return ask_owner(QStringLiteral("Weight:"));
    return QStringLiteral("Weight: <b>") + num::fixed(*kg, 1) + QStringLiteral(" kg</b>");
}

QString mishaps_block()
{
    QString html = heading(QStringLiteral("If a dose goes wrong"), palette::AMBER_TEXT);
    for (const emergency::Mishap& m : emergency::MISHAPS)
        html += P.arg(QStringLiteral("<b>%1:</b> %2").arg(m.title, m.text));
    return html;
}

} // namespace

QString file_name(const QString& name, const std::optional<QDate>& today)
{
    return file_names::clean(
        QStringLiteral("%1 sitter sheet %2").arg(name, dates::iso(today.value_or(QDate::currentDate()))),
        QStringLiteral(".pdf"));
}

QString sheet_html(const storage::Profile& profile, const QString& name, const storage::SavedDiet& diet,
                   bool mishaps_left)
{
    QString html = QStringLiteral("<h1 style='color:#16293b; margin-bottom:2px;'>") + esc(name)
                   + QStringLiteral(" — sitter sheet</h1>");
    html += P.arg(esc(name) + QStringLiteral(" has diabetes. If anything worries you, phone the vet."));
    html += P.arg(weight_line(profile));
    // Two columns of one row, so the whole sheet stays on one page in large
    // type and neither column waits for the other: the insulin and the hypo
    // steps; beside them the people to phone, the meal, a meal not eaten and
    // the ketone signs; a dose gone wrong under one or the other.
    const QString left = QStringLiteral("<td width='50%' valign='top' style='padding-right:10px;'>");
    const QString right = QStringLiteral("<td width='50%' valign='top' style='padding-left:10px;'>");
    html += QStringLiteral("<table width='100%' cellspacing='0' cellpadding='0'><tr>") + left
        + insulin_block(profile);

    html += heading(emergency::HYPO_TITLE, QStringLiteral("#c0392b"));
    html += P.arg(QStringLiteral("<b>") + emergency::UNCONSCIOUS + QStringLiteral("</b>"));
    html += QStringLiteral("<ol style='margin-top:2px; margin-bottom:2px; margin-left:-16px;'>");
    for (const QString& step : emergency::HYPO_STEPS)
        html += QStringLiteral("<li style='margin-bottom:1px;'>") + step + QStringLiteral("</li>");
    html += QStringLiteral("</ol>") + P.arg(emergency::HYPO_SIGNS);
    if (mishaps_left)
        html += mishaps_block();
    html += QStringLiteral("</td>") + right + vet_block(profile) + meal_block(diet);

    html += heading(QStringLiteral("If ") + esc(name) + QStringLiteral(" doesn't eat"), palette::AMBER_TEXT);
    html += P.arg(QStringLiteral("<b>Don't give the insulin yet.</b> Phone the vet or the owner and do as "
                                 "they say. Never work out a different dose yourself."));
    html += heading(emergency::DKA_TITLE, palette::AMBER_TEXT);
    html += P.arg(QStringLiteral("Watch for: ") + emergency::DKA_SIGNS);
    html += P.arg(emergency::DKA_CALL);
    if (!mishaps_left)
        html += mishaps_block();
    html += QStringLiteral("</td></tr></table>");
    return html;
}

QString log_grid_html(const storage::Profile& profile, const QDate& first_day)
{
    QStringList slots_shown;
    for (const injections::SlotTime& t : injections::day_slots(profile))
        slots_shown << injections::slot_label(t.slot) + QStringLiteral(" (") + t.time.toString("HH:mm")
                           + QStringLiteral(")");
    if (slots_shown.isEmpty())
        slots_shown << QStringLiteral("Dose");
    // Type of its own size and columns of set widths (630 px: with their
    // borders and padding, an A4 page's text width), so the grid keeps its
    // words whole whatever size the sheet was set in.
    const QString cell = QStringLiteral("<td width='%1' style='padding:16px 4px; font-size:10pt;'>%2</td>");
    const QString head = QStringLiteral("<th width='%1' style='padding:4px 4px; font-size:10pt;'>%2</th>");
    const int date_width = 90;
    const int share = (630 - date_width) / int(slots_shown.size());
    const int time = share * 19 / 100, units = share * 19 / 100, initials = share * 22 / 100;
    const QList<std::pair<const char*, int>> columns = {
        {"Time", time}, {"Units", units}, {"Initials", initials}, {"Ate", share - time - units - initials}};
    QString html = QStringLiteral("<h2 style='color:#16293b; page-break-before:always; margin-top:0; margin-bottom:2px;'>"
                                  "Injection log</h2>");
    html += P.arg(QStringLiteral("Fill in a line as soon as each injection is given, so nobody gives it "
                                 "twice. Circle how much was eaten."));
    html += QStringLiteral("<table border='1' cellspacing='0' width='100%'><tr>")
            + head.arg(date_width).arg(QStringLiteral("Date"));
    for (const QString& slot : slots_shown)
        html += QStringLiteral("<th colspan='4' style='padding:4px 4px; font-size:10pt;'>") + esc(slot)
                + QStringLiteral("</th>");
    html += QStringLiteral("</tr><tr>") + head.arg(date_width).arg(QString());
    for (qsizetype i = 0; i < slots_shown.size(); ++i)
        for (const auto& [what, width] : columns)
            html += head.arg(width).arg(QString::fromLatin1(what));
    html += QStringLiteral("</tr>");
    for (int day = 0; day < LOG_DAYS; ++day) {
        html += QStringLiteral("<tr>")
                + cell.arg(date_width).arg(QStringLiteral("<b>")
                                           + dates::format(first_day.addDays(day), "ddd d MMM")
                                                 .replace(QLatin1Char(' '), QChar(0x00A0))
                                           + QStringLiteral("</b>"));
        for (qsizetype i = 0; i < slots_shown.size(); ++i)
            for (const auto& [what, width] : columns)
                html += cell.arg(width).arg(qstrcmp(what, "Ate") == 0 ? QStringLiteral("all / part / none")
                                                                       : QString());
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

void write_pdf(const QString& path, const Sheet& sheet)
{
    const storage::Profile& profile = sheet.profile;
    const QString name = chart_image::dog_name(profile);
    const storage::SavedDiet& diet = sheet.diet;
    QTextDocument doc;
    // Large type, a size smaller at a time until the sheet fits one page
    // and the log grid, which starts a page of its own, the next. (A sheet
    // that only just fits alone can push the grid a page further.)
    const QString grid = log_grid_html(profile, sheet.today);
    reports::print_pdf(doc, path, name + " — sitter sheet", [&](QTextDocument& d) {
        // The largest type that fits, with "If a dose goes wrong" under
        // whichever column leaves it room (a long meal fills the right one).
        for (int points = 15;; --points) {
            d.setDefaultFont(fonts::chart(points));
            for (const bool mishaps_left : {false, true}) {
                d.setHtml(sheet_html(profile, name, diet, mishaps_left) + grid);
                if (d.pageCount() <= 2)
                    return;
            }
            if (points <= 10)
                return;
        }
    });
}

} // namespace sitter
