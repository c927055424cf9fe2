// SPDX-License-Identifier: GPL-3.0-or-later
// Rules the program's guidance keeps wherever it is said: one ketone rule,
// the signs of ketoacidosis always with a call to the vet now, one low threshold,
// and references that say what they are and keep one address everywhere.
#include "content/learn_content.h"
#include "content/support_content.h"
#include "pages/emergency.h"
#include "pages/insulin_page.h"
#include "content/sources.h"
#include "core/ketones.h"
#include "pages/sources_page.h"
#include "gui_testing.h"

#include <QLabel>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QtTest>

namespace {

using learn_content::Reference;

const QString GROUP = QStringLiteral("https://groups.example.org/hollowmere");

// A named text and where it is shown, for failure messages.
struct Text {
    QString where;
    QString html;
};

QList<Text> label_texts(const QWidget& widget, const QString& where)
{
    QList<Text> texts;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts << Text{where, label->text()};
    return texts;
}

// Every piece of guidance the owner reads: the guides, the support articles,
// the Sources document, the Insulin & doses page and the Emergency card.
QList<Text> all_guidance()
{
    QList<Text> texts;
    for (const auto& a : learn_content::ARTICLES)
        texts << Text{a.title, a.body};
    for (const auto& a : support_content::build_articles(QString()))
        texts << Text{a.title, a.body};
    texts << Text{QStringLiteral("Sources"), sources::sources_html(GROUP)};
    InsulinDosesPage insulin;
    texts << label_texts(insulin, QStringLiteral("Insulin & doses"));
    EmergencyDialog emergency;
    texts << label_texts(emergency, QStringLiteral("Emergency"));
    return texts;
}

// The sentences of a piece of rich text, tags and entities gone. Paragraph
// and list-item ends close a sentence as well as full stops do.
QStringList sentences(const QString& html)
{
    QString text = html;
    text.replace(QRegularExpression(QStringLiteral("</(p|li|h3|h2)>|<br>")), QStringLiteral(". "));
    text.replace(QRegularExpression(QStringLiteral("<[^>]+>")), QString());
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    QStringList out;
    for (const QString& s : text.split(QRegularExpression(QStringLiteral("(?<=[.!?])\\s+"))))
        if (!s.trimmed().isEmpty() && s.trimmed() != QStringLiteral("."))
            out << s.trimmed();
    return out;
}

// (label, address) of every reference list: the guides' sources, the support
// articles' links, the Sources document and the Insulin & doses page's card.
QList<QPair<QString, Reference>> all_references()
{
    QList<QPair<QString, Reference>> refs;
    for (const auto& a : learn_content::ARTICLES)
        for (const Reference& r : a.sources)
            refs << qMakePair(a.title, r);
    for (const auto& a : support_content::build_articles(GROUP))
        for (const Reference& r : a.links)
            refs << qMakePair(a.title, r);
    const QRegularExpression anchor(QStringLiteral("<a href='([^']*)'>(.*?)</a>"));
    for (const auto& m : anchor.globalMatch(sources::sources_html(GROUP)))
        refs << qMakePair(QStringLiteral("Sources"), Reference{m.captured(2), m.captured(1)});
    InsulinDosesPage insulin;
    for (const QLabel* label : insulin.findChildren<QLabel*>())
        for (const auto& m : anchor.globalMatch(label->text()))
            refs << qMakePair(QStringLiteral("Insulin & doses"),
                              Reference{m.captured(2), m.captured(1)});
    return refs;
}

} // namespace

class TestGuidance : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::AppDir> dir_;

private slots:
    void initTestCase()
    {
        testing::setup_app();
        dir_ = std::make_unique<testing::AppDir>();
    }
    void cleanupTestCase() { dir_.reset(); }

    // Ketones, vomiting and lethargy can mean ketoacidosis. The one ketone
    // rule (any ketones: the vet today; with signs: now) is given whole
    // wherever ketones on a strip are ruled on; any other sentence that
    // names ketones and tells the owner to phone says now, out of hours if
    // needed, and "vet today" is said only inside the rule.
    void ketone_signs_call_for_the_vet_now()
    {
        const QRegularExpression ketones(QStringLiteral("ketone|ketoacidosis|DKA"),
                                         QRegularExpression::CaseInsensitiveOption);
        const QString rule = QString::fromUtf8(ketones::RULE);
        int checked = 0;
        QStringList with_rule;
        for (const Text& t : all_guidance()) {
            QString html = t.html;
            if (html.contains(rule) || html.contains(rule.toHtmlEscaped()))
                with_rule << t.where;
            html.remove(rule).remove(rule.toHtmlEscaped());
            QVERIFY2(!html.contains(QStringLiteral("vet today")), qPrintable(t.where));
            for (const QString& s : sentences(html)) {
                if (!s.contains(ketones) || !s.contains(QStringLiteral("phone"), Qt::CaseInsensitive))
                    continue;
                ++checked;
                QVERIFY2(s.contains(QStringLiteral("now (out of hours if needed)")),
                         qPrintable(t.where + QStringLiteral(": ") + s));
            }
        }
        // The guide on urine testing, the Insulin & doses caution and the
        // Emergency card give the rule.
        for (const QString& where : {QStringLiteral("Urine testing — what it can and can't tell you"),
                                     QStringLiteral("Insulin & doses"), QStringLiteral("Emergency")})
            QVERIFY2(with_rule.contains(where), qPrintable(where));
        // Outside the rule, several sentences still name the signs with a
        // call, so the check above has something to check.
        QVERIFY2(checked >= 4, qPrintable(QString::number(checked)));
    }

    // The low line is the dog's low target everywhere, not a lower figure
    // of the guides' own.
    void one_low_threshold()
    {
        const QRegularExpression four(QStringLiteral("(?<![\\d.])4 mmol/L"));
        for (const Text& t : all_guidance())
            QVERIFY2(!t.html.contains(four), qPrintable(t.where));
    }

    // A reference has one address and one text wherever it is listed; a
    // search is labelled as a search, and an organisation's home page is
    // named as its site, never as a document it does not open.
    void references_say_what_they_are()
    {
        QMap<QString, QSet<QString>> addresses_of; // label -> addresses
        QMap<QString, QSet<QString>> labels_of; // address -> labels
        const auto refs = all_references();
        const QRegularExpression search_word(QStringLiteral("\\bsearch\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        for (const auto& [where, ref] : refs) {
            const QString context = where + QStringLiteral(": ") + ref.first;
            addresses_of[ref.first].insert(ref.second);
            labels_of[ref.second].insert(ref.first);

            const QUrl url(ref.second, QUrl::StrictMode);
            QVERIFY2(url.isValid(), qPrintable(context));
            const bool search = url.hasQuery();
            QCOMPARE(ref.first.startsWith(QStringLiteral("PubMed search: ")), search);
            QVERIFY2(search == ref.first.contains(search_word), qPrintable(context));
            if (!search && (url.path().isEmpty() || url.path() == QStringLiteral("/")))
                QVERIFY2(ref.first.contains(QStringLiteral("site"), Qt::CaseInsensitive),
                         qPrintable(context));
        }
        for (auto it = addresses_of.cbegin(); it != addresses_of.cend(); ++it)
            QVERIFY2(it.value().size() == 1, qPrintable(it.key()));
        for (auto it = labels_of.cbegin(); it != labels_of.cend(); ++it)
            QVERIFY2(it.value().size() == 1,
                     qPrintable(it.key() + QStringLiteral(": ")
                                + QStringList(it.value().values()).join(QStringLiteral(" | "))));
        QVERIFY(refs.size() > 60);
    }

    // The Insulin & doses card lists the shared references and nothing
    // else: no owners' group is credited with a dosing rule.
    void insulin_sources_card()
    {
        InsulinDosesPage page;
        const QLabel* card = nullptr;
        for (const QLabel* label : page.findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("<a href=")))
                card = label;
        QVERIFY(card);
        QStringList hrefs;
        const QRegularExpression anchor(QStringLiteral("<a href='([^']*)'>"));
        for (const auto& m : anchor.globalMatch(card->text()))
            hrefs << m.captured(1);
        QStringList expected;
        for (const Reference& r : insulin::SOURCES)
            expected << r.second;
        QCOMPARE(hrefs, expected);
        QVERIFY(card->text().endsWith(QStringLiteral("</a>")));
        QVERIFY(!card->text().contains(QStringLiteral("Hollowmere")));
        QVERIFY(card->openExternalLinks());
    }
};

QTEST_MAIN(TestGuidance)
#include "test_guidance.moc"
