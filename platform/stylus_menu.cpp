#include "stylus_menu.h"

#include <cstdlib>

namespace {

// What the filter knows of the stylus inside one menu's loop.
struct MenuStylus {
    // The point the stylus last came to, and the window that lay under it
    // then: what the stylus is aimed at.
    POINT arrival;
    HWND arrivalWindow;
    // The press under way: where, on which window, and whether it is dropped
    // with its lift.
    bool down;
    bool dropped;
    POINT press;
    HWND pressWindow;
};

MenuStylus stylus;
HHOOK filterHook;

bool IsTap(POINT from, POINT to)
{
    return abs(to.x - from.x) + abs(to.y - from.y) < kMenuTapSlop;
}

bool SamePoint(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}

bool IsStylusMessage(UINT message)
{
    return message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
}

// Decides on one stylus message before the menu sees it; true drops it.
bool DropStylusMessage(const MSG& message)
{
    const HWND under = WindowFromPoint(message.pt);
    if (!SamePoint(message.pt, stylus.arrival)) {
        stylus.arrival = message.pt;
        stylus.arrivalWindow = under;
    }
    if (message.message == WM_LBUTTONDOWN) {
        // A sub-menu that opened under the stylus since it came here, without
        // a move of its own: the press was meant for the entry that opened it.
        stylus.down = true;
        stylus.dropped = under != stylus.arrivalWindow;
        stylus.press = message.pt;
        stylus.pressWindow = under;
        return stylus.dropped;
    }
    if (message.message == WM_LBUTTONUP && stylus.down) {
        stylus.down = false;
        // A stylus that slid to where it is lifted chose that entry.
        if (!IsTap(stylus.press, message.pt))
            return false;
        // The lift of a dropped press goes with it; so does the lift of a tap
        // over another menu window than its press: a sub-menu that the press
        // itself opened. The sub-menu stays open and nothing is chosen.
        return stylus.dropped || under != stylus.pressWindow;
    }
    return false;
}

// Sees every message of the menu's loop before the menu does; a non-zero
// result drops the message.
LRESULT CALLBACK MenuFilter(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == MSGF_MENU) {
        const MSG& message = *reinterpret_cast<const MSG*>(lParam);
        if (IsStylusMessage(message.message) && DropStylusMessage(message))
            return TRUE;
    }
    return CallNextHookEx(filterHook, code, wParam, lParam);
}

// Installs the filter for one menu's loop on this thread.
class MenuFilterScope {
public:
    MenuFilterScope()
    {
        stylus = MenuStylus{{-1, -1}, nullptr, false, false, {-1, -1}, nullptr};
        filterHook = SetWindowsHookExW(WH_MSGFILTER, MenuFilter, nullptr, GetCurrentThreadId());
    }
    ~MenuFilterScope()
    {
        if (filterHook)
            UnhookWindowsHookEx(filterHook);
        filterHook = nullptr;
    }
    MenuFilterScope(const MenuFilterScope&) = delete;
    MenuFilterScope& operator=(const MenuFilterScope&) = delete;
};

}  // namespace

BOOL TrackStylusMenu(HMENU menu, UINT flags, int x, int y, HWND owner)
{
    MenuFilterScope filter;
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}
