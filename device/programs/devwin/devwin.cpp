// devwin.exe: looks at the device's windows from inside the device, for the
// host's scripts (./velk and the end-to-end tests). The windows inside the
// device's screen are not all windows of the X display, so the host asks here.
//
//   devwin list                  every top-level window: handle, process, visible, rect, class, title
//   devwin count TITLE           how many top-level windows have exactly this title
//   devwin wait TITLE SECONDS    waits until a visible window has this title and its program
//                                takes messages (exit 0), else exit 1
//   devwin gone TITLE SECONDS    waits until no window has this title (exit 0), else exit 1
//   devwin rect TITLE            "left top right bottom" of the first window with this title
//   devwin children TITLE        the child windows of the first window with this title:
//                                rect (screen), class and text, one a line
//   devwin front TITLE           brings the first window with this title to the front
//   devwin close TITLE           asks every window with this title to close (WM_CLOSE)
//   devwin workarea              "left top right bottom" of the screen's work area
//   devwin codepage              the ANSI code page the device's programs run in
//   devwin shell                 exit 0 when the device shell (coshell.exe) runs, else 1
//   devwin icons PATH            how many icons the program or library at PATH holds
//   devwin items TITLE           the rows of every list view and the tabs of every tab
//                                control of the first window with this title: rect
//                                (screen), class, index, "selected" or "-", and text (a
//                                list view row: its first two columns), one a line
//   devwin hardicon N            presses hard icon N (0..7) of the device shell
//   devwin menubutton            presses the device shell's menu button
//   devwin command TITLE ID      sends menu command ID to the first window with this title
//                                and returns once the window has carried it out
//   devwin taskbutton TITLE      "left top right bottom" of the device task bar's button for
//                                the first window with this title (exit 1 when it has none)
//   devwin trayicon TITLE ID     the same for the task-bar icon ID of the first window with
//                                this title
//   devwin run PROGRAM PARAMS    starts PROGRAM with PARAMS as the rest of its command line,
//                                exactly as given (as the device's launcher hands a program
//                                its parameters: nothing quoted), waits for it to end and
//                                exits with its exit code (1 when it cannot be started)
//
// Titles are compared exactly. Exit status 2 means a usage error.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "coshell_window.h"
#include "host_path.h"
#include "scoped_win.h"

namespace {

struct WindowInfo {
    HWND handle;
    DWORD process;
    bool visible;
    RECT rect;
    std::wstring className;
    std::wstring title;
};

void Write(const std::wstring& text)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                          0, nullptr, nullptr);
    if (bytes <= 0)
        return;
    std::string utf8(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], bytes, nullptr,
                        nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), bytes, &written, nullptr);
}

void WriteError(const std::wstring& text)
{
    const std::string ascii(text.begin(), text.end());
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), ascii.data(), static_cast<DWORD>(ascii.size()), &written,
              nullptr);
}

BOOL CALLBACK Collect(HWND window, LPARAM context)
{
    auto* windows = reinterpret_cast<std::vector<WindowInfo>*>(context);
    WindowInfo info;
    info.handle = window;
    GetWindowThreadProcessId(window, &info.process);
    info.visible = IsWindowVisible(window) != FALSE;
    GetWindowRect(window, &info.rect);
    wchar_t text[512];
    text[0] = 0;
    GetClassNameW(window, text, ARRAYSIZE(text));
    info.className = text;
    text[0] = 0;
    GetWindowTextW(window, text, ARRAYSIZE(text));
    info.title = text;
    windows->push_back(info);
    return TRUE;
}

std::vector<WindowInfo> TopLevelWindows()
{
    std::vector<WindowInfo> windows;
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::vector<WindowInfo> WindowsTitled(const std::wstring& title, bool visibleOnly)
{
    std::vector<WindowInfo> found;
    for (const WindowInfo& info : TopLevelWindows()) {
        if (info.title == title && (info.visible || !visibleOnly))
            found.push_back(info);
    }
    return found;
}

std::wstring RectText(const RECT& rect)
{
    wchar_t text[80];
    swprintf(text, ARRAYSIZE(text), L"%ld %ld %ld %ld", rect.left, rect.top, rect.right, rect.bottom);
    return text;
}

// Seconds from the command line: a whole number from 0 to 3600.
bool ParseSeconds(const wchar_t* text, DWORD* seconds)
{
    if (!text[0])
        return false;
    DWORD value = 0;
    for (const wchar_t* p = text; *p; ++p) {
        if (!iswdigit(*p) || value > 3600)
            return false;
        value = value * 10 + (*p - L'0');
    }
    if (value > 3600)
        return false;
    *seconds = value;
    return true;
}

// Polls until present() is true or the time is up.
template <typename Condition>
bool WaitUntil(DWORD seconds, Condition present)
{
    const ULONGLONG deadline = GetTickCount64() + seconds * 1000ull;
    for (;;) {
        if (present())
            return true;
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(100);
    }
}

BOOL CALLBACK CollectChild(HWND window, LPARAM context)
{
    auto* windows = reinterpret_cast<std::vector<WindowInfo>*>(context);
    WindowInfo info;
    info.handle = window;
    GetWindowThreadProcessId(window, &info.process);
    info.visible = IsWindowVisible(window) != FALSE;
    GetWindowRect(window, &info.rect);
    wchar_t text[2048];
    text[0] = 0;
    GetClassNameW(window, text, ARRAYSIZE(text));
    info.className = text;
    // The text of another process's control comes only through its own
    // WM_GETTEXT (an edit control keeps it there, not in the window's caption).
    text[0] = 0;
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, ARRAYSIZE(text), reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, 5000, &copied))
        text[0] = 0;
    info.title = text;
    windows->push_back(info);
    return TRUE;
}

// A control's text on one line: line ends become "\n".
std::wstring OneLine(const std::wstring& text)
{
    std::wstring line;
    for (wchar_t c : text) {
        if (c == L'\r')
            continue;
        if (c == L'\n')
            line += L"\\n";
        else if (c == L'\t')
            line += L' ';
        else
            line += c;
    }
    return line;
}

// A block of memory inside another process, for the messages whose
// parameters point at a structure: the control fills it in its own process.
class RemoteBlock {
public:
    RemoteBlock(DWORD process, SIZE_T size) : size_(size)
    {
        process_.reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process));
        if (process_)
            base_ = static_cast<BYTE*>(VirtualAllocEx(process_.get(), nullptr, size, MEM_COMMIT, PAGE_READWRITE));
    }
    ~RemoteBlock()
    {
        if (base_)
            VirtualFreeEx(process_.get(), base_, 0, MEM_RELEASE);
    }
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;

    bool ok() const { return base_ != nullptr; }
    BYTE* at(SIZE_T offset) const { return base_ + offset; }
    bool Write(SIZE_T offset, const void* data, SIZE_T bytes) const
    {
        return offset + bytes <= size_ && WriteProcessMemory(process_.get(), base_ + offset, data, bytes, nullptr);
    }
    bool Read(SIZE_T offset, void* data, SIZE_T bytes) const
    {
        return offset + bytes <= size_ && ReadProcessMemory(process_.get(), base_ + offset, data, bytes, nullptr);
    }

private:
    ScopedHandle process_;
    BYTE* base_ = nullptr;
    SIZE_T size_;
};

constexpr int kItemTextChars = 260;

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result))
        return 0;
    return static_cast<LRESULT>(result);
}

// The rectangle (screen) of a row or tab that the control reports in its
// client coordinates into the block at offset 0.
std::wstring RemoteRectText(HWND control, const RemoteBlock& block)
{
    RECT rect = {};
    block.Read(0, &rect, sizeof(rect));
    MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return RectText(rect);
}

std::wstring ListViewText(HWND control, const RemoteBlock& block, int row, int column)
{
    LVITEMW item = {};
    item.iSubItem = column;
    item.cchTextMax = kItemTextChars;
    item.pszText = reinterpret_cast<wchar_t*>(block.at(sizeof(LVITEMW)));
    wchar_t text[kItemTextChars] = {};
    if (!block.Write(0, &item, sizeof(item)) || !block.Write(sizeof(LVITEMW), text, sizeof(wchar_t)))
        return L"";
    Send(control, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(block.at(0)));
    block.Read(sizeof(LVITEMW), text, sizeof(text));
    text[kItemTextChars - 1] = 0;
    return text;
}

void WriteListViewRows(HWND control, DWORD process)
{
    RemoteBlock block(process, sizeof(LVITEMW) + kItemTextChars * sizeof(wchar_t));
    if (!block.ok())
        return;
    const int rows = static_cast<int>(Send(control, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
        RECT bounds = {};
        bounds.left = LVIR_BOUNDS;
        block.Write(0, &bounds, sizeof(bounds));
        Send(control, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(block.at(0)));
        const std::wstring rect = RemoteRectText(control, block);
        const bool selected = Send(control, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED;
        Write(rect + L"\tSysListView32\t" + std::to_wstring(row) + L"\t" + (selected ? L"selected" : L"-") + L"\t" +
              OneLine(ListViewText(control, block, row, 0)) + L"\t" +
              OneLine(ListViewText(control, block, row, 1)) + L"\n");
    }
}

void WriteTabs(HWND control, DWORD process)
{
    RemoteBlock block(process, sizeof(TCITEMW) + kItemTextChars * sizeof(wchar_t));
    if (!block.ok())
        return;
    const int tabs = static_cast<int>(Send(control, TCM_GETITEMCOUNT, 0, 0));
    const int current = static_cast<int>(Send(control, TCM_GETCURSEL, 0, 0));
    for (int tab = 0; tab < tabs; ++tab) {
        Send(control, TCM_GETITEMRECT, tab, reinterpret_cast<LPARAM>(block.at(0)));
        const std::wstring rect = RemoteRectText(control, block);
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        item.cchTextMax = kItemTextChars;
        item.pszText = reinterpret_cast<wchar_t*>(block.at(sizeof(TCITEMW)));
        wchar_t text[kItemTextChars] = {};
        block.Write(0, &item, sizeof(item));
        block.Write(sizeof(TCITEMW), text, sizeof(wchar_t));
        Send(control, TCM_GETITEMW, tab, reinterpret_cast<LPARAM>(block.at(0)));
        block.Read(sizeof(TCITEMW), text, sizeof(text));
        text[kItemTextChars - 1] = 0;
        Write(rect + L"\tSysTabControl32\t" + std::to_wstring(tab) + L"\t" + (tab == current ? L"selected" : L"-") +
              L"\t" + OneLine(text) + L"\n");
    }
}

int Items(HWND window)
{
    std::vector<WindowInfo> children;
    EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
    for (const WindowInfo& child : children) {
        if (child.className == L"SysListView32")
            WriteListViewRows(child.handle, child.process);
        else if (child.className == L"SysTabControl32")
            WriteTabs(child.handle, child.process);
    }
    return 0;
}

int List()
{
    for (const WindowInfo& info : TopLevelWindows()) {
        wchar_t head[96];
        swprintf(head, ARRAYSIZE(head), L"%08lx\t%lu\t%d\t", static_cast<unsigned long>(
                     reinterpret_cast<ULONG_PTR>(info.handle)), info.process, info.visible ? 1 : 0);
        Write(head + RectText(info.rect) + L"\t" + info.className + L"\t" + info.title + L"\n");
    }
    return 0;
}

// Asks the device's task bar (the tray window the programs' Shell_NotifyIconW
// reaches) where a part of it lies and writes its rect; exit 1 when the bar
// has no such part or does not answer.
int WriteBarSpan(UINT question, WPARAM wParam, LPARAM lParam)
{
    HWND bar = FindWindowExW(nullptr, nullptr, kTaskBarClass, nullptr);
    DWORD_PTR span = 0;
    if (!bar || !SendMessageTimeoutW(bar, question, wParam, lParam, SMTO_NORMAL, 10000, &span) || span == 0)
        return 1;
    RECT barRect;
    GetWindowRect(bar, &barRect);
    const RECT rect = {static_cast<LONG>(LOWORD(span)), barRect.top, static_cast<LONG>(HIWORD(span)),
                       barRect.bottom};
    Write(RectText(rect) + L"\n");
    return 0;
}

int Usage()
{
    WriteError(L"usage: devwin list | count TITLE | wait TITLE SECONDS | gone TITLE SECONDS |"
               L" rect TITLE | children TITLE | items TITLE | front TITLE | close TITLE | workarea | codepage | shell |"
               L" icons PATH |"
               L" hardicon N | menubutton |"
               L" command TITLE ID | taskbutton TITLE | trayicon TITLE ID | run PROGRAM PARAMS\n");
    return 2;
}

// A program started from the host through Wine gets its arguments quoted one by
// one; on the device a program receives its parameters as one text. This starts
// the program with that text as it is and hands on its exit code.
int RunProgram(const wchar_t* program, const wchar_t* parameters)
{
    std::wstring commandLine = L"\"" + std::wstring(program) + L"\"";
    if (parameters[0])
        commandLine += L" " + std::wstring(parameters);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(program, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &started)) {
        WriteError(L"devwin: cannot start " + std::wstring(program) + L" (error " +
                   std::to_wstring(GetLastError()) + L")\n");
        return 1;
    }
    ScopedHandle process(started.hProcess);
    ScopedHandle thread(started.hThread);
    WaitForSingleObject(process.get(), INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.get(), &exitCode);
    return static_cast<int>(exitCode);
}

int Run(int argc, wchar_t** argv)
{
    if (argc < 2)
        return Usage();
    const std::wstring command = argv[1];
    if (command == L"list" && argc == 2)
        return List();
    if (command == L"workarea" && argc == 2) {
        RECT area;
        if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
            return 1;
        Write(RectText(area) + L"\n");
        return 0;
    }
    if (command == L"codepage" && argc == 2) {
        Write(std::to_wstring(GetACP()) + L"\n");
        return 0;
    }
    if (command == L"shell" && argc == 2)
        return FindWindowExW(HWND_MESSAGE, nullptr, kCoshellWindowClass, nullptr) ? 0 : 1;
    if (command == L"hardicon" && argc == 3) {
        const wchar_t* n = argv[2];
        if (n[0] < L'0' || n[0] > L'7' || n[1] != 0)
            return Usage();
        HWND shell = FindWindowExW(HWND_MESSAGE, nullptr, kCoshellWindowClass, nullptr);
        if (!shell) {
            WriteError(L"devwin: the device shell (coshell.exe) is not running\n");
            return 1;
        }
        return PostMessageW(shell, WM_COSHELL_HARDICON, n[0] - L'0', 0) ? 0 : 1;
    }
    if (command == L"menubutton" && argc == 2) {
        HWND shell = FindWindowExW(HWND_MESSAGE, nullptr, kCoshellWindowClass, nullptr);
        if (!shell) {
            WriteError(L"devwin: the device shell (coshell.exe) is not running\n");
            return 1;
        }
        return PostMessageW(shell, WM_COSHELL_MENUBUTTON, 0, 0) ? 0 : 1;
    }
    if (argc < 3)
        return Usage();
    if (command == L"run" && argc == 4)
        return RunProgram(argv[2], argv[3]);
    if (command == L"icons" && argc == 3) {
        // Device paths have no drive; the shell's calls want one.
        const std::wstring path = HostPathOfDevice(argv[2]);
        const UINT icons = ExtractIconExW(path.c_str(), -1, nullptr, nullptr, 0);
        Write(std::to_wstring(icons) + L"\n");
        return 0;
    }
    const std::wstring title = argv[2];

    if (command == L"command" && argc == 4) {
        const std::vector<WindowInfo> windows = WindowsTitled(title, false);
        wchar_t* end = nullptr;
        const unsigned long id = wcstoul(argv[3], &end, 10);
        if (windows.empty() || !end || *end || id == 0 || id > 0xFFFF)
            return windows.empty() ? 1 : Usage();
        DWORD_PTR result = 0;
        return SendMessageTimeoutW(windows.front().handle, WM_COMMAND, id, 0, SMTO_NORMAL, 10000, &result) ? 0 : 1;
    }
    if (command == L"trayicon" && argc == 4) {
        const std::vector<WindowInfo> windows = WindowsTitled(title, false);
        wchar_t* end = nullptr;
        const unsigned long id = wcstoul(argv[3], &end, 10);
        if (!end || *end || argv[3][0] == 0)
            return Usage();
        if (windows.empty())
            return 1;
        return WriteBarSpan(WM_TASKBAR_ICON_SPAN, reinterpret_cast<WPARAM>(windows.front().handle), id);
    }
    if ((command == L"wait" || command == L"gone") && argc == 4) {
        DWORD seconds = 0;
        if (!ParseSeconds(argv[3], &seconds))
            return Usage();
        const bool wantPresent = command == L"wait";
        const DWORD started = GetTickCount();
        const bool reached = WaitUntil(seconds, [&] {
            return WindowsTitled(title, wantPresent).empty() != wantPresent;
        });
        if (!reached || !wantPresent)
            return reached ? 0 : 1;
        // A window shows once its program has drawn it and takes messages: a
        // program still starting up answers only after its first paint.
        const std::vector<WindowInfo> shown = WindowsTitled(title, true);
        const DWORD spent = GetTickCount() - started;
        const DWORD left = seconds * 1000 > spent ? seconds * 1000 - spent : 1;
        DWORD_PTR answer = 0;
        return !shown.empty() &&
                       SendMessageTimeoutW(shown.front().handle, WM_NULL, 0, 0, SMTO_NORMAL, left, &answer)
                   ? 0
                   : 1;
    }
    if (argc != 3)
        return Usage();
    if (command == L"count") {
        Write(std::to_wstring(WindowsTitled(title, false).size()) + L"\n");
        return 0;
    }
    const std::vector<WindowInfo> found = WindowsTitled(title, false);
    if (command == L"rect") {
        if (found.empty())
            return 1;
        Write(RectText(found.front().rect) + L"\n");
        return 0;
    }
    if (command == L"children") {
        if (found.empty())
            return 1;
        std::vector<WindowInfo> children;
        EnumChildWindows(found.front().handle, CollectChild, reinterpret_cast<LPARAM>(&children));
        for (const WindowInfo& child : children)
            Write(RectText(child.rect) + L"\t" + child.className + L"\t" + OneLine(child.title) + L"\n");
        return 0;
    }
    if (command == L"items") {
        if (found.empty())
            return 1;
        return Items(found.front().handle);
    }
    if (command == L"taskbutton") {
        if (found.empty())
            return 1;
        return WriteBarSpan(WM_TASKBAR_BUTTON_SPAN, reinterpret_cast<WPARAM>(found.front().handle), 0);
    }
    if (command == L"front") {
        if (found.empty())
            return 1;
        return SetForegroundWindow(found.front().handle) ? 0 : 1;
    }
    if (command == L"close") {
        for (const WindowInfo& info : found)
            PostMessageW(info.handle, WM_CLOSE, 0, 0);
        return 0;
    }
    return Usage();
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    return Run(argc, argv);
}
