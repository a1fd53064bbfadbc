/*
 * Holds the rules of the task bar that need no window of their own: decoding notification
 * requests, keeping the icon list, matching a press with its lift, and ordering and placing the
 * program buttons. A request goes through DecodeNotifyRequest to TrayIcons::Apply, and the icons
 * then take cells from the right edge leftwards in the order they were added. IconAt and IconRect
 * must agree on that arrangement, since one finds the icon under the pen and the other says where
 * to draw it. Images are never destroyed here; they are handed back to the caller through the
 * released lists.
 */
#include "task_bar_logic.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>

namespace taskbar {

// Rounds the bit count up to whole 16-bit words. A 16 by 16 mask has 256 bits, (256 + 15) / 16 =
// 16 words, so 32 bytes; at 32 bits per pixel the same size takes 1024. A size that is not
// positive gives 0.
size_t BitmapBytes(int width, int height, int planes, int bitsPerPixel)
{
    if (width <= 0 || height <= 0 || planes <= 0 || bitsPerPixel <= 0)
        return 0;
    // The cast on the first factor makes the whole product 64 bits wide, so it does not overflow
    // an int.
    const uint64_t bits = static_cast<uint64_t>(planes) * width * height * bitsPerPixel;
    return static_cast<size_t>((bits + 15) / 16 * 2);
}

// Fills *request only on success, so a refused request leaves the caller's copy as it was. The
// image pointers lead into data and live no longer than it does.
bool DecodeNotifyRequest(ULONG_PTR operation, const void* data, size_t bytes, NotifyRequest* request)
{
    if (!data || bytes < sizeof(NotifyRecord))
        return false;
    NotifyRecord record;
    // Copied because the incoming bytes need not be aligned for the record.
    std::memcpy(&record, data, sizeof(record));

    NotifyRequest decoded;
    decoded.operation = static_cast<DWORD>(operation);
    decoded.owner = reinterpret_cast<HWND>(static_cast<LONG_PTR>(record.owner));
    decoded.id = record.id;
    decoded.flags = record.flags;
    decoded.callbackMessage = record.callbackMessage;
    decoded.state = record.state;
    decoded.stateMask = record.stateMask;

    // A request may set NIF_ICON and bring no image bytes; it is accepted with hasImage unset, and
    // Apply then clears the icon's image.
    if ((record.flags & NIF_ICON) && bytes > sizeof(NotifyRecord)) {
        // Icon images on this screen are small; anything larger is not an icon.
        if (record.width == 0 || record.height == 0 || record.width > 256 || record.height > 256 ||
            record.planes == 0 || record.planes > 4 || record.bitsPerPixel == 0 || record.bitsPerPixel > 32)
            return false;
        const int width = static_cast<int>(record.width);
        const int height = static_cast<int>(record.height);
        const size_t maskBytes = BitmapBytes(width, height, 1, 1);
        const size_t colourBytes =
            BitmapBytes(width, height, static_cast<int>(record.planes), static_cast<int>(record.bitsPerPixel));
        // The subtraction cannot wrap, as this branch is entered only with more bytes than the
        // record. A 16 by 16 icon with 1 plane and 32 bits needs 32 + 1024 = 1056 bytes after it.
        if (bytes - sizeof(NotifyRecord) < maskBytes + colourBytes)
            return false;
        const BYTE* bits = static_cast<const BYTE*>(data) + sizeof(NotifyRecord);
        decoded.hasImage = true;
        decoded.width = width;
        decoded.height = height;
        decoded.planes = static_cast<int>(record.planes);
        decoded.bitsPerPixel = static_cast<int>(record.bitsPerPixel);
        decoded.maskBits = bits;
        // The colour bits follow the mask directly, so their start depends on the mask size
        // computed above.
        decoded.colourBits = bits + maskBytes;
    }
    *request = decoded;
    return true;
}

TrayIcon* TrayIcons::Find(HWND owner, UINT id)
{
    for (TrayIcon& icon : icons_)
        if (icon.owner == owner && icon.id == id)
            return &icon;
    return nullptr;
}

// The image is handed over before the erase, which would otherwise lose the handle. A press on
// this icon ends too, so that a new icon with the same owner and id cannot complete it.
void TrayIcons::Remove(size_t index, std::vector<HICON>* released)
{
    if (icons_[index].image)
        released->push_back(icons_[index].image);
    if (pressed_ && icons_[index].owner == pressedOwner_ && icons_[index].id == pressedId_)
        PenCancel();
    icons_.erase(icons_.begin() + static_cast<std::ptrdiff_t>(index));
}

// An icon is known by owner and id together. Adding one that exists, or changing one that does
// not, fails and alters nothing. Whatever the outcome, image ends up either in the list or in
// released, so the caller must not use it afterwards.
bool TrayIcons::Apply(const NotifyRequest& request, HICON image, std::vector<HICON>* released)
{
    TrayIcon* icon = Find(request.owner, request.id);
    bool kept = false;
    bool result = false;
    switch (request.operation) {
    case NIM_ADD:
        if (icon || !request.owner)
            break;
        // A new icon starts shown, without image or message, and then falls through so that the
        // add applies its flagged fields just as a change does. The pointer is taken after
        // push_back, which may move the list.
        icons_.push_back(TrayIcon{request.owner, request.id, 0, nullptr, false});
        icon = &icons_.back();
        [[fallthrough]];
    case NIM_MODIFY:
        if (!icon)
            break;
        if (request.flags & NIF_MESSAGE)
            icon->callbackMessage = request.callbackMessage;
        if (request.flags & NIF_ICON) {
            if (icon->image)
                released->push_back(icon->image);
            icon->image = image;
            kept = true;
        }
        if (request.flags & NIF_STATE) {
            // The hidden state changes only if the mask names it; a state bit without its mask bit
            // is ignored.
            const DWORD hidden = request.stateMask & NIS_HIDDEN;
            if (hidden)
                icon->hidden = (request.state & NIS_HIDDEN) != 0;
        }
        // A hidden icon has no cell to lift the pen on, so a press on it ends here.
        if (icon->hidden && pressed_ && icon->owner == pressedOwner_ && icon->id == pressedId_)
            PenCancel();
        result = true;
        break;
    case NIM_DELETE:
        for (size_t i = 0; i < icons_.size(); ++i) {
            if (icons_[i].owner == request.owner && icons_[i].id == request.id) {
                Remove(i, released);
                result = true;
                // Leaves the loop at once, as the erase has shifted the entries behind this one.
                break;
            }
        }
        break;
    case NIM_SETVERSION:
        // Notifications always go in the first version's form: the icon's id
        // in wParam, the pen's message in lParam.
        result = icon != nullptr;
        break;
    default:
        break;
    }
    // Covers each path that did not store the image, such as a second add of the same icon, so
    // that it does not leak.
    if (image && !kept)
        released->push_back(image);
    return result;
}

int TrayIcons::ShownCount() const
{
    return static_cast<int>(std::count_if(icons_.begin(), icons_.end(), [](const TrayIcon& icon) {
        return !icon.hidden;
    }));
}

std::vector<const TrayIcon*> TrayIcons::Shown() const
{
    std::vector<const TrayIcon*> shown;
    for (const TrayIcon& icon : icons_)
        if (!icon.hidden)
            shown.push_back(&icon);
    return shown;
}

int TrayIcons::AreaWidth() const
{
    return 2 * kNotifyPadding + ShownCount() * kIconCell;
}

// Counts from the right edge, where the first shown icon lies. The last pixel of that cell gives
// fromRight 1 and its first pixel gives kIconCell; subtracting 1 before the division puts both in
// cell 0, matching IconRect. The padding on either side gives null.
const TrayIcon* TrayIcons::IconAt(int x, int y) const
{
    if (y < 0 || y >= kBarHeight)
        return nullptr;
    const int fromRight = AreaWidth() - kNotifyPadding - x;
    if (fromRight <= 0)
        return nullptr;
    const std::vector<const TrayIcon*> shown = Shown();
    const size_t cell = static_cast<size_t>((fromRight - 1) / kIconCell);
    return cell < shown.size() ? shown[cell] : nullptr;
}

// Gives the cell in the notification area's own coordinates, over the full bar height. Hidden
// icons count as not found, and rect is then left untouched.
bool TrayIcons::IconRect(HWND owner, UINT id, RECT* rect) const
{
    const std::vector<const TrayIcon*> shown = Shown();
    for (size_t cell = 0; cell < shown.size(); ++cell) {
        if (shown[cell]->owner != owner || shown[cell]->id != id)
            continue;
        const int right = AreaWidth() - kNotifyPadding - static_cast<int>(cell) * kIconCell;
        rect->left = right - kIconCell;
        rect->right = right;
        rect->top = 0;
        rect->bottom = kBarHeight;
        return true;
    }
    return false;
}

// Remembers the icon by owner and id, because a pointer would not survive an add or a removal
// before the lift.
void TrayIcons::PenDown(int x, int y)
{
    const TrayIcon* icon = IconAt(x, y);
    pressed_ = icon != nullptr;
    pressedOwner_ = icon ? icon->owner : nullptr;
    pressedId_ = icon ? icon->id : 0;
}

void TrayIcons::PenMove(int x, int y)
{
    if (!pressed_)
        return;
    const TrayIcon* icon = IconAt(x, y);
    if (!icon || icon->owner != pressedOwner_ || icon->id != pressedId_)
        PenCancel();
}

const TrayIcon* TrayIcons::PenUp(int x, int y)
{
    if (!pressed_)
        return nullptr;
    // Copied before PenCancel ends the press. The result points into the list, so it holds only
    // until the icons next change.
    const HWND owner = pressedOwner_;
    const UINT id = pressedId_;
    PenCancel();
    const TrayIcon* icon = IconAt(x, y);
    return icon && icon->owner == owner && icon->id == id ? icon : nullptr;
}

// Keeps windows that still run in their old order and appends new ones, so buttons do not jump
// when the system lists windows in another order. With A, B, C known and D, C, A running, the list
// becomes A, C, D. Returns whether anything changed.
bool TaskList::Update(const std::vector<HWND>& running)
{
    std::vector<HWND> next;
    for (HWND window : windows_)
        if (std::find(running.begin(), running.end(), window) != running.end())
            next.push_back(window);
    for (HWND window : running)
        if (std::find(next.begin(), next.end(), window) == next.end())
            next.push_back(window);
    if (next == windows_)
        return false;
    windows_ = next;
    return true;
}

std::vector<TaskButton> LayOutButtons(const std::vector<HWND>& windows, int right)
{
    std::vector<TaskButton> buttons;
    const int room = right - kButtonLeft;
    if (windows.empty() || room < kMinButtonWidth)
        return buttons;
    const int count = static_cast<int>(windows.size());
    // A row of n buttons has n - 1 gaps, so one gap is added to the room before dividing. If the
    // minimum were 40 and the gap 2, a room of 124 would give 126 / 42 = 3 buttons, each 126 / 3 -
    // 2 = 40 wide. The room test above ensures at least one fits, so the next division is never by
    // zero. Windows beyond that number get no button.
    const int fits = std::min(count, (room + kButtonGap) / (kMinButtonWidth + kButtonGap));
    const int width = std::min(kMaxButtonWidth, (room + kButtonGap) / fits - kButtonGap);
    for (int i = 0; i < fits; ++i) {
        const int left = kButtonLeft + i * (width + kButtonGap);
        buttons.push_back(TaskButton{windows[static_cast<size_t>(i)],
                                     RECT{left, kButtonTop, left + width, kButtonTop + kButtonHeight}});
    }
    return buttons;
}

bool IsTaskWindow(bool visible, bool owned, DWORD exStyle, const std::wstring& title)
{
    return visible && !owned && !(exStyle & WS_EX_TOOLWINDOW) && !title.empty();
}

}  // namespace taskbar
