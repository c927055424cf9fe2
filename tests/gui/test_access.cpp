// SPDX-License-Identifier: GPL-3.0-or-later
// The whole window by keyboard, by screen reader and in a small window: every
// page and tab of the real MainWindow is walked.
#include "app/dog_app.h"
#include "app/main_window.h"
#include "widgets/ui.h"
#include "widgets/inputs.h"
#include "core/storage.h"
#include "pages/diet_page.h"
#include "pages/emergency.h"
#include "pages/home_page.h"
#include "pages/monitoring_page.h"
#include "pages/profile_page.h"
#include "pages/weight_page.h"
#include "gui_testing.h"
#include "profile_controls.h"
#include "home_controls.h"
#include "monitoring_controls.h"
#include "window_controls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// One view of the window: a sidebar row and, for pages with tabs, the tab shown.
struct View {
    QString name;
    std::function<void()> show;
};

// Every page and every tab of every tab widget inside it.
QList<View> views(MainWindow& w)
{
    const testing::WindowControls wc(w);
    QListWidget* nav = wc.nav;
    QList<View> out;
    for (int row = 0; row < wc.nav->count(); ++row) {
        QWidget* page = wc.stack->widget(row);
        const QString section = wc.nav->item(row)->text();
        const QList<QTabWidget*> tab_widgets = page->findChildren<QTabWidget*>()
                                               << qobject_cast<QTabWidget*>(page);
        bool any = false;
        for (QTabWidget* tabs : tab_widgets) {
            if (!tabs)
                continue;
            for (int i = 0; i < tabs->count(); ++i) {
                any = true;
                out.append({section + " / " + tabs->tabText(i).replace("&&", "&"), [nav, row, tabs, i] {
                                nav->setCurrentRow(row);
                                tabs->setCurrentIndex(i);
                            }});
            }
        }
        if (!any)
            out.append({section, [nav, row] { nav->setCurrentRow(row); }});
        // Every article of the reading pages, and the quality-of-life check among them.
        for (QListWidget* list : page->findChildren<QListWidget*>("learnlist"))
            for (int i = 1; i < list->count(); ++i)
                out.append({section + " / " + list->item(i)->text().left(30), [nav, row, list, i] {
                                nav->setCurrentRow(row);
                                list->setCurrentRow(i);
                            }});
    }
    return out;
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

bool shown_in(QWidget* widget, QWidget* window)
{
    return widget->isVisibleTo(window) && widget->isEnabled();
}

// Widgets the owner can Tab to in what is shown now.
QList<QWidget*> focusable(QWidget* window)
{
    QList<QWidget*> out;
    for (QWidget* c : window->findChildren<QWidget*>()) {
        if (!shown_in(c, window) || !(c->focusPolicy() & Qt::TabFocus) || c->focusProxy())
            continue;
        out << c;
    }
    return out;
}

QString describe(QWidget* widget)
{
    QString text;
    if (auto* b = qobject_cast<QAbstractButton*>(widget))
        text = b->text();
    else if (auto* line = qobject_cast<QLineEdit*>(widget))
        text = line->placeholderText();
    else if (auto* l = qobject_cast<QLabel*>(widget))
        text = l->text().left(50);
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(widget->metaObject()->className()), text, widget->objectName());
}

// The name a screen reader says. An input whose only "name" is its own value
// (a drop-down naming itself after its current choice) has none.
QString spoken_name(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface)
        return QString();
    const QString name = iface->text(QAccessible::Name).trimmed();
    const bool input = qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget)
                       || qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QSlider*>(widget);
    if (input && !widget->accessibleName().isEmpty())
        return name;
    if (input && name == iface->text(QAccessible::Value).trimmed())
        return QString();
    return name;
}

// Kinds of widget that are controls an owner can see and use.
bool is_control(QWidget* widget)
{
    return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget)
           || qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)
           || qobject_cast<QSlider*>(widget) || qobject_cast<QTabBar*>(widget)
           || qobject_cast<QTextEdit*>(widget)
           || (qobject_cast<QLabel*>(widget)
               && (static_cast<QLabel*>(widget)->textInteractionFlags() & Qt::LinksAccessibleByKeyboard))
           || (qobject_cast<QAbstractItemView*>(widget) && !qobject_cast<QScrollArea*>(widget));
}

// Presses Tab from the Emergency button until focus comes back to it; the
// widgets in the order they took the focus.
QList<QWidget*> tab_walk(MainWindow& w)
{
    auto* emergency = w.findChild<QPushButton*>("emergency");
    emergency->setFocus(Qt::TabFocusReason);
    QList<QWidget*> order;
    for (int i = 0; i < 400; ++i) {
        QWidget* now = QApplication::focusWidget();
        if (!now)
            break;
        if (!order.isEmpty() && now == order.first())
            break;
        if (order.isEmpty() || order.last() != now)
            order << now;
        QTest::keyClick(now, Qt::Key_Tab);
    }
    return order;
}

// Where a widget sits on its page, as if nothing were scrolled.
QPoint page_pos(QWidget* widget, QWidget* window)
{
    QPoint p;
    for (QWidget* c = widget; c && c != window; c = c->parentWidget()) {
        QWidget* parent = c->parentWidget();
        const bool scrolled = parent && qobject_cast<QScrollArea*>(parent->parentWidget())
                              && static_cast<QScrollArea*>(parent->parentWidget())->viewport() == parent;
        if (!scrolled)
            p += c->pos();
    }
    return p;
}

// Every fault on a line of its own, then the count.
void report(const QStringList& faults)
{
    for (const QString& f : faults)
        qWarning().noquote() << f;
    QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + " faults, listed above"));
}

} // namespace

class TestAccess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testing::setup_app(); }

    // Every control in every view has a name a screen reader can say, and
    // Tab reaches it, after the header and the sidebar, in reading order.
    void every_control_is_named_and_reached_by_tab()
    {
        testing::AppDir dir;
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* emergency = w.findChild<QPushButton*>("emergency");

        QStringList faults;
        for (const View& view : views(w)) {
            view.show();
            settle();
            const QList<QWidget*> controls = focusable(&w);
            for (QWidget* c : controls)
                if (spoken_name(c).isEmpty())
                    faults << view.name + ": no accessible name: " + describe(c);

            const QList<QWidget*> order = tab_walk(w);
            for (QWidget* c : controls)
                if (!order.contains(c))
                    faults << view.name + ": Tab never reaches " + describe(c);
            for (QWidget* c : order)
                if (!is_control(c) || !c->isVisibleTo(&w))
                    faults << view.name + ": Tab stops on something that is not a control: "
                                  + describe(c);
            if (order.size() < 2 || order.at(0) != emergency || order.at(1) != wc.nav)
                faults << view.name + ": Tab does not go from Emergency to the sidebar";

            // Reading order on the page: each stop lies below the one before,
            // or in a column to its right.
            QWidget* page = wc.stack->currentWidget();
            QWidget* before = nullptr;
            for (QWidget* c : order) {
                if (!page->isAncestorOf(c) || qobject_cast<QTabBar*>(c))
                    continue;
                if (before) {
                    const QRect a(page_pos(before, &w), before->size());
                    const QRect b(page_pos(c, &w), c->size());
                    const bool below = b.top() >= a.top() - 4;
                    const bool right = b.left() >= a.right() - 4;
                    if (!below && !right)
                        faults << view.name + ": Tab goes back up from " + describe(before)
                                      + " to " + describe(c);
                }
                before = c;
            }
        }
        report(faults);
    }

    // Lists carry the names their headings give them; the painted charts a
    // name and a description in words.
    void lists_and_charts_are_named()
    {
        testing::AppDir dir;
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        for (int row = 0; row < wc.nav->count(); ++row)
            w.page(row);  // sections are built when first shown
        w.weight_tab();   // and My dog's weight tab when first chosen
        for (QListWidget* list : w.findChildren<QListWidget*>())
            QVERIFY2(!list->accessibleName().isEmpty(), qPrintable(describe(list)));
        QCOMPARE(wc.nav->accessibleName(), QString("Sections"));
        QCOMPARE(testing::control<QListWidget>(w.findChild<MonitoringPage*>(), "spot_list")->accessibleName(),
                 QString("Recent spot checks"));
        for (const char* kind : {"GlucoseCurveChart", "WeightChart"}) {
            QWidget* chart = nullptr;
            for (QWidget* c : w.findChildren<QWidget*>())
                if (c->inherits(kind))
                    chart = c;
            QVERIFY2(chart, kind);
            QVERIFY2(!chart->accessibleName().isEmpty(), kind);
            QVERIFY2(!chart->accessibleDescription().isEmpty(), kind);
        }
    }

    // The window opens with the focus on the sidebar, where the keyboard
    // starts, rather than on Emergency, which Return would open.
    void focus_starts_on_the_sidebar()
    {
        testing::AppDir dir;
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(wc.nav));
    }

    // At 1024 × 640 (also 1280 × 800 at 125 %) nothing is cut off: every
    // label's text fits its box, every button shows its whole text, and every
    // control lies where the owner can reach it (scrolling only downwards).
    void every_view_fits_a_small_window()
    {
        testing::AppDir dir;
        MainWindow w(testing::model());
        w.resize(1024, 640);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        settle();
        QCOMPARE(w.size(), QSize(1024, 640));

        QStringList faults;
        const QRect window_rect = w.rect();
        for (const View& view : views(w)) {
            view.show();
            settle();
            for (QWidget* c : w.findChildren<QWidget*>()) {
                if (!c->isVisibleTo(&w) || c->width() <= 0)
                    continue;
                auto* label = qobject_cast<QLabel*>(c);
                auto* button = qobject_cast<QAbstractButton*>(c);
                if (!label && !button && !is_control(c))
                    continue;
                if (label && !label->text().isEmpty()) {
                    const bool short_text = label->wordWrap()
                                                ? label->heightForWidth(label->width()) > label->height() + 1
                                                : label->minimumSizeHint().width() > label->width() + 1;
                    if (short_text)
                        faults << view.name + ": label cut off: \"" + label->text().left(60) + "\"";
                }
                // Article titles wrap inside their entries (15 px type, 8 and
                // 10 px of padding and border).
                auto* articles = qobject_cast<QListWidget*>(c);
                if (articles && articles->objectName() == "learnlist") {
                    QFont font = articles->font();
                    font.setPixelSize(15);
                    const QFontMetrics metrics(font);
                    for (int i = 0; i < articles->count(); ++i) {
                        const QRect r = articles->visualItemRect(articles->item(i));
                        const QString text = articles->item(i)->text();
                        const int needed = metrics.boundingRect(QRect(0, 0, r.width() - 20, 10000),
                                                                Qt::TextWordWrap, text).height();
                        if (needed > r.height() - 16)
                            faults << view.name + ": list entry cut off: \"" + text + "\"";
                    }
                }
                if (button && !button->text().isEmpty() && button->sizeHint().width() > button->width() + 1)
                    faults << view.name + ": button cut off: " + describe(button);

                // Reachable: inside the window, or inside a scroll area's
                // content that scrolls vertically only.
                QScrollArea* scroll = nullptr;
                for (QWidget* p = c->parentWidget(); p && !scroll; p = p->parentWidget())
                    scroll = qobject_cast<QScrollArea*>(p);
                if (scroll && scroll->widget() && scroll->widget()->isAncestorOf(c)) {
                    const QRect r(c->mapTo(scroll->widget(), QPoint(0, 0)), c->size());
                    const QRect viewport = scroll->viewport()->rect();
                    if (r.right() > viewport.width() + 1 || r.left() < -1)
                        faults << view.name + ": beyond the right-hand edge: " + describe(c) + QString(" %1..%2 of %3").arg(r.left()).arg(r.right()).arg(viewport.width());
                } else {
                    const QRect r(c->mapTo(&w, QPoint(0, 0)), c->size());
                    if (!window_rect.adjusted(-1, -1, 1, 1).contains(r))
                        faults << view.name + ": outside the window: " + describe(c);
                }
            }
            testing::save_png(&w, QStringLiteral("small_") + QString(view.name).replace(QRegularExpression("[^A-Za-z]+"), "_"));
        }
        report(faults);
    }

    // Focus is always seen: each kind of control looks different with the
    // focus than without it. Drop-down arrows and spin buttons are at least
    // 16 px wide.
    void focus_is_visible_and_buttons_are_whole()
    {
        testing::AppDir dir;
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        w.resize(1024, 640);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        wc.nav->setCurrentRow(2);  // Monitoring: a list, boxes and buttons of every role
        settle();
        auto* monitoring = qobject_cast<MonitoringPage*>(wc.stack->currentWidget());
        const testing::MonitoringControls m(monitoring);
        const QList<QPair<QString, QWidget*>> controls = {
            {"emergency", wc.emergency},
            {"sidebar", wc.nav},
            {"cta", m.spot_log},
            {"danger", monitoring->findChild<QPushButton*>("danger")},
            {"line_edit", m.spot_note},
            {"spin_box", m.spot_value},
            {"drop_down", m.spot_context},
            {"time_box", m.spot_time},
            {"list", m.spot_list},
        };
        for (const auto& [name, c] : controls) {
            QVERIFY2(c, qPrintable(name));
            w.findChild<QTabBar*>()->setFocus();  // somewhere else
            settle();
            const QImage before = c->grab().toImage();
            c->setFocus(Qt::TabFocusReason);
            settle();
            QVERIFY2(c->hasFocus(), qPrintable(name));
            const QImage after = c->grab().toImage();
            QVERIFY2(before != after, qPrintable(name + " looks the same with the focus"));
            testing::save_png(c, "focus_" + name);
        }

        QStyleOptionSpinBox spin;
        spin.initFrom(m.spot_value);
        spin.rect = m.spot_value->rect();
        spin.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        for (auto part : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
            const QRect r = m.spot_value->style()->subControlRect(QStyle::CC_SpinBox, &spin, part,
                                                                          m.spot_value);
            QVERIFY2(r.width() >= 16 && r.height() >= 12, qPrintable(QString("%1 x %2").arg(r.width()).arg(r.height())));
        }
        QStyleOptionComboBox combo;
        combo.initFrom(m.spot_context);
        combo.rect = m.spot_context->rect();
        const QRect arrow = m.spot_context->style()->subControlRect(
            QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow, m.spot_context);
        QVERIFY2(arrow.width() >= 16, qPrintable(QString::number(arrow.width())));
    }

    // Return and the keypad's Enter press the focused button, as Space does;
    // Return on a disabled button presses nothing.
    void return_presses_the_focused_button_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void return_presses_the_focused_button()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        testing::AppDir dir;
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QPushButton* save = testing::HomeControls(wc.home_page).save_button;
        save->setFocus(Qt::TabFocusReason);
        QTest::keyClick(save, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(ui::shown().size(), 1);
        QCOMPARE(ui::shown().first().title, QString("Saved"));
        QVERIFY(dir.exists(storage::OBS_FILE));

        ui::shown().clear();
        save->setEnabled(false);
        QTest::keyClick(save, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(ui::shown().isEmpty());
    }

    // Alt+E opens the emergency steps from any page, even while typing in a
    // box, and the button's tooltip says so.
    void emergency_shortcut_works_from_every_page_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("focus");  // object to type in, by kind
        QTest::newRow("Home, in the notes") << 0 << "home notes";
        QTest::newRow("My dog, in the name") << 1 << "profile name";
        QTest::newRow("Monitoring, in a reading") << 2 << "spot value";
        QTest::newRow("Diet, in the calorie target") << 4 << "diet target";
        QTest::newRow("Learn, in the topics") << 5 << "list";
        QTest::newRow("Sources, in the sidebar") << 8 << "nav";
    }
    void emergency_shortcut_works_from_every_page()
    {
        QFETCH(int, row);
        QFETCH(QString, focus);
        testing::AppDir dir;
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(wc.emergency->toolTip().contains("(Alt+E)"));
        wc.nav->setCurrentRow(row);
        QWidget* page = wc.stack->currentWidget();
        QWidget* target = wc.nav;
        if (focus == "home notes")
            target = testing::HomeControls(wc.home_page).notes;
        else if (focus == "profile name")
            target = testing::ProfileControls(wc.profile_page()).name;
        else if (focus == "spot value")
            target = testing::control<EasySpin>(page, "spot_value");
        else if (focus == "diet target")
            target = testing::control<EasySpin>(page, "target");
        else if (focus == "list")
            target = page->findChild<QListWidget*>();
        QVERIFY(target);
        target->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), target);

        QString opened;
        QTimer::singleShot(0, [&opened] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal)
                opened = QString::fromLatin1(modal->metaObject()->className());
            if (modal)
                modal->close();
        });
        QTest::keyClick(target, Qt::Key_E, Qt::AltModifier);
        QCOMPARE(opened, QString("EmergencyDialog"));
    }

    // Leaving the Profile tab, the section or the window with edits that
    // were not saved asks first: Save writes them and goes on, Discard puts
    // the form back and goes on, Cancel stays with the edits kept.
    void unsaved_profile_asks_before_leaving_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("way");
        const QList<QPair<int, QString>> choices = {{int(ui::Choice::Save), "save"},
                                                    {int(ui::Choice::Discard), "discard"},
                                                    {int(ui::Choice::Cancel), "cancel"}};
        for (const auto& [choice, word] : choices)
            for (const QString way : {"tab", "section", "close"})
                QTest::addRow("%s, %s", qPrintable(word), qPrintable(way)) << choice << way;
    }
    void unsaved_profile_asks_before_leaving()
    {
        QFETCH(int, choice);
        QFETCH(QString, way);
        testing::AppDir dir;
        storage::Profile saved;
        saved.set("name", "Fennick");
        storage::save_profile(saved);
        const QByteArray before = dir.read(storage::PROFILE_FILE);

        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        w.show();
        wc.nav->setCurrentRow(1);
        QCOMPARE(testing::ProfileControls(wc.profile_page()).name->text(), QString("Fennick"));
        testing::ProfileControls(wc.profile_page()).name->setText("Fennick Jr");
        testing::ProfileControls(wc.profile_page()).vet_phone->setText("01632 960000");
        ui::shown().clear();
        ui::queue_choice(ui::Choice(choice));
        ui::queue_answer(true);  // no tray here: close even so

        bool closed = false;
        if (way == "tab")
            wc.my_dog()->setCurrentIndex(1);
        else if (way == "section")
            wc.nav->setCurrentRow(3);
        else
            closed = w.close();

        QVERIFY(!ui::shown().isEmpty());
        QCOMPARE(ui::shown().first().kind, QString("question"));
        QCOMPARE(ui::shown().first().title, QString("Unsaved changes"));
        const bool stays = ui::Choice(choice) == ui::Choice::Cancel;
        if (way == "tab")
            QCOMPARE(wc.my_dog()->currentIndex(), stays ? 0 : 1);
        else if (way == "section")
            QCOMPARE(wc.nav->currentRow(), stays ? 1 : 3);
        else
            QCOMPARE(closed, !stays);
        if (way != "close")
            QCOMPARE(wc.stack->currentWidget() == wc.my_dog(), stays || way == "tab");

        const storage::Profile now = storage::load_profile();
        switch (ui::Choice(choice)) {
        case ui::Choice::Save:
            QCOMPARE(now.value("name"), QString("Fennick Jr"));
            QCOMPARE(now.value("vet_phone"), QString("01632 960000"));
            break;
        case ui::Choice::Discard:
            QCOMPARE(dir.read(storage::PROFILE_FILE), before);
            QCOMPARE(testing::ProfileControls(wc.profile_page()).name->text(), QString("Fennick"));
            QCOMPARE(testing::ProfileControls(wc.profile_page()).vet_phone->text(), QString());
            break;
        case ui::Choice::Cancel:
            QCOMPARE(dir.read(storage::PROFILE_FILE), before);
            QCOMPARE(testing::ProfileControls(wc.profile_page()).name->text(), QString("Fennick Jr"));
            break;
        }
        // Once saved or discarded, nothing is asked again.
        if (!stays) {
            ui::shown().clear();
            wc.nav->setCurrentRow(1);
            wc.my_dog()->setCurrentIndex(0);
            wc.nav->setCurrentRow(0);
            QVERIFY(ui::shown().isEmpty());
        }
    }

    // Without edits, or with edits made and then undone, nothing is asked.
    void unchanged_profile_asks_nothing()
    {
        testing::AppDir dir;
        MainWindow w(testing::model());
        const testing::WindowControls wc(w);
        wc.nav->setCurrentRow(1);
        wc.my_dog()->setCurrentIndex(1);
        wc.my_dog()->setCurrentIndex(0);
        testing::ProfileControls(wc.profile_page()).breed->setText("Collie");
        testing::ProfileControls(wc.profile_page()).breed->setText("");
        wc.nav->setCurrentRow(2);
        QVERIFY(w.close());
        QVERIFY(ui::shown().isEmpty());
        QCOMPARE(dir.entries(), QStringList());
    }
};

QTEST_MAIN(TestAccess)
#include "test_access.moc"
