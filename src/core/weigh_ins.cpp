#include "core/weigh_ins.h"

#include "core/dates.h"

#include <algorithm>

namespace weigh_ins {

QList<QPair<QDate, double>> dated(const QList<QPair<QString, double>>& stored)
{
    QList<QPair<QDate, double>> out;
    for (const auto& [text, kg] : stored)
        if (const std::optional<QDate> d = dates::parse_iso(text))
            out.append({*d, kg});
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

} // namespace weigh_ins
