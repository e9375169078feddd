// File times of extracted files. Stored times are local wall-clock times at
// DOS resolution; a file on disk is given the same wall-clock time in the
// local time zone.
#pragma once

#include "archive/VornFunctions.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstdint>
#include <optional>

// Seconds since the epoch for a file stamped with the entry's stored time in
// the local zone (or `zone`); nothing when the stored time lies outside the
// DOS range (1980 to 2107). A time the clocks skip when they go forward is
// shifted forward by the length of the gap (02:30 becomes 03:30), as mktime does.
std::optional<int64_t> StoredTimeToEpoch(uint64_t fileTime);
std::optional<int64_t> StoredTimeToEpoch(uint64_t fileTime, const QTimeZone& zone);

// A file's last-write time (seconds since the epoch) as local calendar time
// at DOS resolution (odd seconds rounded down). The year is kept even when
// it lies outside the DOS range, so comparisons stay right.
TDosDateTime LocalDosTimeOf(int64_t epochSeconds);
