// Stands in for a utility of the home screen's folder in the tests: copied
// there under the utility's name (status.exe, assign.exe ...), it writes the
// command line it was started with to "<its own path>.started" (UTF-16, no
// terminator) and ends. The file is written under a temporary name and
// renamed, so a reader never sees half of it.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int)
{
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 1;
    const std::wstring output = std::wstring(self, length) + L".started";
    const std::wstring temporary = output + L".part";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    const std::wstring text = commandLine ? commandLine : L"";
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written,
                                 nullptr);
    CloseHandle(file);
    if (!wrote || !MoveFileExW(temporary.c_str(), output.c_str(), MOVEFILE_REPLACE_EXISTING))
        return 1;
    return 0;
}
