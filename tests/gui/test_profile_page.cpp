// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui_testing.h"
#include "profile_controls.h"
#include "window_controls.h"

#include "app/dog_app.h"
#include "app/main_window.h"
#include "widgets/inputs.h"
#include "widgets/ui.h"
#include "core/dates.h"
#include "core/numbers.h"
#include "core/present.h"
#include "core/records/model.h"
#include "core/storage.h"
#include "pages/profile_page.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>
#include <memory>

namespace {

using Items = QList<QPair<QString, QString>>;

// Spells out the exact order in which a first save writes the profile. Two tests compare it as a
// whole with saved.keys(), so moving an entry breaks them even when nothing is lost, and a new
// form field has to be added here and in shown().
const QStringList KEYS = {"name",         "breed",   "sex",       "neutered", "dob",
                          "weight_now",   "weight_ideal", "insulin_type", "dose", "syringe",
                          "frequency",    "time_am", "time_pm",   "vet_name", "vet_practice",
                          "vet_phone",    "insulin_strength", "device", "pen_step",
                          "vet_oh_name",  "vet_oh_phone", "owner_name", "owner_phone",
                          "vet_address", "out_of_hours_address", "insulin_kept",
                          "sharps_disposal", "meter"};

// What the page shows for a profile key, in the form it is stored.
QString shown(const ProfilePage& page, const QString& key)
{
    // everything_typed_comes_back() compares this result with the saved text for each entry of
    // KEYS, so a branch has to return the storage format rather than whatever the control
    // displays.
    const testing::ProfileControls c(&page);
    if (key == "name") return c.name->text();
    if (key == "breed") return c.breed->text();
    if (key == "sex") return c.sex->currentText();
    if (key == "neutered") return c.neutered->currentText();
    if (key == "dob") return dates::iso(c.dob->date());
    // Weights carry one decimal even when whole, so an untouched box reads "0.0", while the dose
    // below is written without padding: 0 gives "0" and 3.5 gives "3.5".
    if (key == "weight_now") return num::fixed(c.weight_now->value(), 1);
    if (key == "weight_ideal") return num::fixed(c.weight_ideal->value(), 1);
    if (key == "insulin_type") return c.insulin_type->currentData().toString();
    if (key == "dose") return num::general(c.dose->value());
    if (key == "device") return c.device->currentData().toString();
    // The form has no syringe control of its own, so the value comes from the device. " syringe"
    // is 8 characters long, so "U-100 syringe" is cut to "U-100"; a pen such as "VetPen 16" yields
    // an empty string, which compares equal to a stored "".
    if (key == "syringe") {
        const QString device = c.device->currentData().toString();
        return device.endsWith(" syringe") ? device.chopped(8) : QString();
    }
    // Only "Other" lets the owner pick a strength. Any other chosen insulin counts as U-40, and no
    // choice at all (index -1) gives an empty string.
    if (key == "insulin_strength")
        return c.insulin_type->currentData() == "Other" ? c.strength->currentText()
            : c.insulin_type->currentIndex() >= 0 ? QStringLiteral("U-40") : QString();
    // The index check matters because the data of an unselected combo box converts to 0, which
    // would then read as a step of "0" instead of as nothing chosen.
    if (key == "pen_step")
        return c.device->currentData() == "Another pen" && c.pen_step->currentIndex() >= 0
            ? num::general(c.pen_step->currentData().toDouble()) : QString();
    if (key == "vet_oh_name") return c.vet_oh_name->text();
    if (key == "meter") return c.meter->text();
    if (key == "vet_oh_phone") return c.vet_oh_phone->text();
    if (key == "owner_name") return c.owner_name->text();
    if (key == "owner_phone") return c.owner_phone->text();
    if (key == "vet_address") return c.vet_address->text();
    if (key == "out_of_hours_address") return c.out_of_hours_address->text();
    if (key == "insulin_kept") return c.insulin_kept->text();
    if (key == "sharps_disposal") return c.sharps_disposal->text();
    if (key == "meter") return c.meter->text();
    if (key == "frequency") return c.frequency->currentText();
    if (key == "time_am") return c.time_am->text();
    if (key == "time_pm") return c.time_pm->text();
    if (key == "vet_name") return c.vet_name->text();
    if (key == "vet_practice") return c.vet_practice->text();
    if (key == "vet_phone") return c.vet_phone->text();
    // A key without a branch comes back as, say, "?meter". An empty result could match an empty
    // stored value and hide the omission.
    return QStringLiteral("?") + key;
}

// Fills the form with values that differ from the initial ones, as an owner
// part-way through editing.
void fill_in(ProfilePage& page)
{
    // Frequency and pen step are left alone here. Tests that reload afterwards depend on these
    // exact values: a stored value that is refused must leave, for example, dose 3.5 or morning
    // time 06:00 on the form.
    const testing::ProfileControls c(&page);
    c.name->setText(QStringLiteral("Old name"));
    c.breed->setText(QStringLiteral("Old breed"));
    c.sex->setCurrentText(QStringLiteral("Male"));
    c.neutered->setCurrentText(QStringLiteral("No"));
    c.dob->setDate(QDate(2010, 1, 2));
    c.weight_now->setValue(12.3);
    c.weight_ideal->setValue(11.0);
    // Combo entries are looked up by their data rather than their position. If the data were
    // renamed, findData() would return -1 and this would clear the choice instead of setting it.
    // "Other", U-100 and the U-100 syringe agree with each other, so the filled form can be saved.
    c.insulin_type->setCurrentIndex(c.insulin_type->findData(QStringLiteral("Other")));
    c.strength->setCurrentText(QStringLiteral("U-100"));
    c.dose->setValue(3.5);
    c.device->setCurrentIndex(c.device->findData(QStringLiteral("U-100 syringe")));
    c.time_am->setText(QStringLiteral("06:00"));
    c.time_pm->setText(QStringLiteral("18:00"));
    c.vet_name->setText(QStringLiteral("Old vet"));
    c.vet_practice->setText(QStringLiteral("Old practice"));
    c.vet_phone->setText(QStringLiteral("000"));
    c.vet_oh_name->setText(QStringLiteral("Old night vet"));
    c.vet_oh_phone->setText(QStringLiteral("111"));
    c.owner_name->setText(QStringLiteral("Old owner"));
    c.owner_phone->setText(QStringLiteral("07700 900000"));
    c.vet_address->setText(QStringLiteral("1 Old Street"));
    c.out_of_hours_address->setText(QStringLiteral("2 Night Road"));
    c.insulin_kept->setText(QStringLiteral("Fridge door"));
    c.sharps_disposal->setText(QStringLiteral("Yellow bin"));
    c.meter->setText(QStringLiteral("Old meter"));
}

// Writes a profile straight to storage without going through the form, so tests can store values
// the form would refuse. Only the given keys are set, in the given order; a key left out is
// absent, which loading treats differently from some stored values.
void save_items(const Items& items)
{
    storage::Profile p;
    for (const auto& [key, value] : items)
        p.set(key, value);
    storage::save_profile(p);
}

// The page may hold several form layouts, and labelForField() answers only for fields in its own,
// so each is tried in turn. Returns null when none of them labels the field, which one test uses
// as a plain yes or no.
QLabel* label_of(const ProfilePage& page, QWidget* field)
{
    for (auto* f : page.findChildren<QFormLayout*>())
        if (auto* label = qobject_cast<QLabel*>(f->labelForField(field)))
            return label;
    return nullptr;
}

} // namespace

// Drives the profile page through its controls and checks what reaches storage, then what a page
// built or reloaded from that storage shows. Qt Test runs the private slots in order and calls
// init() and cleanup() around every test and every data row, so each one starts with a new AppDir;
// the slots ending in _data only supply rows. Expected message counts and missing files depend on
// that separation, while testing::model() is passed to every page and window.
class TestProfilePage : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::AppDir> dir_;

private slots:
    void insulin_choice_says_which_vial_data();
    void insulin_choice_says_which_vial();
    void initTestCase() { testing::setup_app(); }
    // cleanup() has already released the previous directory by now. Without that, the assignment
    // would construct the new AppDir before destroying the old one, and the two would overlap.
    void init() { dir_ = std::make_unique<testing::AppDir>(); }
    void cleanup() { dir_.reset(); }

    void untouched_form_saves_the_initial_values();
    void once_daily_shows_one_time_row_and_saves_both();
    void everything_typed_comes_back();
    void load_takes_only_usable_values_data();
    void load_takes_only_usable_values();
    void nothing_saved_changes_nothing();
    void keys_the_form_does_not_show_are_kept_in_place();
    void dose_changes_are_kept_in_the_dose_history();
    void unreadable_number_is_kept_until_changed_data();
    void unreadable_number_is_kept_until_changed();
    void failed_save_says_sorry_and_not_saved();
    void mismatched_syringe_is_not_saved();
    void stored_mismatch_shows_a_caution_until_mended();
    void chip_follows_saved_times_on_next_navigation();
    void profile_tab_shows_a_change_on_disk();
    void insulin_card_states_fit_a_small_window_data();
    void insulin_card_states_fit_a_small_window();
};

// The two Caninsulin vials are told apart by their caps, in words beside
// the choice and in each entry's tooltip.
void TestProfilePage::insulin_choice_says_which_vial_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("says");
    // The index is the position in the insulin list, so reordering that list means changing these
    // rows as well.
    QTest::newRow("blue-top") << 0 << "The blue-top vial is today's UK Caninsulin, kept with the preservative metacresol.";
    QTest::newRow("purple-top") << 1 << "The purple-top vial is the earlier Caninsulin, kept with methyl parahydroxybenzoate.";
    QTest::newRow("another insulin") << 3 << "The insulin's name is on its box";
}

void TestProfilePage::insulin_choice_says_which_vial()
{
    QFETCH(int, index);
    QFETCH(QString, says);
    ProfilePage page(testing::model());
    const testing::ProfileControls c(&page);
    c.insulin_type->setCurrentIndex(index);
    // Only the opening of the hint is fixed here; the rest of its wording can change without
    // touching the rows. The full text is printed on a mismatch.
    QVERIFY2(c.insulin_hint->text().startsWith(says), qPrintable(c.insulin_hint->text()));
    // The page is not shown at this point, so isVisible() would be false for every child.
    // isHidden() asks only whether the label itself has been hidden.
    QVERIFY(!c.insulin_hint->isHidden());
    QCOMPARE(c.insulin_type->itemData(index, Qt::ToolTipRole).toString(), c.insulin_hint->text());
    page.resize(824, 1500);
    testing::save_png(&page, QStringLiteral("profile_insulin_%1").arg(index));
}

void TestProfilePage::untouched_form_saves_the_initial_values()
{
    ProfilePage page(testing::model());
    const testing::ProfileControls c(&page);
    // Sex and neutered start unchosen, and the profile saves without them.
    for (QComboBox* box : {c.sex, c.neutered}) {
        // Index -1 means no choice, so the placeholder stands in for one and an empty value is
        // stored instead of the first entry in the list.
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(box->placeholderText(), QStringLiteral("Choose one"));
    }
    QTest::mouseClick(c.save_button, Qt::LeftButton);

    // A count of exactly one also rules out a second message, such as a warning shown alongside
    // the confirmation.
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown().first().kind, QStringLiteral("info"));
    QCOMPARE(ui::shown().first().title, QStringLiteral("Saved"));
    QCOMPARE(ui::shown().first().text, QStringLiteral("Your dog's details have been saved."));

    const storage::Profile saved = storage::load_profile();
    QCOMPARE(saved.keys(), KEYS);
    // Unfilled fields are still written, as empty values. The comparison covers keys, values and
    // order together. The syringe entry follows from the device: "U-40 syringe" is stored as
    // "U-40".
    const Items expected = {
        {"name", ""},
        {"breed", ""},
        {"sex", ""},  // unchosen, as they started
        {"neutered", ""},
        {"dob", ""},  // not an invented date
        {"weight_now", "0.0"},
        {"weight_ideal", "0.0"},
        {"insulin_type", "Caninsulin (blue-top)"},
        {"dose", "0"},
        {"syringe", "U-40"},
        {"frequency", "Twice daily"},
        {"time_am", "07:30"},
        {"time_pm", "19:30"},
        {"vet_name", ""},
        {"vet_practice", ""},
        {"vet_phone", ""},
        {"insulin_strength", "U-40"},
        {"device", "U-40 syringe"},
        {"pen_step", ""},
        {"vet_oh_name", ""},
        {"vet_oh_phone", ""},
        {"owner_name", ""},
        {"owner_phone", ""},
        {"vet_address", ""},
        {"out_of_hours_address", ""},
        {"insulin_kept", ""},
        {"sharps_disposal", ""},
        {"meter", ""},
    };
    QCOMPARE(saved.items(), expected);
    // Shown unchosen again; a choice not saved goes back to unchosen.
    ProfilePage again(testing::model());
    const testing::ProfileControls c_again(&again);
    QCOMPARE(c_again.sex->currentIndex(), -1);
    // Changes a field whose stored value is empty, to check that discarding can return a combo box
    // to no selection, not just to another entry.
    c_again.sex->setCurrentText(QStringLiteral("Male"));
    QVERIFY(again.has_unsaved_changes());
    again.discard_changes();
    QCOMPARE(c_again.sex->currentIndex(), -1);
    QVERIFY(!again.has_unsaved_changes());
}

void TestProfilePage::once_daily_shows_one_time_row_and_saves_both()
{
    ProfilePage page(testing::model());
    const testing::ProfileControls c(&page);
    // Child widgets report isVisible() as true only once their window is shown, so the visibility
    // checks below need this.
    page.show();
    // The same label is kept and checked again after the frequency changes: its text is replaced
    // on the existing widget when the evening row goes away.
    QLabel* morning = label_of(page, c.time_am);
    QVERIFY(morning);
    QCOMPARE(morning->text(), QStringLiteral("Morning feed / injection"));
    QVERIFY(c.time_pm->isVisible());

    c.frequency->setCurrentText(QStringLiteral("Once daily"));
    QCOMPARE(morning->text(), QStringLiteral("Feed / injection time"));
    QVERIFY(!c.time_pm->isVisible());
    QVERIFY(!label_of(page, c.time_pm)->isVisible());

    c.time_am->clear();  // an empty box is saved as midnight
    QTest::mouseClick(c.save_button, Qt::LeftButton);
    const storage::Profile saved = storage::load_profile();
    QCOMPARE(saved.value("frequency"), QStringLiteral("Once daily"));
    QCOMPARE(saved.value("time_am"), QStringLiteral("00:00"));
    // The hidden evening time is still saved. That is why switching back to twice daily further
    // down shows 19:30 again and not an empty box.
    QCOMPARE(saved.value("time_pm"), QStringLiteral("19:30"));

    // A saved once-a-day profile loads with one row; back to twice shows both.
    ProfilePage again(testing::model());
    const testing::ProfileControls c_again(&again);
    again.show();
    QCOMPARE(label_of(again, c_again.time_am)->text(), QStringLiteral("Feed / injection time"));
    QVERIFY(!c_again.time_pm->isVisible());
    c_again.frequency->setCurrentText(QStringLiteral("Twice daily"));
    QVERIFY(c_again.time_pm->isVisible());
    QCOMPARE(c_again.time_pm->text(), QStringLiteral("19:30"));
    QCOMPARE(label_of(again, c_again.time_am)->text(), QStringLiteral("Morning feed / injection"));
}

void TestProfilePage::everything_typed_comes_back()
{
    ProfilePage page(testing::model());
    const testing::ProfileControls c(&page);
    fill_in(page);
    // The outer spaces are trimmed on save, while the markup, ampersand, quotes and comma have to
    // survive unchanged in both the file and the reloaded form.
    c.name->setText(QStringLiteral("  <b>Fen</b> & \"Co\", jr  "));
    c.vet_phone->setText(QStringLiteral(" 01234 567890 "));
    c.time_pm->setText(QStringLiteral("7pm"));
    // Two decimals go into a value kept to one. No literal is expected for it: the loop at the end
    // only requires the saved text and the reloaded box to agree, whichever way the figure rounds.
    c.weight_now->setValue(21.65);
    // Combines a comma, quotes and a tab, characters that a delimited text file has to protect.
    // The tab sits inside the text, so trimming must leave it alone.
    c.out_of_hours_address->setText(QStringLiteral(" Unit 3, \"Night\" Vets,\tLeeds "));
    QTest::mouseClick(c.save_button, Qt::LeftButton);

    const storage::Profile saved = storage::load_profile();
    QCOMPARE(saved.keys(), KEYS);
    QCOMPARE(saved.value("out_of_hours_address"), QStringLiteral("Unit 3, \"Night\" Vets,\tLeeds"));
    QCOMPARE(saved.value("name"), QStringLiteral("<b>Fen</b> & \"Co\", jr"));
    QCOMPARE(saved.value("vet_phone"), QStringLiteral("01234 567890"));
    QCOMPARE(saved.value("time_pm"), QStringLiteral("07:00"));
    QCOMPARE(saved.value("dob"), QStringLiteral("2010-01-02"));
    QCOMPARE(saved.value("dose"), QStringLiteral("3.5"));

    ProfilePage again(testing::model());
    // A second page is built from storage alone, so nothing here can pass on state left in the
    // first one.
    for (const QString& key : KEYS)
        QCOMPARE(shown(again, key), saved.value(key));
    again.resize(900, 2000);
    again.show();
    testing::save_png(&again, QStringLiteral("profile_page_filled"));
}

void TestProfilePage::load_takes_only_usable_values_data()
{
    // Each row stores a partial profile, then names one key and what the form should show for it.
    // The expected text is either the stored value as loaded, possibly limited (150 becomes
    // 120.0), or the fill_in() value when the stored one is refused.
    QTest::addColumn<Items>("stored");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // fill_in() shows these before each reload.
    QTest::newRow("weight over the top") << Items{{"weight_now", "150"}} << "weight_now" << "120.0";
    QTest::newRow("weight with two decimals") << Items{{"weight_ideal", "21.64"}} << "weight_ideal" << "21.6";
    // An unreadable or empty dose leaves 3.5 on the form; it must not turn into 0. Surrounding
    // spaces are accepted, so " 4.5 " loads as 4.5.
    QTest::newRow("dose not a number") << Items{{"dose", "abc"}} << "dose" << "3.5";
    QTest::newRow("dose empty") << Items{{"dose", ""}} << "dose" << "3.5";
    QTest::newRow("dose read") << Items{{"dose", " 4.5 "}} << "dose" << "4.5";
    // Choices match exactly, including case, so "female" is not taken for "Female" and the earlier
    // "Male" stays.
    QTest::newRow("sex in lower case") << Items{{"sex", "female"}} << "sex" << "Male";
    QTest::newRow("sex not a choice") << Items{{"sex", "Bitch"}} << "sex" << "Male";
    QTest::newRow("sex a choice") << Items{{"sex", "Female"}} << "sex" << "Female";
    QTest::newRow("insulin a choice") << Items{{"insulin_type", "ProZinc"}} << "insulin_type" << "ProZinc";
    // An unknown insulin falls back to "Other" instead of leaving the previous choice, unlike the
    // sex rows above.
    QTest::newRow("insulin not a choice") << Items{{"insulin_type", "Lente"}} << "insulin_type" << "Other";
    // An older profile's "VetPen" is the pen: the insulin in it and its size are asked for.
    QTest::newRow("VetPen as the insulin asks for the insulin")
        << Items{{"insulin_type", "VetPen"}, {"syringe", "U-40 (recommended)"}} << "insulin_type" << "";
    QTest::newRow("VetPen as the insulin asks for the pen")
        << Items{{"insulin_type", "VetPen"}, {"syringe", "U-40 (recommended)"}} << "device" << "";
    // "syringe" is read into the device box, which is why these rows look at "device". Both "U-40"
    // and "U-40 (recommended)" select "U-40 syringe".
    QTest::newRow("syringe recommended reads as U-40")
        << Items{{"syringe", "U-40 (recommended)"}} << "device" << "U-40 syringe";
    QTest::newRow("syringe U-40") << Items{{"syringe", "U-40"}} << "device" << "U-40 syringe";
    // There is no U-50 entry, so the U-100 syringe from fill_in() remains.
    QTest::newRow("syringe not a choice") << Items{{"syringe", "U-50"}} << "device" << "U-100 syringe";
    // When both keys are stored, the device wins; the syringe serves only profiles that have no
    // device.
    QTest::newRow("device over syringe")
        << Items{{"syringe", "U-40"}, {"device", "VetPen 16"}} << "device" << "VetPen 16";
    QTest::newRow("other's strength") << Items{{"insulin_type", "Other"}, {"insulin_strength", "U-40"}}
                                      << "insulin_strength" << "U-40";
    // fill_in() had picked U-100. Loading "Other" without a strength has to clear it, or a
    // strength the profile never stated would be shown as the dog's own.
    QTest::newRow("other's strength not stored") << Items{{"insulin_type", "Other"}}
                                                 << "insulin_strength" << "";
    QTest::newRow("another pen's step")
        << Items{{"device", "Another pen"}, {"pen_step", "1"}} << "pen_step" << "1";
    QTest::newRow("out-of-hours phone") << Items{{"vet_oh_phone", "0800 1"}} << "vet_oh_phone" << "0800 1";
    QTest::newRow("owner's phone") << Items{{"owner_phone", "07700 900123"}} << "owner_phone" << "07700 900123";
    QTest::newRow("where the insulin is kept")
        << Items{{"insulin_kept", "Fridge, in the butter tray"}} << "insulin_kept" << "Fridge, in the butter tray";
    // A profile from before these fields shows them blank, not as left by the last edit.
    QTest::newRow("older profile empties the owner's phone")
        << Items{{"name", "Fen"}, {"vet_oh_phone", "0800 1"}} << "owner_phone" << "";
    QTest::newRow("older profile empties the meter")
        << Items{{"name", "Fen"}, {"vet_oh_phone", "0800 1"}} << "meter" << "";
    QTest::newRow("older profile empties the out-of-hours address")
        << Items{{"name", "Fen"}} << "out_of_hours_address" << "";
    QTest::newRow("dob ISO") << Items{{"dob", "2016-04-09"}} << "dob" << "2016-04-09";
    // Dates are read only as year-month-day and must exist: 30 February has the right form but is
    // refused too. In both cases 2010-01-02 from fill_in() stays.
    QTest::newRow("dob not ISO") << Items{{"dob", "09/04/2016"}} << "dob" << "2010-01-02";
    QTest::newRow("dob impossible") << Items{{"dob", "2016-02-30"}} << "dob" << "2010-01-02";
    QTest::newRow("time read") << Items{{"time_am", "08:15"}} << "time_am" << "08:15";
    // Stored times need two digits for the hour, no seconds and an hour below 24. Anything else
    // leaves 06:00 or 18:00 from fill_in() in place.
    QTest::newRow("time without leading zero") << Items{{"time_am", "7:30"}} << "time_am" << "06:00";
    QTest::newRow("time out of range") << Items{{"time_pm", "24:00"}} << "time_pm" << "18:00";
    QTest::newRow("time with seconds") << Items{{"time_pm", "19:30:00"}} << "time_pm" << "18:00";
    // Trimming belongs to saving; loading shows the spaces exactly as they are stored.
    QTest::newRow("name shown as stored") << Items{{"name", "  Fen  "}} << "name" << "  Fen  ";
    // A profile that lacks a text key empties that field, whereas a missing choice leaves the box
    // as it was, as the "neutered" row below checks.
    QTest::newRow("weight alone empties the name")
        << Items{{"weight_now", "18.4"}} << "name" << "";
    QTest::newRow("weight alone empties the vet's phone")
        << Items{{"weight_now", "18.4"}} << "vet_phone" << "";
    QTest::newRow("weight alone leaves the choices") << Items{{"weight_now", "18.4"}} << "neutered" << "No";
    QTest::newRow("weight alone is loaded") << Items{{"weight_now", "18.4"}} << "weight_now" << "18.4";
}

void TestProfilePage::load_takes_only_usable_values()
{
    QFETCH(Items, stored);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    ProfilePage page(testing::model());
    // The order matters: the page is built and filled while nothing is stored, then the profile is
    // written and reloaded. Saving first would let the constructor load the values, and fill_in()
    // would then overwrite them.
    fill_in(page);
    save_items(stored);
    page.reload();
    QCOMPARE(shown(page, key), expected);
}

void TestProfilePage::nothing_saved_changes_nothing()
{
    ProfilePage page(testing::model());
    const testing::ProfileControls c(&page);
    fill_in(page);
    // No profile has been saved, so there is nothing to load and even the text fields keep their
    // contents. This differs from a stored profile with missing keys, which empties them.
    page.reload();
    QCOMPARE(c.name->text(), QStringLiteral("Old name"));
    QCOMPARE(c.time_am->text(), QStringLiteral("06:00"));
    QCOMPARE(c.sex->currentText(), QStringLiteral("Male"));
}

// A save that changes the dose or a time adds to the dose history (the dose
// before the first change kept undated); a save of anything else adds nothing.
void TestProfilePage::dose_changes_are_kept_in_the_dose_history()
{
    // The dose history stamps its rows with the current date and time, so the clock is fixed to
    // make the expected bytes exact.
    present::pin(QDateTime(QDate(2026, 12, 21), QTime(9, 0)));
    save_items({{"name", "Fen"}, {"dose", "4"}, {"frequency", "Twice daily"}, {"time_am", "07:30"},
                {"time_pm", "19:30"}});
    ProfilePage page(testing::model());
    const testing::ProfileControls c(&page);
    c.breed->setText(QStringLiteral("Collie"));
    QVERIFY(page.save());
    // The breed has just been saved, so this shows that the file is not even created until a dose
    // or a time changes.
    QVERIFY(!dir_->exists(storage::DOSE_HISTORY_FILE));

    c.dose->setValue(4.5);
    QVERIFY(page.save());
    c.time_am->setText(QStringLiteral("08:00"));
    QVERIFY(page.save());
    // This comes before the comparison because a failing QCOMPARE returns from the function at
    // once and would skip any line after it.
    present::pin(QDateTime());
    // Two changes give three rows: the original 4 units with date and time both empty, then 4.5
    // units at the old times, then 4.5 units with the morning moved to 08:00. The text is compared
    // byte for byte, including the CRLF line ends.
    QCOMPARE(dir_->read(storage::DOSE_HISTORY_FILE),
             QByteArray("date,dose,frequency,time_am,time_pm,time\r\n"
                        ",4,Twice daily,07:30,19:30,\r\n"
                        "2026-12-21,4.5,Twice daily,07:30,19:30,09:00\r\n"
                        "2026-12-21,4.5,Twice daily,08:00,19:30,09:00\r\n"));
    QCOMPARE(storage::load_profile().value("time_am"), QStringLiteral("08:00"));
}

// A key added by hand or by a newer version is written back as it was, where
// it was, whatever else the owner changes.
void TestProfilePage::keys_the_form_does_not_show_are_kept_in_place()
{
    // The two keys the form doesn't know sit among ones it does, and one has a comma in the key
    // and quotes in the value, so both position and escaping are put to the test.
    save_items({{"name", "Fen"}, {"microchip", "985 112 003"}, {"dose", "4"}, {"insurer, policy", "A \"1\""}});
    ProfilePage page(testing::model());
    const testing::ProfileControls c(&page);
    // Loading unfamiliar keys, or lacking most of the form's own, must not by itself count as an
    // edit.
    QVERIFY(!page.has_unsaved_changes());
    c.name->setText(QStringLiteral("Fennick"));
    QVERIFY(page.save());

    const storage::Profile saved = storage::load_profile();
    // Stored keys keep their places, and the form's remaining keys follow after them. That is why
    // only the first four are compared in order here, and the rest are merely looked up.
    QCOMPARE(saved.keys().mid(0, 4), (QStringList{"name", "microchip", "dose", "insurer, policy"}));
    QCOMPARE(saved.value("name"), QStringLiteral("Fennick"));
    QCOMPARE(saved.value("microchip"), QStringLiteral("985 112 003"));
    QCOMPARE(saved.value("insurer, policy"), QStringLiteral("A \"1\""));
    for (const QString& key : KEYS)
        QVERIFY2(saved.contains(key), qPrintable(key));
    // KEYS has 28 entries, and the two extra ones make 30. A duplicated key would push the size
    // past that.
    QCOMPARE(saved.size(), KEYS.size() + 2);

    // A second save, after the first, keeps them too.
    c.breed->setText(QStringLiteral("Collie"));
    QVERIFY(page.save());
    // The expected list is the first save with one value replaced, so anything else that moved,
    // vanished or changed in the second save shows up here.
    QCOMPARE(storage::load_profile().items(), [&] {
        storage::Profile p = saved;
        p.set("breed", "Collie");
        return p.items();
    }());
}

void TestProfilePage::unreadable_number_is_kept_until_changed_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("what");
    QTest::newRow("dose with its unit") << "dose" << "4.5 units" << "the dose";
    // A decimal comma is not read as 4.5, nor cut short to 4; the value is kept whole, like the
    // other unreadable ones.
    QTest::newRow("dose with a comma") << "dose" << "4,5" << "the dose";
    QTest::newRow("current weight in words") << "weight_now" << "about 20 kg" << "the current weight";
    QTest::newRow("ideal weight not known") << "weight_ideal" << "n/a" << "the ideal weight";
}

// A stored number that doesn't read as one is never saved back as 0: it stays
// as stored, and the owner is told, until that field is changed.
void TestProfilePage::unreadable_number_is_kept_until_changed()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, what);
    save_items({{"name", "Fen"}, {key, stored}, {"vet_name", "Dr A"}});
    ProfilePage page(testing::model());
    const testing::ProfileControls c(&page);
    page.show();
    QLabel* hint = key == "dose" ? c.dose_hint : key == "weight_now" ? c.weight_now_hint : c.weight_ideal_hint;
    // The dose box has a different type from the weight boxes, so it is cast to EasySpin to give
    // the branches a common type for the conditional.
    EasySpin* box = key == "dose" ? static_cast<EasySpin*>(c.dose)
        : key == "weight_now"     ? c.weight_now
                                  : c.weight_ideal;
    QVERIFY(hint->isVisible());
    // Both values go into a single arg() call, so a percent sign inside the stored text could not
    // be taken for the second placeholder.
    QCOMPARE(hint->text(), QStringLiteral("The saved value \u2018%1\u2019 couldn't be read; enter %2 again. "
                                          "Until you do, it is kept as it is.").arg(stored, what));
    // The box cannot show the stored text, yet that difference must not be reported as an edit by
    // the owner.
    QVERIFY(!page.has_unsaved_changes());

    // Saving another change leaves the value exactly as stored.
    c.vet_name->setText(QStringLiteral("Dr B"));
    QVERIFY(page.save());
    QCOMPARE(storage::load_profile().value(key), stored);
    QCOMPARE(storage::load_profile().value("vet_name"), QStringLiteral("Dr B"));
    QVERIFY(hint->isVisible());
    // A new page has to read the raw text from storage and hand it back on save, so keeping it
    // doesn't depend on the first page's memory.
    ProfilePage again(testing::model());
    QVERIFY(again.save());
    QCOMPARE(storage::load_profile().value(key), stored);

    // Once the owner enters the value, it is saved as a number and the hint goes.
    box->setValue(5.5);
    QVERIFY(page.has_unsaved_changes());
    QVERIFY(page.save());
    // The value is parsed before comparing, so the row doesn't depend on how each field formats
    // its decimals. Text that fails to parse gives an empty optional, which doesn't equal 5.5.
    QCOMPARE(num::parse(storage::load_profile().value(key)), std::optional<double>(5.5));
    QVERIFY(!hint->isVisible());
    QVERIFY(!page.has_unsaved_changes());
}

void TestProfilePage::failed_save_says_sorry_and_not_saved()
{
    // The page is built first, so it loads from a directory with no profile in it; the obstacle is
    // put in place only for the save.
    ProfilePage page(testing::model());
    const testing::ProfileControls c(&page);
    // A folder where the profile file should be: the file cannot be replaced.
    QVERIFY(QDir().mkpath(storage::data_path(storage::PROFILE_FILE)));
    c.name->setText(QStringLiteral("Fen"));
    QTest::mouseClick(c.save_button, Qt::LeftButton);

    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown().first().kind, QStringLiteral("warn"));
    QVERIFY2(ui::shown().first().text.startsWith(QStringLiteral("Sorry, that couldn't be saved.\n\n")),
             qPrintable(ui::shown().first().text));
    QVERIFY(QFileInfo(storage::data_path(storage::PROFILE_FILE)).isDir());
    QCOMPARE(c.name->text(), QStringLiteral("Fen"));  // the typing is still there to try again
}

// A syringe of the wrong strength is refused in plain words, at once in the
// card and again on Save, and nothing is written.
void TestProfilePage::mismatched_syringe_is_not_saved()
{
    ProfilePage page(testing::model());
    const testing::ProfileControls c(&page);
    page.show();
    // The form starts on blue-top Caninsulin with a U-40 syringe, a matching pair, so entering a
    // dose alone raises no note.
    c.dose->setValue(5.0);
    QVERIFY(!c.setup_note->isVisible());
    c.device->setCurrentIndex(c.device->findData(QStringLiteral("U-100 syringe")));
    const QString why = QStringLiteral("Caninsulin is U-40: it must be drawn up with a U-40 syringe. "
                                       "A U-100 syringe would give the wrong dose.");
    QVERIFY(c.setup_note->isVisible());
    QCOMPARE(c.setup_note->text(), why);

    QTest::mouseClick(c.save_button, Qt::LeftButton);
    QCOMPARE(ui::shown().size(), 1);
    QCOMPARE(ui::shown().first().kind, QStringLiteral("warn"));
    QCOMPARE(ui::shown().first().text, why);
    // A refused save must leave no file at all, and the form must still count as edited.
    QVERIFY(!QFileInfo::exists(storage::data_path(storage::PROFILE_FILE)));
    QVERIFY(page.has_unsaved_changes());

    // "Other" has no strength until one is picked; then U-100 with U-100 saves.
    c.insulin_type->setCurrentIndex(c.insulin_type->findData(QStringLiteral("Other")));
    QVERIFY(c.strength->isVisible());
    QCOMPARE(c.strength->currentIndex(), -1);
    QVERIFY(c.setup_note->text().startsWith(QStringLiteral("Pick the strength your vet named")));
    c.strength->setCurrentText(QStringLiteral("U-100"));
    QVERIFY(!c.setup_note->isVisible());
    QTest::mouseClick(c.save_button, Qt::LeftButton);
    // The earlier refusal is still first in the list of messages, so the newest is read with
    // last().
    QCOMPARE(ui::shown().last().title, QStringLiteral("Saved"));
    const storage::Profile saved = storage::load_profile();
    QCOMPARE(saved.value("insulin_type"), QStringLiteral("Other"));
    QCOMPARE(saved.value("insulin_strength"), QStringLiteral("U-100"));
    QCOMPARE(saved.value("syringe"), QStringLiteral("U-100"));
    QCOMPARE(saved.value("dose"), QStringLiteral("5"));
}

void TestProfilePage::stored_mismatch_shows_a_caution_until_mended()
{
    // This pair goes in through storage because the form itself would refuse it. No device is
    // stored, so the U-100 syringe is taken from the "syringe" key.
    save_items({{"insulin_type", "Caninsulin (blue-top)"}, {"dose", "5.0"}, {"syringe", "U-100"}});
    ProfilePage page(testing::model());
    const testing::ProfileControls c(&page);
    page.show();
    QVERIFY(c.caution->isVisible());
    QVERIFY2(c.caution->text().contains(QStringLiteral("Caninsulin is U-40")),
             qPrintable(c.caution->text()));

    c.device->setCurrentIndex(c.device->findData(QStringLiteral("VetPen 8")));
    QTest::mouseClick(c.save_button, Qt::LeftButton);
    QCOMPARE(ui::shown().last().title, QStringLiteral("Saved"));
    QVERIFY(!c.caution->isVisible());
    QCOMPARE(storage::load_profile().value("device"), QStringLiteral("VetPen 8"));
    // A pen involves no syringe, so the mismatched "U-100" must not linger beside the new device.
    QCOMPARE(storage::load_profile().value("syringe"), QString());
}

void TestProfilePage::insulin_card_states_fit_a_small_window_data()
{
    QTest::addColumn<Items>("stored");
    QTest::addColumn<bool>("caution");
    QTest::newRow("matched")
        << Items{{"insulin_type", "Caninsulin (blue-top)"}, {"dose", "4"}, {"device", "U-40 syringe"}} << false;
    QTest::newRow("mismatched")
        << Items{{"insulin_type", "Caninsulin (blue-top)"}, {"dose", "4"}, {"syringe", "U-100"}} << true;
    // U-100 insulin in another pen is no mismatch, since the strength check concerns syringes. The
    // strength and the step are both given, so nothing is left to ask for.
    QTest::newRow("pen")
        << Items{{"insulin_type", "Other"}, {"insulin_strength", "U-100"}, {"dose", "4"},
                 {"device", "Another pen"}, {"pen_step", "1"}}
        << false;
    // "VetPen" names no insulin, so the card has questions open and shows the caution although the
    // syringe reads as U-40.
    QTest::newRow("older VetPen")
        << Items{{"insulin_type", "VetPen"}, {"dose", "4"}, {"syringe", "U-40 (recommended)"}} << true;
}

// In the window at 1024 x 640, the insulin card in each state: the note and
// the caution fold within the page, and every control of the card can be
// reached with Tab and is named for a screen reader. Saved as PNG to look at.
void TestProfilePage::insulin_card_states_fit_a_small_window()
{
    QFETCH(Items, stored);
    QFETCH(bool, caution);
    save_items(stored);
    MainWindow window(testing::model());
    const testing::WindowControls wc(window);
    window.resize(1024, 640);
    window.show();
    // Sizes are settled only once the window is really on screen, and the geometry checks below
    // depend on them.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    wc.nav->setCurrentRow(1);
    ProfilePage* page = wc.profile_page();
    const testing::ProfileControls c(page);
    page->reload();
    QCOMPARE(c.caution->isVisible(), caution);
    QCOMPARE(c.setup_note->isVisible(), caution);
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("scroll"));
    QVERIFY(scroll);
    // The note is scrolled into view when there is one, otherwise the device box. The cast gives
    // both branches the same pointer type.
    scroll->ensureWidgetVisible(c.setup_note->isVisible() ? static_cast<QWidget*>(c.setup_note)
                                                              : c.device, 10, 60);
    if (caution)
        QVERIFY(c.dose->text().startsWith(QStringLiteral("4 units")));
    // Lets pending layout and scroll events run, so the sizes measured next are the final ones.
    QCoreApplication::processEvents();
    for (QLabel* label : {c.caution, c.setup_note}) {
        if (!label->isVisible())
            continue;
        // Asks how tall the wrapped text needs to be at the label's present width. If that exceeds
        // the actual height by more than one pixel, lines are being cut off.
        QVERIFY2(label->heightForWidth(label->width()) <= label->height() + 1, qPrintable(label->text()));
        // The position is converted to the scrolled content's coordinates, so the next check finds
        // any label whose right edge lies beyond the visible width and would need sideways
        // scrolling.
        const QRect r(label->mapTo(scroll->widget(), QPoint(0, 0)), label->size());
        QVERIFY(r.right() <= scroll->viewport()->width() + 1);
    }
    // Strength and pen step are checked even in states where they are hidden, since focus policy
    // and naming don't depend on visibility.
    for (QWidget* box : QList<QWidget*>{c.insulin_type, c.strength, c.device, c.pen_step}) {
        QVERIFY(box->focusPolicy() & Qt::TabFocus);
        QVERIFY2(!box->accessibleName().isEmpty() || label_of(*page, box), qPrintable(box->objectName()));
    }
    // The row's name becomes part of the file name, with spaces turned into underscores: "older
    // VetPen" gives "profile_insulin_older_VetPen".
    testing::save_png(&window, QStringLiteral("profile_insulin_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
}

void TestProfilePage::chip_follows_saved_times_on_next_navigation()
{
    MainWindow window(testing::model());
    const testing::WindowControls wc(window);
    QCOMPARE(wc.chip->text(), QStringLiteral("Set dose times in My dog"));

    wc.nav->setCurrentRow(1);  // My dog
    QCOMPARE(wc.my_dog()->currentWidget(), static_cast<QWidget*>(wc.profile_page()));
    ProfilePage* page = wc.profile_page();
    const testing::ProfileControls c(page);
    c.frequency->setCurrentText(QStringLiteral("Once daily"));
    // Four digits without a colon are accepted in the box; the chip below shows them as 05:15.
    c.time_am->setText(QStringLiteral("0515"));
    QTest::mouseClick(c.save_button, Qt::LeftButton);
    QCOMPARE(ui::shown().last().title, QStringLiteral("Saved"));

    // The clock must be fixed before the section changes, because navigating is what refreshes the
    // chip. From 03:00 to 05:15 is 2h 15m.
    present::pin(QDateTime(QDate(2026, 12, 21), QTime(3, 0)));
    wc.nav->setCurrentRow(3);  // any other section
    present::pin(QDateTime());
    QCOMPARE(wc.chip->text(), QStringLiteral("Next dose 05:15  ·  in 2h 15m"));
}

void TestProfilePage::profile_tab_shows_a_change_on_disk()
{
    MainWindow window(testing::model());
    const testing::WindowControls wc(window);
    wc.nav->setCurrentRow(1);
    ProfilePage* page = wc.profile_page();
    const testing::ProfileControls c(page);
    // The spy is created before the first outside save, so the count of 2 further down covers both
    // saves.
    QSignalSpy changed(&testing::model(), &records::Model::profile_changed);

    // Saved by another program: the tab shows it without going anywhere.
    save_items({{"name", "Saved elsewhere"}, {"frequency", "Once daily"}});
    // The change on disk is noticed through the event loop, so this keeps retrying for a while
    // instead of checking once.
    QTRY_COMPARE(c.name->text(), QStringLiteral("Saved elsewhere"));
    QCOMPARE(c.frequency->currentText(), QStringLiteral("Once daily"));
    QCOMPARE(label_of(*page, c.time_am)->text(), QStringLiteral("Feed / injection time"));

    // While the owner is changing the form, what they typed stays.
    c.name->setText(QStringLiteral("Typed here"));
    save_items({{"name", "Saved again elsewhere"}, {"frequency", "Once daily"}});
    // Waiting for the second signal proves that the outside change was noticed. Without it, the
    // next check could pass simply because nothing had happened yet.
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(c.name->text(), QStringLiteral("Typed here"));
}

// Supplies main() and the application object. The class is declared in a .cpp file, so the moc
// output has to be included after it for the slots to be found.
QTEST_MAIN(TestProfilePage)
#include "test_profile_page.moc"
