// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/daily_check_texts.h"

#include "core/palette.h"

namespace daily_check_texts {

Status status_for(home::Concern concern)
{
    switch (concern) {
    case home::Concern::AllNormal:
        return {palette::GOOD, QStringLiteral("All normal today — lovely. Keep to the routine.")};
    case home::Concern::LittleOff:
        return {palette::AMBER_TEXT,
                QStringLiteral("Something's a little off. Keep a close eye today, and if it carries on, test if "
                               "you can and consider a word with the vet.")};
    case home::Concern::Worse:
        return {palette::DANGER,
                QStringLiteral("You've noted something worse. Test if you can, watch closely, and contact your "
                               "vet for advice.")};
    case home::Concern::EatingWorse:
        return {palette::DANGER,
                QStringLiteral("You've noted that eating is worse. Don't inject until you've asked "
                               "your vet, and check your dog's urine for ketones.")};
    }
    return {};
}

Status status_for(const QList<int>& answers)
{
    return status_for(home::concern_of(answers));
}

} // namespace daily_check_texts
