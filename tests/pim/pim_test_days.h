// Days and times of the calendar tests: a local time of the device with its
// weekday filled in, the UTC instant at which the device's clock shows a
// local time, and appointments added to the test's store at local times.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include "pim_reader.h"
#include "pimstore.h"

// A local time (its weekday set, as the system computes it).
inline SYSTEMTIME DeviceTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    SYSTEMTIME t = {};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    FILETIME f;
    EXPECT_TRUE(SystemTimeToFileTime(&t, &f));
    EXPECT_TRUE(FileTimeToSystemTime(&f, &t));
    return t;
}

// The day at a time of day.
inline SYSTEMTIME OnDay(const SYSTEMTIME& day, int hour, int minute)
{
    SYSTEMTIME t = day;
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = 0;
    t.wMilliseconds = 0;
    return t;
}

// The UTC instant at which the device's clock shows local (the device's own
// zone, as the reader converts it back).
inline FILETIME UtcOf(const SYSTEMTIME& local)
{
    TIME_ZONE_INFORMATION zone;
    EXPECT_NE(GetTimeZoneInformation(&zone), TIME_ZONE_ID_INVALID);
    const uint64_t wall = InstantOf(local);
    uint64_t utc = wall;
    for (int i = 0; i < 2; ++i)
        utc = wall - (LocalFromUtc(utc, zone) - utc);
    return ToFileTime(utc);
}

// An appointment of duration minutes at hour:minute of day; its record id.
inline DWORD AddTimed(const wchar_t* subject, const SYSTEMTIME& day, int hour, int minute, int duration,
                      const wchar_t* location = nullptr)
{
    PimStoreAppointment a = {subject, location, UtcOf(OnDay(day, hour, minute)), duration, 0, nullptr};
    const DWORD id = pimstore_AddAppointment(&a);
    EXPECT_NE(id, 0u) << "adding an appointment";
    return id;
}

// An all-day event on day; its record id.
inline DWORD AddAllDay(const wchar_t* subject, const SYSTEMTIME& day, const wchar_t* location = nullptr)
{
    PimStoreAppointment a = {subject, location, UtcOf(OnDay(day, 0, 0)), 24 * 60, 1, nullptr};
    const DWORD id = pimstore_AddAppointment(&a);
    EXPECT_NE(id, 0u) << "adding an all-day event";
    return id;
}
