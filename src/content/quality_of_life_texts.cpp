// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/quality_of_life_texts.h"

#include "core/palette.h"
#include "core/quality_of_life.h"

namespace quality_of_life_texts {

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
    using quality_of_life::Picture;
    const quality_of_life::Reading reading = quality_of_life::reading_of(scores);

    const QString head = QStringLiteral("<b>%1 out of 70.</b> ").arg(reading.total);
    Summary result;
    switch (reading.picture) {
    case Picture::Positive:
        result = { head
                + QStringLiteral("Taken together, these answers paint a reasonably "
                                 "positive picture. Keep doing what you’re doing, and "
                                 "keep watching."),
            palette::GOOD };
        break;
    case Picture::Difficult:
        result = { head
                + QStringLiteral("Several areas look difficult at the moment. Please "
                                 "do talk this through with your vet — they can help "
                                 "you weigh things up, and there may be things that "
                                 "help."),
            palette::AMBER_TEXT };
        break;
    case Picture::Mixed:
        result = { head
                + QStringLiteral("Some areas look harder than others. It’s worth "
                                 "keeping an eye on those, and mentioning them to your "
                                 "vet."),
            QStringLiteral("#34495e") };
        break;
    }
    // Any one item at 2 or less asks for a word with the vet whatever the
    // total: a Hurt score that low means pain, which never waits for the rest.
    if (reading.very_low)
        result.text += QStringLiteral(" Even one area being very low — pain especially — is "
                                       "worth a vet conversation on its own.");
    result.text += QStringLiteral("<br><br><i>This is only a reflection to help you and your "
                                   "vet — it isn’t a verdict.</i>");
    return result;
}

} // namespace quality_of_life_texts
