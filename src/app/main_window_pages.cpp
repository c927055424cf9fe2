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
        home_page_ = new HomePage(model_, stack_);
        connect(home_page_, &HomePage::start_here_chosen, this, [this] { nav_->setCurrentRow(1); });
        return home_page_;
    case dog_app::SectionId::MyDog:
        return _my_dog_tabs();
    case dog_app::SectionId::Monitoring:
        return new MonitoringPage(model_, stack_);
    case dog_app::SectionId::Insulin:
        return new InsulinDosesPage(model_, stack_);
    case dog_app::SectionId::Diet:
        return new DietPage(model_, stack_);
    case dog_app::SectionId::Learn:
        return new LearnPage(stack_);
    case dog_app::SectionId::Support:
        return new SupportPage(stack_);
    case dog_app::SectionId::Reports:
        return new ReportsPage(model_, stack_);
    case dog_app::SectionId::Sources:
        return new SourcesPage(stack_);
    }
    return new QWidget(stack_);
}

QWidget* MainWindow::_my_dog_tabs()
{
    my_dog_ = new QTabWidget(stack_);
    my_dog_->setObjectName(QStringLiteral("sub"));
    // Each tab is built where it is put (see ui::tab_pages).
    QWidget* tabs_stack = ui::tab_pages(my_dog_);
    profile_page_ = new ProfilePage(model_, tabs_stack);
    my_dog_->addTab(profile_page_, QStringLiteral("Profile"));
    // The weight tab is built the first time it is chosen, so years of
    // weigh-ins cost the first visit to My dog nothing.
    my_dog_->addTab(new QWidget, WEIGHT_TAB);
    care_page_ = new CareRecordsPage(model_, tabs_stack);
    my_dog_->addTab(care_page_, QStringLiteral("Medicines && seasons"));
    ui::set_handles({{my_dog_, "my_dog"}, {profile_page_, "profile_page"}});
    // Connected after both tabs exist, so building the widget reloads nothing.
    connect(my_dog_, &QTabWidget::currentChanged, this, [this](int index) {
        if (dog_tab_ == 0 && index != 0 && !_leave_profile()) {
            const QSignalBlocker block(my_dog_);
            my_dog_->setCurrentIndex(0);
            return;
        }
        dog_tab_ = index;
        if (index == 1 && !weight_page_)
            weight_tab();
        ui::name_from_labels(my_dog_->widget(index));
    });
    return my_dog_;
}

WeightPage* MainWindow::weight_tab()
{
    if (weight_page_ || !my_dog_)
        return weight_page_;
    weight_page_ = new WeightPage(model_, my_dog_);
    ui::set_handle(weight_page_, "weight_page");
    ui::replace_tab(my_dog_, 1, weight_page_);
    return weight_page_;
}

QWidget* MainWindow::page(int row)
{
    if (row < 0 || row >= stack_->count())
        return nullptr;
    if (!built_.at(row)) {
        built_[row] = true;
        QWidget* empty = stack_->widget(row);
        QWidget* page = _build_page(SECTIONS.at(row));
        stack_->insertWidget(row, page);
        stack_->removeWidget(empty);
        delete empty;
        ui::name_from_labels(page);
    }
    return stack_->widget(row);
}

void MainWindow::_on_nav(int row)
{
    if (row < 0)
        return;
    if (stack_->widget(nav_row_) == my_dog_ && row != nav_row_ && dog_tab_ == 0 && !_leave_profile()) {
        const QSignalBlocker block(nav_);
        nav_->setCurrentRow(nav_row_);
        return;
    }
    nav_row_ = row;
    // A page shows its records when they change, or when it is shown again
    // after they changed while it was hidden.
    stack_->setCurrentWidget(page(row));
    _refresh_time();
}

bool MainWindow::_leave_profile()
{
    if (!profile_page_ || !profile_page_->has_unsaved_changes())
        return true;
    switch (ui::ask_save_discard(
        this, QStringLiteral("Unsaved changes"),
        QStringLiteral("Your dog's profile has changes that haven't been saved.\n\n"
                       "Save them now?"))) {
    case ui::Choice::Save:
        return profile_page_->save();
    case ui::Choice::Discard:
        profile_page_->discard_changes();
        return true;
    case ui::Choice::Cancel:
        break;
    }
    return false;
}
