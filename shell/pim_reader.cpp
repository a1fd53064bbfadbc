#include "pim_reader.h"

#include "device.h"
#include "list_lines.h"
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

constexpr int kBlankIcon = 5;
constexpr int kOpenTaskIcon = 2;
constexpr int kDoneTaskIcon = 11;
constexpr int kPriorities = 3;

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

// The message about a record's unreadable repetition, once per record while
// the home screen runs. The record is marked as told before the message box
// opens: its modal loop may paint or read the day again.
void TellPatternError(uint32_t recordId)
{
    ToldRecords& told = patternErrorsTold;
    for (int i = 0; i < told.count && i < kToldRecordCount; ++i) {
        if (told.ids[i] == recordId)
            return;
    }
    if (told.count < 0 || told.count >= kToldRecordCount)
        return;
    told.ids[told.count++] = recordId;
    if (pimPatternError)
        pimPatternError();
}

void WalkRecord(const PimPropVal* values, uint32_t recordId, const SYSTEMTIME& day, const SYSTEMTIME& dayCopy,
                const DayWindow& window, const TIME_ZONE_INFORMATION& zone, DayInstanceSink sink,
                DayInstance* table, int16_t& instanceIndex)
{
    // A record without a start has no instant to place.
    if (!Present(values[FieldStart]))
        return;
    uint64_t local = LocalFromUtc(FromFileTime(values[FieldStart].val.filetime), zone);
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
        TellPatternError(recordId);
        LocalFree(extra);
        return;
    }
    WalkPattern(walk, pattern, day, dayCopy, window, instanceTime);
    LocalFree(extra);
}

void ShowPatternError() { DeviceMessageBox(mainWindow, L"BLOB ERROR", L"Velk Menu", MB_OK); }

}  // namespace

void (*pimPatternError)() = ShowPatternError;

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

uint64_t TransitionInstant(SYSTEMTIME rule, uint16_t year)
{
    if (rule.wMonth == 0)
        return 0;
    if (rule.wYear == 0) {
        if (rule.wMonth > 12)
            return 0;
        static const int offsets[12] = {0, 3, 3, 6, 1, 4, 6, 2, 5, 0, 3, 5};
        const int y = year;
        const int quarter = y - 1921 >= 0 ? (y - 1921) / 4 : -((1921 - y + 3) / 4);
        const int firstWeekday =
            Modulo(y - 1915 + quarter + offsets[rule.wMonth - 1] + (y % 4 == 0 && rule.wMonth > 2 ? 1 : 0), 7);
        int first = rule.wDayOfWeek - firstWeekday + 1;
        if (first < 1)
            first += 7;
        int day = first + (rule.wDay - 1) * 7;
        if (day > MonthLength(rule.wMonth, y))
            day -= 7;
        rule.wYear = year;
        rule.wDay = static_cast<WORD>(day);
    }
    return InstantOf(rule);
}

uint64_t LocalFromUtc(uint64_t utc, const TIME_ZONE_INFORMATION& zone)
{
    auto minus = [](uint64_t instant, LONG minutes) {
        return instant - static_cast<uint64_t>(static_cast<int64_t>(minutes) * static_cast<int64_t>(kMinute));
    };
    const uint64_t local = minus(utc, zone.Bias);
    const uint16_t year = static_cast<uint16_t>(static_cast<uint32_t>(utc >> 32) / 73476 + 1601);
    const uint64_t standard = TransitionInstant(zone.StandardDate, year);
    if (standard == 0)
        return local;
    const uint64_t daylight = TransitionInstant(zone.DaylightDate, year);
    // Each change-over is given on the clock it ends: the change into daylight
    // time on the standard clock, the change back on the daylight clock. Each
    // is compared with the instant read on that same clock, so the hour after
    // the clocks go back (which the daylight clock reads as the hour after the
    // change) is standard time.
    const uint64_t onStandardClock = minus(local, zone.StandardBias);
    const uint64_t onDaylightClock = minus(local, zone.DaylightBias);
    const bool afterDaylightBegins = onStandardClock >= daylight;
    const bool beforeDaylightEnds = onDaylightClock < standard;
    const bool inDaylight = daylight < standard ? afterDaylightBegins && beforeDaylightEnds
                                                : afterDaylightBegins || beforeDaylightEnds;
    return inDaylight ? onDaylightClock : onStandardClock;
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

void CollectDayInstancesInZone(const SYSTEMTIME& day, const TIME_ZONE_INFORMATION& zone, DayInstanceSink sink,
                               DayInstance* table, int16_t& instanceIndex)
{
    SYSTEMTIME dayCopy = day;
    dayCopy.wHour = 0;
    dayCopy.wMinute = 0;
    dayCopy.wSecond = 0;
    dayCopy.wMilliseconds = 0;
    const DayWindow window = WindowOfDay(day);
    if (!window.dayStart || !sink || !table)
        return;

    HANDLE database = pim_OpenDatabase(0, PIM_DB_APPOINTMENTS, 0);
    if (!database)
        return;  // nothing to read
    BYTE info[12] = {};
    pim_GetDatabaseInfo(database, info);
    const uint16_t count = static_cast<uint16_t>(info[8] | (info[9] << 8));
    BYTE result1[8], result2[8];
    pim_SeekDatabase(database, 0, 0, result1, result2);
    for (uint32_t i = 0; i < count; ++i) {
        WORD idCount = AppointmentFieldCount;
        BYTE* buffer = nullptr;
        DWORD size = 1024;
        const DWORD recordId = pim_ReadRecordProps(database, &idCount, kAppointmentIds, &buffer, &size);
        if (!recordId)
            break;
        WalkRecord(reinterpret_cast<const PimPropVal*>(buffer), recordId, day, dayCopy, window, zone, sink, table,
                   instanceIndex);
        LocalFree(buffer);
    }
    pim_CloseDatabase(database);
}

void CollectDayInstances(const SYSTEMTIME& day, DayInstanceSink sink, DayInstance* table, int16_t& instanceIndex)
{
    TIME_ZONE_INFORMATION zone;
    if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID)
        zone = TIME_ZONE_INFORMATION{};
    CollectDayInstancesInZone(day, zone, sink, table, instanceIndex);
}

void ReadTasks(bool fillList)
{
    taskTotal = 0;
    int position = pimList ? static_cast<int>(SendMessageW(pimList, LVM_GETITEMCOUNT, 0, 0)) : 0;
    HANDLE database = pim_OpenDatabase(0, PIM_DB_TASKS, 0);
    if (!database)
        return;  // nothing to list
    BYTE info[12] = {};
    pim_GetDatabaseInfo(database, info);
    const uint16_t count = static_cast<uint16_t>(info[8] | (info[9] << 8));
    BYTE result1[8], result2[8];
    pim_SeekDatabase(database, 0, 0, result1, result2);
    const bool toList = fillList && pimList;
    if (toList)
        InsertListLine(pimList, position++, L"   ", kBlankIcon, 0);

    for (int priority = 0; priority < kPriorities; ++priority) {
        pim_SeekDatabase(database, 0, 0, result1, result2);
        for (uint32_t i = 0; i < count; ++i) {
            WORD idCount = TaskFieldCount;
            BYTE* buffer = nullptr;
            DWORD size = 1024;
            const DWORD recordId = pim_ReadRecordProps(database, &idCount, kTaskIds, &buffer, &size);
            if (!recordId)
                break;
            const PimPropVal* values = reinterpret_cast<const PimPropVal*>(buffer);
            const bool done = Present(values[TaskDone]) && values[TaskDone].val.iVal != 0;
            const int icon = done ? priority + kDoneTaskIcon : priority + kOpenTaskIcon;
            if (Present(values[TaskPriority]) && values[TaskPriority].val.lVal == priority) {
                wchar_t text[100];
                CopyText(text, Count(text), L" ");
                AppendText(text, Count(text), TextOf(values[TaskSubject]));
                if (toList)
                    InsertListLine(pimList, position++, text, icon, static_cast<LPARAM>(recordId));
                if (taskSummaries && taskTotal < kSummaryLines) {
                    taskSummaries[taskTotal].icon = static_cast<int16_t>(icon);
                    CopyText(taskSummaries[taskTotal].text, Count(taskSummaries[taskTotal].text), text);
                    ++taskTotal;
                }
            }
            LocalFree(buffer);
        }
    }
    pim_CloseDatabase(database);
}
