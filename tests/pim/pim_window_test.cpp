// The PIM window's day view, driven in-process on the real main window and a
// store of the test's own: the lines of a day, the title, the title strip's
// tap, drag and hold, the size commands, the list's press, and the month
// calendar of dialog 122 in both modes (worked from a second thread as a user
// would, with clicks on its days).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "canvas.h"
#include "device.h"
#include "pages.h"
#include "picker_driver.h"
#include "pim_images.h"
#include "pim_reader.h"
#include "pim_summary.h"
#include "pim_test_days.h"
#include "pim_window.h"
#include "pimstore.h"
#include "resource.h"
#include "shell_fixture.h"
#include "startup.h"
#include "state.h"
#include "text.h"

namespace {

using modal::PumpUntil;
using modal::WithDialog;
using modal::WaitFor;
using pickertest::PopupShowing;

// Leaves the time of day out of the comparison, because pimDate takes the current time when a day
// is chosen in the calendar.
bool SameDate(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

// The last zero leaves the item open; the twelve-item test below sets that field to 1 for the
// items it expects with the done image. A failed add is recorded without ending the test, and the
// returned id is then 0.
DWORD AddTask(const wchar_t* subject)
{
    PimStoreTask t = {subject, 0, 0};
    const DWORD id = pimstore_AddTask(&t);
    EXPECT_NE(id, 0u) << "adding a to-do item";
    return id;
}

// One row of the list view as the control holds it. Equality takes in the text, the image and the
// item data together, so a row with the right words but another entry's record id still fails a
// comparison.
struct Line {
    std::wstring text;
    int icon;
    LPARAM data;
    bool operator==(const Line& o) const { return text == o.text && icon == o.icon && data == o.data; }
};

// Found by the test framework when a comparison of rows fails, so that the message shows readable
// rows. Characters from 128 up become question marks, as the stream is a narrow one.
std::ostream& operator<<(std::ostream& out, const Line& line)
{
    std::string text;
    for (wchar_t c : line.text)
        text += c < 128 ? static_cast<char>(c) : '?';
    return out << "{\"" << text << "\", " << line.icon << ", " << line.data << "}";
}

// Reads the rows back from the control itself, so the tests see what the window really filled in.
// Text beyond 127 characters would be cut by the buffer, which expected rows must stay under.
std::vector<Line> ListLines()
{
    std::vector<Line> lines;
    const int count = static_cast<int>(SendMessageW(pimList, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[128] = {};
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = i;
        item.pszText = text;
        item.cchTextMax = ARRAYSIZE(text);
        SendMessageW(pimList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        lines.push_back({text, item.iImage, item.lParam});
    }
    return lines;
}

// The window's rectangle in the main window's client coordinates.
RECT PimPlace()
{
    RECT r;
    GetWindowRect(pimWindow, &r);
    MapWindowPoints(nullptr, mainWindow, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The structure starts zeroed, so if the dialog has no calendar to answer, the result is a date of
// zeros that matches no real day.
SYSTEMTIME CalendarSelection(HWND dialog)
{
    SYSTEMTIME shown = {};
    SendDlgItemMessageW(dialog, IDC_DATE_CALENDAR, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&shown));
    return shown;
}

using Region = BitmapRegion;

// A memory picture filled with grey to draw into.
class Canvas : public velktest::Canvas {
public:
    Canvas(int width, int height) : velktest::Canvas(width, height, RGB(128, 128, 128)) {}
};

// The limits leave a wide gap between the two, for text with softened edges. The canvas grey of
// 128 and the skin colours used below, such as 200, 40, 40, count as neither, so just the text and
// its shadow are picked up.
bool NearWhite(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200; }
bool NearBlack(COLORREF c) { return GetRValue(c) < 50 && GetGValue(c) < 50 && GetBValue(c) < 50; }

// A point of each day's cell of month in the calendar, found by hit-testing
// (every fourth pixel: a cell is larger than that).
std::map<int, POINT> DayPoints(HWND calendar, int month)
{
    std::map<int, POINT> points;
    RECT client;
    GetClientRect(calendar, &client);
    for (int y = 1; y < client.bottom; y += 4) {
        for (int x = 1; x < client.right; x += 4) {
            MCHITTESTINFO hit = {};
            hit.cbSize = sizeof(hit);
            hit.pt = POINT{x, y};
            SendMessageW(calendar, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
            // The control also shows days of the neighbouring months. Those hits carry extra flag
            // bits, so comparing for equality drops them, and the month check guards the same
            // rule. The first point met for a day is kept, which is one near the top left of its
            // cell.
            if (hit.uHit == MCHT_CALENDARDATE && hit.st.wMonth == month && !points.count(hit.st.wDay))
                points[hit.st.wDay] = hit.pt;
        }
    }
    return points;
}

// Takes the month of the selected date as the month on show, which holds while the calendar has
// not been paged away from its selection.
std::map<int, POINT> ShownDayPoints(HWND dialog)
{
    return DayPoints(GetDlgItem(dialog, IDC_DATE_CALENDAR), CalendarSelection(dialog).wMonth);
}

// Taps day of the calendar's shown month as the stylus would.
bool TapCalendarDay(HWND dialog, const std::map<int, POINT>& points, int day)
{
    // A day without a point sends nothing and returns false, so a caller can tell a tap that was
    // not made from one that had no effect.
    const auto found = points.find(day);
    if (found == points.end())
        return false;
    HWND calendar = GetDlgItem(dialog, IDC_DATE_CALENDAR);
    const LPARAM at = MAKELPARAM(found->second.x, found->second.y);
    // Posted and not sent, so the driving thread does not wait inside the dialog's own handling.
    // The two messages stay in order in the queue, press before release.
    PostMessageW(calendar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(calendar, WM_LBUTTONUP, 0, at);
    return true;
}

// The days 1-28 that the calendar leaves no room to tap.
std::vector<int> DaysOutOfReach(const std::map<int, POINT>& points)
{
    std::vector<int> missing;
    // 28 is the length of the shortest month, so the check holds for whichever month the calendar
    // shows.
    for (int day = 1; day <= 28; ++day)
        if (!points.count(day))
            missing.push_back(day);
    return missing;
}

// A day of the same month as date, other than it.
int OtherDayOf(const SYSTEMTIME& date) { return date.wDay == 15 ? 16 : 15; }

// A home screen with a PIM button and a calendar button, its PIM window made
// as at start-up, over a store file of the test's own.
class PimWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The list view and calendar classes have to be registered before a window or dialog that
        // contains them is created.
        INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_DATE_CLASSES | ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&classes);
        // The store is set before the summary and the tasks are read further down, so that those
        // reads go to the test's file and not to the device's.
        ASSERT_TRUE(pimstore_SetPath(Path(L"pimstore.dat").c_str()));
        // The order matters to the tests: itemTable[0] is the button that shows the PIM window and
        // itemTable[1] the one that opens the calendar.
        InstallDefaultSkin({"05,0,0,010,010,050,040,000,000", "34,0,0,060,010,100,040,000,000*"});
        ASSERT_NE(CreateMainWindow(), nullptr) << "error " << GetLastError();
        LoadSharedItems();
        LoadPage();
        ASSERT_EQ(itemCount, 2);
        // The size given here is temporary: LayoutPimWindow below moves the window to the skin's
        // place, 10, 50 - 230, 250. Creating the window is also expected to set pimList, which is
        // checked next.
        pimWindow = CreateWindowExW(WS_EX_CLIENTEDGE, kPimWindowClass, L"", WS_CHILD | WS_BORDER, 10, 50, 150, 200,
                                    mainWindow, nullptr, shellInstance, nullptr);
        ASSERT_NE(pimWindow, nullptr);
        ASSERT_NE(pimList, nullptr);
        BuildAppointmentSummary(DeviceTime(2031, 3, 12));
        ReadTasks();
        LayoutPimWindow();
        // Kept for the driver thread of the hold test, which looks for a popup on the window's
        // thread; asking for the current thread there would give its own id.
        thread_ = GetCurrentThreadId();
    }
    // The windows go first, then the globals that referred to them. These globals outlive the
    // fixture, so a handle, a mode or a timer id left set would be carried into the next test of
    // the process.
    void TearDown() override
    {
        DestroyMainWindow();
        pimWindow = nullptr;
        pimList = nullptr;
        pimMode = false;
        holdTimer = 0;
        pimHoldTimer = 0;
        pimstore_SetPath(nullptr);
        ShellTest::TearDown();
    }

    // Packs the middle of a rectangle as the position of a mouse message: 10, 10 - 50, 40 gives
    // 30, 25. The rectangle must be in client coordinates of the window that receives the message.
    static LPARAM CentreOf(const RECT& r) { return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

    DWORD thread_ = 0;
};

// A fixed Wednesday, so that the expected rows and titles do not depend on the day the tests run.
const SYSTEMTIME kShownDay = DeviceTime(2031, 3, 12);

}  // namespace

// The entries are added out of order, so the expected rows show the sorting: all-day events first,
// then timed ones by start, then the to-do section. The entry of the next day must not appear.
TEST_F(PimWindowTest, DayLinesOfTimedAndAllDayEntriesThenTheToDos)
{
    const DWORD holiday = AddAllDay(L"Holiday", kShownDay, L"Hall");
    const DWORD night = AddTimed(L"Night", kShownDay, 0, 30, 45);
    const DWORD lunch = AddTimed(L"Lunch", kShownDay, 12, 0, 90, L"Cafe");
    const DWORD fair = AddAllDay(L"Fair", kShownDay);
    // Starts at 23:00 and runs 120 minutes, so it ends at 1:00 on the next day; it is still listed
    // under the day it starts on.
    const DWORD late = AddTimed(L"Late", kShownDay, 23, 0, 120);
    AddTimed(L"Another day", DeviceTime(2031, 3, 13), 9, 0, 30);
    const DWORD milk = AddTask(L"Buy milk");

    pimDate = kShownDay;
    ShowPimWindow(L"&");
    EXPECT_TRUE(pimMode);
    EXPECT_TRUE(IsWindowVisible(pimWindow));
    // A timed entry takes two rows, the times with any place and then the subject, both carrying
    // its record id. An all-day event takes two rows when it has a place and one when it has none.
    // Midnight is written as 12 a and noon as 12 p, and the image follows the start time, so
    // 12:00p is already afternoon. The blank row before the to-dos belongs to no record and
    // carries 0.
    const std::vector<Line> expected = {
        {L" [Hall]", kImageAllDay, static_cast<LPARAM>(holiday)},
        {L"     Holiday", kImageBlank, static_cast<LPARAM>(holiday)},
        {L" Fair", kImageAllDay, static_cast<LPARAM>(fair)},
        {L" 12:30a-1:15a ", kImageMorning, static_cast<LPARAM>(night)},
        {L"     Night", kImageBlank, static_cast<LPARAM>(night)},
        {L" 12:00p-1:30p [Cafe]", kImageAfternoon, static_cast<LPARAM>(lunch)},
        {L"     Lunch", kImageBlank, static_cast<LPARAM>(lunch)},
        {L" 11:00p-1:00a ", kImageAfternoon, static_cast<LPARAM>(late)},
        {L"     Late", kImageBlank, static_cast<LPARAM>(late)},
        {L"   ", kImageBlank, 0},
        {L" Buy milk", kImageTodoHigh, static_cast<LPARAM>(milk)},
    };
    EXPECT_EQ(ListLines(), expected);

    // Shown again, the list is filled from scratch.
    ShowPimWindow(L"&");
    EXPECT_EQ(ListLines(), expected);
}

// The to-do section follows the appointment lines: its blank header, then
// every item (the widget's summary keeps ten of them), each with the image of
// its priority, open or done, and its record.
TEST_F(PimWindowTest, EveryToDoItemIsListedAfterTheAppointments)
{
    const DWORD meeting = AddTimed(L"Meeting", kShownDay, 9, 0, 30);
    std::vector<DWORD> ids;
    for (int i = 0; i < 12; ++i) {
        const std::wstring subject = L"Item " + std::to_wstring(i);
        // Odd items are done and even ones open, so both images appear in turn. The subject string
        // is a local that stays alive through the call that reads its pointer.
        PimStoreTask t = {subject.c_str(), 0, static_cast<int16_t>(i % 2)};
        ids.push_back(pimstore_AddTask(&t));
        ASSERT_NE(ids.back(), 0u);
    }
    pimDate = kShownDay;
    ShowPimWindow(L"&");

    std::vector<Line> expected = {{L" 9:00a-9:30a ", kImageMorning, static_cast<LPARAM>(meeting)},
                                  {L"     Meeting", kImageBlank, static_cast<LPARAM>(meeting)},
                                  {L"   ", kImageBlank, 0}};
    for (int i = 0; i < 12; ++i)
        expected.push_back({L" Item " + std::to_wstring(i), i % 2 ? kImageTodoHighDone : kImageTodoHigh,
                            static_cast<LPARAM>(ids[i])});
    EXPECT_EQ(ListLines(), expected);
    // Twelve items are listed while the summary stops at ten, which shows that the list is not
    // filled from the shortened summary.
    EXPECT_EQ(taskTotal, 10) << "the widget's summary is read with the list";
}

TEST_F(PimWindowTest, TwelveAppointmentsAreAllListedBeforeTheToDos)
{
    // Shuffled on purpose: rows in the order of adding would start with 17, while the expected
    // order starts with 6.
    const int hours[] = {17, 8, 22, 6, 13, 19, 7, 11, 15, 20, 9, 10};
    for (int hour : hours)
        AddTimed((L"At " + std::to_wstring(hour)).c_str(), kShownDay, hour, 0, 60);
    AddTask(L"First");
    AddTask(L"Second");
    pimDate = kShownDay;
    ShowPimWindow(L"&");

    const std::vector<Line> lines = ListLines();
    // Twelve appointments of two rows make 24, and the blank header and two to-dos bring it to 27.
    ASSERT_EQ(lines.size(), 12u * 2 + 3);
    std::vector<std::wstring> subjects;
    // Rows 0 to 23 alternate between times and subject, so the odd ones hold the subjects; row 24
    // is the to-do header.
    for (int i = 1; i < 24; i += 2)
        subjects.push_back(lines[i].text);
    const std::vector<std::wstring> inOrder = {L"     At 6",  L"     At 7",  L"     At 8",  L"     At 9",
                                               L"     At 10", L"     At 11", L"     At 13", L"     At 15",
                                               L"     At 17", L"     At 19", L"     At 20", L"     At 22"};
    EXPECT_EQ(subjects, inOrder);
    EXPECT_EQ(lines[24].text, L"   ");
    EXPECT_EQ(lines[25].text, L" First");
    EXPECT_EQ(lines[26].text, L" Second");
}

// The expected names are read from the user's locale and not written out, so the test holds on a
// device of any language. The second case has a one-digit day, which the title pads to 06.
TEST_F(PimWindowTest, TitleNamesTheDayInTheLocalesShortNames)
{
    struct Case {
        SYSTEMTIME day;
        int weekday;  // 1 Monday .. 7 Sunday
        const wchar_t* rest;
    } cases[] = {
        {DeviceTime(2031, 3, 12), 3, L" 12, 2031"},
        {DeviceTime(2030, 1, 6), 7, L" 06, 2030"},
    };
    for (const Case& c : cases) {
        wchar_t weekday[32] = {};
        wchar_t month[32] = {};
        // The locale constants run from Monday, so weekday 7 adds 6 and gives Sunday; the weekday
        // of a SYSTEMTIME starts at Sunday with 0 and could not be used here as it is. Months
        // count from 1 in both, so March adds 2.
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SABBREVDAYNAME1 + c.weekday - 1, weekday, ARRAYSIZE(weekday));
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SABBREVMONTHNAME1 + c.day.wMonth - 1, month, ARRAYSIZE(month));
        pimDate = c.day;
        ShowPimWindow(L"&");
        EXPECT_EQ(std::wstring(pimTitle), std::wstring(weekday) + L", " + month + c.rest);
    }
}

TEST_F(PimWindowTest, ShownFromThePimButtonAndFromTheOptionsMenu)
{
    AddTask(L"Water plants");
    const std::function<void()> ways[] = {
        [] {
            const LPARAM at = CentreOf(itemTable[0].rect);
            SendMessageW(mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageW(mainWindow, WM_LBUTTONUP, 0, at);
        },
        [] { SendMessageW(mainWindow, WM_COMMAND, ID_SHOW_PIM_WINDOW, 0); },
    };
    for (const auto& show : ways) {
        // Undoes the previous way of showing: with the window hidden, the mode off and the list
        // emptied, the rows checked afterwards can come just from the call under test.
        ShowWindow(pimWindow, SW_HIDE);
        pimMode = false;
        SendMessageW(pimList, LVM_DELETEALLITEMS, 0, 0);
        show();
        EXPECT_TRUE(IsWindowVisible(pimWindow));
        EXPECT_TRUE(pimMode);
        // No appointment exists in this test, so the count also shows that the blank header is
        // there without any appointment rows above it.
        EXPECT_EQ(ListLines().size(), 2u) << "the to-do header and the item";
    }
    // The close button puts it away and gives the page the focus.
    SendMessageW(pimWindow, WM_COMMAND, MAKEWPARAM(kPimCloseId, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindowVisible(pimWindow));
    EXPECT_EQ(GetFocus(), mainWindow);
}

TEST_F(PimWindowTest, LayoutPlacesTheWindowAndItsChildren)
{
    const RECT home = {10, 50, 230, 250};
    // pimRect is in the main window's client coordinates, the same as PimPlace returns, so the two
    // can be compared directly.
    EXPECT_TRUE(EqualRect(&pimRect, &home));
    RECT place = PimPlace();
    EXPECT_TRUE(EqualRect(&place, &home));
    RECT client;
    GetClientRect(pimWindow, &client);
    RECT list;
    GetWindowRect(pimList, &list);
    // The two corners of the rectangle are converted as two points, from the screen to the PIM
    // window's client area, which leaves the border out of the numbers below.
    MapWindowPoints(nullptr, pimWindow, reinterpret_cast<POINT*>(&list), 2);
    const RECT wantedList = {0, 20, client.right, client.bottom};
    EXPECT_TRUE(EqualRect(&list, &wantedList));
    RECT close;
    GetWindowRect(GetDlgItem(pimWindow, kPimCloseId), &close);
    MapWindowPoints(nullptr, pimWindow, reinterpret_cast<POINT*>(&close), 2);
    // A square of 20 by 20 at the right end of the title strip; the list starts at y 20, directly
    // beneath it.
    const RECT wantedClose = {client.right - 20, 0, client.right, 20};
    EXPECT_TRUE(EqualRect(&close, &wantedClose));
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(pimList, LVM_GETBKCOLOR, 0, 0)), pimFillColour);
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(pimList, LVM_GETTEXTCOLOR, 0, 0)), textColour);

    // Another page lays it out again where it was moved to.
    pimRect = RECT{20, 60, 200, 200};
    SwitchPage();
    place = PimPlace();
    EXPECT_TRUE(EqualRect(&place, &pimRect));
}

// The other size comes first because the window starts at its original place; in this order each
// command has to change something.
TEST_F(PimWindowTest, SizeCommandsPutTheWindowAtTheirPlaces)
{
    struct Case {
        int command;
        RECT place;
    } cases[] = {
        {ID_PIM_OTHER_SIZE, {10, 25, 230, 280}},
        {ID_PIM_ORIGINAL_SIZE, {10, 50, 230, 250}},
    };
    for (const Case& c : cases) {
        SendMessageW(pimWindow, WM_COMMAND, c.command, 0);
        const RECT place = PimPlace();
        EXPECT_TRUE(EqualRect(&place, &c.place)) << c.command;
        EXPECT_TRUE(IsWindowVisible(pimWindow)) << c.command;
        RECT list;
        GetWindowRect(pimList, &list);
        RECT client;
        GetClientRect(pimWindow, &client);
        // The list takes the client height less the 20 pixels of the title strip, so it has to be
        // laid out again with each size.
        EXPECT_EQ(list.bottom - list.top, client.bottom - 20) << "the list follows the size";
    }
}

TEST_F(PimWindowTest, ShortMovesTapTheStripLongerOnesDragTheWindow)
{
    // The cases fit a limit on the two distances added together: 5, 6 and 6 are taps, while 7, 7
    // and 27 are drags. The pair 0, 6 and -4, 3 tells this from a straight-line distance, where
    // the tap would be 6 long and the drag just 5.
    struct Case {
        int dx, dy;
        bool drags;
    } cases[] = {
        {5, 0, false}, {3, -3, false}, {0, 6, false}, {7, 0, true}, {-4, 3, true}, {-12, 15, true},
    };
    pimDate = kShownDay;
    ShowPimWindow(L"&");
    // The cases build on one another, as the window stays where a drag left it: from 10, 50 to 17,
    // 50, then 13, 53, then 1, 68. Being 220 wide it stays on the page throughout, so no move is
    // shortened by the page's edge. A new case has to keep to that.
    for (const Case& c : cases) {
        const RECT before = PimPlace();
        UpdateWindow(mainWindow);
        // Clears what is still waiting to be painted, so that the update rectangles read after the
        // drag come from the drag alone.
        RedrawWindow(mainWindow, nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
        HWND ownerSeen = nullptr;
        SYSTEMTIME shown = {};
        // The result tells whether a dialog came up, which is how a tap is known from a drag. A
        // dialog that opens is cancelled by the second function; otherwise the release that opened
        // it would not return.
        const bool opened = WithDialog(
            [&] {
                SendMessageW(pimWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 10));
                SendMessageW(pimWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40 + c.dx, 10 + c.dy));
                // The release repeats the client position of the move. The window is still
                // expected to have shifted by dx, dy once, not twice.
                SendMessageW(pimWindow, WM_LBUTTONUP, 0, MAKELPARAM(40 + c.dx, 10 + c.dy));
            },
            [&](HWND dialog) {
                ownerSeen = GetWindow(dialog, GW_OWNER);
                shown = CalendarSelection(dialog);
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            });
        const RECT after = PimPlace();
        EXPECT_EQ(opened, !c.drags) << c.dx << "," << c.dy;
        if (opened) {
            EXPECT_EQ(ownerSeen, mainWindow);
            EXPECT_TRUE(SameDate(shown, kShownDay)) << "mode 0: the calendar shows the PIM window's day";
        }
        const int moved = c.drags ? 1 : 0;
        EXPECT_EQ(after.left - before.left, moved * c.dx) << c.dx << "," << c.dy;
        EXPECT_EQ(after.top - before.top, moved * c.dy) << c.dx << "," << c.dy;
        EXPECT_EQ(after.right - after.left, before.right - before.left);
        EXPECT_EQ(pimRect.left, after.left);
        EXPECT_EQ(pimRect.top, after.top);
        // Holds after a tap as well as after a drag: a timer left running could open the popup
        // later, and a capture left set would keep the mouse from the other windows.
        EXPECT_EQ(pimHoldTimer, 0u);
        EXPECT_NE(GetCapture(), pimWindow);
        if (c.drags) {
            // Both the page where the window was and the window where it is
            // now wait to be drawn again.
            RECT page = {}, window = {}, client, old;
            GetClientRect(mainWindow, &client);
            // An update rectangle does not reach outside the client area, so the old place is cut
            // to it before the two are compared.
            IntersectRect(&old, &before, &client);
            EXPECT_TRUE(GetUpdateRect(mainWindow, &page, FALSE)) << c.dx << "," << c.dy;
            EXPECT_LE(page.left, old.left);
            EXPECT_LE(page.top, old.top);
            EXPECT_GE(page.right, old.right);
            EXPECT_GE(page.bottom, old.bottom);
            EXPECT_TRUE(GetUpdateRect(pimWindow, &window, FALSE)) << c.dx << "," << c.dy;
        }
    }
}

// The title strip's rectangle in the main window's client coordinates.
RECT StripPlace()
{
    RECT client;
    GetClientRect(pimWindow, &client);
    RECT strip = {0, 0, client.right, kPimTitleHeight};
    MapWindowPoints(pimWindow, mainWindow, reinterpret_cast<POINT*>(&strip), 2);
    return strip;
}

// The page is 240 by 294. Right and bottom edges are exclusive, so a strip that ends exactly at
// 240 or 294 still counts as on the page.
bool StripOnPage()
{
    const RECT strip = StripPlace();
    return strip.left >= 0 && strip.top >= 0 && strip.right <= 240 && strip.bottom <= 294;
}

TEST_F(PimWindowTest, DraggingKeepsTheWholeTitleStripOnThePage)
{
    // From the home place 10, 50 - 230, 250, each drag far past an edge of the
    // page; the window goes as far as that edge lets the strip go.
    struct Case {
        // With a width of 220, the furthest left edge to the right is 240 - 220 = 20. The last
        // case passes two edges at once and shows that each direction is limited by itself.
        const char* name;
        int dx, dy;
        int left, top;  // where the window ends; top -1: its strip at the page's bottom
    } cases[] = {
        {"down", 0, 300, 10, -1},
        {"up", 0, -200, 10, 0},
        {"left", -200, 0, 0, 50},
        {"right", 200, 0, 20, 50},
        {"down and left", -150, 260, 0, -1},
    };
    pimDate = kShownDay;
    for (const Case& c : cases) {
        // Puts the window back at its home place, as the expected places are reckoned from there
        // and the previous case moved it.
        SendMessageW(pimWindow, WM_COMMAND, ID_PIM_ORIGINAL_SIZE, 0);
        ShowPimWindow(L"&");
        const RECT before = PimPlace();
        const bool opened = WithDialog(
            [&] {
                SendMessageW(pimWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 10));
                SendMessageW(pimWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40 + c.dx, 10 + c.dy));
                SendMessageW(pimWindow, WM_LBUTTONUP, 0, MAKELPARAM(40 + c.dx, 10 + c.dy));
            },
            [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
        EXPECT_FALSE(opened) << c.name << ": a drag opens nothing";
        const RECT after = PimPlace();
        const RECT strip = StripPlace();
        EXPECT_TRUE(StripOnPage()) << c.name << ": strip at " << strip.left << "," << strip.top << " - "
                                   << strip.right << "," << strip.bottom;
        EXPECT_EQ(after.right - after.left, before.right - before.left) << c.name;
        EXPECT_EQ(after.bottom - after.top, before.bottom - before.top) << c.name;
        EXPECT_TRUE(EqualRect(&pimRect, &after)) << c.name;
        EXPECT_EQ(after.left, c.left) << c.name;
        if (c.top >= 0) {
            EXPECT_EQ(after.top, c.top) << c.name;
        } else {
            // Checked on the strip and not on the window's top, because the border lies between
            // the two and its thickness depends on the system.
            EXPECT_EQ(strip.bottom, 294) << c.name << ": as far down as the strip fits";
        }

        // Shown again, it is where the drag left it, in reach.
        ShowWindow(pimWindow, SW_HIDE);
        ShowPimWindow(L"&");
        const RECT again = PimPlace();
        EXPECT_TRUE(EqualRect(&again, &after)) << c.name;
    }
}

TEST_F(PimWindowTest, APlaceOffThePageIsBroughtBackWhenTheWindowShows)
{
    // A place left below the page, as a drag to y 308 left it before.
    ShowWindow(pimWindow, SW_HIDE);
    // Set while the window is hidden, so it is ShowPimWindow that has to bring the place back.
    // Just the vertical place is off the page; the left edge is expected to stay at 10.
    pimRect = RECT{10, 308, 230, 508};
    ShowPimWindow(L"&");
    EXPECT_TRUE(IsWindowVisible(pimWindow));
    EXPECT_TRUE(StripOnPage()) << "shown at " << PimPlace().left << "," << PimPlace().top;
    EXPECT_EQ(StripPlace().bottom, 294);
    EXPECT_EQ(PimPlace().left, 10);

    // A skin whose PIM window place lies off the page: its own size, with the
    // strip on the page, for "Оригинальный размер" and for a page laid out.
    struct Case {
        // The first place is 220 wide and fits sideways, so it keeps its left edge of 10. The
        // second, also 220 wide, would end at 420 and is moved to 240 - 220 = 20. The third is 300
        // wide, more than the page, so it is cut to 240 and starts at 0.
        const char* place;
        int left;
    } cases[] = {{"010,300,230,500", 10}, {"200,050,420,250", 20}, {"000,400,300,600", 0}};
    for (const Case& c : cases) {
        std::string text = Description({"05,0,0,010,010,050,040,000,000*"});
        const std::string home = "010,050,230,250";
        // Relies on the description containing the home place in exactly this form; if it were not
        // found, replace would throw and end the test.
        text.replace(text.find(home), home.size(), c.place);
        WriteText(Path(L"default00.txt"), text);
        // Changes the remembered skin paths to names that no page uses, so that LoadPage reads the
        // description just written and does not keep the skin it has.
        CopyText(paths->skinBitmapPath, kTargetChars, L"zzz.bmp");
        CopyText(paths->skinTextPath, kTargetChars, L"zzz.txt");
        LoadPage();
        SendMessageW(pimWindow, WM_COMMAND, ID_PIM_ORIGINAL_SIZE, 0);
        const RECT place = PimPlace();
        EXPECT_TRUE(StripOnPage()) << c.place << ": shown at " << place.left << "," << place.top;
        EXPECT_EQ(place.left, c.left) << c.place;
        const int width = skin.header.pimHome[2] - skin.header.pimHome[0];
        // The width is limited to the page but the height, checked next, is not: a window may run
        // past the bottom as long as its strip can be reached.
        EXPECT_EQ(place.right - place.left, width < 240 ? width : 240) << c.place << ": no wider than the page";
        EXPECT_EQ(place.bottom - place.top, skin.header.pimHome[3] - skin.header.pimHome[1]) << c.place;

        // Puts the skin's unadjusted place back, undoing what the command corrected, so that
        // SwitchPage has to bring the strip onto the page by itself.
        pimRect = RECT{skin.header.pimHome[0], skin.header.pimHome[1], skin.header.pimHome[2],
                       skin.header.pimHome[3]};
        SwitchPage();
        EXPECT_TRUE(StripOnPage()) << c.place << ": laid out by a page";
    }
}

TEST_F(PimWindowTest, TappingADayInTheCalendarShowsThatDay)
{
    AddTimed(L"Wednesday", kShownDay, 9, 0, 30);
    // The 15th, in the month the calendar opens on, so its cell can be tapped without paging.
    const SYSTEMTIME other = DeviceTime(2031, 3, OtherDayOf(kShownDay));
    const LPARAM otherId = static_cast<LPARAM>(AddTimed(L"Other day", other, 10, 15, 30, L"Room"));
    pimDate = kShownDay;
    ShowPimWindow(L"&");
    // The day chosen later also gives three rows, so a count could not tell the two days apart;
    // the rows themselves are compared after the tap.
    ASSERT_EQ(ListLines().size(), 3u) << "the appointment's two lines and the to-do header";

    SYSTEMTIME shown = {};
    bool tapped = false;
    const bool opened = WithDialog(
        [&] {
            SendMessageW(pimWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 10));
            SendMessageW(pimWindow, WM_LBUTTONUP, 0, MAKELPARAM(40, 10));
        },
        [&](HWND dialog) {
            shown = CalendarSelection(dialog);
            // No cancel is posted here: the tap on a day is itself expected to end the dialog, and
            // the points must be found before it does.
            tapped = TapCalendarDay(dialog, ShownDayPoints(dialog), other.wDay);
        });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(SameDate(shown, kShownDay)) << "the calendar opens on the PIM window's day";
    ASSERT_TRUE(tapped);
    EXPECT_TRUE(SameDate(pimDate, other));
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Both times are turned into minutes of the day, so that a clock passing from 10:59 to 11:00
    // between the choice and the check differs by 1, which is allowed.
    EXPECT_LE(abs(pimDate.wHour * 60 + pimDate.wMinute - (now.wHour * 60 + now.wMinute)), 1)
        << "the chosen day at the time of day of now";
    EXPECT_EQ(ListLines(), (std::vector<Line>{{L" 10:15a-10:45a [Room]", kImageMorning, otherId},
                                              {L"     Other day", kImageBlank, otherId},
                                              {L"   ", kImageBlank, 0}}));
    wchar_t month[32] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SABBREVMONTHNAME3, month, ARRAYSIZE(month));
    EXPECT_NE(std::wstring(pimTitle).find(std::wstring(month) + L" " + std::to_wstring(other.wDay) + L", 2031"),
              std::wstring::npos);
}

TEST_F(PimWindowTest, CalendarButtonShowsTodayAndLeavesThePimDayAlone)
{
    // A day far from today, so that a calendar opened on the PIM window's day, or a choice written
    // back to it, would be noticed.
    pimDate = kShownDay;
    SYSTEMTIME today;
    GetLocalTime(&today);
    SYSTEMTIME shown = {};
    std::vector<int> outOfReach;
    bool tapped = false;
    const bool opened = WithDialog(
        [&] {
            const LPARAM at = CentreOf(itemTable[1].rect);
            SendMessageW(mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageW(mainWindow, WM_LBUTTONUP, 0, at);
        },
        [&](HWND dialog) {
            shown = CalendarSelection(dialog);
            const std::map<int, POINT> points = ShownDayPoints(dialog);
            outOfReach = DaysOutOfReach(points);
            tapped = TapCalendarDay(dialog, points, OtherDayOf(shown));
        });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(SameDate(shown, today));
    // An empty list means that a point was found for each of the days 1 to 28.
    EXPECT_EQ(outOfReach, std::vector<int>{}) << "every day of the month can be tapped";
    EXPECT_TRUE(tapped) << "a tap on a day ends the dialog";
    // The calendar opened from this button does not pass its choice on: the PIM window's day stays
    // as it was and the window stays hidden, unlike after a tap on the title strip.
    EXPECT_TRUE(SameDate(pimDate, kShownDay));
    EXPECT_FALSE(IsWindowVisible(pimWindow));
}

TEST_F(PimWindowTest, HoldingTheStripOpensThePimPopup)
{
    pimDate = kShownDay;
    ShowPimWindow(L"&");
    // Written by the driver thread and read by the test's thread, hence atomic.
    std::atomic<bool> popupShown{false};
    // The keys have to come from a second thread, because the window's thread is busy in the
    // menu's own message loop while the popup is open.
    std::thread driver([&] {
        HWND popup = nullptr;
        popupShown = WaitFor([&] { return (popup = PopupShowing(thread_, pimMenu)) != nullptr; });
        if (!popupShown) {
            // If the popup was not recognised in time, this ends whatever menu or press is still
            // active, so that the test can go on to report the failure.
            PostMessageW(pimWindow, WM_CANCELMODE, 0, 0);
            return;
        }
        // Down to "Иной размер" and choose it.
        for (UINT key : {VK_DOWN, VK_DOWN, VK_RETURN})
            PostMessageW(popup, WM_KEYDOWN, key, 0);
    });
    // Sent without a release, so the press lasts until the hold timer runs out. The timer ids are
    // checked at once, before any message is pumped that could fire the timer.
    SendMessageW(pimWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 10));
    EXPECT_EQ(pimHoldTimer, kPimTitleTimerId);
    EXPECT_EQ(holdTimer, 0u) << "the page's hold is its own";
    const RECT other = {10, 25, 230, 280};
    // The timer message is handled inside this pump, and the popup opens from there. The wait ends
    // when the window has reached the place of the other size.
    const bool resized = PumpUntil([&] {
        const RECT place = PimPlace();
        return EqualRect(&place, &other) != 0;
    });
    // The driver uses locals of this test by reference and a thread must be joined before it is
    // destroyed, so this comes before any check.
    driver.join();
    EXPECT_TRUE(popupShown);
    EXPECT_TRUE(resized);
    EXPECT_EQ(pimHoldTimer, 0u);
}

TEST_F(PimWindowTest, APressOnTheListStartsItsHoldAndATapEndsIt)
{
    AddTimed(L"Standup", kShownDay, 9, 15, 15);
    pimDate = kShownDay;
    ShowPimWindow(L"&");
    RECT first;
    // The message reads this field as input: LVIR_BOUNDS asks for the whole row, and the answer
    // then overwrites the structure.
    first.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(pimList, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
    const LPARAM at = CentreOf(first);
    SendMessageW(pimList, WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_EQ(pimHoldTimer, kPimListTimerId);
    EXPECT_EQ(holdTimer, 0u) << "the page's hold is its own";
    // The press point is kept in the list's own client coordinates, unchanged from the message.
    EXPECT_EQ(pressPoint.x, LOWORD(at));
    EXPECT_EQ(pressPoint.y, HIWORD(at));
    SendMessageW(pimList, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(pimHoldTimer, 0u) << "the tap (NM_CLICK) stops the hold";
    EXPECT_TRUE(IsWindowVisible(pimWindow));
    EXPECT_EQ(ListLines().size(), 3u) << "a tap changes nothing in the day view";
}

TEST_F(PimWindowTest, TitleStripAndCloseButtonComeFromTheSkin)
{
    // Three colours that differ clearly, so that a single pixel tells which part of the skin
    // picture was drawn.
    const COLORREF strip = RGB(200, 40, 40), closeNormal = RGB(40, 200, 40), closePressed = RGB(40, 40, 200);
    // The description's strip is at 250, 0; the close images at 250 and 270, y 20.
    WriteRegionsBitmap(Path(L"default00.bmp"), 500, 294, RGB(20, 40, 60),
                 {{{250, 0, 490, 20}, strip}, {{250, 20, 270, 40}, closeNormal}, {{270, 20, 290, 40}, closePressed}});
    WriteText(Path(L"default00.txt"), Description({"05,0,0,010,010,050,040,000,000*"}, "001"));
    // Names no page uses, so that the skin is read again.
    CopyText(paths->skinBitmapPath, kTargetChars, L"zzz.bmp");
    CopyText(paths->skinTextPath, kTargetChars, L"zzz.txt");
    LoadPage();
    ASSERT_EQ(smallFont & 0xF, 1) << "the skin's small font has a black shadow";
    // The limit of 230 - 25 = 205 used for the text below rests on this right edge.
    ASSERT_EQ(pimRect.right, 230);
    CopyText(pimTitle, kPimTitleChars, L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");

    struct Case {
        uint16_t shadowBits;
        bool shadowShown;
    } cases[] = {{1, true}, {0, false}};
    for (const Case& c : cases) {
        // Replaces just the low four bits, which hold the shadow, and leaves the rest of the font
        // value as the skin set it.
        smallFont = static_cast<uint16_t>((smallFont & ~0xF) | c.shadowBits);
        Canvas title(240, 20);
        PaintPimTitle(title.dc());
        EXPECT_EQ(title.At(0, 0), strip);
        EXPECT_EQ(title.At(239, 19), strip) << "the whole 240 x 20 strip";
        // Gives the first and last column that holds a matching pixel, with -1 as the first when
        // there is none; the case without a shadow relies on that.
        const auto text = title.Columns(NearWhite);
        const auto shadow = title.Columns(NearBlack);
        EXPECT_GE(text.first, 2) << "the text from x 2";
        EXPECT_LE(text.first, 4);
        EXPECT_GT(text.second, 150) << "the long title runs on";
        EXPECT_LT(text.second, 230 - 25) << "and stops short of the close button";
        if (c.shadowShown) {
            // One pixel right of the text, where the text's strokes leave it
            // visible.
            EXPECT_GT(shadow.first, text.first) << "the shadow lies right of the text";
            EXPECT_LE(shadow.first, text.first + 2);
            EXPECT_LT(shadow.second, 230 - 25);
        } else {
            EXPECT_EQ(shadow.first, -1) << "no shadow";
        }
    }

    struct Press {
        UINT state;
        COLORREF colour;
    } presses[] = {{0, closeNormal}, {ODS_SELECTED, closePressed}};
    for (const Press& p : presses) {
        Canvas button(20, 20);
        DRAWITEMSTRUCT item = {};
        item.CtlType = ODT_BUTTON;
        item.CtlID = kPimCloseId;
        item.itemState = p.state;
        item.hDC = button.dc();
        item.rcItem = RECT{0, 0, 20, 20};
        // The message the system would send to an owner-drawn button's parent is built by hand, so
        // that the drawing lands on the canvas. TRUE says it was handled, and the two opposite
        // corners show that the image fills the button.
        EXPECT_EQ(SendMessageW(pimWindow, WM_DRAWITEM, kPimCloseId, reinterpret_cast<LPARAM>(&item)), TRUE);
        EXPECT_EQ(button.At(0, 0), p.colour) << p.state;
        EXPECT_EQ(button.At(19, 19), p.colour) << p.state;
    }
}
