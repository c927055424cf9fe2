// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small pieces every page uses: the card and scroll-page builders, the
// message-box and file-dialog wrapper (with its test hook), and the handler
// guard that turns a data-store failure into a calm warning box.

#include <QBoxLayout>
#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QMargins>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

class EasyTime;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QTabWidget;

namespace ui {

// ---- Widgets ----------------------------------------------------------------------
// A label with a role (object name); word-wrapped when asked.
QLabel* label(const QString& text, const QString& role = QString(), bool wrap = false);

// The owner's text with a zero-width break allowed every few characters of
// any very long unbroken run, so a wrapping label can fold it instead of
// growing wider than its window.
QString breakable(const QString& text);

// A card: a frame with role "card", the given inner margins and spacing, and,
// when heading is not empty, a "sectionTitle" label as its first row. The
// card's layout is handed back through `layout`.
QFrame* card(const QString& heading, QVBoxLayout** layout,
             const QMargins& margins = QMargins(20, 16, 20, 18), int spacing = 10);

// The page-level scroll area: `page` gets a layout with the outer margins,
// holding a scroll area (role "scroll", resizing its content, no horizontal
// scroll bar, content aligned top-left) whose content is a column without
// margins, `spacing` apart, at most 900 px wide. Returns that column.
QVBoxLayout* scroll_page(QWidget* page, const QMargins& outer = QMargins(18, 16, 18, 16),
                         int spacing = 14);

// The amber caution strip (role "caution"), word-wrapped and hidden while
// its text is empty; set_caution shows or hides it with its text.
QLabel* caution_banner();
void set_caution(QLabel* banner, const QString& text);

// A two-column form with right-aligned labels.
QFormLayout* form(int spacing = 10);

// A row with a stretch followed by the given widgets (the main action at the
// right end of its row).
QHBoxLayout* right_row(const QList<QWidget*>& widgets);

// A date box (DateBox) with a calendar pop-up showing "d MMM yyyy" with
// English month names, weeks starting on Monday.
QDateEdit* date_box(const QDate& date);

// The height a dialog opens at: all it wants, within the room the screen
// leaves (less its title bar), never below its minimum.
int open_height(int wanted, int available, int minimum);

// A push button with a role.
QPushButton* button(const QString& text, const QString& role = QString());
// Puts `page` in place of the placeholder at `index` of `tabs` (a tab built
// the first time it is chosen), under the same title and still chosen if it
// was; the placeholder is deleted and no change of tab is signalled.
void replace_tab(QTabWidget* tabs, int index, QWidget* page);
// Where a tab's page is best built: inside the tab widget's own stack, where
// adding it leaves it (moved there from elsewhere, every widget of it would
// be styled and laid out again).
QWidget* tab_pages(QTabWidget* tabs);
// Return in `box` presses `button`: for a card with more than one button
// (Add reading, Add walk), where the card's one main button can't be meant.
void presses_on_return(QWidget* box, QPushButton* button);
// The button Return in `box` presses by presses_on_return(), if any.
QPushButton* button_on_return(const QWidget* box);

// The data folder's line, added to `column`: "Your data is kept in this
// folder:" over a read-only box holding the folder (scrolling and copying
// however long its path) and an "Open data folder" button that hands the
// folder to `open`.
struct DataFolderRow {
    QLineEdit* box = nullptr;
    QPushButton* button = nullptr;
};
DataFolderRow data_folder_row(QVBoxLayout* column, const std::function<bool(const QString&)>& open);

// Opens a file or a folder with the system's usual program; false when none
// could be started.
bool open_with_system(const QString& path);

// ---- Keyboard and screen reader ---------------------------------------------------
// Gives every field under `root` that a label is the buddy of the label's
// text as its accessible name (without "&" and a closing colon), unless the
// field was given a name of its own. Run again after labels change text.
void name_from_labels(QWidget* root);

// Makes a drop-down's pop-up list as wide as its longest entry, so every
// entry shows whole; call after filling it.
void fit_popup(QComboBox* box);
// A drop-down whose pop-up list is fitted to its longest entry each time it
// opens, so a list filled again and again is measured only when looked at.
QComboBox* fitted_combo();
// Room an entry of a pop-up list takes beside its text (margins, check column).
inline constexpr int POPUP_MARGINS = 48;

// ---- Messages and file dialogs --------------------------------------------------
void info(QWidget* parent, const QString& title, const QString& text);
void warn(QWidget* parent, const QString& title, const QString& text);
// A Yes/No question; No is the default. True only for Yes.
bool ask_yes_no(QWidget* parent, const QString& title, const QString& text);
// A warning that holds the owner back: `stay` is the default button and
// Escape's, `go` the other. True only for `go`. The test hook records it as
// a "question" and answers it as ask_yes_no's.
bool ask_hold_back(QWidget* parent, const QString& title, const QString& text, const QString& go,
                   const QString& stay);
// The box ask_hold_back shows, for a test to look at.
std::unique_ptr<QMessageBox> hold_back_box(QWidget* parent, const QString& title,
                                           const QString& text, const QString& go,
                                           const QString& stay);
// Save / Discard / Cancel about unsaved edits; Save is the default, Escape cancels.
enum class Choice { Save, Discard, Cancel };
Choice ask_save_discard(QWidget* parent, const QString& title, const QString& text);
// A question with two ways on and Cancel: `first` and `second`; Cancel is
// the default and Escape's, so a Return pressed by habit changes nothing. The test hook answers it as ask_save_discard's,
// Save standing for `first` and Discard for `second`.
Choice ask_two_ways(QWidget* parent, const QString& title, const QString& text, const QString& first,
                    const QString& second);
// Empty text when cancelled. Both dialogs start in the folder last used in
// this run, or else the owner's Documents folder (home when there is none),
// never the program's own folder. A save proposes `suggested` there, and a
// chosen name without an ending of its own gets the filter's ending.
QString save_file_name(QWidget* parent, const QString& caption, const QString& suggested,
                       const QString& filter);
QString open_file_name(QWidget* parent, const QString& caption, const QString& dir,
                       const QString& filter);
// A folder the owner chooses, empty when cancelled; starts where the file
// dialogs start, and the next of them starts in it.
QString folder_name(QWidget* parent, const QString& caption);
// Where the next file dialog starts.
QString start_folder();

// Test hook. While on, nothing modal is shown: every message is recorded,
// questions take the next queued answer (No when none is queued; Cancel for
// Save / Discard / Cancel) and file
// dialogs the next queued file name (cancel when none is queued).
struct Shown {
    QString kind;   // "info", "warn" or "question"
    QString title;
    QString text;
};
// Turning it on or off also forgets every recorded message and queued answer.
void set_test_mode(bool on);
bool test_mode();
QList<Shown>& shown();
// Every file dialog asked for while the test mode is on: kind "save",
// "open" or "folder", the dialog's caption, and the proposed file name or
// folder followed by a blank line and the filter (none for a folder).
QList<Shown>& file_dialogs();
// The folder each of those dialogs started in, in the same order.
QStringList& file_dialog_folders();
void queue_answer(bool yes);
void queue_choice(Choice choice);
void queue_file(const QString& path);

// ---- Handles for tests ------------------------------------------------------------
// The name a test finds a control by. A control's object name is its style
// role ("cta", "timebox") and its accessible name is what a screen reader
// says, so neither can be given over to tests; the handle is a property of
// its own, which nothing but a test (and the bench) reads.
inline constexpr char HANDLE_PROPERTY[] = "quillaby_handle";
// Any object takes one, not only a control: a window's timers and
// shortcuts, the tray's actions.
void set_handle(QObject* control, const char* handle);
// A row of like controls: "answer_0", "answer_1", … in the order given.
void set_handles(const QList<QWidget*>& controls, const char* prefix);
// The one of such a row at `index`, for a row that isn't of widgets.
void set_handle(QObject* object, const char* prefix, qsizetype index);
void set_handles(std::initializer_list<std::pair<QObject*, const char*>> handles);

// ---- The clock -------------------------------------------------------------------
// Date and time boxes that show the present moment until the owner changes
// them. follow_clock sets the box to `value` unless the owner has changed
// it since the program last set it (or `always`, after the owner's value
// was saved); the box then counts as untouched again.
void follow_clock(QDateEdit* box, const QDate& value, bool always = false);
void follow_clock(EasyTime* box, const QTime& value, bool always = false);
// True when the owner has changed the box since the program last set it.
bool owner_changed(const QWidget* box);

// ---- Handler guard ----------------------------------------------------------------
enum class Op { Save, Read };

// Runs fn; a data-store failure (or any other exception) becomes the warning
// "Sorry, that couldn't be saved." (or "… read."), a blank line and the
// failure's own description. Read failures are shown once per description,
// so a file that stays unreadable does not raise a box on every refresh.
// Returns false when fn failed.
bool guarded(QWidget* parent, Op op, const std::function<void()>& fn);

// The text of such a warning.
QString sorry_text(Op op, const QString& description);

} // namespace ui
