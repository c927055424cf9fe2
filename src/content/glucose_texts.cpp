// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/glucose_texts.h"

#include "core/glucose.h"
#include "core/ketones.h"

namespace glucose_texts {

QString reading_alert(double mmol, double low, double high)
{
    switch (glucose::level_of(mmol, low, high)) {
    case glucose::Level::Hypo:
        // A dog can be at a hypo level without showing it, so such a reading is
        // treated now, whatever the dog's low target.
        return QStringLiteral("This is a hypo level even if your dog seems well. If your dog can eat, "
                              "give a small amount of its food now; if it can't, rub a little honey or "
                              "syrup on its gums. Follow the hypo steps on the red Emergency button, and "
                              "phone your vet now.");
    case glucose::Level::Low:
        return QStringLiteral("This reading is below your dog's low target. If your dog shows any "
                              "sign of a hypo, follow the hypo steps on the red Emergency button now, "
                              "and phone your vet before the next injection.");
    case glucose::Level::High:
        return QStringLiteral("This reading is above your dog's high target. Check a urine strip for "
                              "ketones. ")
               + QString::fromUtf8(ketones::RULE);
    case glucose::Level::InRange:
        break;
    }
    return {};
}

QString low_target_warning(double low_mmol)
{
    if (!(low_mmol < glucose::HYPO_MMOL))
        return {};
    return QStringLiteral("A low target under 3.3 mmol/L (60 mg/dL), where a hypo begins, would let "
                          "a hypo pass as in range. Check this target with your vet.");
}

} // namespace glucose_texts
