// The shared page pieces: the handler guard and the look builders.
#include "app/ui.h"
#include "core/storage.h"
#include "testing.h"

#include <QApplication>
#include <QFormLayout>
#include <QMessageBox>
#include <QTimer>
#include <QScrollArea>
#include <QtTest>

class TestUi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testing::setup_app(); }

    // Root ignores permission bits, so take the data folder's place with a
    // plain file: every write then really fails.
    void guard_reports_a_failed_save()
    {
        testing::AppDir dir;
        QFile blocker(dir.data_dir());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
        blocker.close();

        bool saved = false;
        const bool ok = ui::guarded(nullptr, ui::Op::Save, [&] {
            storage::Profile p;
            p.set("name", "Fennick");
            storage::save_profile(p);
            saved = true;
            ui::info(nullptr, "Saved", "Your dog's details have been saved.");
        });
        QVERIFY(!ok);
        QVERIFY(!saved);
        QCOMPARE(ui::shown().size(), 1);
        QCOMPARE(ui::shown().first().kind, QString("warn"));
        const QString text = ui::shown().first().text;
        QVERIFY2(text.startsWith("Sorry, that couldn't be saved.\n\n"), qPrintable(text));
        QVERIFY2(text.contains("dog_profile.csv"), qPrintable(text));
        QVERIFY(QFileInfo(dir.data_dir()).isFile());
    }

    void read_failures_are_reported_once()
    {
        testing::AppDir dir;
        dir.write(storage::READINGS_FILE, "date\r\n\xc3\x28\r\n");
        auto read = [] { return ui::guarded(nullptr, ui::Op::Read, [] { storage::load_readings(); }); };
        QVERIFY(!read());
        QVERIFY(!read());
        QCOMPARE(ui::shown().size(), 1);
        QVERIFY(ui::shown().first().text.startsWith("Sorry, that couldn't be read.\n\n"));
        QVERIFY(ui::shown().first().text.contains("glucose_readings.csv"));
        QVERIFY(ui::guarded(nullptr, ui::Op::Read, [] {}));
    }

    void questions_default_to_no()
    {
        testing::AppDir dir;
        QVERIFY(!ui::ask_yes_no(nullptr, "Clear all?", "Sure?"));
        ui::queue_answer(true);
        QVERIFY(ui::ask_yes_no(nullptr, "Clear all?", "Sure?"));
        QCOMPARE(ui::save_file_name(nullptr, "Save", "x.png", "*.png"), QString());
        ui::queue_file("/tmp/x.png");
        QCOMPARE(ui::save_file_name(nullptr, "Save", "x.png", "*.png"), QString("/tmp/x.png"));
    }

    // The real boxes, as the owner sees them: a name that looks like markup
    // is shown as typed, and a question still defaults to No.
    void real_boxes_show_text_as_typed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("info") << "info";
        QTest::newRow("warn") << "warn";
        QTest::newRow("question") << "question";
    }
    void real_boxes_show_text_as_typed()
    {
        QFETCH(QString, kind);
        ui::set_test_mode(false);
        const QString text = QStringLiteral("Remove “<b>Tuna</b> & <i>rice</i>” from your saved foods?");
        QString seen;
        int format = -1;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = box->text();
            format = int(box->textFormat());
            QTest::keyClick(box, Qt::Key_Return);   // the default button
        });
        bool yes = true;
        if (kind == "info")
            ui::info(nullptr, "Title", text);
        else if (kind == "warn")
            ui::warn(nullptr, "Title", text);
        else
            yes = ui::ask_yes_no(nullptr, "Title", text);
        ui::set_test_mode(true);
        QCOMPARE(seen, text);
        QCOMPARE(format, int(Qt::PlainText));
        if (kind == "question")
            QVERIFY(!yes);
    }

    void builders_follow_the_look()
    {
        QWidget page;
        QVBoxLayout* column = ui::scroll_page(&page);
        QCOMPARE(page.layout()->contentsMargins(), QMargins(18, 16, 18, 16));
        auto* scroll = page.findChild<QScrollArea*>();
        QVERIFY(scroll);
        QCOMPARE(scroll->objectName(), QString("scroll"));
        QVERIFY(scroll->widgetResizable());
        QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(scroll->widget()->maximumWidth(), 900);
        QCOMPARE(column->spacing(), 14);
        QCOMPARE(column->contentsMargins(), QMargins(0, 0, 0, 0));

        QVBoxLayout* inner = nullptr;
        QFrame* frame = ui::card("About", &inner);
        QCOMPARE(frame->objectName(), QString("card"));
        QCOMPARE(inner->contentsMargins(), QMargins(20, 16, 20, 18));
        QCOMPARE(inner->spacing(), 10);
        auto* heading = qobject_cast<QLabel*>(inner->itemAt(0)->widget());
        QVERIFY(heading);
        QCOMPARE(heading->objectName(), QString("sectionTitle"));
        QCOMPARE(heading->text(), QString("About"));
        delete frame;

        QFormLayout* f = ui::form();
        QVERIFY(f->labelAlignment() & Qt::AlignRight);
        delete f;
    }
};

QTEST_MAIN(TestUi)
#include "test_ui.moc"
