// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/install_check.h"

#include "app/dog_app.h"
#include "app/main_window.h"
#include "widgets/ui.h"
#include "widgets/inputs.h"
#include "core/storage.h"
#include "pages/weight_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace install_check {

bool start(MainWindow& window)
{
    if (!qEnvironmentVariableIsSet(WEIGH_IN_VARIABLE))
        return false;
    QTimer::singleShot(0, &window, [&window] {
        window.page(1);  // My dog and its Weight tab are built when first asked for
        bool ok = false;
        const double kg = qEnvironmentVariable(WEIGH_IN_VARIABLE).toDouble(&ok);
        if (!ok || !window.weight_tab()) {
            std::fprintf(stderr, "%s: not a weight\n", WEIGH_IN_VARIABLE);
            QCoreApplication::exit(2);
            return;
        }
        ui::set_test_mode(true);
        window.weight_tab()->add_weigh_in(kg);
        bool recorded = false;
        for (const ui::Shown& s : ui::shown()) {
            std::fprintf(stderr, "%s: %s — %s\n", qPrintable(s.kind), qPrintable(s.title),
                         qPrintable(s.text));
            recorded = recorded || (s.kind == QStringLiteral("info") && s.title == QStringLiteral("Added"));
        }
        std::printf("%s\n", qPrintable(QDir::toNativeSeparators(storage::data_dir())));
        std::fflush(stdout);
        QCoreApplication::exit(recorded ? 0 : 1);
    });
    return true;
}

} // namespace install_check
