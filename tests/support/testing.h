#pragma once
// Shared pieces of the test executables: a data folder of the test's own,
// the application set up as the program sets it up, and file helpers.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class QWidget;

namespace testing {

// Points the program at a fresh temporary folder (its `data` folder inside)
// for as long as it lives, and turns the message-box test mode on.
class AppDir {
public:
    AppDir();
    ~AppDir();
    AppDir(const AppDir&) = delete;
    AppDir& operator=(const AppDir&) = delete;

    QString path() const;                      // stands in for the executable's folder
    QString data_dir() const;                  // path()/data
    QString file(const QString& name) const;   // data_dir()/name
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;
    bool exists(const QString& name) const;
    // Names in the data folder, sorted.
    QStringList entries() const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// The application font, style sheet and wheel guard, as at start-up. Call
// once, from initTestCase.
void setup_app();

// Saves a rendering of the widget to $QUILLABY_TEST_OUT/<name>.png (or the
// system temp folder) so a person can look at it; returns the path.
QString save_png(QWidget* widget, const QString& name);

} // namespace testing
