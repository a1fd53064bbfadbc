// The device's time-zone arithmetic on plain integers: how the home screen's
// calendar reader turns a stored UTC instant into the device's local time.
// The reader fills these rules from the system's TIME_ZONE_INFORMATION; the
// host's calendar tool (tools/pim, built natively) derives them from TZ and
// computes the instants it writes with this same arithmetic, so that the
// device reads them back as the times the user gave.
//
// Instants are FILETIME values: unsigned 64-bit counts of 100 ns since
// 1601-01-01. No Win32 type is used here.
#pragma once
#include <cstdint>

namespace zonerules {

constexpr uint64_t kSecond = 10000000ULL;
constexpr uint64_t kMinute = 60 * kSecond;

// A change-over of the clocks, in the terms of TIME_ZONE_INFORMATION's
// StandardDate and DaylightDate. With year 0 it recurs every year on the
// week-th (5: the last) weekday of its month; with a year it is that date
// alone (day is then the day of the month). Month 0: no change-over.
struct Transition {
    int year = 0;
    int month = 0;
    int weekday = 0;  // 0 Sunday
    int day = 0;      // the week 1-5 when year is 0, else the day of the month
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

// UTC = local time + bias (+ standardBias or daylightBias), all in minutes.
// Without a standard change-over (its month 0) the zone keeps bias all year.
struct Rules {
    int bias = 0;
    int standardBias = 0;
    int daylightBias = 0;
    Transition standard;  // back to standard time, given on the daylight clock
    Transition daylight;  // into daylight time, given on the standard clock
};

// The instant of wall-clock fields, or 0 when they do not form a time from
// 1601 to 30827 (a 13th month, a 31st of April, a 24th hour ...). The fields
// are taken as the device's SystemTimeToFileTime takes them: February has 29
// days in every year, and the 29th of a common year's February is the instant
// of the 1st of March.
uint64_t InstantOfFields(int year, int month, int day, int hour, int minute, int second, int milliseconds);

// The local instant at which a rule changes over in year (for a dated rule,
// its own date), or 0 when the rule is empty or names no valid time. The
// weekday formula and its leap years (every fourth) are the device's own.
uint64_t TransitionInstant(const Transition& rule, int year);

// The local instant of a UTC instant.
uint64_t LocalFromUtc(uint64_t utc, const Rules& zone);

}  // namespace zonerules
