/*
 * Translates a calendar's repetition rule into the device's pattern fields, and tells on which
 * days a finished pattern shows. MapRule rejects what the device cannot express, with a reason,
 * then fills type, interval and day fields by frequency; monthly and yearly rules share
 * MapMonthly. DeviceShowsOn goes the other way and repeats the reader's own arithmetic, quirks
 * included, so its answer for a day can be compared with what the rule means. Both sides use the
 * same coding: weekday bits start at Sunday, and occurrence 5 is the last.
 */
#include "recurrence.h"

#include <algorithm>

#include "device_time.h"

namespace pimtool {

namespace {

constexpr int kMinutesPerDay = 1440;
constexpr int kMostMonths = 32767;  // the pattern's interval must survive the reader's 16-bit month count

int64_t PositiveModulo(int64_t value, int64_t divisor)
{
    // The remainder takes the sign of the dividend, so -1440 % 10080 is -1440; adding the divisor
    // gives 8640, the distance forward to the next instance.
    const int64_t r = value % divisor;
    return r < 0 ? r + divisor : r;
}

int64_t DayNumber(const pimstore::Date& date) { return pimstore::DaysFromCivil(date.year, date.month, date.day); }

// The reader's test of types 0 and 1: the first instance at or after the
// day's midnight, reference + k * period, starts before the next midnight.
bool PeriodHits(int64_t dayMinute, int64_t referenceMinute, int64_t period)
{
    if (period <= 0)
        return false;
    // With a period of 2880 and a reference on day 10 at 09:00 (minute 14940), day 12 starts at
    // 17280: -2340 modulo 2880 is 540, a hit. Day 11 starts at 15840: -900 becomes 1980, past the
    // next midnight, a miss.
    return PositiveModulo(referenceMinute - dayMinute, period) < kMinutesPerDay;
}

// The reader's month test of types 2 and 3.
bool MonthInPattern(const pimstore::Pattern& pattern, const pimstore::Date& day)
{
    if (pattern.interval <= 0)
        return false;
    // Only the month of the reference enters, not its year. For reference month 1 and interval 12,
    // January 2024 gives 24288 + 1 - 1 - 19224 = 5064, divisible by 12, and February gives 5065,
    // which is not. The narrowing to 16 bits belongs to the reader's arithmetic and has to stay.
    const int16_t m = static_cast<int16_t>(day.year * 12 + day.month - pattern.reference.month - 19224);
    return m % pattern.interval == 0;
}

// The month's length as the reader reckons it (every fourth year a leap year).
int ReaderMonthLength(int month, int year)
{
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && year % 4 == 0 ? 29 : lengths[month - 1];
}

bool NthWeekdayHits(const pimstore::Pattern& pattern, const pimstore::Date& day)
{
    const int firstWeekday = pimstore::Weekday(pimstore::Date{day.year, day.month, 1});
    // Weekday of day k, counted on from the first of the month: if the 1st is a Friday (5), day 4
    // is (5 + 3) % 7 = 1, a Monday.
    auto chosen = [&](int k) { return (pattern.maskOrDay & (1u << ((firstWeekday + k - 1) % 7))) != 0; };
    if (pattern.occurrence == 5) {
        // Occurrence 5 is the last: the walk goes back from the month's end, and the first chosen
        // day it meets is the only one that hits. A mask without weekdays finds none.
        for (int k = ReaderMonthLength(day.month, day.year); k >= 1; --k) {
            if (chosen(k))
                return k == day.day;
        }
        return false;
    }
    if (pattern.occurrence < 1 || pattern.occurrence > 4 || !chosen(day.day))
        return false;
    // All chosen weekdays share one count. With Monday and Tuesday both in the mask, "second"
    // means the second such day, not the second Monday.
    int count = 0;
    for (int k = 1; k <= day.day; ++k)
        count += chosen(k) ? 1 : 0;
    return count == static_cast<int>(pattern.occurrence);
}

// Covers positions the device cannot keep, such as the fifth, because the refusals have to name
// them. Others, like -2, stay as numbers.
std::string PositionWords(int position)
{
    static const char* const kOrdinals[] = {"", "first", "second", "third", "fourth", "fifth"};
    if (position > 0 && position <= 5)
        return kOrdinals[position];
    if (position == -1)
        return "last";
    return std::to_string(position);
}

// Returns false in every case, so a refusal can store its reason and leave the caller in one
// statement.
bool Fail(std::string* reason, std::string text)
{
    *reason = std::move(text);
    return false;
}

// BYMONTHDAY or BYDAY within a month (types 2 and 3), the day of start when
// neither is given.
bool MapMonthly(const Rule& rule, const pimstore::Date& start, int dayShift, DeviceRule* mapped, std::string* reason)
{
    if (!rule.monthDays.empty() && !rule.days.empty())
        return Fail(reason, "it names both days of the month and weekdays (BYMONTHDAY with BYDAY)");
    if (rule.monthDays.size() > 1)
        return Fail(reason, "it repeats on several days of the month (BYMONTHDAY with more than one day)");
    if (rule.days.size() > 1) {
        bool samePosition = std::all_of(rule.days.begin(), rule.days.end(),
                                        [&](const WeekdayRule& d) { return d.position == rule.days[0].position; });
        return Fail(reason, samePosition ? "it repeats on several weekdays of the month (BYDAY with more than one day)"
                                         : "its weekdays have different positions in the month (BYDAY)");
    }
    if (rule.days.size() == 1) {
        const WeekdayRule& day = rule.days[0];
        if (day.position == 0)
            return Fail(reason, std::string("it repeats on every ") + WeekdayName(day.weekday) +
                                    " of the month: the device repeats monthly on one day only");
        // The fifth must be refused here: the device's 5 means the last, which in a month with
        // only four such weekdays is a different day.
        if (day.position < -1 || day.position > 4)
            return Fail(reason, "it repeats on the " + PositionWords(day.position) + " " + WeekdayName(day.weekday) +
                                    " of the month: the device counts the first to fourth and the last");
        // A position does not survive a shift by a day. In a month that begins on a Tuesday the
        // first Monday is the 7th, and the day after it is the second Tuesday, not the first.
        if (dayShift != 0)
            return Fail(reason, "in the device's time zone its instances fall on the day after or before the " +
                                    PositionWords(day.position) + " " + WeekdayName(day.weekday));
        mapped->type = 3;
        mapped->maskOrDay = 1u << day.weekday;
        mapped->occurrence = day.position == -1 ? 5 : static_cast<uint32_t>(day.position);
        return true;
    }
    // The start is the date before the shift, so the shift applies to a day taken from it just as
    // to one the rule names. Day 31 shifted by 1 gives 32 and is refused.
    int monthDay = rule.monthDays.empty() ? start.day : rule.monthDays[0];
    if (monthDay < 0)
        return Fail(reason, "it counts days from the end of the month (BYMONTHDAY below 0)");
    monthDay += dayShift;
    if (monthDay < 1 || monthDay > 31)
        return Fail(reason, "in the device's time zone its instances move into another month");
    mapped->type = 2;
    mapped->maskOrDay = static_cast<uint32_t>(monthDay);
    return true;
}

}  // namespace

const char* WeekdayName(int weekday)
{
    static const char* const kNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // The double modulo accepts any number, negative ones too: -1 gives "Sat".
    return kNames[((weekday % 7) + 7) % 7];
}

// The result counts only when true is returned; after a refusal it may be partly filled. Type,
// interval, weekday mask or day, and occurrence are set here, while the range and the reference
// day are not touched.
bool MapRule(const Rule& rule, const pimstore::Date& start, int dayShift, DeviceRule* mapped, std::string* reason)
{
    *mapped = DeviceRule();
    if (rule.frequency == Frequency::Other)
        return Fail(reason, "it repeats " + (rule.frequencyName.empty() ? std::string("in a way that could not be read")
                                                                         : "by the " + rule.frequencyName +
                                                                               " (the device repeats at most daily)"));
    if (!rule.unsupported.empty()) {
        std::string parts;
        for (const std::string& part : rule.unsupported)
            parts += (parts.empty() ? "" : ", ") + part;
        return Fail(reason, "its rule uses " + parts + ", which the device cannot keep");
    }
    if (rule.interval < 1)
        return Fail(reason, "its rule has an interval below 1");
    // Must come before the switch, which uses the weekday as a shift count for the mask.
    for (const WeekdayRule& day : rule.days) {
        if (day.weekday < 0 || day.weekday > 6)
            return Fail(reason, "its rule names an unknown weekday");
    }

    switch (rule.frequency) {
        case Frequency::Daily:
            if (!rule.months.empty() || !rule.monthDays.empty())
                return Fail(reason, "it repeats daily within some months or days of the month only");
            if (!rule.days.empty()) {
                // Every day, on some weekdays only: a weekly rule.
                if (rule.interval != 1)
                    return Fail(reason, "it repeats every " + std::to_string(rule.interval) +
                                            " days on some weekdays only");
                // Ends in the same form as a weekly rule, with the interval a fresh DeviceRule
                // has, and therefore leaves the switch by break to get its weekdays shifted below.
                for (const WeekdayRule& day : rule.days) {
                    if (day.position != 0)
                        return Fail(reason, "a daily rule names weekdays by position (BYDAY)");
                    mapped->maskOrDay |= 1u << day.weekday;
                }
                mapped->type = 1;
                break;
            }
            // The product must fit 31 bits: at most 1491308 days, which are 2147483520 minutes.
            if (rule.interval > 0x7FFFFFFF / kMinutesPerDay)
                return Fail(reason, "its interval is too long for the device");
            mapped->type = 0;
            mapped->interval = rule.interval * kMinutesPerDay;
            return true;
        case Frequency::Weekly:
            if (!rule.months.empty() || !rule.monthDays.empty())
                return Fail(reason, "it repeats weekly within some months or days of the month only");
            for (const WeekdayRule& day : rule.days) {
                if (day.position != 0)
                    return Fail(reason, "a weekly rule names weekdays by position (BYDAY)");
                mapped->maskOrDay |= 1u << day.weekday;
            }
            // A weekly rule without weekdays repeats on the weekday it starts on. That is the
            // weekday before the shift, since the mask is shifted as a whole afterwards.
            if (rule.days.empty())
                mapped->maskOrDay = 1u << pimstore::Weekday(start);
            mapped->type = 1;
            mapped->interval = rule.interval;
            break;
        case Frequency::Monthly:
            if (!rule.months.empty())
                return Fail(reason, "it repeats monthly within some months only (BYMONTH)");
            if (rule.interval > kMostMonths)
                return Fail(reason, "its interval is too long for the device");
            if (!MapMonthly(rule, start, dayShift, mapped, reason))
                return false;
            // Returns at once, because MapMonthly has already applied the day shift and maskOrDay
            // may now be a day number, which the weekday rotation below would garble.
            mapped->interval = rule.interval;
            return true;
        case Frequency::Yearly: {
            if (rule.months.size() > 1)
                return Fail(reason, "it repeats in several months of the year (BYMONTH with more than one month)");
            if (!rule.days.empty() && rule.months.empty())
                return Fail(reason, "it repeats on weekdays of the year without naming the month");
            // The limit applies to the months written below: 2730 years make 32760 and fit, 2731
            // would make 32772.
            if (rule.interval > kMostMonths / 12)
                return Fail(reason, "its interval is too long for the device");
            // A yearly rule is a monthly one every twelve months; the month is
            // the start's (a rule naming another month does not start on one
            // of its instances, which the check of the instances finds).
            if (!MapMonthly(rule, start, dayShift, mapped, reason))
                return false;
            mapped->interval = rule.interval * 12;
            return true;
        }
        case Frequency::Other:
            break;
    }
    // Weekly patterns: the weekdays as the device's local dates see them.
    if (dayShift % 7 != 0) {
        uint32_t shifted = 0;
        // Made positive so that the rotation stays within bits 0 to 6: a shift of -1 becomes 6,
        // and Monday (bit 1) moves to (1 + 6) % 7 = 0, Sunday.
        const int shift = static_cast<int>(PositiveModulo(dayShift, 7));
        for (int n = 0; n < 7; ++n) {
            if (mapped->maskOrDay & (1u << n))
                shifted |= 1u << ((n + shift) % 7);
        }
        mapped->maskOrDay = shifted;
    }
    return true;
}

// Answers from the pattern's range and repetition alone; its exceptions are not consulted. The
// minute of the day should lie within 0 to 1439, so that an instance stays on its own day.
bool DeviceShowsOn(const pimstore::Pattern& pattern, const pimstore::Date& day, int minuteOfDay)
{
    const int64_t dayNumber = DayNumber(day);
    // Both ends of the range belong to it.
    if (dayNumber < DayNumber(pattern.rangeFirst) || dayNumber > DayNumber(pattern.rangeLast))
        return false;
    const int64_t dayMinute = dayNumber * kMinutesPerDay;
    switch (pattern.type) {
        case 0:
            return PeriodHits(dayMinute, DayNumber(pattern.reference) * kMinutesPerDay + minuteOfDay, pattern.interval);
        case 1:
            // Each chosen weekday is a series of its own, starting n days after the reference, so
            // bit n means weekday n only if the reference is a Sunday. With interval 2, Monday
            // falls on days 1, 15 and 29 after it. The period is widened first, as a large
            // interval in minutes could exceed 32 bits.
            for (int n = 0; n < 7; ++n) {
                if ((pattern.maskOrDay & (1u << n)) &&
                    PeriodHits(dayMinute, (DayNumber(pattern.reference) + n) * kMinutesPerDay + minuteOfDay,
                               static_cast<int64_t>(pattern.interval) * 7 * kMinutesPerDay))
                    return true;
            }
            return false;
        case 2:
            // The day must match exactly: day 31 skips shorter months and does not move to their
            // last day.
            return MonthInPattern(pattern, day) && pattern.maskOrDay == day.day;
        case 3:
            return MonthInPattern(pattern, day) && NthWeekdayHits(pattern, day);
        default:
            return false;
    }
}

}  // namespace pimtool
