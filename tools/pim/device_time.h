// The device's clock. Its wall-clock time is local time by the time-zone rule
// that the emulated device reports (GetTimeZoneInformation under Wine): one
// rule for every year, the one that the zone of the TZ environment variable
// (which velk sets for Wine and for this tool alike) follows this year. The
// calendar reader turns stored instants into local time by that rule, so the
// instants written here are computed by the same rule and the reader's own
// arithmetic, also for past years whose real clocks differed. The store keeps
// instants as FILETIME values (100 ns units since 1601-01-01, UTC).
#pragma once
#include <cstdint>
#include <string>

#include "store_format.h"
#include "zone_rules.h"

namespace pimtool {

struct WallTime {
    pimstore::Date date;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The device's time-zone rule (zone_rules.h, the reader's own arithmetic):
// UTC = local time + bias (+ standardBias or daylightBias); a change-over is
// the week-th (5: last) weekday of its month at a wall-clock time; month 0
// means no daylight saving.
using ZoneRule = zonerules::Rules;

// The rule of the zone named by TZ, derived from this year's clock changes.
ZoneRule DeviceZoneRule();

// Unix seconds of a wall-clock time on the device: the earliest instant that
// the device reads as that time. A time that the clock skips (the hour lost
// when daylight time begins) is taken as the time the clock shows one hour
// later.
int64_t UtcFromDeviceTime(const WallTime& time);
WallTime DeviceTimeFromUtc(int64_t unixSeconds);

// False for instants before 1601 or after 30827, which the device's clock
// cannot hold.
bool FileTimeFromUnix(int64_t unixSeconds, uint64_t* fileTime);
int64_t UnixFromFileTime(uint64_t fileTime);

// The zone's name for messages: TZ, or "the host's local time" without one.
std::string DeviceZoneName();

// Days between two dates (b - a) and a date moved by some days.
int DaysBetween(const pimstore::Date& a, const pimstore::Date& b);
pimstore::Date AddDays(const pimstore::Date& date, int days);
bool ValidDate(int year, int month, int day);
// "2025-03-07".
std::string DateText(const pimstore::Date& date);

}  // namespace pimtool
