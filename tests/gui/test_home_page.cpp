// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui_testing.h"
#include "home_controls.h"

#include "widgets/ui.h"
#include "core/dates.h"
#include "core/present.h"
#include "core/storage.h"
#include "pages/home_page.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeySequence>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// True when a label cannot turn the owner's text into markup.
bool shows_literally(const QLabel* label)
{
    return label->textFormat() == Qt::PlainText
        || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
}

QString today_iso()
{
    return dates::iso(QDate::currentDate());
}

} // namespace

class TestHomePage : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::AppDir> dir_;

private slots:
    void initTestCase() { testing::setup_app(); }
    void init() { dir_ = std::make_unique<testing::AppDir>(); }
    void cleanup()
    {
        present::pin(QDateTime());
        dir_.reset();
    }

    void first_run_shows_the_empty_state();
    void status_follows_the_worst_answer_data();
    void status_follows_the_worst_answer();
    void mismatch_caution();
    void weight_card_takes_the_first_weigh_in_of_the_latest_day();
    void weight_card_shows_the_profile_weight_before_a_weigh_in_data();
    void weight_card_shows_the_profile_weight_before_a_weigh_in();
    void dog_card_shows_owner_text_literally();
    void very_long_name_folds_within_the_page();
    void dose_card_follows_the_saved_times();
    void saving_twice_on_one_day_keeps_one_record();
    void unknown_saved_answers_load_as_normal();
    void failed_save_says_sorry_and_not_saved();
    void unreadable_files_leave_only_their_cards_empty();
};

void TestHomePage::first_run_shows_the_empty_state()
{
    HomePage page(testing::model());
    const testing::HomeControls c(&page);
    QCOMPARE(c.subtitle->text(), QStringLiteral("Your dog at a glance — and today's record for the vet."));
    // Where to begin, and no verdict on a check nobody has given.
    QVERIFY(!c.start_here->isHidden());
    QCOMPARE(c.status->text(), QStringLiteral("Today's check is not saved yet."));
    QSignalSpy chosen(&page, &HomePage::start_here_chosen);
    c.start_button->click();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(c.card_subtitle->text(),
             QStringLiteral("A quick daily note on how your dog is doing — it builds up a history your vet can see."));
    QCOMPARE(c.dog_value->text(), QStringLiteral("—"));
    QCOMPARE(c.dog_sub->text(), QString());
    QCOMPARE(c.dose_value->text(), QStringLiteral("—"));
    QCOMPARE(c.dose_sub->text(), QStringLiteral("set times in My dog"));
    QCOMPARE(c.weight_value->text(), QStringLiteral("—"));
    QCOMPARE(c.weight_sub->text(), QStringLiteral("no weigh-ins yet"));
    QCOMPARE(c.answers.size(), 4);
    const QStringList labels = {"Eating", "Drinking", "Weeing / toilet", "Energy & mood"};
    for (int i = 0; i < c.answers.size(); ++i) {
        QComboBox* box = c.answers[i];
        QCOMPARE(box->currentText(), QStringLiteral("Normal"));
        QCOMPARE(box->count(), 3);
        // The row label reads as written: no character turned into a shortcut mark.
        const auto* label = qobject_cast<QLabel*>(page.findChild<QFormLayout*>()->labelForField(box));
        QVERIFY(label);
        QVERIFY2(QKeySequence::mnemonic(label->text()).isEmpty(), qPrintable(label->text()));
        QCOMPARE(QString(label->text()).replace("&&", "&"), labels[i]);
    }
    QCOMPARE(c.status->text(), QStringLiteral("Today's check is not saved yet."));
    // Saved as it stands ("Normal" throughout), the check says so.
    ui::set_test_mode(true);
    c.save_button->click();
    QCOMPARE(c.status->text(), QStringLiteral("All normal today — lovely. Keep to the routine."));
    QCOMPARE(c.status->styleSheet(), QStringLiteral("color:#1f7a4d; font-size:13px;"));
    ui::set_test_mode(false);
}

void TestHomePage::status_follows_the_worst_answer_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("text");

    const QString good = QStringLiteral("All normal today — lovely. Keep to the routine.");
    const QString warn = QStringLiteral(
        "Something's a little off. Keep a close eye today, and if it carries on, test if you can and "
        "consider a word with the vet.");
    const QString bad = QStringLiteral(
        "You've noted something worse. Test if you can, watch closely, and contact your vet for advice.");
    QTest::newRow("all normal") << QList<int>{0, 0, 0, 0} << "#1f7a4d" << good;
    QTest::newRow("one a bit off") << QList<int>{0, 0, 1, 0} << "#8f5b06" << warn;
    QTest::newRow("all a bit off") << QList<int>{1, 1, 1, 1} << "#8f5b06" << warn;
    QTest::newRow("one worse, three a bit off") << QList<int>{1, 2, 1, 1} << "#c0392b" << bad;
    QTest::newRow("only energy worse") << QList<int>{0, 0, 0, 2} << "#c0392b" << bad;
    const QString not_eating = QStringLiteral(
        "You've noted that eating is worse. Don't inject until you've asked your vet, and check your "
        "dog's urine for ketones.");
    QTest::newRow("eating worse") << QList<int>{2, 0, 0, 0} << "#c0392b" << not_eating;
    QTest::newRow("eating worse beside other worse") << QList<int>{2, 2, 1, 2} << "#c0392b" << not_eating;
    QTest::newRow("eating a bit off") << QList<int>{1, 0, 0, 0} << "#8f5b06" << warn;
}

// A stored syringe of the wrong strength shows a caution on Home; none for a matched one.
void TestHomePage::mismatch_caution()
{
    storage::Profile p;
    p.set(QStringLiteral("insulin_type"), QStringLiteral("ProZinc"));
    p.set(QStringLiteral("syringe"), QStringLiteral("U-100"));
    storage::save_profile(p);
    HomePage page(testing::model());
    const testing::HomeControls c(&page);
    page.show();
    QVERIFY(c.caution->isVisible());
    QVERIFY2(c.caution->text().startsWith(QStringLiteral(
                 "Check the insulin and syringe in My dog: ProZinc is U-40: it must be drawn up with a "
                 "U-40 syringe.")),
             qPrintable(c.caution->text()));
    p.set(QStringLiteral("device"), QStringLiteral("U-40 syringe"));
    storage::save_profile(p);
    page.reload();
    QVERIFY(!c.caution->isVisible());
}

void TestHomePage::status_follows_the_worst_answer()
{
    QFETCH(QList<int>, answers);
    QFETCH(QString, colour);
    QFETCH(QString, text);
    HomePage page(testing::model());
    const testing::HomeControls c(&page);
    c.answers[0]->setCurrentIndex(2);  // a change that the answers below must undo
    for (int i = 0; i < answers.size(); ++i)
        c.answers[i]->setCurrentIndex(answers[i]);
    c.notes->setText(QStringLiteral("Worse than ever"));  // notes play no part
    QCOMPARE(c.status->text(), text);
    QCOMPARE(c.status->styleSheet(), QStringLiteral("color:%1; font-size:13px;").arg(colour));
}

// Before the first weigh-in, the weight typed in the profile shows, said to
// be the profile's; a weigh-in then takes its place. The files stay as they
// were: no weigh-in is made from the profile.
void TestHomePage::weight_card_shows_the_profile_weight_before_a_weigh_in_data()
{
    QTest::addColumn<QString>("weight_now");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("sub");
    QTest::newRow("profile weight") << "8.4" << "8.4 kg" << "(from the profile)";
    QTest::newRow("none typed") << "" << "—" << "no weigh-ins yet";
    QTest::newRow("zero") << "0.0" << "—" << "no weigh-ins yet";
    QTest::newRow("not a number") << "heavy" << "—" << "no weigh-ins yet";
}

void TestHomePage::weight_card_shows_the_profile_weight_before_a_weigh_in()
{
    QFETCH(QString, weight_now);
    QFETCH(QString, value);
    QFETCH(QString, sub);
    storage::Profile profile;
    profile.set("name", "Pip");
    profile.set("weight_now", weight_now);
    storage::save_profile(profile);
    HomePage page(testing::model());
    const testing::HomeControls c(&page);
    QCOMPARE(c.weight_value->text(), value);
    QCOMPARE(c.weight_sub->text(), sub);
    QVERIFY(storage::load_weights().isEmpty());
    storage::add_weight(QStringLiteral("2024-03-05"), 8.2);
    page.reload();
    QCOMPARE(c.weight_value->text(), QStringLiteral("8.2 kg"));
    QCOMPARE(c.weight_sub->text(), QStringLiteral("05 Mar"));
    storage::clear_weights();
}

void TestHomePage::weight_card_takes_the_first_weigh_in_of_the_latest_day()
{
    storage::add_weight(QStringLiteral("2024-03-05"), 30.0);
    storage::add_weight(today_iso(), 21.4);
    storage::add_weight(today_iso(), 21.6);
    HomePage page(testing::model());
    const testing::HomeControls c(&page);
    QCOMPARE(c.weight_value->text(), QStringLiteral("21.4 kg"));
    QCOMPARE(c.weight_sub->text(), dates::format(QDate::currentDate(), QStringLiteral("dd MMM")));

    // A fixed day shows its English short month whatever the system language.
    storage::clear_weights();
    storage::add_weight(QStringLiteral("2031-03-05"), 18.25);
    page.reload();
    QCOMPARE(c.weight_value->text(), QStringLiteral("18.2 kg"));
    QCOMPARE(c.weight_sub->text(), QStringLiteral("05 Mar"));
}

void TestHomePage::dog_card_shows_owner_text_literally()
{
    storage::Profile p;
    p.set(QStringLiteral("name"), QStringLiteral("  <b>Rex</b> & Bo "));
    p.set(QStringLiteral("breed"), QStringLiteral(" Collie <x> "));
    storage::save_profile(p);
    HomePage page(testing::model());
    const testing::HomeControls c(&page);
    QCOMPARE(c.dog_value->text(), QStringLiteral("<b>Rex</b> & Bo"));
    QCOMPARE(c.dog_sub->text(), QStringLiteral("Collie <x>"));
    QCOMPARE(c.subtitle->text(),
             QStringLiteral("<b>Rex</b> & Bo at a glance — and today's record for the vet."));
    for (const QLabel* label : {c.dog_value, c.dog_sub, c.subtitle, c.card_subtitle})
        QVERIFY2(shows_literally(label), qPrintable(label->text()));
}

void TestHomePage::very_long_name_folds_within_the_page()
{
    int ordinary = 0;
    {
        HomePage page(testing::model());
        ordinary = page.minimumSizeHint().width();
    }
    storage::Profile p;
    const QString name = QString(300, QLatin1Char('W'));
    p.set(QStringLiteral("name"), name);
    p.set(QStringLiteral("breed"), QString(200, QLatin1Char('B')));
    storage::save_profile(p);
    HomePage page(testing::model());
    const testing::HomeControls c(&page);
    QVERIFY2(page.minimumSizeHint().width() <= ordinary + 8,
             qPrintable(QStringLiteral("%1 px against %2").arg(page.minimumSizeHint().width()).arg(ordinary)));
    for (const QLabel* label : {c.dog_value, c.dog_sub, c.subtitle})
        QVERIFY2(label->minimumSizeHint().width() < 400, qPrintable(label->objectName()));
    QCOMPARE(c.dog_value->text().remove(QChar(0x200B)), name);
}

void TestHomePage::dose_card_follows_the_saved_times()
{
    // Before the day's dose time: after it, the dose is late rather than next.
    present::pin(QDateTime(QDate(2027, 1, 5), QTime(3, 0)));
    HomePage page(testing::model());
    const testing::HomeControls c(&page);
    QCOMPARE(c.dose_value->text(), QStringLiteral("—"));

    storage::Profile p;
    p.set(QStringLiteral("frequency"), QStringLiteral("Once daily"));
    p.set(QStringLiteral("time_am"), QStringLiteral("05:10"));
    p.set(QStringLiteral("time_pm"), QStringLiteral("19:30"));
    storage::save_profile(p);
    page.refresh_time();  // the timer's refresh, no full reload
    QCOMPARE(c.dose_value->text(), QStringLiteral("05:10"));
    QVERIFY2(c.dose_sub->text().startsWith(QStringLiteral("in ")), qPrintable(c.dose_sub->text()));
}

void TestHomePage::saving_twice_on_one_day_keeps_one_record()
{
    HomePage page(testing::model());
    const testing::HomeControls c(&page);
    c.answers[0]->setCurrentIndex(1);
    c.notes->setText(QStringLiteral("  left half his breakfast  "));
    QTest::mouseClick(c.save_button, Qt::LeftButton);
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown().last().kind, QStringLiteral("info"));
    QCOMPARE(ui::shown().last().title, QStringLiteral("Saved"));
    QCOMPARE(ui::shown().last().text, QStringLiteral("Today's check has been saved."));

    c.answers[0]->setCurrentIndex(0);
    c.answers[1]->setCurrentIndex(2);
    c.answers[3]->setCurrentIndex(1);
    c.notes->setText(QStringLiteral("drinking a lot"));
    QTest::mouseClick(c.save_button, Qt::LeftButton);
    QCOMPARE(ui::shown().size(), 2);

    const QList<storage::Record> rows = storage::load_observations();
    QCOMPARE(rows.size(), 1);
    const storage::Record& row = rows.first();
    QCOMPARE(row.value("date"), today_iso());
    QCOMPARE(row.value("eating"), QStringLiteral("Normal"));
    // Shown as which way, kept in the file as it always was.
    QCOMPARE(c.answers[1]->currentText(), QStringLiteral("Much more than usual"));
    QCOMPARE(row.value("drinking"), QStringLiteral("Worse"));
    QCOMPARE(row.value("weeing"), QStringLiteral("Normal"));
    QCOMPARE(row.value("energy"), QStringLiteral("A bit off"));
    QCOMPARE(row.value("notes"), QStringLiteral("drinking a lot"));

    // A fresh page (the next start) shows what was saved today.
    HomePage again(testing::model());
    const testing::HomeControls c_again(&again);
    QCOMPARE(c_again.answers[1]->currentText(), QStringLiteral("Much more than usual"));
    QCOMPARE(c_again.answers[3]->currentText(), QStringLiteral("A bit off"));
    QCOMPARE(c_again.notes->text(), QStringLiteral("drinking a lot"));
    QCOMPARE(c_again.status->styleSheet(), QStringLiteral("color:#c0392b; font-size:13px;"));
}

void TestHomePage::unknown_saved_answers_load_as_normal()
{
    storage::Record old;
    old.insert(QStringLiteral("eating"), QStringLiteral("Dreadful"));
    old.insert(QStringLiteral("drinking"), QStringLiteral("worse"));
    old.insert(QStringLiteral("weeing"), QStringLiteral("A bit off"));
    old.insert(QStringLiteral("notes"), QStringLiteral("<b>bold?</b>"));
    storage::save_observation(today_iso(), old);
    // Yesterday's record is not today's.
    storage::Record yesterday;
    yesterday.insert(QStringLiteral("energy"), QStringLiteral("Worse"));
    storage::save_observation(dates::iso(QDate::currentDate().addDays(-1)), yesterday);

    HomePage page(testing::model());
    const testing::HomeControls c(&page);
    QCOMPARE(c.answers[0]->currentText(), QStringLiteral("Normal"));
    QCOMPARE(c.answers[1]->currentText(), QStringLiteral("Normal"));
    QCOMPARE(c.answers[2]->currentText(), QStringLiteral("More than usual"));
    QCOMPARE(c.answers[3]->currentText(), QStringLiteral("Normal"));
    QCOMPARE(c.notes->text(), QStringLiteral("<b>bold?</b>"));
    QCOMPARE(c.status->styleSheet(), QStringLiteral("color:#8f5b06; font-size:13px;"));
}

void TestHomePage::failed_save_says_sorry_and_not_saved()
{
    HomePage page(testing::model());
    const testing::HomeControls c(&page);
    // A folder where the observation file should be: it can be neither read nor replaced.
    QVERIFY(QDir().mkpath(storage::data_path(storage::OBS_FILE)));
    c.answers[2]->setCurrentIndex(2);
    QTest::mouseClick(c.save_button, Qt::LeftButton);
    QVERIFY(!ui::shown().isEmpty());
    for (const ui::Shown& box : ui::shown())
        QCOMPARE(box.kind, QStringLiteral("warn"));
    QVERIFY2(ui::shown().last().text.startsWith(QStringLiteral("Sorry, that couldn't be saved.\n\n")),
             qPrintable(ui::shown().last().text));
    QCOMPARE(c.answers[2]->currentText(), QStringLiteral("Much more than usual"));
}


// A file that can't be read leaves its cards empty and is reported once,
// however often Home refreshes; the other cards still show what their files
// hold.
void TestHomePage::unreadable_files_leave_only_their_cards_empty()
{
    const QByteArray not_utf8 = "name,Bo\xFF\r\n";
    dir_->write(storage::PROFILE_FILE, not_utf8);
    dir_->write(storage::WEIGHT_FILE, "date,weight_kg\r\n2024-03-05,21.4\r\n");
    ui::shown().clear();
    HomePage page(testing::model());
    const testing::HomeControls c(&page);
    const auto sorry = [] {
        qsizetype n = 0;
        for (const ui::Shown& s : ui::shown())
            n += s.kind == "warn" && s.text.startsWith("Sorry, that couldn't be read.");
        return n;
    };
    QCOMPARE(sorry(), 1);
    QCOMPARE(c.dog_value->text(), QStringLiteral("—"));
    QCOMPARE(c.dose_value->text(), QStringLiteral("—"));
    QCOMPARE(c.dose_sub->text(), QStringLiteral("set times in My dog"));
    QCOMPARE(c.weight_value->text(), QStringLiteral("21.4 kg"));

    page.refresh_time();
    page.reload();
    QCOMPARE(sorry(), 1);

    dir_->write(storage::PROFILE_FILE, "name,Bo\r\n");
    dir_->write(storage::WEIGHT_FILE, not_utf8);
    page.reload();
    QCOMPARE(sorry(), 2);
    QCOMPARE(c.dog_value->text(), QStringLiteral("Bo"));
    QCOMPARE(c.weight_value->text(), QStringLiteral("—"));
    QCOMPARE(c.weight_sub->text(), QStringLiteral("no weigh-ins yet"));
}
QTEST_MAIN(TestHomePage)
#include "test_home_page.moc"
