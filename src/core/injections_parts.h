// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inside the injection log's files only: what its pieces share. Callers
// include core/injections.h.

#include "core/injections.h"

namespace injections::parts {

// The separator of a line's parts: "  ·  ".
extern const QString SEP;

QString hhmm(const QTime& t);
// Every slot of the days from `from` to `to`, in time order (each due
// moment worked out once).
QList<DaySlot> slots_between(const QList<SlotTime>& times, const QDate& from, const QDate& to);
QList<DaySlot> slots_between(const storage::Profile& profile, const QDate& from, const QDate& to);
// Of the slots (in time order) the one nearest `at`, the earlier of two as near.
std::optional<DaySlot> nearest_of(const QList<DaySlot>& candidates, qint64 at);
// The slot of kind `slot` nearest `at` among the days either side of `day`.
std::optional<DaySlot> slot_for_ms(const QList<SlotTime>& times, Slot slot, const QDate& day, qint64 at);
// "07:30", or "tomorrow 07:30" when the slot falls after today.
QString when_text(const DaySlot& slot, const QDate& today);
// "given", "part dose", "skipped".
QString done_words(Outcome outcome);

} // namespace injections::parts
