// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ui.h"

#include "core/dates.h"
#include "widgets/caching_label.h"
#include "widgets/inputs.h"
#include "core/storage.h"

#include <algorithm>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFontDatabase>
#include <QScrollBar>
#include <QStyle>
#include <QDateEdit>
#include <QDesktopServices>
#include <QProcess>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QUrl>
#include <QDir>
#include <QFormLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QScrollArea>
#include <QStandardPaths>

namespace ui {

QLabel* label(const QString& text, const QString& role, bool wrap)
{
    auto* l = new CachingLabel(text);
    if (!role.isEmpty())
        l->setObjectName(role);
    l->setWordWrap(wrap);
    return l;
}

QString breakable(const QString& text)
{
    constexpr int LONG_RUN = 24;   // longer unbroken runs get break chances
    constexpr int EVERY = 12;
    QString out;
    out.reserve(text.size() + text.size() / EVERY);
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            run = 0;
        } else {
            // Count ahead once at the start of a run, to leave short words alone.
            if (run == 0) {
                qsizetype end = i;
                while (end < text.size() && !text.at(end).isSpace())
                    ++end;
                run = end - i > LONG_RUN ? 1 : -1;
            } else if (run > 0 && ++run > EVERY && !c.isLowSurrogate()) {
                out += QChar(0x200B);
                run = 1;
            }
        }
        out += c;
    }
    return out;
}

QFrame* card(const QString& heading, QVBoxLayout** layout, const QMargins& margins, int spacing)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("card"));
    auto* v = new QVBoxLayout(frame);
    v->setContentsMargins(margins);
    v->setSpacing(spacing);
    if (!heading.isEmpty())
        v->addWidget(label(heading, QStringLiteral("sectionTitle")));
    if (layout)
        *layout = v;
    return frame;
}

QVBoxLayout* scroll_page(QWidget* page, const QMargins& outer, int spacing)
{
    auto* outer_layout = new QVBoxLayout(page);
    outer_layout->setContentsMargins(outer);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setFrameShape(QFrame::NoFrame);
    // The area itself is no Tab stop: focus moves through what it holds and
    // it scrolls to keep the focused control in view.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    content->setMaximumWidth(900);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    scroll->setWidget(content);
    // The window's own background shows through (setWidget turns filling on).
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    outer_layout->addWidget(scroll);
    return column;
}

QLabel* caution_banner()
{
    QLabel* banner = label(QString(), QStringLiteral("caution"), true);
    banner->setTextFormat(Qt::PlainText);
    banner->setStyleSheet(QStringLiteral("QLabel#caution { background:#fdf0d8; color:#7a4a00; "
                                         "border:1px solid #e0b060; border-radius:8px; "
                                         "padding:10px 12px; font-size:15px; font-weight:600; }"));
    banner->setAccessibleName(QStringLiteral("Caution"));
    banner->hide();
    return banner;
}

void set_caution(QLabel* banner, const QString& text)
{
    banner->setText(text);
    banner->setAccessibleDescription(text);
    banner->setVisible(!text.isEmpty());
}

QFormLayout* form(int spacing)
{
    auto* f = new QFormLayout;
    f->setSpacing(spacing);
    f->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    return f;
}

QHBoxLayout* right_row(const QList<QWidget*>& widgets)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QWidget* w : widgets)
        row->addWidget(w);
    return row;
}

QDateEdit* date_box(const QDate& date)
{
    return new DateBox(date);
}

int open_height(int wanted, int available, int minimum)
{
    constexpr int TITLE_BAR = 48;
    return std::max(minimum, std::min(wanted, available - TITLE_BAR));
}

QWidget* tab_pages(QTabWidget* tabs)
{
    QWidget* stack = tabs->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    return stack ? stack : tabs;
}

void replace_tab(QTabWidget* tabs, int index, QWidget* page)
{
    const QSignalBlocker block(tabs);
    const bool shown = tabs->currentIndex() == index;
    QWidget* empty = tabs->widget(index);
    const QString title = tabs->tabText(index);
    tabs->removeTab(index);
    tabs->insertTab(index, page, title);
    if (shown)
        tabs->setCurrentIndex(index);
    delete empty;
}

void presses_on_return(QWidget* box, QPushButton* button)
{
    box->setProperty("quillaby_return_button", QVariant::fromValue(static_cast<QObject*>(button)));
}

QPushButton* button_on_return(const QWidget* box)
{
    return qobject_cast<QPushButton*>(box->property("quillaby_return_button").value<QObject*>());
}

QPushButton* button(const QString& text, const QString& role)
{
    auto* b = new QPushButton(text);
    if (!role.isEmpty())
        b->setObjectName(role);
    return b;
}

DataFolderRow data_folder_row(QVBoxLayout* column, const std::function<bool(const QString&)>& open)
{
    auto* where = label(QStringLiteral("Your data is kept in this folder:"), QStringLiteral("fieldHint"));
    DataFolderRow row;
    row.box = new QLineEdit(QDir::toNativeSeparators(storage::data_dir()));
    row.box->setReadOnly(true);
    row.box->setCursorPosition(0);
    row.box->setToolTip(row.box->text());
    row.box->setAccessibleName(QStringLiteral("Data folder"));
    where->setBuddy(row.box);
    row.button = button(QStringLiteral("Open data folder"), QStringLiteral("action"));
    row.button->setAccessibleName(QStringLiteral("Open the data folder"));
    QObject::connect(row.button, &QPushButton::clicked, row.button, [open] { open(storage::data_dir()); });
    column->addWidget(where);
    auto* line = new QHBoxLayout;
    line->addWidget(row.box, 1);
    line->addWidget(row.button);
    line->addStretch(0);
    column->addLayout(line);
    return row;
}

bool open_with_system(const QString& path)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The desktop's opener is started and returns true whatever then
    // happens, so a computer without a PDF viewer would be said to have
    // shown the file. The opener is run here instead and its answer waited
    // for: it hands the file on and ends at once, or ends with a failure
    // ("no method available") when nothing can open it. One still running
    // after a while is showing the file itself, and is left to do so.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) {
        // Owned by no one: a viewer it still runs when the program ends
        // stays open, where a QProcess deleted with the program would end it.
        auto* run = new QProcess;
        run->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run->setStandardOutputFile(QProcess::nullDevice());
        QObject::connect(run, &QProcess::finished, run, &QObject::deleteLater);
        QObject::connect(run, &QProcess::errorOccurred, run, &QObject::deleteLater);
        run->start(opener, {path});
        if (!run->waitForStarted(3000))
            return false;
        if (!run->waitForFinished(3000))
            return true;
        return run->exitStatus() == QProcess::NormalExit && run->exitCode() == 0;
    }
#endif
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// ---- Keyboard and screen reader ---------------------------------------------------

void name_from_labels(QWidget* root)
{
    static const char* const from_label = "_named_from_label";
    for (QLabel* label : root->findChildren<QLabel*>()) {
        QWidget* field = label->buddy();
        if (!field || (!field->accessibleName().isEmpty() && !field->property(from_label).toBool()))
            continue;
        QString text = label->text();
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        text.remove(QLatin1Char('&'));
        text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
        text = text.trimmed();
        if (text.endsWith(QLatin1Char(':')))
            text.chop(1);
        field->setAccessibleName(text);
        field->setProperty(from_label, true);
    }
}

void fit_popup(QComboBox* box)
{
    box->ensurePolished();
    // The list draws its entries in the box's own type.
    const QFontMetrics metrics(box->font());
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(box->itemText(i)));
    QAbstractItemView* view = box->view();
    view->setMinimumWidth(widest + POPUP_MARGINS + view->verticalScrollBar()->sizeHint().width());
    view->setTextElideMode(Qt::ElideNone);
}

namespace {

// No meta-object of its own: styled and cast as the QComboBox it is.
class FittedCombo final : public QComboBox {
public:
    void showPopup() override
    {
        fit_popup(this);
        QComboBox::showPopup();
    }
};

} // namespace

QComboBox* fitted_combo()
{
    return new FittedCombo;
}

// ---- Handles for tests ------------------------------------------------------------

void set_handle(QObject* control, const char* handle)
{
    control->setProperty(HANDLE_PROPERTY, QString::fromLatin1(handle));
}

void set_handles(const QList<QWidget*>& controls, const char* prefix)
{
    for (int i = 0; i < controls.size(); ++i)
        set_handle(controls[i], prefix, i);
}

void set_handle(QObject* object, const char* prefix, qsizetype index)
{
    object->setProperty(HANDLE_PROPERTY, QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(index));
}

void set_handles(std::initializer_list<std::pair<QObject*, const char*>> handles)
{
    for (const auto& [control, handle] : handles)
        set_handle(control, handle);
}

// ---- The clock -------------------------------------------------------------------

namespace {
// The value the program last put in a box, as text, kept on the box.
constexpr const char* SET_BY_PROGRAM = "quillaby_set_by_program";

QString box_text(const QWidget* box)
{
    if (const auto* date = qobject_cast<const QDateEdit*>(box))
        return date->date().toString(Qt::ISODate);
    if (const auto* time = qobject_cast<const EasyTime*>(box))
        return time->time().toString(QStringLiteral("HH:mm"));
    return QString();
}
} // namespace

bool owner_changed(const QWidget* box)
{
    const QVariant set = box->property(SET_BY_PROGRAM);
    return set.isValid() && set.toString() != box_text(box);
}

void follow_clock(QDateEdit* box, const QDate& value, bool always)
{
    if (!always && owner_changed(box))
        return;
    box->setDate(value);
    box->setProperty(SET_BY_PROGRAM, box_text(box));
}

void follow_clock(EasyTime* box, const QTime& value, bool always)
{
    if (!always && owner_changed(box))
        return;
    box->setTime(value);
    box->setProperty(SET_BY_PROGRAM, box_text(box));
}

} // namespace ui
