// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The benchmarks' one measure of memory.

#include <QByteArray>
#include <QFile>
#include <QString>

// The peak memory of this process since it started its program, in KiB:
// VmHWM, as ru_maxrss would count what the parent held when it was forked.
inline long peak_rss_kib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}
