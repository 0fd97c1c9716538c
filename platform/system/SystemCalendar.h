#pragma once
#include <cstdint>

namespace platform {

// Seconds since 1970-01-01 UTC.
int64_t GetUnixTime();

struct sCalendarTime {
    int year = 1970;   // full year
    int month = 0;     // 0..11
    int day = 1;       // 1..31
    int weekday = 4;   // 0 Sunday .. 6 Saturday
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The local wall-clock time of a moment; false when it cannot be converted.
bool ToLocalTime(int64_t unixTime, sCalendarTime& out);

} // namespace platform
