// The device shell library. Targets are device paths; the device's root is the
// host's drive C:, so every kernel call gets the "C:" form of a path and the
// caller's current drive never matters.
#include "coshell.h"

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "codepage.h"
#include "cosh_logic.h"
#include "host_path.h"
#include "scoped_win.h"

namespace {

using coshell::ResolveTarget;

// How long a running program may take over a handed command line.
constexpr UINT kHandOverTimeoutMs = 30000;

// A command line longer than the system takes for a process cannot be passed on.
constexpr size_t kMaxParameterChars = 32000;

constexpr DWORD kBlockMagic = 0x48534F43;  // "COSH"

// The shared block behind a cookie: the text follows the header. The
// receiving program marks in it whether it took the text or refused it for
// want of room, so that the caller learns whether the hand-over happened.
struct CommandLineBlock {
    DWORD magic;
    DWORD length;  // characters, without the terminator
    LONG taken;    // a CoshGetCommandLine copied the whole text
    LONG refused;  // a CoshGetCommandLine had too small a buffer
};

// A registry string (REG_SZ, or REG_EXPAND_SZ with its variables expanded);
// empty when the value is missing or of another type.
std::wstring ReadString(HKEY key, const wchar_t* name)
{
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || bytes == 0 || bytes > 64 * 1024) {
        return std::wstring();
    }
    std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &bytes) != ERROR_SUCCESS) {
        return std::wstring();
    }
    data.back() = L'\0';
    std::wstring text(data.data());
    if (type == REG_EXPAND_SZ) {
        DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
        if (needed > 0 && needed < 64 * 1024) {
            std::vector<wchar_t> expanded(needed + 1, L'\0');
            if (ExpandEnvironmentStringsW(text.c_str(), expanded.data(), needed + 1) > 0) {
                text = expanded.data();
            }
        }
    }
    return text;
}

std::wstring ReadDefaultValue(HKEY root, const std::wstring& path)
{
    const ScopedRegKey key = OpenRegKey(root, path.c_str(), KEY_READ);
    return key ? ReadString(key.get(), nullptr) : std::wstring();
}

// Read at every call, so that a binding written a moment ago counts.
std::wstring ReadClassesValue(const std::wstring& path)
{
    return ReadDefaultValue(HKEY_CLASSES_ROOT, path);
}

// A path in the one spelling that process images report: absolute, long names.
std::wstring CanonicalHostPath(const std::wstring& path)
{
    wchar_t full[MAX_PATH * 2];
    DWORD length = GetFullPathNameW(path.c_str(), ARRAYSIZE(full), full, nullptr);
    std::wstring result = (length > 0 && length < ARRAYSIZE(full)) ? full : path;
    wchar_t longer[MAX_PATH * 2];
    length = GetLongPathNameW(result.c_str(), longer, ARRAYSIZE(longer));
    if (length > 0 && length < ARRAYSIZE(longer)) {
        result = longer;
    }
    return result;
}

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The program file of a running process, empty when it cannot be asked.
std::wstring ProcessImagePath(DWORD processId)
{
    ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process.valid()) {
        return std::wstring();
    }
    wchar_t path[MAX_PATH * 2];
    DWORD length = ARRAYSIZE(path);
    if (!QueryFullProcessImageNameW(process.get(), 0, path, &length)) {
        return std::wstring();
    }
    return std::wstring(path, length);
}

// Windows that every process may own without them being its main window.
bool IsHelperWindowClass(HWND window)
{
    wchar_t name[64];
    if (GetClassNameW(window, name, ARRAYSIZE(name)) == 0) {
        return true;
    }
    return wcscmp(name, L"IME") == 0 || wcscmp(name, L"MSCTFIME UI") == 0 ||
           wcscmp(name, L"OleMainThreadWndClass") == 0;
}

// Main window of a running copy of a program: a top-level window without an
// owner, a visible one if there is one.
struct MainWindowSearch {
    std::wstring program;
    std::vector<DWORD> others;  // processes already known to run something else
    std::vector<DWORD> matches;
    HWND visible = nullptr;
    HWND hidden = nullptr;
};

bool Contains(const std::vector<DWORD>& list, DWORD value)
{
    for (DWORD entry : list) {
        if (entry == value) {
            return true;
        }
    }
    return false;
}

BOOL CALLBACK CollectMainWindow(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<MainWindowSearch*>(context);
    if (GetWindow(window, GW_OWNER) != nullptr || IsHelperWindowClass(window)) {
        return TRUE;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == 0 || Contains(search->others, processId)) {
        return TRUE;
    }
    if (!Contains(search->matches, processId)) {
        std::wstring image = ProcessImagePath(processId);
        if (image.empty() || !SamePath(CanonicalHostPath(image), search->program)) {
            search->others.push_back(processId);
            return TRUE;
        }
        search->matches.push_back(processId);
    }
    if (IsWindowVisible(window)) {
        if (!search->visible) {
            search->visible = window;
        }
    } else if (!search->hidden) {
        search->hidden = window;
    }
    return TRUE;
}

HWND FindMainWindow(const std::wstring& canonicalProgram)
{
    MainWindowSearch search;
    search.program = canonicalProgram;
    EnumWindows(CollectMainWindow, reinterpret_cast<LPARAM>(&search));
    return search.visible ? search.visible : search.hidden;
}

std::wstring MappingName(LPARAM cookie)
{
    wchar_t name[64];
    swprintf(name, ARRAYSIZE(name), L"Local\\COShellCommandLine_%08lX",
             static_cast<unsigned long>(static_cast<DWORD>(cookie)));
    return name;
}

LPARAM NextCookie()
{
    static LONG counter = 0;
    DWORD value =
        (GetCurrentProcessId() << 16) ^ (GetTickCount() << 8) ^ static_cast<DWORD>(InterlockedIncrement(&counter));
    return static_cast<LPARAM>(value == 0 ? 1 : value);
}

// Hands text to a running program's window. The block behind the cookie lives
// until the window has handled the message, so it can be read from any
// process, and from the caller's own thread, where the message is a plain call.
bool HandOver(HWND window, const std::wstring& text)
{
    const size_t bytes = sizeof(CommandLineBlock) + (text.size() + 1) * sizeof(wchar_t);
    LPARAM cookie = 0;
    ScopedHandle block;
    for (int attempt = 0; attempt < 16 && !block; ++attempt) {
        cookie = NextCookie();
        block.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(bytes),
                                       MappingName(cookie).c_str()));
        if (block && GetLastError() == ERROR_ALREADY_EXISTS) {
            block.reset();
        }
    }
    if (!block) {
        return false;
    }
    ScopedView view(MapViewOfFile(block.get(), FILE_MAP_WRITE, 0, 0, bytes));
    if (!view.get()) {
        return false;
    }
    auto* header = static_cast<CommandLineBlock*>(view.get());
    header->magic = kBlockMagic;
    header->length = static_cast<DWORD>(text.size());
    header->taken = 0;
    header->refused = 0;
    memcpy(header + 1, text.c_str(), (text.size() + 1) * sizeof(wchar_t));

    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, WM_COSH_COMMANDLINE, 0, cookie, SMTO_NORMAL, kHandOverTimeoutMs, &result)) {
        return false;
    }
    // A program whose buffer could not hold the text got none of it: a cut
    // command line would name another file.
    if (coshell::HandOverOutcome(InterlockedCompareExchange(&header->taken, 0, 0) != 0,
                                 InterlockedCompareExchange(&header->refused, 0, 0) != 0) ==
        coshell::HandOver::Refused) {
        return false;
    }
    // Nothing to hand over: the caller only wants the program; show it.
    if (text.empty()) {
        if (IsIconic(window)) {
            ShowWindow(window, SW_RESTORE);
        }
        SetForegroundWindow(window);
    }
    return true;
}

bool StartProcess(const std::wstring& program, const std::wstring& parameters)
{
    std::wstring line = L"\"" + program + L"\"";
    if (!parameters.empty()) {
        line += L" " + parameters;
    }
    std::vector<wchar_t> commandLine(line.begin(), line.end());
    commandLine.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, L"C:\\", &startup,
                        &process)) {
        return false;
    }
    // The shell keeps no hold on the program it started.
    ScopedHandle thread(process.hThread);
    ScopedHandle started(process.hProcess);
    return true;
}

// A program: hand the command line to its running copy, else start it.
bool RunProgram(const std::wstring& devicePath, const std::wstring& parameters)
{
    if (devicePath.empty() || parameters.size() > kMaxParameterChars) {
        return false;
    }
    std::wstring program = CanonicalHostPath(HostPathOfDevice(devicePath));
    DWORD attributes = GetFileAttributesW(program.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return false;
    }
    if (HWND window = FindMainWindow(program)) {
        return HandOver(window, parameters);
    }
    return StartProcess(program, parameters);
}

// Opens a file or folder with an open command of its type.
bool OpenWith(const std::wstring& openCommand, const std::wstring& devicePath)
{
    coshell::OpenCommand command;
    if (!coshell::BuildOpenCommand(openCommand, devicePath, &command)) {
        return false;
    }
    return RunProgram(ResolveTarget(command.program), command.parameters);
}

bool ReadShortcut(const std::wstring& hostPath, coshell::Shortcut* shortcut)
{
    ScopedFile file(CreateFileW(hostPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return false;
    }
    char bytes[coshell::kMaxShortcutBytes + 1];
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes, sizeof(bytes), &got, nullptr)) {
        return false;
    }
    return coshell::ParseShortcut(bytes, got, shortcut) == coshell::ShortcutError::None;
}

std::wstring FromDeviceCodePage(const std::string& text)
{
    std::vector<wchar_t> wide(text.size() + 1, L'\0');
    const int length = DeviceTextFromSingleByte(text.data(), static_cast<int>(text.size()), wide.data(),
                                                static_cast<int>(wide.size()));
    return std::wstring(wide.data(), static_cast<size_t>(length));
}

// Shortcuts written before the device's code page was 1251 hold their text in
// code page 1252, the page the device then had: such a target is taken only
// when the device's reading names no file and this one does.
constexpr UINT kEarlierShortcutCodePage = 1252;

std::wstring FromEarlierCodePage(const std::string& text)
{
    if (text.empty()) {
        return std::wstring();
    }
    const int size = static_cast<int>(text.size());
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(kEarlierShortcutCodePage, 0, text.data(), size, &wide[0], size);
    wide.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return wide;
}

bool HasHighBytes(const std::string& text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return true;
        }
    }
    return false;
}

bool PathExists(const std::wstring& devicePath)
{
    return GetFileAttributesW(HostPathOfDevice(devicePath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The device path a shortcut's target names.
std::wstring ShortcutTarget(const std::string& target)
{
    std::wstring path = ResolveTarget(FromDeviceCodePage(target));
    if (!HasHighBytes(target) || PathExists(path)) {
        return path;
    }
    std::wstring earlier = ResolveTarget(FromEarlierCodePage(target));
    return PathExists(earlier) ? earlier : path;
}

// parameters is null when the caller gave none.
bool Execute(const std::wstring& devicePath, const std::wstring* parameters, int depth)
{
    if (devicePath.empty()) {
        return false;
    }
    const std::wstring host = HostPathOfDevice(devicePath);
    const DWORD attributes = GetFileAttributesW(host.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    const bool folder = exists && (attributes & FILE_ATTRIBUTE_DIRECTORY);

    switch (coshell::KindOf(devicePath, folder)) {
    case coshell::TargetKind::Folder:
        return OpenWith(coshell::ClassOpenCommand(L"Folder", ReadClassesValue), devicePath);
    case coshell::TargetKind::Shortcut: {
        coshell::Shortcut shortcut;
        if (depth >= coshell::kMaxShortcutDepth || !ReadShortcut(host, &shortcut)) {
            return false;
        }
        std::wstring target = ShortcutTarget(shortcut.target);
        if (parameters) {
            return Execute(target, parameters, depth + 1);
        }
        if (shortcut.parameters.empty()) {
            return Execute(target, nullptr, depth + 1);
        }
        std::wstring own = FromDeviceCodePage(shortcut.parameters);
        return Execute(target, &own, depth + 1);
    }
    case coshell::TargetKind::Program:
        return RunProgram(devicePath, parameters ? *parameters : std::wstring());
    case coshell::TargetKind::Document:
        return exists && OpenWith(coshell::DocumentOpenCommand(devicePath, ReadClassesValue), devicePath);
    }
    return false;
}

// Processes the device needs to run: its own shell and Wine's programs in
// \Windows (their files carry Wine's builtin mark after the DOS header).
bool IsDeviceProcess(const std::wstring& image)
{
    std::wstring name = coshell::FileNameOf(image);
    if (coshell::EqualsNoCase(name, L"coshell.exe")) {
        return true;
    }
    std::wstring device = DevicePathOfHost(image);
    static const std::wstring kWindows = L"\\windows\\";
    if (device.size() <= kWindows.size() || !coshell::EqualsNoCase(device.substr(0, kWindows.size()), kWindows)) {
        return false;
    }
    ScopedFile file(CreateFileW(image.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return true;  // a system file that cannot even be read is not ours to close
    }
    char header[0x60] = {};
    DWORD got = 0;
    if (!ReadFile(file.get(), header, sizeof(header), &got, nullptr) || got < sizeof(header)) {
        return false;
    }
    static const char kBuiltin[] = "Wine builtin DLL";
    static const char kPlaceholder[] = "Wine placeholder DLL";
    return memcmp(header + 0x40, kBuiltin, sizeof(kBuiltin) - 1) == 0 ||
           memcmp(header + 0x40, kPlaceholder, sizeof(kPlaceholder) - 1) == 0;
}

std::vector<std::wstring> ReadCategoryList(const wchar_t* keyPath)
{
    std::vector<std::wstring> entries;
    const ScopedRegKey key = OpenRegKey(HKEY_LOCAL_MACHINE, keyPath, KEY_READ);
    if (!key) {
        return entries;
    }
    for (DWORD index = 0; index < 1024; ++index) {
        wchar_t name[256];
        DWORD nameChars = ARRAYSIZE(name);
        wchar_t data[MAX_PATH * 2];
        DWORD dataBytes = sizeof(data) - sizeof(wchar_t);
        DWORD type = 0;
        LONG status = RegEnumValueW(key.get(), index, name, &nameChars, nullptr, &type, reinterpret_cast<BYTE*>(data),
                                    &dataBytes);
        if (status == ERROR_NO_MORE_ITEMS) {
            break;
        }
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
            continue;
        }
        data[dataBytes / sizeof(wchar_t)] = L'\0';
        entries.emplace_back(data);
    }
    return entries;
}

struct VisibleWindows {
    std::vector<HWND> windows;
    std::vector<DWORD> processes;  // one per window
};

BOOL CALLBACK CollectVisibleWindow(HWND window, LPARAM context)
{
    if (!IsWindowVisible(window) || IsHelperWindowClass(window)) {
        return TRUE;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != 0) {
        auto* list = reinterpret_cast<VisibleWindows*>(context);
        list->windows.push_back(window);
        list->processes.push_back(processId);
    }
    return TRUE;
}

bool EndApplications()
{
    const std::vector<std::wstring> keep = ReadCategoryList(L"SOFTWARE\\Casio\\COShell\\AppCategory\\00");
    VisibleWindows visible;
    EnumWindows(CollectVisibleWindow, reinterpret_cast<LPARAM>(&visible));

    std::vector<DWORD> spared;
    std::vector<DWORD> ended;
    for (size_t i = 0; i < visible.windows.size(); ++i) {
        DWORD processId = visible.processes[i];
        if (Contains(spared, processId)) {
            continue;
        }
        if (!Contains(ended, processId)) {
            std::wstring image = ProcessImagePath(processId);
            bool keepRunning = image.empty() || IsDeviceProcess(image);
            for (size_t k = 0; k < keep.size() && !keepRunning; ++k) {
                keepRunning = coshell::CategoryEntryMatches(keep[k], image);
            }
            if (keepRunning) {
                spared.push_back(processId);
                continue;
            }
            ended.push_back(processId);
        }
        PostMessageW(visible.windows[i], WM_CLOSE, 0, 0);
    }
    return true;
}

}  // namespace

COSHELL_API BOOL CoshExecute(HWND owner, LPCWSTR target, LPCWSTR parameters)
{
    (void)owner;  // the device shows no message on failure, so it needs no owner
    try {
        if (!target) {
            return FALSE;
        }
        size_t length = wcsnlen(target, coshell::kMaxTargetChars + 1);
        if (length == 0 || length > coshell::kMaxTargetChars) {
            return FALSE;
        }
        std::wstring path = ResolveTarget(std::wstring(target, length));
        if (!parameters) {
            return Execute(path, nullptr, 0) ? TRUE : FALSE;
        }
        size_t parameterLength = wcsnlen(parameters, kMaxParameterChars + 1);
        if (parameterLength > kMaxParameterChars) {
            return FALSE;
        }
        std::wstring text(parameters, parameterLength);
        return Execute(path, text.empty() ? nullptr : &text, 0) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

COSHELL_API BOOL CoshGetCommandLine(HWND window, LPARAM cookie, LPWSTR buffer, DWORD bufferBytes)
{
    (void)window;  // the cookie alone names the block
    const DWORD capacity = bufferBytes / sizeof(wchar_t);
    if (!buffer || capacity == 0) {
        return FALSE;
    }
    buffer[0] = L'\0';
    if (cookie == 0) {
        return FALSE;
    }
    try {
        ScopedHandle block(OpenFileMappingW(FILE_MAP_WRITE, FALSE, MappingName(cookie).c_str()));
        if (!block) {
            return FALSE;
        }
        ScopedView view(MapViewOfFile(block.get(), FILE_MAP_WRITE, 0, 0, 0));
        if (!view.get()) {
            return FALSE;
        }
        MEMORY_BASIC_INFORMATION region = {};
        if (VirtualQuery(view.get(), &region, sizeof(region)) == 0 || region.RegionSize < sizeof(CommandLineBlock)) {
            return FALSE;
        }
        auto* header = static_cast<CommandLineBlock*>(view.get());
        if (header->magic != kBlockMagic) {
            return FALSE;
        }
        const size_t stored = (region.RegionSize - sizeof(CommandLineBlock)) / sizeof(wchar_t);
        const size_t length = header->length;
        if (length >= stored) {
            return FALSE;  // not a block that the device shell wrote
        }
        if (!coshell::HandOverFits(length, bufferBytes)) {
            InterlockedExchange(&header->refused, 1);
            return FALSE;
        }
        const auto* text = reinterpret_cast<const wchar_t*>(header + 1);
        memcpy(buffer, text, length * sizeof(wchar_t));
        buffer[length] = L'\0';
        InterlockedExchange(&header->taken, 1);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

COSHELL_API BOOL CoshEndAppCategory(HWND window, DWORD category)
{
    (void)window;
    if (category != COSH_CATEGORY_APPLICATIONS) {
        return FALSE;
    }
    try {
        return EndApplications() ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}
