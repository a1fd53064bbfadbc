// The file popup's commands beside links that lead out of the device into a
// scratch host folder (tests/with-host-links makes both, and fails the run
// when that folder or a link has changed): a snapshot of the whole device and
// of the host folder before and after each command shows exactly the change
// asked for. A link is never followed: an operation on one is refused, a tree
// delete leaves it, and nothing is read or written in a folder reached through
// one.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "file_op_messages.h"
#include "file_ops.h"
#include "folder_fixture.h"
#include "folder_view.h"
#include "pim_window.h"
#include "resource.h"
#include "state.h"

namespace {

using namespace fileops_messages;

// Each character from 128 up becomes one '?', so names that differ only in such characters come
// out alike.
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

std::wstring Environment(const wchar_t* name)
{
    wchar_t value[MAX_PATH] = {};
    // The call returns the length without the terminator when the value fits, the needed size when
    // it does not, and 0 when the variable is unset. Testing against the array size tells the
    // first two apart, so an overlong value comes back as empty text, not as a cut path.
    const DWORD length = GetEnvironmentVariableW(name, value, ARRAYSIZE(value));
    return length && length < ARRAYSIZE(value) ? value : L"";
}

// Called by EnumChildWindows for each child of the box; lParam is the address of the string in
// BoxText, which outlives the calls because the enumeration ends before BoxText returns. Texts are
// joined without a separator.
BOOL CALLBACK CollectStatic(HWND child, LPARAM lParam)
{
    wchar_t className[16] = {};
    GetClassNameW(child, className, ARRAYSIZE(className));
    wchar_t text[512] = {};
    // The class test leaves out the captions of the buttons, so the result can be compared with
    // the bare message.
    if (_wcsicmp(className, L"Static") == 0 && GetWindowTextW(child, text, ARRAYSIZE(text)))
        *reinterpret_cast<std::wstring*>(lParam) += text;
    return TRUE;
}

// The text of a message box.
std::wstring BoxText(HWND box)
{
    std::wstring text;
    EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&text));
    return text;
}

// ---------------------------------------------------------------- the cases

// How one dialog is answered: a file picked with its "..." button (when
// pick is given, below the set), the text typed into edit (when not 0), then
// answer.
struct Step {
    INT_PTR answer;
    int edit;
    std::wstring typed;
    std::wstring pick;
};

// The steps count every dialog in turn, the messages only the message boxes among them, so the
// lists can differ in length: renaming a link takes two steps, the name dialog and the failure
// box, but lists one message.
struct Case {
    const char* name;
    const wchar_t* copied;  // the entry copied first, below the set (null: none)
    const wchar_t* shown;   // the folder the popup opens in, below the set ("": the set)
    const wchar_t* entry;   // the entry it opens on (null: none)
    UINT command;
    std::vector<Step> steps;
    std::vector<std::wstring> messages;  // the message boxes that show, in turn
    // The backslash after the space belongs to the path, as the test inserts the set's path right
    // behind the space.
    std::vector<std::string> changes;    // "gone X", "added X" or "changed X", X below the set
    // Run on the furnished set before the device is taken (null: nothing).
    std::function<void(const std::wstring& set)> prepare = nullptr;
};

std::wstring Question(const wchar_t* name)
{
    return std::wstring(L"Do you want to delete \"") + name + L"\" and all its files?";
}

// Each case works on a numbered set, a folder that already holds the links. Furnish adds ordinary
// entries to it and Run drives the popup. Nothing in this class restores a set afterwards, so a
// set serves one case.
class HostLinksTest : public FolderViewTest {
protected:
    void SetUp() override
    {
        FolderViewTest::SetUp();
        sets_ = Environment(L"VELK_LINK_SETS");
        host_ = Environment(L"VELK_LINK_HOST");
        // _wtoi turns an unset variable's empty text into 0, which the check below refuses
        // together with missing paths. A fatal failure in SetUp keeps the test body from running.
        setCount_ = _wtoi(Environment(L"VELK_LINK_SET_COUNT").c_str());
        ASSERT_FALSE(sets_.empty() || host_.empty() || setCount_ <= 0)
            << "run through tests/with-host-links (ctest does), which makes the links";
        ASSERT_TRUE(GetFileAttributesW((Set(1) + L"\\hostdir").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    }

    std::wstring Set(int number) const { return sets_ + L"\\" + std::to_wstring(number); }

    // The device's own entries beside the links of a set.
    void Furnish(const std::wstring& set)
    {
        // CreateDirectoryW makes one level and fails on a folder that exists. So mixed must
        // already be in the set before innerdir can go into it, and furnishing the same set twice
        // fails here.
        for (const wchar_t* folder : {L"plainfolder", L"target", L"mixed\\innerdir"})
            ASSERT_TRUE(CreateDirectoryW((set + L"\\" + folder).c_str(), nullptr)) << Narrow(folder);
        // The last three names in plainfolder are there to collide: pasting copied.txt into the
        // set meets a link of that name, and shortcuts to dangling.txt and held.txt take the names
        // dangling.lnk and held.lnk, as plain.txt gives plain.lnk.
        const struct {
            const wchar_t* path;
            const char* text;
        } files[] = {
            {L"plain.txt", "plain"},
            {L"plainfolder\\a.txt", "a"},
            {L"plainfolder\\copied.txt", "copied onto a link"},
            {L"plainfolder\\dangling.txt", "named like a link that leads nowhere"},
            {L"plainfolder\\held.txt", "named like a link to a host file"},
            {L"mixed\\inner.txt", "inner"},
            {L"mixed\\innerdir\\x.txt", "x"},
        };
        for (const auto& file : files)
            WriteText(set + L"\\" + file.path, file.text);
    }

    // Opens the file popup on entry (null: none) and chooses command; the
    // dialogs that follow are answered by the steps in turn. Returns the texts
    // of the message boxes among them.
    std::vector<std::wstring> Run(const std::wstring& set, const wchar_t* entry, UINT command,
                                  const std::vector<Step>& steps)
    {
        // -1 stands for a popup opened on no entry, as the paste and add cases need. A named entry
        // is expected at index 1 or higher.
        const int index = entry ? IndexOfEntry(entry) : -1;
        if (entry) {
            EXPECT_GE(index, 1) << Narrow(entry) << " listed";
        }
        std::vector<std::wstring> messages;
        // The first callback opens the menu, the second is handed each dialog that follows with
        // its number. The number indexes the steps from 0, so they must stand in the order in
        // which the dialogs show.
        const bool popup = WithPopup(
            fileMenu, command, [&] { FileMenu(index); },
            [&](HWND dialog, int number) {
                wchar_t caption[64] = {};
                GetWindowTextW(dialog, caption, ARRAYSIZE(caption));
                // The caption tells message boxes from input dialogs. The text is recorded before
                // the step is looked up, so a box that no step foresees still lands in the result
                // and fails the comparison.
                if (std::wstring(caption) == L"Velk Menu II")
                    messages.push_back(BoxText(dialog));
                if (number >= static_cast<int>(steps.size()))
                    return;
                const Step& step = steps[static_cast<size_t>(number)];
                // The file is picked first and the name typed after it, so the edit holds the
                // typed name when the answer arrives. For "add a shortcut" that is plain.txt, then
                // note, then IDOK.
                if (!step.pick.empty())
                    Pick(dialog, set + L"\\" + step.pick);
                if (step.edit)
                    SetDlgItemTextW(dialog, step.edit, step.typed.c_str());
                // Posted, not sent, so this callback returns at once and the dialog handles the
                // answer in its own message loop. A sent message would run the command, and
                // perhaps the next modal box, inside this callback.
                PostMessageW(dialog, WM_COMMAND, static_cast<WPARAM>(step.answer), 0);
            });
        EXPECT_TRUE(popup) << "the file popup showed";
        return messages;
    }

    std::wstring sets_, host_;
    int setCount_ = 0;
};

TEST_F(HostLinksTest, EachFilePopupCommandMakesOnlyTheChangeAskedForAndNeverFollowsALink)
{
    // A row's place picks its set, the first row taking set 1. A tree delete lists what goes and
    // leaves out what stays: for mixed, inner.txt and innerdir are gone, while mixed itself and
    // its links are not listed. Refused commands have no changes; the one refused without a
    // message box is adding a folder below hostdir.
    const std::vector<Case> cases = {
        {"delete a file", nullptr, L"", L"plain.txt", ID_FILE_DELETE, {}, {}, {"gone \\plain.txt"}},
        {"delete a folder",
         nullptr,
         L"",
         L"plainfolder",
         ID_FILE_DELETE,
         {{IDYES, 0, L"", L""}},
         {Question(L"plainfolder")},
         {"gone \\plainfolder", "gone \\plainfolder\\a.txt", "gone \\plainfolder\\copied.txt",
          "gone \\plainfolder\\dangling.txt", "gone \\plainfolder\\held.txt"}},
        {"delete a link to a file",
         nullptr,
         L"",
         L"hostfile.txt",
         ID_FILE_DELETE,
         {{IDOK, 0, L"", L""}},
         {kDeleteFailed},
         {}},
        {"delete a link to a folder",
         nullptr,
         L"",
         L"hostdir",
         ID_FILE_DELETE,
         {{IDYES, 0, L"", L""}, {IDOK, 0, L"", L""}},
         {Question(L"hostdir"), kDeleteFailed},
         {}},
        {"delete a folder holding links: the rest goes, the links and their folder stay",
         nullptr,
         L"",
         L"mixed",
         ID_FILE_DELETE,
         {{IDYES, 0, L"", L""}, {IDOK, 0, L"", L""}},
         {Question(L"mixed"), kDeleteFailed},
         {"gone \\mixed\\inner.txt", "gone \\mixed\\innerdir", "gone \\mixed\\innerdir\\x.txt"}},
        {"delete in a folder reached through a link",
         nullptr,
         L"hostdir",
         L"f.txt",
         ID_FILE_DELETE,
         {{IDOK, 0, L"", L""}},
         {kDeleteFailed},
         {}},
        {"rename a file",
         nullptr,
         L"",
         L"plain.txt",
         ID_FILE_RENAME,
         {{IDOK, IDC_LINK_LABEL, L"renamed.txt", L""}},
         {},
         {"gone \\plain.txt", "added \\renamed.txt"}},
        {"rename a link",
         nullptr,
         L"",
         L"hostfile.txt",
         ID_FILE_RENAME,
         {{IDOK, IDC_LINK_LABEL, L"moved.txt", L""}, {IDOK, 0, L"", L""}},
         {kRenameFailed},
         {}},
        {"copy and paste a file", L"plain.txt", L"target", nullptr, ID_FILE_PASTE, {}, {}, {"added \\target\\plain.txt"}},
        {"copy and paste a link",
         L"hostfile.txt",
         L"target",
         nullptr,
         ID_FILE_PASTE,
         {{IDOK, 0, L"", L""}},
         {kPasteFailed},
         {}},
        {"paste onto a link of the same name",
         L"plainfolder\\copied.txt",
         L"",
         nullptr,
         ID_FILE_PASTE,
         {{IDOK, 0, L"", L""}},
         {kPasteFailed},
         {}},
        {"paste into a folder reached through a link",
         L"plain.txt",
         L"hostdir",
         nullptr,
         ID_FILE_PASTE,
         {{IDOK, 0, L"", L""}},
         {kPasteFailed},
         {}},
        {"paste & delete a file",
         L"plain.txt",
         L"target",
         nullptr,
         ID_FILE_PASTE_DELETE,
         {},
         {},
         {"gone \\plain.txt", "added \\target\\plain.txt"}},
        {"paste & delete a link",
         L"hostfile.txt",
         L"target",
         nullptr,
         ID_FILE_PASTE_DELETE,
         {{IDOK, 0, L"", L""}},
         {kMoveFailed},
         {}},
        {"paste & delete a folder holding links: the links move with it",
         L"mixed",
         L"target",
         nullptr,
         ID_FILE_PASTE_DELETE,
         {},
         {},
         {"gone \\mixed", "gone \\mixed\\hostdir", "gone \\mixed\\hostfile.txt", "gone \\mixed\\inner.txt",
          "gone \\mixed\\innerdir", "gone \\mixed\\innerdir\\x.txt", "added \\target\\mixed",
          "added \\target\\mixed\\hostdir", "added \\target\\mixed\\hostfile.txt",
          "added \\target\\mixed\\inner.txt", "added \\target\\mixed\\innerdir",
          "added \\target\\mixed\\innerdir\\x.txt"}},
        {"paste a shortcut",
         L"plain.txt",
         L"target",
         nullptr,
         ID_FILE_PASTE_SHORTCUT,
         {},
         {},
         {"added \\target\\plain.lnk"}},
        {"paste a shortcut named like a link that leads nowhere",
         L"plainfolder\\dangling.txt",
         L"",
         nullptr,
         ID_FILE_PASTE_SHORTCUT,
         {{IDOK, 0, L"", L""}},
         {kShortcutFailed},
         {}},
        {"paste a shortcut named like a link to a host file",
         L"plainfolder\\held.txt",
         L"",
         nullptr,
         ID_FILE_PASTE_SHORTCUT,
         {{IDOK, 0, L"", L""}},
         {kShortcutFailed},
         {}},
        {"add a shortcut",
         nullptr,
         L"target",
         nullptr,
         ID_FILE_ADD_SHORTCUT,
         {{IDOK, IDC_LINK_LABEL, L"note", L"plain.txt"}},
         {},
         {"added \\target\\note.lnk"}},
        {"add a shortcut named like a link to a host file",
         nullptr,
         L"",
         nullptr,
         ID_FILE_ADD_SHORTCUT,
         {{IDOK, IDC_LINK_LABEL, L"held", L"plain.txt"}, {IDOK, 0, L"", L""}},
         {kShortcutFailed},
         {}},
        {"add a folder", nullptr, L"", nullptr, ID_FILE_ADD_FOLDER, {{IDOK, IDC_FOLDER_NAME, L"made", L""}}, {}, {"added \\made"}},
        {"add a folder in a folder reached through a link",
         nullptr,
         L"hostdir",
         nullptr,
         ID_FILE_ADD_FOLDER,
         {{IDOK, IDC_FOLDER_NAME, L"made", L""}},
         {},
         {}},
        {"paste & delete a link to a folder",
         L"hostdir",
         L"target",
         nullptr,
         ID_FILE_PASTE_DELETE,
         {{IDOK, 0, L"", L""}},
         {kMoveFailed},
         {}},
        {"rename a link to a folder",
         nullptr,
         L"",
         L"hostdir",
         ID_FILE_RENAME,
         {{IDOK, IDC_LINK_LABEL, L"moved", L""}, {IDOK, 0, L"", L""}},
         {kRenameFailed},
         {}},
        {"paste & delete a folder into a folder reached through a link",
         L"plainfolder",
         L"hostdir",
         nullptr,
         ID_FILE_PASTE_DELETE,
         {{IDOK, 0, L"", L""}},
         {kMoveFailed},
         {}},
        {"delete a tree with links two levels down: the rest goes, the links and the folders to them stay",
         nullptr,
         L"",
         L"plainfolder",
         ID_FILE_DELETE,
         {{IDYES, 0, L"", L""}, {IDOK, 0, L"", L""}},
         {Question(L"plainfolder"), kDeleteFailed},
         {"gone \\plainfolder\\a.txt", "gone \\plainfolder\\copied.txt", "gone \\plainfolder\\dangling.txt",
          "gone \\plainfolder\\held.txt", "gone \\plainfolder\\mixed\\inner.txt",
          "gone \\plainfolder\\mixed\\innerdir", "gone \\plainfolder\\mixed\\innerdir\\x.txt"},
         [](const std::wstring& set) {
             // The folder holding links moves down a level, its links with it.
             ASSERT_TRUE(MoveFileW((set + L"\\mixed").c_str(), (set + L"\\plainfolder\\mixed").c_str()));
         }},
    };
    // Fatal and before the loop, since a case beyond the last set would have no links to work on.
    ASSERT_LE(static_cast<int>(cases.size()), setCount_) << "with-host-links makes a set of links for each case";

    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring set = Set(++number);
        // The set's own files and the case's preparation come before the snapshots, otherwise they
        // would count as added or gone.
        Furnish(set);
        if (c.prepare)
            c.prepare(set);
        // The whole drive is compared, not just the set, so a stray file elsewhere fails the case
        // too. The copy below also falls between the snapshots and so must change nothing.
        const Snapshot device = TakeSnapshot(L"C:");
        const Snapshot host = TakeSnapshot(host_);

        if (c.copied) {
            const std::wstring copied = set + L"\\" + c.copied;
            // Splits the path into the folder to show and the entry to copy:
            // plainfolder\copied.txt gives plainfolder and copied.txt, while plain.txt gives the
            // set itself.
            const size_t last = copied.rfind(L'\\');
            ASSERT_TRUE(ShowPimWindow(copied.substr(0, last).c_str()));
            Run(set, copied.c_str() + last + 1, ID_FILE_COPY, {});
            // The later paste works from this path; checking it here keeps a failed copy from
            // passing as a refused paste.
            EXPECT_EQ(std::wstring(itemTable[kClipboardItem].target), copied);
        }
        const std::wstring shown = c.shown[0] ? set + L"\\" + c.shown : set;
        ASSERT_TRUE(ShowPimWindow(shown.c_str()));
        EXPECT_EQ(Run(set, c.entry, c.command, c.steps), c.messages);

        std::vector<std::string> expected;
        const std::string prefix = Narrow(set);
        for (const std::string& change : c.changes) {
            // Cuts at the first space, so a space inside the path would survive. With the set at
            // S, "gone \plain.txt" becomes "gone S\plain.txt".
            const size_t space = change.find(' ');
            expected.push_back(change.substr(0, space + 1) + prefix + change.substr(space + 1));
        }
        std::vector<std::string> found = Differences(device, TakeSnapshot(L"C:"));
        // Both lists are sorted because the rows of the table are not written in the order of the
        // snapshots.
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << "the device's tree";
        EXPECT_EQ(Differences(host, TakeSnapshot(host_)), std::vector<std::string>{}) << "the scratch host folder";
        // The copied path outlives a case; without the reset the next one would start with it
        // still on the clipboard.
        itemTable[kClipboardItem].target[0] = 0;
    }
}

}  // namespace
