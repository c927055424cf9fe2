#pragma once
// Weigh-ins as the charts and the report use them.

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace weigh_ins {

// Weigh-ins whose date reads as an ISO date, oldest first; weigh-ins of one
// day keep their stored order.
QList<QPair<QDate, double>> dated(const QList<QPair<QString, double>>& stored);

} // namespace weigh_ins
