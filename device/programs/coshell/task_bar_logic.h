// The device's task bar without its windows: what a program's Shell_NotifyIconW
// hands the notification area, the icons it holds and where each one sits,
// which pen input is a tap on an icon, and where the running programs' buttons
// go. The window code (task_bar.cpp) only draws what this gives and sends what
// it decides.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace taskbar {

// The bar: the bottom 26 pixels of the 240 x 320 screen, below the work area.
constexpr int kBarTop = 294;
constexpr int kBarWidth = 240;
constexpr int kBarHeight = 26;

// Notification icons: 16 x 16 images in cells of 20 pixels, the first icon
// added at the right end, each later one to the left of those before it.
constexpr int kIconSize = 16;
constexpr int kIconCell = 20;
constexpr int kNotifyPadding = 2;   // inside the notification area, at each end
constexpr int kNotifyGap = 2;       // between the last task button and the area

// Task buttons: from the left end, as wide as the room allows up to
// kMaxButtonWidth; narrower than kMinButtonWidth, the last ones are left out.
constexpr int kButtonLeft = 2;
constexpr int kButtonTop = 3;
constexpr int kButtonHeight = 21;
constexpr int kButtonGap = 1;
constexpr int kMaxButtonWidth = 76;
constexpr int kMinButtonWidth = 30;

// Shell_NotifyIconW on this system sends the tray window WM_COPYDATA with
// dwData the NIM_ operation and lpData one fixed record, then (for NIF_ICON)
// the icon's mask bits and its colour bits as GetBitmapBits gives them.
struct NotifyRecord {
    int32_t owner;  // the owner window's handle, 32-bit on every platform
    uint32_t id;
    uint32_t flags;
    uint32_t callbackMessage;
    wchar_t tip[128];
    uint32_t state;
    uint32_t stateMask;
    wchar_t info[256];
    uint32_t timeoutOrVersion;
    wchar_t infoTitle[64];
    uint32_t infoFlags;
    GUID guid;
    // The icon image that follows the record.
    uint32_t width;
    uint32_t height;
    uint32_t planes;
    uint32_t bitsPerPixel;
};
static_assert(sizeof(NotifyRecord) == 960, "the record as the system's shell32 sends it");

// One request of a program, unpacked.
struct NotifyRequest {
    DWORD operation = 0;  // NIM_ADD, NIM_MODIFY, NIM_DELETE, NIM_SETVERSION ...
    HWND owner = nullptr;
    UINT id = 0;
    UINT flags = 0;
    UINT callbackMessage = 0;
    DWORD state = 0;
    DWORD stateMask = 0;
    // The image, when flags has NIF_ICON and the bits came along (they point
    // into the request's data).
    bool hasImage = false;
    int width = 0;
    int height = 0;
    int planes = 0;
    int bitsPerPixel = 0;
    const BYTE* maskBits = nullptr;
    const BYTE* colourBits = nullptr;
};

// Bytes of one bitmap's bits as GetBitmapBits gives them (rows padded to
// 16 bits).
size_t BitmapBytes(int width, int height, int planes, int bitsPerPixel);

// Unpacks what arrived with WM_COPYDATA. False for data too short for its
// record or for the image it announces; such a request changes nothing.
bool DecodeNotifyRequest(ULONG_PTR operation, const void* data, size_t bytes, NotifyRequest* request);

struct TrayIcon {
    HWND owner;
    UINT id;
    UINT callbackMessage;
    HICON image;
    bool hidden;  // NIS_HIDDEN: kept, not shown
};

// The notification area's icons, in the order they were added.
class TrayIcons {
public:
    // Applies a request. image is the icon made from the request's bits (or
    // null); the area keeps it, or hands it back in *released when it is not
    // used, together with any image it no longer shows (replaced or deleted),
    // for the caller to destroy. Returns what Shell_NotifyIconW then returns.
    bool Apply(const NotifyRequest& request, HICON image, std::vector<HICON>* released);

    // Drops the icons whose owner the check says is gone (a program that ended
    // without deleting them); their images go to *released.
    template <typename IsGone>
    bool DropIcons(IsGone isGone, std::vector<HICON>* released)
    {
        bool dropped = false;
        for (size_t i = icons_.size(); i-- > 0;) {
            if (isGone(icons_[i].owner)) {
                Remove(i, released);
                dropped = true;
            }
        }
        return dropped;
    }

    const std::vector<TrayIcon>& All() const { return icons_; }
    int ShownCount() const;
    // The shown icons, right to left, as they are laid out.
    std::vector<const TrayIcon*> Shown() const;

    // The notification area's width (both paddings included), and the icon
    // whose cell holds x (in the area's coordinates), or null.
    int AreaWidth() const;
    const TrayIcon* IconAt(int x, int y) const;
    // Where the icon of owner and id sits in the area (false when not shown).
    bool IconRect(HWND owner, UINT id, RECT* rect) const;

    // Pen input: a tap is the pen put down on an icon and lifted on the same
    // icon. PenDown remembers the icon under the pen; PenUp returns it when
    // the tap is complete (and null otherwise: lifted elsewhere, icon gone, no
    // press), after which nothing is pressed. Moving reports nothing.
    void PenDown(int x, int y);
    void PenMove(int x, int y);  // leaving the pressed icon ends the press
    const TrayIcon* PenUp(int x, int y);
    void PenCancel() { pressedOwner_ = nullptr; pressed_ = false; }

private:
    TrayIcon* Find(HWND owner, UINT id);
    void Remove(size_t index, std::vector<HICON>* released);

    std::vector<TrayIcon> icons_;
    bool pressed_ = false;
    HWND pressedOwner_ = nullptr;
    UINT pressedId_ = 0;
};

// A running program's button.
struct TaskButton {
    HWND window;
    RECT rect;  // in the bar's coordinates
};

// The running programs in the order they first appeared: Update takes the
// windows that are running now (in any order) and keeps those that were there
// before in their places, adding new ones at the end.
class TaskList {
public:
    // Returns whether anything changed.
    bool Update(const std::vector<HWND>& running);
    const std::vector<HWND>& Windows() const { return windows_; }

private:
    std::vector<HWND> windows_;
};

// The buttons of these windows between the bar's left end and right (the left
// edge of the notification area, less the gap): the same width each, at most
// kMaxButtonWidth, and only as many as fit at kMinButtonWidth.
std::vector<TaskButton> LayOutButtons(const std::vector<HWND>& windows, int right);

// Whether a top-level window is a running program that gets a button: visible,
// owned by no other window, not a tool window, and with a title.
bool IsTaskWindow(bool visible, bool owned, DWORD exStyle, const std::wstring& title);

}  // namespace taskbar
