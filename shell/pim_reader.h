// The calendar and task reader: the day's appointment instances from the
// device's appointment database (UTC starts turned into local time with the
// device's time-zone rules, recurrence patterns expanded, their exceptions
// applied), and the to-do summary from the to-do database.
#pragma once
#include <windows.h>

#include <cstdint>

#include "pimdb.h"

// One appointment instance of a day.
struct DayInstance {
    uint32_t recordId;
    int16_t startMinutes;  // hour * 60 + minute, -1 for an all-day event
    int16_t hour;
    int16_t minute;
    int16_t duration;
    wchar_t location[20];  // empty, or "[" + the first 16 characters + "]"
    wchar_t subject[40];
};
constexpr int kDayInstanceCount = 20;

// The seconds field that marks an all-day instance handed to a sink.
constexpr WORD kAllDaySeconds = 1000;

// Receives each instance of the day. A flags value of PIM_PROP_NOT_FOUND
// means that the text is absent.
using DayInstanceSink = void (*)(uint32_t recordId, const SYSTEMTIME& start, int16_t duration,
                                 const wchar_t* subject, uint16_t subjectFlags, const wchar_t* location,
                                 uint16_t locationFlags, int16_t& instanceIndex, DayInstance* table);

// Reports every appointment instance on the date of day (local time) to the
// sink, in database order. table holds kDayInstanceCount entries.
void CollectDayInstances(const SYSTEMTIME& day, DayInstanceSink sink, DayInstance* table, int16_t& instanceIndex);
// The same with the time-zone rules given instead of the device's.
void CollectDayInstancesInZone(const SYSTEMTIME& day, const TIME_ZONE_INFORMATION& zone, DayInstanceSink sink,
                               DayInstance* table, int16_t& instanceIndex);

// The sink that stores instances in the table and counts them in
// instanceIndex. Once the table's 20 entries are in use, it keeps the 20
// earliest-starting instances (all-day ones first) and the count stays 20.
void AddDayInstance(uint32_t recordId, const SYSTEMTIME& start, int16_t duration, const wchar_t* subject,
                    uint16_t subjectFlags, const wchar_t* location, uint16_t locationFlags, int16_t& instanceIndex,
                    DayInstance* table);

// Rebuilds taskSummaries and taskTotal from the to-do database: priority 0
// first, then 1, then 2, database order within one. With fillList the to-do
// section (a header line, then every listed item) is appended to pimList.
void ReadTasks(bool fillList);

// Shows "BLOB ERROR" when a recurrence pattern cannot be decoded, once for
// each record while the home screen runs (patternErrorsTold); the tests put a
// recorder in its place.
extern void (*pimPatternError)();

// Date and time arithmetic of the reader. Instants are FILETIME values as
// unsigned 64-bit counts of 100 ns.
constexpr uint64_t kMinute = 600000000ULL;
constexpr uint64_t kTenMinutes = 6000000000ULL;
constexpr uint64_t kDay = 864000000000ULL;
constexpr uint64_t kWeek = 6048000000000ULL;

uint64_t FromFileTime(const FILETIME& time);
FILETIME ToFileTime(uint64_t value);
// The instant of wall-clock fields (0 when they do not form a valid time).
uint64_t InstantOf(const SYSTEMTIME& time);

// The local instant of a UTC instant.
uint64_t LocalFromUtc(uint64_t utc, const TIME_ZONE_INFORMATION& zone);
// The local instant at which a daylight-saving rule changes over in year, or
// 0 when the rule is empty (month 0).
uint64_t TransitionInstant(SYSTEMTIME rule, uint16_t year);

// The window of a day: an instance with local start t belongs to it when
// start < t < end.
struct DayWindow {
    uint64_t dayStart;
    uint64_t start;  // dayStart - 10 minutes
    uint64_t end;    // dayStart + 1 day
    bool Contains(uint64_t t) const { return start < t && t < end; }
};
DayWindow WindowOfDay(const SYSTEMTIME& day);

// The four pattern tests. Each gives the number of instances of the day (the
// weekly test checks every weekday of the mask on its own).
//   reference: the reference date at the record's time of day (types 0, 1).
//   day: the day as the caller passed it (date and weekday are used).
//   instant: the record's time of day on the day (types 2, 3).
int EveryMinutesHits(const PimRecurrence& pattern, const DayWindow& window, uint64_t reference);
int WeeklyHits(const PimRecurrence& pattern, const DayWindow& window, uint64_t reference);
int MonthDayHits(const PimRecurrence& pattern, const DayWindow& window, const SYSTEMTIME& day, uint64_t instant);
int MonthNthHits(const PimRecurrence& pattern, const DayWindow& window, const SYSTEMTIME& day, uint64_t instant);
int PatternHits(const PimRecurrence& pattern, const DayWindow& window, const SYSTEMTIME& day, uint64_t reference,
                uint64_t instant);
