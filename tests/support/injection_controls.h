// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The injection dialog's controls as its tests reach them: by the handles
// the dialog gives them.

#include "gui_testing.h"

#include "pages/injection_dialog.h"
#include "widgets/inputs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace testing {

struct InjectionControls {
    explicit InjectionControls(const QWidget* page) : page_(page) {}

private:
    const QWidget* page_;

public:
    QLabel* heading = control<QLabel>(page_, "heading");
    QLabel* dose_line = control<QLabel>(page_, "dose_line");
    QComboBox* dose = control<QComboBox>(page_, "dose");
    EasyTime* time = control<EasyTime>(page_, "time");
    EasySpin* units = control<EasySpin>(page_, "units");
    QComboBox* outcome = control<QComboBox>(page_, "outcome");
    QLabel* reason_label = control<QLabel>(page_, "reason_label");
    QLineEdit* reason = control<QLineEdit>(page_, "reason");
    QComboBox* who = control<QComboBox>(page_, "who");
    QLineEdit* note = control<QLineEdit>(page_, "note");
    QPushButton* save_button = control<QPushButton>(page_, "save_button");
};

// Answers the next injection dialog from inside its own loop, however it was
// opened (a route that opens it from the event loop included): `act` gets it
// and presses Save or closes it.
inline void answer_dialog(const std::function<void(InjectionDialog*)>& act)
{
    auto* poll = new QTimer(qApp);
    poll->setObjectName("answer_dialog");  // a test that opened none stops it
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto* dialog = qobject_cast<InjectionDialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(dialog);
            if (dialog->isVisible())
                dialog->reject();
        }
    });
    poll->start(10);
}

} // namespace testing
