// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/present.h"

namespace present {

namespace {
QDateTime& pinned()
{
    static QDateTime moment;
    return moment;
}
} // namespace

QDateTime now()
{
    return pinned().isValid() ? pinned() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void pin(const QDateTime& moment)
{
    pinned() = moment;
}

} // namespace present
