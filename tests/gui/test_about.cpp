// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: release, licence, libraries, the data folder and its
// button, and the statement that the program never decides treatment.
#include "content/about.h"
#include "gui_testing.h"
#include "pages/about_dialog.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testing::setup_app(); }

    void says_what_the_program_is_and_where_its_records_are()
    {
        testing::AppDir dir;
        AboutDialog about;
        QStringList texts;
        for (const QLabel* l : about.findChildren<QLabel*>())
            texts << l->text();
        const QString all = texts.join('\n');
        QVERIFY(all.contains("Quillaby " + QStringLiteral(QUILLABY_VERSION)));
        QVERIFY(all.contains("GPL-3.0-or-later"));
        QVERIFY(all.contains("COPYING"));
        QVERIFY(all.contains("https://www.gnu.org/licenses/gpl-3.0.html"));
        QVERIFY(all.contains("Qt " + QString::fromLatin1(qVersion())));
        QVERIFY(all.contains("QuaZip"));
        QVERIFY(all.contains(about::NEVER_DECIDES));
        auto* folder_box = testing::control<QLineEdit>(&about, "data_folder_box");
        QCOMPARE(folder_box->text(), QDir::toNativeSeparators(dir.data_dir()));
        QVERIFY(folder_box->isReadOnly());

        QStringList opened;
        about.open_file = [&](const QString& path) { opened << path; return true; };
        QTest::mouseClick(testing::control<QPushButton>(&about, "open_folder_button"), Qt::LeftButton);
        QCOMPARE(opened, QStringList{dir.data_dir()});

        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        testing::save_png(&about, "about");
        QVERIFY2(about.height() <= 640 - 48, qPrintable(QString::number(about.height())));
    }

    // Every control is reached by Tab and has a name a screen reader says;
    // Return on the focused Close button closes the box.
    void keyboard_and_screen_reader()
    {
        testing::AppDir dir;
        AboutDialog about;
        auto* close = testing::control<QPushButton>(&about, "close_button");
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QVERIFY(close->hasFocus());
        QList<QWidget*> reached;
        for (int i = 0; i < 8; ++i) {
            QWidget* w = QApplication::focusWidget();
            if (w && !reached.contains(w))
                reached << w;
            QTest::keyClick(w, Qt::Key_Tab);
        }
        for (QWidget* w : QList<QWidget*>{testing::control<QLineEdit>(&about, "data_folder_box"),
                                          testing::control<QPushButton>(&about, "open_folder_button"), close}) {
            QVERIFY2(reached.contains(w), qPrintable(w->objectName()));
            const QString name = w->accessibleName().isEmpty()
                                     ? qobject_cast<QPushButton*>(w) ? qobject_cast<QPushButton*>(w)->text() : QString()
                                     : w->accessibleName();
            QVERIFY(!name.isEmpty());
        }
        close->setFocus();
        QTest::keyClick(close, Qt::Key_Return);
        QVERIFY(!about.isVisible());
    }
};

QTEST_MAIN(TestAbout)
#include "test_about.moc"
