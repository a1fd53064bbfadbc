/*
 * Converts wall-clock fields to Unix seconds and FILETIME units and back, with one clock rule
 * applied to every year. DeviceZoneRule has RuleOfYear scan the current year's offsets through
 * localtime_r, reduces them to a ZoneRule and keeps it in static variables until TZ changes. Both
 * directions of conversion fetch that rule and leave the shift itself to zonerules::LocalFromUtc,
 * so that their results agree with it. Instants go through DeviceCanHold before they are scaled to
 * FILETIME units.
 */
#include "device_time.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace pimtool {

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kFileTimeEpochSeconds = 11644473600LL;
constexpr int64_t kUnitsPerSecond = 10000000LL;
// The device turns FILETIMEs into dates up to the end of year 30827; a day
// short of it leaves room for any zone's offset. Past it the FILETIME
// arithmetic of 64-bit signed numbers overflows.
const int64_t kLastUnixSecond = static_cast<int64_t>(pimstore::DaysFromCivil(30827, 12, 31)) * 86400 - 1;

// Both ends are included. The lower one is FILETIME 0, midnight of 1601-01-01 UTC; anything
// earlier would turn negative and wrap in the unsigned value.
bool DeviceCanHold(int64_t unixSeconds) { return unixSeconds >= -kFileTimeEpochSeconds && unixSeconds <= kLastUnixSecond; }

bool LeapByFours(int year) { return year % 4 == 0; }

int MonthLength(int month, int year)
{
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapByFours(year) ? 29 : lengths[month - 1];
}

// Seconds since 1970 of wall-clock fields read as UTC.
int64_t SecondsOf(const pimstore::Date& date, int hour, int minute, int second)
{
    // The cast comes before the multiplication because 32 bits run out early: day 24856 times
    // 86400 is 2147558400, already above the largest int.
    return static_cast<int64_t>(pimstore::DaysFromCivil(date.year, date.month, date.day)) * 86400 + hour * 3600 +
           minute * 60 + second;
}

WallTime WallOf(int64_t seconds)
{
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Division truncates toward zero, so instants before 1970 need a step back. For -1 the
    // quotient is 0 and the rest -1, which becomes day -1 with rest 86399: 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        days -= 1;
    }
    WallTime time;
    time.date = pimstore::CivilFromDays(static_cast<int>(days));
    time.hour = static_cast<int>(rest / 3600);
    time.minute = static_cast<int>(rest / 60 % 60);
    time.second = static_cast<int>(rest % 60);
    return time;
}

// The reader's local instant of a UTC instant (FILETIME units both).
int64_t ReaderLocalFromUtc(int64_t utc, const ZoneRule& zone)
{
    return static_cast<int64_t>(zonerules::LocalFromUtc(static_cast<uint64_t>(utc), zone));
}

struct ClockChange {
    int64_t at;      // unix seconds, the first second of the new offset
    long before;     // UTC offsets in seconds
    long after;
    bool toDaylight;
};

// The result is in seconds east of UTC, the opposite sign of the bias in a ZoneRule. A null
// daylight skips the flag.
long OffsetAt(int64_t t, bool* daylight)
{
    const std::time_t when = static_cast<std::time_t>(t);
    std::tm fields = {};
    localtime_r(&when, &fields);
    if (daylight)
        *daylight = fields.tm_isdst > 0;
    return fields.tm_gmtoff;
}

// Takes a change-over as seconds of the local clock, not as a UTC instant, so that WallOf yields
// the wall time that the rule stores.
zonerules::Transition TransitionAt(int64_t localSeconds)
{
    const WallTime wall = WallOf(localSeconds);
    zonerules::Transition t;
    t.month = wall.date.month;
    t.weekday = pimstore::Weekday(wall.date);
    // A day with no same weekday after it in the month counts as the last week, 5. In a month of
    // 31 days, day 25 gives 32 > 31 and so 5, while day 9 gives (9 - 1) / 7 + 1 = 2.
    t.day = wall.date.day + 7 > MonthLength(wall.date.month, wall.date.year) ? 5 : (wall.date.day - 1) / 7 + 1;
    t.hour = wall.hour;
    t.minute = wall.minute;
    return t;
}

ZoneRule RuleOfYear(int year)
{
    const int64_t begin = SecondsOf(pimstore::Date{static_cast<uint16_t>(year), 1, 1}, 0, 0, 0);
    const int64_t end = SecondsOf(pimstore::Date{static_cast<uint16_t>(year + 1), 1, 1}, 0, 0, 0);
    std::vector<ClockChange> changes;
    long offset = OffsetAt(begin, nullptr);
    for (int64_t t = begin + 3600; t <= end; t += 3600) {
        bool daylight = false;
        const long now = OffsetAt(t, &daylight);
        if (now == offset)
            continue;
        // The hourly step brackets the change; halving the hour finds its exact second. Low keeps
        // the old offset throughout and high a different one, so high ends on the first second of
        // the new offset.
        int64_t low = t - 3600, high = t;  // the change lies in (low, high]
        while (high - low > 1) {
            const int64_t middle = low + (high - low) / 2;
            (OffsetAt(middle, nullptr) == offset ? low : high) = middle;
        }
        changes.push_back(ClockChange{high, offset, now, daylight});
        offset = now;
    }
    ZoneRule rule;
    const ClockChange* into = nullptr;
    const ClockChange* back = nullptr;
    for (const ClockChange& c : changes)
        (c.toDaylight ? into : back) = &c;
    // A rule can express just one change into daylight time and one back that undo each other.
    // With two changes and both pointers set, there is one of each kind.
    if (changes.size() != 2 || !into || !back || into->before != back->after || into->after != back->before) {
        // No daylight saving this year (or a zone that changed its offset for
        // good): the offset that the year ends with.
        rule.bias = static_cast<int>(-offset / 60);
        return rule;
    }
    // Offsets are seconds east, biases minutes west. A zone at +3600 in winter and +7200 in summer
    // gets bias -60 and daylightBias -60.
    rule.bias = static_cast<int>(-into->before / 60);
    rule.daylightBias = static_cast<int>(-(into->after - into->before) / 60);
    // Adding the offset before the change gives the time on the old clock at that moment, such as
    // 02:00 in spring and 03:00 in autumn for Central Europe.
    rule.daylight = TransitionAt(into->at + into->before);
    rule.standard = TransitionAt(back->at + back->before);
    return rule;
}

}  // namespace

ZoneRule DeviceZoneRule()
{
    // Derived once per zone: the tests change TZ between cases.
    static std::string zoneOfRule = "\x01";
    static ZoneRule rule;
    const char* tz = std::getenv("TZ");
    const std::string zone = tz ? tz : "";
    if (zone != zoneOfRule) {
        // localtime_r need not notice a changed TZ by itself, so tzset has to come before the
        // first OffsetAt.
        tzset();
        const std::time_t now = std::time(nullptr);
        std::tm fields = {};
        localtime_r(&now, &fields);
        rule = RuleOfYear(fields.tm_year + 1900);
        zoneOfRule = zone;
    }
    return rule;
}

int64_t UtcFromDeviceTime(const WallTime& time)
{
    const ZoneRule zone = DeviceZoneRule();
    const int64_t wall = SecondsOf(time.date, time.hour, time.minute, time.second);
    int64_t chosen = wall + (zone.bias + zone.standardBias) * 60;
    if (!DeviceCanHold(chosen))
        return chosen;
    // Both offsets are tried and those that read back as the wanted time are kept, the earlier
    // winning. On the autumn night in Central Europe 02:30 fits 00:30 and 01:30 UTC, and 00:30 is
    // taken. In the skipped spring hour neither fits, and the standard-time guess stays.
    bool found = false;
    for (int bias : {zone.daylightBias, zone.standardBias}) {
        const int64_t candidate = wall + (zone.bias + bias) * 60;
        const int64_t local = ReaderLocalFromUtc((candidate + kFileTimeEpochSeconds) * kUnitsPerSecond, zone);
        if (local / kUnitsPerSecond - kFileTimeEpochSeconds == wall && (!found || candidate < chosen)) {
            chosen = candidate;
            found = true;
        }
    }
    return chosen;
}

WallTime DeviceTimeFromUtc(int64_t unixSeconds)
{
    if (!DeviceCanHold(unixSeconds)) {
        // No reader sees such an instant; its date by the zone's standard offset.
        const ZoneRule zone = DeviceZoneRule();
        return WallOf(unixSeconds - (zone.bias + zone.standardBias) * 60);
    }
    const int64_t local =
        ReaderLocalFromUtc((unixSeconds + kFileTimeEpochSeconds) * kUnitsPerSecond, DeviceZoneRule());
    return WallOf(local / kUnitsPerSecond - kFileTimeEpochSeconds);
}

bool FileTimeFromUnix(int64_t unixSeconds, uint64_t* fileTime)
{
    // On failure *fileTime is left as it was.
    if (!DeviceCanHold(unixSeconds))
        return false;
    *fileTime = static_cast<uint64_t>(unixSeconds + kFileTimeEpochSeconds) * kUnitsPerSecond;
    return true;
}

int64_t UnixFromFileTime(uint64_t fileTime)
{
    // Fractions of a second are cut off.
    return static_cast<int64_t>(fileTime / kUnitsPerSecond) - kFileTimeEpochSeconds;
}

std::string DeviceZoneName()
{
    const char* zone = std::getenv("TZ");
    if (!zone || !*zone)
        return "the host's local time";
    // POSIX allows a colon before the zone's name, so ":Europe/Berlin" is shown without it.
    return *zone == ':' ? zone + 1 : zone;
}

int DaysBetween(const pimstore::Date& a, const pimstore::Date& b)
{
    return pimstore::DaysFromCivil(b.year, b.month, b.day) - pimstore::DaysFromCivil(a.year, a.month, a.day);
}

pimstore::Date AddDays(const pimstore::Date& date, int days)
{
    return pimstore::CivilFromDays(pimstore::DaysFromCivil(date.year, date.month, date.day) + days);
}

bool ValidDate(int year, int month, int day)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    // A day the month lacks is ruled out by the round trip: the date has to come back from its day
    // number with the same three fields.
    const pimstore::Date back = pimstore::CivilFromDays(pimstore::DaysFromCivil(year, month, day));
    return back.year == year && back.month == month && back.day == day;
}

std::string DateText(const pimstore::Date& date)
{
    char text[24];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", date.year, date.month, date.day);
    return text;
}

}  // namespace pimtool
