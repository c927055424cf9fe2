// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/support_page.h"

#include "content/support_content.h"
#include "widgets/reading.h"
#include "widgets/ui.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QStackedWidget>
#include <QTextBrowser>

QolCheck::QolCheck(QWidget* parent)
    : QWidget(parent)
{
    QVBoxLayout* column = ui::scroll_page(this, QMargins(0, 0, 0, 0), 12);
    column->setContentsMargins(2, 2, 14, 2);

    column->addWidget(ui::label(
        QStringLiteral("A gentle way to take stock of how your dog is doing, based on the vet "
                       "“HHHHHMM” quality-of-life scale. Rate each from 0 (poor) to 10 (good) — "
                       "there are no right answers. It’s a private reflection to help you "
                       "notice things and to take to your vet. It is not saved, and it is not a "
                       "verdict."),
        QStringLiteral("pageDesc"), true));

    QVBoxLayout* card_layout = nullptr;
    QFrame* card = ui::card(QString(), &card_layout, QMargins(18, 14, 18, 16));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(14);
    for (int row = 0; row < quality_of_life_texts::ITEMS.size(); ++row) {
        const auto& item = quality_of_life_texts::ITEMS[row];
        auto* name = new QLabel(QStringLiteral("<b>%1</b><br><span style='color:#5d7488'>%2</span>")
                                    .arg(item.first, item.second));
        name->setTextFormat(Qt::RichText);
        name->setWordWrap(true);
        name->setMinimumWidth(170);  // wraps, so the card fits beside the list in a small window

        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, 10);
        slider->setValue(7);
        slider->setMinimumWidth(140);
        slider->setAccessibleName(item.first);

        auto* number = new QLabel(QStringLiteral("7"));
        number->setMinimumWidth(18);

        grid->addWidget(name, row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(number, row, 2);
        sliders << slider;
        numbers << number;
        connect(slider, &QSlider::valueChanged, this, &QolCheck::_update);
    }
    card_layout->addLayout(grid);
    column->addWidget(card);

    summary = new QLabel;
    summary->setTextFormat(Qt::RichText);
    summary->setWordWrap(true);
    column->addWidget(summary);

    column->addWidget(
        ui::label(QStringLiteral("Based on the HHHHHMM Scale — Hurt, Hunger, Hydration, Hygiene, "
                                 "Happiness, Mobility, More good days than bad — by Dr Alice "
                                 "Villalobos."),
            QStringLiteral("fieldHint"), true));
    column->addStretch(1);

    _update();
}

void QolCheck::_update()
{
    QList<int> scores;
    for (int i = 0; i < sliders.size(); ++i) {
        scores << sliders[i]->value();
        numbers[i]->setText(QString::number(sliders[i]->value()));
    }
    const quality_of_life_texts::Summary result = quality_of_life_texts::summary(scores);
    summary->setText(result.text);
    summary->setStyleSheet(QStringLiteral("color:%1; font-size:15px;").arg(result.colour));
}

SupportPage::SupportPage(QWidget* parent)
    : QWidget(parent)
{
    _build();
}

void SupportPage::_build()
{
    QVBoxLayout* column = reading::frame(this, QStringLiteral("Support"),
        QStringLiteral("A gentle, optional space — for help from other owners, for the harder "
                       "times, and for looking after yourself. None of this is medical advice; "
                       "for anything about your dog's care, your vet comes first."));
    reader = reading::reader();
    qol = new QolCheck;
    stack = new QStackedWidget;
    stack->addWidget(reader);
    stack->addWidget(qol);

    list = reading::list_beside(column, reading::titles_of(support_content::ARTICLES), stack);
    list->setAccessibleName(QStringLiteral("Support topics"));
    reader->setAccessibleName(QStringLiteral("Support article"));
    connect(list, &QListWidget::currentRowChanged, this, &SupportPage::_show);
    list->setCurrentRow(0);
    ui::set_handles({{list, "list"}, {stack, "stack"}, {reader, "reader"}});
}

void SupportPage::_show(int row)
{
    if (row < 0 || row >= support_content::ARTICLES.size())
        return;
    const support_content::Article& article = support_content::ARTICLES[row];
    if (article.interactive == QStringLiteral("qol")) {
        stack->setCurrentWidget(qol);
        return;
    }
    reading::show(reader,
        learn_content::article_html(
            article.title, article.body, QStringLiteral("Links"), article.links));
    stack->setCurrentWidget(reader);
}
