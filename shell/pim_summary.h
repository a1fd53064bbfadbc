// The appointment summary that the page's appointment widget draws: today's
// appointment instances, all-day events first and then by start time, cut to
// ten short lines of times, location and subject.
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
// The end hour, alike in both: not reduced modulo 24, so an appointment past
// midnight ends at 13p or later.
ClockHour EndHourOf(int hour);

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

// Month * 12 + day: the stamp of a date.
uint16_t DateStampOf(const SYSTEMTIME& time);
