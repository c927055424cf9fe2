// SPDX-License-Identifier: GPL-3.0-or-later
// The message boxes and file dialogs every page asks through, with the test
// hook that answers them, and the handler guard that turns a data-store
// failure into one of those boxes.
#include "widgets/ui.h"

#include "core/file_names.h"
#include "core/numbers.h"
#include "core/storage.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>
#include <QSet>
#include <QStandardPaths>

#include <exception>

namespace ui {

// ---- Messages and file dialogs ----------------------------------------------------

namespace {
struct TestState {
    bool on = false;
    QList<Shown> shown;
    QList<Shown> file_dialogs;
    QStringList file_dialog_folders;
    QQueue<bool> answers;
    QQueue<Choice> choices;
    QQueue<QString> files;
    QSet<QString> reported_reads;
};
// The folder of the last file chosen in a dialog during this run.
QString& last_folder()
{
    static QString folder;
    return folder;
}
void remember_folder(const QString& path)
{
    if (!path.isEmpty())
        last_folder() = QFileInfo(path).absolutePath();
}
TestState& state()
{
    static TestState s;
    return s;
}
} // namespace

void set_test_mode(bool on)
{
    state() = TestState();
    state().on = on;
    last_folder().clear();
}
bool test_mode()
{
    return state().on;
}
QList<Shown>& shown()
{
    return state().shown;
}
QList<Shown>& file_dialogs()
{
    return state().file_dialogs;
}
QStringList& file_dialog_folders()
{
    return state().file_dialog_folders;
}
void queue_answer(bool yes)
{
    state().answers.enqueue(yes);
}
void queue_choice(Choice choice)
{
    state().choices.enqueue(choice);
}
void queue_file(const QString& path)
{
    state().files.enqueue(path);
}

namespace {
// Every message is plain text: a name or a file's contents shown in it is
// never taken for markup.
int run_box(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(default_button);
    return box.exec();
}
} // namespace

void info(QWidget* parent, const QString& title, const QString& text)
{
    if (test_mode()) {
        shown().append({QStringLiteral("info"), title, text});
        return;
    }
    run_box(QMessageBox::Information, parent, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void warn(QWidget* parent, const QString& title, const QString& text)
{
    if (test_mode()) {
        shown().append({QStringLiteral("warn"), title, text});
        return;
    }
    run_box(QMessageBox::Warning, parent, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool ask_yes_no(QWidget* parent, const QString& title, const QString& text)
{
    if (test_mode()) {
        shown().append({QStringLiteral("question"), title, text});
        return !state().answers.isEmpty() && state().answers.dequeue();
    }
    return run_box(QMessageBox::Question, parent, title, text,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

std::unique_ptr<QMessageBox> hold_back_box(QWidget* parent, const QString& title,
                                           const QString& text, const QString& go,
                                           const QString& stay)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, title, text,
                                             QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    QPushButton* go_button = box->addButton(go, QMessageBox::AcceptRole);
    QPushButton* stay_button = box->addButton(stay, QMessageBox::RejectRole);
    go_button->setAutoDefault(false);
    box->setDefaultButton(stay_button);
    box->setEscapeButton(stay_button);
    return box;
}

bool ask_hold_back(QWidget* parent, const QString& title, const QString& text, const QString& go,
                   const QString& stay)
{
    if (test_mode()) {
        shown().append({QStringLiteral("question"), title, text});
        return !state().answers.isEmpty() && state().answers.dequeue();
    }
    const std::unique_ptr<QMessageBox> box = hold_back_box(parent, title, text, go, stay);
    box->exec();
    return box->clickedButton() && box->buttonRole(box->clickedButton()) == QMessageBox::AcceptRole;
}

QString start_folder()
{
    if (!last_folder().isEmpty() && QFileInfo(last_folder()).isDir())
        return last_folder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

Choice ask_save_discard(QWidget* parent, const QString& title, const QString& text)
{
    if (test_mode()) {
        shown().append({QStringLiteral("question"), title, text});
        return state().choices.isEmpty() ? Choice::Cancel : state().choices.dequeue();
    }
    QMessageBox box(QMessageBox::Question, title, text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return Choice::Save;
    case QMessageBox::Discard:
        return Choice::Discard;
    default:
        return Choice::Cancel;
    }
}

Choice ask_two_ways(QWidget* parent, const QString& title, const QString& text, const QString& first,
                    const QString& second)
{
    if (test_mode()) {
        shown().append({QStringLiteral("question"), title, text});
        return state().choices.isEmpty() ? Choice::Cancel : state().choices.dequeue();
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* one = box.addButton(first, QMessageBox::AcceptRole);
    QPushButton* two = box.addButton(second, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == one)
        return Choice::Save;
    if (box.clickedButton() == two)
        return Choice::Discard;
    return Choice::Cancel;
}

QString save_file_name(QWidget* parent, const QString& caption, const QString& suggested,
                       const QString& filter)
{
    const QString folder = start_folder();
    QString path;
    if (test_mode()) {
        file_dialogs().append({QStringLiteral("save"), caption, suggested + QStringLiteral("\n\n") + filter});
        file_dialog_folders().append(folder);
        path = state().files.isEmpty() ? QString() : state().files.dequeue();
    } else {
        path = QFileDialog::getSaveFileName(parent, caption, QDir(folder).filePath(suggested), filter);
    }
    path = file_names::with_extension(path, file_names::filter_extension(filter));
    remember_folder(path);
    return path;
}

QString open_file_name(QWidget* parent, const QString& caption, const QString& dir,
                       const QString& filter)
{
    const QString folder = dir.isEmpty() ? start_folder() : dir;
    QString path;
    if (test_mode()) {
        file_dialogs().append({QStringLiteral("open"), caption, dir + QStringLiteral("\n\n") + filter});
        file_dialog_folders().append(folder);
        path = state().files.isEmpty() ? QString() : state().files.dequeue();
    } else {
        path = QFileDialog::getOpenFileName(parent, caption, folder, filter);
    }
    remember_folder(path);
    return path;
}

QString folder_name(QWidget* parent, const QString& caption)
{
    const QString folder = start_folder();
    QString path;
    if (test_mode()) {
        file_dialogs().append({QStringLiteral("folder"), caption, QString()});
        file_dialog_folders().append(folder);
        path = state().files.isEmpty() ? QString() : state().files.dequeue();
    } else {
        path = QFileDialog::getExistingDirectory(parent, caption, folder);
    }
    if (!path.isEmpty())
        last_folder() = QDir(path).absolutePath();
    return path;
}

// ---- Handler guard ----------------------------------------------------------------

QString sorry_text(Op op, const QString& description)
{
    const QString head = op == Op::Save ? QStringLiteral("Sorry, that couldn't be saved.")
                                        : QStringLiteral("Sorry, that couldn't be read.");
    return head + QStringLiteral("\n\n") + description;
}

namespace {

// A save refused for a few lines the program can't rewrite: the owner may
// have them moved to a dated copy beside the file, and the save then runs
// once more. Whatever fails after that is reported as any failed save.
bool offer_set_aside(QWidget* parent, const storage::LinesRefused& refusal,
                     const std::function<void()>& fn)
{
    const QString copy = QFileInfo(storage::_set_aside_name(refusal.path)).fileName();
    const QString lines = refusal.records.size() == 1
                              ? QStringLiteral("the line")
                              : QStringLiteral("the %1 lines").arg(num::whole(refusal.records.size()));
    if (!ask_yes_no(parent, QStringLiteral("Couldn't save"),
                    sorry_text(Op::Save, refusal.message())
                        + QStringLiteral("\n\nQuillaby can move %1 it can't read to “%2”, beside "
                                         "the file, and then save. Nothing is lost: you can open "
                                         "that copy in a spreadsheet later.\n\nSet %1 aside and "
                                         "save?")
                              .arg(lines, copy)))
        return false;
    return guarded(parent, Op::Save, [&] {
        storage::set_aside_lines(refusal);
        fn();
    });
}

} // namespace

bool guarded(QWidget* parent, Op op, const std::function<void()>& fn)
{
    QString description;
    try {
        fn();
        return true;
    } catch (const storage::LinesRefused& e) {
        if (op == Op::Save)
            return offer_set_aside(parent, e, fn);
        description = e.message();
    } catch (const storage::StorageError& e) {
        description = e.message();
    } catch (const std::exception& e) {
        description = QString::fromLocal8Bit(e.what());
    } catch (...) {
        description = QStringLiteral("An unexpected error occurred.");
    }
    if (op == Op::Read) {
        // A file that stays unreadable is reported once, not on every refresh.
        QSet<QString>& reported = state().reported_reads;
        if (reported.contains(description))
            return false;
        reported.insert(description);
    }
    warn(parent, op == Op::Save ? QStringLiteral("Couldn't save") : QStringLiteral("Couldn't read"),
         sorry_text(op, description));
    return false;
}

} // namespace ui
