// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed reading content: the guides, the support articles and the
// sources document. These check structure (titles, headings, counts, links,
// markup the reader can show), not the wording of the prose.
#include "content/learn_content.h"
#include "content/support_content.h"
#include "content/sources.h"
#include "pages/sources_page.h"

#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

const QString GROUP = QStringLiteral("https://groups.example.org/hollowmere");

// What a fragment of markup holds, read as XML so that a stray "&", an
// unclosed tag or a misnested one shows up as an error.
struct Markup {
    QString error;
    QSet<QString> tags;
    QStringList h3; // heading texts, in order, entities decoded
    QStringList italics; // texts of <i> elements, in order
    QStringList hrefs; // link addresses, in order
    // For each <h3>: the <li> and <a> counts of the list that follows it.
    QList<int> items_after_h3;
    QList<int> links_after_h3;
    QString first_tag;
};

Markup read_markup(const QString& fragment)
{
    Markup m;
    QXmlStreamReader xml(QStringLiteral("<root>") + fragment + QStringLiteral("</root>"));
    QString current_text;
    int depth_h3 = 0;
    int depth_i = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString tag = xml.name().toString();
            if (tag == QLatin1String("root"))
                continue;
            if (m.first_tag.isEmpty())
                m.first_tag = tag;
            m.tags.insert(tag);
            if (tag == QLatin1String("h3")) {
                ++depth_h3;
                current_text.clear();
                m.items_after_h3 << 0;
                m.links_after_h3 << 0;
            } else if (tag == QLatin1String("i")) {
                ++depth_i;
                current_text.clear();
            } else if (tag == QLatin1String("a")) {
                m.hrefs << xml.attributes().value(QStringLiteral("href")).toString();
                if (!m.links_after_h3.isEmpty())
                    ++m.links_after_h3.last();
            } else if (tag == QLatin1String("li") && !m.items_after_h3.isEmpty()) {
                ++m.items_after_h3.last();
            }
        } else if (xml.isCharacters()) {
            current_text += xml.text();
        } else if (xml.isEndElement()) {
            const QString tag = xml.name().toString();
            if (tag == QLatin1String("h3") && --depth_h3 == 0)
                m.h3 << current_text;
            else if (tag == QLatin1String("i") && --depth_i == 0)
                m.italics << current_text;
        }
    }
    if (xml.hasError())
        m.error = xml.errorString() + QStringLiteral(" at column ")
            + QString::number(xml.columnNumber());
    return m;
}

// The references of an article, laid out as the reader shows them.
QString refs_markup(const QList<learn_content::Reference>& refs)
{
    QString html;
    for (const auto& ref : refs)
        html += QStringLiteral("<li><a href='") + ref.second + QStringLiteral("'>") + ref.first
            + QStringLiteral("</a></li>");
    return html;
}

void verify_https(const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    QVERIFY2(url.isValid(), qPrintable(link));
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    QVERIFY2(!url.host().isEmpty(), qPrintable(link));
    // The reader puts the address inside a single-quoted attribute.
    QVERIFY2(!link.contains(QLatin1Char('\'')), qPrintable(link));
}

const QSet<QString> BODY_TAGS = { "p", "h3", "b", "i", "ul", "li" };

} // namespace

class TestContent : public QObject {
    Q_OBJECT
private slots:
    void learn_articles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<int>("sources");

        QTest::newRow("1")
            << "Glucose meters & sensors — what the numbers mean"
            << QStringList { "First, a surprising fact: a dog's blood isn't like ours",
                   "Human meters", "Dog (and cat) meters",
                   "Flash sensors (the FreeStyle Libre and similar)",
                   "The safe rules, whatever you use" }
            << 4;
        QTest::newRow("2") << "Understanding the numbers — target range and the nadir"
                           << QStringList { "The target range",
                                  "The nadir — the most important number",
                                  "Highs and lows — what they mean", "The big picture" }
                           << 2;
        QTest::newRow("3") << "When a reading can't be trusted"
                           << QStringList { "Stress, fear and excitement", "Heat",
                                  "Illness, pain and some medicines",
                                  "Just eaten or just exercised", "What to do on an \"off\" day" }
                           << 4;
        QTest::newRow("4") << "Monitoring at home — spot checks and curves"
                           << QStringList { "There's no single \"right\" way",
                                  "The daily bit: observation", "A spot check", "A glucose curve" }
                           << 2;
        QTest::newRow("5") << "Once-daily and twice-daily insulin — what's the difference"
                           << QStringList { "It depends on the insulin, not the dog",
                                  "Why it matters for watching your dog" }
                           << 4;
        QTest::newRow("6") << "Exercise, heat and other things that move glucose"
                           << QStringList { "Exercise — the big lever", "When the risk is highest",
                                  "What helps", "Heat, stress and illness" }
                           << 3;
        QTest::newRow("7") << "Urine testing — what it can and can't tell you"
                           << QStringList { "What urine glucose actually shows",
                                  "So what is urine testing good for?",
                                  "Ketones — the warning sign that matters" }
                           << 2;
        QTest::newRow("8") << "Diet & weight — why consistency matters"
                           << QStringList { "Why consistency matters so much", "When to feed",
                                  "What makes a food suitable", "What \"dry-matter basis\" means",
                                  "Weight" }
                           << 4;
        QTest::newRow("9") << "Eyes & cataracts in the diabetic dog"
                           << QStringList { "Very common, and not anyone's fault", "Why it happens",
                                  "It is not only about going blind", "What can help — medically",
                                  "What can help — surgery", "Living well with a blind dog" }
                           << 3;
    }

    // Row n of the table is article n: title, sections in order, number of
    // sources, and a body the reader can show with no links of its own.
    void learn_articles()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, sections);
        QFETCH(int, sources);
        const int n = QString::fromLatin1(QTest::currentDataTag()).toInt() - 1;
        QCOMPARE(learn_content::ARTICLES.size(), 9);
        const learn_content::Article& a = learn_content::ARTICLES[n];

        QCOMPARE(a.title, title);
        const Markup body = read_markup(a.body);
        QVERIFY2(body.error.isEmpty(), qPrintable(body.error));
        QCOMPARE(body.h3, sections);
        QVERIFY2((body.tags - BODY_TAGS).isEmpty(),
            qPrintable(QStringList((body.tags - BODY_TAGS).values()).join(", ")));
        QCOMPARE(a.sources.size(), sources);

        const Markup refs = read_markup(refs_markup(a.sources));
        QVERIFY2(refs.error.isEmpty(), qPrintable(refs.error));
        for (const auto& ref : a.sources) {
            QVERIFY(!ref.first.trimmed().isEmpty());
            verify_https(ref.second);
        }
    }

    void support_articles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<int>("links"); // with the group's address empty
        QTest::addColumn<int>("links_with_group"); // with an address set
        QTest::addColumn<bool>("qol");

        QTest::newRow("1") << "Where to turn — the community and helplines"
                           << QStringList { "The community", "When you need to talk to someone" }
                           << 2 << 3 << false;
        QTest::newRow("2") << "Is my dog doing OK? — a quality-of-life check" << QStringList {} << 0
                           << 0 << true;
        QTest::newRow("3") << "When it's hard — coping and the difficult decision"
                           << QStringList { "Grieving before the end",
                                  "The \"is it time?\" question", "About guilt",
                                  "Children and family" }
                           << 2 << 2 << false;
        QTest::newRow("4") << "After a loss — grief is real"
                           << QStringList { "It really is a bereavement",
                                  "There is no right way, and no timetable", "What tends to help" }
                           << 3 << 3 << false;
        QTest::newRow("5") << "Looking after yourself"
                           << QStringList { "Be kind to yourself about it", "Share the load",
                                  "If it's weighing on you" }
                           << 0 << 0 << false;
    }

    // The same structure, with the group's address empty and set; the check
    // article has no body and no links.
    void support_articles()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, sections);
        QFETCH(int, links);
        QFETCH(int, links_with_group);
        QFETCH(bool, qol);
        const int n = QString::fromLatin1(QTest::currentDataTag()).toInt() - 1;

        const auto without = support_content::build_articles(QString());
        const auto with = support_content::build_articles(GROUP);
        QCOMPARE(without.size(), 5);
        QCOMPARE(with.size(), 5);

        for (const auto* list : { &without, &with }) {
            const support_content::Article& a = (*list)[n];
            QCOMPARE(a.title, title);
            QCOMPARE(a.interactive, qol ? QStringLiteral("qol") : QString());
            if (qol) {
                QVERIFY(a.body.isEmpty());
                QVERIFY(a.links.isEmpty());
                continue;
            }
            const Markup body = read_markup(a.body);
            QVERIFY2(body.error.isEmpty(), qPrintable(body.error));
            QCOMPARE(body.h3, sections);
            QSet<QString> allowed = BODY_TAGS;
            allowed.insert("a"); // the group's link paragraph
            QVERIFY((body.tags - allowed).isEmpty());
            QCOMPARE(a.links.size(), list == &with ? links_with_group : links);

            const Markup refs = read_markup(refs_markup(a.links));
            QVERIFY2(refs.error.isEmpty(), qPrintable(refs.error));
            for (const auto& ref : a.links)
                verify_https(ref.second);
        }
        QCOMPARE(support_content::ARTICLES.size(), 5);
        QCOMPARE(support_content::ARTICLES[n].links.size(),
            support_content::COMMUNITY_GROUP_URL.isEmpty() ? links : links_with_group);
    }

    // The paragraph after "The community" tells the owner how to find an
    // owners' group while the address is unknown, and is the group's link
    // once it is set; the group then also heads the links.
    void community_paragraph()
    {
        const QString placeholder = QStringLiteral(
            "<p>To find an owners' group, search for diabetic dog "
            "support groups on the social networks or forums you already use, or ask the nurses "
            "at your vet practice whether they know a good one, online or local. A good group is "
            "moderated and sends you back to your vet for anything about doses.</p>");
        const QString open_link = QStringLiteral("<p><b><a href='") + GROUP
            + QStringLiteral("'>Open the Hollowmere group</a></b></p>");

        const QString without = support_content::build_articles(QString())[0].body;
        const QString with = support_content::build_articles(GROUP)[0].body;
        for (const QString& body : { without, with }) {
            const QString expected = body == without ? placeholder : open_link;
            const QString other = body == without ? open_link : placeholder;
            const int heading = body.indexOf(QStringLiteral("<h3>The community</h3>"));
            QVERIFY(heading >= 0);
            const int paragraph_end
                = body.indexOf(QStringLiteral("</p>"), heading) + int(strlen("</p>"));
            QCOMPARE(body.mid(paragraph_end, expected.size()), expected);
            QVERIFY(!body.contains(other));
        }
        QVERIFY(!without.contains(QStringLiteral("<a ")));
        // The group is named only where it can be opened.
        for (const auto& article : support_content::build_articles(QString()))
            QVERIFY2(!article.body.contains(QStringLiteral("Hollowmere")), qPrintable(article.title));
        int naming = 0;
        for (const auto& article : support_content::build_articles(GROUP))
            naming += article.body.contains(QStringLiteral("Hollowmere"));
        QCOMPARE(naming, 3);
        QCOMPARE(support_content::build_articles(GROUP)[0].links.first().second, GROUP);
        const auto articles = support_content::build_articles(QString());
        for (const auto& ref : articles[0].links)
            QVERIFY(!ref.second.isEmpty());
    }

    // Italics in a body name other articles of the same list; a renamed
    // article must not leave a stale cross-reference behind.
    void cross_references_name_real_articles()
    {
        QSet<QString> learn_titles;
        for (const auto& a : learn_content::ARTICLES)
            learn_titles.insert(a.title);
        for (const auto& a : learn_content::ARTICLES)
            for (const QString& ref : read_markup(a.body).italics)
                QVERIFY2(learn_titles.contains(ref), qPrintable(ref));

        QSet<QString> support_titles;
        for (const auto& a : support_content::ARTICLES)
            support_titles.insert(a.title);
        for (const auto& a : support_content::build_articles(QString()))
            for (const QString& ref : read_markup(a.body).italics)
                QVERIFY2(support_titles.contains(ref), qPrintable(ref));
    }

    void coming_placeholder_reads_in_the_reader()
    {
        const Markup m = read_markup(learn_content::COMING);
        QVERIFY(m.error.isEmpty());
        QCOMPARE(m.italics, QStringList { "We're still writing this one — it's coming soon." });
    }

    void article_markup()
    {
        using learn_content::article_html;
        const QString wrap_open
            = QStringLiteral("<div style='font-size:15px; color:#1b2d3d; line-height:1.5;'>");
        QCOMPARE(learn_content::reader_html("x"), wrap_open + "x</div>");
        QCOMPARE(article_html("T & U", "<p>b</p>", "Sources", {}),
            wrap_open + "<h2 style='color:#16293b;'>T & U</h2><p>b</p></div>");
        QCOMPARE(article_html("T", "", "Links",
                     { { "one", "https://a.example/" }, { "two", "https://b.example/" } }),
            wrap_open
                + "<h2 style='color:#16293b;'>T</h2><h3 style='color:#16293b;'>Links</h3><ul>"
                  "<li><a href='https://a.example/'>one</a></li>"
                  "<li><a href='https://b.example/'>two</a></li></ul></div>");
    }

    void sources_sections_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("items"); // with the group's address empty
        QTest::addColumn<int>("links");
        QTest::addColumn<int>("group"); // the group's item and link, once it has an address

        QTest::newRow("1") << "Daily calories & feeding" << 3 << 4 << 0;
        QTest::newRow("2") << "Food data" << 3 << 0 << 0;
        QTest::newRow("3") << "Glucose levels, targets & monitoring" << 6 << 8 << 0;
        QTest::newRow("4") << "The emergencies — hypoglycaemia & DKA" << 6 << 7 << 0;
        QTest::newRow("5") << "Glucose meters & sensors" << 3 << 7 << 0;
        QTest::newRow("6") << "Insulin types & once- vs twice-daily" << 5 << 8 << 0;
        QTest::newRow("7") << "Insulin handling & doses" << 7 << 13 << 0;
        QTest::newRow("8") << "Things that affect glucose — stress, heat & exercise" << 3 << 5 << 0;
        QTest::newRow("9") << "Eyes & cataracts" << 3 << 3 << 0;
        QTest::newRow("10") << "Quality of life, coping & pet loss" << 3 << 5 << 1;
    }

    void sources_sections()
    {
        QFETCH(QString, heading);
        QFETCH(int, items);
        QFETCH(int, links);
        QFETCH(int, group);
        const int n = QString::fromLatin1(QTest::currentDataTag()).toInt() - 1;

        for (const QString& url : { QString(), GROUP }) {
            const QString html = sources::sources_html(url);
            const Markup m = read_markup(html);
            QVERIFY2(m.error.isEmpty(), qPrintable(m.error));
            QCOMPARE(m.first_tag, QStringLiteral("p"));
            QCOMPARE(m.h3.size(), 10);
            QCOMPARE(m.h3[n], heading);
            QString raw = heading;
            QVERIFY(html.contains("<h3>" + raw.replace("&", "&amp;") + "</h3><ul>"));
            const int extra = url.isEmpty() ? 0 : group;
            QCOMPARE(m.items_after_h3[n], items + extra);
            QCOMPARE(m.links_after_h3[n], links + extra);
        }
    }

    // 42 items and 60 links while the group has no address, 43 and 61 with
    // it; every address is absolute https, and only the allowed markup is used.
    void sources_document()
    {
        const Markup without = read_markup(sources::sources_html(QString()));
        const Markup with = read_markup(sources::sources_html(GROUP));
        auto sum = [](const QList<int>& counts) {
            int total = 0;
            for (int c : counts)
                total += c;
            return total;
        };
        QCOMPARE(sum(without.items_after_h3), 42);
        QCOMPARE(sum(without.links_after_h3), 60);
        QCOMPARE(sum(with.items_after_h3), 43);
        QCOMPARE(sum(with.links_after_h3), 61);
        QVERIFY(!without.hrefs.contains(GROUP));
        QVERIFY(with.hrefs.contains(GROUP));
        for (const QString& href : with.hrefs)
            verify_https(href);
        QSet<QString> allowed = BODY_TAGS;
        allowed.insert("a");
        QVERIFY((with.tags - allowed).isEmpty());

        QCOMPARE(sources::SOURCES_HTML,
            sources::sources_html(support_content::COMMUNITY_GROUP_URL));
    }
};

QTEST_MAIN(TestContent)
#include "test_content.moc"
