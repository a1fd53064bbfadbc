/*
 * Runs a utility as one modal dialog and carries window messages to the dialog object's methods.
 * Run hands over to InitInstance; a dialog's DoModal passes the object's address through lParam,
 * and DialogProc stores it in the window's DWLP_USER slot at WM_INITDIALOG. From then on a message
 * is offered to the caption's OK box if there is one, then to OnWindowMessage, then to Route,
 * which searches the message map before falling back to OnOK and OnCancel. UtilityApp registers
 * itself in currentApp, from which dialogs take the module instance.
 */
#include "utility_frame.h"

#include "device.h"
#include "dialog_template.h"

#include <cwchar>

namespace {

UtilityApp* currentApp = nullptr;

}  // namespace

UtilityApp::UtilityApp()
{
    currentApp = this;
}

UtilityApp::~UtilityApp()
{
    // An object constructed later may have taken the slot, and its registration must stay.
    if (currentApp == this)
        currentApp = nullptr;
}

UtilityApp* UtilityApp::Current()
{
    return currentApp;
}

int UtilityApp::Run(HINSTANCE instance, const wchar_t* commandLine)
{
    instance_ = instance;
    commandLine_ = commandLine;
    DeviceInitProcess();
    try {
        // InitInstance's return value is not used: the exit code is 0 in any case, also after an
        // exception.
        InitInstance();
    } catch (...) {
        // Nothing to report: the program ends as after its dialog.
    }
    return 0;
}

const wchar_t* UtilityAppName()
{
    static wchar_t name[MAX_PATH];
    // The name is worked out once and kept; an empty result is worked out again on the next call.
    if (name[0])
        return name;
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, ARRAYSIZE(path));
    // A length equal to the buffer size means the path was cut, and a cut path would give a wrong
    // name.
    if (length == 0 || length >= ARRAYSIZE(path))
        path[0] = 0;
    const wchar_t* start = wcsrchr(path, L'\\');
    start = start ? start + 1 : path;
    wcsncpy(name, start, ARRAYSIZE(name) - 1);
    name[ARRAYSIZE(name) - 1] = 0;
    // Cut at the last dot only: "C:\bin\assign.exe" gives "assign", "a.b.exe" gives "a.b".
    if (wchar_t* dot = wcsrchr(name, L'.'))
        *dot = 0;
    return name;
}

void CopyCommandLine(const wchar_t* commandLine, wchar_t* buffer, size_t count)
{
    // No room even for the terminator, and count - 1 below would wrap round.
    if (count == 0)
        return;
    if (!commandLine)
        commandLine = L"";
    wcsncpy(buffer, commandLine, count - 1);
    buffer[count - 1] = 0;
}

// Dialog

Dialog::Dialog(UINT templateId, HWND parent) : templateId_(templateId), parent_(parent) {}

Dialog::~Dialog() = default;

INT_PTR Dialog::DoModal()
{
    HINSTANCE instance = UtilityApp::Current() ? UtilityApp::Current()->instance() : nullptr;
    if (!instance)
        instance = GetModuleHandleW(nullptr);
    return DeviceDialogBox(instance, templateId_, parent_, DialogProc, reinterpret_cast<LPARAM>(this));
}

void Dialog::EndDialog(INT_PTR result)
{
    if (hwnd_)
        ::EndDialog(hwnd_, result);
}

int Dialog::ShowMessage(const wchar_t* text, const wchar_t* caption, UINT type)
{
    return DeviceMessageBox(hwnd_, text, caption ? caption : UtilityAppName(), type);
}

INT_PTR Dialog::RunChild(Dialog& child)
{
    child.parent_ = hwnd_;
    return child.DoModal();
}

BOOL Dialog::PickFile(OPENFILENAMEW* request)
{
    request->hwndOwner = hwnd_;
    return DeviceGetOpenFileName(request);
}

BOOL Dialog::OnInitDialog()
{
    return TRUE;
}

void Dialog::OnOK()
{
    EndDialog(IDOK);
}

void Dialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

INT_PTR CALLBACK Dialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Dialog* self;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<Dialog*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        // Set before OnInitDialog runs, since Item, ShowMessage and PickFile work through hwnd_.
        self->hwnd_ = window;
    } else {
        self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
    }
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when no object is stored yet.
    if (!self)
        return FALSE;

    INT_PTR result = FALSE;
    try {
        LRESULT handled = 0;
        if (message == WM_INITDIALOG) {
            self->hasCaptionOk_ = CaptionOkBox::Wanted(window);
            result = self->OnInitDialog();
        } else if (self->hasCaptionOk_ && self->captionOk_.Handle(window, message, wParam, lParam, &handled)) {
            // For most messages a dialog procedure returns only whether it handled them; the
            // message's own value goes through DWLP_MSGRESULT.
            SetWindowLongPtrW(window, DWLP_MSGRESULT, handled);
            result = TRUE;
        } else if (self->OnWindowMessage(message, wParam, lParam, &handled)) {
            SetWindowLongPtrW(window, DWLP_MSGRESULT, handled);
            result = TRUE;
        } else if (!self->Route(message, wParam, lParam, result)) {
            result = FALSE;
        }
    } catch (...) {
        result = FALSE;
    }
    // The window's last message: the object is detached after the handlers have run, so they can
    // still use hwnd_, and later calls find it null.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, DWLP_USER, 0);
        self->hwnd_ = nullptr;
    }
    return result;
}

bool Dialog::Route(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result)
{
    const MessageMapEntry* entry = MessageMap();
    // Entries are tried in order and the first match wins; the terminator's message 0 ends the
    // search.
    for (; entry && entry->message; ++entry) {
        if (entry->message != message)
            continue;
        switch (message) {
        case WM_COMMAND:
            if (entry->id == LOWORD(wParam) && entry->code == HIWORD(wParam) && entry->command) {
                (this->*entry->command)();
                return true;
            }
            break;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header && entry->id == header->idFrom && entry->code == header->code && entry->notify) {
                LRESULT notifyResult = 0;
                (this->*entry->notify)(header, &notifyResult);
                // Written after the handler, because messages sent from inside it may overwrite
                // the slot.
                SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, notifyResult);
                result = TRUE;
                return true;
            }
            break;
        }
        case WM_TIMER:
            if (entry->timer) {
                (this->*entry->timer)(static_cast<UINT_PTR>(wParam));
                return true;
            }
            break;
        default:
            if (entry->command) {
                (this->*entry->command)();
                // The default handling still follows.
                return false;
            }
            break;
        }
    }
    // Reached only when no map entry took the command, so a map entry for IDOK or IDCANCEL
    // replaces OnOK or OnCancel.
    if (message == WM_COMMAND) {
        if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) {
            OnOK();
            return true;
        }
        if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == BN_CLICKED) {
            OnCancel();
            return true;
        }
    }
    return false;
}

// UtilityDialog

UtilityDialog::UtilityDialog(bool setsIcon) : Dialog(kTemplateId, nullptr), setsIcon_(setsIcon)
{
    HINSTANCE instance = UtilityApp::Current() ? UtilityApp::Current()->instance() : nullptr;
    if (!instance)
        instance = GetModuleHandleW(nullptr);
    icon_ = LoadIconW(instance, MAKEINTRESOURCEW(kIconId));
}

UtilityDialog::~UtilityDialog()
{
    // Icons from LoadIconW are shared resources: nothing to destroy.
}

BOOL UtilityDialog::OnInitDialog()
{
    Dialog::OnInitDialog();
    if (setsIcon_) {
        SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
        SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    }
    // Without SWP flags the call moves, sizes, raises and activates in one go, and OnInit then
    // finds the final size.
    SetWindowPos(hwnd(), HWND_TOP, kLeft, kTop, kWidth, kHeight, 0);
    OnInit();
    return TRUE;
}
