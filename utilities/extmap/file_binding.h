// The file-type binder's registry work apart from its dialog: the two keys of a
// binding, the extensions it refuses, what it reads back from a file picker,
// and writing a binding with the question before an existing one is replaced.
#pragma once
#include <windows.h>
#include <commdlg.h>

#include <functional>
#include <string>

namespace extmap {

// "exe" and "dll", compared exactly: "EXE" is not refused.
bool IsRefusedExtension(const std::wstring& extension);

// For extension "txt": the key ".txt" names the file class "txtdata", whose key
// "txtdata\shell\open\command" holds the open command.
std::wstring ExtensionKeyOf(const std::wstring& extension);
std::wstring FileClassOf(const std::wstring& extension);
std::wstring CommandKeyOf(const std::wstring& extension);
// A double quote, the program, a double quote, a space and %1.
std::wstring CommandOf(const std::wstring& program);

// What a file picker reports once it returns, whatever its outcome: all empty
// after a cancelled picker. Offsets outside the buffer read as empty parts.
struct PickedFile {
    std::wstring extension;  // after the name's dot, without it
    std::wstring fileName;   // without its folder
    std::wstring path;
};
PickedFile PickedFileOf(const OPENFILENAMEW& request, BOOL chosen);

enum class BindResult {
    NothingToBind,  // extension or program empty
    Declined,       // the extension key existed and the user kept it
    Written,
    Failed,         // a key could not be created or opened
};

// Writes the binding under HKEY_CLASSES_ROOT. When the extension key already
// exists, override() is asked first; false leaves both keys untouched. An
// existing command key is replaced without asking.
BindResult ApplyBinding(const std::wstring& extension, const std::wstring& program,
                        const std::function<bool()>& override);

}  // namespace extmap
