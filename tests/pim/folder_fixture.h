// The PIM window's folder view on a real main window, over folder trees that a
// test makes in its own folder: reading the list and the path menu, working
// popups and dialogs from a second thread as a user would.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "modal_driver.h"
#include "shell_fixture.h"

struct Entry {
    std::wstring text;
    int icon;
    bool operator==(const Entry& o) const { return text == o.text && icon == o.icon; }
};
std::ostream& operator<<(std::ostream& out, const Entry& entry);

struct MenuLine {
    UINT command;
    std::wstring text;  // empty for a separator
    bool operator==(const MenuLine& o) const { return command == o.command && text == o.text; }
};
std::ostream& operator<<(std::ostream& out, const MenuLine& line);

// The bytes of a file as text (empty when it cannot be read).
std::string Content(const std::wstring& path);
// The names in folder as the file system has them, sorted.
std::vector<std::wstring> Listing(const std::wstring& folder);

// One entry of a tree: a folder, a link to a folder (Wine marks those as
// reparse points; the walk does not enter them), or a file with its size,
// time of last write and the hash of its content.
struct Record {
    char kind;
    ULONGLONG size;
    ULONGLONG written;
    uint64_t hash;
    bool operator==(const Record& o) const
    {
        return kind == o.kind && size == o.size && written == o.written && hash == o.hash;
    }
};
// Every entry under a folder, keyed by its path below it ("\a\b.txt").
using Snapshot = std::map<std::wstring, Record>;
// The tree under folder (a path without its closing backslash; "C:" for the
// whole device).
Snapshot TakeSnapshot(const std::wstring& folder);
// "gone X", "added X" and "changed X" for every entry that differs, sorted.
std::vector<std::string> Differences(const Snapshot& before, const Snapshot& after);

// The parent entry's text: ".." and 19 spaces.
extern const std::wstring kParentText;

class FolderViewTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A folder (and the folders on its way) under the test's folder; returns
    // its path without a closing backslash.
    std::wstring MakeFolder(const std::wstring& relative);
    // A file with the text given (and the folders on its way); returns its
    // path.
    std::wstring MakeFile(const std::wstring& relative, const std::string& text = "x");
    // The test's folder without its closing backslash.
    std::wstring Base() const { return folder_.substr(0, folder_.size() - 1); }

    static std::vector<Entry> Entries();
    static std::vector<LPARAM> Keys();
    static int IndexOfEntry(const std::wstring& text);
    static std::vector<MenuLine> PathMenuLines();
    // The path menu's lines for the components given (after "My Device").
    static std::vector<MenuLine> ExpectedPathMenu(const std::vector<std::wstring>& components);
    // The components of the test's folder.
    std::vector<std::wstring> BaseComponents() const;

    // Runs action on this thread while a second thread waits for a visible
    // popup of menu: chooses command in it (0: cancels it). Returns whether the
    // popup showed. Every dialog that follows until the action returns is given
    // to dialogDrive with its number (0, 1, ...), or cancelled without one; a
    // dialog still open after dialogDrive is cancelled. dialogs: how many
    // showed.
    bool WithPopup(HMENU menu, UINT command, const std::function<void()>& action,
                   const std::function<void(HWND, int)>& dialogDrive = nullptr, int* dialogs = nullptr);
    // Runs action while a second thread waits for a dialog and drives it; pumps
    // this thread's messages until a condition holds: the modal driver's.
    static bool WithDialog(const std::function<void()>& action, const std::function<void(HWND)>& drive)
    {
        return modal::WithDialog(action, drive);
    }
    static bool PumpUntil(const std::function<bool()>& condition) { return modal::PumpUntil(condition); }

    // Chooses file in the picker that the link dialog's "..." button opens.
    void Pick(HWND linkDialog, const std::wstring& file);

    // The centre of list entry index, in the list's client coordinates.
    static LPARAM EntryPoint(int index);
    // A tap on the list at point as the stylus makes it.
    static void TapList(LPARAM point);
    // A hold on the list at point: the stylus stays down until the hold timer
    // has fired and what it opened has closed. False when it never fired.
    static bool HoldList(LPARAM point);

    // The device shell's probe program copied into the test's folder, and a
    // shortcut file that starts it with output as its command line.
    std::wstring InstallProbe();
    void WriteProbeShortcut(const std::wstring& shortcut, const std::wstring& probe, const std::wstring& output);

    DWORD thread_ = 0;
};
