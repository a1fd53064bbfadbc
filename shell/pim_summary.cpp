#include "pim_summary.h"

#include <cstdio>
#include <cstring>

#include "text.h"

namespace {

// The PIM icons of a line (the skin's 12 x 12 strip).
constexpr int16_t kMorningIcon = 0;
constexpr int16_t kAfternoonIcon = 1;
constexpr int16_t kAllDayIcon = 6;

// Writes a formatted line into a fixed buffer, always terminated (the
// platform's formatter leaves a cut text without its terminator).
template <size_t N, typename... Args>
void FormatLine(wchar_t (&text)[N], const wchar_t* format, Args... args)
{
    _snwprintf(text, N, format, args...);
    text[N - 1] = 0;
}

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

int16_t CollectSortedInstances(const SYSTEMTIME& day, DayInstance* table, int16_t* order)
{
    memset(table, 0, sizeof(DayInstance) * kDayInstanceCount);
    for (int16_t i = 0; i < kDayInstanceCount; ++i)
        order[i] = i;
    int16_t instanceIndex = 0;
    CollectDayInstances(day, AddDayInstance, table, instanceIndex);
    // The index is the count of entries in use (20 at most: a full table
    // keeps the day's earliest instances).
    if (instanceIndex < 0 || instanceIndex > kDayInstanceCount)
        instanceIndex = 0;
    SortByStart(table, order, instanceIndex);
    return instanceIndex;
}

void SummaryLineOf(const DayInstance& entry, AppointmentSummary& line)
{
    if (entry.startMinutes == -1) {
        if (entry.location[0])
            FormatLine(line.text, L" %ls\n     %.40ls", entry.location, entry.subject);
        else
            FormatLine(line.text, L" %ls", entry.subject);
        line.icon = kAllDayIcon;
        line.hour = -1;
        return;
    }
    // Truncating division, as the device's: a negative duration gives a
    // negative end minute rather than a wrong hour.
    const int elapsed = entry.minute + entry.duration;
    const int quotient = elapsed / 60;
    const int remainder = elapsed % 60;
    const ClockHour start = StartHourOf(entry.hour, StartStyle::Summary);
    const ClockHour end = EndHourOf(entry.hour + quotient);
    FormatLine(line.text, L" %d:%2.2d%lc-%d:%2.2d%lc %ls\n     %.40ls", start.hour, static_cast<int>(entry.minute),
               static_cast<wint_t>(start.suffix), end.hour, remainder, static_cast<wint_t>(end.suffix),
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
    dateStamp = DateStampOf(now);

    DayInstance table[kDayInstanceCount];
    int16_t order[kDayInstanceCount];
    int16_t count = CollectSortedInstances(now, table, order);
    if (count > kSummaryLines)
        count = kSummaryLines;
    if (!appointmentSummaries)
        count = 0;
    appointmentTotal = count;
    for (int i = 0; i < count; ++i)
        SummaryLineOf(table[order[i]], appointmentSummaries[i]);
}
