// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/dose_history.h"

#include "core/dates.h"
#include "core/dose_clock.h"
#include "core/injections.h"
#include "core/numbers.h"
#include "core/times.h"

#include <algorithm>

namespace dose_history {

namespace {

const QString& DATE = storage::field::DATE;
const QString DOSE = QStringLiteral("dose");
const QString FREQUENCY = QStringLiteral("frequency");
const QString TIME_AM = QStringLiteral("time_am");
const QString TIME_PM = QStringLiteral("time_pm");

// A dose compares by its number when it reads as one ("4.50" is "4.5").
QString dose_key(const QString& text)
{
    const std::optional<double> n = num::parse(text.trimmed());
    return n ? num::shortest(*n) : text.trimmed();
}

bool same_dose(const storage::Profile& a, const storage::Profile& b)
{
    return dose_key(a.value(DOSE)) == dose_key(b.value(DOSE))
           && a.value(FREQUENCY).trimmed() == b.value(FREQUENCY).trimmed()
           && a.value(TIME_AM).trimmed() == b.value(TIME_AM).trimmed()
           && a.value(TIME_PM).trimmed() == b.value(TIME_PM).trimmed();
}

storage::Record row_of(const QString& date, const QString& time, const storage::Profile& p)
{
    return storage::Record{{DATE, date},
                           {DOSE, p.value(DOSE).trimmed()},
                           {FREQUENCY, p.value(FREQUENCY).trimmed()},
                           {TIME_AM, p.value(TIME_AM).trimmed()},
                           {TIME_PM, p.value(TIME_PM).trimmed()},
                           {TIME_FIELD, time}};
}

struct Dated {
    QDate day;
    std::optional<QTime> time;
    qint64 from_ms;  // the moment it came into force
    storage::Record row;
};

InForce of_row(const storage::Record& r, std::optional<QDate> since, std::optional<QTime> time)
{
    return InForce{r.value(DOSE), r.value(FREQUENCY), r.value(TIME_AM), r.value(TIME_PM), since, time, true};
}

InForce of_dated(const Dated& d)
{
    return of_row(d.row, d.day, d.time);
}

// The dated rows, oldest first (rows of one moment in stored order).
QList<Dated> dated(const QList<storage::Record>& history)
{
    QList<Dated> out;
    for (const storage::Record& r : history)
        if (const std::optional<QDate> d = dates::parse_iso(r.value(DATE))) {
            const std::optional<QTime> t = times::time_of_day(r.value(TIME_FIELD));
            out.append({*d, t, dose_clock::ms_at(*d, t.value_or(QTime(0, 0))), r});
        }
    std::stable_sort(out.begin(), out.end(),
                     [](const Dated& a, const Dated& b) { return a.from_ms < b.from_ms; });
    return out;
}

InForce in_force_ms(const QList<storage::Record>& history, const storage::Profile& profile, qint64 moment)
{
    if (history.isEmpty())
        return InForce{profile.value(DOSE), profile.value(FREQUENCY), profile.value(TIME_AM),
                       profile.value(TIME_PM), std::nullopt, std::nullopt, true};
    std::optional<InForce> found;
    for (const Dated& d : dated(history))
        if (d.from_ms <= moment)
            found = of_dated(d);
    if (found)
        return *found;
    // Before the first change: the dose kept from before it, if one was.
    for (const storage::Record& r : history)
        if (r.value(DATE).trimmed().isEmpty())
            return of_row(r, std::nullopt, std::nullopt);
    InForce unknown;
    unknown.known = false;
    return unknown;
}

} // namespace

QList<storage::Record> changes(const storage::Profile& before, const storage::Profile& after,
                               const QDateTime& now, const QList<storage::Record>& history)
{
    return changes_knowing(before, after, now, history.isEmpty());
}

QList<storage::Record> changes_knowing(const storage::Profile& before, const storage::Profile& after,
                                       const QDateTime& now_arg, bool history_empty)
{
    if (same_dose(before, after))
        return {};
    const QDateTime now = dose_clock::local(now_arg);
    QList<storage::Record> rows;
    if (history_empty && !before.value(DOSE).trimmed().isEmpty())
        rows << row_of(QString(), QString(), before);
    rows << row_of(dates::iso(now.date()), now.time().toString(QStringLiteral("HH:mm")), after);
    return rows;
}

InForce in_force(const QList<storage::Record>& history, const storage::Profile& profile,
                 const QDateTime& moment)
{
    return in_force_ms(history, profile, dose_clock::ms(moment));
}

InForce in_force(const QList<storage::Record>& history, const storage::Profile& profile,
                 const QDate& day)
{
    // A change at any moment of the day: before the next day starts.
    return in_force_ms(history, profile, dose_clock::ms_at(day.addDays(1), QTime(0, 0)) - 1);
}

QList<InForce> changes_between(const QList<storage::Record>& history, const QDate& from,
                               const QDate& to)
{
    QList<InForce> out;
    for (const Dated& d : dated(history))
        if (d.day >= from && d.day <= to)
            out << of_dated(d);
    return out;
}

QString describe(const InForce& dose)
{
    if (!dose.known)
        return QStringLiteral("not known");
    QString text = dose.dose.trimmed().isEmpty() ? QStringLiteral("not recorded")
                                                 : injections::units_text(dose.dose.trimmed());
    if (!dose.frequency.trimmed().isEmpty())
        text += ", " + dose.frequency.trimmed().toLower();
    QStringList times;
    for (const QString& t : {dose.time_am, dose.time_pm})
        if (!t.trimmed().isEmpty())
            times << t.trimmed();
    const bool once = dose.frequency.trimmed().toLower().startsWith(QLatin1String("once"));
    if (once && times.size() > 1)
        times = times.mid(0, 1);
    if (!times.isEmpty())
        text += " (" + times.join(QStringLiteral(" and ")) + ")";
    return text;
}

} // namespace dose_history
