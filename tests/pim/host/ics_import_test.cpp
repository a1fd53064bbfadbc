// The iCalendar import: each rule the device can keep becomes the pattern the
// reader needs, each one it cannot keep is refused by name; times land on the
// device's clock; instances left out and changed become pattern exceptions.
// Every result is read back from the encoded store.
#include <gtest/gtest.h>

#include "device_time.h"
#include "host_test_support.h"
#include "recurrence.h"

using namespace pimtest;
using pimstore::Date;
using pimstore::kNoEnd;

namespace {

struct RuleCase {
    const char* fixture;
    const char* subject;
    int32_t type;
    int32_t interval;
    uint32_t maskOrDay;
    uint32_t occurrence;
    Date rangeFirst;
    Date rangeLast;
    Date reference;  // for types 2 and 3 the month is the month origin
};

const RuleCase kRuleCases[] = {
    {"mapped_daily_weekly.ics", "daily", 0, 1440, 0, 0, {2025, 1, 6}, kNoEnd, {2025, 1, 6}},
    // Jan 6, 9, 12, 15.
    {"mapped_daily_weekly.ics", "every third day, four times", 0, 4320, 0, 0, {2025, 1, 6}, {2025, 1, 15},
     {2025, 1, 6}},
    // Mondays and Thursdays; 09:30 on Jan 30 is past UNTIL (03:00 that day on the device's clock).
    {"mapped_daily_weekly.ics", "weekly on Mon and Thu until", 1, 1, 0x12, 0, {2025, 1, 6}, {2025, 1, 27},
     {2025, 1, 5}},
    {"mapped_daily_weekly.ics", "every second week", 1, 2, 0x08, 0, {2025, 1, 8}, kNoEnd, {2025, 1, 5}},
    {"mapped_daily_weekly.ics", "daily on weekdays", 1, 1, 0x3E, 0, {2025, 1, 6}, kNoEnd, {2025, 1, 5}},
    // Series at midnight: the instance belongs to the day it starts.
    {"mapped_daily_weekly.ics", "weekly at midnight", 1, 1, 1u << 1, 0, {2025, 1, 6}, kNoEnd, {2025, 1, 5}},
    {"mapped_daily_weekly.ics", "every other day at midnight", 0, 2880, 0, 0, {2025, 1, 6}, kNoEnd, {2025, 1, 6}},
    {"mapped_monthly_yearly.ics", "monthly on the 15th, three times", 2, 1, 15, 0, {2025, 1, 15}, {2025, 3, 15},
     {2025, 0, 15}},
    // Month origin: (2025 - 1602) * 12 + 1 = 5077, odd.
    {"mapped_monthly_yearly.ics", "every second month on its day", 2, 2, 31, 0, {2025, 1, 31}, kNoEnd,
     {2025, 1, 31}},
    {"mapped_monthly_yearly.ics", "second Tuesday", 3, 1, 1u << 2, 2, {2025, 1, 14}, kNoEnd, {2025, 0, 14}},
    {"mapped_monthly_yearly.ics", "last Sunday, all day", 3, 1, 1u << 0, 5, {2025, 1, 26}, kNoEnd, {2025, 0, 26}},
    // Yearly: every twelve months from April (origin 4660 mod 12 = 4).
    {"mapped_monthly_yearly.ics", "birthday", 2, 12, 12, 0, {1990, 4, 12}, kNoEnd, {1990, 4, 12}},
    {"mapped_monthly_yearly.ics", "last Sunday of March", 3, 12, 1u << 0, 5, {2025, 3, 30}, kNoEnd, {2025, 3, 30}},
    // The thirtieth instance lies past the years the device's pattern is checked over.
    {"mapped_monthly_yearly.ics", "yearly, thirty times", 2, 12, 1, 0, {2025, 6, 1}, {2054, 6, 1}, {2025, 6, 1}},
    // Mondays 22:00 in New York are Tuesdays 06:00 in Moscow.
    {"zone_shift.ics", "late call", 1, 1, 1u << 2, 0, {2025, 1, 7}, kNoEnd, {2025, 1, 5}},
};

TEST(IcsImport, RulesBecomeTheDevicesPatterns)
{
    DeviceZone zone("Europe/Moscow");
    for (const RuleCase& c : kRuleCases) {
        SCOPED_TRACE(std::string(c.fixture) + ": " + c.subject);
        const pimtool::ImportResult result = pimtool::ImportCalendar(Fixture(c.fixture));
        EXPECT_TRUE(result.refused.empty()) << result.refused.front().reason;
        const StoredContent stored = Stored(result);
        const StoredAppointment* a = BySubject(stored, U16(c.subject));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->recurring, 1);
        ASSERT_TRUE(a->pattern.has_value());
        const pimstore::Pattern& p = *a->pattern;
        EXPECT_EQ(p.type, c.type);
        EXPECT_EQ(p.interval, c.interval);
        EXPECT_EQ(p.maskOrDay, c.maskOrDay);
        EXPECT_EQ(p.occurrence, c.occurrence);
        EXPECT_EQ(p.rangeFirst, c.rangeFirst);
        EXPECT_EQ(p.rangeLast, c.rangeLast);
        EXPECT_EQ(p.reference, c.reference);
        EXPECT_TRUE(p.exceptions.empty());
    }
}

TEST(IcsImport, FirstInstanceIsTheStoredStart)
{
    DeviceZone zone("Europe/Moscow");
    const StoredContent daily = Stored(pimtool::ImportCalendar(Fixture("mapped_daily_weekly.ics")));
    const StoredAppointment* run = BySubject(daily, u"daily");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->start, Utc(2025, 1, 6, 4, 0));
    EXPECT_EQ(run->duration, 30);
    EXPECT_EQ(run->location, std::u16string(u"Park"));
    EXPECT_EQ(run->allDay, 0);

    const pimtool::ImportResult shifted = pimtool::ImportCalendar(Fixture("zone_shift.ics"));
    const StoredContent late = Stored(shifted);
    ASSERT_EQ(late.appointments.size(), 1u);
    EXPECT_EQ(late.appointments[0].start, Utc(2025, 1, 7, 3, 0));
    // In summer New York's 22:00 is 05:00 in Moscow: the device keeps the first time.
    ASSERT_EQ(shifted.notes.size(), 1u);
    EXPECT_NE(shifted.notes[0].find("06:00"), std::string::npos) << shifted.notes[0];
    EXPECT_NE(shifted.notes[0].find("05:00"), std::string::npos) << shifted.notes[0];
}

struct TimeCase {
    const char* zone;
    const char* subject;
    uint64_t start;
    int32_t duration;
    int32_t allDay;
};

TEST(IcsImport, TimesLandOnTheDevicesClock)
{
    const TimeCase cases[] = {
        // All-day: the device's local midnight, however many days.
        {"Europe/Moscow", "three days off", Utc(2025, 4, 30, 21, 0), 3 * 1440, 1},
        {"Europe/Moscow", "one day without an end", Utc(2025, 12, 30, 21, 0), 1440, 1},
        {"Europe/Berlin", "three days off", Utc(2025, 4, 30, 22, 0), 3 * 1440, 1},
        {"Europe/Berlin", "one day without an end", Utc(2025, 12, 30, 23, 0), 1440, 1},
        // The file's own VTIMEZONE (UTC-5), a zone the system knows (New York in
        // summer, UTC-4), UTC: the same instants whatever the device's zone.
        {"Europe/Moscow", "in the file's own zone", Utc(2025, 3, 10, 14, 0), 30, 0},
        {"Europe/Berlin", "in the file's own zone", Utc(2025, 3, 10, 14, 0), 30, 0},
        {"Europe/Moscow", "in a zone the system knows", Utc(2025, 7, 10, 13, 0), 90, 0},
        {"Europe/Moscow", "in UTC", Utc(2025, 3, 10, 6, 0), 45, 0},
        // A time without a zone is the device's wall clock.
        {"Europe/Moscow", "on the device's clock", Utc(2025, 3, 10, 20, 55), 0, 0},
        {"Europe/Berlin", "on the device's clock", Utc(2025, 3, 10, 22, 55), 0, 0},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + ": " + c.subject);
        DeviceZone zone(c.zone);
        const pimtool::ImportResult result = pimtool::ImportCalendar(Fixture("times.ics"));
        EXPECT_TRUE(result.refused.empty());
        const StoredContent stored = Stored(result);
        const StoredAppointment* a = BySubject(stored, U16(c.subject));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->start, c.start);
        EXPECT_EQ(a->duration, c.duration);
        EXPECT_EQ(a->allDay, c.allDay);
        EXPECT_EQ(a->recurring, 0);
        EXPECT_FALSE(a->pattern.has_value());
        EXPECT_FALSE(a->location.has_value());
    }
}

TEST(IcsImport, PastDatesFollowTheDevicesRuleNotHistory)
{
    // Moscow kept summer time (UTC+4) in 1990; the device's rule is today's,
    // UTC+3 all year, and the reader converts by it: local midnight of
    // 1990-04-12 is 21:00 UTC the day before.
    DeviceZone zone("Europe/Moscow");
    const StoredContent stored = Stored(pimtool::ImportCalendar(Fixture("mapped_monthly_yearly.ics")));
    const StoredAppointment* birthday = BySubject(stored, u"birthday");
    ASSERT_NE(birthday, nullptr);
    EXPECT_EQ(birthday->start, Utc(1990, 4, 11, 21, 0));
    EXPECT_EQ(birthday->allDay, 1);
    EXPECT_EQ(birthday->duration, 1440);
}

TEST(IcsImport, InstancesLeftOutAndChangedBecomeExceptions)
{
    DeviceZone zone("Europe/Moscow");
    const pimtool::ImportResult result = pimtool::ImportCalendar(Fixture("exceptions.ics"));
    EXPECT_TRUE(result.refused.empty());
    const StoredContent stored = Stored(result);
    ASSERT_EQ(stored.appointments.size(), 1u);
    const StoredAppointment& run = stored.appointments[0];
    ASSERT_TRUE(run.pattern.has_value());
    EXPECT_EQ(run.pattern->type, 0);
    const std::vector<pimstore::PatternException>& e = run.pattern->exceptions;
    ASSERT_EQ(e.size(), 4u);
    // EXDATE: not held (no new date).
    EXPECT_EQ(e[0].replacedDate, (Date{2025, 1, 8}));
    EXPECT_EQ(e[0].newDate, (Date{0, 0, 0}));
    // Moved to the next day, longer, its own subject and, having none, an empty location.
    EXPECT_EQ(e[1].replacedDate, (Date{2025, 1, 9}));
    EXPECT_EQ(e[1].newDate, (Date{2025, 1, 10}));
    EXPECT_EQ(e[1].newHour, 8);
    EXPECT_EQ(e[1].newMinute, 15);
    EXPECT_EQ(e[1].duration, 45);
    EXPECT_TRUE(e[1].hasSubject);
    EXPECT_EQ(e[1].subject, u"late run");
    EXPECT_TRUE(e[1].hasLocation);
    EXPECT_EQ(e[1].location, u"");
    // A cancelled instance.
    EXPECT_EQ(e[2].replacedDate, (Date{2025, 1, 11}));
    EXPECT_EQ(e[2].newDate, (Date{0, 0, 0}));
    // Same time and subject, another place.
    EXPECT_EQ(e[3].replacedDate, (Date{2025, 1, 12}));
    EXPECT_EQ(e[3].newDate, (Date{2025, 1, 12}));
    EXPECT_EQ(e[3].newHour, 7);
    EXPECT_EQ(e[3].duration, 30);
    EXPECT_FALSE(e[3].hasSubject);
    EXPECT_TRUE(e[3].hasLocation);
    EXPECT_EQ(e[3].location, u"Stadium");
    // The EXDATE that matches no instance leaves nothing out, and says so.
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_NE(result.notes[0].find("20250120T090000"), std::string::npos) << result.notes[0];
}

TEST(IcsImport, TodoPriorityAndDone)
{
    struct {
        const char* subject;  // nullptr: the item without SUMMARY
        int32_t priority;
        int16_t done;
    } const cases[] = {
        {"priority 1", 0, 0}, {"priority 4", 0, 0}, {"priority 5", 1, 0},
        {"priority 0", 1, 0}, {"no priority", 1, 0}, {"priority 6", 2, 0},
        {"priority 9, completed", 2, 1}, {"completed at a time", 1, 1}, {nullptr, 0, 0},
    };
    const pimtool::ImportResult result = pimtool::ImportCalendar(Fixture("todos.ics"));
    EXPECT_TRUE(result.refused.empty());
    EXPECT_TRUE(result.appointments.empty());
    const StoredContent stored = Stored(result);
    ASSERT_EQ(stored.tasks.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].subject ? cases[i].subject : "no subject");
        if (cases[i].subject)
            EXPECT_EQ(stored.tasks[i].subject, U16(cases[i].subject));
        else
            EXPECT_FALSE(stored.tasks[i].subject.has_value());
        EXPECT_EQ(stored.tasks[i].priority, cases[i].priority);
        EXPECT_EQ(stored.tasks[i].done, cases[i].done);
    }
}

struct RefusalCase {
    const char* uid;
    const char* reason;  // a part of the reason given
};

void ExpectRefused(const char* fixture, const std::vector<RefusalCase>& cases)
{
    DeviceZone zone("Europe/Moscow");
    const pimtool::ImportResult result = pimtool::ImportCalendar(Fixture(fixture));
    EXPECT_TRUE(result.appointments.empty());
    EXPECT_TRUE(result.tasks.empty());
    EXPECT_EQ(result.refused.size(), cases.size());
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.uid);
        const pimtool::Refusal* found = nullptr;
        for (const pimtool::Refusal& r : result.refused) {
            if (r.uid == std::string(c.uid) + "@test")
                found = &r;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->summary, c.uid == std::string("journal") ? "journal" : c.uid);
        EXPECT_NE(found->reason.find(c.reason), std::string::npos) << found->reason;
    }
}

TEST(IcsImport, RulesTheDeviceCannotKeepAreRefused)
{
    ExpectRefused("refused_rules.ics",
                  {
                      {"hourly", "by the hour"},
                      {"minutely", "by the minute"},
                      {"last-weekday-by-setpos", "BYSETPOS"},
                      {"twice-a-day", "BYHOUR"},
                      {"two-days-of-the-month", "several days of the month"},
                      {"fifth-friday", "fifth Fri"},
                      {"first-monday-and-last-friday", "different positions"},
                      {"first-monday-and-first-tuesday", "several weekdays of the month"},
                      {"every-monday-of-the-month", "every Mon of the month"},
                      {"last-day-of-the-month", "end of the month"},
                      {"extra-date", "RDATE"},
                      {"excluding-rule", "EXRULE"},
                      {"two-rules", "several rules"},
                      {"start-off-the-rule", "is not one of the instances"},
                      // Weeks from Monday, every second one: Sunday the 12th is in the
                      // first week, which the device's weeks from Sunday miss.
                      {"fortnightly-weeks-from-monday", "would not show the instance on 2025-01-12"},
                      {"yearly-in-another-month", "is not one of the instances"},
                      {"twentieth-monday-of-the-year", "without naming the month"},
                      {"yearly-in-two-months", "several months"},
                      {"week-number", "BYWEEKNO"},
                      {"day-of-the-year", "BYYEARDAY"},
                      {"every-other-day-on-mondays", "every 2 days on some weekdays"},
                      {"monthly-in-some-months", "within some months"},
                      {"weekly-in-january", "within some months"},
                      {"first-monday-late-in-new-york", "day after or before"},
                      {"month-end-late-in-new-york", "another month"},
                      // London's summer time starts on other dates than any change of
                      // Moscow's: from March 30 the Monday night stays a Monday.
                      {"monday-night-in-london", "would not show the instance on 2025-03-31"},
                  });
}

TEST(IcsImport, EntriesTheDeviceCannotKeepAreRefused)
{
    ExpectRefused("refused_entries.ics",
                  {
                      {"unknown-zone", "\"Mars/Olympus_Mons\" is neither described in the file nor known"},
                      {"this-and-future", "THISANDFUTURE"},
                      {"changes-a-missing-instance", "RECURRENCE-ID 20250108T090000"},
                      {"change-turns-all-day", "between an all-day event and a timed one"},
                      {"thirty-days-long", "longer than the device can show"},
                      {"ends-before-it-starts", "ends before it starts"},
                      {"date-to-time", "not both dates or both times"},
                      {"before-1601", "before 1601"},
                      {"no-start", "no start"},
                      {"cancelled", "cancelled"},
                      {"unreadable-start", "could not be read"},
                      {"single-with-exdate", "does not repeat"},
                      {"journal", "VJOURNAL"},
                      {"weekly-chore", "to-do items do not"},
                  });
}

TEST(IcsImport, ImpossibleValuesAreRefusedWithTheirReason)
{
    ExpectRefused("impossible_values.ics",
                  {
                      {"month-13", "DTSTART (20311301T000000Z) is no real time: there is no month 13"},
                      {"february-30-hour-25", "month 2 of 2031 has no day 30"},
                      {"hour-25", "a day has no hour 25"},
                      {"minute-60", "an hour has no minute 60"},
                      {"end-on-april-31", "DTEND (20310431T100000Z) is no real time"},
                      {"weeks-beyond-count", "lasts longer than the device can show"},
                      {"all-day-for-ever", "lasts longer than the device can keep"},
                      {"until-month-13", "UNTIL=20311301T000000Z) is no real time"},
                      {"exdate-day-32", "EXDATE (20310332T100000Z) is no real time"},
                      {"far-offset", "\"Far/Away\" cannot be used: its STANDARD part's TZOFFSETTO (-9959) is no offset"},
                      {"zone-every-minute", "\"Every/Minute\" cannot be used: its STANDARD part changes the clocks "
                                            "more often than a zone can"},
                      {"zone-every-week", "\"Weekly/Changes\" cannot be used"},
                  });
}

TEST(IcsImport, OnlyProblemsWithWhatTheDeviceShowsRefuseAnEntry)
{
    DeviceZone zone("Europe/Moscow");
    const pimtool::ImportResult result = pimtool::ImportCalendar(Fixture("read_problems.ics"));
    const StoredContent stored = Stored(result);
    // Empty texts, properties libical does not know, a parameter value it
    // does not know on a property the device never shows: kept.
    const StoredAppointment* empty = BySubject(stored, u"empty-texts");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->start, Utc(2031, 3, 1, 10, 0));
    EXPECT_EQ(empty->duration, 30);
    EXPECT_FALSE(empty->location.has_value());
    const StoredAppointment* foreign = BySubject(stored, u"foreign-properties");
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(foreign->location, std::u16string(u"Hall"));
    ASSERT_TRUE(foreign->pattern.has_value());
    EXPECT_EQ(foreign->pattern->type, 1);
    // A subject keeps the blanks it ends with.
    EXPECT_NE(BySubject(stored, u"trailing blanks  "), nullptr);
    ASSERT_EQ(stored.appointments.size(), 3u);
    ASSERT_EQ(stored.tasks.size(), 1u);
    EXPECT_EQ(stored.tasks[0].subject, std::u16string(u"todo-with-link"));
    EXPECT_EQ(stored.tasks[0].priority, pimtool::kPriorityHigh);

    // Components of kinds the device does not keep are named; a start, rule,
    // left-out date or priority that cannot be read as the file means it
    // refuses its entry.
    const std::vector<RefusalCase> refused = {
        {"unknown-kind", "a component of a kind that iCalendar does not define (UNKNOWN)"},
        {"extension-kind", "an extension component (X-VELK-NOTE)"},
        {"start-of-unknown-type", "DTSTART"},
        {"rule-with-unknown-part", "RRULE"},
        {"unreadable-exdate", "EXDATE"},
        {"priority-in-words", "(PRIORITY:high) is not a number from 0 to 9"},
    };
    EXPECT_EQ(result.refused.size(), refused.size());
    for (const RefusalCase& c : refused) {
        SCOPED_TRACE(c.uid);
        const pimtool::Refusal* found = nullptr;
        for (const pimtool::Refusal& r : result.refused) {
            if (r.uid == std::string(c.uid) + "@test")
                found = &r;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_NE(found->reason.find(c.reason), std::string::npos) << found->reason;
    }
}

// A daily series with ten thousand instances left out and a hundred changed,
// all centuries ahead: each is found in the one walk along the series.
TEST(IcsImport, ManyInstancesLeftOutAndChangedFarAhead)
{
    DeviceZone zone("Europe/Moscow");
    const int leftOut = 10000, changed = 100;
    const int firstLeftOut = pimstore::DaysFromCivil(2550, 1, 1);
    auto stamp = [](int day, const char* time) {
        const Date d = pimstore::CivilFromDays(day);
        char text[32];
        std::snprintf(text, sizeof text, "%04u%02u%02u%s", d.year, d.month, d.day, time);
        return std::string(text);
    };
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//velk tests//far ahead//EN\r\n"
                       "BEGIN:VEVENT\r\nUID:far@test\r\nSUMMARY:daily\r\nDTSTART:20250106T090000\r\n"
                       "RRULE:FREQ=DAILY\r\n";
    // Every third value is written as a date, the others as the instance's time.
    for (int i = 0; i < leftOut; ++i)
        text += i % 3 ? "EXDATE:" + stamp(firstLeftOut + i, "T090000") + "\r\n"
                      : "EXDATE;VALUE=DATE:" + stamp(firstLeftOut + i, "") + "\r\n";
    text += "END:VEVENT\r\n";
    const int firstChanged = firstLeftOut + leftOut + 10;
    for (int i = 0; i < changed; ++i)
        text += "BEGIN:VEVENT\r\nUID:far@test\r\nRECURRENCE-ID:" + stamp(firstChanged + i, "T090000") +
                "\r\nDTSTART:" + stamp(firstChanged + i, "T113000") + "\r\nEND:VEVENT\r\n";
    text += "END:VCALENDAR\r\n";

    const pimtool::ImportResult result = pimtool::ImportCalendar(text);
    EXPECT_TRUE(result.refused.empty()) << result.refused.front().reason;
    EXPECT_TRUE(result.notes.empty()) << result.notes.front();
    const StoredContent stored = Stored(result);
    ASSERT_EQ(stored.appointments.size(), 1u);
    ASSERT_TRUE(stored.appointments[0].pattern.has_value());
    const std::vector<pimstore::PatternException>& e = stored.appointments[0].pattern->exceptions;
    ASSERT_EQ(e.size(), static_cast<size_t>(leftOut + changed));
    for (int i = 0; i < leftOut + changed; ++i) {
        const bool isChange = i >= leftOut;
        const int day = isChange ? firstChanged + i - leftOut : firstLeftOut + i;
        SCOPED_TRACE(i);
        ASSERT_EQ(e[i].replacedDate, pimstore::CivilFromDays(day));
        if (isChange) {
            ASSERT_EQ(e[i].newDate, pimstore::CivilFromDays(day));
            ASSERT_EQ(e[i].newHour, 11);
            ASSERT_EQ(e[i].newMinute, 30);
        } else {
            ASSERT_EQ(e[i].newDate, (Date{0, 0, 0}));
        }
    }
}

TEST(IcsImport, TextThatIsNoCalendar)
{
    for (const char* text : {"", "hello", "BEGIN:VEVENT\nUID:x\nDTSTART:20250106T090000\nEND:VEVENT\n"}) {
        SCOPED_TRACE(text);
        const pimtool::ImportResult result = pimtool::ImportCalendar(text);
        EXPECT_FALSE(result.readable);
        EXPECT_FALSE(result.error.empty());
        EXPECT_TRUE(result.appointments.empty());
    }
}

TEST(IcsImport, DemoCalendarFillsEveryDay)
{
    DeviceZone zone("Europe/Moscow");
    const pimtool::ImportResult result = pimtool::ImportCalendar(ReadText(VELK_DEMO_CALENDAR));
    EXPECT_TRUE(result.refused.empty());
    EXPECT_TRUE(result.notes.empty());
    const StoredContent stored = Stored(result);
    EXPECT_GE(stored.tasks.size(), 3u);
    bool allDay = false, daily = false, weekly = false;
    for (const StoredAppointment& a : stored.appointments) {
        allDay = allDay || a.allDay == 1;
        daily = daily || (a.pattern && a.pattern->type == 0);
        weekly = weekly || (a.pattern && a.pattern->type == 1);
    }
    EXPECT_TRUE(allDay);
    EXPECT_TRUE(daily);
    EXPECT_TRUE(weekly);
    // Every day of three years from the calendar's first day has appointments.
    for (Date day{2024, 1, 1}; day.year < 2027; day = pimstore::CivilFromDays(
                                                     pimstore::DaysFromCivil(day.year, day.month, day.day) + 1)) {
        int shown = 0;
        for (const StoredAppointment& a : stored.appointments) {
            const pimtool::WallTime start = pimtool::DeviceTimeFromUtc(pimtool::UnixFromFileTime(a.start));
            if (a.pattern && pimtool::DeviceShowsOn(*a.pattern, day, a.allDay ? 720 : start.hour * 60 + start.minute))
                ++shown;
        }
        EXPECT_GE(shown, 3) << day;
    }
}

}  // namespace
