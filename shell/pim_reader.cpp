#include "pim_reader.h"

#include "pim_images.h"
#include "scoped_pim.h"
#include "state.h"
#include "text.h"

namespace {

// The appointment properties in the order the walk reads them.
enum AppointmentField { FieldSubject, FieldStart, FieldRecurring, FieldPattern, FieldDuration, FieldAllDay,
                        FieldLocation, AppointmentFieldCount };
const DWORD kAppointmentIds[AppointmentFieldCount] = {PIM_PROP_SUBJECT,  PIM_PROP_START,    PIM_PROP_RECURRING,
                                                      PIM_PROP_PATTERN,  PIM_PROP_DURATION, PIM_PROP_ALL_DAY,
                                                      PIM_PROP_LOCATION};

enum TaskField { TaskSubject, TaskPriority, TaskDone, TaskFieldCount };
const DWORD kTaskIds[TaskFieldCount] = {PIM_PROP_SUBJECT, PIM_PROP_PRIORITY, PIM_PROP_DONE};

bool Present(const PimPropVal& value) { return (value.flags & PIM_PROP_NOT_FOUND) == 0; }

const wchar_t* TextOf(const PimPropVal& value)
{
    return Present(value) && value.val.text ? value.val.text : L"";
}

bool IsLeap(int year) { return year % 4 == 0; }

int MonthLength(int month, int year)
{
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeap(year) ? 29 : lengths[month - 1];
}

int Modulo(int value, int divisor)
{
    int r = value % divisor;
    return r < 0 ? r + divisor : r;
}

int64_t Modulo64(int64_t value, int64_t divisor)
{
    int64_t r = value % divisor;
    return r < 0 ? r + divisor : r;
}

// The first instant at or after dayStart of the series first + k * period.
// The remainder is brought into 0 .. period - 1, so that a day before first
// (the pattern's first day) still finds the first instance, and an instance at
// midnight itself belongs to the day it starts rather than to the day before.
uint64_t FirstInstanceFrom(uint64_t dayStart, uint64_t first, int64_t period)
{
    const int64_t r = Modulo64(static_cast<int64_t>(dayStart - first), period);
    return r == 0 ? dayStart : dayStart + static_cast<uint64_t>(period - r);
}

bool SameDate(const PimDate& date, const SYSTEMTIME& day)
{
    return date.year == day.wYear && date.month == day.wMonth && date.day == day.wDay;
}

// The month test of types 2 and 3: the day's month is a month of the pattern.
bool MonthInPattern(const PimRecurrence& pattern, const SYSTEMTIME& day)
{
    if (pattern.interval <= 0)
        return false;
    const int16_t m = static_cast<int16_t>(day.wYear * 12 + day.wMonth - pattern.referenceMonth - 19224);
    return m % pattern.interval == 0;
}

// What one record yields for the day, reported to the sink.
struct RecordWalk {
    uint32_t recordId;
    bool allDay;
    int16_t duration;
    const wchar_t* subject;
    uint16_t subjectFlags;
    const wchar_t* location;
    uint16_t locationFlags;
    DayInstanceSink sink;
    DayInstance* table;
    int16_t* instanceIndex;

    void Report(SYSTEMTIME instance, int16_t length, const wchar_t* subjectText, uint16_t subjectMark,
                const wchar_t* locationText, uint16_t locationMark) const
    {
        if (allDay)
            instance.wSecond = kAllDaySeconds;
        sink(recordId, instance, length, subjectText, subjectMark, locationText, locationMark, *instanceIndex, table);
    }
    void Report(const SYSTEMTIME& instance) const
    {
        Report(instance, duration, subject, subjectFlags, location, locationFlags);
    }
};

void WalkPattern(const RecordWalk& walk, const PimRecurrence& pattern, const SYSTEMTIME& day,
                 const SYSTEMTIME& dayCopy, const DayWindow& window, SYSTEMTIME instanceTime)
{
    bool replaced = false;
    for (int i = 0; i < pattern.exceptionCount && pattern.exceptions; ++i) {
        const PimException& e = pattern.exceptions[i];
        if (SameDate(e.replacedDate, day))
            replaced = true;
        if (!SameDate(e.newDate, day))
            continue;
        SYSTEMTIME moved = dayCopy;
        moved.wHour = e.newHour;
        moved.wMinute = e.newMinute;
        const uint64_t t = InstantOf(moved);
        if (t && window.Contains(t)) {
            walk.Report(moved, e.duration, e.subject ? e.subject : walk.subject, e.subject ? 0 : walk.subjectFlags,
                        e.location ? e.location : walk.location, e.location ? 0 : walk.locationFlags);
        }
    }
    if (replaced)
        return;

    SYSTEMTIME first = dayCopy;
    first.wYear = pattern.rangeFirst.year;
    first.wMonth = pattern.rangeFirst.month;
    first.wDay = pattern.rangeFirst.day;
    first.wHour = 0;
    first.wMinute = 0;
    SYSTEMTIME last = first;
    last.wYear = pattern.rangeLast.year;
    last.wMonth = pattern.rangeLast.month;
    last.wDay = pattern.rangeLast.day;
    last.wHour = 23;
    last.wMinute = 59;
    const uint64_t rangeStart = InstantOf(first);
    const uint64_t rangeEnd = InstantOf(last);
    if (!rangeStart || !rangeEnd || window.dayStart < rangeStart || window.dayStart > rangeEnd)
        return;

    SYSTEMTIME referenceTime = instanceTime;
    referenceTime.wYear = pattern.referenceYear;
    referenceTime.wMonth = pattern.referenceMonth;
    referenceTime.wDay = pattern.referenceDay;
    const uint64_t reference = InstantOf(referenceTime);  // 0 for a month origin: not used then
    instanceTime.wYear = day.wYear;
    instanceTime.wMonth = day.wMonth;
    instanceTime.wDay = day.wDay;
    const int hits = PatternHits(pattern, window, day, reference, InstantOf(instanceTime));
    for (int i = 0; i < hits; ++i)
        walk.Report(instanceTime);
}

// Marks a record whose repetition cannot be read as told about, once per
// record while the home screen runs: true the first time. The caller tells
// the user after the walk; the record is marked before, as a message box's
// modal loop may paint or read the day again. When the table is full no
// further record is told about.
bool MarkPatternErrorTold(uint32_t recordId)
{
    ToldRecords& told = patternErrorsTold;
    for (int i = 0; i < told.count && i < kToldRecordCount; ++i) {
        if (told.ids[i] == recordId)
            return false;
    }
    if (told.count < 0 || told.count >= kToldRecordCount)
        return false;
    told.ids[told.count++] = recordId;
    return true;
}

void WalkRecord(const PimPropVal* values, uint32_t recordId, const SYSTEMTIME& day, const SYSTEMTIME& dayCopy,
                const DayWindow& window, const zonerules::Rules& zone, DayInstanceSink sink, DayInstance* table,
                int16_t& instanceIndex, PimReadResult& result)
{
    // A record without a start has no instant to place.
    if (!Present(values[FieldStart]))
        return;
    uint64_t local = zonerules::LocalFromUtc(FromFileTime(values[FieldStart].val.filetime), zone);
    SYSTEMTIME instanceTime;
    FILETIME localTime = ToFileTime(local);
    if (!FileTimeToSystemTime(&localTime, &instanceTime))
        return;

    RecordWalk walk;
    walk.recordId = recordId;
    walk.allDay = Present(values[FieldAllDay]) && values[FieldAllDay].val.lVal == 1;
    walk.duration =
        Present(values[FieldDuration]) ? static_cast<int16_t>(values[FieldDuration].val.ulVal & 0xFFFF) : 0;
    walk.subject = TextOf(values[FieldSubject]);
    walk.subjectFlags = values[FieldSubject].flags;
    walk.location = TextOf(values[FieldLocation]);
    walk.locationFlags = values[FieldLocation].flags;
    walk.sink = sink;
    walk.table = table;
    walk.instanceIndex = &instanceIndex;

    if (walk.allDay) {
        // An all-day event takes the caller's time of day, so that its instant
        // lies inside its own date.
        instanceTime.wHour = day.wHour;
        instanceTime.wMinute = day.wMinute;
        instanceTime.wSecond = 0;
        local = InstantOf(instanceTime);
    }

    const bool recurring = Present(values[FieldRecurring]) && values[FieldRecurring].val.iVal != 0;
    if (!recurring) {
        if (local && window.Contains(local))
            walk.Report(instanceTime);
        return;
    }

    PimBlob noBlock = {0, nullptr};
    const void* block = Present(values[FieldPattern]) ? &values[FieldPattern].val.blob : &noBlock;
    PimRecurrence pattern;
    void* extra = nullptr;
    if (!pim_BlobToRecurrence(block, &pattern, &extra)) {
        // The pattern area holds nothing usable: the record yields nothing.
        if (MarkPatternErrorTold(recordId))
            ++result.untoldPatternErrors;
        LocalFree(extra);
        return;
    }
    WalkPattern(walk, pattern, day, dayCopy, window, instanceTime);
    LocalFree(extra);
}

// The line of a to-do record of priority, or false when it has another.
bool TaskLineOf(const PimPropVal* values, uint32_t recordId, int priority, PimLine& line)
{
    if (!Present(values[TaskPriority]) || values[TaskPriority].val.lVal != priority)
        return false;
    const bool done = Present(values[TaskDone]) && values[TaskDone].val.iVal != 0;
    line.icon = static_cast<int16_t>(TodoImage(priority, done));
    line.recordId = recordId;
    CopyText(line.text, Count(line.text), L" ");
    AppendText(line.text, Count(line.text), TextOf(values[TaskSubject]));
    return true;
}

// Reads the records of a database in order, passes times over (from its
// start each time), handing visit(values, recordId, pass) the properties ids
// of each. The walk reads as many records as the library's 16-bit count says
// and stops at the first it cannot read. False when the database cannot be
// opened.
template <typename Visit>
bool ReadRecords(DWORD number, const DWORD* ids, WORD idCount, int passes, Visit visit)
{
    ScopedPimDatabase database(pim_OpenDatabase(0, number, 0));
    if (!database)
        return false;
    BYTE info[12] = {};
    pim_GetDatabaseInfo(database.get(), info);
    const uint16_t count = static_cast<uint16_t>(info[8] | (info[9] << 8));
    BYTE result1[8], result2[8];
    for (int pass = 0; pass < passes; ++pass) {
        pim_SeekDatabase(database.get(), 0, 0, result1, result2);
        for (uint32_t i = 0; i < count; ++i) {
            WORD readCount = idCount;
            BYTE* buffer = nullptr;
            DWORD size = 1024;
            const DWORD recordId = pim_ReadRecordProps(database.get(), &readCount, ids, &buffer, &size);
            if (!recordId)
                break;
            visit(reinterpret_cast<const PimPropVal*>(buffer), recordId, pass);
            LocalFree(buffer);
        }
    }
    return true;
}

// Hands every to-do line to take, priority by priority: the database is
// walked once for each. False when the to-do database cannot be opened.
template <typename Take>
bool WalkTasks(Take take)
{
    return ReadRecords(PIM_DB_TASKS, kTaskIds, TaskFieldCount, kTodoPriorities,
                       [&](const PimPropVal* values, uint32_t recordId, int priority) {
                           PimLine line;
                           if (TaskLineOf(values, recordId, priority, line))
                               take(line);
                       });
}

void AddTaskSummary(const PimLine& line)
{
    if (!taskSummaries || taskTotal >= kSummaryLines)
        return;
    taskSummaries[taskTotal].icon = line.icon;
    CopyText(taskSummaries[taskTotal].text, Count(taskSummaries[taskTotal].text), line.text);
    ++taskTotal;
}

}  // namespace

uint64_t FromFileTime(const FILETIME& time)
{
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME ToFileTime(uint64_t value)
{
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(value);
    time.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return time;
}

uint64_t InstantOf(const SYSTEMTIME& time)
{
    FILETIME result;
    if (!SystemTimeToFileTime(&time, &result))
        return 0;
    return FromFileTime(result);
}

zonerules::Transition TransitionOf(const SYSTEMTIME& rule)
{
    zonerules::Transition t;
    t.year = rule.wYear;
    t.month = rule.wMonth;
    t.weekday = rule.wDayOfWeek;
    t.day = rule.wDay;
    t.hour = rule.wHour;
    t.minute = rule.wMinute;
    t.second = rule.wSecond;
    t.milliseconds = rule.wMilliseconds;
    return t;
}

zonerules::Rules ZoneRulesOf(const TIME_ZONE_INFORMATION& zone)
{
    zonerules::Rules rules;
    rules.bias = zone.Bias;
    rules.standardBias = zone.StandardBias;
    rules.daylightBias = zone.DaylightBias;
    rules.standard = TransitionOf(zone.StandardDate);
    rules.daylight = TransitionOf(zone.DaylightDate);
    return rules;
}

uint64_t TransitionInstant(const SYSTEMTIME& rule, uint16_t year)
{
    return zonerules::TransitionInstant(TransitionOf(rule), year);
}

uint64_t LocalFromUtc(uint64_t utc, const TIME_ZONE_INFORMATION& zone)
{
    return zonerules::LocalFromUtc(utc, ZoneRulesOf(zone));
}

DayWindow WindowOfDay(const SYSTEMTIME& day)
{
    // The day begins at midnight exactly: seconds of the caller's clock would
    // move the window's end past the next day's midnight.
    SYSTEMTIME copy = day;
    copy.wHour = 0;
    copy.wMinute = 0;
    copy.wSecond = 0;
    copy.wMilliseconds = 0;
    DayWindow window;
    window.dayStart = InstantOf(copy);
    window.start = window.dayStart - kTenMinutes;
    window.end = window.dayStart + kDay;
    return window;
}

int EveryMinutesHits(const PimRecurrence& pattern, const DayWindow& window, uint64_t reference)
{
    if (pattern.interval <= 0 || reference == 0)
        return 0;
    const int64_t period = static_cast<int64_t>(pattern.interval) * static_cast<int64_t>(kMinute);
    return window.Contains(FirstInstanceFrom(window.dayStart, reference, period)) ? 1 : 0;
}

int WeeklyHits(const PimRecurrence& pattern, const DayWindow& window, uint64_t reference)
{
    if (pattern.interval <= 0 || reference == 0)
        return 0;
    const int64_t period = static_cast<int64_t>(pattern.interval) * static_cast<int64_t>(kWeek);
    int hits = 0;
    for (int n = 0; n < 7; ++n) {
        if (!(pattern.weekdayMask & (1u << n)))
            continue;
        if (window.Contains(FirstInstanceFrom(window.dayStart, reference + n * kDay, period)))
            ++hits;
    }
    return hits;
}

int MonthDayHits(const PimRecurrence& pattern, const DayWindow& window, const SYSTEMTIME& day, uint64_t instant)
{
    if (!MonthInPattern(pattern, day) || pattern.weekdayMask != day.wDay)
        return 0;
    return instant && window.Contains(instant) ? 1 : 0;
}

int MonthNthHits(const PimRecurrence& pattern, const DayWindow& window, const SYSTEMTIME& day, uint64_t instant)
{
    if (!MonthInPattern(pattern, day))
        return 0;
    // Weekdays of the month's days, from the weekday of the day itself.
    const int e = Modulo(static_cast<int>(day.wDayOfWeek) - day.wDay % 7, 7) + 1;
    auto chosen = [&](int k) { return (pattern.weekdayMask & (1u << ((e + k - 1) % 7))) != 0; };
    const int today = day.wDay;
    bool hit = false;
    if (pattern.occurrence == 5) {
        const int length = MonthLength(day.wMonth, day.wYear);
        if (today <= length) {
            int last = 0;
            for (int k = length; k >= 1 && !last; --k) {
                if (chosen(k))
                    last = k;
            }
            hit = last == today;
        }
    } else if (pattern.occurrence >= 1 && pattern.occurrence <= 4) {
        int count = 0;
        for (int k = 1; k <= today; ++k) {
            if (chosen(k))
                ++count;
        }
        hit = chosen(today) && count == static_cast<int>(pattern.occurrence);
    }
    return hit && instant && window.Contains(instant) ? 1 : 0;
}

int PatternHits(const PimRecurrence& pattern, const DayWindow& window, const SYSTEMTIME& day, uint64_t reference,
                uint64_t instant)
{
    switch (pattern.type) {
        case PIM_RECUR_MINUTES:
            return EveryMinutesHits(pattern, window, reference);
        case PIM_RECUR_WEEKLY:
            return WeeklyHits(pattern, window, reference);
        case PIM_RECUR_MONTH_DAY:
            return MonthDayHits(pattern, window, day, instant);
        case PIM_RECUR_MONTH_NTH:
            return MonthNthHits(pattern, window, day, instant);
        default:
            return 0;
    }
}

void AddDayInstance(uint32_t recordId, const SYSTEMTIME& start, int16_t duration, const wchar_t* subject,
                    uint16_t subjectFlags, const wchar_t* location, uint16_t locationFlags, int16_t& instanceIndex,
                    DayInstance* table)
{
    if (instanceIndex < 0 || instanceIndex > kDayInstanceCount)
        instanceIndex = 0;
    const int16_t startMinutes =
        start.wSecond == kAllDaySeconds ? -1 : static_cast<int16_t>(start.wHour * 60 + start.wMinute);
    int slot = instanceIndex;
    if (instanceIndex == kDayInstanceCount) {
        // A full table keeps the day's earliest instances: a new one takes the
        // place of the latest-starting entry when it starts before it, so the
        // summary's first lines are the day's first appointments whatever the
        // database order.
        slot = 0;
        for (int i = 1; i < kDayInstanceCount; ++i)
            if (table[i].startMinutes >= table[slot].startMinutes)
                slot = i;
        if (startMinutes >= table[slot].startMinutes)
            return;
    }
    DayInstance& entry = table[slot];
    entry.recordId = recordId;
    entry.startMinutes = startMinutes;
    entry.hour = static_cast<int16_t>(start.wHour);
    entry.minute = static_cast<int16_t>(start.wMinute);
    entry.duration = duration;
    if (subjectFlags == PIM_PROP_NOT_FOUND || !subject)
        entry.subject[0] = 0;
    else
        CopyText(entry.subject, Count(entry.subject), subject);
    if (locationFlags == PIM_PROP_NOT_FOUND || !location || !location[0]) {
        entry.location[0] = 0;
    } else {
        wchar_t cut[17];
        CopyText(cut, Count(cut), location);
        CopyText(entry.location, Count(entry.location), L"[");
        AppendText(entry.location, Count(entry.location), cut);
        AppendText(entry.location, Count(entry.location), L"]");
    }
    if (slot == instanceIndex)
        ++instanceIndex;
}

PimReadResult CollectDayInstancesInZone(const SYSTEMTIME& day, const TIME_ZONE_INFORMATION& zone,
                                        DayInstanceSink sink, DayInstance* table, int16_t& instanceIndex)
{
    PimReadResult result;
    SYSTEMTIME dayCopy = day;
    dayCopy.wHour = 0;
    dayCopy.wMinute = 0;
    dayCopy.wSecond = 0;
    dayCopy.wMilliseconds = 0;
    const DayWindow window = WindowOfDay(day);
    if (!window.dayStart || !sink || !table)
        return result;

    const zonerules::Rules rules = ZoneRulesOf(zone);
    // Without a database there is nothing to read.
    ReadRecords(PIM_DB_APPOINTMENTS, kAppointmentIds, AppointmentFieldCount, 1,
                [&](const PimPropVal* values, uint32_t recordId, int) {
                    WalkRecord(values, recordId, day, dayCopy, window, rules, sink, table, instanceIndex, result);
                });
    return result;
}

PimReadResult CollectDayInstances(const SYSTEMTIME& day, DayInstanceSink sink, DayInstance* table,
                                  int16_t& instanceIndex)
{
    TIME_ZONE_INFORMATION zone;
    if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID)
        zone = TIME_ZONE_INFORMATION{};
    return CollectDayInstancesInZone(day, zone, sink, table, instanceIndex);
}

bool ReadTaskLines(std::vector<PimLine>& lines)
{
    lines.clear();
    return WalkTasks([&](const PimLine& line) { lines.push_back(line); });
}

void SummariseTasks(const std::vector<PimLine>& lines)
{
    taskTotal = 0;
    for (const PimLine& line : lines)
        AddTaskSummary(line);
}

void ReadTasks()
{
    taskTotal = 0;
    WalkTasks(AddTaskSummary);
}
