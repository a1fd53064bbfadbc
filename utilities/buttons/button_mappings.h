// The button mapper's rows apart from its dialog: which registry key holds the
// program of each hard icon, how a path is labelled, where the file picker
// starts for a stored path, and reading and writing a row.
#pragma once
#include <windows.h>

#include <string>

namespace buttons {

constexpr int kRows = 8;
// A row's path buffer: 260 UTF-16 units (520 bytes) with its terminator.
constexpr size_t kPathCount = 260;
// Label texts are cut to this many characters.
constexpr size_t kLabelLength = 49;

// The key of a row's hard icon under HKEY_LOCAL_MACHINE: row 0 (the Rocket
// button) is "...\HardIcon\07", rows 1 to 7 are "...\HardIcon\00" to "06".
std::wstring HardIconKey(int row);
extern const wchar_t kFileValue[];  // "File"

// The label of a path: the text after its last backslash when one stands after
// the first character, else the whole path; cut to 49 characters.
std::wstring DisplayNameOf(const wchar_t* path);

// Where the file picker starts for a stored path. The starting path is the
// stored one with a backslash in front unless it has one; a backslash after
// its first character splits it into folder and file name, otherwise both are
// the whole starting path.
struct PickerStart {
    std::wstring folder;
    std::wstring fileName;
};
PickerStart PickerStartOf(const wchar_t* storedPath);

enum class ReadResult {
    Read,      // the buffer holds the stored path
    Missing,   // no key or no value: the buffer is left as it was
    TooLong,   // the value does not fit the buffer: the buffer is left as it was
};

// Fills path (kPathCount units) from the row's key. A value that does not fit
// is not cut into a wrong path; the caller keeps it out of the registry write.
ReadResult ReadMapping(int row, wchar_t* path);

// Writes path as the row's "File" value. Keys are never created: false when
// the row's key cannot be opened.
bool WriteMapping(int row, const wchar_t* path);

}  // namespace buttons
