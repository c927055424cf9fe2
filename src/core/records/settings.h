// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's settings (app_settings.csv): each one's stored name, its
// type and the value it has until the owner changes it, in one table, and a
// read-only view of the stored settings that answers in those types.

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace records {

enum class Setting {
    GlucoseUnit,      // the unit glucose is shown and entered in
    TargetLow,        // the target range, in mmol/L
    TargetHigh,
    SmoothCurve,      // a glucose curve drawn smoothed
    PartMealRule,     // the vet's rule for a part-eaten meal
    RemindOn,         // remind me at injection times
    RemindLead,       // minutes before: 0, 5, 10 or 15
    RemindRepeat,     // every 15 minutes until recorded
    RunInTray,        // keep running in the tray
    StartAtLogin,     // start when I log in
    TrayTold,         // the owner was told once that it keeps running
    DietDailyTarget,  // the saved meal's targets
    DietMealsPerDay,
    DietSavedDate,
    LastVisit,        // the day of the last vet visit
    InsulinOpened,    // the day the bottle in use was opened
};

enum class SettingType { Flag, Whole, Number, Text, Day };

struct SettingInfo {
    Setting setting;
    QString key;          // as stored
    SettingType type;
    QString default_text; // as it would be stored; empty: none
};

// Every setting, in the order of the enumeration.
const QList<SettingInfo>& all_settings();
const SettingInfo& info(Setting setting);
inline const QString& key(Setting setting) { return info(setting).key; }
// "1" or "0", as a flag is stored.
QString flag_text(bool on);

// The settings as stored, read-only: of a name stored twice (by hand; the
// program never writes one twice) the first counts. Each answer falls back on the table's default where nothing is
// stored or the stored text is not of the setting's type.
class Settings {
public:
    Settings() = default;
    explicit Settings(const QList<QPair<QString, QString>>& stored);

    // The stored text, nothing when absent.
    std::optional<QString> stored(Setting setting) const;
    std::optional<QString> stored(const QString& key) const;
    // The stored text, else the default.
    QString text(Setting setting) const;
    bool flag(Setting setting) const;
    // A number, nothing when neither the stored text nor the default is one.
    std::optional<double> number(Setting setting) const;
    std::optional<int> whole(Setting setting) const;
    // An ISO day, nothing when none is stored.
    std::optional<QDate> day(Setting setting) const;
    const QList<QPair<QString, QString>>& items() const { return items_; }

private:
    QList<QPair<QString, QString>> items_;
};

} // namespace records
