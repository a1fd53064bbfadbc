/*
 * Turns one day's appointment instances into display text, either the short summary lines or the
 * rows of a day list. Both paths gather instances into a local table through a sink and sort an
 * array of indices instead of the entries. They then format each entry through LinesOf, so times
 * and icons come from one place. The summary path first sets a file-level hour that its sink
 * reads, and writes its result to the shared summary array. The list path keeps every hour and
 * fills the caller's vector.
 */
#include "pim_summary.h"

#include <cstdio>
#include <cstring>

#include "pim_images.h"
#include "text.h"

// Only hour 0 depends on the style; every other hour takes the end-hour rule, so 12 gives 12p and
// 15 gives 3p.
ClockHour StartHourOf(int hour, StartStyle style)
{
    if (hour == 0)
        return {style == StartStyle::PimWindow ? 12 : 0, L'a'};
    return EndHourOf(hour);
}

ClockHour EndHourOf(int hour)
{
    if (hour < 12)
        return {hour, L'a'};
    if (hour == 12)
        return {12, L'p'};
    return {hour - 12, L'p'};
}

ClockTime EndTimeOf(int hour, int minute, int duration)
{
    constexpr int kMinutesPerDay = 24 * 60;
    // The remainder takes the sign of the dividend, so a negative duration can leave a negative
    // end, which one added day corrects. A start of 0:10 with duration -30 gives -20, then 1420,
    // which reads 11:40p.
    int end = (hour * 60 + minute + duration) % kMinutesPerDay;
    if (end < 0)
        end += kMinutesPerDay;
    return {EndHourOf(end / 60), end % 60};
}

void SortByStart(const DayInstance* table, int16_t* order, int count)
{
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int i = 0; i + 1 < count; ++i) {
            // The comparison must stay strict: with <= two equal starts would swap on every pass
            // and the loop would never end. Only indices move, so entries must be read as
            // table[order[i]].
            if (table[order[i + 1]].startMinutes < table[order[i]].startMinutes) {
                const int16_t earlier = order[i + 1];
                order[i + 1] = order[i];
                order[i] = earlier;
                swapped = true;
            }
        }
    }
}

namespace {

// The hour from which AddUpcomingInstance keeps timed instances (the sink has
// no context of its own; everything runs on the shell's one thread).
int upcomingFromHour = 0;

// The widget leaves out the lines that start in an hour already past; they
// are left out here before the table and the summary are cut, so that the cut
// keeps what is still to come. All-day events always stay.
void AddUpcomingInstance(uint32_t recordId, const SYSTEMTIME& start, int16_t duration, const wchar_t* subject,
                         uint16_t subjectFlags, const wchar_t* location, uint16_t locationFlags,
                         int16_t& instanceIndex, DayInstance* table)
{
    // The all-day mark is tested first because the hour test alone could drop such an event. Only
    // hours are compared: at 14:50 a 14:00 start stays and a 13:59 start goes.
    if (start.wSecond != kAllDaySeconds && start.wHour < upcomingFromHour)
        return;
    AddDayInstance(recordId, start, duration, subject, subjectFlags, location, locationFlags, instanceIndex, table);
}

PimReadResult CollectSorted(const SYSTEMTIME& day, DayInstanceSink sink, DayInstance* table, int16_t* order,
                            int16_t& count)
{
    memset(table, 0, sizeof(DayInstance) * kDayInstanceCount);
    // The indices must start as 0, 1, 2 and so on, since the sort only rearranges what is already
    // there.
    for (int16_t i = 0; i < kDayInstanceCount; ++i)
        order[i] = i;
    int16_t instanceIndex = 0;
    const PimReadResult result = CollectDayInstances(day, sink, table, instanceIndex);
    // The index is the count of entries in use (20 at most: a full table
    // keeps the day's earliest instances).
    if (instanceIndex < 0 || instanceIndex > kDayInstanceCount)
        instanceIndex = 0;
    SortByStart(table, order, instanceIndex);
    count = instanceIndex;
    return result;
}

void ReadSystemClock(SYSTEMTIME* now) { GetLocalTime(now); }

}  // namespace

void (*localClock)(SYSTEMTIME* now) = ReadSystemClock;

SYSTEMTIME LocalNow()
{
    SYSTEMTIME now;
    localClock(&now);
    return now;
}

PimReadResult CollectSortedInstances(const SYSTEMTIME& day, DayInstance* table, int16_t* order, int16_t& count)
{
    return CollectSorted(day, AddDayInstance, table, order, count);
}

InstanceLines LinesOf(const DayInstance& entry, StartStyle style)
{
    InstanceLines lines;
    // The subject is written here for both kinds of entry; an all-day event without a location
    // clears it again below, because its subject has moved to the first line.
    FormatText(lines.second, L"     %ls", entry.subject);
    lines.hasSecond = true;
    if (entry.startMinutes == -1) {
        lines.icon = kImageAllDay;
        lines.hasSecond = entry.location[0] != 0;
        FormatText(lines.first, L" %ls", lines.hasSecond ? entry.location : entry.subject);
        if (!lines.hasSecond)
            lines.second[0] = 0;
        return lines;
    }
    const ClockHour start = StartHourOf(entry.hour, style);
    const ClockTime end = EndTimeOf(entry.hour, entry.minute, entry.duration);
    // A 9:05 start lasting 90 minutes gives " 9:05a-10:35a " followed by the location; the minutes
    // are padded to two digits.
    FormatText(lines.first, L" %d:%2.2d%lc-%d:%2.2d%lc %ls", start.hour, static_cast<int>(entry.minute),
               static_cast<wint_t>(start.suffix), end.hour.hour, end.minute, static_cast<wint_t>(end.hour.suffix),
               entry.location);
    lines.icon = start.suffix == L'a' ? kImageMorning : kImageAfternoon;
    return lines;
}

void SummaryLineOf(const DayInstance& entry, AppointmentSummary& line)
{
    const InstanceLines lines = LinesOf(entry, StartStyle::Summary);
    if (lines.hasSecond)
        FormatText(line.text, L"%ls\n%ls", lines.first, lines.second);
    else
        FormatText(line.text, L"%ls", lines.first);
    line.icon = lines.icon;
    // The hour is -1 for an all-day event, which keeps it distinct from a start at midnight, hour
    // 0.
    line.hour = entry.startMinutes == -1 ? -1 : entry.hour;
}

uint16_t DateStampOf(const SYSTEMTIME& time)
{
    return static_cast<uint16_t>(time.wMonth * 12 + time.wDay);
}

PimReadResult BuildAppointmentSummary(const SYSTEMTIME& now)
{
    dateStamp = DateStampOf(now);

    DayInstance table[kDayInstanceCount];
    int16_t order[kDayInstanceCount];
    // This must be set before the collection starts, because the sink reads it for each instance.
    upcomingFromHour = now.wHour;
    int16_t count = 0;
    const PimReadResult result = CollectSorted(now, AddUpcomingInstance, table, order, count);
    // The cut follows the sort, so of 14 instances the first ten in display order remain.
    if (count > kSummaryLines)
        count = kSummaryLines;
    // Without a summary array the total becomes 0 and the loop writes nothing, yet the result is
    // still returned, since the reading has already marked its pattern errors as told.
    if (!appointmentSummaries)
        count = 0;
    appointmentTotal = count;
    for (int i = 0; i < count; ++i)
        SummaryLineOf(table[order[i]], appointmentSummaries[i]);
    return result;
}

PimReadResult DayViewLines(const SYSTEMTIME& day, std::vector<PimLine>& lines)
{
    lines.clear();
    DayInstance table[kDayInstanceCount];
    int16_t order[kDayInstanceCount];
    int16_t count = 0;
    const PimReadResult result = CollectSortedInstances(day, table, order, count);
    auto add = [&](const wchar_t* text, int16_t icon, uint32_t recordId) {
        PimLine line;
        CopyText(line.text, Count(line.text), text);
        line.icon = icon;
        line.recordId = recordId;
        lines.push_back(line);
    };
    for (int i = 0; i < count; ++i) {
        const DayInstance& entry = table[order[i]];
        const InstanceLines text = LinesOf(entry, StartStyle::PimWindow);
        // Both rows of an instance carry its record id, so either row leads to the same record.
        // With 20 table entries the list has at most 40 rows.
        add(text.first, text.icon, entry.recordId);
        if (text.hasSecond)
            add(text.second, kImageBlank, entry.recordId);
    }
    return result;
}
