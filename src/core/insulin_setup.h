// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which insulin the dog has, at what strength, and what it is given with: a
// syringe of a strength or a pen. A syringe whose strength differs from the
// insulin's gives the wrong dose, so that pairing is refused; what can be
// drawn up or dialled in depends on the device's step.

#include "core/storage.h"

#include <QList>
#include <QString>
#include <optional>

namespace insulin {

// An insulin the profile offers, by the name it is stored under; strength
// 0 means the owner picks the strength the vet named.
struct Product {
    QString name;
    int strength = 0;
};
extern const QList<Product> PRODUCTS;
// "Caninsulin (blue-top) — U-40"; "Other — pick the strength your vet named".
QString product_label(const Product& product);
// "U-40", "U-100"; empty for 0.
QString strength_text(int strength);

enum class Device {
    Unset,
    SyringeU40,
    SyringeU100,
    VetPen8,
    VetPen16,
    // A stored profile that named "VetPen" as the insulin: the pen, size not known.
    VetPenUnknown,
    OtherPen,
};

// The devices the profile offers: the text stored under "device" and the label shown.
struct DeviceChoice {
    Device device;
    QString key;
    QString label;
};
extern const QList<DeviceChoice> DEVICES;

struct Setup {
    QString insulin; // a product's name, or empty when not known
    int strength = 0; // units per ml: 40 or 100; 0 when not known
    Device device = Device::Unset;
    double pen_step = 0.0; // another pen's step in units; 0 when not known
};

// The setup a profile holds. Older profiles keep working: "U-40
// (recommended)" is a U-40 syringe, and an insulin stored as "VetPen" is
// that pen with the insulin in it not yet known.
Setup setup_of(const storage::Profile& profile);
// Writes the setup under its keys (insulin_type, insulin_strength, device,
// pen_step) and the syringe's strength under "syringe", which older versions read.
void write_setup(storage::Profile& profile, const Setup& setup);

enum class Verdict { Ok, Warn, Refuse };
struct Check {
    Verdict verdict = Verdict::Ok;
    QString message; // plain words; empty for Ok
};
// Whether the setup can be saved: a syringe of the wrong strength, a pen
// that does not take this insulin, or a strength not picked is refused; an
// unusual but possible pairing is saved with a warning.
Check check(const Setup& setup);
// True when a stored setup holds something check() refuses, so the dose
// must not be printed for a stranger until it is mended.
bool mismatched(const storage::Profile& profile);
// The caution shown on Home, Insulin & doses and the Profile page while a
// stored setup is refused; empty when there is none.
QString caution_text(const storage::Profile& profile);

// True for a VetPen of either size, or of a size not yet known.
bool is_vetpen(Device device);

// How many days an opened bottle of the insulin lasts, as its leaflet gives
// it: Caninsulin's bottle 42, ProZinc 60. Nothing for another insulin, or
// for a cartridge in a VetPen, whose own leaflet is to be read.
std::optional<int> days_after_opening(const QString& insulin, bool pen);

// The smallest amount the device measures: half a unit on a syringe or a
// VetPen 8, a whole unit on a VetPen 16 (or a VetPen of unknown size),
// another pen's own step.
double step(const Setup& setup);

// What the dose is given with: "U-40 syringe", "VetPen 8 pen (half-unit
// steps)"; empty when not known. device_words puts "a" before it.
QString device_name(const Setup& setup);
QString device_words(const Setup& setup);
// The insulin and its strength: "Caninsulin (blue-top), U-40"; "Other
// insulin, U-100"; empty when nothing is known.
QString insulin_words(const Setup& setup);

// Every dose the program shows: no trailing zero, never a bare leading
// point, "unit" for exactly one: "4 units", "4.5 units", "0.5 units", "1 unit".
QString units_text(double units);
// The number alone, as units_text writes it: "4", "4.5", "0.75".
QString units_number(double units);

} // namespace insulin
