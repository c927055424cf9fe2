// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inside the sensor import only: the export's header and rows, read into
// compact numbers. Callers include core/sensor_import.h.

#include "core/sensor/stamps.h"
#include "core/sensor_import.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace sensor::detail {

// A usable row of the export as read, its timestamp not yet read in an order.
struct RawReading {
    Stamp stamp;
    bool mgdl;
    qint32 tenths;
    qint8 beyond;
};

// A glucose column ("Historic Glucose mmol/L", "Scan Glucose (mg/dL)") and
// its unit; absent when the header has none.
struct ValueColumn {
    qsizetype index = -1;
    QString unit;
};

// What one reading of an export gathers: the usable rows as compact
// numbers, what was left out, and the header's columns.
class ExportReader {
public:
    explicit ExportReader(bool latin1) : latin1_(latin1) {}

    // Hands every record of `text`, which ends where a record ends, to the
    // reader. False when the text is no export (no header near the top).
    bool take(QByteArrayView text);

    // Whether a text was decoded as UTF-8 before the file turned out not to
    // be: it must then be read again as Latin-1.
    bool read_again() const { return latin1_ && decoded_utf8_; }

    Parsed finish(std::optional<DateOrder> given) const;

private:
    QString text(QByteArrayView bytes);
    QByteArrayView cell(QByteArrayView bytes, QByteArray& scratch);
    void row(std::span<const QByteArrayView> fields);
    void header_row(std::span<const QByteArrayView> fields);
    void reading_row(std::span<const QByteArrayView> fields);

    bool latin1_;
    bool decoded_utf8_ = false;
    bool gave_up_ = false;
    std::deque<QByteArray> kept_;
    QByteArray type_scratch_, value_scratch_;
    QStringList header_;
    qsizetype stamp_col_ = -1, type_col_ = -1, before_header_ = 0;
    ValueColumn historic_, scan_, none_;
    int impossible_ = 0, insulin_ = 0;
    bool any_usable_ = false;
    QString first_stamp_;
    OrderVote vote_;
    std::vector<RawReading> raw_;
};

} // namespace sensor::detail
