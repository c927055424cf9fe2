// SPDX-License-Identifier: GPL-3.0-or-later
// The reading pages as the owner uses them: Learn, Support with its
// quality-of-life check, and Sources.
#include "app/dog_app.h"
#include "app/main_window.h"
#include "content/learn_content.h"
#include "content/support_content.h"
#include "pages/learn_page.h"
#include "widgets/reading.h"
#include "pages/sources_page.h"
#include "pages/support_page.h"
#include "gui_testing.h"
#include "window_controls.h"

#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

namespace {

// Link addresses in the reader's document, in order.
QStringList anchors(const QTextBrowser* reader)
{
    // A link can span several fragments (a change of format inside it);
    // fragments of one link follow each other within a block.
    QStringList hrefs;
    for (QTextBlock block = reader->document()->begin(); block.isValid(); block = block.next()) {
        // Starting empty in each block makes the same address in two neighbouring blocks count as
        // two links.
        QString previous;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QString href = format.isAnchor() ? format.anchorHref() : QString();
            if (!href.isEmpty() && href != previous)
                hrefs << href;
            // Plain text sets this back to empty, so a link that comes again later in the block is
            // listed again. Fragments with the addresses A, A, none, A give two entries, not one
            // or three.
            previous = href;
        }
    }
    return hrefs;
}

// Takes the address, the second half of each reference, and keeps the order and any duplicates, so
// the result can be compared directly with anchors().
QStringList links_of(const QList<learn_content::Reference>& refs)
{
    QStringList links;
    for (const auto& ref : refs)
        links << ref.second;
    return links;
}

// The page's title and description labels, by role.
QString role_text(QWidget* page, const char* role)
{
    // The role is the label's object name. A missing label gives an empty string, so the caller's
    // comparison fails with both texts printed instead of the test crashing on a null pointer.
    auto* label = page->findChild<QLabel*>(QString::fromLatin1(role));
    return label ? label->text() : QString();
}

// Needs at least one title, because the last step looks up the item of the shortest one. A failed
// check returns from this helper only: the test is marked as failed, but its caller goes on.
void check_list(QListWidget* list, const QStringList& titles)
{
    QCOMPARE(list->objectName(), QStringLiteral("learnlist"));
    QCOMPARE(list->minimumWidth(), 260);
    QCOMPARE(list->maximumWidth(), 260);
    // Wrapping without eliding goes together: a long title runs on to the next line and is never
    // cut short with dots.
    QVERIFY(list->wordWrap());
    QCOMPARE(list->textElideMode(), Qt::ElideNone);
    // Compared before the loop, which would otherwise ask for items the list doesn't have.
    QCOMPARE(list->count(), titles.size());
    // 232 x 56, room for two lines; an item grows only for a title that a
    // wide font pushes onto a third line.
    for (int i = 0; i < titles.size(); ++i) {
        QCOMPARE(list->item(i)->text(), titles[i]);
        const QSize hint = list->item(i)->sizeHint();
        QCOMPARE(hint.width(), 232);
        QVERIFY(hint.height() >= 56);
    }
    // Position of the shortest title, the first one if several tie. It is the least likely to need
    // a third line in any font, so its height can be checked exactly where the others only have a
    // lower bound.
    const int shortest
        = int(std::min_element(titles.begin(), titles.end(),
                  [](const QString& a, const QString& b) { return a.size() < b.size(); })
            - titles.begin());
    QCOMPARE(list->item(shortest)->sizeHint().height(), 56);
}

void check_reader(QTextBrowser* reader)
{
    QCOMPARE(reader->objectName(), QStringLiteral("reader"));
    QVERIFY(reader->openExternalLinks());
}

// A fixed size keeps the saved pictures alike from run to run. The wait matters because a window
// is laid out and painted only once the window system has exposed it.
void show_sized(QWidget* page)
{
    page->resize(940, 760);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
}

// The leading space is part of the text: the sentence follows the message directly, with nothing
// put between them.
const QString VERY_LOW = QStringLiteral(
    " Even one area being very low — pain especially — is worth a vet conversation "
    "on its own.");
// Closes every expected summary. The curly apostrophe counts, as the whole string is compared
// character by character.
const QString VERDICT = QStringLiteral(
    "<br><br><i>This is only a reflection to help you and your vet — it isn’t a verdict.</i>");

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. The tests build their own pages or window, so a slider or a chosen row in
// one doesn't carry over to the next.
class TestReadingPages : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test and so before any page is built.
    void initTestCase() { testing::setup_app(); }

    // The title has two jobs: it is the text expected on the page, and page_frames() picks the
    // class to build by it. The column names must match the QFETCH names there.
    void page_frames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::newRow("Learn") << "Learn"
                               << "Plain-English explanations, built from veterinary sources. "
                                  "Pick a topic on the left to read it. These pages work without "
                                  "an internet connection.";
        QTest::newRow("Support")
            << "Support"
            << "A gentle, optional space — for help from other owners, for the harder times, and "
               "for looking after yourself. None of this is medical advice; for anything about "
               "your dog's care, your vet comes first.";
        QTest::newRow("Sources") << "Sources"
                                 << "Every source the app's information is built on, in one "
                                    "place. Each Learn and Support article also lists its own "
                                    "sources at its foot.";
    }

    // Each reading page: its title, its description and a reader whose links
    // open in the system's browser.
    void page_frames()
    {
        QFETCH(QString, title);
        QFETCH(QString, description);
        // Owned here, so the page is freed even when a failed comparison returns early.
        std::unique_ptr<QWidget> page;
        // Whatever is neither Learn nor Support builds the Sources page, so a row for a further
        // page needs a branch of its own.
        if (title == "Learn")
            page = std::make_unique<LearnPage>();
        else if (title == "Support")
            page = std::make_unique<SupportPage>();
        else
            page = std::make_unique<SourcesPage>();
        QCOMPARE(role_text(page.get(), "pageTitle"), title);
        QCOMPARE(role_text(page.get(), "pageDesc"), description);
        const auto readers = page->findChildren<QTextBrowser*>();
        // Also guards the next line, since first() needs a list that isn't empty.
        QCOMPARE(readers.size(), 1);
        check_reader(readers.first());
    }

    // The page opens on the first guide with its four sources listed as links.
    void learn_opens_on_first_article()
    {
        LearnPage page;
        auto* list = testing::control<QListWidget>(&page, "list");
        auto* reader = testing::control<QTextBrowser>(&page, "reader");
        check_list(list, reading::titles_of(learn_content::ARTICLES));

        QCOMPARE(list->currentRow(), 0);
        const QString text = reader->toPlainText();
        QVERIFY(
            text.startsWith(QStringLiteral("Glucose meters & sensors — what the numbers mean")));
        // The line breaks on both sides make this match a heading on its own line, not the word
        // within a sentence.
        QVERIFY(text.contains(QStringLiteral("\nSources\n")));
        // The lists must agree in order and number, so this also shows that the guide's own text
        // holds no link beyond its sources.
        QCOMPARE(anchors(reader), links_of(learn_content::ARTICLES[0].sources));
        // Without a fixed number, the comparison above would also pass with no sources in the
        // content and none on the page.
        QCOMPARE(anchors(reader).size(), 4);

        show_sized(&page);
        testing::save_png(&page, QStringLiteral("learn_first_article"));
    }

    // Mouse or keyboard, the chosen guide shows from its top; rows outside
    // the list change nothing.
    void learn_switching_articles()
    {
        LearnPage page;
        auto* list = testing::control<QListWidget>(&page, "list");
        auto* reader = testing::control<QTextBrowser>(&page, "reader");
        // Small on purpose, so that the first guide is longer than the reader and there is
        // something to scroll.
        page.resize(700, 420);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QScrollBar* bar = reader->verticalScrollBar();
        // If nothing could scroll, the bar would stay at 0 and the later check that a new guide
        // starts at its top would prove nothing.
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());

        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentRow(), 1);
        QVERIFY(reader->toPlainText().startsWith(learn_content::ARTICLES[1].title));
        QCOMPARE(bar->value(), 0);

        // With rows at least 56 high, row 8 starts at 448 or lower down, outside a window 420
        // high. A click reaches it only once it has been scrolled into view.
        list->scrollToItem(list->item(8));
        // visualItemRect() gives viewport coordinates, so the click goes to the viewport and not
        // to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
            list->visualItemRect(list->item(8)).center());
        QCOMPARE(list->currentRow(), 8);
        const QString eyes = reader->toPlainText();
        QVERIFY(eyes.startsWith(QStringLiteral("Eyes & cataracts in the diabetic dog")));
        QCOMPARE(anchors(reader), links_of(learn_content::ARTICLES[8].sources));

        // This leaves the list with no current row. The page has to ignore that and not look up an
        // article at -1.
        list->setCurrentRow(-1);  // no such row
        list->setCurrentRow(learn_content::ARTICLES.size());  // no such row
        QCOMPARE(reader->toPlainText(), eyes);
    }

    // Articles read with "Links" at their foot; one without links has no
    // heading for them; the check article brings the sliders forward and
    // leaves the reader as it was.
    void support_articles_and_check()
    {
        SupportPage page;
        auto* list = testing::control<QListWidget>(&page, "list");
        auto* stack = testing::control<QStackedWidget>(&page, "stack");
        auto* reader = testing::control<QTextBrowser>(&page, "reader");
        auto* qol = page.findChild<QolCheck*>();
        check_list(list, reading::titles_of(support_content::ARTICLES));

        QCOMPARE(list->currentRow(), 0);
        // The stack holds the reader and the check side by side, and the row chosen decides which
        // is in front.
        QCOMPARE(stack->currentWidget(), reader);
        const QString first = reader->toPlainText();
        QVERIFY(first.startsWith(QStringLiteral("Where to turn — the community and helplines")));
        QVERIFY(first.contains(QStringLiteral("\nLinks\n")));
        QVERIFY(!first.contains(QStringLiteral("\nSources\n")));
        QCOMPARE(anchors(reader), links_of(support_content::ARTICLES[0].links));
        // The content may or may not give a group's address. Only without one does the article
        // have to offer words to search for.
        if (support_content::COMMUNITY_GROUP_URL.isEmpty())
            QVERIFY(first.contains(QStringLiteral("To find an owners' group, search for")));

        list->setCurrentRow(1);
        QCOMPARE(stack->currentWidget(), qol);
        QCOMPARE(reader->toPlainText(), first);

        list->setCurrentRow(4);
        QCOMPARE(stack->currentWidget(), reader);
        const QString self = reader->toPlainText();
        QVERIFY(self.startsWith(QStringLiteral("Looking after yourself")));
        QVERIFY(!self.contains(QStringLiteral("\nLinks\n")));
        QVERIFY(anchors(reader).isEmpty());

        list->setCurrentRow(7);  // no such row
        QCOMPARE(stack->currentWidget(), reader);
        QCOMPARE(reader->toPlainText(), self);

        // Back to the check, so that the picture saved shows the sliders and not an article.
        list->setCurrentRow(1);
        show_sized(&page);
        testing::save_png(&page, QStringLiteral("support_check"));
    }

    // The rows pin down two things that work apart: the message, which depends on both the total
    // and the number of low scores, and the very-low sentence, which comes at 2 and not at 3.
    // Throughout, each message keeps its own colour.
    void qol_check_data()
    {
        QTest::addColumn<QList<int>>("scores");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("very_low");

        const QString good = QStringLiteral(
            "Taken together, these answers paint a reasonably positive picture. Keep doing what "
            "you’re doing, and keep watching.");
        const QString mixed = QStringLiteral(
            "Some areas look harder than others. It’s worth keeping an eye on those, and "
            "mentioning them to your vet.");
        const QString hard = QStringLiteral(
            "Several areas look difficult at the moment. Please do talk this through with your "
            "vet — they can help you weigh things up, and there may be things that help.");

        // Seven is also where the sliders start, so setting these scores changes nothing and sends
        // no signal. The row passes only if the summary was already written when the check was
        // built.
        QTest::newRow("all 7") << QList<int> { 7, 7, 7, 7, 7, 7, 7 } << 49 << good << "#1f7a4d"
                               << false;
        // 6 x 7 + 3 = 45. A 3 is low enough to lose the positive message but not to bring the
        // very-low sentence; the next row, with a 2, brings it.
        QTest::newRow("one at 3") << QList<int> { 7, 7, 3, 7, 7, 7, 7 } << 45 << mixed << "#34495e"
                                  << false;
        QTest::newRow("one at 2") << QList<int> { 2, 7, 7, 7, 7, 7, 7 } << 44 << mixed << "#34495e"
                                  << true;
        // 5 x 7 + 5 + 4 = 44 with nothing at 3 or below: the total alone can keep the positive
        // message away.
        QTest::newRow("44, none low")
            << QList<int> { 7, 7, 7, 7, 7, 5, 4 } << 44 << mixed << "#34495e" << false;
        // 7 x 4 = 28, again with no score at 3 or below, so here the total alone gives the hardest
        // message.
        QTest::newRow("all 4") << QList<int> { 4, 4, 4, 4, 4, 4, 4 } << 28 << hard << "#8f5b06"
                               << false;
        // 3 + 3 + 4 + 4 + 5 + 5 + 5 = 29, one point above the row before. Two scores at 3 aren't
        // enough for the hardest message.
        QTest::newRow("29, two low")
            << QList<int> { 3, 3, 4, 4, 5, 5, 5 } << 29 << mixed << "#34495e" << false;
        // 3 x 3 + 4 x 10 = 49, the same total as all sevens, yet three scores at 3 bring the
        // hardest message whatever the rest add up to.
        QTest::newRow("three at 3, four at 10")
            << QList<int> { 3, 10, 3, 10, 3, 10, 10 } << 49 << hard << "#8f5b06" << false;
        QTest::newRow("all 0") << QList<int> { 0, 0, 0, 0, 0, 0, 0 } << 0 << hard << "#8f5b06"
                               << true;
        QTest::newRow("all 10") << QList<int> { 10, 10, 10, 10, 10, 10, 10 } << 70 << good
                                << "#1f7a4d" << false;
        // Pain on its own: a Hurt score of 0 to 2 always asks for a word with
        // the vet, however high the rest score.
        QTest::newRow("hurt 2, the rest 10")
            << QList<int> { 2, 10, 10, 10, 10, 10, 10 } << 62 << mixed << "#34495e" << true;
        QTest::newRow("hurt 0, the rest 10")
            << QList<int> { 0, 10, 10, 10, 10, 10, 10 } << 60 << mixed << "#34495e" << true;
        // 1 + 6 x 2 = 13. The very-low sentence is added to the hardest message too; neither
        // replaces the other.
        QTest::newRow("hurt 1, the rest 2")
            << QList<int> { 1, 2, 2, 2, 2, 2, 2 } << 13 << hard << "#8f5b06" << true;
        // 3 + 6 x 10 = 63. One 3 is enough to rule out the positive message even with a total this
        // high, and still brings no very-low sentence.
        QTest::newRow("hurt 3, the rest 10")
            << QList<int> { 3, 10, 10, 10, 10, 10, 10 } << 63 << mixed << "#34495e" << false;
    }

    // Sliders in, summary out: total, message, colour, the very-low sentence
    // and each slider's number.
    void qol_check()
    {
        QFETCH(QList<int>, scores);
        QFETCH(int, total);
        QFETCH(QString, message);
        QFETCH(QString, colour);
        QFETCH(bool, very_low);

        QolCheck check;
        // Must come first: the loops below index seven sliders and seven numbers.
        QCOMPARE(check.sliders.size(), 7);
        for (int i = 0; i < 7; ++i)
            check.sliders[i]->setValue(scores[i]);

        // Fixes the order of the parts: total, message, the very-low sentence if due, then the
        // closing line. Comparing the whole text also catches anything extra.
        const QString expected = QStringLiteral("<b>%1 out of 70.</b> ").arg(total) + message
            + (very_low ? VERY_LOW : QString()) + VERDICT;
        QCOMPARE(check.summary->text(), expected);
        QCOMPARE(
            check.summary->styleSheet(), QStringLiteral("color:%1; font-size:15px;").arg(colour));
        for (int i = 0; i < 7; ++i)
            QCOMPARE(check.numbers[i]->text(), QString::number(scores[i]));
    }

    // The check before anyone touches it: every slider at 7 on a scale of 0 to 10, with its number
    // and the summary already agreeing.
    void qol_check_as_built()
    {
        QolCheck check;
        QCOMPARE(quality_of_life_texts::ITEMS.size(), 7);
        for (int i = 0; i < 7; ++i) {
            QSlider* s = check.sliders[i];
            QCOMPARE(s->orientation(), Qt::Horizontal);
            QCOMPARE(s->minimum(), 0);
            QCOMPARE(s->maximum(), 10);
            QCOMPARE(s->value(), 7);
            QCOMPARE(check.numbers[i]->text(), QStringLiteral("7"));
        }
        // 7 x 7 = 49, and "Taken" is the first word of the positive message.
        QVERIFY(check.summary->text().startsWith(QStringLiteral("<b>49 out of 70.</b> Taken")));
        QCOMPARE(role_text(&check, "fieldHint"),
            QStringLiteral("Based on the HHHHHMM Scale — Hurt, Hunger, Hydration, Hygiene, "
                           "Happiness, Mobility, More good days than bad — by Dr Alice "
                           "Villalobos."));
        QCOMPARE(check.findChild<QWidget*>(QStringLiteral("scroll")) != nullptr, true);
        QCOMPARE(check.findChild<QWidget*>(QStringLiteral("card")) != nullptr, true);
    }

    // Moved sliders survive reading another article and visiting another
    // section; nothing is written to the data folder.
    void qol_values_kept_while_running()
    {
        // Declared before the window, so it is destroyed after it and the folder outlasts
        // everything that might write there.
        testing::AppDir dir;
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        const int support = 6, learn = 5;
        wc.nav->setCurrentRow(support);
        // The rows above are positions in the navigation list. If the sections were reordered the
        // cast would give null, and the next line stops the test before it is used.
        auto* page = qobject_cast<SupportPage*>(wc.stack->currentWidget());
        QVERIFY(page);
        auto* list = testing::control<QListWidget>(page, "list");
        auto* stack = testing::control<QStackedWidget>(page, "stack");
        auto* reader = testing::control<QTextBrowser>(page, "reader");
        auto* qol = page->findChild<QolCheck*>();
        list->setCurrentRow(1);
        // Both values differ from the starting 7, so a check that had been rebuilt or reset would
        // show.
        qol->sliders[0]->setValue(2);
        qol->sliders[5]->setValue(9);

        list->setCurrentRow(3);
        QCOMPARE(stack->currentWidget(), reader);
        // Leaves the section and returns. The pointers taken earlier are used again below, so the
        // page has to be kept, not built anew on each visit.
        wc.nav->setCurrentRow(learn);
        wc.nav->setCurrentRow(support);
        list->setCurrentRow(1);

        QCOMPARE(stack->currentWidget(), qol);
        QCOMPARE(qol->sliders[0]->value(), 2);
        QCOMPARE(qol->sliders[5]->value(), 9);
        QCOMPARE(qol->numbers[0]->text(), QStringLiteral("2"));
        // 2 + 9 + 5 x 7 = 46; the 2 also calls for the very-low sentence.
        QVERIFY(qol->summary->text().startsWith(QStringLiteral("<b>46 out of 70.</b>")));
        QVERIFY(qol->summary->text().contains(VERY_LOW));
        QCOMPARE(dir.entries(), QStringList());
    }

    // The document shows with plain "&" in its headings, every link in place.
    void sources_page()
    {
        SourcesPage page;
        auto* reader = testing::control<QTextBrowser>(&page, "reader");
        const QString text = reader->toPlainText();
        // The entity would be visible in the plain text if an ampersand had been escaped twice.
        QVERIFY(!text.contains(QStringLiteral("&amp;")));
        const QStringList headings = { "Daily calories & feeding", "Food data",
            "Glucose levels, targets & monitoring", "The emergencies — hypoglycaemia & DKA",
            "Glucose meters & sensors", "Insulin types & once- vs twice-daily",
            "Insulin handling & doses", "Things that affect glucose — stress, heat & exercise",
            "Eyes & cataracts", "Quality of life, coping & pet loss" };
        int from = 0;
        for (const QString& heading : headings) {
            // Each search starts at the heading before, so the headings must come in this order. A
            // missing one gives -1, which is never greater than from. The first needs some text
            // ahead of it, as its line break can't be at position 0.
            const int at = text.indexOf(QLatin1Char('\n') + heading + QLatin1Char('\n'), from);
            QVERIFY2(at > from, qPrintable(heading));
            from = at;
        }
        // The group's link is the one that may be absent, hence 60 or 61. Adding or removing a
        // source changes both numbers.
        QCOMPARE(
            anchors(reader).size(), support_content::COMMUNITY_GROUP_URL.isEmpty() ? 60 : 61);

        show_sized(&page);
        testing::save_png(&page, QStringLiteral("sources"));
    }
};

// Supplies main() with the application object the widgets need. The moc file is included after it
// because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestReadingPages)
#include "test_reading_pages.moc"
