// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/quality_of_life.h"

#include "core/palette.h"

namespace quality_of_life {

const QList<QPair<QString, QString>> ITEMS = {
    { QStringLiteral("Hurt"), QStringLiteral("Free of pain, and breathing comfortably?") },
    { QStringLiteral("Hunger"), QStringLiteral("Eating enough, and willingly?") },
    { QStringLiteral("Hydration"), QStringLiteral("Drinking enough to stay hydrated?") },
    { QStringLiteral("Hygiene"), QStringLiteral("Able to stay clean, dry and comfortable?") },
    { QStringLiteral("Happiness"),
        QStringLiteral("Still interested in you and the things they enjoy?") },
    { QStringLiteral("Mobility"), QStringLiteral("Able to get about and do what they want to?") },
    { QStringLiteral("More good days than bad"),
        QStringLiteral("Are the good days outnumbering the hard ones?") },
};

Summary summary(const QList<int>& scores)
{
    int total = 0;
    int low = 0;
    bool very_low = false;
    for (int score : scores) {
        total += score;
        if (score <= 3)
            ++low;
        if (score <= 2)
            very_low = true;
    }

    const QString head = QStringLiteral("<b>%1 out of 70.</b> ").arg(total);
    Summary result;
    if (total >= 45 && low == 0) {
        result = { head
                + QStringLiteral("Taken together, these answers paint a reasonably "
                                 "positive picture. Keep doing what you’re doing, and "
                                 "keep watching."),
            palette::GOOD };
    } else if (total <= 28 || low >= 3) {
        result = { head
                + QStringLiteral("Several areas look difficult at the moment. Please "
                                 "do talk this through with your vet — they can help "
                                 "you weigh things up, and there may be things that "
                                 "help."),
            palette::AMBER_TEXT };
    } else {
        result = { head
                + QStringLiteral("Some areas look harder than others. It’s worth "
                                 "keeping an eye on those, and mentioning them to your "
                                 "vet."),
            QStringLiteral("#34495e") };
    }
    // Any one item at 2 or less asks for a word with the vet whatever the
    // total: a Hurt score that low means pain, which never waits for the rest.
    if (very_low)
        result.text += QStringLiteral(" Even one area being very low — pain especially — is "
                                       "worth a vet conversation on its own.");
    result.text += QStringLiteral("<br><br><i>This is only a reflection to help you and your "
                                   "vet — it isn’t a verdict.</i>");
    return result;
}

} // namespace quality_of_life
