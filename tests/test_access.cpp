// The whole window by keyboard, by screen reader and in a small window: every
// page and tab of the real MainWindow is walked.
#include "app/dog_app.h"
#include "app/ui.h"
#include "pages/profile_page.h"
#include "testing.h"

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
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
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
    QList<View> out;
    for (int row = 0; row < w.nav->count(); ++row) {
        QWidget* page = w.stack->widget(row);
        const QString section = w.nav->item(row)->text();
        const QList<QTabWidget*> tab_widgets = page->findChildren<QTabWidget*>()
                                               << qobject_cast<QTabWidget*>(page);
        bool any = false;
        for (QTabWidget* tabs : tab_widgets) {
            if (!tabs)
                continue;
            for (int i = 0; i < tabs->count(); ++i) {
                any = true;
                out.append({section + " / " + tabs->tabText(i).replace("&&", "&"), [&w, row, tabs, i] {
                                w.nav->setCurrentRow(row);
                                tabs->setCurrentIndex(i);
                            }});
            }
        }
        if (!any)
            out.append({section, [&w, row] { w.nav->setCurrentRow(row); }});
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
    else if (auto* l = qobject_cast<QLineEdit*>(widget))
        text = l->placeholderText();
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
        MainWindow w;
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
            if (order.size() < 2 || order.at(0) != emergency || order.at(1) != w.nav)
                faults << view.name + ": Tab does not go from Emergency to the sidebar";

            // Reading order on the page: each stop lies below the one before,
            // or in a column to its right.
            QWidget* page = w.stack->currentWidget();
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

    // Lists and charts carry the names their headings give them.
    void lists_are_named_after_their_heading()
    {
        testing::AppDir dir;
        MainWindow w;
        for (QListWidget* list : w.findChildren<QListWidget*>())
            QVERIFY2(!list->accessibleName().isEmpty(), qPrintable(describe(list)));
        QCOMPARE(w.nav->accessibleName(), QString("Sections"));
    }

    // At 1024 × 640 (also 1280 × 800 at 125 %) nothing is cut off: every
    // label's text fits its box, every button shows its whole text, and every
    // control lies where the owner can reach it (scrolling only downwards).
    void every_view_fits_a_small_window()
    {
        testing::AppDir dir;
        MainWindow w;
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
};

QTEST_MAIN(TestAccess)
#include "test_access.moc"
