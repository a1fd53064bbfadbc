// The device task bar's decisions: what the system's Shell_NotifyIconW hands
// the tray window (taken from the real call), which icons the notification
// area holds and where, which pen input is a tap on an icon, and where the
// running programs' buttons go.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <vector>

#include "canvas.h"
#include "shell_protocol.h"
#include "task_bar_logic.h"

namespace {

using taskbar::NotifyRecord;
using taskbar::NotifyRequest;
using taskbar::TrayIcons;

// Made-up handles that are only compared and never used as windows. FakeWindow(1) is 0x10004 and
// FakeIcon(1) is 0x20004; even number 0 is not null, so it cannot pass for a missing handle.
HWND FakeWindow(int n) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(0x10000 + n * 4)); }
HICON FakeIcon(int n) { return reinterpret_cast<HICON>(static_cast<INT_PTR>(0x20000 + n * 4)); }

// Fills in what most tests need; a test that changes an icon's state sets state and stateMask on
// the result itself.
NotifyRequest Request(DWORD operation, HWND owner, UINT id, UINT flags = 0, UINT message = 0)
{
    NotifyRequest request;
    request.operation = operation;
    request.owner = owner;
    request.id = id;
    request.flags = flags;
    request.callbackMessage = message;
    return request;
}

// ---- what Shell_NotifyIconW sends

// Stands in for the device shell's tray window within this process: the
// system's Shell_NotifyIconW sends it its WM_COPYDATA, which is decoded here.
struct ReceivedRequest {
    bool decoded;
    NotifyRequest request;
    // Copies of the bits, since the data of a WM_COPYDATA message is only valid while the message
    // is handled.
    std::vector<BYTE> mask;
    std::vector<BYTE> colour;
};
// Filled by the window procedure and read by the test. The message is sent, not posted, and the
// window belongs to the test's own thread, so a request is in here by the time Shell_NotifyIconW
// returns.
std::vector<ReceivedRequest> received;
HWND receivingTray;

LRESULT CALLBACK ReceivingTrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return DefWindowProcW(window, message, wParam, lParam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    ReceivedRequest got{};
    got.decoded = taskbar::DecodeNotifyRequest(data->dwData, data->lpData, data->cbData, &got.request);
    // Requests of other test programs on this desktop are not this test's.
    if (got.decoded && got.request.owner != window)
        return TRUE;
    if (got.decoded && got.request.hasImage) {
        // The mask has one plane of one bit per pixel; the colour bits use the planes and depth
        // given in the request.
        const size_t maskBytes = taskbar::BitmapBytes(got.request.width, got.request.height, 1, 1);
        const size_t colourBytes = taskbar::BitmapBytes(got.request.width, got.request.height,
                                                        got.request.planes, got.request.bitsPerPixel);
        got.mask.assign(got.request.maskBits, got.request.maskBits + maskBytes);
        got.colour.assign(got.request.colourBits, got.request.colourBits + colourBytes);
        // These point into the sender's data, which is gone once this procedure returns, so they
        // are cleared and nobody can follow them later.
        got.request.maskBits = got.request.colourBits = nullptr;
    }
    received.push_back(got);
    return TRUE;
}

// Gives each test a tray window of its own and an empty list of requests. The system finds a tray
// by its class name, so the window must bear that name and come first in the search.
class SystemNotifyIcon : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = ReceivingTrayProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"Shell_TrayWnd";
        // Fails if the class is still registered in this process, which is why TearDown must
        // always unregister it.
        ASSERT_TRUE(RegisterClassW(&windowClass));
        // Topmost, as the device shell's bar: found before the desktop's own.
        receivingTray = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"Shell_TrayWnd",
                                        L"", WS_POPUP | WS_VISIBLE, -50, -50, 10, 10, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, receivingTray);
        // If another tray were found first, the requests would go there and the test would wait on
        // an empty list.
        ASSERT_EQ(receivingTray, FindWindowExW(nullptr, nullptr, L"Shell_TrayWnd", nullptr));
        // The list is global and would otherwise carry requests over from an earlier test.
        received.clear();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when there may be no window.
        if (receivingTray)
            DestroyWindow(receivingTray);
        receivingTray = nullptr;
        // A class can only be unregistered once its windows are gone, so this follows
        // DestroyWindow.
        UnregisterClassW(L"Shell_TrayWnd", GetModuleHandleW(nullptr));
    }
};

// A 16 x 16 icon whose top half is red on the left and blue on the right and
// whose bottom half is transparent (mask 1, colour black).
HICON MakeTestIcon()
{
    const HDC screen = GetDC(nullptr);
    // Made to match the screen: a new memory DC starts out with a one-bit bitmap, and one made to
    // match that would hold no colours.
    const HBITMAP colour = CreateCompatibleBitmap(screen, 16, 16);
    const HDC dc = CreateCompatibleDC(screen);
    const HGDIOBJ old = SelectObject(dc, colour);
    // Right and bottom edges are exclusive, so left covers columns 0 to 7 and right columns 8 to
    // 15.
    const RECT left = {0, 0, 8, 8}, right = {8, 0, 16, 8}, bottom = {0, 8, 16, 16};
    // Where the mask is 1 the colour is combined with the background by XOR, so it must be black
    // to leave the background as it is.
    FillRect(dc, &bottom, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &left, red);
    FillRect(dc, &right, blue);
    // The bitmap must be out of the DC before the icon is made from it, and the DC needs its old
    // bitmap back before it is deleted.
    SelectObject(dc, old);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // Mask rows: 16 bits each (word aligned), 0 shows the colour, 1 the background.
    WORD maskRows[16];
    for (int row = 0; row < 16; ++row)
        maskRows[row] = row < 8 ? 0x0000 : 0xFFFF;
    const HBITMAP mask = CreateBitmap(16, 16, 1, 1, maskRows);
    ICONINFO info = {};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = colour;
    const HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they are still ours to delete. The icon belongs
    // to the caller, who must destroy it.
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

// Draws the icon over a plain background and reads one pixel back, so a transparent pixel shows up
// as the background colour.
COLORREF PixelOfIcon(HICON icon, int x, int y, COLORREF background)
{
    velktest::Canvas canvas(16, 16, background);
    DrawIconEx(canvas.dc(), 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
    return canvas.At(x, y);
}

TEST_F(SystemNotifyIcon, AddModifyAndDeleteArriveAsTheHomeScreenSendsThem)
{
    const HICON icon = MakeTestIcon();
    ASSERT_NE(nullptr, icon);
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof(data);
    // The tray window is its own icon's owner, which is how the window procedure tells this test's
    // requests from foreign ones.
    data.hWnd = receivingTray;
    data.uID = kCloseAppIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON;
    data.uCallbackMessage = kCloseAppNotification;
    data.hIcon = icon;
    EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    // From here on only the flags change. The other fields stay filled in, so the checks below
    // show that the flags decide what counts.
    data.uFlags = NIF_ICON;
    EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
    data.uFlags = 0;
    EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    // The icon can go before the image is checked, because its bits were copied when the request
    // came in.
    DestroyIcon(icon);

    // An ASSERT, since the code below indexes the list.
    ASSERT_EQ(3u, received.size());
    const DWORD operations[] = {NIM_ADD, NIM_MODIFY, NIM_DELETE};
    const UINT flags[] = {NIF_MESSAGE | NIF_ICON, NIF_ICON, 0};
    for (size_t i = 0; i < received.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(received[i].decoded);
        const NotifyRequest& request = received[i].request;
        EXPECT_EQ(operations[i], request.operation);
        EXPECT_EQ(receivingTray, request.owner);
        EXPECT_EQ(kCloseAppIconId, request.id);
        EXPECT_EQ(flags[i], request.flags);
        // An image is expected exactly when the icon flag was sent, so for the first two requests
        // and not for the delete.
        EXPECT_EQ((flags[i] & NIF_ICON) != 0, request.hasImage);
    }
    EXPECT_EQ(kCloseAppNotification, received[0].request.callbackMessage);

    // The image comes across whole: made again from the bits, it shows red and
    // blue in its top half and the background in its bottom half.
    const NotifyRequest& added = received[0].request;
    ASSERT_EQ(16, added.width);
    ASSERT_EQ(16, added.height);
    // CreateIcon takes the mask bits first and the colour bits second, the same order in which
    // they were received.
    const HICON copy = CreateIcon(nullptr, added.width, added.height, static_cast<BYTE>(added.planes),
                                  static_cast<BYTE>(added.bitsPerPixel), received[0].mask.data(),
                                  received[0].colour.data());
    ASSERT_NE(nullptr, copy);
    // Green appears nowhere in the icon, so finding it proves that the background shows through.
    const COLORREF green = RGB(0, 255, 0);
    // The points lie well inside their areas: (2, 2) in the red quarter, (13, 2) in the blue one
    // and (2, 13) in the transparent half.
    EXPECT_EQ(RGB(255, 0, 0), PixelOfIcon(copy, 2, 2, green));
    EXPECT_EQ(RGB(0, 0, 255), PixelOfIcon(copy, 13, 2, green));
    EXPECT_EQ(green, PixelOfIcon(copy, 2, 13, green));
    DestroyIcon(copy);
}

// ---- decoding on its own

std::vector<BYTE> RecordBytes(UINT flags, UINT width, UINT height, UINT bitsPerPixel, size_t extra)
{
    // The owner, id and callback message are fixed values; the id and message are compared again
    // after decoding.
    NotifyRecord record = {};
    record.owner = 0x1234;
    record.id = 7;
    record.flags = flags;
    record.callbackMessage = 1025;
    record.width = width;
    record.height = height;
    record.planes = 1;
    record.bitsPerPixel = bitsPerPixel;
    // The bytes after the record stand for image bits. Their content does not matter, only how
    // many there are.
    std::vector<BYTE> bytes(sizeof(record) + extra, 0xAB);
    std::memcpy(bytes.data(), &record, sizeof(record));
    return bytes;
}

TEST(NotifyDecoding, RefusesWhatDoesNotHoldItsRecordOrItsImage)
{
    // Each case builds a record with extra bytes behind it and then passes a size smaller by cut,
    // so a record or an image can be made to end one byte early.
    struct Case {
        const char* what;
        UINT flags;
        UINT width, height, bitsPerPixel;
        size_t extra;   // bytes after the record
        size_t cut;     // bytes taken off the whole
        bool decoded;
        bool hasImage;
    };
    // 16 x 16 at 32 bits: 32 bytes of mask, 1024 of colour.
    const Case cases[] = {
        {"a record without image", NIF_MESSAGE, 0, 0, 0, 0, 0, true, false},
        {"a record one byte short", NIF_MESSAGE, 0, 0, 0, 0, 1, false, false},
        {"an icon with all its bits", NIF_ICON, 16, 16, 32, 32 + 1024, 0, true, true},
        {"an icon one byte short", NIF_ICON, 16, 16, 32, 32 + 1024, 1, false, false},
        {"an icon flag without bits (no image)", NIF_ICON, 16, 16, 32, 0, 0, true, false},
        {"an image of no width", NIF_ICON, 0, 16, 32, 64, 0, false, false},
        {"an image far too large", NIF_ICON, 5000, 5000, 32, 64, 0, false, false},
        {"bits for an image without the icon flag", NIF_TIP, 16, 16, 32, 32 + 1024, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> bytes = RecordBytes(c.flags, c.width, c.height, c.bitsPerPixel, c.extra);
        NotifyRequest request;
        // A marker value: after a refusal it must still be there, and after a success the record's
        // 7 must have replaced it.
        request.id = 99;
        // Only the stated size shrinks, while the buffer keeps its full length.
        const bool decoded = taskbar::DecodeNotifyRequest(NIM_ADD, bytes.data(), bytes.size() - c.cut, &request);
        EXPECT_EQ(c.decoded, decoded);
        if (!decoded) {
            EXPECT_EQ(99u, request.id) << "a refused request leaves the result alone";
            // The remaining checks apply to accepted requests only.
            continue;
        }
        EXPECT_EQ(7u, request.id);
        EXPECT_EQ(1025u, request.callbackMessage);
        EXPECT_EQ(c.hasImage, request.hasImage);
        if (request.hasImage) {
            // The decoded pointers lead into the buffer passed in, so it must outlive the request.
            // The mask follows the record directly, and the colour bits come after its 16 rows of
            // 2 bytes, which is 32 bytes.
            EXPECT_EQ(bytes.data() + sizeof(NotifyRecord), request.maskBits);
            EXPECT_EQ(bytes.data() + sizeof(NotifyRecord) + 32, request.colourBits);
        }
    }
    NotifyRequest request;
    // A null pointer is refused even when the size looks large enough.
    EXPECT_FALSE(taskbar::DecodeNotifyRequest(NIM_ADD, nullptr, 2000, &request));
}

// ---- the icons

TEST(TrayIconsTest, FirstIconAddedSitsAtTheRightEndAndLaterOnesToItsLeft)
{
    TrayIcons icons;
    std::vector<HICON> released;
    const HWND home = FakeWindow(1);
    EXPECT_TRUE(icons.Apply(Request(NIM_ADD, home, 1, NIF_MESSAGE | NIF_ICON, 1025), FakeIcon(1), &released));
    EXPECT_TRUE(icons.Apply(Request(NIM_ADD, home, 3, NIF_MESSAGE | NIF_ICON, 1027), FakeIcon(3), &released));
    EXPECT_TRUE(released.empty());
    ASSERT_EQ(2, icons.ShownCount());
    // Padding at both ends, and cells side by side without gaps.
    EXPECT_EQ(2 * taskbar::kNotifyPadding + 2 * taskbar::kIconCell, icons.AreaWidth());

    const int width = icons.AreaWidth();
    RECT first, second;
    ASSERT_TRUE(icons.IconRect(home, 1, &first));
    ASSERT_TRUE(icons.IconRect(home, 3, &second));
    // Rectangles are measured from the left edge of the notification area, and the icons fill it
    // from the right.
    EXPECT_EQ(width - taskbar::kNotifyPadding, first.right);
    EXPECT_EQ(first.left, second.right);
    EXPECT_EQ(taskbar::kIconCell, second.right - second.left);

    struct Hit {
        int x;
        UINT id;  // 0: no icon
    };
    // Checks both sides of each border. The left edge belongs to an icon and the right edge does
    // not, so at second.right, which equals first.left, the answer is already icon 1.
    const Hit hits[] = {{0, 0}, {taskbar::kNotifyPadding - 1, 0}, {second.left, 3}, {second.right - 1, 3},
                        {first.left, 1}, {first.right - 1, 1}, {first.right, 0}, {width, 0}};
    for (const Hit& hit : hits) {
        SCOPED_TRACE(hit.x);
        const taskbar::TrayIcon* icon = icons.IconAt(hit.x, 10);
        EXPECT_EQ(hit.id, icon ? icon->id : 0u);
    }
    // The height counts as well: the first row below the bar is outside, though x is over an icon.
    EXPECT_EQ(nullptr, icons.IconAt(first.left, taskbar::kBarHeight));
    EXPECT_EQ(1025u, icons.IconAt(first.left, 10)->callbackMessage);
}

// Apply takes over the image it is given. An image that it does not keep, or no longer needs,
// comes back in released, so that the caller can destroy each exactly once.
TEST(TrayIconsTest, ImagesAreKeptReplacedAndHandedBack)
{
    TrayIcons icons;
    std::vector<HICON> released;
    const HWND owner = FakeWindow(1);
    EXPECT_TRUE(icons.Apply(Request(NIM_ADD, owner, 1, NIF_ICON), FakeIcon(1), &released));
    // A second add of the same icon fails and its image is not kept.
    EXPECT_FALSE(icons.Apply(Request(NIM_ADD, owner, 1, NIF_ICON), FakeIcon(2), &released));
    EXPECT_EQ(std::vector<HICON>{FakeIcon(2)}, released);
    // Cleared between steps, so that each comparison sees only the images of its own step.
    released.clear();
    // A new image replaces the old one.
    EXPECT_TRUE(icons.Apply(Request(NIM_MODIFY, owner, 1, NIF_ICON), FakeIcon(3), &released));
    EXPECT_EQ(std::vector<HICON>{FakeIcon(1)}, released);
    // The list holds the new image, while the old one has just been handed back.
    EXPECT_EQ(FakeIcon(3), icons.All().front().image);
    released.clear();
    // A change of another program's icon of the same id changes nothing.
    EXPECT_FALSE(icons.Apply(Request(NIM_MODIFY, FakeWindow(2), 1, NIF_ICON), FakeIcon(4), &released));
    EXPECT_EQ(std::vector<HICON>{FakeIcon(4)}, released);
    // Owner and id together name an icon, so a delete with the right id but another owner finds
    // nothing.
    EXPECT_FALSE(icons.Apply(Request(NIM_DELETE, FakeWindow(2), 1), nullptr, &released));
    released.clear();
    EXPECT_TRUE(icons.Apply(Request(NIM_DELETE, owner, 1), nullptr, &released));
    // The delete returns the image set last, not the one from the add, which went back earlier.
    EXPECT_EQ(std::vector<HICON>{FakeIcon(3)}, released);
    EXPECT_TRUE(icons.All().empty());
    // Without icons the area still keeps its padding on both sides.
    EXPECT_EQ(2 * taskbar::kNotifyPadding, icons.AreaWidth());
}

TEST(TrayIconsTest, HiddenIconsAndThoseOfEndedProgramsAreNotShown)
{
    TrayIcons icons;
    std::vector<HICON> released;
    icons.Apply(Request(NIM_ADD, FakeWindow(1), 1, NIF_ICON), FakeIcon(1), &released);
    // The same id under another owner makes a second icon.
    icons.Apply(Request(NIM_ADD, FakeWindow(2), 1, NIF_ICON), FakeIcon(2), &released);
    NotifyRequest hide = Request(NIM_MODIFY, FakeWindow(1), 1, NIF_STATE);
    hide.state = NIS_HIDDEN;
    // The mask names the state bits that the request changes; state holds their new values.
    hide.stateMask = NIS_HIDDEN;
    EXPECT_TRUE(icons.Apply(hide, nullptr, &released));
    EXPECT_EQ(1, icons.ShownCount());
    RECT rect;
    // A hidden icon takes no room and so has no rectangle.
    EXPECT_FALSE(icons.IconRect(FakeWindow(1), 1, &rect));
    ASSERT_TRUE(icons.IconRect(FakeWindow(2), 1, &rect));
    EXPECT_EQ(icons.AreaWidth() - taskbar::kNotifyPadding, rect.right) << "the shown one moves to the end";

    // The function given answers true for owners whose icons must go. Here it stands in for the
    // question whether a program has ended.
    EXPECT_TRUE(icons.DropIcons([](HWND owner) { return owner == FakeWindow(2); }, &released));
    EXPECT_EQ(std::vector<HICON>{FakeIcon(2)}, released);
    // The hidden icon is still in the list and only left out of the layout, so it can be shown
    // again.
    ASSERT_EQ(1u, icons.All().size());
    EXPECT_EQ(FakeWindow(1), icons.All().front().owner);
}

// ---- taps

TEST(TrayIconsTest, OnlyThePenPutDownAndLiftedOnOneIconTapsIt)
{
    TrayIcons icons;
    std::vector<HICON> released;
    // No image is given, yet the icon gets its cell and can be tapped.
    icons.Apply(Request(NIM_ADD, FakeWindow(1), 1, NIF_MESSAGE, 1025), nullptr, &released);
    icons.Apply(Request(NIM_ADD, FakeWindow(1), 3, NIF_MESSAGE, 1027), nullptr, &released);
    RECT first, second;
    ASSERT_TRUE(icons.IconRect(FakeWindow(1), 1, &first));
    ASSERT_TRUE(icons.IconRect(FakeWindow(1), 3, &second));
    // Two points inside the cells and one in the padding at the left end of the area.
    const int onFirst = first.left + 5, onSecond = second.left + 5, outside = 0;

    // Leave stands for the pen going out of the area, which is passed on as PenCancel.
    enum Step { Down, Move, Up, Leave };
    struct Action {
        Step step;
        int x;
    };
    struct Case {
        const char* what;
        std::vector<Action> actions;
        UINT tapped;  // the id the last lift reports, 0 for none
    };
    const Case cases[] = {
        {"down and up on the first icon", {{Down, onFirst}, {Up, onFirst}}, 1},
        {"down and up on the second icon", {{Down, onSecond}, {Up, onSecond}}, 3},
        {"moving within the icon between", {{Down, onFirst}, {Move, onFirst + 3}, {Up, onFirst + 2}}, 1},
        {"the pen passing over without a press", {{Move, onFirst}, {Move, onSecond}, {Up, onFirst}}, 0},
        {"down on one icon, up on the other", {{Down, onFirst}, {Up, onSecond}}, 0},
        {"slid off the icon and back", {{Down, onFirst}, {Move, onSecond}, {Move, onFirst}, {Up, onFirst}}, 0},
        {"down beside the icons, up on one", {{Down, outside}, {Up, onFirst}}, 0},
        {"the pen left the area meanwhile", {{Down, onFirst}, {Leave, 0}, {Up, onFirst}}, 0},
        {"a second lift after a tap", {{Down, onFirst}, {Up, onFirst}, {Up, onFirst}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one set of icons, so a press left over from the case before must not
        // count.
        icons.PenCancel();
        const taskbar::TrayIcon* last = nullptr;
        for (const Action& action : c.actions) {
            switch (action.step) {
            case Down: icons.PenDown(action.x, 10); break;
            case Move: icons.PenMove(action.x, 10); break;
            // Each lift overwrites the result, so in the last case the second lift must report
            // nothing although the first was a tap.
            case Up: last = icons.PenUp(action.x, 10); break;
            case Leave: icons.PenCancel(); break;
            }
        }
        // No icon is written as id 0, which none of the icons here uses.
        EXPECT_EQ(c.tapped, last ? last->id : 0u);
    }

    // An icon deleted while the pen is down on it is not tapped.
    icons.PenDown(onFirst, 10);
    icons.Apply(Request(NIM_DELETE, FakeWindow(1), 1), nullptr, &released);
    EXPECT_EQ(nullptr, icons.PenUp(onFirst, 10));
}

// ---- the running programs' buttons

TEST(TaskButtons, KeepTheOrderInWhichTheProgramsAppeared)
{
    // Update takes the windows in their current front-to-back order and answers whether the
    // buttons changed.
    taskbar::TaskList tasks;
    EXPECT_TRUE(tasks.Update({FakeWindow(1), FakeWindow(2)}));
    EXPECT_FALSE(tasks.Update({FakeWindow(2), FakeWindow(1)})) << "a program coming to the front moves nothing";
    // The new window comes first in what is passed in but goes to the end of the list.
    EXPECT_TRUE(tasks.Update({FakeWindow(3), FakeWindow(1), FakeWindow(2)}));
    EXPECT_EQ((std::vector<HWND>{FakeWindow(1), FakeWindow(2), FakeWindow(3)}), tasks.Windows());
    // When a program ends, the others close up and keep their order.
    EXPECT_TRUE(tasks.Update({FakeWindow(3), FakeWindow(1)}));
    EXPECT_EQ((std::vector<HWND>{FakeWindow(1), FakeWindow(3)}), tasks.Windows());
}

TEST(TaskButtons, ShareTheRoomLeftOfTheIcons)
{
    struct Case {
        int windows;
        int right;
        int shown;
        int width;
    };
    // The pixels from the first button's left edge to the right limit used in most cases.
    const int room = 194 - taskbar::kButtonLeft;
    // With n buttons there are n - 1 gaps, so the width is (room + gap) / n - gap. With a room of
    // 100 and a gap of 2, three buttons get 102 / 3 - 2 = 32, and 3 * 32 + 2 * 2 fills the 100.
    // The width is capped at the maximum; where nine do not fit at the minimum width, only as many
    // as fit are shown. The last case is one pixel too narrow for a single button.
    const Case cases[] = {
        {0, 194, 0, 0},
        {1, 194, 1, taskbar::kMaxButtonWidth},
        {2, 194, 2, taskbar::kMaxButtonWidth},
        {3, 194, 3, (room + taskbar::kButtonGap) / 3 - taskbar::kButtonGap},
        {9, 194, room / (taskbar::kMinButtonWidth + taskbar::kButtonGap),
         (room + taskbar::kButtonGap) / (room / (taskbar::kMinButtonWidth + taskbar::kButtonGap)) -
             taskbar::kButtonGap},
        {1, taskbar::kButtonLeft + taskbar::kMinButtonWidth - 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windows << " windows, room up to " << c.right);
        std::vector<HWND> windows;
        for (int i = 0; i < c.windows; ++i)
            windows.push_back(FakeWindow(i));
        const std::vector<taskbar::TaskButton> buttons = taskbar::LayOutButtons(windows, c.right);
        ASSERT_EQ(static_cast<size_t>(c.shown), buttons.size());
        int left = taskbar::kButtonLeft;
        for (size_t i = 0; i < buttons.size(); ++i) {
            // When there are too many windows, the first ones get the buttons.
            EXPECT_EQ(windows[i], buttons[i].window);
            EXPECT_EQ(left, buttons[i].rect.left);
            EXPECT_EQ(c.width, buttons[i].rect.right - buttons[i].rect.left);
            // The division rounds down, so a few pixels may stay free at the right, but no button
            // may pass the limit.
            EXPECT_LE(buttons[i].rect.right, c.right);
            EXPECT_GE(buttons[i].rect.right - buttons[i].rect.left, taskbar::kMinButtonWidth);
            // The next button must start exactly one gap further on.
            left = buttons[i].rect.right + taskbar::kButtonGap;
        }
    }
}

TEST(TaskButtons, GoToVisibleUnownedTitledWindows)
{
    struct Case {
        const char* what;
        bool visible, owned;
        DWORD exStyle;
        const wchar_t* title;
        bool task;
    };
    // The first two rows meet all conditions. Each row after them breaks a single one, so a
    // failure points to the condition that was missed.
    const Case cases[] = {
        {"a program's window", true, false, 0, L"Calendar", true},
        {"the home screen (no caption, a title)", true, false, 0, kMainWindowTitle, true},
        {"a hidden window", false, false, 0, L"Calendar", false},
        {"an owned dialog", true, true, 0, L"Properties", false},
        {"a tool window", true, false, WS_EX_TOOLWINDOW, L"Palette", false},
        {"a window without a title", true, false, 0, L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.task, taskbar::IsTaskWindow(c.visible, c.owned, c.exStyle, c.title));
    }
}

}  // namespace
