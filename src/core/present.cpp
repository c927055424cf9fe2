// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/present.h"

#include "core/clock_watch.h"

namespace present {

namespace {
QDateTime& pinned_moment()
{
    static QDateTime moment;
    return moment;
}
} // namespace

QDateTime now()
{
    const QDateTime moment = pinned_moment().isValid() ? pinned_moment() : QDateTime::currentDateTime();
    clock_watch::note(moment.toMSecsSinceEpoch());
    return moment;
}

QDate today()
{
    return now().date();
}

void pin(const QDateTime& moment)
{
    pinned_moment() = moment;
}

bool pinned()
{
    return pinned_moment().isValid();
}

} // namespace present
