// The appointment summary that the page's appointment widget draws: today's
// appointment instances still to come, all-day events first and then by start
// time, cut to ten short lines of times, location and subject.
#pragma once
#include <windows.h>

#include <cstdint>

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
// first) and sorts order[0..n) by their start: a bubble sort that swaps
// neighbours only when the later one starts strictly earlier, so equal starts
// keep the order the walk reported them in and all-day events (-1) lead.
// Returns n.
int16_t CollectSortedInstances(const SYSTEMTIME& day, DayInstance* table, int16_t* order);
void SortByStart(const DayInstance* table, int16_t* order, int count);

// The widget's line for one instance.
void SummaryLineOf(const DayInstance& entry, AppointmentSummary& line);

// Rebuilds appointmentSummaries, appointmentTotal and dateStamp for today.
void BuildAppointmentSummary();
// The same for the day and hour of now: instances that start in an hour
// before now's (which the widget does not show) are left out before the
// summary is cut to its ten lines; all-day events stay.
void BuildAppointmentSummaryAt(const SYSTEMTIME& now);

// Month * 12 + day: the stamp of a date.
uint16_t DateStampOf(const SYSTEMTIME& time);
