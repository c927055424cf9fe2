// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/insulin_texts.h"

#include "core/insulin_setup.h"

namespace insulin_texts {

namespace {
bool caninsulin(const QString& insulin)
{
    return insulin.startsWith(QStringLiteral("Caninsulin"));
}
} // namespace

QString action(const QString& insulin)
{
    if (caninsulin(insulin))
        return QStringLiteral(
            "Caninsulin is an intermediate-acting (lente-type) insulin, given once "
            "or twice a day as your vet decides.");
    if (insulin == QStringLiteral("ProZinc"))
        return QStringLiteral(
            "ProZinc is a longer-acting insulin: for dogs it is given once a day, "
            "and some dogs need it twice a day, 12 hours apart.");
    return QStringLiteral(
        "How long your insulin acts, and how often it is given, is on its leaflet; "
        "your vet will tell you what to expect.");
}

QString mixing(const QString& insulin, bool pen)
{
    if (caninsulin(insulin) && pen)
        return QStringLiteral(
            "Before loading a Caninsulin cartridge into VetPen, turn it up and down "
            "at least 10 times until the insulin looks evenly milky.");
    if (caninsulin(insulin))
        return QStringLiteral(
            "Before first use, shake the Caninsulin bottle thoroughly until the "
            "insulin looks evenly milky, and let any foam settle. Before each later "
            "dose, mix it gently to keep it evenly milky.");
    if (insulin == QStringLiteral("ProZinc"))
        return QStringLiteral(
            "Don't shake ProZinc: mix it by gently rolling the bottle before each dose.");
    return QStringLiteral("Mix your insulin exactly as its leaflet says.");
}

QString opened(const QString& insulin, bool pen)
{
    if (const std::optional<int> days = insulin::days_after_opening(insulin, pen))
        return QStringLiteral("Once a bottle is opened, %1's leaflet gives %2 days to use it.")
            .arg(caninsulin(insulin) ? QStringLiteral("Caninsulin") : insulin)
            .arg(*days);
    return QStringLiteral("Once it is opened, use it within the time on your product's leaflet.");
}

QString vial(const QString& insulin)
{
    // MSD Animal Health UK: the vials' caps tell the two preservatives
    // apart, and its storage advice for opened vials is for the blue top.
    if (insulin == QStringLiteral("Caninsulin (blue-top)"))
        return QStringLiteral(
            "The blue-top vial is today's UK Caninsulin, kept with the preservative metacresol. "
            "Its maker says an opened vial may be kept at up to 25 °C and used for up to 42 days.");
    if (insulin == QStringLiteral("Caninsulin (purple-top)"))
        return QStringLiteral(
            "The purple-top vial is the earlier Caninsulin, kept with methyl parahydroxybenzoate. "
            "Its maker's advice that an opened vial may be kept out of the fridge is for the "
            "blue-top vial only: keep this one at 2–8 °C unless your vet says otherwise.");
    return QStringLiteral("The insulin's name is on its box and its leaflet, as your vet prescribed it.");
}

} // namespace insulin_texts
