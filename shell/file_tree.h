// The folder view's operations on the device's files and folders, apart from
// any window: delete, delete a whole tree, rename, make a folder, paste
// (copy or move) and write a shortcut. Each takes full device paths and tells
// whether it was done; the file popup (file_ops) says what was refused.
//
// Nothing is read, written, moved or removed through a link: on the emulated
// device every file call on a link acts on what it leads to.
#pragma once
#include <cstddef>

// Deletes a folder with everything in it; false when anything stayed. Links
// (to files or folders) are never followed, and stay: the emulated device
// cannot remove a link without acting on what it leads to. A folder that is
// itself reached through a link is not touched. A tree deeper than
// kDeleteDepth levels is not deleted beyond that depth (and so reports the
// failure).
constexpr int kDeleteDepth = 64;
bool DeleteTree(const wchar_t* path);

// Deletes the file at path (read-only or not), or the folder tree when
// isFolder; false when it stays, also for a link.
bool DeleteEntry(const wchar_t* path, bool isFolder);

// Renames the entry at path, which lies in folder, to newName in the same
// folder; false for a name the device cannot hold (IsDeviceFileName), a new
// path that does not fit the 120-character buffers, a link, or a move the file
// system refuses.
bool RenameEntry(const wchar_t* path, const wchar_t* folder, const wchar_t* newName);

// Makes the folder path inside parent, unless parent is reached through a
// link. Whether the file system made it is not told: the list shown again
// tells.
void CreateFolderIn(const wchar_t* parent, const wchar_t* path);

// Copies (or, with move, moves) the file or folder source into folder under
// its own name. False when the name is missing or one the device cannot hold
// (IsDeviceFileName) or the new path does not fit, onto itself or into
// itself, through a link (source or folder), onto a read-only file of that
// name, or when the file system refuses; a copy that fails leaves no file it
// made.
bool PasteEntry(const wchar_t* source, const wchar_t* folder, bool move);

// The text of a shortcut file to target: 29#"target" in the device's ANSI
// code page, no terminator, into out of count bytes. Returns its length, or 0
// when target is empty, has a character the code page cannot hold or does
// not fit.
int ShortcutText(const wchar_t* target, char* out, size_t count);
// Room for the text of any target of a 120-character slot.
constexpr size_t kShortcutTextBytes = 4 + 3 * 119 + 1;

// Writes the shortcut file (a full path) to target: a shortcut of that name is
// replaced whole or stays as it was, and a link of that name is not written
// through. False when nothing was written.
bool WriteShortcutFile(const wchar_t* file, const wchar_t* target);
