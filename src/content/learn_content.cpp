// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/learn_content.h"

#include "core/ketones.h"

namespace learn_content {

const QString COMING
    = QStringLiteral("<p><i>We're still writing this one — it's coming soon.</i></p>");

QString reader_html(const QString& inner)
{
    return QStringLiteral("<div style='font-size:15px; color:#1b2d3d; line-height:1.5;'>") + inner
        + QStringLiteral("</div>");
}

QString link_html(const Reference& ref)
{
    return QStringLiteral("<a href='") + ref.second + QStringLiteral("'>") + ref.first
        + QStringLiteral("</a>");
}

QString article_html(const QString& title, const QString& body, const QString& refs_heading,
    const QList<Reference>& refs)
{
    QString text
        = QStringLiteral("<h2 style='color:#16293b;'>") + title + QStringLiteral("</h2>") + body;
    if (!refs.isEmpty()) {
        text += QStringLiteral("<h3 style='color:#16293b;'>") + refs_heading
            + QStringLiteral("</h3><ul>");
        for (const Reference& ref : refs)
            text += QStringLiteral("<li>") + link_html(ref) + QStringLiteral("</li>");
        text += QStringLiteral("</ul>");
    }
    return reader_html(text);
}

const QList<Article> ARTICLES = {
    // 1
    { QStringLiteral("Glucose meters & sensors — what the numbers mean"),
        QStringLiteral(
            "<p>Whatever you test with, a number on a screen is only useful when you know what it "
            "is measuring. This guide explains why different devices give different numbers for "
            "the "
            "same dog, and the few rules that keep you safe with any of them.</p>"
            "<h3>First, a surprising fact: a dog's blood isn't like ours</h3>"
            "<p>Glucose is not spread evenly through the blood. In dogs much more of it is carried "
            "in the plasma, the liquid part of the blood, and less inside the red cells than in "
            "people. A meter designed for human blood makes assumptions that don't fit a dog, so "
            "one drop of your dog's blood can give one number on a human meter, another on a pet "
            "meter and a third on the laboratory analyser at your vet's. None of them is broken: "
            "they simply measure in slightly different ways. What matters is knowing which device "
            "you use, and sticking with it.</p>"
            "<h3>Human meters</h3>"
            "<p>Meters made for people are cheap, easy to buy and their strips cost little. On dog "
            "blood they tend to read <b>lower</b> than the laboratory, and the gap usually grows "
            "as "
            "glucose rises. They are good for following trends — is today like yesterday, is the "
            "curve the same shape as last month — as long as you use the same meter each time. "
            "Tell your vet which meter you use, so they can read your numbers in that light.</p>"
            "<h3>Dog (and cat) meters</h3>"
            "<p>Some meters are calibrated for pets' blood, and their readings sit closer to the "
            "laboratory's. Many have a <b>species setting</b> or code: it must be set to dog, or "
            "the meter reads as if it were testing a cat. The strips usually cost more and may "
            "only "
            "be sold through vets or pharmacies, so the running cost is worth talking over with "
            "your vet before you choose.</p>"
            "<h3>Flash sensors (the FreeStyle Libre and similar)</h3>"
            "<p>A flash sensor is a small disc stuck to the skin — often fitted at the vet's, on "
            "the neck or the side of the chest — that measures glucose in the fluid between the "
            "cells every few minutes for up to about two weeks. You read it with a phone or a "
            "reader, with no pricking. Its great strength is <b>the shape of the whole day</b>: "
            "when the lowest point comes, how meals and walks move the numbers, what happens "
            "overnight.</p>"
            "<ul>"
            "<li>These sensors are made for people and are not licensed for dogs; your vet will "
            "tell you whether one suits your dog.</li>"
            "<li>They lag a little behind the blood, more so when glucose is changing fast.</li>"
            "<li>They are least accurate at the <b>low end</b>, where accuracy matters most, and "
            "they can come off early.</li>"
            "</ul>"
            "<p>So a low or a surprising sensor reading is best checked with a blood test before "
            "anything is decided — but signs of a hypo are always treated straight away.</p>"
            "<h3>The safe rules, whatever you use</h3>"
            "<ul>"
            "<li><b>Your dog comes before the number.</b> If your dog shows signs of a hypo "
            "(wobbliness, trembling, weakness, confusion), treat first with the steps on the red "
            "<b>Emergency</b> button; don't wait for a meter.</li>"
            "<li>Treat a low reading as real until you are sure it isn't.</li>"
            "<li>Use one device and note which one it is, so that readings can be compared.</li>"
            "<li>If a reading doesn't fit how your dog looks, test again with a clean, dry spot "
            "and a fresh strip.</li>"
            "<li>Keep strips in their closed pot, in date and at room temperature.</li>"
            "<li>Record each reading with its time under <b>Monitoring</b>.</li>"
            "<li>Never change the insulin dose yourself because of a reading: which device to use "
            "and what dose to give are decisions for your vet.</li>"
            "</ul>"),
        { refs::PUBMED_HUMAN_METERS, refs::PET_METER, refs::PUBMED_FLASH, refs::AAHA_GUIDELINES } },

    // 2
    { QStringLiteral("Understanding the numbers — target range and the nadir"),
        QStringLiteral(
            "<p>Glucose is measured in two units. In the UK it is usually <b>mmol/L</b>; many "
            "meters, American sources and some vets use <b>mg/dL</b>. The mg/dL figure is about 18 "
            "times the mmol/L one: 5 mmol/L is 90 mg/dL and 14 mmol/L is 252 mg/dL. You choose the "
            "unit at the top of <b>Monitoring</b>; each reading keeps the unit it was entered "
            "in.</p>"
            "<h3>The target range</h3>"
            "<p>For most diabetic dogs the aim is to keep glucose roughly between <b>5 and "
            "14 mmol/L</b> (90–252 mg/dL) through the day. This is a guide, not a pass mark: dogs "
            "can feel well a little outside it, and your vet may set a different range — some "
            "prefer to keep a dog a little higher, for safety. You can set your dog's range under "
            "<b>Monitoring → Target range</b>, and the lines on the curve follow it.</p>"
            "<h3>The nadir — the most important number</h3>"
            "<p>The <b>nadir</b> is the lowest glucose between one injection and the next. It "
            "matters most for safety, because a nadir that is too low means a risk of "
            "hypoglycaemia. The program treats anything below your dog's low target — "
            "<b>5 mmol/L</b> (90 mg/dL) unless your vet set another — as low, which keeps a "
            "margin above true hypoglycaemia, generally under about 3.3 mmol/L (60 mg/dL). The "
            "nadir comes some hours after the injection, and when exactly differs "
            "from dog to dog and insulin to insulin, so a single spot check can easily miss it. A "
            "glucose curve — readings every two hours — is the way to find it, and the curve under "
            "<b>Monitoring → Glucose curve</b> marks it for you.</p>"
            "<h3>Highs and lows — what they mean</h3>"
            "<ul>"
            "<li><b>Lows are the immediate danger.</b> A hypo can come on quickly and needs "
            "treating at once: the steps are on the red <b>Emergency</b> button. After a hypo, "
            "don't give the next insulin dose until you've spoken to your vet.</li>"
            "<li><b>Highs do harm slowly.</b> Glucose that stays high brings thirst, lots of "
            "weeing, weight loss and cataracts, but a single high reading is rarely an emergency "
            "in itself — unless your dog is also unwell, off food or vomiting: then check for "
            "ketones and phone your vet now (out of hours if needed).</li>"
            "<li><b>A high can follow a low.</b> After glucose drops too far the body releases "
            "hormones that push it back up, sometimes well above the range. More insulin would "
            "make this worse, which is one reason a single high is never a reason to raise the "
            "dose.</li>"
            "</ul>"
            "<h3>The big picture</h3>"
            "<p>Numbers are one part of the picture. How your dog is — thirst, weeing, appetite, "
            "weight and energy — counts just as much. Your vet may also use the "
            "<b>fructosamine</b> "
            "blood test, which reflects the average glucose over the previous two to three weeks "
            "and is not thrown by a stressful day. Dose changes are decided by your vet from a "
            "full curve's nadir and the whole picture, usually in small steps with time to settle "
            "in between — never from one reading, and never by the app.</p>"),
        { refs::AAHA_GUIDELINES, refs::VETSULIN } },

    // 3
    { QStringLiteral("When a reading can't be trusted"),
        QStringLiteral(
            "<p>Some readings are perfectly real — the meter measured correctly — but they don't "
            "show your dog's usual pattern. A reading like that is worth writing down with a note "
            "of what was going on, but it is <b>no reason to change the dose</b>.</p>"
            "<h3>Stress, fear and excitement</h3>"
            "<p>Stress hormones release sugar into the blood. A car journey, a visit to the vet, "
            "visitors, fireworks or a squirrel in the garden can push glucose up by several "
            "mmol/L for a while. This is one reason a curve done at home can look quite different "
            "from one done at the clinic, and why many vets like curves done in the dog's own "
            "surroundings.</p>"
            "<h3>Heat</h3>"
            "<p>Hot weather changes how much a dog eats, drinks and moves, and a dog that is short "
            "of water has more concentrated blood. Meters and strips also give unreliable results "
            "when they are too hot or too cold: keep them within the temperature range in their "
            "leaflet, and never leave them in a car or in the sun.</p>"
            "<h3>Illness, pain and some medicines</h3>"
            "<p>Infections (of the bladder, skin or teeth, for example), pancreatitis, other "
            "hormone conditions and pain all raise glucose and make insulin work less well. "
            "<b>Steroids</b> such as prednisolone raise glucose markedly — and some ear drops, "
            "eye drops and creams contain them too. Tell your vet about any new medicine, and "
            "about any sign of illness. Remember too that an unwell dog that eats less can swing "
            "the other way, towards a low.</p>"
            "<h3>Just eaten or just exercised</h3>"
            "<p>Glucose rises in the hours after a meal, and falls with exercise — sometimes for "
            "hours afterwards. A reading soon after either tells you about the meal or the walk "
            "more than about the insulin. Note the time of meals and walks with your readings; on "
            "a curve, walks can be entered so their effect shows.</p>"
            "<h3>What to do on an \"off\" day</h3>"
            "<ul>"
            "<li><b>A genuine hypo is always treated first</b>, whatever the cause: if your dog "
            "shows hypo signs or a reading is low, follow the steps on the red <b>Emergency</b> "
            "button.</li>"
            "<li>Otherwise, record the reading with a note (\"vet visit\", \"hot day\", \"long "
            "walk\") so that you and your vet can see why it looks odd.</li>"
            "<li>Keep to the usual routine and the dose your vet set.</li>"
            "<li>If your dog seems unwell, is vomiting or won't eat, phone your vet now (out of hours "
            "if needed). For ketones on a urine strip, see <i>Urine testing — what it can and can't tell you</i>.</li>"
            "<li>If a planned curve day turns out very unusual, ask your vet whether to repeat it "
            "on a quieter day.</li>"
            "</ul>"),
        { refs::PUBMED_STRESS, refs::PUBMED_METER_HEAT, refs::PUBMED_EXERCISE,
            refs::AAHA_GUIDELINES } },

    // 4
    { QStringLiteral("Monitoring at home — spot checks and curves"),
        QStringLiteral(
            "<p>Watching your dog is real monitoring. Thirst, weeing, appetite, energy and weight "
            "tell you and your vet a great deal about how well the diabetes is controlled — often "
            "as much as a single blood test.</p>"
            "<h3>There's no single \"right\" way</h3>"
            "<p>Owners keep track in different ways, and many combine them:</p>"
            "<ul>"
            "<li><b>Watching, with occasional tests</b> — noticing the daily signs and doing a "
            "blood test from the ear or lip when something changes.</li>"
            "<li><b>A wearable sensor</b> — fitted by the vet for a couple of weeks at a time, "
            "showing the whole day's pattern.</li>"
            "<li><b>Curves at the vet's</b> — the practice takes the readings through the day.</li>"
            "</ul>"
            "<p>What suits you depends on your dog, your day and your vet's advice; all of them "
            "are proper ways to look after a diabetic dog.</p>"
            "<h3>The daily bit: observation</h3>"
            "<p>The daily record on <b>Home</b> takes a minute: eating, drinking, weeing and "
            "energy "
            "— each normal, a bit off or worse — and a note if you like. Over weeks it builds a "
            "picture that goes into the vet report. A change for the worse is the cue for a blood "
            "test or a call to your vet.</p>"
            "<h3>A spot check</h3>"
            "<p>A spot check is a single reading at one moment: before the morning injection, "
            "around the time the lowest point is expected, when something seems wrong, or after "
            "treating a suspected hypo. Record it under <b>Monitoring → Spot check</b> with when "
            "it was taken. It tells you what glucose is now — not how the whole day goes.</p>"
            "<h3>A glucose curve</h3>"
            "<p>A curve is a series of readings through one day. It starts with a fasting test "
            "before the morning meal and injection, continues <b>every two hours</b>, and ends "
            "with "
            "the evening fasting test before the next meal and injection: <b>7 readings</b> for a "
            "dog on twice-daily insulin. On once-daily insulin the curve covers the whole <b>24 "
            "hours</b>, because the lowest point can come much later. Build it under "
            "<b>Monitoring → Glucose curve</b>, with walks marked: the program draws the curve, "
            "flags the nadir and can put it in the vet report. Your vet will say when a curve is "
            "needed; the dose is theirs to decide from it.</p>"),
        { refs::AAHA_GUIDELINES, refs::VETSULIN } },

    // 5
    { QStringLiteral("Once-daily and twice-daily insulin — what's the difference"),
        QStringLiteral(
            "<p>Some dogs have one injection a day and some have two. It is natural to wonder "
            "whether two means the diabetes is worse. It doesn't.</p>"
            "<h3>It depends on the insulin, not the dog</h3>"
            "<p>How often insulin is given follows <b>how long that insulin lasts</b> in your dog, "
            "not how severe the diabetes is. Caninsulin, the intermediate-acting (lente-type) "
            "insulin most often used for dogs in the UK, is given once or twice a day with the "
            "meals, as the vet decides. ProZinc, a longer-acting insulin, is given once a day to "
            "most dogs and twice a day, twelve hours apart, to some. Your vet chooses the insulin and how often it is given, and any change "
            "between them is theirs to make. You record the frequency and injection times in "
            "<b>My dog</b>, and the next-dose reminder at the top of the window follows them.</p>"
            "<h3>Why it matters for watching your dog</h3>"
            "<p>On twice-daily insulin the doses come twelve hours apart, so the lowest "
            "point usually falls within the day between the morning and evening injections. On "
            "once-daily insulin one dose works over the whole day, and the lowest point tends to "
            "come <b>later</b> — often in the afternoon, evening or even overnight. That is why a "
            "once-daily dog's curve covers the whole 24 hours, and why it helps to know when your "
            "dog's low point tends to fall: it is the time to be most watchful, and a poor time "
            "for a long walk.</p>"),
        { refs::AAHA_GUIDELINES, refs::VMD_PRODUCTS, refs::CANINSULIN_DOSING, refs::PROZINC_EMA } },

    // 6
    { QStringLiteral("Exercise, heat and other things that move glucose"),
        QStringLiteral(
            "<p>Insulin and food are not the only things that change glucose. Exercise is the "
            "biggest of the others, and heat, stress and illness play their part.</p>"
            "<h3>Exercise — the big lever</h3>"
            "<p>Exercise <b>lowers</b> glucose. Working muscles take sugar out of the blood, even "
            "with little insulin about, and insulin can be absorbed faster when the blood is "
            "flowing. Regular, steady exercise is good for a diabetic dog: it helps control and "
            "keeps weight down. Sudden, unusually hard exercise is what catches owners out.</p>"
            "<h3>When the risk is highest</h3>"
            "<ul>"
            "<li>A walk that is much longer or more energetic than usual.</li>"
            "<li>Exercise around the time of the nadir, the lowest point after an injection.</li>"
            "<li>A day when your dog has eaten less than usual.</li>"
            "<li><b>Later on</b>: glucose can keep falling for hours after a busy day, even into "
            "the night, as the muscles refill their stores.</li>"
            "</ul>"
            "<h3>What helps</h3>"
            "<ul>"
            "<li>A steady routine: similar walks at similar times each day.</li>"
            "<li>Checking glucose before and after a walk, when you can, until you know how your "
            "dog responds.</li>"
            "<li>Stopping and resting when a reading is getting close to your dog's low target — "
            "<b>5 mmol/L</b> (90 mg/dL) unless your vet set another under <b>Monitoring → "
            "Target range</b> — or at any sign of a hypo.</li>"
            "<li>Carrying the hypo kit: honey or glucose syrup, a small snack and your phone.</li>"
            "<li>Asking your vet in advance how to handle a day that will be much busier than "
            "usual.</li>"
            "<li>Marking walks on a curve under <b>Monitoring → Glucose curve</b>, so their effect "
            "shows as shaded bands.</li>"
            "</ul>"
            "<h3>Heat, stress and illness</h3>"
            "<p>In hot weather, walk in the cool of the morning and evening and keep water to "
            "hand; "
            "heat changes appetite and activity, and so glucose. Stress and illness usually push "
            "glucose up — see <i>When a reading can't be trusted</i> — while an unwell dog that "
            "eats less can go low. Vomiting, not eating or marked tiredness can be signs of "
            "ketoacidosis: phone your vet now (out of hours if needed). The steps for a hypo are "
            "on the red <b>Emergency</b> button.</p>"),
        { refs::PUBMED_EXERCISE, refs::AAHA_GUIDELINES, refs::PDSA } },

    // 7
    { QStringLiteral("Urine testing — what it can and can't tell you"),
        QStringLiteral(
            "<p>Urine strips are cheap and need no pricking, so many owners use them. They are "
            "useful for some things and misleading for others.</p>"
            "<h3>What urine glucose actually shows</h3>"
            "<p>The kidneys hold glucose back until the blood level passes the <b>renal "
            "threshold</b>, about 10–12 mmol/L (180–216 mg/dL) in dogs. Only above that does "
            "glucose spill into the urine. So glucose on a strip shows that the blood was above "
            "the threshold at some time since the bladder was last emptied — over the last few "
            "hours. It cannot tell you how high glucose went, what it is now, or how low it has "
            "been: a clear strip could mean a good level or a dangerously low one. That is why "
            "urine glucose can <b>never be used to set or change a dose</b>.</p>"
            "<h3>So what is urine testing good for?</h3>"
            "<ul>"
            "<li><b>Trends</b>: a dog whose urine is usually clear but now shows glucose every "
            "time is worth mentioning to your vet.</li>"
            "<li><b>Ketones</b>: the most important use (below).</li>"
            "<li>Catch a sample in a clean, shallow container, use strips within their date and "
            "read them at the time the pot says. Note results in the daily record.</li>"
            "</ul>"
            "<h3>Ketones — the warning sign that matters</h3>"
            "<p>When the body cannot use glucose — because there is too little insulin, or because "
            "illness is getting in the way — it burns fat instead and makes <b>ketones</b>. If "
            "they build up, the blood becomes acidic: <b>diabetic ketoacidosis (DKA)</b>, a "
            "life-threatening emergency. Signs include vomiting, not eating, tiredness or "
            "weakness, fast or heavy breathing and a sweet, pear-drop smell on the breath. If you "
            "see these signs, <b>phone your vet now (out of hours if needed)</b>.</p><p><b>")
            + QString::fromUtf8(ketones::RULE)
            + QStringLiteral("</b> The signs are also on the red <b>Emergency</b> button.</p>"),
        { refs::AAHA_GUIDELINES, refs::PDSA } },

    // 8
    { QStringLiteral("Diet & weight — why consistency matters"),
        QStringLiteral(
            "<p>Your vet sets the insulin dose for the food your dog eats and the way it is fed. "
            "That makes feeding one of the strongest tools you have.</p>"
            "<h3>Why consistency matters so much</h3>"
            "<p><b>The same food, weighed, at the same times</b> matters more than which food it "
            "is. Each meal brings a certain amount of sugar into the blood, and the dose is "
            "matched to it; a different food or a different amount changes the match. Weigh food "
            "in grams on kitchen scales — cups and scoops vary more than you would think — and "
            "if the food must change, do it gradually and with your vet's knowledge.</p>"
            "<h3>When to feed</h3>"
            "<p>For a dog on twice-daily insulin the usual pattern is <b>two equal meals about "
            "twelve hours apart</b>, at the injection times, with nothing in between. Many vets "
            "ask for the meal to come first, so you know your dog has eaten before the insulin "
            "goes in. If treats are part of the day, keep them small, low in fat and the same each "
            "day, and count them in the daily calories. A dog on once-daily insulin may have a "
            "different plan: follow your vet's. If your dog eats only part of a meal, see "
            "<b>Insulin &amp; doses</b>; if it eats nothing, phone your vet before injecting.</p>"
            "<h3>What makes a food suitable</h3>"
            "<ul>"
            "<li>A complete food your dog will eat reliably, every time.</li>"
            "<li><b>Low in fat on a dry-matter basis</b>. Diabetic dogs are more prone to "
            "pancreatitis, and fat also brings a lot of calories. The food list in <b>Diet &amp; "
            "weight</b> treats 13% dry-matter fat or less as suitable; after pancreatitis your vet "
            "may want it lower still.</li>"
            "<li>Some dogs do well on foods higher in fibre, which can steady the rise after a "
            "meal; there are also prescription diets for diabetic dogs. Your vet can advise.</li>"
            "</ul>"
            "<h3>What \"dry-matter basis\" means</h3>"
            "<p>The figures on a label are \"as fed\", water included. A wet food that is 78% "
            "water looks low in fat on the tin, because most of it is water. Taking the water "
            "out gives the dry-matter figure: fat ÷ (100 − moisture) × 100. A wet food with 3.5% "
            "fat and 78% moisture has 3.5 ÷ 22 × 100 = <b>15.9%</b> fat on a dry-matter basis — "
            "more than a dry food with 11.5% fat and 8% moisture, which works out at 12.5%. The "
            "<b>Diet &amp; weight</b> section does this sum for you.</p>"
            "<h3>Weight</h3>"
            "<p>Feed for the <b>ideal</b> weight, not the current one. The calorie calculator in "
            "<b>Diet &amp; weight</b> suggests a daily figure for the ideal weight, which you can "
            "set from the body condition score under <b>My dog → Weight &amp; body "
            "condition</b>. Weigh your dog regularly: in a diabetic dog, weight loss that nobody "
            "planned can be a sign that the diabetes is not well controlled, and is worth telling "
            "your vet. Any weight-loss plan should be slow and agreed with your vet.</p>"),
        { refs::NRC_ENERGY, refs::WSAVA_NUTRITION, refs::AAHA_GUIDELINES, refs::CORNELL_CANINE } },

    // 9
    { QStringLiteral("Eyes & cataracts in the diabetic dog"),
        QStringLiteral(
            "<p>Cloudy eyes are one of the most common changes in diabetic dogs. Knowing why they "
            "happen, and what to watch for, helps you act early.</p>"
            "<h3>Very common, and not anyone's fault</h3>"
            "<p>Most diabetic dogs develop cataracts: around half within six months of diagnosis "
            "and most within about a year and a half. It happens even when the diabetes is well "
            "looked after. It is not a sign that you have done anything wrong.</p>"
            "<h3>Why it happens</h3>"
            "<p>The lens of the eye takes up glucose freely. When there is a lot of glucose, some "
            "of it is turned into a sugar alcohol (sorbitol) that cannot leave the lens. It draws "
            "water in, the lens fibres swell and break up, and the lens turns cloudy — sometimes "
            "over just a few days or weeks.</p>"
            "<h3>It is not only about going blind</h3>"
            "<p>A cataract can leak lens proteins into the eye and set up inflammation "
            "(<b>lens-induced uveitis</b>). Left alone this can be painful and can lead to "
            "<b>glaucoma</b>, a painful rise in pressure inside the eye; a fast-swelling lens can "
            "even split. So a dog's eyes need checking even if surgery is not planned. See your "
            "vet promptly if an eye looks red, cloudy all of a sudden or sore, or if your dog "
            "squints or rubs it.</p>"
            "<h3>What can help — medically</h3>"
            "<p>Anti-inflammatory eye drops prescribed by your vet can keep uveitis under control, "
            "often long term, and regular checks of the pressure in the eye catch glaucoma early. "
            "Good glucose control does not clear a cataract, but it is still worth keeping. "
            "Research into drops that slow cataracts continues; ask your vet what is available "
            "now.</p>"
            "<h3>What can help — surgery</h3>"
            "<p>A veterinary ophthalmologist can remove the cloudy lens (phacoemulsification) and "
            "usually fit an artificial one. In well-chosen dogs with steady diabetes, sight often "
            "comes back well. Tests beforehand check that the back of the eye still works, and "
            "afterwards there are weeks of drops and several re-checks. Surgery tends to go best "
            "before inflammation takes hold, so an early referral helps — and the cost and "
            "aftercare are worth weighing up with your vet.</p>"
            "<h3>Living well with a blind dog</h3>"
            "<p>Dogs rely on smell and hearing far more than we do, and most adapt to blindness "
            "well, often within weeks.</p>"
            "<ul>"
            "<li>Keep furniture, bowls and bed in the same places.</li>"
            "<li>Gate off stairs and ponds; pad sharp corners at dog height.</li>"
            "<li>Talk to your dog as you approach and before you touch.</li>"
            "<li>Use textures and scents as markers, such as a rug by the door.</li>"
            "<li>Keep to familiar walks on a lead, and let other owners know your dog can't "
            "see.</li>"
            "</ul>"),
        { refs::CORNELL_CANINE, refs::ACVO, refs::KENNEL_CLUB } },
};

} // namespace learn_content
