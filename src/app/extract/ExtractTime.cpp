#include "app/extract/ExtractTime.h"

#include <QTimeZone>

namespace {

// The system zone, loaded once: converting through it saves the C library's
// look at the zone file for every extracted file.
const QTimeZone& LocalZone() {
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone;
}

}  // namespace

std::optional<int64_t> StoredTimeToEpoch(uint64_t fileTime) {
    return StoredTimeToEpoch(fileTime, LocalZone());
}

std::optional<int64_t> StoredTimeToEpoch(uint64_t fileTime, const QTimeZone& zone) {
    const std::optional<TDosDateTime> stored = FileTimeToDateTime(fileTime);
    if (!stored) return std::nullopt;
    const QDate date(stored->Year, stored->Month, stored->Day);
    const QTime time(stored->Hour, stored->Minute, stored->Second);
    const QDateTime local(date, time, zone);
    if (local.isValid()) return local.toSecsSinceEpoch();
    // No such wall-clock time: the clocks skipped it. Taken with the offset in
    // force before the gap it lands as far after the gap's end as it lay after
    // its start. A day earlier is safely before the gap.
    const int64_t wallClock = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
    const int offsetBefore = zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(wallClock - 86400, Qt::UTC));
    return wallClock - offsetBefore;
}

TDosDateTime LocalDosTimeOf(int64_t epochSeconds) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(epochSeconds, LocalZone());
    const QDate date = local.date();
    const QTime time = local.time();
    TDosDateTime result;
    result.Year = date.year();
    result.Month = date.month();
    result.Day = date.day();
    result.Hour = time.hour();
    result.Minute = time.minute();
    result.Second = time.second() & ~1;
    return result;
}
