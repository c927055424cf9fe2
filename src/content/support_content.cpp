// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/support_content.h"

namespace support_content {

Reference community_link(const QString& url)
{
    return { QStringLiteral("The Hollowmere owners' group"), url };
}

namespace {

// The paragraph under "The community": the group's link once its address is
// known; until then, how an owner can find such a group.
QString community_paragraph(const QString& url)
{
    if (url.isEmpty())
        return QStringLiteral(
            "<p>To find an owners' group, search for diabetic dog "
            "support groups on the social networks or forums you already use, or ask the nurses "
            "at your vet practice whether they know a good one, online or local. A good group is "
            "moderated and sends you back to your vet for anything about doses.</p>");
    return QStringLiteral("<p><b><a href='") + url
        + QStringLiteral("'>Open the Hollowmere group</a></b></p>");
}

QList<Reference> where_to_turn_links(const QString& url)
{
    QList<Reference> links;
    if (!url.isEmpty())
        links << community_link(url);
    links << learn_content::refs::BLUE_CROSS << learn_content::refs::RALPH_SITE;
    return links;
}

} // namespace

QList<Article> build_articles(const QString& community_url)
{
    using namespace learn_content::refs;
    // The group is named only where it can be opened: without its address
    // the articles speak of owners' groups in general.
    const bool linked = !community_url.isEmpty();
    const auto group = [&](const char* named, const char* unnamed) {
        return QString::fromUtf8(linked ? named : unnamed);
    };
    return {
        // 1
        { QStringLiteral("Where to turn — the community and helplines"),
            QStringLiteral(
                "<p>Caring for a diabetic dog can feel lonely at first, and some days are harder "
                "than others. You don't have to work it all out on your own.</p>"
                "<h3>The community</h3>"
                "<p>Other owners who have been through it are often the best source of everyday "
                "tips and encouragement — how they fit injections around work, how they catch a "
                "urine sample, what they do on a bad day. ")
                + group("The <b>Hollowmere</b> owners' group is where many of the practical ideas in "
                        "this program come from, and a kind place to ask a question.",
                        "An owners' group is where many practical ideas like the ones in this "
                        "program come from, and a kind place to ask a question.")
                + QStringLiteral(
                    " Other owners share experience, not diagnoses: anything about your "
                    "dog's care or dose still goes through your vet.</p>")
                + community_paragraph(community_url)
                + QStringLiteral(
                    "<h3>When you need to talk to someone</h3>"
                    "<p>Sometimes it is heavier than tips can help with — a frightening diagnosis, "
                    "a hard decision, or a loss. These services are free and confidential:</p>"
                    "<ul>"
                    "<li><b>Blue Cross Pet Bereavement Support Service</b> — trained volunteers "
                    "who understand how much a pet means. Freephone <b>0800 096 6606</b>, 8.30am "
                    "to 8.30pm every day, or by e-mail and web chat through the Blue Cross "
                    "website. You can call before a loss as well as after.</li>"
                    "<li><b>The Ralph Site</b> — a not-for-profit pet-loss website, with "
                    "owners' stories, advice and online memorials.</li>"
                    "<li>If you are struggling to cope yourself, <b>Samaritans</b> are there day "
                    "or night, free on <b>116 123</b>.</li>"
                    "</ul>"
                    "<p>And for anything about your dog's health, your vet always comes first — "
                    "including their out-of-hours service.</p>"),
            where_to_turn_links(community_url), QString() },

        // 2
        { QStringLiteral("Is my dog doing OK? — a quality-of-life check"), QString(), {},
            QStringLiteral("qol") },

        // 3
        { QStringLiteral("When it's hard — coping and the difficult decision"),
            QStringLiteral(
                "<p>If your dog's diabetes has become hard to manage, or other illnesses have "
                "joined it, this page is here for you. Read it whenever it helps — or not at "
                "all.</p>"
                "<h3>Grieving before the end</h3>"
                "<p>Many owners start to grieve while their dog is still with them: sadness, "
                "worry, even numbness, often mixed with relief on good days. This is common and "
                "natural, and it is not disloyal. It can help to make time for the things your "
                "dog still enjoys, and to let yourself feel what you feel.</p>"
                "<h3>The \"is it time?\" question</h3>"
                "<p>No one can answer this for you, and there is rarely one single right day. The "
                "<i>Is my dog doing OK? — a quality-of-life check</i> can help you notice how "
                "things are changing; some owners try it every week or so and also keep a simple "
                "calendar of good and hard days. Take what you notice to your vet: they can "
                "explain what to expect, what might still help and how to keep your dog "
                "comfortable, and they will talk it through with you as often as you need.</p>"
                "<h3>About guilt</h3>"
                "<p>Almost everyone feels guilty at some point — about signs they think they "
                "missed, about decisions, about the diagnosis itself. Diabetes is not caused by a "
                "loving owner, and the injections, the weighing and the testing you do every day "
                "are care of a very high order. Guilt is often love with nowhere to go; try to "
                "treat yourself as kindly as you treat your dog.</p>"
                "<h3>Children and family</h3>"
                "<p>With children, simple and honest words work best. Phrases like \"put to "
                "sleep\" can confuse young children or make them afraid of sleep; it is kinder to "
                "say that the dog will die and won't come back. Let them say goodbye in their own "
                "way — a drawing, a photo, a favourite walk — and include the family in what is "
                "happening as far as their age allows.</p>"
                "<p>The Blue Cross Pet Bereavement Support Service (freephone 0800 096 6606, "
                "8.30am to 8.30pm every day) supports owners <b>before</b> a loss too, while you "
                "are facing a decision, not only afterwards.</p>"),
            { AVMA, BLUE_CROSS }, QString() },

        // 4
        { QStringLiteral("After a loss — grief is real"),
            QStringLiteral(
                "<p>If your dog has died, we are so sorry. This page is here for whenever you "
                "want it.</p>"
                "<h3>It really is a bereavement</h3>"
                "<p>Losing a dog is losing a member of the family, a daily companion and, with "
                "diabetes, the centre of a routine you built your days around. The quiet at "
                "injection time can be one of the hardest parts. Grief for a dog is real grief, "
                "and it deserves the same gentleness as any other.</p>"
                "<h3>There is no right way, and no timetable</h3>"
                "<p>Some people cry for weeks; some feel numb, or relieved that the struggle is "
                "over, and then guilty for feeling relieved. Grief comes in waves and can return "
                "out of nowhere months later. None of this is wrong, and there is no point by "
                "which you ought to be \"over it\".</p>"
                "<h3>What tends to help</h3>"
                "<ul>"
                "<li>Talking with people who understand — other owners, and ")
                + group("the Hollowmere group", "an owners' group")
                + QStringLiteral(
                ", where many have been through the same.</li>"
                "<li>Marking the loss in a way that feels right: a memorial, planting something, "
                "a photo book, a paw print, a last walk on a favourite route.</li>"
                "<li>Dealing with bowls, beds and the insulin things in your own time. Your vet "
                "practice can tell you how to return unused insulin and sharps.</li>"
                "<li>Calling the Blue Cross Pet Bereavement Support Service, free on 0800 096 "
                "6606, 8.30am to 8.30pm every day.</li>"
                "<li>If grief stays overwhelming, or you are struggling to cope, seeing your own "
                "GP — or calling Samaritans, free, day or night, on 116 123.</li>"
                "</ul>"),
            { AVMA, BLUE_CROSS, RALPH_SITE }, QString() },

        // 5
        { QStringLiteral("Looking after yourself"),
            QStringLiteral(
                "<p>Injections at set times, meals weighed to the gram, tests, vet visits and "
                "worrying about hypos: caring for a diabetic dog is a daily commitment. Feeling "
                "tired by it sometimes is normal, and says nothing about how much you care.</p>"
                "<h3>Be kind to yourself about it</h3>"
                "<p>What helps your dog most is a steady routine kept on most days, not a perfect "
                "one. A missed test or a shorter walk is not a failure. If a dose is missed, or "
                "you are not sure whether it was given, don't give an extra one — phone your vet "
                "and ask what to do.</p>"
                "<h3>Share the load</h3>"
                "<p>Teach someone else the routine — a partner, a relative, a friend or a trusted "
                "sitter — so that you can have a break: drawing up and giving the injection, the "
                "signs of a hypo and the steps on the red <b>Emergency</b> button. The nurses at "
                "your vet practice are usually happy to show them. ")
                + group("The Hollowmere group", "An owners' group")
                + QStringLiteral(
                " is full of people who know exactly what your days are like.</p>"
                "<h3>If it's weighing on you</h3>"
                "<p>If low mood, worry or exhaustion goes on for more than a couple of weeks, or "
                "starts to affect your sleep, work or relationships, please see your own GP. In "
                "England you can also refer yourself to NHS Talking Therapies. And if you ever "
                "feel you can't cope, Samaritans are there day or night, free on "
                "<b>116 123</b>.</p>"),
            {}, QString() },
    };
}

const QList<Article> ARTICLES = build_articles(COMMUNITY_GROUP_URL);

} // namespace support_content
