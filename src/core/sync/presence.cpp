// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/presence.h"

#include "core/present.h"
#include "core/storage/atomic_file.h"
#include "core/storage/csv.h"
#include "core/storage/data_folder.h"
#include "core/storage/records.h"
#include "core/sync/computer.h"
#include "core/sync/layout.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <exception>

namespace shared_care {

namespace {

// Keeps this computer's heartbeat as a CSV file of a header and one row, and turns the other
// computers' files into ages and window text. The writing side shares one static state:
// start_heartbeat fills it, beat and set_recording write it again, and stop_heartbeat writes
// "closed" and ends the writing until another start. The reading side runs from others_now through
// other_heartbeats to heartbeat_from, which gives nothing for a file that isn't whole.
// write_heartbeat throws on failure, while the calls on the shared state catch that and return
// false.
const QStringList COLUMNS = {QStringLiteral("computer"),  QStringLiteral("state"),
                             QStringLiteral("written"),   QStringLiteral("doing"),
                             QStringLiteral("dose_day"),  QStringLiteral("dose_slot"),
                             QStringLiteral("doing_since")};
// heartbeat_from refuses the whole heartbeat when a recording's slot isn't listed here, so a new
// slot word has to be added before it can be read.
const QStringList SLOTS = {QStringLiteral("morning"), QStringLiteral("evening"),
                           QStringLiteral("daily")};

// The text ends in Z, which utc_from needs to accept it, and fractions of a second are dropped:
// 12:30:05.700 at +02:00 becomes 10:30:05Z.
QString utc_text(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODate);
}

// A moment written with its zone ("…Z" or "+01:00"); a bare local time could
// be any moment to another computer.
std::optional<QDateTime> utc_from(const QString& text)
{
    const QDateTime at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid() || at.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return at.toUTC();
}

// A file bigger than this is no heartbeat.
constexpr qint64 MOST_BYTES = 4096;

struct Own {
    QString folder;
    Heartbeat beat;
    bool started = false;
};
Own& own()
{
    static Own state;
    return state;
}

bool write_own()
{
    Own& o = own();
    if (!o.started)
        return false;
    // Stamped afresh on each write, because readers measure the age from it. An old stamp would
    // make a running computer look quiet.
    o.beat.written = present::now().toUTC();
    try {
        write_heartbeat(o.folder, o.beat);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

QString recording_words(const QString& slot)
{
    if (slot == QLatin1String("daily") || slot.isEmpty())
        return QStringLiteral("recording the dose");
    return QStringLiteral("recording the %1 dose").arg(slot);
}

QByteArray heartbeat_bytes(const Heartbeat& beat)
{
    QString text = storage::csv_record(COLUMNS);
    const std::optional<Recording>& r = beat.recording;
    // The values must follow the order of COLUMNS. The last four stay empty when no dose is being
    // recorded, which heartbeat_from reads as no recording.
    storage::append_record(
        text, {beat.name, beat.open ? QStringLiteral("open") : QStringLiteral("closed"),
               utc_text(beat.written), r ? recording_words(r->slot) : QString(),
               r ? r->day.toString(Qt::ISODate) : QString(), r ? r->slot : QString(),
               r ? utc_text(r->since) : QString()});
    return text.toUtf8();
}

std::optional<Heartbeat> heartbeat_from(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    // Decoding puts U+FFFD in place of bytes that aren't valid, so encoding the text again gives
    // different bytes: a lone FF comes back as EF BF BD.
    if (text.toUtf8() != bytes)
        return std::nullopt;  // not UTF-8 throughout
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Only a whole file counts: a heartbeat cut off on its way ends before
    // its row's line break.
    if (!text.endsWith(QLatin1String("\r\n")) && !text.endsWith(QLatin1Char('\n')))
        return std::nullopt;
    QList<QStringList> rows = storage::csv_parse(text);
    rows.removeIf([](const QStringList& r) { return r.isEmpty() || r == QStringList{QString()}; });
    // Blank lines are gone by now, so this wants a header and exactly one row. A file cut off
    // right after its header ends in a line break too, and is caught here.
    if (rows.size() != 2)
        return std::nullopt;
    const QStringList& head = rows.at(0);
    const QStringList& values = rows.at(1);
    // Equal lengths let a position found in the header index the values without a range check.
    if (values.size() != head.size())
        return std::nullopt;
    // Looks columns up by name, so their order doesn't matter and unknown ones are ignored.
    // Nothing means the column is missing, which differs from an empty value.
    auto field = [&](const QString& name) -> std::optional<QString> {
        const qsizetype at = head.indexOf(name);
        if (at < 0)
            return std::nullopt;
        return values.at(at).trimmed();
    };
    const auto name = field(COLUMNS.at(0));
    const auto state = field(COLUMNS.at(1));
    const auto written = field(COLUMNS.at(2));
    if (!name || !state || !written
        || (*state != QLatin1String("open") && *state != QLatin1String("closed")))
        return std::nullopt;
    Heartbeat beat;
    beat.name = *name;
    beat.open = *state == QLatin1String("open");
    const auto at = utc_from(*written);
    if (!at)
        return std::nullopt;
    beat.written = *at;
    // Missing dose columns count as empty, so a file with only the first three columns still reads
    // as recording nothing. The "doing" words aren't read back; the slot carries the same
    // information.
    const QString day = field(COLUMNS.at(4)).value_or(QString());
    const QString slot = field(COLUMNS.at(5)).value_or(QString());
    const QString since = field(COLUMNS.at(6)).value_or(QString());
    if (day.isEmpty() && slot.isEmpty() && since.isEmpty())
        return beat;
    // A dose half named is a damaged heartbeat, not one recording nothing.
    const QDate d = QDate::fromString(day, Qt::ISODate);
    const auto started = utc_from(since);
    if (!d.isValid() || !SLOTS.contains(slot) || !started)
        return std::nullopt;
    beat.recording = Recording{d, slot, *started};
    return beat;
}

void write_heartbeat(const QString& folder, const Heartbeat& beat)
{
    if (!QDir().mkpath(folder))
        throw storage::StorageError(QStringLiteral("Could not make the folder “%1”")
                                        .arg(QDir::toNativeSeparators(folder)));
    storage::_atomic_write_bytes(QDir(folder).filePath(QLatin1String(HEARTBEAT_FILE)),
                                 heartbeat_bytes(beat));
}

QList<Seen> other_heartbeats(const QString& data_dir, const QString& own_id, const QDateTime& now)
{
    QList<Seen> seen;
    for (const QString& id : computers_in(data_dir)) {
        if (id == own_id)
            continue;
        QFile file(QDir(computer_folder(data_dir, id)).filePath(QLatin1String(HEARTBEAT_FILE)));
        // A missing file has size 0 and then fails to open, so a computer without a heartbeat is
        // skipped. The size is checked first to keep a large file from being read into memory.
        if (file.size() > MOST_BYTES || !file.open(QIODevice::ReadOnly))
            continue;
        const std::optional<Heartbeat> beat = heartbeat_from(file.readAll());
        if (!beat)
            continue;
        const qint64 age = beat->written.secsTo(now);
        seen.append({id, *beat, std::max<qint64>(age, 0)});
    }
    return seen;
}

// Division rounds down: 59 gives "59 s", 119 gives "1 min" and 7199 gives "1 h".
QString age_text(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min").arg(seconds / 60);
    return QStringLiteral("%1 h").arg(seconds / 3600);
}

QString also_open_text(const QList<Seen>& others)
{
    QStringList each;
    for (const Seen& s : others)
        if (s.open_within(RECENT_SECONDS))
            each << QStringLiteral("%1 (seen %2 ago)")
                        .arg(s.beat.name.isEmpty() ? QStringLiteral("another computer") : s.beat.name,
                             age_text(s.age_seconds));
    if (each.isEmpty())
        return QString();
    // The last name is taken off so that "and" comes before it alone: three computers read as A, B
    // and C, and a single one stands without a joiner.
    const QString last = each.takeLast();
    const QString joined = each.isEmpty() ? last : each.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return QStringLiteral("Also open on ") + joined;
}

bool start_heartbeat(const QString& folder, const QString& name)
{
    // Replaces the whole state, including any recording set earlier. It counts as started even
    // when the first write fails, so the next beat tries again.
    own() = {folder, Heartbeat{name, true, {}, std::nullopt}, true};
    return write_own();
}

bool heartbeat_started()
{
    return own().started;
}

bool beat()
{
    return write_own();
}

bool set_recording(const std::optional<Recording>& recording)
{
    // Stored before the write, so if that fails the next beat still carries the change.
    own().beat.recording = recording;
    return write_own();
}

bool stop_heartbeat()
{
    Own& o = own();
    if (!o.started)
        return false;
    o.beat.open = false;
    o.beat.recording.reset();
    // Must come before started is cleared, since write_own refuses once it is false. The heartbeat
    // stops even when this write fails.
    const bool written = write_own();
    o.started = false;
    return written;
}

QString own_id()
{
    try {
        return this_computer().id;
    } catch (const std::exception&) {
        return QString();
    }
}

QList<Seen> others_now()
{
    const QString id = own_id();
    // With an empty id no folder would match own_id in other_heartbeats, and this computer could
    // be listed among the others.
    if (id.isEmpty())
        return {};
    try {
        return other_heartbeats(storage::data_dir(), id, present::now());
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace shared_care
