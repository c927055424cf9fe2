// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/present.h"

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
    return pinned_moment().isValid() ? pinned_moment() : QDateTime::currentDateTime();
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
