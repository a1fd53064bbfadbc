// The device's side of repetition as the importer models it: which days the
// reader shows for a stored pattern, how a rule moves when the device's zone
// puts its instances on another date, and the device's clock with daylight
// saving.
#include <gtest/gtest.h>

#include "device_time.h"
#include "host_test_support.h"
#include "recurrence.h"

using pimstore::Date;
using pimstore::PatternFromRule;
using pimtool::DeviceShowsOn;

namespace {

// Pins down the importer's date arithmetic with literal dates, so that a change in patterns,
// shifted rules or zone conversion shows up as a wrong day or a wrong second. Patterns are built
// by PatternFromRule and then asked day by day through DeviceShowsOn, while MapRule is called
// directly with a shift in days. The clock tests construct a DeviceZone first and only then
// convert between wall time and Unix seconds. No test depends on another's result. An all-zero
// Date given as the last day leaves the pattern without an end.
constexpr Date kOpen{0, 0, 0};

TEST(DeviceShowsOn, DaysOfEachPatternType)
{
    // The weekday mask has Sunday at bit 0, so 0x12 sets bits 1 and 4, Monday and Thursday.
    // Thursday 2027-02-04 matches the mask but lies after the last day, 2027-01-31.
    const pimstore::Pattern monThu = PatternFromRule(1, 1, {2026, 12, 7}, {2027, 1, 31}, 0x12, 0);
    // For type 3 the last argument picks which such weekday of the month is meant, and 5 means the
    // last one even where there are only four: 2032-01-25 is January's fourth and last Sunday.
    const pimstore::Pattern lastSunday = PatternFromRule(3, 1, {2032, 1, 25}, kOpen, 1u << 0, 5);
    const pimstore::Pattern secondTuesday = PatternFromRule(3, 1, {2025, 3, 11}, kOpen, 1u << 2, 2);
    // For type 2 the fifth argument is a day of the month, not a mask, and the interval counts
    // months: 15 January plus 3 is 15 April.
    const pimstore::Pattern quarterly = PatternFromRule(2, 3, {2025, 1, 15}, kOpen, 15, 0);
    // Type 0 counts its interval in minutes, so 3 * 1440 is three days. From the 6th that gives
    // the 9th, the 12th and the 15th, and the 18th is cut off by the last day.
    const pimstore::Pattern everyThirdDay = PatternFromRule(0, 3 * 1440, {2025, 1, 6}, {2025, 1, 15}, 0, 0);
    // The start date sets which weeks count: from Wednesday the 8th the next instance is the 22nd,
    // and the 15th falls in the skipped week.
    const pimstore::Pattern everyOtherWeek = PatternFromRule(1, 2, {2025, 1, 8}, kOpen, 1u << 3, 0);
    struct {
        const char* what;
        const pimstore::Pattern& pattern;
        Date day;
        int minute;
        bool shown;
    } const cases[] = {
        {"Thursday in range", monThu, {2026, 12, 10}, 540, true},
        {"Wednesday", monThu, {2026, 12, 9}, 540, false},
        {"Monday before the range", monThu, {2026, 11, 30}, 540, false},
        {"Thursday after the range", monThu, {2027, 2, 4}, 540, false},
        {"last Sunday of February 2032 is the 29th", lastSunday, {2032, 2, 29}, 540, true},
        {"the Sunday before it", lastSunday, {2032, 2, 22}, 540, false},
        {"second Tuesday", secondTuesday, {2025, 3, 11}, 540, true},
        {"first Tuesday", secondTuesday, {2025, 3, 4}, 540, false},
        {"third Tuesday", secondTuesday, {2025, 3, 18}, 540, false},
        {"second Tuesday of April", secondTuesday, {2025, 4, 8}, 540, true},
        {"15th of April (a quarter on)", quarterly, {2025, 4, 15}, 600, true},
        {"15th of February", quarterly, {2025, 2, 15}, 600, false},
        {"every third day: the 9th", everyThirdDay, {2025, 1, 9}, 1080, true},
        {"every third day: the 10th", everyThirdDay, {2025, 1, 10}, 1080, false},
        {"every third day: the 18th is past the last", everyThirdDay, {2025, 1, 18}, 1080, false},
        {"every other Wednesday: the 22nd", everyOtherWeek, {2025, 1, 22}, 720, true},
        {"every other Wednesday: the 15th", everyOtherWeek, {2025, 1, 15}, 720, false},
        // An instance at midnight belongs to the day it starts.
        {"every third day at midnight: the 8th", everyThirdDay, {2025, 1, 8}, 0, false},
        {"every third day at midnight: the 9th", everyThirdDay, {2025, 1, 9}, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceShowsOn(c.pattern, c.day, c.minute), c.shown) << c.what;
}

TEST(MapRule, InstancesOnAnotherDateOfTheDevice)
{
    pimtool::Rule weekly;
    weekly.frequency = pimtool::Frequency::Weekly;
    // Each entry is a weekday, Sunday being 0, and an ordinal, where 0 means every such weekday.
    weekly.days = {{6, 0}, {1, 0}};  // Saturday and Monday
    pimtool::DeviceRule mapped;
    std::string reason;
    // The third argument shifts the rule by whole days, and weekdays wrap round the week: with +1
    // Saturday (6) becomes Sunday (0), and with -1 Monday (1) becomes Sunday (0).
    ASSERT_TRUE(pimtool::MapRule(weekly, {2025, 1, 6}, 1, &mapped, &reason)) << reason;
    EXPECT_EQ(mapped.maskOrDay, (1u << 0) | (1u << 2));  // Sunday and Tuesday
    ASSERT_TRUE(pimtool::MapRule(weekly, {2025, 1, 6}, -1, &mapped, &reason)) << reason;
    EXPECT_EQ(mapped.maskOrDay, (1u << 5) | (1u << 0));  // Friday and Sunday

    pimtool::Rule monthly;
    monthly.frequency = pimtool::Frequency::Monthly;
    // With no weekdays listed, the day of the month comes from the start date after the shift: 14
    // + 1 = 15.
    ASSERT_TRUE(pimtool::MapRule(monthly, {2025, 1, 14}, 1, &mapped, &reason)) << reason;
    EXPECT_EQ(mapped.type, 2);
    EXPECT_EQ(mapped.maskOrDay, 15u);
    // The day before the 1st is the 31st, 30th, 29th or 28th depending on the month, which no
    // single day number can express, so the rule is refused.
    EXPECT_FALSE(pimtool::MapRule(monthly, {2025, 1, 1}, -1, &mapped, &reason));

    monthly.days = {{2, 2}};  // second Tuesday
    EXPECT_TRUE(pimtool::MapRule(monthly, {2025, 1, 14}, 0, &mapped, &reason));
    // The day after the second Tuesday is not a fixed nth Wednesday. In January 2025 it is the
    // 15th, the third Wednesday, because the month begins on a Wednesday.
    EXPECT_FALSE(pimtool::MapRule(monthly, {2025, 1, 14}, 1, &mapped, &reason));
    EXPECT_NE(reason.find("second Tue"), std::string::npos) << reason;
}

TEST(DeviceClock, DaylightSavingByTheDevicesRule)
{
    using pimtest::Utc;
    auto unix = [](uint64_t fileTime) { return pimtool::UnixFromFileTime(fileTime); };
    {
        pimtest::DeviceZone zone("Europe/Berlin");
        const pimtool::ZoneRule rule = pimtool::DeviceZoneRule();
        // The biases are minutes added to local time to get UTC, and the daylight bias comes on
        // top: 09:00 in July is 09:00 - 120 minutes = 07:00 UTC.
        EXPECT_EQ(rule.bias, -60);
        EXPECT_EQ(rule.daylightBias, -60);
        EXPECT_EQ(rule.daylight.month, 3);
        EXPECT_EQ(rule.daylight.day, 5);  // the last week
        EXPECT_EQ(rule.standard.month, 10);
        struct {
            pimtool::WallTime wall;
            uint64_t utc;
        } const cases[] = {
            {{{2025, 1, 15}, 9, 0, 0}, Utc(2025, 1, 15, 8, 0)},
            {{{2025, 7, 15}, 9, 0, 0}, Utc(2025, 7, 15, 7, 0)},
            // The hour the clock skips: the time one hour later.
            {{{2025, 3, 30}, 2, 30, 0}, Utc(2025, 3, 30, 1, 30)},
            // The hour the clock repeats: the earlier instant.
            {{{2025, 10, 26}, 2, 30, 0}, Utc(2025, 10, 26, 0, 30)},
            // Past and future years by the same rule.
            {{{1975, 7, 1}, 12, 0, 0}, Utc(1975, 7, 1, 10, 0)},
            {{{2090, 7, 1}, 12, 0, 0}, Utc(2090, 7, 1, 10, 0)},
        };
        // A skipped time is converted with the winter offset (02:30 - 1 h = 01:30 UTC), a repeated
        // one with the summer offset (02:30 - 2 h = 00:30 UTC). July 1975 also expects two hours,
        // although Germany had no summer time that year.
        for (const auto& c : cases)
            EXPECT_EQ(pimtool::UtcFromDeviceTime(c.wall), unix(c.utc)) << pimtool::DateText(c.wall.date);
        const pimtool::WallTime skipped = pimtool::DeviceTimeFromUtc(unix(Utc(2025, 3, 30, 1, 30)));
        EXPECT_EQ(skipped.hour, 3);
        EXPECT_EQ(skipped.minute, 30);
        // Both instants of the repeated hour read 02:30 on the device's clock.
        for (uint64_t utc : {Utc(2031, 10, 26, 0, 30), Utc(2031, 10, 26, 1, 30), Utc(2025, 10, 26, 1, 30)}) {
            const pimtool::WallTime repeated = pimtool::DeviceTimeFromUtc(unix(utc));
            EXPECT_EQ(repeated.hour, 2) << pimtool::DateText(repeated.date);
            EXPECT_EQ(repeated.minute, 30) << pimtool::DateText(repeated.date);
        }
        // The very second of the change already counts as standard time: 01:00 UTC reads 02:00,
        // not 03:00.
        const pimtool::WallTime backToStandard = pimtool::DeviceTimeFromUtc(unix(Utc(2031, 10, 26, 1, 0)));
        EXPECT_EQ(backToStandard.hour, 2);
        EXPECT_EQ(backToStandard.minute, 0);
    }
    {
        pimtest::DeviceZone zone("Europe/Moscow");
        EXPECT_EQ(pimtool::DeviceZoneRule().bias, -180);
        // Month 0 marks a zone that has no daylight saving change.
        EXPECT_EQ(pimtool::DeviceZoneRule().standard.month, 0);
        // The current offset holds for past years too: 12:00 gives 09:00 UTC, although Moscow's
        // real clocks were four hours ahead in the summer of 2010.
        EXPECT_EQ(pimtool::UtcFromDeviceTime({{2010, 7, 1}, 12, 0, 0}), unix(Utc(2010, 7, 1, 9, 0)));
    }
}

TEST(DeviceClock, InstantsPastWhatTheClockHolds)
{
    // A zone with one fixed offset lets the loop below expect the same three hours at every
    // instant.
    pimtest::DeviceZone zone("Europe/Moscow");
    auto unixOf = [](int year, int month, int day) {
        // Widened before multiplying, because the products pass 32 bits: 1601-01-01 alone is
        // -134774 days, or -11644473600 seconds.
        return static_cast<int64_t>(pimstore::DaysFromCivil(year, month, day)) * 86400;
    };
    struct {
        const char* what;
        int64_t unix;
        bool held;
    } const cases[] = {
        {"the first second of 1601", unixOf(1601, 1, 1), true},
        {"a second before 1601", unixOf(1601, 1, 1) - 1, false},
        {"the last day of year 9999", unixOf(9999, 12, 31), true},
        {"the last but one day of 30827", unixOf(30827, 12, 30), true},
        {"year 30828", unixOf(30828, 1, 1), false},
        {"year 64512", unixOf(64512, 11, 8), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uint64_t fileTime = 0;
        EXPECT_EQ(pimtool::FileTimeFromUnix(c.unix, &fileTime), c.held);
        // The clock's reading never wraps to another age, held or not.
        const pimtool::WallTime local = pimtool::DeviceTimeFromUtc(c.unix);
        // Counting the local reading as if it were UTC leaves exactly the zone's offset as the
        // difference. A second before 1601 must read 1601-01-01 02:59:59, although
        // FileTimeFromUnix refuses that instant.
        const int64_t back = static_cast<int64_t>(pimstore::DaysFromCivil(local.date.year, local.date.month,
                                                                         local.date.day)) * 86400 +
                             local.hour * 3600 + local.minute * 60 + local.second;
        EXPECT_EQ(back - c.unix, 3 * 3600);
    }
}

}  // namespace
