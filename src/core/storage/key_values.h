// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The key-value files: the dog's profile and the program's settings, one
// name and one value a line.

#include "core/storage/records.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace storage {

Profile load_profile();
void save_profile(const Profile& record);
// Every stored setting, name and text, in stored order.
QList<QPair<QString, QString>> load_settings();
std::optional<QString> get_setting(const QString& key, const std::optional<QString>& dflt = std::nullopt);
QString get_setting_or(const QString& key, const QString& dflt);
void set_setting(const QString& key, const QString& value);
// Several settings in one write: all of them saved, or none.
void set_settings(const QList<QPair<QString, QString>>& changes);

} // namespace storage
