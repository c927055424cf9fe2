// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/records/settings.h"

#include "core/numbers.h"

namespace records {

// Holds the table of settings and answers typed questions about the stored ones. A typed reader
// finds the stored text through stored(), which gets the name from key() and info(), then tries to
// read that text as its type; flag, number and whole fall back on the table's default text, while
// day has no fallback. The table is a function-local static, built on first use, so it can be
// asked for while another file's globals are still being set up.
const QList<SettingInfo>& all_settings()
{
    using T = SettingType;
    static const QList<SettingInfo> table = {
        {Setting::GlucoseUnit, QStringLiteral("glucose_unit"), T::Text, QStringLiteral("mmol/L")},
        {Setting::TargetLow, QStringLiteral("target_low"), T::Number, QStringLiteral("5")},
        {Setting::TargetHigh, QStringLiteral("target_high"), T::Number, QStringLiteral("14")},
        {Setting::SmoothCurve, QStringLiteral("smooth_curve"), T::Flag, QStringLiteral("0")},
        {Setting::PartMealRule, QStringLiteral("part_meal_rule"), T::Text, QString()},
        {Setting::RemindOn, QStringLiteral("remind_on"), T::Flag, QStringLiteral("1")},
        {Setting::RemindLead, QStringLiteral("remind_lead_minutes"), T::Whole, QStringLiteral("0")},
        {Setting::RemindRepeat, QStringLiteral("remind_repeat"), T::Flag, QStringLiteral("1")},
        {Setting::RunInTray, QStringLiteral("run_in_tray"), T::Flag, QStringLiteral("1")},
        {Setting::StartAtLogin, QStringLiteral("start_at_login"), T::Flag, QStringLiteral("0")},
        {Setting::TrayTold, QStringLiteral("tray_told"), T::Flag, QStringLiteral("0")},
        {Setting::DietDailyTarget, QStringLiteral("diet_daily_target"), T::Number, QString()},
        {Setting::DietMealsPerDay, QStringLiteral("diet_meals_per_day"), T::Number, QString()},
        {Setting::DietSavedDate, QStringLiteral("diet_saved_date"), T::Day, QString()},
        {Setting::LastVisit, QStringLiteral("report_last_visit"), T::Day, QString()},
        {Setting::InsulinOpened, QStringLiteral("insulin_opened"), T::Day, QString()},
    };
    return table;
}

// The enumerator's value is used as the row number, so a row out of the enumeration's order would
// hand back another setting's name and default.
const SettingInfo& info(Setting setting)
{
    return all_settings().at(qsizetype(setting));
}

QString flag_text(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

Settings::Settings(const QList<QPair<QString, QString>>& stored) : items_(stored) {}

std::optional<QString> Settings::stored(const QString& name) const
{
    for (const auto& [k, text] : items_)
        if (k == name)
            return text;
    return std::nullopt;
}

std::optional<QString> Settings::stored(Setting setting) const
{
    return stored(key(setting));
}

// A stored empty text counts as stored and is returned as it is; the default stands in only when
// the name is absent.
QString Settings::text(Setting setting) const
{
    return stored(setting).value_or(info(setting).default_text);
}

bool Settings::flag(Setting setting) const
{
    // An absent setting becomes an empty string here, which is neither "1" nor "0", so absent and
    // unreadable text both end at the table's default.
    const QString t = stored(setting).value_or(QString()).trimmed();
    if (t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("0"))
        return false;
    return info(setting).default_text == QLatin1String("1");
}

std::optional<double> Settings::number(Setting setting) const
{
    if (const std::optional<double> n = num::parse(stored(setting).value_or(QString())))
        return n;
    return num::parse(info(setting).default_text);
}

std::optional<int> Settings::whole(Setting setting) const
{
    bool ok = false;
    // toInt takes the whole text or fails: "7.5", "ten" or a number too large for an int clears
    // ok, and the default is tried instead. The range isn't checked, so a stored lead of 7 comes
    // back as 7.
    const int n = stored(setting).value_or(QString()).trimmed().toInt(&ok);
    if (ok)
        return n;
    const int d = info(setting).default_text.toInt(&ok);
    return ok ? std::optional<int>(d) : std::nullopt;
}

std::optional<QDate> Settings::day(Setting setting) const
{
    const QDate d = QDate::fromString(stored(setting).value_or(QString()).trimmed(), Qt::ISODate);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

} // namespace records
