#include "pim_summary.h"

#include <cstdio>
#include <cstring>

#include "text.h"

namespace {

// The PIM icons of a line (the skin's 12 x 12 strip).
constexpr int16_t kMorningIcon = 0;
constexpr int16_t kAfternoonIcon = 1;
constexpr int16_t kAllDayIcon = 6;


}  // namespace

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
    if (start.wSecond != kAllDaySeconds && start.wHour < upcomingFromHour)
        return;
    AddDayInstance(recordId, start, duration, subject, subjectFlags, location, locationFlags, instanceIndex, table);
}

int16_t CollectSorted(const SYSTEMTIME& day, DayInstanceSink sink, DayInstance* table, int16_t* order)
{
    memset(table, 0, sizeof(DayInstance) * kDayInstanceCount);
    for (int16_t i = 0; i < kDayInstanceCount; ++i)
        order[i] = i;
    int16_t instanceIndex = 0;
    CollectDayInstances(day, sink, table, instanceIndex);
    // The index is the count of entries in use (20 at most: a full table
    // keeps the day's earliest instances).
    if (instanceIndex < 0 || instanceIndex > kDayInstanceCount)
        instanceIndex = 0;
    SortByStart(table, order, instanceIndex);
    return instanceIndex;
}

}  // namespace

int16_t CollectSortedInstances(const SYSTEMTIME& day, DayInstance* table, int16_t* order)
{
    return CollectSorted(day, AddDayInstance, table, order);
}

void SummaryLineOf(const DayInstance& entry, AppointmentSummary& line)
{
    if (entry.startMinutes == -1) {
        if (entry.location[0])
            FormatText(line.text, L" %ls\n     %.40ls", entry.location, entry.subject);
        else
            FormatText(line.text, L" %ls", entry.subject);
        line.icon = kAllDayIcon;
        line.hour = -1;
        return;
    }
    const ClockHour start = StartHourOf(entry.hour, StartStyle::Summary);
    const ClockTime end = EndTimeOf(entry.hour, entry.minute, entry.duration);
    FormatText(line.text, L" %d:%2.2d%lc-%d:%2.2d%lc %ls\n     %.40ls", start.hour, static_cast<int>(entry.minute),
               static_cast<wint_t>(start.suffix), end.hour.hour, end.minute, static_cast<wint_t>(end.hour.suffix),
               entry.location, entry.subject);
    line.icon = start.suffix == L'a' ? kMorningIcon : kAfternoonIcon;
    line.hour = entry.hour;
}

uint16_t DateStampOf(const SYSTEMTIME& time)
{
    return static_cast<uint16_t>(time.wMonth * 12 + time.wDay);
}

void BuildAppointmentSummary()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    BuildAppointmentSummaryAt(now);
}

void BuildAppointmentSummaryAt(const SYSTEMTIME& now)
{
    dateStamp = DateStampOf(now);

    DayInstance table[kDayInstanceCount];
    int16_t order[kDayInstanceCount];
    upcomingFromHour = now.wHour;
    int16_t count = CollectSorted(now, AddUpcomingInstance, table, order);
    if (count > kSummaryLines)
        count = kSummaryLines;
    if (!appointmentSummaries)
        count = 0;
    appointmentTotal = count;
    for (int i = 0; i < count; ++i)
        SummaryLineOf(table[order[i]], appointmentSummaries[i]);
}
