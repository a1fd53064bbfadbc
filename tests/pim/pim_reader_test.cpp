// The home screen's calendar and task reader on stores built through the PIM
// library: which instances a day gets, at which local times, with which texts;
// and the to-do summary.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pim_images.h"
#include "pim_reader.h"
#include "pim_test_days.h"
#include "pim_test_store.h"
#include "pimstore.h"
#include "state.h"
#include "store_format.h"

namespace {

// Turns wall-clock fields into an instant without applying a zone, so the tests use it both for
// the UTC values put into the store and for the local times expected back.
uint64_t Instant(int year, int month, int day, int hour = 0, int minute = 0)
{
    return InstantOf(DeviceTime(year, month, day, hour, minute));
}

FILETIME Filetime(uint64_t value) { return ToFileTime(value); }

// Zeroed fields mean a bias of 0 and, with no month in the change dates, no daylight saving.
TIME_ZONE_INFORMATION Utc() { return TIME_ZONE_INFORMATION{}; }

// UTC+3 all year.
TIME_ZONE_INFORMATION Moscow()
{
    TIME_ZONE_INFORMATION z = {};
    // Windows defines the bias as the minutes to add to local time to get UTC, so zones east of
    // Greenwich are negative: 22:00 UTC is 01:00 the next day here.
    z.Bias = -180;
    return z;
}

// UTC+10, daylight time UTC+11 from the first Sunday of October 02:00 to the
// first Sunday of April 03:00: daylight time spans the turn of the year.
TIME_ZONE_INFORMATION Sydney()
{
    TIME_ZONE_INFORMATION z = {};
    z.Bias = -600;
    z.DaylightBias = -60;
    // StandardDate is the moment standard time begins. A zero year makes it a yearly rule, wDay
    // counts the weekday's occurrence and the zeroed wDayOfWeek means Sunday. The hour is on the
    // clock that ends: 03:00 daylight time is 16:00 UTC the day before.
    z.StandardDate.wMonth = 4;
    z.StandardDate.wDay = 1;
    z.StandardDate.wHour = 3;
    z.DaylightDate.wMonth = 10;
    z.DaylightDate.wDay = 1;
    z.DaylightDate.wHour = 2;
    return z;
}

// UTC+1, daylight time UTC+2 from the last Sunday of March 02:00 to the last
// Sunday of October 03:00.
TIME_ZONE_INFORMATION Berlin()
{
    TIME_ZONE_INFORMATION z = {};
    z.Bias = -60;
    z.StandardBias = 0;
    z.DaylightBias = -60;
    z.StandardDate.wMonth = 10;
    z.StandardDate.wDayOfWeek = 0;
    // 5 means the last such weekday of the month, also in a month that has only four.
    z.StandardDate.wDay = 5;
    z.StandardDate.wHour = 3;
    z.DaylightDate.wMonth = 3;
    z.DaylightDate.wDayOfWeek = 0;
    z.DaylightDate.wDay = 5;
    // 02:00 standard time is 01:00 UTC; the autumn change at 03:00 daylight time falls at 01:00
    // UTC as well.
    z.DaylightDate.wHour = 2;
    return z;
}

// What a test compares for an instance: its subject and its start in minutes after local midnight,
// with -1 for an all-day entry.
struct Seen {
    std::wstring subject;
    int startMinutes;
    bool operator==(const Seen& o) const { return subject == o.subject && startMinutes == o.startMinutes; }
};

// GoogleTest finds this by argument-dependent lookup and prints mismatches with it. Each wide
// character is cut to a char, which suits the plain ASCII subjects used here.
std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    std::string narrow(s.subject.begin(), s.subject.end());
    return out << "{" << narrow << " " << s.startMinutes << "}";
}

// The reading's count of records not yet told about, summed over the test.
int patternErrors;

// Reads one day through AddDayInstance into a local table and returns the filled part. Each call
// also adds its untold errors to patternErrors, so a test that checks the sum has to count the
// readings before it.
std::vector<DayInstance> Collect(const SYSTEMTIME& day, const TIME_ZONE_INFORMATION& zone)
{
    DayInstance table[kDayInstanceCount];
    memset(table, 0, sizeof(table));
    int16_t index = 0;
    patternErrors += CollectDayInstancesInZone(day, zone, AddDayInstance, table, index).untoldPatternErrors;
    return std::vector<DayInstance>(table, table + index);
}

// Keeps the order in which the reader adds instances, which is not by time: the expected lists
// below follow the order in which the appointments were added.
std::vector<Seen> SeenOn(const SYSTEMTIME& day, const TIME_ZONE_INFORMATION& zone = Utc())
{
    std::vector<Seen> seen;
    for (const DayInstance& i : Collect(day, zone))
        seen.push_back({i.subject, i.startMinutes});
    return seen;
}

struct DayCase {
    SYSTEMTIME day;
    std::vector<Seen> expected;
};

// A test fills the store with Add or the library's own calls, then compares days through Check or
// looks at whole entries through Collect. The shell state is allocated after the store is set up
// and freed before it is torn down.
class PimReader : public PimStoreTest {
protected:
    void SetUp() override
    {
        PimStoreTest::SetUp();
        ASSERT_TRUE(AllocateShellState());
        // A global, so the sum left by the test before has to be cleared.
        patternErrors = 0;
    }
    void TearDown() override
    {
        FreeShellState();
        PimStoreTest::TearDown();
    }

    // Adds an appointment whose start is the UTC instant utc.
    DWORD Add(const wchar_t* subject, uint64_t utc, int duration = 60, const PimStorePattern* pattern = nullptr,
              int allDay = 0, const wchar_t* location = nullptr)
    {
        PimStoreAppointment a = {subject, location, Filetime(utc), duration, allDay, pattern};
        DWORD id = pimstore_AddAppointment(&a);
        EXPECT_NE(id, 0u) << "adding an appointment";
        return id;
    }

    // The meaning of maskOrDay depends on the type: a weekday mask with bit 0 for Sunday in weekly
    // and n-th weekday rules, the day of the month for PIM_RECUR_MONTH_DAY, and 0 in the minute
    // rules here. occurrence counts the weekday within its month, 5 being the last. interval
    // counts minutes, weeks or months.
    PimStorePattern Rule(int32_t type, int32_t interval, PimDate first, PimDate last, uint32_t maskOrDay,
                         uint32_t occurrence = 0)
    {
        PimStorePattern p;
        pimstore_PatternFromRule(type, interval, first, last, maskOrDay, occurrence, &p);
        return p;
    }

    void Check(const std::vector<DayCase>& cases, const TIME_ZONE_INFORMATION& zone = Utc())
    {
        for (const DayCase& c : cases) {
            EXPECT_EQ(SeenOn(c.day, zone), c.expected)
                << "on " << c.day.wYear << "-" << c.day.wMonth << "-" << c.day.wDay << " " << c.day.wHour << ":"
                << c.day.wMinute;
        }
    }
};

constexpr PimDate kNoEnd = {0, 0, 0};

}  // namespace

// --- Date and time arithmetic on its own ---------------------------------------

// The transition day of a rule, against a weekday count of its own.
TEST(PimTime, TransitionInstantFindsTheNthAndLastWeekday)
{
    // {3, 0, 5, 2} is the last Sunday of March at 02:00, {2, 6, 4, 1} the fourth Saturday of
    // February at 01:00.
    struct Rule {
        int month;
        int weekday;
        int occurrence;
        int hour;
    } rules[] = {{3, 0, 5, 2}, {10, 0, 5, 3}, {3, 0, 2, 2}, {11, 0, 1, 2}, {2, 6, 4, 1}, {4, 5, 5, 0}};
    for (const Rule& r : rules) {
        // The range holds several full 28-year cycles, in which the weekdays and leap years come
        // round, so each rule meets its month starting on each weekday.
        for (int year = 1925; year <= 2060; ++year) {
            SYSTEMTIME rule = {};
            rule.wMonth = static_cast<WORD>(r.month);
            rule.wDayOfWeek = static_cast<WORD>(r.weekday);
            rule.wDay = static_cast<WORD>(r.occurrence);
            rule.wHour = static_cast<WORD>(r.hour);
            // The expected day: the n-th such weekday, or the last one.
            std::vector<int> days;
            for (int d = 1; d <= 31; ++d) {
                pimstore::Date date = {static_cast<uint16_t>(year), static_cast<uint16_t>(r.month),
                                       static_cast<uint16_t>(d)};
                // A day past the month's end becomes a day of the next month on its way through
                // the day count and back, as 31 April becomes 1 May. That ends the loop without a
                // table of month lengths.
                if (pimstore::CivilFromDays(pimstore::DaysFromCivil(year, r.month, d)).month != r.month)
                    break;
                if (pimstore::Weekday(date) == r.weekday)
                    days.push_back(d);
            }
            // days holds four or five dates. Occurrence 5 takes the last of them, be it the fourth
            // or the fifth; 1 to 4 index from 0, which four dates always allow.
            const int expected = r.occurrence == 5 ? days.back() : days[r.occurrence - 1];
            EXPECT_EQ(TransitionInstant(rule, static_cast<uint16_t>(year)),
                      Instant(year, r.month, expected, r.hour))
                << year << " month " << r.month << " weekday " << r.weekday << " #" << r.occurrence;
        }
    }
    // A rule without a month describes no change, and 0 says so.
    SYSTEMTIME empty = {};
    EXPECT_EQ(TransitionInstant(empty, 2026), 0u);
    SYSTEMTIME fixed = DeviceTime(2026, 4, 7, 2);
    EXPECT_EQ(TransitionInstant(fixed, 1999), Instant(2026, 4, 7, 2));  // a dated rule stands as it is
}

// The shared arithmetic's wall-clock instants are the system's, valid or not.
TEST(PimTime, InstantOfFieldsAgreesWithTheSystem)
{
    // Each row goes to both functions, so an impossible date such as 29 February 2026 or an hour
    // of 24 must get the same answer from both, without the test spelling it out. FILETIME begins
    // with 1601, so 31 December 1600 lies below its range; 2000 is a leap year and 2100 is not;
    // 30827 is the last year SYSTEMTIME allows.
    struct Fields {
        int year, month, day, hour, minute, second, milliseconds;
    } cases[] = {
        {1601, 1, 1, 0, 0, 0, 1},   {1601, 1, 1, 0, 0, 0, 0},    {1600, 12, 31, 23, 59, 59, 0},
        {1970, 1, 1, 0, 0, 0, 0},   {2000, 2, 29, 12, 0, 0, 0},  {2024, 2, 29, 23, 59, 59, 999},
        {2026, 2, 29, 0, 0, 0, 0},  {2100, 2, 29, 6, 0, 0, 0},   {2026, 2, 30, 0, 0, 0, 0},
        {2026, 4, 31, 0, 0, 0, 0},  {2026, 12, 32, 0, 0, 0, 0},   {2026, 13, 1, 0, 0, 0, 0},
        {2026, 0, 1, 0, 0, 0, 0},   {2026, 1, 0, 0, 0, 0, 0},    {2026, 1, 1, 24, 0, 0, 0},
        {2026, 1, 1, 0, 60, 0, 0},  {2026, 1, 1, 0, 0, 60, 0},   {2026, 1, 1, 0, 0, 0, 1000},
        {2026, 10, 25, 3, 0, 0, 0}, {2031, 3, 12, 9, 15, 30, 250}, {9999, 12, 31, 23, 59, 59, 999},
        {30827, 12, 31, 23, 59, 59, 999},
    };
    for (const Fields& f : cases) {
        SYSTEMTIME t = {};
        t.wYear = static_cast<WORD>(f.year);
        t.wMonth = static_cast<WORD>(f.month);
        t.wDay = static_cast<WORD>(f.day);
        t.wHour = static_cast<WORD>(f.hour);
        t.wMinute = static_cast<WORD>(f.minute);
        t.wSecond = static_cast<WORD>(f.second);
        t.wMilliseconds = static_cast<WORD>(f.milliseconds);
        EXPECT_EQ(zonerules::InstantOfFields(f.year, f.month, f.day, f.hour, f.minute, f.second, f.milliseconds),
                  InstantOf(t))
            << f.year << "-" << f.month << "-" << f.day << " " << f.hour << ":" << f.minute << ":" << f.second << "."
            << f.milliseconds;
    }
}

// In Berlin both changes of 2026 fall at 01:00 UTC. In spring 00:59 UTC is 01:59 and 01:00 UTC is
// 03:00, so no instant maps to the hour from 02:00. In autumn 00:30 and 01:30 UTC both give 02:30,
// so the change has to be judged on the UTC side. Sydney's rows have the changes in reverse order:
// daylight time holds in January before the April change and in December after the October one.
TEST(PimTime, LocalFromUtcWithAndWithoutDaylightSaving)
{
    struct Case {
        const char* what;
        TIME_ZONE_INFORMATION zone;
        uint64_t utc;
        uint64_t local;
    } cases[] = {
        {"UTC", Utc(), Instant(2026, 7, 1, 12), Instant(2026, 7, 1, 12)},
        {"no daylight time, summer", Moscow(), Instant(2026, 7, 1, 12), Instant(2026, 7, 1, 15)},
        {"no daylight time, winter", Moscow(), Instant(2026, 1, 1, 22), Instant(2026, 1, 2, 1)},
        {"winter", Berlin(), Instant(2026, 1, 15, 10), Instant(2026, 1, 15, 11)},
        {"first days of January", Berlin(), Instant(2026, 1, 1, 0, 30), Instant(2026, 1, 1, 1, 30)},
        {"summer", Berlin(), Instant(2026, 7, 1, 10), Instant(2026, 7, 1, 12)},
        {"before spring change", Berlin(), Instant(2026, 3, 29, 0, 30), Instant(2026, 3, 29, 1, 30)},
        {"after spring change", Berlin(), Instant(2026, 3, 29, 1, 30), Instant(2026, 3, 29, 3, 30)},
        {"before autumn change", Berlin(), Instant(2026, 10, 25, 0, 30), Instant(2026, 10, 25, 2, 30)},
        {"after autumn change", Berlin(), Instant(2026, 10, 25, 2, 30), Instant(2026, 10, 25, 3, 30)},
        // The hour after the clocks go back, and its edges.
        {"last daylight minute", Berlin(), Instant(2026, 10, 25, 0, 59), Instant(2026, 10, 25, 2, 59)},
        {"first standard minute", Berlin(), Instant(2026, 10, 25, 1, 0), Instant(2026, 10, 25, 2, 0)},
        {"repeated hour", Berlin(), Instant(2026, 10, 25, 1, 30), Instant(2026, 10, 25, 2, 30)},
        {"repeated hour, 2031", Berlin(), Instant(2031, 10, 26, 1, 30), Instant(2031, 10, 26, 2, 30)},
        {"last standard minute of spring", Berlin(), Instant(2026, 3, 29, 0, 59), Instant(2026, 3, 29, 1, 59)},
        {"first daylight minute", Berlin(), Instant(2026, 3, 29, 1, 0), Instant(2026, 3, 29, 3, 0)},
        {"December", Berlin(), Instant(2026, 12, 31, 23, 30), Instant(2027, 1, 1, 0, 30)},
        {"southern summer", Sydney(), Instant(2026, 1, 15), Instant(2026, 1, 15, 11)},
        {"southern winter", Sydney(), Instant(2026, 7, 1), Instant(2026, 7, 1, 10)},
        {"southern spring", Sydney(), Instant(2026, 10, 4, 16), Instant(2026, 10, 5, 3)},
        {"southern December", Sydney(), Instant(2026, 12, 20, 12), Instant(2026, 12, 20, 23)},
        // Sydney's clocks go back on the first Sunday of April at 03:00 (16:00 UTC).
        {"southern repeated hour", Sydney(), Instant(2026, 4, 4, 16, 30), Instant(2026, 4, 5, 2, 30)},
        {"southern last daylight minute", Sydney(), Instant(2026, 4, 4, 15, 59), Instant(2026, 4, 5, 2, 59)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalFromUtc(c.utc, c.zone), c.local) << c.what;
}

TEST(PimTime, PatternTestsWithoutAnIntervalYieldNothing)
{
    const SYSTEMTIME day = DeviceTime(2026, 12, 15, 0, 0);
    const DayWindow window = WindowOfDay(day);
    const uint64_t instant = Instant(2026, 12, 15, 9);
    for (int32_t interval : {0, -1}) {
        for (int32_t type = 0; type <= 3; ++type) {
            PimRecurrence p = {};
            p.type = type;
            p.interval = interval;
            // The field doubles as the day of the month for type 2, where 15 fits the tested 15
            // December.
            p.weekdayMask = type == 2 ? 15 : 0x7F;
            p.occurrence = 3;
            p.referenceYear = 2026;
            p.referenceMonth = 12;
            p.referenceDay = 13;
            EXPECT_EQ(PatternHits(p, window, day, Instant(2026, 12, 13, 9), instant), 0)
                << "type " << type << " interval " << interval;
        }
    }
    // The same patterns with an interval of 1 do hit, so the zero above is the
    // interval's doing.
    PimRecurrence weekly = {};
    // With all seven weekday bits and an interval of 1, the 15th, two days after the first
    // instance, gives one hit.
    weekly.type = 1;
    weekly.interval = 1;
    weekly.weekdayMask = 0x7F;
    EXPECT_EQ(PatternHits(weekly, window, day, Instant(2026, 12, 13, 9), instant), 1);
    PimRecurrence other = weekly;
    // A type above 3 hits nothing, even with an interval of 1.
    other.type = 4;
    EXPECT_EQ(PatternHits(other, window, day, Instant(2026, 12, 13, 9), instant), 0);
}

// Both ends are exclusive: 23:50 the evening before is outside and 23:51 inside, 23:59 of the day
// is inside and the next midnight outside. The 17:45 passed in is dropped, since dayStart is
// midnight.
TEST(PimTime, WindowOfTheDayOpensTenMinutesBeforeMidnight)
{
    const DayWindow w = WindowOfDay(DeviceTime(2026, 12, 22, 17, 45, 0));
    EXPECT_EQ(w.dayStart, Instant(2026, 12, 22));
    EXPECT_FALSE(w.Contains(Instant(2026, 12, 21, 23, 50)));
    EXPECT_TRUE(w.Contains(Instant(2026, 12, 21, 23, 51)));
    EXPECT_TRUE(w.Contains(Instant(2026, 12, 22, 23, 59)));
    EXPECT_FALSE(w.Contains(Instant(2026, 12, 23)));
}

// Drives the callback directly on one table and index, so each call builds on the entries left by
// those before it. The status beside each text decides whether it is used: 0 takes it,
// PIM_PROP_NOT_FOUND leaves the field empty whatever the pointer holds.
TEST(PimInstances, AddDayInstanceCutsTextsAndKeepsTheTwentyEarliest)
{
    DayInstance table[kDayInstanceCount];
    memset(table, 0, sizeof(table));
    int16_t index = 0;
    const std::wstring subject50(50, L's');
    const std::wstring location20 = L"ABCDEFGHIJKLMNOPQRST";
    SYSTEMTIME at = DeviceTime(2026, 12, 22, 13, 5);
    AddDayInstance(7, at, 25, subject50.c_str(), 0, location20.c_str(), 0, index, table);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(table[0].recordId, 7u);
    EXPECT_EQ(table[0].startMinutes, 13 * 60 + 5);
    EXPECT_EQ(table[0].hour, 13);
    EXPECT_EQ(table[0].minute, 5);
    EXPECT_EQ(table[0].duration, 25);
    EXPECT_EQ(std::wstring(table[0].subject), subject50.substr(0, 39));
    EXPECT_EQ(std::wstring(table[0].location), L"[ABCDEFGHIJKLMNOP]");

    SYSTEMTIME allDay = at;
    // A marker in the seconds says that the event lasts all day. Its 13:05 is then ignored and the
    // start becomes -1, ahead of any timed entry.
    allDay.wSecond = kAllDaySeconds;
    AddDayInstance(8, allDay, 0, L"ignored", PIM_PROP_NOT_FOUND, L"", 0, index, table);
    EXPECT_EQ(table[1].startMinutes, -1);
    EXPECT_STREQ(table[1].subject, L"");
    EXPECT_STREQ(table[1].location, L"");
    AddDayInstance(9, at, 0, L"x", 0, L"Hall", PIM_PROP_NOT_FOUND, index, table);
    EXPECT_STREQ(table[2].location, L"");

    // Fills places 3 to 19 with ids 103 to 119, each at 13:05 like entries 0 and 2, so that many
    // entries share the latest start.
    for (int i = 3; i < 20; ++i)
        AddDayInstance(100 + i, at, 0, L"more", 0, L"", 0, index, table);
    EXPECT_EQ(index, 20);
    // The table is full: a later start is dropped, an earlier one takes the
    // place of the last of the latest-starting entries, and the count stays.
    SYSTEMTIME later = DeviceTime(2026, 12, 22, 18, 0);
    AddDayInstance(200, later, 0, L"evening", 0, L"", 0, index, table);
    EXPECT_EQ(index, 20);
    // Nineteen entries start at minute 785; the last of them, in place 19, gives way to the new
    // one at 480.
    SYSTEMTIME earlier = DeviceTime(2026, 12, 22, 8, 0);
    AddDayInstance(201, earlier, 0, L"morning", 0, L"", 0, index, table);
    EXPECT_EQ(index, 20);
    EXPECT_EQ(table[19].recordId, 201u);
    EXPECT_EQ(table[19].startMinutes, 8 * 60);
    // Place 19 now starts at 480, so the last entry at 785 is in place 18, which the all-day start
    // of -1 replaces.
    AddDayInstance(202, allDay, 0, L"holiday", 0, L"", 0, index, table);
    EXPECT_EQ(table[18].recordId, 202u);
    EXPECT_EQ(table[1].recordId, 8u) << "the all-day entry stays";
    for (const DayInstance& entry : table)
        EXPECT_NE(entry.recordId, 200u);
}

// --- The reader over a store ----------------------------------------------------

TEST_F(PimReader, SingleEventsAtTheEdgesOfTheDay)
{
    Add(L"Late", Instant(2026, 12, 21, 23, 55));
    Add(L"Early", Instant(2026, 12, 22, 0, 0));
    Add(L"Too early", Instant(2026, 12, 21, 23, 50));
    Add(L"Just in", Instant(2026, 12, 21, 23, 51));
    Add(L"Next day", Instant(2026, 12, 23, 0, 0));
    Add(L"Noon", Instant(2026, 12, 22, 12, 0));
    Add(L"Last minute", Instant(2026, 12, 22, 23, 59));
    // Late starts on the 21st but lies in the window of the 22nd, and keeps its own clock time
    // there, 1435, not a negative one. Last minute is listed on the 22nd and the 23rd for the same
    // reason, while Too early, at exactly 23:50, stays out of the 22nd.
    Check({
        {DeviceTime(2026, 12, 22), {{L"Late", 1435}, {L"Early", 0}, {L"Just in", 1431}, {L"Noon", 720},
                               {L"Last minute", 1439}}},
        // The caller's time of day does not move the window.
        {DeviceTime(2026, 12, 22, 15, 37), {{L"Late", 1435}, {L"Early", 0}, {L"Just in", 1431}, {L"Noon", 720},
                                       {L"Last minute", 1439}}},
        // The minute before midnight falls into the next day's window too.
        {DeviceTime(2026, 12, 23), {{L"Next day", 0}, {L"Last minute", 1439}}},
        {DeviceTime(2026, 12, 21), {{L"Late", 1435}, {L"Too early", 1430}, {L"Just in", 1431}}},
        {DeviceTime(2026, 12, 20), {}},
    });
}

// The -1 shows that the start was taken as all-day and not as minute 0. Trip lasts three days,
// 4320 minutes, but appears on the 22nd alone.
TEST_F(PimReader, AllDayEventsOnTheirStartDateOnly)
{
    // All-day starts are stored as the UTC instant of local midnight.
    Add(L"Trip", Instant(2026, 12, 22), 3 * 1440, nullptr, 1, L"Sochi");
    Add(L"Meeting", Instant(2026, 12, 23, 9), 60);
    Check({
        {DeviceTime(2026, 12, 22), {{L"Trip", -1}}},
        {DeviceTime(2026, 12, 22, 18, 45), {{L"Trip", -1}}},
        {DeviceTime(2026, 12, 23), {{L"Meeting", 540}}},
        {DeviceTime(2026, 12, 24), {}},
        {DeviceTime(2026, 12, 21, 23, 59), {}},
    });
    std::vector<DayInstance> found = Collect(DeviceTime(2026, 12, 22, 8, 0), Utc());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].duration, 3 * 1440);
    EXPECT_STREQ(found[0].location, L"[Sochi]");

    // In a zone east of UTC the local midnight is the evening before in UTC.
    ASSERT_TRUE(pimstore_Clear(0));
    // 21:00 UTC plus three hours is midnight on the 22nd in Moscow, so the event belongs to that
    // day and not to its UTC date.
    Add(L"Holiday", Instant(2026, 12, 21, 21), 1440, nullptr, 1);
    Check({{DeviceTime(2026, 12, 22, 10), {{L"Holiday", -1}}}, {DeviceTime(2026, 12, 21, 10), {}}}, Moscow());
}

TEST_F(PimReader, ExceptionsReplaceAndMoveInstances)
{
    // Each exception names the instance's own date, then its new date, hour, minute and duration,
    // then its texts. A null text falls back to the appointment's, as the Wednesday instance shows
    // with Standup and Hall.
    PimStoreException exceptions[] = {
        {{2026, 12, 14}, {2026, 12, 14}, 15, 0, 30, L"Moved", L"Room 2"},  // later the same day
        {{2026, 12, 21}, {2026, 12, 23}, 9, 30, 45, nullptr, nullptr},    // to the Wednesday
    };
    PimStorePattern weekly = Rule(PIM_RECUR_WEEKLY, 1, {2026, 12, 7}, kNoEnd, 1u << 1);
    // The pattern points at the local array, so the array has to live until Add has stored the
    // appointment.
    weekly.exceptionCount = 2;
    weekly.exceptions = exceptions;
    Add(L"Standup", Instant(2026, 12, 7, 10), 15, &weekly, 0, L"Hall");
    // The 21st is empty because its instance went to the 23rd, where it starts at 9 * 60 + 30 =
    // 570. The 28th is back on the rule at 600.
    Check({
        {DeviceTime(2026, 12, 7), {{L"Standup", 600}}},
        {DeviceTime(2026, 12, 14), {{L"Moved", 900}}},
        {DeviceTime(2026, 12, 21), {}},
        {DeviceTime(2026, 12, 22), {}},
        {DeviceTime(2026, 12, 23), {{L"Standup", 570}}},
        {DeviceTime(2026, 12, 28), {{L"Standup", 600}}},
    });
    std::vector<DayInstance> moved = Collect(DeviceTime(2026, 12, 14), Utc());
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].duration, 30);
    EXPECT_STREQ(moved[0].location, L"[Room 2]");
    std::vector<DayInstance> kept = Collect(DeviceTime(2026, 12, 23), Utc());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].duration, 45);
    EXPECT_STREQ(kept[0].location, L"[Hall]");
    std::vector<DayInstance> regular = Collect(DeviceTime(2026, 12, 28), Utc());
    ASSERT_EQ(regular.size(), 1u);
    EXPECT_EQ(regular[0].duration, 15);
}

TEST_F(PimReader, SeriesAtMidnightBelongToTheDayTheyStart)
{
    // From Monday 7 December: Mondays at 00:00, every second day at 00:00,
    // Tuesdays all day, and one single event at midnight.
    PimStorePattern monday = Rule(PIM_RECUR_WEEKLY, 1, {2026, 12, 7}, kNoEnd, 1u << 1);
    Add(L"Night shift", Instant(2026, 12, 7), 60, &monday);
    // 2880 minutes are two days, so counted from the 7th it falls on the 13th, 15th and 17th among
    // the days checked.
    PimStorePattern everyOther = Rule(PIM_RECUR_MINUTES, 2880, {2026, 12, 7}, kNoEnd, 0);
    Add(L"Backup", Instant(2026, 12, 7), 30, &everyOther);
    PimStorePattern tuesday = Rule(PIM_RECUR_WEEKLY, 1, {2026, 12, 8}, kNoEnd, 1u << 2);
    Add(L"Market", Instant(2026, 12, 8), 1440, &tuesday, 1);
    Add(L"Single", Instant(2026, 12, 17), 15);
    // The seconds of the caller's clock (a call in the first minute after
    // midnight) move nothing to another day.
    for (int second : {0, 37}) {
        // An instance at midnight lies just past the end of the day before, so the 16th stays
        // empty although Backup and Single start as it ends.
        Check({
            {DeviceTime(2026, 12, 13, 0, 0, second), {{L"Backup", 0}}},
            {DeviceTime(2026, 12, 14, 0, 0, second), {{L"Night shift", 0}}},
            {DeviceTime(2026, 12, 15, 0, 0, second), {{L"Backup", 0}, {L"Market", -1}}},
            {DeviceTime(2026, 12, 16, 0, 0, second), {}},
            {DeviceTime(2026, 12, 17, 0, 0, second), {{L"Backup", 0}, {L"Single", 0}}},
        });
    }
    Check({{DeviceTime(2026, 12, 15, 16, 20, 5), {{L"Backup", 0}, {L"Market", -1}}}});
}

TEST_F(PimReader, WeeklyMasksAndRangeLimits)
{
    // Mondays and Thursdays from Thursday 3 December to Thursday 31 December.
    PimStorePattern monThu = Rule(PIM_RECUR_WEEKLY, 1, {2026, 12, 3}, {2026, 12, 31}, (1u << 1) | (1u << 4));
    Add(L"Gym", Instant(2026, 12, 3, 8), 60, &monThu);
    // Every second Tuesday from 1 December, without end.
    PimStorePattern fortnight = Rule(PIM_RECUR_WEEKLY, 2, {2026, 12, 1}, kNoEnd, 1u << 2);
    Add(L"Choir", Instant(2026, 12, 1, 19, 30), 90, &fortnight);
    Check({
        {DeviceTime(2026, 11, 30), {}},                  // a Monday before the range
        {DeviceTime(2026, 12, 1), {{L"Choir", 1170}}},   // the first day of the fortnightly one
        {DeviceTime(2026, 12, 2), {}},                   // a Wednesday
        {DeviceTime(2026, 12, 3), {{L"Gym", 480}}},      // the first day, a Thursday
        {DeviceTime(2026, 12, 7), {{L"Gym", 480}}},      // Monday
        {DeviceTime(2026, 12, 8), {}},                   // the Tuesday between
        {DeviceTime(2026, 12, 9), {}},                   // Wednesday
        {DeviceTime(2026, 12, 10), {{L"Gym", 480}}},     // Thursday
        {DeviceTime(2026, 12, 15), {{L"Choir", 1170}}},  // two weeks on
        {DeviceTime(2026, 12, 31), {{L"Gym", 480}}},     // the last day of the range
        {DeviceTime(2027, 1, 4), {}},                    // a Monday after it
        {DeviceTime(2031, 6, 10), {{L"Choir", 1170}}},   // far on: 236 weeks later
        {DeviceTime(2031, 6, 3), {}},
    });
}

TEST_F(PimReader, EveryFewMinutesPatterns)
{
    // 1440 minutes make it daily. The last date is included, so Pills shows on the 5th and not on
    // the 6th.
    PimStorePattern daily = Rule(PIM_RECUR_MINUTES, 1440, {2026, 12, 1}, {2026, 12, 5}, 0);
    Add(L"Pills", Instant(2026, 12, 1, 9), 5, &daily);
    PimStorePattern alternate = Rule(PIM_RECUR_MINUTES, 2880, {2026, 12, 1}, kNoEnd, 0);
    Add(L"Plants", Instant(2026, 12, 1, 18), 10, &alternate);
    // The library stores a rule with an interval of 0, as Add checks by its id, but the reader
    // yields no instance of it on the days below.
    PimStorePattern broken = Rule(PIM_RECUR_MINUTES, 0, {2026, 12, 1}, kNoEnd, 0);
    Add(L"Never", Instant(2026, 12, 1, 7), 10, &broken);
    Check({
        {DeviceTime(2026, 11, 30), {}},
        {DeviceTime(2026, 12, 1), {{L"Pills", 540}, {L"Plants", 1080}}},  // the first day
        {DeviceTime(2026, 12, 2), {{L"Pills", 540}}},
        {DeviceTime(2026, 12, 3), {{L"Pills", 540}, {L"Plants", 1080}}},
        {DeviceTime(2026, 12, 5), {{L"Pills", 540}, {L"Plants", 1080}}},
        {DeviceTime(2026, 12, 6), {}},
        {DeviceTime(2026, 12, 7), {{L"Plants", 1080}}},
    });
}

TEST_F(PimReader, MonthlyOnADayOfTheMonth)
{
    PimStorePattern monthly = Rule(PIM_RECUR_MONTH_DAY, 1, {2026, 1, 15}, kNoEnd, 15);
    Add(L"Rent", Instant(2026, 1, 15, 11), 30, &monthly);
    // Every third month from November leads to February, so the 10th of December and of January
    // stay empty. February 2080 is 639 months on, which is 213 steps of three, and March is one
    // month too many.
    PimStorePattern quarterly = Rule(PIM_RECUR_MONTH_DAY, 3, {2026, 11, 10}, kNoEnd, 10);
    Add(L"Taxes", Instant(2026, 11, 10, 14), 30, &quarterly);
    Check({
        {DeviceTime(2025, 12, 15), {}},
        {DeviceTime(2026, 1, 15), {{L"Rent", 660}}},
        {DeviceTime(2026, 2, 14), {}},
        {DeviceTime(2026, 2, 15), {{L"Rent", 660}}},
        {DeviceTime(2026, 12, 15), {{L"Rent", 660}}},
        {DeviceTime(2026, 11, 10), {{L"Taxes", 840}}},
        {DeviceTime(2026, 12, 10), {}},
        {DeviceTime(2027, 1, 10), {}},
        {DeviceTime(2027, 2, 10), {{L"Taxes", 840}}},  // across the year
        {DeviceTime(2080, 2, 10), {{L"Taxes", 840}}},
        {DeviceTime(2080, 3, 10), {}},
    });
}

TEST_F(PimReader, MonthlyOnTheNthAndLastWeekday)
{
    // Occurrence 5 asks for the last Sunday. In February 2004 that is the fifth, the 29th, so the
    // fourth, the 22nd, must stay empty.
    PimStorePattern lastSunday = Rule(PIM_RECUR_MONTH_NTH, 1, {2004, 1, 1}, {2004, 12, 31}, 1u << 0, 5);
    Add(L"Last Sunday", Instant(2004, 1, 25, 10), 60, &lastSunday);
    PimStorePattern secondTuesday = Rule(PIM_RECUR_MONTH_NTH, 1, {2026, 1, 1}, kNoEnd, 1u << 2, 2);
    Add(L"Second Tuesday", Instant(2026, 1, 13, 18), 60, &secondTuesday);
    // 0x3E sets bits 1 to 5, Monday to Friday, and occurrence 5 takes the last day that matches
    // any of them. The interval of 2 counts months from December, so January is skipped and
    // February has its Report.
    PimStorePattern lastWorkday = Rule(PIM_RECUR_MONTH_NTH, 2, {2026, 12, 1}, kNoEnd, 0x3E, 5);
    Add(L"Report", Instant(2026, 12, 31, 16), 60, &lastWorkday);
    Check({
        // February 2004 has 29 days and the 29th is a Sunday.
        {DeviceTime(2004, 2, 29), {{L"Last Sunday", 600}}},
        {DeviceTime(2004, 2, 22), {}},
        {DeviceTime(2004, 3, 28), {{L"Last Sunday", 600}}},
        {DeviceTime(2004, 3, 21), {}},
        {DeviceTime(2005, 1, 30), {}},  // after the range
        {DeviceTime(2026, 12, 1), {}},  // the first Tuesday
        {DeviceTime(2026, 12, 8), {{L"Second Tuesday", 1080}}},
        {DeviceTime(2026, 12, 9), {}},
        {DeviceTime(2026, 12, 15), {}},
        {DeviceTime(2027, 6, 8), {{L"Second Tuesday", 1080}}},
        {DeviceTime(2026, 12, 31), {{L"Report", 960}}},  // a Thursday, the last workday
        {DeviceTime(2027, 1, 29), {}},                   // not a month of the pattern
        {DeviceTime(2027, 2, 26), {{L"Report", 960}}},   // Friday the 26th; the 27th and 28th are a weekend
        {DeviceTime(2027, 2, 25), {}},
    });
}

TEST_F(PimReader, TimeZonesWithAndWithoutDaylightSaving)
{
    // 21:30 UTC is 00:30 on the 11th in Moscow, minute 30 of the next day.
    Add(L"Night train", Instant(2026, 6, 10, 21, 30));  // UTC
    Check({{DeviceTime(2026, 6, 11), {{L"Night train", 30}}}, {DeviceTime(2026, 6, 10), {}}}, Moscow());

    ASSERT_TRUE(pimstore_Clear(0));
    // The spring pair is one hour apart in UTC but two on the clock, 01:30 and 03:30. The autumn
    // pair is two hours apart in UTC and one on the clock, 02:30 and 03:30.
    Add(L"Spring before", Instant(2026, 3, 29, 0, 30));
    Add(L"Spring after", Instant(2026, 3, 29, 1, 30));
    Add(L"Summer", Instant(2026, 7, 1, 10));
    Add(L"Autumn before", Instant(2026, 10, 25, 0, 30));
    Add(L"Autumn after", Instant(2026, 10, 25, 2, 30));
    Add(L"Winter", Instant(2026, 1, 15, 10));
    Check({
        {DeviceTime(2026, 3, 29), {{L"Spring before", 90}, {L"Spring after", 210}}},
        {DeviceTime(2026, 7, 1), {{L"Summer", 720}}},
        {DeviceTime(2026, 10, 25), {{L"Autumn before", 150}, {L"Autumn after", 210}}},
        {DeviceTime(2026, 1, 15), {{L"Winter", 660}}},
    }, Berlin());
    // A weekly pattern keeps its local time on both sides of the change.
    ASSERT_TRUE(pimstore_Clear(0));
    // The rule works on the local time of the first start, 11:00. On the 29th that is 09:00 UTC,
    // not the stored 10:00, and so minute 660 on both days.
    PimStorePattern weekly = Rule(PIM_RECUR_WEEKLY, 1, {2026, 3, 22}, kNoEnd, 1u << 0);
    Add(L"Brunch", Instant(2026, 3, 22, 10), 60, &weekly);  // 11:00 winter time
    Check({{DeviceTime(2026, 3, 22), {{L"Brunch", 660}}}, {DeviceTime(2026, 3, 29), {{L"Brunch", 660}}}}, Berlin());
}

// Without a zone given, the walk uses the device's own time-zone rules.
TEST_F(PimReader, DeviceZoneIsTheOneTheWalkUses)
{
    Add(L"Lunch", Instant(2026, 12, 22, 10));
    TIME_ZONE_INFORMATION zone;
    ASSERT_NE(GetTimeZoneInformation(&zone), TIME_ZONE_ID_INVALID);
    // The day to ask for is worked out from the event in the device's own zone, so the test does
    // not depend on how the machine is set.
    const uint64_t local = LocalFromUtc(Instant(2026, 12, 22, 10), zone);
    SYSTEMTIME day;
    FILETIME f = ToFileTime(local);
    ASSERT_TRUE(FileTimeToSystemTime(&f, &day));
    DayInstance table[kDayInstanceCount];
    int16_t index = 0;
    CollectDayInstances(day, AddDayInstance, table, index);
    ASSERT_EQ(index, 1);
    EXPECT_EQ(table[0].hour, day.wHour);
    EXPECT_EQ(table[0].minute, day.wMinute);
    EXPECT_EQ(SeenOn(day, zone), (std::vector<Seen>{{L"Lunch", day.wHour * 60 + day.wMinute}}));
}

// The same cuts as in the direct test of AddDayInstance, this time with texts that come from the
// store. "Room 16 exactly!" has 16 characters and stays whole, and an empty location gets no
// brackets.
TEST_F(PimReader, SubjectAndLocationCuts)
{
    const std::wstring subject50 = L"0123456789abcdefghijABCDEFGHIJ0123456789abcdefghij";
    Add(subject50.c_str(), Instant(2026, 12, 22, 9), 60, nullptr, 0, L"ABCDEFGHIJKLMNOPQRST");
    Add(nullptr, Instant(2026, 12, 22, 10), 60, nullptr, 0, L"");
    Add(L"Short", Instant(2026, 12, 22, 11), 60, nullptr, 0, L"Room 16 exactly!");
    std::vector<DayInstance> found = Collect(DeviceTime(2026, 12, 22), Utc());
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(std::wstring(found[0].subject), subject50.substr(0, 39));
    EXPECT_STREQ(found[0].location, L"[ABCDEFGHIJKLMNOP]");
    EXPECT_STREQ(found[1].subject, L"");
    EXPECT_STREQ(found[1].location, L"");
    EXPECT_STREQ(found[2].location, L"[Room 16 exactly!]");
}

TEST_F(PimReader, UndecodablePatternYieldsNothingAfterItsMessage)
{
    pimstore::Content content;
    const uint64_t nine = Instant(2026, 12, 22, 9);
    // Builds a record from raw properties. A null blob leaves the pattern property out, so a
    // record can claim to recur and yet have no pattern.
    auto record = [&](uint32_t id, const std::u16string& subject, bool recurring, std::vector<uint8_t>* blob) {
        pimstore::Record r;
        r.id = id;
        r.properties.push_back(pimstore::TextProperty(PIM_PROP_SUBJECT, subject));
        r.properties.push_back(pimstore::FileTimeProperty(PIM_PROP_START, nine));
        r.properties.push_back(pimstore::Int16Property(PIM_PROP_RECURRING, recurring ? 1 : 0));
        if (blob)
            r.properties.push_back(pimstore::BlobProperty(PIM_PROP_PATTERN, *blob));
        r.properties.push_back(pimstore::Int32Property(PIM_PROP_DURATION, 30));
        content.appointments.push_back(r);
    };
    std::vector<uint8_t> garbage(40, 0xEE);
    pimstore::Pattern unknown = pimstore::PatternFromRule(7, 1, {2026, 12, 1}, {0, 0, 0}, 0x7F, 0);
    std::vector<uint8_t> unknownType = pimstore::EncodePattern(unknown);
    record(1, u"Garbage pattern", true, &garbage);
    record(2, u"No pattern", true, nullptr);
    record(3, u"Unknown type", true, &unknownType);
    record(4, u"Plain", false, nullptr);
    content.nextId = 5;
    ASSERT_TRUE(WriteFileBytes(path_, pimstore::Encode(content)));
    EXPECT_EQ(SeenOn(DeviceTime(2026, 12, 22)), (std::vector<Seen>{{L"Plain", 540}}));
    EXPECT_EQ(patternErrors, 2);
    // Each record is told about once while the home screen runs: reading the
    // day again, or another day, shows no further message.
    EXPECT_EQ(SeenOn(DeviceTime(2026, 12, 22)), (std::vector<Seen>{{L"Plain", 540}}));
    // patternErrors sums all readings, so 2 after the third one means that the second and third
    // reported nothing new.
    SeenOn(DeviceTime(2026, 12, 23));
    EXPECT_EQ(patternErrors, 2);
}

TEST_F(PimReader, EmptyOrDamagedStoreYieldsNothing)
{
    // First a store to which nothing was added, then a file of a hundred equal bytes in its place:
    // the readers give the same empty result for both.
    EXPECT_TRUE(SeenOn(DeviceTime(2026, 12, 22)).empty());
    ASSERT_TRUE(WriteFileBytes(path_, std::vector<uint8_t>(100, 0x42)));
    EXPECT_TRUE(SeenOn(DeviceTime(2026, 12, 22)).empty());
    ReadTasks();
    EXPECT_EQ(taskTotal, 0);
    std::vector<PimLine> lines;
    EXPECT_TRUE(ReadTaskLines(lines)) << "the library opens a damaged store as an empty one";
    EXPECT_TRUE(lines.empty());
}

TEST_F(PimReader, ReadTasksByPriority)
{
    auto task = [](const wchar_t* subject, int32_t priority, int16_t done) {
        PimStoreTask t = {subject, priority, done};
        EXPECT_NE(pimstore_AddTask(&t), 0u);
    };
    // Priorities 0, 1 and 2 are high, normal and low; 3 is none of them and is left out, so seven
    // tasks give six lines. The lines go from high to low and keep the order of adding within a
    // priority, done or not.
    task(L"Paint fence", 2, 0);
    task(L"Buy milk", 0, 0);
    task(L"Call Anna", 1, 1);
    task(L"Someday", 3, 0);
    task(L"Pay bills", 0, 1);
    task(nullptr, 1, 0);
    const std::wstring longSubject(120, L'L');
    task(longSubject.c_str(), 2, 1);
    ReadTasks();
    // Each text starts with a space, so a null subject gives a single one, and a long subject
    // keeps 38 characters, 39 in all.
    struct Line {
        int icon;
        std::wstring text;
    } expected[] = {
        {kImageTodoHigh, L" Buy milk"},          {kImageTodoHighDone, L" Pay bills"},
        {kImageTodoNormalDone, L" Call Anna"},   {kImageTodoNormal, L" "},
        {kImageTodoLow, L" Paint fence"},        {kImageTodoLowDone, L" " + longSubject.substr(0, 38)},
    };
    ASSERT_EQ(taskTotal, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(taskSummaries[i].icon, expected[i].icon) << i;
        EXPECT_EQ(std::wstring(taskSummaries[i].text), expected[i].text) << i;
    }
    // Rebuilt wholesale.
    ASSERT_TRUE(pimstore_Clear(PIM_DB_TASKS));
    // Reading again replaces the earlier summary and does not add to it, so the total falls back
    // to 0.
    ReadTasks();
    EXPECT_EQ(taskTotal, 0);
}

// The day view lists every to-do item; the widget's summary keeps the first ten.
TEST_F(PimReader, TaskLinesAreAllItemsAndTheSummaryKeepsTen)
{
    std::vector<DWORD> ids;
    for (int i = 0; i < 12; ++i) {
        std::wstring subject = L"Item " + std::to_wstring(i);
        // The task borrows the string's buffer, which lives until the add call is over. Odd items
        // are done, which changes their icon but not their place.
        PimStoreTask t = {subject.c_str(), 0, static_cast<int16_t>(i % 2)};
        ids.push_back(pimstore_AddTask(&t));
        ASSERT_NE(ids.back(), 0u);
    }
    std::vector<PimLine> lines;
    ASSERT_TRUE(ReadTaskLines(lines));
    ASSERT_EQ(lines.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(std::wstring(lines[i].text), L" Item " + std::to_wstring(i));
        EXPECT_EQ(lines[i].icon, i % 2 ? kImageTodoHighDone : kImageTodoHigh);
        EXPECT_EQ(lines[i].recordId, ids[i]);
    }
    // Twelve lines go in and the first ten are kept, Item 0 to Item 9.
    SummariseTasks(lines);
    EXPECT_EQ(taskTotal, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(std::wstring(taskSummaries[i].text), L" Item " + std::to_wstring(i));

    // The summary read straight from the store is the same.
    taskTotal = 0;
    // The count was set to 0 just before, so the 10 below has to come from this reading.
    ReadTasks();
    ASSERT_EQ(taskTotal, 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(std::wstring(taskSummaries[i].text), L" Item " + std::to_wstring(i));
        EXPECT_EQ(taskSummaries[i].icon, lines[i].icon);
    }

    // An empty to-do database is read: no lines, but not a failure.
    ASSERT_TRUE(pimstore_Clear(PIM_DB_TASKS));
    // lines still holds twelve entries from before, so the reading has to empty the vector as well
    // as return true.
    EXPECT_TRUE(ReadTaskLines(lines));
    EXPECT_TRUE(lines.empty());
}
