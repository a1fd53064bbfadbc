// The messages the file operations of the folder view show, as the user reads
// them: what the tests expect, written down once for every test program.
#pragma once

namespace fileops_messages {

inline constexpr wchar_t kDeleteFailed[] =
    L"Can't delete this file.\nIt may be in use or have a file attribute which prevents deletion.";
inline constexpr wchar_t kRenameFailed[] =
    L"Can't rename this file.\nIt may be in use or have a file attribute which prevents renaming.";
inline constexpr wchar_t kPasteFailed[] = L"Can't complete the paste operation.";
inline constexpr wchar_t kMoveFailed[] = L"Can't complete the paste & delete operation.";
inline constexpr wchar_t kShortcutFailed[] = L"Can't create shortcut";
inline constexpr wchar_t kCopyTooLong[] = L"Can't copy this file.\nIts path is too long.";
inline constexpr wchar_t kFolderTooLong[] = L"Can't create this folder.\nIts path is too long.";
inline constexpr wchar_t kShownFolderTooLong[] = L"Can't work in this folder.\nIts path is too long.";

}  // namespace fileops_messages
