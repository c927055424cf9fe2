// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/about_dialog.h"

#include "content/about.h"
#include "core/html.h"
#include "widgets/ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent), open_file(&ui::open_with_system)
{
    setWindowTitle(QStringLiteral("About Quillaby"));
    _build();
    // Wide enough for the folder and its button on one line; as tall as the
    // wrapped texts need at that width.
    constexpr int WIDTH = 720;
    setMinimumWidth(WIDTH);
    resize(WIDTH, layout()->hasHeightForWidth() ? layout()->heightForWidth(WIDTH) : sizeHint().height());
}

void AboutDialog::_build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 14, 20, 14);
    column->setSpacing(10);
    column->addWidget(ui::label(QStringLiteral("Quillaby ") + about::version(), QStringLiteral("pageTitle")));
    column->addWidget(ui::label(QStringLiteral("Care records and a report for the vet, for the owner of a "
                                               "dog with diabetes."),
                                QStringLiteral("pageDesc"), true));

    QVBoxLayout* box = nullptr;
    column->addWidget(ui::card(QStringLiteral("Licence"), &box, QMargins(18, 12, 18, 14), 6));
    licence = ui::label(html::esc(about::LICENCE)
                            + QStringLiteral(" You can also read it at <a href=\"%1\">%1</a>.")
                                  .arg(html::esc(about::LICENCE_URL)),
                        QStringLiteral("fieldHint"), true);
    licence->setTextFormat(Qt::RichText);
    licence->setOpenExternalLinks(true);
    licence->setTextInteractionFlags(Qt::TextBrowserInteraction);
    licence->setAccessibleName(QStringLiteral("Licence"));
    box->addWidget(licence);

    column->addWidget(ui::card(QStringLiteral("Built with"), &box, QMargins(18, 12, 18, 14), 6));
    for (const about::Library& lib : about::libraries())
        box->addWidget(ui::label(QStringLiteral("%1 %2 — %3").arg(lib.name, lib.version, lib.licence),
                                 QStringLiteral("fieldHint"), true));

    column->addWidget(ui::card(QStringLiteral("Your records"), &box, QMargins(18, 12, 18, 14), 6));
    const ui::DataFolderRow folder =
        ui::data_folder_row(box, [this](const QString& path) { return open_file(path); });
    data_folder_box = folder.box;
    open_folder_button = folder.button;

    column->addWidget(ui::label(about::NEVER_DECIDES, QStringLiteral("pageDesc"), true));

    close_button = ui::button(QStringLiteral("Close"), QStringLiteral("cta"));
    close_button->setDefault(true);
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
    column->addLayout(ui::right_row({close_button}));
    ui::name_from_labels(this);
    close_button->setFocus(Qt::OtherFocusReason);
    ui::set_handles({{data_folder_box, "data_folder_box"}, {open_folder_button, "open_folder_button"},
                     {close_button, "close_button"}});
}
