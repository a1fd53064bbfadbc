/*
 * Keeps a strip along the bottom of the screen with buttons for program windows and a child window
 * that holds notification icons. Three things drive it: a timer that polls the system's windows,
 * WM_COPYDATA requests that change icons, and pen messages that start, end or complete a tap. They
 * all work on one shared state object, and painting reads that state again after an invalidation.
 * CreateTaskBar has to run first, on a thread that then dispatches messages, because both window
 * procedures and the timer are served there. Hit tests, button widths and icon bookkeeping come
 * from the taskbar namespace.
 */
#include "task_bar.h"

#include <windowsx.h>

#include <string>
#include <vector>

#include "coshell_window.h"
#include "scoped_win.h"
#include "task_bar_logic.h"

namespace {

using taskbar::kBarHeight;
using taskbar::kBarTop;
using taskbar::kBarWidth;

// How often the bar looks again at the running programs, their titles, the
// program in front and the icons of programs that ended.
constexpr UINT_PTR kRefreshTimer = 1;
// Four looks a second: a new window or a changed title reaches the bar about a quarter of a second
// later at the latest, as long as the thread is free to take timer messages.
constexpr UINT kRefreshMilliseconds = 250;

// One button's window and title as of the last refresh, kept so that the next refresh can tell
// whether a repaint is needed.
struct ButtonShown {
    HWND window;
    std::wstring title;
};

// Both window procedures run on the thread that created the windows, so this state needs no lock.
// Presses and buttons hold window handles, not pointers or indexes into the vectors, because a
// refresh between pen down and pen up can rebuild those vectors.
struct TaskBarState {
    HWND bar = nullptr;
    HWND notify = nullptr;
    ScopedFont font;
    taskbar::TrayIcons icons;
    taskbar::TaskList tasks;
    std::vector<taskbar::TaskButton> buttons;
    std::vector<ButtonShown> shown;  // what the buttons show now
    HWND front = nullptr;
    HWND pressedButton = nullptr;
};

TaskBarState state;

// Cuts the title to 63 characters plus the terminator, so a change further along goes unnoticed.
// The buffer starts zeroed, which makes a window that is gone or has no title give an empty
// string.
std::wstring TitleOf(HWND window)
{
    wchar_t title[64] = {};
    GetWindowTextW(window, title, ARRAYSIZE(title));
    return title;
}

// ---- the running programs

BOOL CALLBACK CollectTask(HWND window, LPARAM context)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // The device shell's own windows, the bar among them, get no button. TRUE keeps the
    // enumeration going; FALSE would end it and lose the windows that follow.
    if (process == GetCurrentProcessId())
        return TRUE;
    const bool visible = IsWindowVisible(window) != FALSE;
    const bool owned = GetWindow(window, GW_OWNER) != nullptr;
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    if (taskbar::IsTaskWindow(visible, owned, exStyle, TitleOf(window)))
        reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
    return TRUE;
}

// Destroys the images that TrayIcons has let go of. Call it only with a released list, since icons
// still held there are drawn from the same handles.
void DestroyIcons(const std::vector<HICON>& icons)
{
    for (HICON icon : icons)
        DestroyIcon(icon);
}

// Places the notification area against the right edge and gives the buttons what is left. With no
// shown icon the area is hidden and the buttons may run to the full bar width; AreaWidth still
// counts its padding then, which is why ShownCount is asked separately.
void LayOutBar()
{
    const int areaWidth = state.icons.AreaWidth();
    SetWindowPos(state.notify, nullptr, kBarWidth - areaWidth, 0, areaWidth, kBarHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE | (state.icons.ShownCount() ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    InvalidateRect(state.notify, nullptr, TRUE);
    const int right = kBarWidth - (state.icons.ShownCount() ? areaWidth + taskbar::kNotifyGap : 0);
    state.buttons = taskbar::LayOutButtons(state.tasks.Windows(), right);
    InvalidateRect(state.bar, nullptr, TRUE);
}

// Polls for what the bar is not told about: owners that ended without deleting their icons,
// windows opened or closed, new titles and a new program in front. It changes positions only when
// icons or the window list changed, and otherwise repaints only if a title or the front differs,
// so that an idle bar does not flicker.
void TaskBar_OnRefresh()
{
    std::vector<HICON> released;
    const bool iconsDropped =
        state.icons.DropIcons([](HWND owner) { return !IsWindow(owner); }, &released);
    DestroyIcons(released);

    std::vector<HWND> running;
    EnumWindows(CollectTask, reinterpret_cast<LPARAM>(&running));
    const bool listChanged = state.tasks.Update(running);

    std::vector<ButtonShown> shown;
    for (HWND window : state.tasks.Windows())
        shown.push_back(ButtonShown{window, TitleOf(window)});
    // The length test comes first because the loop indexes both lists with the same i; it stops at
    // the first difference.
    bool titlesChanged = shown.size() != state.shown.size();
    for (size_t i = 0; !titlesChanged && i < shown.size(); ++i)
        titlesChanged = shown[i].window != state.shown[i].window || shown[i].title != state.shown[i].title;
    state.shown = shown;

    // The root owner stands for the whole program: when an owned dialog is in front, the button of
    // the main window behind it is the one drawn pressed.
    const HWND front = GetAncestor(GetForegroundWindow(), GA_ROOTOWNER);
    const bool frontChanged = front != state.front;
    state.front = front;

    if (iconsDropped || listChanged)
        LayOutBar();
    else if (titlesChanged || frontChanged)
        InvalidateRect(state.bar, nullptr, TRUE);
}

// The window may have closed since the last refresh, so the handle is tested first. A minimised
// window is restored before it is activated, or it would come to the front still as an icon.
void BringToFront(HWND window)
{
    if (!IsWindow(window))
        return;
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
}

// PtInRect leaves out the right and bottom edges, so a point belongs to one button at most; the
// gaps between buttons give null.
HWND ButtonAt(int x, int y)
{
    const POINT point = {x, y};
    for (const taskbar::TaskButton& button : state.buttons)
        if (PtInRect(&button.rect, point))
            return button.window;
    return nullptr;
}

// The pen leaving a window ends a press in it: a tap is down and up in place.
void TrackPenLeaving(HWND window)
{
    TRACKMOUSEEVENT track = {};
    // The request is used up once WM_MOUSELEAVE has been sent, so each pen down has to ask again.
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = window;
    TrackMouseEvent(&track);
}

// ---- the bar window

// The bar's face with its top edge, a light line under the work area; the
// notification area draws the same, so that the edge runs on over it.
void FillBarGround(HDC dc, const RECT& client)
{
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    RECT edge = client;
    edge.bottom = edge.top + 1;
    FillRect(dc, &edge, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
}

// Draws from state.buttons but reads the titles afresh. The whole client area is filled first
// because the window class has no background brush.
void TaskBar_OnPaint(HWND window)
{
    const ScopedPaint paint(window);
    const HDC dc = paint.get();
    RECT client;
    GetClientRect(window, &client);
    FillBarGround(dc, client);

    const ScopedSelect font(dc, state.font.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (const taskbar::TaskButton& button : state.buttons) {
        // A copy, since DrawEdge with BF_ADJUST shrinks the rectangle to the inside of the edge
        // and the text is then laid out in what remains. The stored one must stay whole for
        // ButtonAt.
        RECT rect = button.rect;
        const bool down = button.window == state.front || button.window == state.pressedButton;
        DrawEdge(dc, &rect, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
        if (down)
            OffsetRect(&rect, 1, 1);
        InflateRect(&rect, -2, 0);
        const std::wstring title = TitleOf(button.window);
        DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &rect,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
}

// A press is either on a button or on an icon, so one that starts here ends any icon press left
// over.
void TaskBar_OnPenDown(HWND window, int x, int y)
{
    state.icons.PenCancel();
    state.pressedButton = ButtonAt(x, y);
    if (state.pressedButton) {
        TrackPenLeaving(window);
        InvalidateRect(window, nullptr, TRUE);
    }
}

void TaskBar_OnPenMove(HWND window, int x, int y)
{
    // Sliding off the button ends the press for good: going back onto it does not start it again,
    // as only a pen down sets pressedButton.
    if (state.pressedButton && ButtonAt(x, y) != state.pressedButton) {
        state.pressedButton = nullptr;
        InvalidateRect(window, nullptr, TRUE);
    }
}

// Activates the window only if the pen lifts on the button it went down on. The windows are
// compared, not positions, so the tap still counts for the right program if the buttons moved in
// between.
void TaskBar_OnPenUp(HWND window, int x, int y)
{
    state.icons.PenCancel();
    const HWND pressed = state.pressedButton;
    state.pressedButton = nullptr;
    if (pressed && ButtonAt(x, y) == pressed)
        BringToFront(pressed);
    InvalidateRect(window, nullptr, TRUE);
}

void TaskBar_OnPenLeft(HWND window)
{
    if (state.pressedButton) {
        state.pressedButton = nullptr;
        InvalidateRect(window, nullptr, TRUE);
    }
}

// A program's Shell_NotifyIconW: add, change or delete one of its icons.
LRESULT TaskBar_OnCopyData(const COPYDATASTRUCT* data)
{
    if (!data)
        return FALSE;
    // The decoded request points into the sender's data, which is valid only while this message is
    // handled. CreateIcon copies the bits, so nothing of the request may be kept after the return.
    taskbar::NotifyRequest request;
    if (!taskbar::DecodeNotifyRequest(data->dwData, data->lpData, data->cbData, &request))
        return FALSE;
    // Stays null when the request brings no image. The casts to BYTE lose nothing, since decoding
    // admits at most 4 planes and 32 bits per pixel.
    HICON image = nullptr;
    if (request.hasImage)
        image = CreateIcon(nullptr, request.width, request.height, static_cast<BYTE>(request.planes),
                           static_cast<BYTE>(request.bitsPerPixel), request.maskBits, request.colourBits);
    std::vector<HICON> released;
    // Apply takes over the new image: it is either stored or comes back in released, together with
    // an image it replaces. Destroying it here as well would free it twice.
    const bool done = state.icons.Apply(request, image, &released);
    DestroyIcons(released);
    LayOutBar();
    return done;
}

// The bar starts at screen column 0, so its client columns are screen columns too. A window whose
// button did not fit answers 0, like an unknown one.
LRESULT TaskBar_OnButtonSpan(HWND window)
{
    for (const taskbar::TaskButton& button : state.buttons)
        if (button.window == window)
            return MAKELRESULT(button.rect.left, button.rect.right);
    return 0;
}

LRESULT TaskBar_OnIconSpan(HWND owner, UINT id)
{
    RECT rect;
    if (!state.icons.IconRect(owner, id, &rect))
        return 0;
    // IconRect counts from the left edge of the notification area, so that edge's place on the bar
    // is added. With a bar 240 wide and an area of 40, a cell at 4 to 20 would be reported as 204
    // to 220.
    const int areaLeft = kBarWidth - state.icons.AreaWidth();
    return MAKELRESULT(areaLeft + rect.left, areaLeft + rect.right);
}

// Drops every icon whatever its owner, as the images belong to the bar and not to the programs
// that sent them.
void TaskBar_OnDestroy(HWND window)
{
    KillTimer(window, kRefreshTimer);
    std::vector<HICON> released;
    state.icons.DropIcons([](HWND) { return true; }, &released);
    DestroyIcons(released);
    state.font.reset();
}

LRESULT CALLBACK TaskBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COPYDATA:
        return TaskBar_OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_PAINT:
        TaskBar_OnPaint(window);
        return 0;
    case WM_LBUTTONDOWN:
        TaskBar_OnPenDown(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_MOUSEMOVE:
        TaskBar_OnPenMove(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        TaskBar_OnPenUp(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_MOUSELEAVE:
        TaskBar_OnPenLeft(window);
        return 0;
    case WM_MOUSEACTIVATE:
        // A tap on the bar leaves the program in front where it is: the
        // close icon closes that one.
        return MA_NOACTIVATE;
    case WM_TIMER:
        if (wParam == kRefreshTimer)
            TaskBar_OnRefresh();
        return 0;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
        InvalidateRect(window, nullptr, TRUE);
        InvalidateRect(state.notify, nullptr, TRUE);
        return 0;
    case WM_TASKBAR_BUTTON_SPAN:
        return TaskBar_OnButtonSpan(reinterpret_cast<HWND>(wParam));
    case WM_TASKBAR_ICON_SPAN:
        return TaskBar_OnIconSpan(reinterpret_cast<HWND>(wParam), static_cast<UINT>(lParam));
    case WM_CLOSE:
        // The bar stays as long as the device shell runs.
        return 0;
    case WM_DESTROY:
        TaskBar_OnDestroy(window);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// ---- the notification area

void TrayNotify_OnPaint(HWND window)
{
    const ScopedPaint paint(window);
    const HDC dc = paint.get();
    RECT client;
    GetClientRect(window, &client);
    FillBarGround(dc, client);
    RECT frame = {client.left, taskbar::kButtonTop, client.right, taskbar::kButtonTop + taskbar::kButtonHeight};
    DrawEdge(dc, &frame, BDR_SUNKENOUTER, BF_RECT);
    const std::vector<const taskbar::TrayIcon*> shown = state.icons.Shown();
    for (const taskbar::TrayIcon* icon : shown) {
        RECT cell;
        // An icon without an image is left blank but keeps its cell, so drawing and hit tests
        // agree on where its neighbours are.
        if (!icon->image || !state.icons.IconRect(icon->owner, icon->id, &cell))
            continue;
        const int x = cell.left + (taskbar::kIconCell - taskbar::kIconSize) / 2;
        const int y = cell.top + (kBarHeight - taskbar::kIconSize) / 2;
        DrawIconEx(dc, x, y, icon->image, taskbar::kIconSize, taskbar::kIconSize, 0, nullptr, DI_NORMAL);
    }
}

void TrayNotify_OnPenDown(HWND window, int x, int y)
{
    // The other half of the one-press rule: a press in the notification area forgets a pressed
    // button.
    state.pressedButton = nullptr;
    state.icons.PenDown(x, y);
    TrackPenLeaving(window);
}

void TrayNotify_OnPenMove(int x, int y)
{
    state.icons.PenMove(x, y);
}

// The owner hears of a tap as a press and a lift on its icon, both once the
// pen is up again.
void TrayNotify_OnPenUp(int x, int y)
{
    const taskbar::TrayIcon* icon = state.icons.PenUp(x, y);
    if (!icon || !icon->callbackMessage)
        return;
    // Copied out first, because the pointer leads into the icon list and the refresh below may
    // remove that very entry.
    const HWND owner = icon->owner;
    const UINT message = icon->callbackMessage;
    const WPARAM id = icon->id;
    // A failed post to a window that no longer exists means the owner ended, so the refresh takes
    // its icon away now, without waiting for the timer. If the post fails but the window lives,
    // the lift is still tried.
    if (!PostMessageW(owner, message, id, WM_LBUTTONDOWN) && !IsWindow(owner)) {
        TaskBar_OnRefresh();
        return;
    }
    PostMessageW(owner, message, id, WM_LBUTTONUP);
}

LRESULT CALLBACK TrayNotifyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        TrayNotify_OnPaint(window);
        return 0;
    case WM_LBUTTONDOWN:
        TrayNotify_OnPenDown(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_MOUSEMOVE:
        TrayNotify_OnPenMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        TrayNotify_OnPenUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_MOUSELEAVE:
        state.icons.PenCancel();
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterBarClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure)
{
    // No background brush is set, so each paint handler must cover its whole client area itself.
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    return RegisterClassW(&windowClass) != 0;
}

}  // namespace

// The order matters: classes, then the bar, then its child, and only then the first refresh, which
// uses both windows. If the child cannot be made, destroying the bar also releases the font
// through WM_DESTROY.
bool CreateTaskBar(HINSTANCE instance)
{
    if (!RegisterBarClass(instance, kTaskBarClass, TaskBarProc) ||
        !RegisterBarClass(instance, kTrayNotifyClass, TrayNotifyProc))
        return false;
    // A negative height asks for characters 11 pixels high, not for a line cell of that height.
    state.font.reset(CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma"));
    // Topmost, so that it stays over the programs' windows and is the first
    // tray window the programs' Shell_NotifyIconW finds; a tool window, so that
    // no task list counts it.
    state.bar = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kTaskBarClass, L"",
                                WS_POPUP | WS_CLIPCHILDREN, 0, kBarTop, kBarWidth, kBarHeight, nullptr, nullptr,
                                instance, nullptr);
    if (!state.bar)
        return false;
    // Starts with no width and not visible; LayOutBar sizes it and shows it once there is an icon.
    state.notify = CreateWindowExW(0, kTrayNotifyClass, L"", WS_CHILD, kBarWidth, 0, 0, kBarHeight, state.bar,
                                   nullptr, instance, nullptr);
    if (!state.notify) {
        DestroyWindow(state.bar);
        state.bar = nullptr;
        return false;
    }
    TaskBar_OnRefresh();
    // The refresh lays out only when something changed, so with no program running the first
    // layout has to be made here.
    LayOutBar();
    ShowWindow(state.bar, SW_SHOWNOACTIVATE);
    UpdateWindow(state.bar);
    SetTimer(state.bar, kRefreshTimer, kRefreshMilliseconds, nullptr);
    // Programs that were already running put their icons here again.
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    return true;
}
