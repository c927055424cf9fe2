// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/insulin_setup.h"

#include "core/numbers.h"

#include <cmath>

namespace insulin {

namespace {

const QString OTHER = QStringLiteral("Other");
const QString LEGACY_VETPEN = QStringLiteral("VetPen");

// "Caninsulin" for "Caninsulin (blue-top)"; "This insulin" for Other.
QString short_name(const QString& insulin)
{
    if (insulin == OTHER || insulin.isEmpty())
        return QStringLiteral("This insulin");
    const qsizetype bracket = insulin.indexOf(QStringLiteral(" ("));
    return bracket < 0 ? insulin : insulin.left(bracket);
}

bool is_caninsulin(const QString& insulin)
{
    return insulin.startsWith(QStringLiteral("Caninsulin"));
}

int syringe_strength(Device device)
{
    if (device == Device::SyringeU40)
        return 40;
    if (device == Device::SyringeU100)
        return 100;
    return 0;
}

int parse_strength(QString text)
{
    text = text.trimmed();
    text.remove(QStringLiteral(" (recommended)"));
    if (text == QStringLiteral("U-40"))
        return 40;
    if (text == QStringLiteral("U-100"))
        return 100;
    return 0;
}

const Product* product_named(const QString& name)
{
    for (const Product& product : PRODUCTS)
        if (product.name == name)
            return &product;
    return nullptr;
}

} // namespace

bool is_vetpen(Device device)
{
    return device == Device::VetPen8 || device == Device::VetPen16
        || device == Device::VetPenUnknown;
}

const QList<Product> PRODUCTS = {
    { QStringLiteral("Caninsulin (blue-top)"), 40 },
    { QStringLiteral("Caninsulin (purple-top)"), 40 },
    { QStringLiteral("ProZinc"), 40 },
    { OTHER, 0 },
};

const QList<DeviceChoice> DEVICES = {
    { Device::SyringeU40, QStringLiteral("U-40 syringe"), QStringLiteral("U-40 syringe") },
    { Device::SyringeU100, QStringLiteral("U-100 syringe"), QStringLiteral("U-100 syringe") },
    { Device::VetPen8, QStringLiteral("VetPen 8"),
        QStringLiteral("VetPen 8 pen (half-unit steps)") },
    { Device::VetPen16, QStringLiteral("VetPen 16"),
        QStringLiteral("VetPen 16 pen (whole-unit steps)") },
    { Device::OtherPen, QStringLiteral("Another pen"), QStringLiteral("Another pen") },
};

QString strength_text(int strength)
{
    return strength > 0 ? QStringLiteral("U-%1").arg(strength) : QString();
}

QString product_label(const Product& product)
{
    if (product.strength == 0)
        return product.name + QStringLiteral(" — pick the strength your vet named");
    return product.name + QStringLiteral(" — ") + strength_text(product.strength);
}

Setup setup_of(const storage::Profile& profile)
{
    Setup setup;
    const QString stored = profile.value(QStringLiteral("insulin_type")).trimmed();
    const QString device_key = profile.value(QStringLiteral("device")).trimmed();
    if (stored == LEGACY_VETPEN) {
        setup.device = Device::VetPenUnknown;
    } else if (const Product* product = product_named(stored)) {
        setup.insulin = product->name;
        setup.strength = product->strength;
    }
    if (setup.strength == 0 && setup.insulin == OTHER)
        setup.strength = parse_strength(profile.value(QStringLiteral("insulin_strength")));

    for (const DeviceChoice& choice : DEVICES)
        if (choice.key == device_key)
            setup.device = choice.device;
    if (setup.device == Device::Unset) {
        // Older profiles name only a syringe.
        const int syringe = parse_strength(profile.value(QStringLiteral("syringe")));
        if (syringe == 40)
            setup.device = Device::SyringeU40;
        else if (syringe == 100)
            setup.device = Device::SyringeU100;
    }
    if (setup.device == Device::OtherPen) {
        const double pen_step = num::parse_or(profile.value(QStringLiteral("pen_step")), 0.0);
        setup.pen_step = pen_step > 0 ? pen_step : 0.0;
    }
    return setup;
}

void write_setup(storage::Profile& profile, const Setup& setup)
{
    QString device_key;
    for (const DeviceChoice& choice : DEVICES)
        if (choice.device == setup.device)
            device_key = choice.key;
    profile.set(QStringLiteral("insulin_type"), setup.insulin);
    profile.set(QStringLiteral("insulin_strength"), strength_text(setup.strength));
    profile.set(QStringLiteral("syringe"), strength_text(syringe_strength(setup.device)));
    profile.set(QStringLiteral("device"), device_key);
    profile.set(QStringLiteral("pen_step"),
        setup.device == Device::OtherPen && setup.pen_step > 0 ? num::general(setup.pen_step)
                                                               : QString());
}

Check check(const Setup& setup)
{
    const QString name = short_name(setup.insulin);
    if (setup.insulin == OTHER && setup.strength == 0)
        return { Verdict::Refuse,
            QStringLiteral("Pick the strength your vet named for this insulin (U-40 or U-100 — "
                           "it is on the bottle).") };
    if (setup.insulin.isEmpty()) {
        if (is_vetpen(setup.device))
            return { Verdict::Refuse,
                QStringLiteral("VetPen is the pen, not the insulin. Pick the insulin that is in "
                               "it, and which VetPen it is.") };
        return {};
    }
    if (setup.device == Device::Unset)
        return { Verdict::Refuse,
            QStringLiteral("Pick the syringe or pen you give the insulin with.") };
    if (const int syringe = syringe_strength(setup.device);
        syringe != setup.strength && syringe > 0)
        return { Verdict::Refuse,
            QStringLiteral("%1 is %2: it must be drawn up with a %2 syringe. A %3 syringe would "
                           "give the wrong dose.")
                .arg(name, strength_text(setup.strength), strength_text(syringe)) };
    if (is_vetpen(setup.device) && !is_caninsulin(setup.insulin))
        return { Verdict::Refuse,
            QStringLiteral("VetPen takes only Caninsulin cartridges: it can't be used with %1.")
                .arg(setup.insulin == OTHER ? QStringLiteral("another insulin") : name) };
    if (setup.device == Device::VetPenUnknown)
        return { Verdict::Refuse,
            QStringLiteral("Pick which VetPen it is: VetPen 8 (half-unit steps) or VetPen 16 "
                           "(whole-unit steps).") };
    if (setup.device == Device::OtherPen) {
        if (!(setup.pen_step > 0))
            return { Verdict::Refuse, QStringLiteral("Pick the step your pen dials in.") };
        if (setup.insulin != OTHER)
            return { Verdict::Warn,
                QStringLiteral("%1 is not usually given with this kind of pen. Check with your vet "
                               "that the pen is made for %1 at %2.")
                    .arg(name, strength_text(setup.strength)) };
    }
    return {};
}

bool mismatched(const storage::Profile& profile)
{
    return check(setup_of(profile)).verdict == Verdict::Refuse;
}

QString caution_text(const storage::Profile& profile)
{
    const Check result = check(setup_of(profile));
    if (result.verdict != Verdict::Refuse)
        return {};
    return QStringLiteral("Check the insulin and syringe in My dog: ") + result.message
        + QStringLiteral(" Until this is mended, the sitter sheet leaves the dose out.");
}

double step(const Setup& setup)
{
    switch (setup.device) {
    case Device::VetPen16:
    case Device::VetPenUnknown:
        return 1.0;
    case Device::OtherPen:
        return setup.pen_step > 0 ? setup.pen_step : 1.0;
    case Device::Unset:
    case Device::SyringeU40:
    case Device::SyringeU100:
    case Device::VetPen8:
        break;
    }
    return 0.5;
}

QString device_name(const Setup& setup)
{
    switch (setup.device) {
    case Device::Unset:
        return {};
    case Device::SyringeU40:
        return QStringLiteral("U-40 syringe");
    case Device::SyringeU100:
        return QStringLiteral("U-100 syringe");
    case Device::VetPen8:
        return QStringLiteral("VetPen 8 pen (half-unit steps)");
    case Device::VetPen16:
        return QStringLiteral("VetPen 16 pen (whole-unit steps)");
    case Device::VetPenUnknown:
        return QStringLiteral("VetPen pen");
    case Device::OtherPen:
        return setup.pen_step > 0
            ? QStringLiteral("pen that dials in steps of %1").arg(units_text(setup.pen_step))
            : QStringLiteral("pen");
    }
    return {};
}

QString device_words(const Setup& setup)
{
    const QString name = device_name(setup);
    return name.isEmpty() ? name : QStringLiteral("a ") + name;
}

QString insulin_words(const Setup& setup)
{
    if (setup.insulin.isEmpty())
        return {};
    const QString name = setup.insulin == OTHER ? QStringLiteral("Other insulin") : setup.insulin;
    if (setup.strength == 0)
        return name + QStringLiteral(", strength not set");
    return name + QStringLiteral(", ") + strength_text(setup.strength);
}

QString units_number(double units)
{
    if (!std::isfinite(units))
        return QStringLiteral("0");
    // Doses are whole, half or quarter units; six significant digits keep
    // a dose and any part of one without a trailing zero.
    return num::general(units);
}

QString units_text(double units)
{
    const QString number = units_number(units);
    return number
        + (number == QStringLiteral("1") ? QStringLiteral(" unit") : QStringLiteral(" units"));
}

std::optional<int> days_after_opening(const QString& insulin, bool pen)
{
    if (pen)
        return std::nullopt;
    if (insulin.startsWith(QStringLiteral("Caninsulin")))
        return 42;
    if (insulin == QStringLiteral("ProZinc"))
        return 60;
    return std::nullopt;
}

} // namespace insulin
