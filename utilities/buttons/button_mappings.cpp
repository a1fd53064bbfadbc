#include "button_mappings.h"

#include <cwchar>
#include <vector>

#include "scoped_win.h"

namespace buttons {

const wchar_t kFileValue[] = L"File";

namespace {

const wchar_t kHardIconRoot[] = L"SOFTWARE\\Casio\\COShell\\HardIcon\\";
// Row 0 is the Rocket button, the device's eighth hard icon.
const wchar_t* const kKeySuffixes[kRows] = {L"07", L"00", L"01", L"02", L"03", L"04", L"05", L"06"};

// The hard icon's key, to read and write its value.
ScopedRegKey OpenHardIconKey(int row)
{
    return OpenRegKey(HKEY_LOCAL_MACHINE, HardIconKey(row).c_str(), KEY_QUERY_VALUE | KEY_SET_VALUE);
}

}  // namespace

std::wstring HardIconKey(int row)
{
    if (row < 0 || row >= kRows)
        return std::wstring();
    return std::wstring(kHardIconRoot) + kKeySuffixes[row];
}

std::wstring DisplayNameOf(const wchar_t* path)
{
    const wchar_t* last = std::wcsrchr(path, L'\\');
    const wchar_t* name = (last && last != path) ? last + 1 : path;
    return std::wstring(name).substr(0, kLabelLength);
}

PickerStart PickerStartOf(const wchar_t* storedPath)
{
    std::wstring start = storedPath;
    if (start.empty() || start[0] != L'\\')
        start.insert(0, 1, L'\\');
    const size_t split = start.rfind(L'\\');
    if (split == 0 || split == std::wstring::npos)
        return {start, start};
    return {start.substr(0, split), start.substr(split + 1)};
}

ReadResult ReadMapping(int row, wchar_t* path)
{
    const ScopedRegKey key = OpenHardIconKey(row);
    if (!key.get())
        return ReadResult::Missing;
    // Room for one more unit than the buffer holds, so that a value that fills
    // the whole buffer without its terminator is told apart from one that fits.
    std::vector<wchar_t> value(kPathCount + 1, L'\0');
    DWORD bytes = static_cast<DWORD>(kPathCount * sizeof(wchar_t));
    const LONG result =
        RegQueryValueExW(key.get(), kFileValue, nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()), &bytes);
    if (result == ERROR_MORE_DATA)
        return ReadResult::TooLong;
    if (result != ERROR_SUCCESS)
        return ReadResult::Missing;
    // The stored text ends at its first NUL or at the end of the data, whichever
    // comes first; a value without a terminator gets one.
    const size_t units = bytes / sizeof(wchar_t);
    size_t length = 0;
    while (length < units && value[length] != L'\0')
        ++length;
    if (length >= kPathCount)
        return ReadResult::TooLong;
    std::wmemcpy(path, value.data(), length);
    path[length] = L'\0';
    return ReadResult::Read;
}

bool WriteMapping(int row, const wchar_t* path)
{
    const ScopedRegKey key = OpenHardIconKey(row);
    if (!key.get())
        return false;
    const DWORD bytes = static_cast<DWORD>((std::wcslen(path) + 1) * sizeof(wchar_t));
    return RegSetValueExW(key.get(), kFileValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), bytes) == ERROR_SUCCESS;
}

}  // namespace buttons
