// SPDX-License-Identifier: GPL-3.0-or-later
// The friendly input boxes and the wheel guard.
#include "app/dog_app.h"
#include "app/input_filters.h"
#include "core/times.h"
#include "widgets/caching_label.h"
#include "widgets/inputs.h"
#include "gui_testing.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testing::setup_app(); }

    void parse_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        const QList<QPair<const char*, const char*>> rows = {
            {"7:30", "07:30"}, {"07:30", "07:30"}, {"730", "07:30"},   {"0730", "07:30"},
            {"1930", "19:30"}, {"7", "07:00"},     {"19", "19:00"},    {"7.30", "07:30"},
            {"7 30", "07:30"}, {"7pm", "07:00"},   {"", "00:00"},      {"7:", "07:00"},
            {"7:5", "07:05"},  {"7:3", "07:03"},   {"7:30:45", "07:30"}, {"007", "00:07"},
            {"100", "01:00"},  {"24:00", "00:00"}, {"7:60", "00:00"},  {"12345", "00:00"},
            {":30", "00:00"},  {"7h:30", "00:00"}, {"abc", "00:00"},   {"25", "00:00"},
            {"9:75", "00:00"}, {"  8:15  ", "08:15"}, {"7:3.5", "00:00"},
            {"99999999999999999999930", "00:00"}, {"7: :30", "00:00"}, {"7::30", "07:00"},
        };
        for (const auto& r : rows)
            QTest::newRow(r.first[0] ? r.first : "(empty)") << QString::fromUtf8(r.first)
                                                             << QString::fromUtf8(r.second);
    }
    void parse()
    {
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QCOMPARE(times::typed(typed).toString("HH:mm"), result);
    }

    void time_box_behaviour()
    {
        EasyTime box;
        QCOMPARE(box.objectName(), QString("timebox"));
        QCOMPARE(box.placeholderText(), QString("HH:mm"));
        QCOMPARE(box.time(), QTime(0, 0));  // empty reads as midnight

        box.setTime(QTime(7, 5));
        QCOMPARE(box.text(), QString("07:05"));
        box.setTime(QTime());  // invalid: text stays
        QCOMPARE(box.text(), QString("07:05"));

        box.setText("730");
        emit box.editingFinished();
        QCOMPARE(box.text(), QString("07:30"));
        box.clear();
        emit box.editingFinished();
        QCOMPARE(box.text(), QString("00:00"));
    }

    void spin_selects_number_on_focus()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* other = new QLineEdit;
        auto* spin = new EasySpin;
        spin->setRange(0, 120);
        spin->setDecimals(1);
        spin->setSuffix(" kg");
        spin->setValue(18.4);
        layout->addWidget(other);
        layout->addWidget(spin);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(spin->buttonSymbols(), QAbstractSpinBox::PlusMinus);
        QTest::mouseClick(spin->findChild<QLineEdit*>(), Qt::LeftButton);
        QTRY_COMPARE(spin->findChild<QLineEdit*>()->selectedText(), QString("18.4"));
        QTest::keyClicks(spin, "18.2");
        QCOMPARE(spin->value(), 18.2);
    }

    void wheel_guard()
    {
        // A wheel over a drop-down, a number box or a date box changes nothing
        // and does not scroll the page; over a label it scrolls the page.
        QScrollArea area;
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        auto* combo = new QComboBox;
        combo->addItems({"a", "b", "c"});
        auto* spin = new EasySpin;
        spin->setRange(0, 100);
        spin->setValue(50);
        auto* date = new QDateEdit(QDate(2025, 3, 7));
        auto* label = new QLabel("plain text");
        layout->addWidget(combo);
        layout->addWidget(spin);
        layout->addWidget(date);
        layout->addWidget(label);
        layout->addSpacing(2000);
        area.setWidget(content);
        area.resize(400, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));

        auto wheel = [](QWidget* target) {
            const QPoint pos = target->rect().center();
            QWheelEvent ev(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &ev);
        };
        QScrollBar* bar = area.verticalScrollBar();
        wheel(combo);
        wheel(spin);
        wheel(spin->findChild<QLineEdit*>());
        wheel(date);
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(spin->value(), 50.0);
        QCOMPARE(date->date(), QDate(2025, 3, 7));
        QCOMPARE(bar->value(), 0);
        QVERIFY(bar->maximum() > 0);

        // Sent events do not travel up to the parents, so ask the guard itself
        // which receivers it keeps the wheel from: a label and a time box
        // (a line edit) let it through to the page.
        WheelGuard guard;
        QWheelEvent ev(QPointF(), QPointF(), QPoint(), QPoint(0, -120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QVERIFY(guard.eventFilter(combo, &ev));
        QVERIFY(guard.eventFilter(spin, &ev));
        QVERIFY(guard.eventFilter(date, &ev));
        QVERIFY(!guard.eventFilter(label, &ev));
        EasyTime time_box;
        QVERIFY(!guard.eventFilter(&time_box, &ev));
        QVERIFY(!guard.eventFilter(area.viewport(), &ev));
        QApplication::sendEvent(area.viewport(), &ev);
        QVERIFY(bar->value() > 0);
    }

    // The label that remembers its heights answers as a plain QLabel would,
    // after every change that moves the text: never an old height.
    void caching_label_answers_like_a_label()
    {
        CachingLabel cached;
        QLabel plain;
        const QString short_text = QStringLiteral("A quick daily note.");
        const QString long_text = QStringLiteral(
            "A quick daily note on how your dog is doing — it builds up a history your vet can "
            "see, and it folds onto several lines in a narrow column.");
        QList<std::function<void(QLabel&)>> changes = {
            [&](QLabel& l) { l.setText(long_text); },
            [&](QLabel& l) { l.setWordWrap(false); },
            [&](QLabel& l) { l.setWordWrap(true); },
            [&](QLabel& l) { l.setStyleSheet(QStringLiteral("font-size: 24px;")); },
            [&](QLabel& l) { l.setContentsMargins(20, 4, 20, 4); },
            [&](QLabel& l) { l.setIndent(40); },
            [&](QLabel& l) { l.setMargin(6); },
            [&](QLabel& l) { l.setText(QStringLiteral("<b>Bold</b> ") + long_text); },
            [&](QLabel& l) { l.setTextFormat(Qt::PlainText); },
            [&](QLabel& l) { l.setText(short_text); },
        };
        for (QLabel* l : {static_cast<QLabel*>(&cached), &plain}) {
            l->setWordWrap(true);
            l->setText(short_text);
        }
        int step = 0;
        for (const auto& change : changes) {
            for (int width : {120, 300, 120, 600, 300}) {
                QCOMPARE(cached.heightForWidth(width), plain.heightForWidth(width));
            }
            change(cached);
            change(plain);
            ++step;
            QVERIFY2(cached.heightForWidth(120) == plain.heightForWidth(120),
                     qPrintable(QStringLiteral("after change %1").arg(step)));
        }
        // More widths than it remembers, in turn.
        for (int round = 0; round < 2; ++round)
            for (int width = 100; width <= 1000; width += 50)
                QCOMPARE(cached.heightForWidth(width), plain.heightForWidth(width));
        QCOMPARE(cached.metaObject(), &QLabel::staticMetaObject);
    }
};

QTEST_MAIN(TestWidgets)
#include "test_widgets.moc"
