// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sections.h"

namespace dog_app {

const QList<Section> SECTIONS = {
    {SectionId::Home, QStringLiteral("Home"),
     QStringLiteral("How Fennick is right now: the next dose due, the daily observation check, and "
                    "at-a-glance cards for his weight and routine.")},
    {SectionId::MyDog, QStringLiteral("My dog"),
     QStringLiteral("Fennick's profile and photo, weight & body condition, his insulin set-up (the "
                    "dose your vet set), and your vet's contact details.")},
    {SectionId::Monitoring, QStringLiteral("Monitoring"),
     QStringLiteral("Glucose readings: a quick spot check, or a full curve that builds itself with "
                    "exercise shown as shaded bands and the nadir flagged.")},
    {SectionId::Insulin, QStringLiteral("Insulin & doses"),
     QStringLiteral("The dose helper (safe fractions of the dose you've set -- never an invented "
                    "one), the U-100 syringe converter, storage rules and reminders.")},
    {SectionId::Diet, QStringLiteral("Diet & weight"),
     QStringLiteral("The calorie calculator (on ideal weight), our own low-fat food list, the "
                    "true-fat-percentage converter, and treats.")},
    {SectionId::Learn, QStringLiteral("Learn"),
     QStringLiteral("Plain-English guides covering the whole subject -- all written in our own "
                    "words and credited to their sources.")},
    {SectionId::Support, QStringLiteral("Support"),
     QStringLiteral("A gentle, opt-in space: the quality-of-life check, help with coping and after "
                    "a loss, and UK helplines and community.")},
    {SectionId::Reports, QStringLiteral("Reports"),
     QStringLiteral("A clean PDF to hand the vet -- Fennick's details, weight, a glucose curve, the "
                    "saved diet and recent records.")},
    {SectionId::Sources, QStringLiteral("Sources"),
     QString::fromUtf8("Every source the app's information is built on — the calorie science, the "
                       "food data, and the veterinary and support references — gathered in one "
                       "place.")},
};

} // namespace dog_app
