// The appointment summary that the page's appointment widget draws: today's
// appointment instances still to come, all-day events first and then by start
// time, cut to ten short lines of times, location and subject; and the lines
// of a day that the PIM window's day view lists.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "pim_reader.h"
#include "state.h"

// A clock hour as the lines write it: 1-12 (or 0) with "a" or "p".
struct ClockHour {
    int hour;
    wchar_t suffix;
};
// The start hour of a line. The widget writes midnight as "0a"; the PIM
// window's day list as "12a".
enum class StartStyle { Summary, PimWindow };
ClockHour StartHourOf(int hour, StartStyle style);
// The end hour of a line, alike in both.
ClockHour EndHourOf(int hour);

// The end of an appointment as the clock will read it: start plus duration,
// past midnight (or before it, for a negative duration) brought back into the
// day's 24 hours, so 20:15 lasting 600 minutes ends at 6:15a.
struct ClockTime {
    ClockHour hour;
    int minute;
};
ClockTime EndTimeOf(int hour, int minute, int duration);

// Collects the instances of day into table (kDayInstanceCount entries, cleared
// first) and sorts order[0..count) by their start: a bubble sort that swaps
// neighbours only when the later one starts strictly earlier, so equal starts
// keep the order the walk reported them in and all-day events (-1) lead.
PimReadResult CollectSortedInstances(const SYSTEMTIME& day, DayInstance* table, int16_t* order, int16_t& count);
void SortByStart(const DayInstance* table, int16_t* order, int count);

// The lines of one instance, as the widget and the day view write them: the
// first with the times from start to end and the location (an all-day event:
// its location, or its subject when it has none), the second five spaces and
// the subject (none for an all-day event without a location). The icon is the
// first line's: morning, afternoon or all-day.
struct InstanceLines {
    wchar_t first[100];
    wchar_t second[100];
    bool hasSecond;
    int16_t icon;
};
InstanceLines LinesOf(const DayInstance& entry, StartStyle style);

// The widget's line for one instance: both lines in one text.
void SummaryLineOf(const DayInstance& entry, AppointmentSummary& line);

// Rebuilds appointmentSummaries, appointmentTotal and dateStamp for the day
// and hour of now (the home screen passes its clock's time, LocalNow):
// instances that start in an hour before now's (which the widget does not
// show) are left out before the summary is cut to its ten lines; all-day
// events stay.
PimReadResult BuildAppointmentSummary(const SYSTEMTIME& now);

// The day view's appointment lines of day: every instance (no cut at ten),
// all-day events first, then by start; the second line of each has the blank
// image, and every line the instance's record.
PimReadResult DayViewLines(const SYSTEMTIME& day, std::vector<PimLine>& lines);

// Month * 12 + day: the stamp of a date.
uint16_t DateStampOf(const SYSTEMTIME& time);

// The home screen's clock: the local time whose day and hour it summarises
// and shows. GetLocalTime; the tests put a fixed day in its place, so that
// none depends on today's date.
extern void (*localClock)(SYSTEMTIME* now);
SYSTEMTIME LocalNow();
