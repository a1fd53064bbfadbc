// A small program for the device shell's tests. Its command line is
//   OUTPUT [/window | /hidden | /windowless] [anything...]
// OUTPUT is a full path. The probe writes its whole command line, exactly as
// WinMain receives it, to the file OUTPUT (UTF-16, no terminator). With
// /windowless it then keeps running without any window; with /window it keeps
// a visible main window, with /hidden an invisible one, and records what
// reaches that window:
//   OUTPUT.b000    the text CoshGetCommandLine returned for message 0xB000
//   OUTPUT.closed  written when WM_CLOSE arrives (the window then closes)
//   OUTPUT.marker  written when the test posts WM_APP + 1 (messages posted
//                  before it have been handled by then)
// Each file is written under a temporary name and renamed, so a reader never
// sees half of it.
#include <windows.h>

#include <string>

namespace {

constexpr UINT kCommandLineMessage = 0xB000;
constexpr UINT kMarkerMessage = WM_APP + 1;

std::wstring outputPath;

void WriteWhole(const std::wstring& path, const std::wstring& text) {
    std::wstring temporary = path + L".part";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::wstring FirstToken(const std::wstring& line, size_t* end) {
    size_t at = 0;
    std::wstring token;
    if (!line.empty() && line[0] == L'"') {
        size_t close = line.find(L'"', 1);
        token = line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
        at = close == std::wstring::npos ? line.size() : close + 1;
    } else {
        at = line.find(L' ');
        if (at == std::wstring::npos) {
            at = line.size();
        }
        token = line.substr(0, at);
    }
    while (at < line.size() && line[at] == L' ') {
        ++at;
    }
    *end = at;
    return token;
}

typedef BOOL(__cdecl* GetCommandLineProc)(HWND, LPARAM, LPWSTR, DWORD);

// The library is looked up when needed, so that the probe also runs from a
// folder without it (then it records nothing for 0xB000).
void RecordCommandLine(HWND window, LPARAM cookie) {
    HMODULE library = LoadLibraryW(L"COShellApi.dll");
    auto get = library ? reinterpret_cast<GetCommandLineProc>(
                             reinterpret_cast<void*>(GetProcAddress(library, "CoshGetCommandLine")))
                       : nullptr;
    wchar_t buffer[2048];
    buffer[0] = L'\0';
    if (get && get(window, cookie, buffer, sizeof(buffer))) {
        WriteWhole(outputPath + L".b000", buffer);
    } else {
        WriteWhole(outputPath + L".b000-failed", L"");
    }
}

LRESULT CALLBACK ProbeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kCommandLineMessage:
        RecordCommandLine(window, lParam);
        return 0;
    case kMarkerMessage:
        WriteWhole(outputPath + L".marker", L"");
        return 0;
    case WM_CLOSE:
        WriteWhole(outputPath + L".closed", L"");
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    std::wstring line = commandLine ? commandLine : L"";
    size_t rest = 0;
    outputPath = FirstToken(line, &rest);
    // Only a full path: a command line meant for a running copy (which a
    // faulty shell might start anew) must not leave files about.
    const bool full = (outputPath.size() > 1 && outputPath[0] == L'\\') ||
                      (outputPath.size() > 2 && outputPath[1] == L':' && outputPath[2] == L'\\');
    if (!full) {
        return 2;
    }
    size_t after = 0;
    std::wstring mode = FirstToken(line.substr(rest), &after);
    bool window = mode == L"/window";
    bool hidden = mode == L"/hidden";
    MSG message;
    if (mode == L"/windowless") {
        WriteWhole(outputPath, line);
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        }
        return 0;
    }
    if (!window && !hidden) {
        WriteWhole(outputPath, line);
        return 0;
    }
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ProbeWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"CoshProbe";
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&windowClass);
    HWND main = CreateWindowExW(0, L"CoshProbe", L"CoshProbe", WS_OVERLAPPEDWINDOW, 0, 0, 120, 80,
                                nullptr, nullptr, instance, nullptr);
    if (!main) {
        return 3;
    }
    if (window) {
        ShowWindow(main, SW_SHOWNOACTIVATE);
    }
    // Only now: the test takes the file as the sign that the window exists.
    WriteWhole(outputPath, line);
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
