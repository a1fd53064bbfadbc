// pimday YYYY-MM-DD: the day's appointment instances, as the home screen's
// calendar reader finds them in the device's PIM store (recurrences expanded,
// exceptions applied, times in the device's zone) and sorted as its widget
// sorts them, then the to-do lines of its task widget. Printed as UTF-8 on
// standard output, for "velk pim list DAY".
//
// The day is taken with the current time of day, as the home screen passes
// its days to the reader.
#include <windows.h>

#include <cstdio>
#include <string>

#include "pim_images.h"
#include "pim_reader.h"
#include "pim_summary.h"
#include "pimdb.h"
#include "pimstore.h"
#include "records.h"
#include "state.h"

static_assert(pimtool::kPropSubject == PIM_PROP_SUBJECT && pimtool::kPropStart == PIM_PROP_START &&
                  pimtool::kPropRecurring == PIM_PROP_RECURRING && pimtool::kPropPattern == PIM_PROP_PATTERN &&
                  pimtool::kPropDuration == PIM_PROP_DURATION && pimtool::kPropAllDay == PIM_PROP_ALL_DAY &&
                  pimtool::kPropLocation == PIM_PROP_LOCATION && pimtool::kPropPriority == PIM_PROP_PRIORITY &&
                  pimtool::kPropDone == PIM_PROP_DONE,
              "the host's tools write the properties the device library reads");

namespace {

void Write(HANDLE out, const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0)
        return;
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], size, nullptr, nullptr);
    DWORD done = 0;
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
}

bool ParseDay(const wchar_t* text, SYSTEMTIME* day)
{
    unsigned year = 0, month = 0, date = 0;
    wchar_t rest = 0;
    if (wcslen(text) != 10 || swscanf(text, L"%4u-%2u-%2u%lc", &year, &month, &date, &rest) != 3)
        return false;
    GetLocalTime(day);
    day->wYear = static_cast<WORD>(year);
    day->wMonth = static_cast<WORD>(month);
    day->wDay = static_cast<WORD>(date);
    // Through a FILETIME and back: a date that does not exist fails, and the
    // weekday, which the reader's monthly test relies on, is set.
    FILETIME instant;
    return year >= 1601 && SystemTimeToFileTime(day, &instant) && FileTimeToSystemTime(&instant, day) &&
           day->wDay == date && day->wMonth == month;
}

std::wstring Format(const wchar_t* format, int a, int b = 0, int c = 0, int d = 0)
{
    wchar_t text[64];
    _snwprintf(text, 64, format, a, b, c, d);
    text[63] = 0;
    return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    SYSTEMTIME day;
    if (argc != 2) {
        Write(GetStdHandle(STD_ERROR_HANDLE), L"usage: pimday YYYY-MM-DD\n");
        return 2;
    }
    if (!ParseDay(argv[1], &day)) {
        Write(GetStdHandle(STD_ERROR_HANDLE),
              std::wstring(L"pimday: no such day: ") + argv[1] + L" (YYYY-MM-DD, from 1601 on)\n");
        return 2;
    }
    if (!AllocateShellState()) {
        Write(GetStdHandle(STD_ERROR_HANDLE), L"pimday: out of memory\n");
        return 1;
    }

    DayInstance table[kDayInstanceCount];
    int16_t order[kDayInstanceCount];
    int16_t count = 0;
    const PimReadResult read = CollectSortedInstances(day, table, order, count);
    // The home screen shows "BLOB ERROR" in a message box; here it is a line.
    if (read.untoldPatternErrors)
        Write(GetStdHandle(STD_ERROR_HANDLE),
              L"pimday: BLOB ERROR: a repeating appointment's pattern cannot be read\n");
    static const wchar_t* const kWeekdays[7] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
    Write(out, Format(L"%04d-%02d-%02d ", day.wYear, day.wMonth, day.wDay) + kWeekdays[day.wDayOfWeek % 7] +
                   Format(count == 1 ? L": %d appointment\n" : L": %d appointments\n", count));
    for (int i = 0; i < count; ++i) {
        const DayInstance& e = table[order[i]];
        std::wstring line = e.startMinutes == -1 ? std::wstring(L"  all day        ")
                                                 : Format(L"  %02d:%02d  %3d min  ", e.hour, e.minute, e.duration);
        line += e.subject;
        if (e.location[0])
            line += std::wstring(L"  ") + e.location;
        Write(out, line + L"\n");
    }

    ReadTasks();
    Write(out, Format(taskTotal == 1 ? L"%d to-do item on the task widget\n" : L"%d to-do items on the task widget\n",
                      taskTotal));
    static const wchar_t* const kPriorities[3] = {L"high", L"normal", L"low"};
    for (int i = 0; i < taskTotal; ++i) {
        const int icon = taskSummaries[i].icon;
        const bool done = icon >= kImageTodoHighDone;
        const int priority = icon - TodoImage(0, done);
        Write(out, std::wstring(done ? L"  [x] " : L"  [ ] ") + kPriorities[priority % 3] + L" " +
                       taskSummaries[i].text + L"\n");
    }
    FreeShellState();
    // The reader passes over damaged records; say so, so that the listing is
    // not taken for the whole calendar.
    if (pimstore_Check() == 2) {
        Write(GetStdHandle(STD_ERROR_HANDLE),
              L"pimday: the calendar store has damaged records, which are left out: ./velk pim list names them, "
              L"./velk pim repair keeps the rest and drops them\n");
        return 1;
    }
    return 0;
}
