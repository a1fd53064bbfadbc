// A stand-in for one of the device maker's own programs (menu, control panel,
// calendar ...). The emulated device has none of them, yet the device shell and
// the home screen start them by name; each stand-in is a plain 240 x 294 window
// that shows which program was started and with what, so that every path the
// system launches ends somewhere visible.
//
// The same source builds every stand-in. The program's name comes from string
// resource 1, its kind from STANDIN_KIND:
//   STANDIN_PLAIN     shows its name, its own path and its command line;
//   STANDIN_DOCUMENT  also shows the text of the document named on the command line;
//   STANDIN_FOLDER    lists the folder named on the command line and moves through it.
// A stand-in that already runs takes the command line that the device shell
// hands over (message 0xB000) as if it had been started with it: it shows the
// new document or folder and comes to the front.
#include <windows.h>

#include <cwchar>
#include <string>

#include "codepage.h"
#include "coshell.h"
#include "device.h"
#include "scoped_win.h"
#include "standin.h"

namespace {

constexpr UINT_PTR kCloseButton = 1;
constexpr UINT_PTR kContent = 2;
constexpr int kMaxDocumentBytes = 32 * 1024;
// A handed-over command line: a document's path (120 characters at most), in
// quotes, with room to spare.
constexpr int kHandOverChars = 260;

struct StandIn {
    wchar_t title[64];
    wchar_t modulePath[MAX_PATH];
    std::wstring argument;  // the command line without the program, unquoted
    std::wstring folder;    // the folder shown by a folder stand-in
    ScopedFont titleFont;
    ScopedFont textFont;
    HWND content;
};

StandIn app;

// Parameters without the blanks around them and one pair of enclosing quotes:
// the document or folder they name.
std::wstring Unquoted(const wchar_t* parameters)
{
    const wchar_t* p = parameters;
    while (*p == L' ' || *p == L'\t')
        ++p;
    std::wstring rest(p);
    while (!rest.empty() && (rest.back() == L' ' || rest.back() == L'\t'))
        rest.pop_back();
    if (rest.size() >= 2 && rest.front() == L'"' && rest.back() == L'"')
        rest = rest.substr(1, rest.size() - 2);
    return rest;
}

// The process command line without the program's own name, unquoted: what the
// device shell started the program with.
std::wstring ArgumentOf(const wchar_t* commandLine)
{
    const wchar_t* p = commandLine;
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"')
            ++p;
        if (*p == L'"')
            ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t')
            ++p;
    }
    return Unquoted(p);
}

// An edit control wants CR LF line ends.
std::wstring WithCrLf(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r'))
            out += L'\r';
        out += text[i];
    }
    return out;
}

// The first kMaxDocumentBytes of a text file: UTF-16 with its byte-order mark,
// else UTF-8, else single-byte text in the device's code page.
std::wstring ReadDocument(const std::wstring& path)
{
    wchar_t host[MAX_PATH];
    if (!ToHostPath(path.c_str(), host, ARRAYSIZE(host)))
        return L"(path too long)";
    std::string bytes(kMaxDocumentBytes, '\0');
    DWORD got = 0;
    BOOL ok;
    {
        const ScopedFile file(CreateFileW(host, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            return L"(cannot open this document)";
        ok = ReadFile(file.get(), &bytes[0], kMaxDocumentBytes, &got, nullptr);
    }
    if (!ok)
        return L"(cannot read this document)";
    bytes.resize(got);

    if (got >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (got - 2) / 2);
    }
    size_t start = 0;
    if (got >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start = 3;
    const char* text = bytes.data() + start;
    const int length = static_cast<int>(bytes.size() - start);
    if (length == 0)
        return std::wstring();
    int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, length, nullptr, 0);
    if (wide > 0) {
        std::wstring result(wide, L'\0');
        MultiByteToWideChar(CP_UTF8, 0, text, length, &result[0], wide);
        return result;
    }
    std::wstring result(static_cast<size_t>(length) + 1, L'\0');
    result.resize(static_cast<size_t>(DeviceTextFromSingleByte(text, length, &result[0], length + 1)));
    return result;
}

std::wstring WithoutTrailingSlash(std::wstring path)
{
    while (path.size() > 1 && path.back() == L'\\')
        path.pop_back();
    return path;
}

// Fills the list with the folder's entries: sub-folders first as "[name]".
void ListFolder(HWND list, const std::wstring& folder)
{
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    const std::wstring base = WithoutTrailingSlash(folder);
    if (base != L"\\")
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"[..]"));
    for (int pass = 0; pass < 2; ++pass) {
        WIN32_FIND_DATAW data;
        const std::wstring pattern = (base == L"\\" ? std::wstring() : base) + L"\\*";
        const ScopedFind search(DeviceFindFirstFile(pattern.c_str(), &data));
        if (!search)
            return;
        do {
            const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (isFolder != (pass == 0))
                continue;
            std::wstring line = isFolder ? L"[" + std::wstring(data.cFileName) + L"]" : data.cFileName;
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        } while (DeviceFindNextFile(search.get(), &data));
    }
}

void ShowFolder(HWND window, const std::wstring& folder)
{
    app.folder = folder.empty() ? L"\\" : WithoutTrailingSlash(folder);
    ListFolder(app.content, app.folder);
    InvalidateRect(window, nullptr, TRUE);
}

// A double tap on "[name]" enters that folder, on "[..]" goes up.
void OnFolderChoice(HWND window)
{
    const LRESULT index = SendMessageW(app.content, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR)
        return;
    const LRESULT length = SendMessageW(app.content, LB_GETTEXTLEN, index, 0);
    if (length <= 2 || length > MAX_PATH)
        return;
    std::wstring line(length + 1, L'\0');
    SendMessageW(app.content, LB_GETTEXT, index, reinterpret_cast<LPARAM>(&line[0]));
    line.resize(length);
    if (line.front() != L'[' || line.back() != L']')
        return;
    const std::wstring name = line.substr(1, line.size() - 2);
    std::wstring next;
    if (name == L"..") {
        const size_t cut = app.folder.find_last_of(L'\\');
        next = cut == 0 || cut == std::wstring::npos ? L"\\" : app.folder.substr(0, cut);
    } else {
        next = (app.folder == L"\\" ? L"" : app.folder) + L"\\" + name;
    }
    ShowFolder(window, next);
}

// Shows what the command line names: the document's text, the folder's
// entries, or (for a plain stand-in) the command line itself.
void ShowArgument(HWND window)
{
    if (STANDIN_KIND == STANDIN_DOCUMENT) {
        const std::wstring text = app.argument.empty() ? L"(no document)" : ReadDocument(app.argument);
        SetWindowTextW(app.content, WithCrLf(text).c_str());
    } else if (STANDIN_KIND == STANDIN_FOLDER) {
        ShowFolder(window, app.argument);
        return;
    }
    InvalidateRect(window, nullptr, TRUE);
}

void OnCreate(HWND window)
{
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
    app.titleFont.reset(CreateFontW(-20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                                    DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma"));
    app.textFont.reset(CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                                   DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma"));
    RECT client;
    GetClientRect(window, &client);
    HWND close = CreateWindowExW(0, L"BUTTON", L"Close", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                 client.right - 70, client.bottom - 28, 64, 22, window,
                                 reinterpret_cast<HMENU>(kCloseButton), instance, nullptr);
    SendMessageW(close, WM_SETFONT, reinterpret_cast<WPARAM>(app.textFont.get()), FALSE);

    const int top = 84;
    const int height = client.bottom - 34 - top;
    if (STANDIN_KIND == STANDIN_DOCUMENT) {
        app.content = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                      WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                                          ES_AUTOVSCROLL,
                                      6, top, client.right - 12, height, window,
                                      reinterpret_cast<HMENU>(kContent), instance, nullptr);
        SendMessageW(app.content, WM_SETFONT, reinterpret_cast<WPARAM>(app.textFont.get()), FALSE);
    } else if (STANDIN_KIND == STANDIN_FOLDER) {
        app.content = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                                      WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                                      6, top, client.right - 12, height, window,
                                      reinterpret_cast<HMENU>(kContent), instance, nullptr);
        SendMessageW(app.content, WM_SETFONT, reinterpret_cast<WPARAM>(app.textFont.get()), FALSE);
    }
    ShowArgument(window);
}

// The device shell hands over a new command line: shown as if the program had
// been started with it. A command line that could not be fetched changes
// nothing; an empty one (the program alone was asked for) keeps what is shown.
void OnHandOver(HWND window, LPARAM cookie)
{
    wchar_t line[kHandOverChars];
    line[0] = 0;
    if (CoshGetCommandLine(window, cookie, line, sizeof(line)) && line[0]) {
        app.argument = Unquoted(line);
        ShowArgument(window);
    }
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
}

void OnPaint(HWND window)
{
    const ScopedPaint paint(window);
    const HDC dc = paint.get();
    RECT client;
    GetClientRect(window, &client);
    SetBkMode(dc, TRANSPARENT);

    RECT line = {6, 6, client.right - 6, 34};
    {
        const ScopedSelect font(dc, app.titleFont.get());
        DrawTextW(dc, app.title, -1, &line, DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOPREFIX);
    }

    const ScopedSelect font(dc, app.textFont.get());
    line = {6, 38, client.right - 6, 56};
    DrawTextW(dc, app.modulePath, -1, &line, DT_SINGLELINE | DT_LEFT | DT_PATH_ELLIPSIS | DT_NOPREFIX);
    const std::wstring given =
        STANDIN_KIND == STANDIN_FOLDER ? app.folder
                                       : (app.argument.empty() ? L"(no command line)" : app.argument);
    line = {6, 58, client.right - 6, 80};
    DrawTextW(dc, given.c_str(), -1, &line, DT_LEFT | DT_WORDBREAK | DT_PATH_ELLIPSIS | DT_NOPREFIX);
}

LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        return 0;
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kCloseButton && HIWORD(wParam) == BN_CLICKED) {
            DestroyWindow(window);
            return 0;
        }
        if (LOWORD(wParam) == kContent && HIWORD(wParam) == LBN_DBLCLK) {
            OnFolderChoice(window);
            return 0;
        }
        break;
    case WM_COSH_COMMANDLINE:
        OnHandOver(window, lParam);
        return 0;
    case WM_DESTROY:
        app.titleFont.reset();
        app.textFont.reset();
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    DeviceInitProcess();
    if (LoadStringW(instance, IDS_TITLE, app.title, ARRAYSIZE(app.title)) == 0)
        lstrcpynW(app.title, L"Program", ARRAYSIZE(app.title));
    if (DeviceModuleFileName(nullptr, app.modulePath, ARRAYSIZE(app.modulePath)) == 0)
        app.modulePath[0] = 0;
    app.argument = ArgumentOf(GetCommandLineW());

    // One class name per program, so that the device shell and tests can tell
    // the stand-ins apart.
    std::wstring className = L"StandIn ";
    className += app.title;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = StandInProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_PROGRAM));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = className.c_str();
    if (!RegisterClassW(&windowClass))
        return 1;

    HWND window = CreateWindowExW(0, className.c_str(), app.title,
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, kScreenWidth,
                                  kWorkAreaHeight, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    UpdateWindow(window);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
