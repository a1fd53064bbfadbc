#include "zone_rules.h"

namespace zonerules {

namespace {

constexpr uint64_t kDay = 86400 * kSecond;

// The longest each month can be: the system's time conversion takes these.
int LongestMonth(int month)
{
    static const int lengths[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return lengths[month - 1];
}

// The month lengths of the change-over rules, whose leap years come every
// fourth year.
int RuleMonthLength(int month, int year)
{
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && year % 4 == 0 ? 29 : lengths[month - 1];
}

int Modulo(int value, int divisor)
{
    const int r = value % divisor;
    return r < 0 ? r + divisor : r;
}

// Days from 1601-01-01 to a date (the 29th of a common year's February is
// the day after its 28th, the 1st of March).
int64_t DaysSince1601(int year, int month, int day)
{
    // Counted from March, so that a leap day ends its year.
    const int64_t y = year - (month <= 2 ? 1 : 0);
    const int64_t m = month <= 2 ? month + 9 : month - 3;
    const int64_t era = y / 400;
    const int64_t yearOfEra = y - era * 400;
    const int64_t dayOfYear = (153 * m + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 1601-01-01 is day 584694 of this count (from 0000-03-01).
    return era * 146097 + dayOfEra - 584694;
}

}  // namespace

uint64_t InstantOfFields(int year, int month, int day, int hour, int minute, int second, int milliseconds)
{
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 ||
        day > LongestMonth(month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || milliseconds < 0 || milliseconds > 999)
        return 0;
    const uint64_t days = static_cast<uint64_t>(DaysSince1601(year, month, day));
    return days * kDay + static_cast<uint64_t>(hour * 3600 + minute * 60 + second) * kSecond +
           static_cast<uint64_t>(milliseconds) * 10000ULL;
}

uint64_t TransitionInstant(const Transition& rule, int year)
{
    if (rule.month == 0)
        return 0;
    if (rule.year != 0)
        return InstantOfFields(rule.year, rule.month, rule.day, rule.hour, rule.minute, rule.second,
                               rule.milliseconds);
    if (rule.month < 1 || rule.month > 12)
        return 0;
    // The weekday of the month's first day, from the count of years since
    // 1915 and of leap years since 1921.
    static const int offsets[12] = {0, 3, 3, 6, 1, 4, 6, 2, 5, 0, 3, 5};
    const int quarter = year - 1921 >= 0 ? (year - 1921) / 4 : -((1921 - year + 3) / 4);
    const int firstWeekday =
        Modulo(year - 1915 + quarter + offsets[rule.month - 1] + (year % 4 == 0 && rule.month > 2 ? 1 : 0), 7);
    int first = rule.weekday - firstWeekday + 1;
    if (first < 1)
        first += 7;
    int day = first + (rule.day - 1) * 7;
    if (day > RuleMonthLength(rule.month, year))
        day -= 7;
    return InstantOfFields(year, rule.month, day, rule.hour, rule.minute, rule.second, rule.milliseconds);
}

uint64_t LocalFromUtc(uint64_t utc, const Rules& zone)
{
    auto minus = [](uint64_t instant, int minutes) {
        return instant - static_cast<uint64_t>(static_cast<int64_t>(minutes) * static_cast<int64_t>(kMinute));
    };
    const uint64_t local = minus(utc, zone.bias);
    const int year = static_cast<uint16_t>(static_cast<uint32_t>(utc >> 32) / 73476 + 1601);
    const uint64_t standard = TransitionInstant(zone.standard, year);
    if (standard == 0)
        return local;
    const uint64_t daylight = TransitionInstant(zone.daylight, year);
    // Each change-over is given on the clock it ends: the change into daylight
    // time on the standard clock, the change back on the daylight clock. Each
    // is compared with the instant read on that same clock, so the hour after
    // the clocks go back (which the daylight clock reads as the hour after the
    // change) is standard time.
    const uint64_t onStandardClock = minus(local, zone.standardBias);
    const uint64_t onDaylightClock = minus(local, zone.daylightBias);
    const bool afterDaylightBegins = onStandardClock >= daylight;
    const bool beforeDaylightEnds = onDaylightClock < standard;
    const bool inDaylight = daylight < standard ? afterDaylightBegins && beforeDaylightEnds
                                                : afterDaylightBegins || beforeDaylightEnds;
    return inDaylight ? onDaylightClock : onStandardClock;
}

}  // namespace zonerules
