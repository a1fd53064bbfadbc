// The appointment summary of the home screen, built from stores written
// through the PIM library for fixed days (the home screen's clock set to one
// where the window reads it): the order of its lines, the
// cut at ten, the clock times and texts; and when the home screen reads the
// appointment and to-do lists again (a press on a widget, a power event on a
// new day, a new skin).
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "device.h"
#include "message_box_check.h"
#include "pages.h"
#include "picker_driver.h"
#include "pim_images.h"
#include "pim_reader.h"
#include "pim_summary.h"
#include "pim_test_days.h"
#include "pim_test_store.h"
#include "pimstore.h"
#include "resource.h"
#include "shell_fixture.h"
#include "store_format.h"
#include "startup.h"
#include "state.h"

namespace {

void AddTask(const wchar_t* subject, int32_t priority = 0)
{
    PimStoreTask t = {subject, priority, 0};
    EXPECT_NE(pimstore_AddTask(&t), 0u) << "adding a to-do item";
}

std::vector<std::wstring> SummaryTexts()
{
    std::vector<std::wstring> texts;
    for (int i = 0; i < appointmentTotal; ++i)
        texts.push_back(appointmentSummaries[i].text);
    return texts;
}

// The second line of every summary text: five spaces and the subject.
std::vector<std::wstring> SummarySubjects()
{
    std::vector<std::wstring> subjects;
    for (const std::wstring& text : SummaryTexts()) {
        size_t cut = text.find(L"\n     ");
        subjects.push_back(cut == std::wstring::npos ? text.substr(1) : text.substr(cut + 6));
    }
    return subjects;
}

class Summary : public PimStoreTest {
protected:
    void SetUp() override
    {
        PimStoreTest::SetUp();
        ASSERT_TRUE(AllocateShellState());
    }
    void TearDown() override
    {
        FreeShellState();
        PimStoreTest::TearDown();
    }
};

}  // namespace

TEST(SummaryHours, StartAndEndHoursWithTheirSuffixes)
{
    struct Case {
        int hour;
        int summaryStart;
        int pimStart;
        int end;
        wchar_t suffix;
    } cases[] = {
        {0, 0, 12, 0, L'a'},   {1, 1, 1, 1, L'a'},    {11, 11, 11, 11, L'a'}, {12, 12, 12, 12, L'p'},
        {13, 1, 1, 1, L'p'},   {23, 11, 11, 11, L'p'}, {25, 13, 13, 13, L'p'}, {36, 24, 24, 24, L'p'},
    };
    for (const Case& c : cases) {
        const ClockHour summary = StartHourOf(c.hour, StartStyle::Summary);
        const ClockHour pim = StartHourOf(c.hour, StartStyle::PimWindow);
        const ClockHour end = EndHourOf(c.hour);
        EXPECT_EQ(summary.hour, c.summaryStart) << c.hour;
        EXPECT_EQ(pim.hour, c.pimStart) << c.hour;
        EXPECT_EQ(end.hour, c.end) << c.hour;
        for (const ClockHour& h : {summary, pim, end})
            EXPECT_EQ(h.suffix, c.suffix) << c.hour;
    }
}

TEST_F(Summary, AllDayFirstThenByStartAndEqualStartsInStoreOrder)
{
    const SYSTEMTIME today = DeviceTime(2031, 3, 12);
    AddTimed(L"Ten B", today, 10, 0, 30);
    AddAllDay(L"Holiday", today);
    AddTimed(L"Nine", today, 9, 0, 30);
    AddTimed(L"Ten C", today, 10, 0, 45);
    AddAllDay(L"Birthday", today, L"Home");
    AddTimed(L"Half past midnight", today, 0, 30, 15);
    AddTimed(L"Ten D", today, 10, 0, 15);
    AddTimed(L"Evening", today, 21, 15, 60);
    BuildAppointmentSummary(today);
    EXPECT_EQ(SummarySubjects(), (std::vector<std::wstring>{L"Holiday", L"Birthday", L"Half past midnight", L"Nine",
                                                             L"Ten B", L"Ten C", L"Ten D", L"Evening"}));
    EXPECT_EQ(dateStamp, today.wMonth * 12 + today.wDay);

    // Rebuilt wholesale: an emptied store leaves no line.
    ASSERT_TRUE(pimstore_Clear(PIM_DB_APPOINTMENTS));
    BuildAppointmentSummary(today);
    EXPECT_EQ(appointmentTotal, 0);
}

TEST_F(Summary, TwelveAppointmentsKeepTheTenEarliest)
{
    const SYSTEMTIME today = DeviceTime(2031, 3, 12);
    // Store order unlike start order; two all-day events among them.
    const int hours[] = {17, 8, 22, 6, 13, 19, 7, 11, 15, 20};
    for (int hour : hours)
        AddTimed((L"At " + std::to_wstring(hour)).c_str(), today, hour, 0, 60);
    AddAllDay(L"Trip", today);
    AddAllDay(L"Fair", today);
    BuildAppointmentSummary(today);
    EXPECT_EQ(appointmentTotal, 10);
    EXPECT_EQ(SummarySubjects(), (std::vector<std::wstring>{L"Trip", L"Fair", L"At 6", L"At 7", L"At 8", L"At 11",
                                                             L"At 13", L"At 15", L"At 17", L"At 19"}));
}

TEST_F(Summary, LineTextsIconsAndHours)
{
    struct Case {
        bool allDay;
        int hour, minute, duration;
        const wchar_t* subject;
        const wchar_t* location;
        const wchar_t* text;
        int icon;
        int lineHour;
    } cases[] = {
        {false, 9, 0, 60, L"Subject", nullptr, L" 9:00a-10:00a \n     Subject", kImageMorning, 9},
        {false, 9, 0, 60, L"Subject", L"Room 5", L" 9:00a-10:00a [Room 5]\n     Subject", kImageMorning, 9},
        {false, 0, 30, 45, L"Night", nullptr, L" 0:30a-1:15a \n     Night", kImageMorning, 0},
        {false, 12, 0, 90, L"Lunch", nullptr, L" 12:00p-1:30p \n     Lunch", kImageAfternoon, 12},
        {false, 23, 0, 120, L"Late", nullptr, L" 11:00p-1:00a \n     Late", kImageAfternoon, 23},
        {false, 11, 45, 30, L"Noon", nullptr, L" 11:45a-12:15p \n     Noon", kImageMorning, 11},
        {false, 13, 5, 55, L"Call", L"ABCDEFGHIJKLMNOPQRST", L" 1:05p-2:00p [ABCDEFGHIJKLMNOP]\n     Call",
         kImageAfternoon, 13},
        {false, 8, 0, 30, nullptr, nullptr, L" 8:00a-8:30a \n     ", kImageMorning, 8},
        {true, 0, 0, 0, L"Holiday", L"Hall", L" [Hall]\n     Holiday", kImageAllDay, -1},
        {true, 0, 0, 0, L"Holiday", nullptr, L" Holiday", kImageAllDay, -1},
    };
    for (const Case& c : cases) {
        const SYSTEMTIME today = DeviceTime(2031, 3, 12);
        ASSERT_TRUE(pimstore_Clear(PIM_DB_APPOINTMENTS));
        if (c.allDay)
            AddAllDay(c.subject, today, c.location);
        else
            AddTimed(c.subject, today, c.hour, c.minute, c.duration, c.location);
        BuildAppointmentSummary(today);
        ASSERT_EQ(appointmentTotal, 1) << c.text;
        EXPECT_EQ(std::wstring(appointmentSummaries[0].text), c.text);
        EXPECT_EQ(appointmentSummaries[0].icon, c.icon) << c.text;
        EXPECT_EQ(appointmentSummaries[0].hour, c.lineHour) << c.text;
    }
}

// An end after midnight (or, with a negative length, before the start) is
// written as the clock will read it then.
TEST(SummaryLine, EndIsTheTimeTheClockWillShow)
{
    struct Case {
        int hour, minute, duration;
        const wchar_t* text;
    } cases[] = {
        {20, 15, 600, L" 8:15p-6:15a \n     X"},
        {23, 0, 120, L" 11:00p-1:00a \n     X"},
        {23, 30, 30, L" 11:30p-0:00a \n     X"},
        {22, 0, 1440 + 90, L" 10:00p-11:30p \n     X"},
        {12, 0, 90, L" 12:00p-1:30p \n     X"},
        {9, 0, -30, L" 9:00a-8:30a \n     X"},
        {0, 10, -20, L" 0:10a-11:50p \n     X"},
    };
    for (const Case& c : cases) {
        DayInstance entry = {};
        entry.startMinutes = static_cast<int16_t>(c.hour * 60 + c.minute);
        entry.hour = static_cast<int16_t>(c.hour);
        entry.minute = static_cast<int16_t>(c.minute);
        entry.duration = static_cast<int16_t>(c.duration);
        wcscpy(entry.subject, L"X");
        AppointmentSummary line = {};
        SummaryLineOf(entry, line);
        EXPECT_EQ(std::wstring(line.text), c.text);
    }
}

// The widget does not show lines of an hour already past: those are left out
// before the summary keeps its ten lines (and before the day's table keeps its
// twenty), so what is still to come is shown.
TEST_F(Summary, PastHoursAreLeftOutBeforeTheCut)
{
    const SYSTEMTIME day = DeviceTime(2031, 3, 12);
    const SYSTEMTIME now = DeviceTime(2031, 3, 12, 15, 30);
    for (int past : {10, 22}) {
        SCOPED_TRACE(std::to_string(past) + " appointments earlier in the day");
        ASSERT_TRUE(pimstore_Clear(PIM_DB_APPOINTMENTS));
        for (int i = 0; i < past; ++i)
            AddTimed((L"Past " + std::to_wstring(i)).c_str(), day, i / 2 + 3, (i % 2) * 30, 20);
        AddTimed(L"Still to come", day, 16, 0, 60);
        AddTimed(L"This hour", day, 15, 0, 60);
        AddAllDay(L"Holiday", day);
        BuildAppointmentSummary(now);
        EXPECT_EQ(SummarySubjects(), (std::vector<std::wstring>{L"Holiday", L"This hour", L"Still to come"}));
        EXPECT_EQ(appointmentTotal, 3);
    }
    // From midnight on, the day's first ten are kept.
    BuildAppointmentSummary(day);
    EXPECT_EQ(appointmentTotal, 10);
    EXPECT_EQ(SummarySubjects()[1], L"Past 0");
}

// The day view's lines of a day: every instance in the widget's order, with
// the day view's midnight start ("12a"; an end at midnight's hour is "0a" in
// both), each line carrying its record; the cut at ten and the past hours are
// the widget's alone.
TEST_F(Summary, DayViewLinesOfADay)
{
    const SYSTEMTIME day = DeviceTime(2031, 3, 12, 18, 0);
    for (int i = 0; i < 11; ++i)
        AddTimed((L"At " + std::to_wstring(i + 8)).c_str(), day, i + 8, 0, 30);
    AddTimed(L"Night", day, 0, 15, 30, L"Home");
    AddAllDay(L"Holiday", day);
    AddAllDay(L"Fair", day, L"Hall");
    AddTimed(L"Another day", DeviceTime(2031, 3, 13), 9, 0, 30);

    std::vector<PimLine> lines;
    const PimReadResult read = DayViewLines(day, lines);
    EXPECT_EQ(read.untoldPatternErrors, 0);
    // Two all-day events (one line without a location), then twelve timed ones.
    ASSERT_EQ(lines.size(), 1u + 2u + 12u * 2u);
    struct Expected {
        const wchar_t* text;
        int icon;
    } const head[] = {
        {L" Holiday", kImageAllDay},
        {L" [Hall]", kImageAllDay},
        {L"     Fair", kImageBlank},
        {L" 12:15a-0:45a [Home]", kImageMorning},
        {L"     Night", kImageBlank},
        {L" 8:00a-8:30a ", kImageMorning},
        {L"     At 8", kImageBlank},
    };
    for (size_t i = 0; i < ARRAYSIZE(head); ++i) {
        EXPECT_EQ(std::wstring(lines[i].text), head[i].text) << i;
        EXPECT_EQ(lines[i].icon, head[i].icon) << i;
    }
    EXPECT_EQ(std::wstring(lines[25].text), L" 6:00p-6:30p ");
    EXPECT_EQ(lines[25].icon, kImageAfternoon);
    EXPECT_EQ(std::wstring(lines[26].text), L"     At 18");
    // Both lines of an instance stand for its record, and no two instances share one.
    EXPECT_EQ(lines[1].recordId, lines[2].recordId);
    EXPECT_EQ(lines[25].recordId, lines[26].recordId);
    EXPECT_NE(lines[0].recordId, lines[1].recordId);
    EXPECT_NE(lines[3].recordId, lines[5].recordId);
    for (const PimLine& line : lines)
        EXPECT_NE(line.recordId, 0u) << std::string(line.text, line.text + wcslen(line.text));

    // The widget's summary of the same day and hour leaves the past hours out.
    BuildAppointmentSummary(day);
    EXPECT_EQ(SummarySubjects(), (std::vector<std::wstring>{L"Holiday", L"Fair", L"At 18"}));
}

// --- When the home screen reads the lists again ------------------------------

namespace {

const std::vector<std::string> kWidgets = {
    "30,0,0,010,010,230,140,010,000",   // 0 appointments
    "32,0,0,010,150,230,280,010,000*",  // 1 to-dos
};

// The home screen's clock in these tests: a fixed morning, so that the
// appointments written for its day are still to come whenever the tests run.
SYSTEMTIME clockNow;
void FixedClock(SYSTEMTIME* now) { *now = clockNow; }

// A home screen in the test's folder with both widgets, over a store file of
// its own in that folder.
class SummaryWidgets : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        clockNow = DeviceTime(2031, 3, 12, 8, 0);
        systemClock_ = localClock;
        localClock = FixedClock;
        ASSERT_TRUE(pimstore_SetPath(Path(L"pimstore.dat").c_str()));
        InstallDefaultSkin(kWidgets);
        ASSERT_NE(CreateMainWindow(), nullptr) << "error " << GetLastError();
        LoadSharedItems();
        LoadPage();
        ASSERT_EQ(itemCount, 2);
        BuildAppointmentSummary(clockNow);
        ReadTasks();
        ASSERT_EQ(appointmentTotal, 0);
        ASSERT_EQ(taskTotal, 0);
    }
    void TearDown() override
    {
        DestroyMainWindow();
        pimWindow = nullptr;
        pimMode = false;
        pimstore_SetPath(nullptr);
        localClock = systemClock_;
        ShellTest::TearDown();
    }

    void (*systemClock_)(SYSTEMTIME*) = nullptr;

    static LPARAM PointIn(const RECT& r) { return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

    // The part of the window waiting to be painted, empty when none.
    RECT Unpainted() const
    {
        RECT r = {};
        if (!GetUpdateRect(mainWindow, &r, FALSE))
            return RECT{};
        return r;
    }
};

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

}  // namespace

TEST_F(SummaryWidgets, PressOnAWidgetReadsItsListAgainAndRepaintsIt)
{
    const SYSTEMTIME today = clockNow;
    AddTimed(L"Dentist", today, 23, 30, 20);
    AddTask(L"Buy milk");
    struct Press {
        int item;
        int16_t appointments, tasks;
    } presses[] = {{0, 1, 0}, {1, 1, 1}};
    for (const Press& p : presses) {
        const RECT widget = itemTable[p.item].rect;
        UpdateWindow(mainWindow);
        ASSERT_TRUE(Same(Unpainted(), RECT{})) << p.item;
        SendMessageW(mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, PointIn(widget));
        EXPECT_EQ(appointmentTotal, p.appointments) << "after pressing item " << p.item;
        EXPECT_EQ(taskTotal, p.tasks) << "after pressing item " << p.item;
        EXPECT_TRUE(Same(Unpainted(), widget)) << "the pressed widget waits to be drawn again";
        EXPECT_EQ(holdTimer, 0u) << "a widget starts no hold";
        SendMessageW(mainWindow, WM_LBUTTONUP, 0, PointIn(widget));
        EXPECT_TRUE(Same(Unpainted(), RECT{})) << "drawn at the stylus-up";
    }
    EXPECT_EQ(std::wstring(appointmentSummaries[0].text), L" 11:30p-11:50p \n     Dentist");
    EXPECT_EQ(std::wstring(taskSummaries[0].text), L" Buy milk");
}

namespace {

BOOL CALLBACK FindBlobErrorText(HWND child, LPARAM found)
{
    wchar_t text[32] = {};
    GetWindowTextW(child, text, ARRAYSIZE(text));
    if (std::wstring(text) == L"BLOB ERROR")
        *reinterpret_cast<bool*>(found) = true;
    return TRUE;
}

bool SaysBlobError(HWND box)
{
    bool found = false;
    EnumChildWindows(box, FindBlobErrorText, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

// A repeating appointment whose pattern cannot be read is told about once per
// record while the home screen runs, however often the widget is pressed.
TEST_F(SummaryWidgets, UnreadableRepetitionIsToldOncePerRecord)
{
    const SYSTEMTIME today = clockNow;
    pimstore::Content content;
    for (uint32_t id : {1u, 2u}) {
        pimstore::Record r;
        r.id = id;
        r.properties.push_back(pimstore::TextProperty(PIM_PROP_SUBJECT, u"Without its pattern"));
        const FILETIME start = UtcOf(OnDay(today, 23, 30));
        r.properties.push_back(pimstore::FileTimeProperty(PIM_PROP_START, FromFileTime(start)));
        r.properties.push_back(pimstore::Int16Property(PIM_PROP_RECURRING, 1));
        r.properties.push_back(pimstore::Int32Property(PIM_PROP_DURATION, 20));
        content.appointments.push_back(r);
    }
    content.nextId = 3;
    const std::vector<uint8_t> bytes = pimstore::Encode(content);
    HANDLE file = CreateFileW(Path(L"pimstore.dat").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr));
    CloseHandle(file);

    // A second thread answers every box the test's thread shows and counts them.
    const DWORD thread = GetCurrentThreadId();
    std::atomic<bool> finished{false};
    std::atomic<int> boxes{0};
    std::atomic<int> blobErrors{0};
    std::thread answerer([&] {
        while (!finished) {
            HWND box = nullptr;
            if (!modal::WaitFor([&] { return finished || (box = modal::FindDialog(thread, L"Velk Menu")); }))
                continue;
            if (!box)
                break;
            ++boxes;
            if (SaysBlobError(box)) {
                ++blobErrors;
                EXPECT_TRUE(boxcheck::FitsTheScreen(box));
            }
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            modal::WaitFor([&] { return !IsWindow(box); });
        }
    });
    const RECT widget = itemTable[0].rect;
    int afterFirst = -1;
    for (int press = 0; press < 3; ++press) {
        SendMessageW(mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, PointIn(widget));
        SendMessageW(mainWindow, WM_LBUTTONUP, 0, PointIn(widget));
        UpdateWindow(mainWindow);
        if (press == 0)
            afterFirst = boxes;
    }
    finished = true;
    answerer.join();
    EXPECT_EQ(afterFirst, 2) << "one message for each of the two records";
    EXPECT_EQ(boxes, 2) << "no more messages on later presses";
    EXPECT_EQ(blobErrors, 2);
    EXPECT_EQ(appointmentTotal, 0);
}

TEST_F(SummaryWidgets, PowerEventReadsTheListsAgainOnlyOnANewDay)
{
    const SYSTEMTIME today = clockNow;
    pimWindow = CreateWindowExW(0, kPimWindowClass, L"", WS_CHILD | WS_VISIBLE, 10, 50, 150, 200, mainWindow,
                                nullptr, shellInstance, nullptr);
    ASSERT_NE(pimWindow, nullptr);
    pimMode = true;
    // Later in the day than the clock's now: still to come.
    AddTimed(L"Standup", today, 23, 15, 15);
    AddTask(L"Water plants");

    // Same day: nothing is read again, and the open day view is put away.
    pimDate = SYSTEMTIME{};
    SendMessageW(mainWindow, WM_POWERBROADCAST, 0, 0);
    EXPECT_EQ(appointmentTotal, 0);
    EXPECT_EQ(taskTotal, 0);
    EXPECT_EQ(pimDate.wYear, today.wYear);
    EXPECT_EQ(pimDate.wMonth, today.wMonth);
    EXPECT_EQ(pimDate.wDay, today.wDay);
    EXPECT_FALSE(IsWindowVisible(pimWindow));
    EXPECT_EQ(GetFocus(), mainWindow);

    // The summary was built on another day: both lists are read again.
    dateStamp = static_cast<uint16_t>(today.wMonth * 12 + today.wDay - 1);
    ValidateRect(mainWindow, nullptr);
    SendMessageW(mainWindow, WM_POWERBROADCAST, 0, 0);
    EXPECT_TRUE(GetUpdateRect(mainWindow, nullptr, FALSE)) << "the widgets are drawn again";
    EXPECT_EQ(SummaryTexts(), (std::vector<std::wstring>{L" 11:15p-11:30p \n     Standup"}));
    ASSERT_EQ(taskTotal, 1);
    EXPECT_EQ(std::wstring(taskSummaries[0].text), L" Water plants");
    EXPECT_EQ(dateStamp, today.wMonth * 12 + today.wDay);
}

TEST_F(SummaryWidgets, ChoosingASkinReadsBothListsAgain)
{
    const SYSTEMTIME today = clockNow;
    const std::wstring skinPath = Path(L"night00.bmp");
    WriteBitmap(skinPath, 480, 294, RGB(0, 0, 40));
    WriteText(Path(L"night00.txt"), Description(kWidgets));
    AddAllDay(L"Holiday", today);
    AddTask(L"Pack");

    bool pickerShown = false;
    const DWORD thread = GetCurrentThreadId();
    std::thread driver([&] {
        HWND picker = nullptr;
        pickerShown = modal::WaitFor([&] { return (picker = modal::FindDialog(thread, L"Choose Skin")); });
        if (!pickerShown)
            return;
        pickertest::SetName(picker, skinPath);
        pickertest::ClickButton(picker, IDOK);
        if (!modal::WaitFor([&] { return !IsWindow(picker); }))
            PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
    });
    OnCommand(mainWindow, ID_SKIN_FROM_NAND);
    driver.join();
    ASSERT_TRUE(pickerShown);
    EXPECT_EQ(std::wstring(paths->skinBitmapPath), skinPath);
    EXPECT_EQ(SummaryTexts(), (std::vector<std::wstring>{L" Holiday"}));
    ASSERT_EQ(taskTotal, 1);
    EXPECT_EQ(std::wstring(taskSummaries[0].text), L" Pack");
}
