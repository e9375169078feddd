// Stored wall-clock times turned into the instants extracted files are
// stamped with, in a zone with daylight-saving time.
#include "VornWriter.h"
#include "app/extract/ExtractTime.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Builds the expected instant from a UTC time, independent of the machine's zone.
int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC).toSecsSinceEpoch();
}

TEST(StoredTimes, AreLocalWallClockTimesEvenInsideADaylightSavingGap) {
    // The zone is passed explicitly, so results do not depend on the local zone. The test stops if
    // the zone database lacks it.
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    struct {
        const char* what;
        uint64_t stored;
        int64_t expected;
    } cases[] = {
        {"winter time", FileTimeOf(2003, 1, 15, 12, 0, 0), Utc(2003, 1, 15, 11, 0, 0)},
        {"summer time", FileTimeOf(2003, 7, 1, 13, 45, 30), Utc(2003, 7, 1, 11, 45, 30)},
        {"last second before the gap", FileTimeOf(2003, 3, 30, 1, 59, 58), Utc(2003, 3, 30, 0, 59, 58)},
        // 02:00 to 03:00 does not exist: shifted forward by the hour's gap.
        {"start of the gap", FileTimeOf(2003, 3, 30, 2, 0, 0), Utc(2003, 3, 30, 1, 0, 0)},
        {"inside the gap", FileTimeOf(2003, 3, 30, 2, 30, 0), Utc(2003, 3, 30, 1, 30, 0)},
        {"end of the gap", FileTimeOf(2003, 3, 30, 3, 0, 0), Utc(2003, 3, 30, 1, 0, 0)},
        {"odd second at DOS resolution", FileTimeOf(2003, 3, 30, 2, 59, 59), Utc(2003, 3, 30, 1, 59, 58)},
    };
    // Times in the skipped hour move forward by the gap, so 02:00 and 03:00 both land on the same
    // instant. The odd second 59 drops to 58, because DOS times keep only even seconds.
    for (const auto& c : cases) {
        const std::optional<int64_t> epoch = StoredTimeToEpoch(c.stored, berlin);
        ASSERT_TRUE(epoch.has_value()) << c.what;
        EXPECT_EQ(*epoch, c.expected) << c.what;
    }
    // Shown in the zone again, the stored 02:30 reads as 03:30.
    const int64_t inGap = *StoredTimeToEpoch(FileTimeOf(2003, 3, 30, 2, 30, 0), berlin);
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(inGap, berlin).time(), QTime(3, 30, 0));
    // This stored value converts to no instant at all.
    EXPECT_FALSE(StoredTimeToEpoch(FileTimeOf(1970, 1, 1), berlin).has_value());
}

}  // namespace
