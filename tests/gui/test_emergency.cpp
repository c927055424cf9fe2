// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui_testing.h"
#include "records_tab_controls.h"

#include "app/dog_app.h"
#include "app/main_window.h"
#include "core/storage.h"
#include "pages/care_records_tabs.h"
#include "pages/emergency.h"
#include "widgets/ui.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// The frame headed "Your vet" and the labels under its heading.
QStringList vet_card_lines(const QDialog& dialog, QList<QLabel*>* labels = nullptr)
{
    // Cards share one object name, so the heading tells them apart. findChildren walks the tree in
    // order, which makes the first label found in a frame its heading.
    for (QFrame* frame : dialog.findChildren<QFrame*>(QStringLiteral("card"))) {
        const QList<QLabel*> all = frame->findChildren<QLabel*>();
        if (all.isEmpty() || all.first()->text() != QStringLiteral("Your vet"))
            continue;
        QStringList lines;
        // The heading is skipped. Texts and labels are gathered in step, so entry i of one belongs
        // to entry i of the other.
        for (QLabel* label : all.mid(1)) {
            lines << label->text();
            if (labels)
                labels->append(label);
        }
        return lines;
    }
    // A text rather than an empty list, so that a missing card shows up in the failed comparison
    // and isn't taken for a card without lines.
    return {QStringLiteral("no vet card")};
}

// Texts come in the order of the widget tree, hidden labels included. The callers lean on that
// order when they look for a heading and read the labels after it.
QStringList label_texts(const QWidget& w)
{
    QStringList texts;
    for (const QLabel* label : w.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// A null text leaves its key out of the profile, while an empty one is saved as empty. The profile
// is built anew on each call, so p carries nothing over from an earlier one.
void save_vet(const QString& name, const QString& practice, const QString& phone)
{
    storage::Profile p;
    p.set(QStringLiteral("name"), QStringLiteral("Fen"));
    if (!name.isNull())
        p.set(QStringLiteral("vet_name"), name);
    if (!practice.isNull())
        p.set(QStringLiteral("vet_practice"), practice);
    if (!phone.isNull())
        p.set(QStringLiteral("vet_phone"), phone);
    storage::save_profile(p);
}

// Compared word for word. vet_card also uses it to tell which rows expect the hint instead of
// details.
const QString HINT = QStringLiteral(
    "Add your vet's name and number in My dog, so they're right here when you need them.");
// These two are compared whole, so even a change of spacing in the card's styles has to be made
// here too.
const QString NAME_STYLE = QStringLiteral("font-size:14px; color:#16293b;");
const QString PHONE_STYLE = QStringLiteral("font-size:23px; font-weight:600; color:#1f5fa6;");

} // namespace

// QtTest runs the private slots in the order declared, with init and cleanup around each test and
// around each row of a table. No test may count on what another has saved.
class TestEmergency : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::AppDir> dir_;

private slots:
    void initTestCase() { testing::setup_app(); }
    void init() { dir_ = std::make_unique<testing::AppDir>(); }
    // Dropped here and not left to the assignment in init, which would build the new AppDir before
    // destroying the old one.
    void cleanup() { dir_.reset(); }

    void fixed_content_in_order();
    // A slot ending in _data isn't a test: QtTest calls it to fill the table for the slot of the
    // same name without the ending.
    void vet_card_data();
    void vet_card();
    void vet_details_show_literally();
    void vet_number_always_in_view();
    void open_height_data();
    void open_height();
    void long_vet_details_fold_within_the_card();
    void header_button_opens_a_fresh_dialog();
    void out_of_hours_vet_beside_the_daytime_vet();
    void note_what_happened_after_the_steps();
};

void TestEmergency::fixed_content_in_order()
{
    // No profile is saved here, which is why the list below ends with the text for a missing
    // out-of-hours vet.
    EmergencyDialog dialog(testing::model());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Emergency"));
    QCOMPARE(dialog.minimumSize(), QSize(560, EmergencyDialog::MIN_HEIGHT));

    const QStringList texts = label_texts(dialog);
    const QStringList expected_order = {
        QStringLiteral("If your dog is unconscious, collapsed or fitting, this is an emergency. Phone your "
                       "vet or the out-of-hours service first: they will say where to go, often not the "
                       "practice. Never put your fingers in a fitting dog's mouth. Rub honey on the gums "
                       "only if you can do it safely (never pour anything into the mouth). Keep your dog "
                       "warm and take the insulin with you."),
        QStringLiteral("Hypo — low blood sugar — act now"),
        emergency::steps_html(),
        emergency::HYPO_SIGNS,
        QStringLiteral("High blood sugar / ketones — signs to act on"),
        QStringLiteral("Watch for: ") + emergency::DKA_SIGNS,
        QStringLiteral("Left unchecked these can build to a dangerous state (ketoacidosis): if you see them, "
                       "phone your vet now (out of hours if needed). Any ketones on a urine strip, even a "
                       "trace: tell your vet today. Ketones with vomiting, not eating, weakness or fast "
                       "breathing: phone your vet now (out of hours if needed)."),
        QStringLiteral("If something goes wrong with a dose"),
        emergency::mishaps_html(),
        QStringLiteral("Your vet"),
        QStringLiteral("Out-of-hours vet"),
        emergency::NO_OUT_OF_HOURS,
    };
    // Starting at -1 lets the first text match at index 0 and still fails a missing one, as
    // indexOf gives -1 and -1 > -1 is false. Other labels may stand between the expected ones.
    int at = -1;
    for (const QString& text : expected_order) {
        const int found = texts.indexOf(text);
        QVERIFY2(found > at, qPrintable(text));
        at = found;
    }

    // The steps: one ordered list of the six steps, each as its own item,
    // the vet's own plan first.
    const QString steps = emergency::steps_html();
    QVERIFY(steps.startsWith(QStringLiteral("<ol style='margin:0 0 0 -18px;'>")));
    QVERIFY(steps.endsWith(QStringLiteral("</ol>")));
    QCOMPARE(emergency::HYPO_STEPS.size(), 6);
    QCOMPARE(emergency::HYPO_STEPS.first(), QStringLiteral("If your vet gave you a plan for a hypo, follow it."));
    // The count and the loop below work together: six items in all, and each of the six steps at
    // the start of one, so no two steps can share an item.
    QCOMPARE(steps.count(QStringLiteral("<li style='margin-bottom:7px;'>")), 6);
    for (const QString& step : emergency::HYPO_STEPS)
        QVERIFY(steps.contains(QStringLiteral("<li style='margin-bottom:7px;'>") + step));

    // The two banners are red and amber bars.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        // Only the start of the style is compared, which leaves padding and the like free to
        // change. The order check above has already proved that both headings exist, so these
        // conditions can't skip them unnoticed.
        if (label->text().startsWith(QStringLiteral("Hypo —")))
            QVERIFY(label->styleSheet().startsWith(QStringLiteral("background:#c0392b; color:#ffffff;")));
        if (label->text().startsWith(QStringLiteral("High blood sugar")))
            QVERIFY(label->styleSheet().startsWith(QStringLiteral("background:#8f5b06; color:#ffffff;")));
    }

    // Close stays below the scroll area and accepts the dialog.
    auto* close = dialog.findChild<QPushButton*>(QStringLiteral("cta"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("Close"));
    auto* scroll = dialog.findChild<QScrollArea*>(QStringLiteral("scroll"));
    QVERIFY(scroll);
    // Inside the scroll area the button could be scrolled out of sight.
    QVERIFY(!scroll->isAncestorOf(close));
    // Shown first so that the check of isVisible at the end has a change to detect.
    dialog.show();
    QTest::mouseClick(close, Qt::LeftButton);
    // A QDialog's result starts as Rejected, so Accepted proves that the click went through
    // accept.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

void TestEmergency::vet_card_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("practice");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QStringList>("lines");

    const QString none;  // a null text: the key is not saved at all
    QTest::newRow("nothing saved") << none << none << none << QStringList{HINT};
    // Spaces count as nothing, so this row must end like the one with no keys at all.
    QTest::newRow("all blank") << " " << "" << "  " << QStringList{HINT};
    // A practice by itself says neither whom to ask for nor what to dial, and still gets the hint.
    // With a name or a number beside it, it is shown, as the rows below expect.
    QTest::newRow("practice alone") << "" << "Riverside Vets" << "" << QStringList{HINT};
    QTest::newRow("phone only") << none << none << " 01632 960001 " << QStringList{"01632 960001"};
    // Name and practice share one line, joined by a comma; the number has its own. A missing part
    // takes its comma or its line with it.
    QTest::newRow("name and practice")
        << "Dr Ames" << "Riverside Vets" << "" << QStringList{"Dr Ames, Riverside Vets"};
    QTest::newRow("practice and phone")
        << "" << "Riverside Vets" << "01632 960001" << QStringList{"Riverside Vets", "01632 960001"};
    QTest::newRow("name alone") << " Dr Ames " << none << none << QStringList{"Dr Ames"};
    QTest::newRow("all three")
        << "Dr Ames" << " Riverside Vets " << "01632 960001"
        << QStringList{"Dr Ames, Riverside Vets", "01632 960001"};
}

void TestEmergency::vet_card()
{
    QFETCH(QString, name);
    QFETCH(QString, practice);
    QFETCH(QString, phone);
    QFETCH(QStringList, lines);
    // With three null texts no profile is saved at all, so the first row covers a dog whose
    // details were never entered.
    if (!(name.isNull() && practice.isNull() && phone.isNull()))
        save_vet(name, practice, phone);

    EmergencyDialog dialog(testing::model());
    QList<QLabel*> labels;
    QCOMPARE(vet_card_lines(dialog, &labels), lines);
    // The hint is styled through its object name, so the style checks below don't apply to it.
    if (lines == QStringList{HINT}) {
        QCOMPARE(labels.first()->objectName(), QStringLiteral("fieldHint"));
        return;
    }
    // Trimmed as the card trims it, or a number of two spaces would count as present.
    const bool has_phone = !phone.trimmed().isEmpty();
    if (has_phone)
        QCOMPARE(labels.last()->styleSheet(), PHONE_STYLE);
    // The first label holds the name unless the number stands alone. For "phone only" there is one
    // label and has_phone is true, so this is skipped; "name alone" also has one label, but
    // has_phone is false and it is checked.
    if (!has_phone || labels.size() == 2)
        QCOMPARE(labels.first()->styleSheet(), NAME_STYLE);
}

void TestEmergency::vet_details_show_literally()
{
    // Tags and an ampersand in both fields: a label left to guess its format would take such text
    // for rich text.
    save_vet(QStringLiteral("<b>Dr</b> Ames & Co"), QString(), QStringLiteral("<i>999</i>"));
    EmergencyDialog dialog(testing::model());
    QList<QLabel*> labels;
    QCOMPARE(vet_card_lines(dialog, &labels), (QStringList{"<b>Dr</b> Ames & Co", "<i>999</i>"}));
    // text() gives back the same string whether or not the tags are interpreted, so the format has
    // to be checked as well.
    for (const QLabel* label : labels)
        QCOMPARE(label->textFormat(), Qt::PlainText);
}

// A long unbroken name or number folds onto more lines: the dialog is no
// wider than with ordinary details, so the hypo steps beside it keep their room.
void TestEmergency::long_vet_details_fold_within_the_card()
{
    // Without a space in them, these strings offer ordinary word wrap no place to break.
    const QString name = QString(120, QLatin1Char('M'));
    const QString phone = QString(80, QLatin1Char('9'));
    save_vet(name, QString(), phone);
    EmergencyDialog dialog(testing::model());
    dialog.show();
    // Sizes are settled once the window is exposed; measured earlier, the labels could still have
    // their unlaid geometry.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QList<QLabel*> labels;
    QStringList lines = vet_card_lines(dialog, &labels);
    for (QString& line : lines)
        line.remove(QChar(0x200B));   // break chances only, nothing else changed
    QCOMPARE(lines, (QStringList{name, phone}));
    testing::save_png(&dialog, QStringLiteral("emergency_long_vet"));
    // Every label of the dialog, the hypo steps included, fits its width.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        // A hidden label takes no part in the layout, so its size says nothing.
        if (!label->isVisible())
            continue;
        // A label's position is relative to its parent, so it is mapped to the dialog before being
        // held against the dialog's width.
        const QRect box(label->mapTo(&dialog, QPoint(0, 0)), label->size());
        QVERIFY2(box.right() <= dialog.width(),
                 qPrintable(QStringLiteral("“%1” reaches %2 px of %3")
                                .arg(label->text().left(30)).arg(box.right()).arg(dialog.width())));
        // The least width of a wrapping label follows its longest unbreakable piece. Wider than
        // the dialog, that piece would be cut off even where the layout had squeezed the label
        // itself to fit.
        if (label->wordWrap())
            QVERIFY2(label->minimumSizeHint().width() <= dialog.width(), qPrintable(label->text().left(30)));
    }
}

void TestEmergency::header_button_opens_a_fresh_dialog()
{
    MainWindow window(testing::model());
    window.show();
    auto* button = window.findChild<QPushButton*>(QStringLiteral("emergency"));
    QVERIFY(button);

    // Each press builds the card from the profile as saved at that moment.
    const QStringList phones = {QStringLiteral("01632 960001"), QStringLiteral("01632 960002")};
    QStringList seen;
    for (const QString& phone : phones) {
        save_vet(QString(), QString(), phone);
        bool was_modal = false;
        // Queued before the click, because the click doesn't return while the dialog is open. The
        // timer fires in the dialog's own event loop, where the dialog is the active modal widget.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<EmergencyDialog*>(QApplication::activeModalWidget());
            // Leaving early keeps was_modal false, so the test fails at the check after the click
            // and not on a null pointer.
            if (!dialog)
                return;
            was_modal = dialog->isModal() && dialog->parentWidget() == &window;
            seen << vet_card_lines(*dialog);
            // Pressing Close ends the dialog's event loop and lets the outer click return.
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cta")), Qt::LeftButton);
        });
        QTest::mouseClick(button, Qt::LeftButton);  // returns once the dialog is closed
        QVERIFY(was_modal);
    }
    // The number is the one detail saved, so each press adds a single line, and the lines must
    // match the numbers in order.
    QCOMPARE(seen, phones);
    // The window is the dialog's parent, so a dialog that was closed but not destroyed would be
    // found here.
    QVERIFY(window.findChildren<EmergencyDialog*>().isEmpty());
}

// The vet's name and number sit under the scrolling steps, so they are in
// view without scrolling at any height the card opens at; the hypo steps
// still come first.
void TestEmergency::vet_number_always_in_view()
{
    save_vet(QStringLiteral("Dr Ames"), QStringLiteral("Riverside Vets"), QStringLiteral("01632 960001"));
    EmergencyDialog dialog(testing::model());
    // The least size is the hardest case: the steps give up height to the strip.
    dialog.resize(dialog.minimumSize());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* strip = dialog.findChild<QFrame*>(QStringLiteral("vetStrip"));
    QVERIFY(strip);
    auto* scroll = dialog.findChild<QScrollArea*>(QStringLiteral("scroll"));
    QVERIFY(!scroll->isAncestorOf(strip));
    QStringList strip_texts;
    for (const QLabel* l : strip->findChildren<QLabel*>())
        strip_texts << l->text();
    QCOMPARE(strip_texts, (QStringList{"Your vet: Dr Ames, Riverside Vets", "01632 960001"}));
    const QRect in_dialog(strip->mapTo(&dialog, QPoint(0, 0)), strip->size());
    QVERIFY2(dialog.rect().contains(in_dialog), qPrintable(QString("%1,%2 %3x%4").arg(in_dialog.x())
             .arg(in_dialog.y()).arg(in_dialog.width()).arg(in_dialog.height())));
    // The steps open the scrolling part.
    QVERIFY(scroll->widget()->findChildren<QLabel*>().value(1)->text().startsWith("Hypo —"));
    testing::save_png(&dialog, "emergency_minimum");

    // Without any vet details there is no strip; the card says where to add them.
    save_vet(QString(), QString(), QString());
    // A new dialog, since the first was built while the details were still saved. It needn't be
    // shown, as findChild looks through the widgets however they stand.
    EmergencyDialog bare(testing::model());
    QVERIFY(!bare.findChild<QFrame*>(QStringLiteral("vetStrip")));
}

// The out-of-hours vet has its own card, with its address, and a row in
// the strip that is always in view; the hypo steps no longer credit thresholds to anyone.
void TestEmergency::out_of_hours_vet_beside_the_daytime_vet()
{
    // Filled in by hand because save_vet covers just the daytime name, practice and number.
    storage::Profile p;
    p.set(QStringLiteral("vet_name"), QStringLiteral("Dr Ames"));
    p.set(QStringLiteral("vet_phone"), QStringLiteral("01632 960001"));
    p.set(QStringLiteral("vet_oh_name"), QStringLiteral("Night Vets"));
    p.set(QStringLiteral("vet_oh_phone"), QStringLiteral("01632 960999"));
    // Mind the keys: the out-of-hours name and number begin with vet_oh_, but the address does
    // not.
    p.set(QStringLiteral("out_of_hours_address"), QStringLiteral("Unit 3, Ring Road"));
    p.set(QStringLiteral("vet_address"), QStringLiteral("1 Brook Road"));
    storage::save_profile(p);
    EmergencyDialog dialog(testing::model());
    dialog.resize(dialog.minimumSize());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QStringList texts = label_texts(dialog);
    QVERIFY(!texts.contains(emergency::NO_OUT_OF_HOURS));
    const int card = texts.indexOf(QStringLiteral("Out-of-hours vet"));
    // Checked before use, since -1 would make mid start at label 0 and compare the wrong lines.
    QVERIFY(card >= 0);
    // Each card gives its address under the number: the out-of-hours
    // service is often somewhere else.
    QCOMPARE(texts.mid(card + 1, 3), (QStringList{"Night Vets", "01632 960999", "Unit 3, Ring Road"}));
    const int vet = texts.indexOf(QStringLiteral("Your vet"));
    QCOMPARE(texts.mid(vet + 1, 3), (QStringList{"Dr Ames", "01632 960001", "1 Brook Road"}));

    auto* strip = dialog.findChild<QFrame*>(QStringLiteral("vetStrip"));
    QVERIFY(strip);
    QStringList strip_texts;
    for (const QLabel* l : strip->findChildren<QLabel*>())
        strip_texts << l->text();
    // Two labels for each vet, the daytime vet first. No practice is saved, so no comma follows
    // the name, and the addresses stay on the cards.
    QCOMPARE(strip_texts, (QStringList{"Your vet: Dr Ames", "01632 960001", "Out of hours: Night Vets",
                                       "01632 960999"}));
    const QRect in_dialog(strip->mapTo(&dialog, QPoint(0, 0)), strip->size());
    // Even with a second row, the strip must fit the dialog at its least size.
    QVERIFY(dialog.rect().contains(in_dialog));
    testing::save_png(&dialog, "emergency_out_of_hours");

    for (const QString& step : emergency::HYPO_STEPS)
        QVERIFY2(!step.contains(QStringLiteral("mmol/L")), qPrintable(step));
}

void TestEmergency::open_height_data()
{
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("height");
    // The screen is the limit here: 680 of the 728 px are used, and 48 stay free.
    QTest::newRow("1366 x 768 with a panel: as tall as the screen allows") << 1100 << 728 << 680;
    QTest::newRow("a tall screen: all it wants") << 1100 << 1400 << 1100;
    // 600 less the same 48 would be 552, below the least height of 640, so 640 wins even though it
    // is taller than the screen.
    QTest::newRow("a small screen: never below the minimum") << 1100 << 600 << 640;
}

void TestEmergency::open_height()
{
    QFETCH(int, wanted);
    QFETCH(int, available);
    QFETCH(int, height);
    // The least height is given as a number and not taken from EmergencyDialog, so the table holds
    // whatever the dialog's own minimum is.
    QCOMPARE(ui::open_height(wanted, available, 640), height);
}

// Under the hypo steps, "Note what happened" opens the note of the hypo,
// which is saved in the hypo episodes; nothing is saved without words.
void TestEmergency::note_what_happened_after_the_steps()
{
    EmergencyDialog card(testing::model());
    QPushButton* note_hypo = testing::control<QPushButton>(&card, "note_hypo");
    QCOMPARE(note_hypo->text(), QStringLiteral("Note what happened"));
    card.show();
    testing::save_png(&card, "emergency_note_hypo");
    // The steps come before it.
    QVERIFY(note_hypo->mapTo(&card, QPoint(0, 0)).y()
            > card.findChild<QLabel*>()->mapTo(&card, QPoint(0, 0)).y());
    bool opened = false;
    // Queued ahead of the click for the same reason as in header_button_opens_a_fresh_dialog: the
    // note is modal and holds up the click until it is closed.
    QTimer::singleShot(0, this, [&] {
        auto* note = qobject_cast<HypoDialog*>(QApplication::activeModalWidget());
        if (!note)
            return;
        opened = true;
        const testing::HypoControls form(note);
        form.signs->setText(QStringLiteral("wobbly, glazed eyes"));
        form.given->setText(QStringLiteral("honey on the gums"));
        form.after->setText(QStringLiteral("ate at 15:30"));
        QTest::mouseClick(form.save, Qt::LeftButton);
    });
    QTest::mouseClick(note_hypo, Qt::LeftButton);
    QVERIFY(opened);
    // The AppDir is new for this test, so the one row expected is the note just saved.
    const QList<storage::Record> rows = storage::load_hypos();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("signs"), QStringLiteral("wobbly, glazed eyes"));
    QCOMPARE(rows[0].value("given"), QStringLiteral("honey on the gums"));
    QCOMPARE(rows[0].value("after"), QStringLiteral("ate at 15:30"));
    // The test leaves the date alone, so the note must fall on today, read from the real clock.
    QCOMPARE(rows[0].value("date"), QDate::currentDate().toString(Qt::ISODate));

    HypoDialog empty(testing::model());
    // Messages from the first note would otherwise still be listed, and last() could pass without
    // a new warning.
    ui::shown().clear();
    QTest::mouseClick(testing::HypoControls(&empty).save, Qt::LeftButton);
    // Still the one row from before: the empty note was refused, not saved blank.
    QCOMPARE(storage::load_hypos().size(), 1);
    QVERIFY(!ui::shown().isEmpty() && ui::shown().last().kind == QStringLiteral("warn"));
}

// Supplies main() with a QApplication. The .moc include below it is needed because a class with
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestEmergency)
#include "test_emergency.moc"
