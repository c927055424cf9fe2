// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About box: the release, the licence, the libraries the program is
// built on, where the owner's records are kept, and that it never decides
// treatment.

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // What opens the data folder; false when no file manager could be
    // started. Tests put their own here.
    std::function<bool(const QString&)> open_file;

private:
    void _build();

    QLabel* licence = nullptr;
    QLineEdit* data_folder_box = nullptr;
    QPushButton* open_folder_button = nullptr;
    QPushButton* close_button = nullptr;
};
