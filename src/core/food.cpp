// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/food.h"

namespace foods {

std::optional<double> dry_matter_fat(double fat, double moist)
{
    if (moist >= 100.0)
        return std::nullopt;
    return fat / (100.0 - moist) * 100.0;
}

bool fat_within(double dry_matter, double limit)
{
    return dry_matter <= limit;
}

} // namespace foods
