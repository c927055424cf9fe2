// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's pages: each section's page built the first time it is
// chosen, My dog's tabs, the way from one section to another, and unsaved
// profile edits settled before the Profile tab is left.
#include "app/main_window.h"

#include "app/sections.h"
#include "core/records/model.h"
#include "pages/care_records_tabs.h"
#include "pages/diet_page.h"
#include "pages/home_page.h"
#include "pages/insulin_page.h"
#include "pages/learn_page.h"
#include "pages/monitoring_page.h"
#include "pages/profile_page.h"
#include "pages/reports_page.h"
#include "pages/sources_page.h"
#include "pages/support_page.h"
#include "pages/weight_page.h"
#include "widgets/ui.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>

using dog_app::Section;
using dog_app::SECTIONS;

QWidget* MainWindow::_build_page(const Section& section)
{
    switch (section.id) {
    case dog_app::SectionId::Home:
        home_page = new HomePage(model_, stack);
        connect(home_page, &HomePage::start_here_chosen, this, [this] { nav->setCurrentRow(1); });
        return home_page;
    case dog_app::SectionId::MyDog:
        return _my_dog_tabs();
    case dog_app::SectionId::Monitoring:
        return new MonitoringPage(model_, stack);
    case dog_app::SectionId::Insulin:
        return new InsulinDosesPage(model_, stack);
    case dog_app::SectionId::Diet:
        return new DietPage(model_, stack);
    case dog_app::SectionId::Learn:
        return new LearnPage(stack);
    case dog_app::SectionId::Support:
        return new SupportPage(stack);
    case dog_app::SectionId::Reports:
        return new ReportsPage(model_, stack);
    case dog_app::SectionId::Sources:
        return new SourcesPage(stack);
    }
    return new QWidget(stack);
}

QWidget* MainWindow::_my_dog_tabs()
{
    my_dog = new QTabWidget(stack);
    my_dog->setObjectName(QStringLiteral("sub"));
    profile_page = new ProfilePage(model_, my_dog);
    my_dog->addTab(profile_page, QStringLiteral("Profile"));
    // The weight tab is built the first time it is chosen, so years of
    // weigh-ins cost the first visit to My dog nothing.
    my_dog->addTab(new QWidget, WEIGHT_TAB);
    care_page = new CareRecordsPage(model_, my_dog);
    my_dog->addTab(care_page, QStringLiteral("Medicines && seasons"));
    // Connected after both tabs exist, so building the widget reloads nothing.
    connect(my_dog, &QTabWidget::currentChanged, this, [this](int index) {
        if (dog_tab_ == 0 && index != 0 && !_leave_profile()) {
            const QSignalBlocker block(my_dog);
            my_dog->setCurrentIndex(0);
            return;
        }
        dog_tab_ = index;
        if (index == 1 && !weight_page)
            weight_tab();
        ui::name_from_labels(my_dog->widget(index));
    });
    return my_dog;
}

WeightPage* MainWindow::weight_tab()
{
    if (weight_page || !my_dog)
        return weight_page;
    weight_page = new WeightPage(model_, my_dog);
    ui::replace_tab(my_dog, 1, weight_page);
    return weight_page;
}

QWidget* MainWindow::page(int row)
{
    if (row < 0 || row >= stack->count())
        return nullptr;
    if (!built_.at(row)) {
        built_[row] = true;
        QWidget* empty = stack->widget(row);
        QWidget* page = _build_page(SECTIONS.at(row));
        stack->insertWidget(row, page);
        stack->removeWidget(empty);
        delete empty;
        ui::name_from_labels(page);
    }
    return stack->widget(row);
}

void MainWindow::_on_nav(int row)
{
    if (row < 0)
        return;
    if (stack->widget(nav_row_) == my_dog && row != nav_row_ && dog_tab_ == 0 && !_leave_profile()) {
        const QSignalBlocker block(nav);
        nav->setCurrentRow(nav_row_);
        return;
    }
    nav_row_ = row;
    // A page shows its records when they change, or when it is shown again
    // after they changed while it was hidden.
    stack->setCurrentWidget(page(row));
    _refresh_time();
}

bool MainWindow::_leave_profile()
{
    if (!profile_page || !profile_page->has_unsaved_changes())
        return true;
    switch (ui::ask_save_discard(
        this, QStringLiteral("Unsaved changes"),
        QStringLiteral("Your dog's profile has changes that haven't been saved.\n\n"
                       "Save them now?"))) {
    case ui::Choice::Save:
        return profile_page->save();
    case ui::Choice::Discard:
        profile_page->discard_changes();
        return true;
    case ui::Choice::Cancel:
        break;
    }
    return false;
}
