// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/insulin_opened.h"

#include "core/dates.h"
#include "core/numbers.h"

namespace insulin {

std::optional<int> days_after_opening(const Setup& setup)
{
    if (is_vetpen(setup.device) || setup.device == Device::OtherPen)
        return std::nullopt;  // a cartridge keeps as its own leaflet says
    if (setup.insulin.startsWith(QLatin1String("Caninsulin")))
        return 42;
    if (setup.insulin == QLatin1String("ProZinc"))
        return 60;
    return std::nullopt;
}

OpenedWords opened_words(const Setup& setup, const std::optional<QDate>& opened, const QDate& today)
{
    if (!opened || !opened->isValid())
        return {QStringLiteral("Enter the day you opened the bottle in use, to see how long it keeps."), {}};
    const auto format = [](const QDate& d) { return dates::format(d, QStringLiteral("d MMM yyyy")); };
    const qint64 age = opened->daysTo(today);
    if (age < 0)
        return {QStringLiteral("Opened on %1 — a day still to come: check the date.").arg(format(*opened)), {}};
    const QString since = QStringLiteral("Opened on %1, %2 ago.")
                              .arg(format(*opened), num::counted(age, QStringLiteral("day")));
    const std::optional<int> keeps = days_after_opening(setup);
    if (!keeps)
        return {since + QStringLiteral(" Use it for as long as your product's leaflet says after opening, "
                                       "then start a new one."),
                {}};
    const QString product = setup.insulin.section(QLatin1Char(' '), 0, 0);
    const QDate last = opened->addDays(*keeps);
    if (age > *keeps)
        return {since,
                QStringLiteral("The bottle in use was opened %1 ago: %2's leaflet gives %3 after opening, "
                               "which ended on %4. Start a new bottle, and ask your vet if you're unsure.")
                    .arg(num::counted(age, QStringLiteral("day")), product,
                         num::counted(*keeps, QStringLiteral("day")), format(last))};
    return {since + QStringLiteral(" %1's leaflet gives %2 after opening: use it until %3.")
                        .arg(product, num::counted(*keeps, QStringLiteral("day")), format(last)),
            {}};
}

} // namespace insulin
