// The device's compact file picker (DeviceGetOpenFileName in device.h): the
// path and filter rules it works by, and the ids and images of its window, so
// that tests can check the rules on their own and find their way around the
// window.
#pragma once
#include <windows.h>
#include <commdlg.h>

#include <string>
#include <vector>

namespace picker {

// The picker itself; DeviceGetOpenFileName hands its request here. The
// contract is described in file_picker.cpp.
BOOL Pick(OPENFILENAMEW* request);

// Controls of the picker's window.
constexpr int kFolderCombo = 1100;  // the current folder and the folders above it
constexpr int kList = 1101;         // "..", then sub-folders, then files
constexpr int kNameLabel = 1102;
constexpr int kNameEdit = 1103;  // the file name (or a path, or a mask)
constexpr int kTypeLabel = 1104;
constexpr int kTypeCombo = 1105;  // the filter descriptions
// OK and Cancel are IDOK and IDCANCEL.
// A refusal is told in the device's message box (message_box.h).

// Images of the list's entries.
constexpr int kImageUp = 0;
constexpr int kImageFolder = 1;
constexpr int kImageFile = 2;

// The caption when the caller gives no title.
constexpr const wchar_t* kDefaultTitle = L"Open";

// One entry of the filter list: its description and its masks ("*.html;*.htm"
// gives two).
struct Filter {
    std::wstring description;
    std::vector<std::wstring> masks;
};

// Reads a filter list of NUL-terminated description and pattern pairs ended by
// an empty string. A description without a pattern ends the list. Null gives
// an empty list.
std::vector<Filter> ParseFilters(const wchar_t* list);

// The masks of a pattern: split at ";", spaces around each trimmed, empty ones
// dropped.
std::vector<std::wstring> SplitMasks(const std::wstring& pattern);

// Whether a file name matches a mask with "*" and "?", ignoring case. As on
// the device, a mask that ends in ".*" also matches a name without any dot
// ("*.*" matches every name).
bool MatchesMask(const std::wstring& name, const std::wstring& mask);
bool MatchesAnyMask(const std::wstring& name, const std::vector<std::wstring>& masks);

bool HasWildcard(const std::wstring& text);
// Characters that no device file name holds: < > | " and ":".
bool HasForbiddenCharacter(const std::wstring& text);

// An absolute device path in its plain form: a leading "\", "/" read as "\",
// no drive letter, no empty, "." or ".." parts (".." above the root stays at
// the root), no trailing "\" (except the root itself, "\").
std::wstring NormalisePath(const std::wstring& path);

// What a name typed into the picker names, seen from folder: an absolute path
// ("\x", "C:\x") as it is, anything else below folder. Normalised.
std::wstring CombinePath(const std::wstring& folder, const std::wstring& typed);

// The folder that holds a normalised path ("\" for "\a"; "\" for "\" itself)
// and the last part of it ("" for "\").
std::wstring ParentOf(const std::wstring& path);
std::wstring NameOf(const std::wstring& path);

// The folder and every folder above it, from the root down: "\a\b" gives
// "\", "\a", "\a\b".
std::vector<std::wstring> FolderChain(const std::wstring& folder);

// The offsets that OPENFILENAMEW reports for a path: the file name starts
// after the last "\"; the extension after the name's last "." (the offset of
// the terminating NUL when the name has no dot, 0 when it ends in a dot).
void FileOffsets(const std::wstring& path, WORD* fileOffset, WORD* extensionOffset);

// A listed entry of a folder.
struct Entry {
    std::wstring name;
    bool folder = false;
};

// Folders first, then files; each by name ignoring case.
void SortEntries(std::vector<Entry>& entries);

}  // namespace picker
