// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sections of the sidebar, in order: what each is called and what it
// holds. The window builds each section's page from its id.

#include <QList>
#include <QString>

namespace dog_app {

enum class SectionId { Home, MyDog, Monitoring, Insulin, Diet, Learn, Support, Reports, Sources };

struct Section {
    SectionId id;
    QString title;
    QString description;
};
extern const QList<Section> SECTIONS;

} // namespace dog_app
