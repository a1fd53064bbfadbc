// The calendar and task reader: the day's appointment instances from the
// device's appointment database (UTC starts turned into local time with the
// device's time-zone rules, recurrence patterns expanded, their exceptions
// applied), and the to-do lines from the to-do database. It returns what it
// reads; the windows show it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "pimdb.h"
#include "zone_rules.h"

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

// What a reading of the appointments met beside the instances it reported.
struct PimReadResult {
    // Records whose repetition cannot be decoded (they yield nothing) and
    // which the user has not been told about yet: each such record is told
    // about ("BLOB ERROR") once while the home screen runs. The reading marks
    // them as told (patternErrorsTold); telling is the caller's.
    int untoldPatternErrors = 0;
};

// Reports every appointment instance on the date of day (local time) to the
// sink, in database order. table holds kDayInstanceCount entries.
PimReadResult CollectDayInstances(const SYSTEMTIME& day, DayInstanceSink sink, DayInstance* table,
                                  int16_t& instanceIndex);
// The same with the time-zone rules given instead of the device's.
PimReadResult CollectDayInstancesInZone(const SYSTEMTIME& day, const TIME_ZONE_INFORMATION& zone,
                                        DayInstanceSink sink, DayInstance* table, int16_t& instanceIndex);

// The sink that stores instances in the table and counts them in
// instanceIndex. Once the table's 20 entries are in use, it keeps the 20
// earliest-starting instances (all-day ones first) and the count stays 20.
void AddDayInstance(uint32_t recordId, const SYSTEMTIME& start, int16_t duration, const wchar_t* subject,
                    uint16_t subjectFlags, const wchar_t* location, uint16_t locationFlags, int16_t& instanceIndex,
                    DayInstance* table);

// A line of the PIM window's day view: its text, its image in the PIM strip
// (pim_images.h) and the record it stands for (0 for none).
struct PimLine {
    wchar_t text[100];
    int16_t icon;
    uint32_t recordId;
};

// Every to-do item, priority 0 first, then 1, then 2, database order within
// one: " " and the subject, with the image of its priority, open or done.
// False, with no lines, when the to-do database cannot be opened.
bool ReadTaskLines(std::vector<PimLine>& lines);
// Rebuilds taskSummaries and taskTotal from the first kSummaryLines lines.
void SummariseTasks(const std::vector<PimLine>& lines);
// Rebuilds taskSummaries and taskTotal from the to-do database.
void ReadTasks();

// Date and time arithmetic of the reader. Instants are FILETIME values as
// unsigned 64-bit counts of 100 ns.
constexpr uint64_t kMinute = zonerules::kMinute;
constexpr uint64_t kTenMinutes = 10 * kMinute;
constexpr uint64_t kDay = 1440 * kMinute;
constexpr uint64_t kWeek = 7 * kDay;

uint64_t FromFileTime(const FILETIME& time);
FILETIME ToFileTime(uint64_t value);
// The instant of wall-clock fields (0 when they do not form a valid time).
uint64_t InstantOf(const SYSTEMTIME& time);

// The system's time-zone rules in the terms of zone_rules.h, whose arithmetic
// the reader uses.
zonerules::Transition TransitionOf(const SYSTEMTIME& rule);
zonerules::Rules ZoneRulesOf(const TIME_ZONE_INFORMATION& zone);
// The local instant of a UTC instant.
uint64_t LocalFromUtc(uint64_t utc, const TIME_ZONE_INFORMATION& zone);
// The local instant at which a daylight-saving rule changes over in year, or
// 0 when the rule is empty (month 0).
uint64_t TransitionInstant(const SYSTEMTIME& rule, uint16_t year);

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
