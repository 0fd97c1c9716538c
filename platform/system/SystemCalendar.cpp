/*
 * Reads the system clock and splits a moment into local calendar fields, keeping no state of its
 * own.
 */
#include "platform/system/SystemCalendar.h"

#include <time.h>

namespace platform {

int64_t GetUnixTime() { return static_cast<int64_t>(::time(nullptr)); }

bool ToLocalTime(int64_t unixTime, sCalendarTime& out) {
    const time_t t = static_cast<time_t>(unixTime);
    struct tm tm;
    if (!::localtime_r(&t, &tm))
        return false;
    // tm_year counts from 1900, so 124 becomes 2024; tm_mon already starts at 0.
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon;
    out.day = tm.tm_mday;
    out.weekday = tm.tm_wday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    return true;
}

} // namespace platform
