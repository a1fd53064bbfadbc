// The folder view's file popup on folder trees of the test's own: which
// commands it offers, and each operation's effect on the disk, on the list and
// on the item clipboard, with its questions and refusals.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "commands.h"
#include "file_names.h"
#include "file_op_messages.h"
#include "file_ops.h"
#include "file_tree.h"
#include "folder_fixture.h"
#include "folder_view.h"
#include "picker_driver.h"
#include "pim_window.h"
#include "resource.h"
#include "state.h"
#include "text.h"

namespace {

using modal::WaitFor;

// The callback for EnumChildWindows. lParam carries the address of the caller's std::wstring, so
// the call works only while that string lives. Texts are appended in the order of the enumeration
// with no separator between them, and a Static control without text adds nothing.
BOOL CALLBACK CollectStatic(HWND child, LPARAM lParam)
{
    // Sixteen characters are enough: a longer class name is cut short here, and a cut name has
    // fifteen characters, so it can't compare equal to the six of "Static".
    wchar_t className[16] = {};
    GetClassNameW(child, className, ARRAYSIZE(className));
    if (_wcsicmp(className, L"Static") == 0) {
        wchar_t text[512] = {};
        GetWindowTextW(child, text, ARRAYSIZE(text));
        if (text[0])
            *reinterpret_cast<std::wstring*>(lParam) += text;
    }
    // TRUE keeps the enumeration going. FALSE would end it at the first child, which may be a
    // button, and the message would be missed.
    return TRUE;
}

// The text of a message box.
std::wstring BoxText(HWND box)
{
    std::wstring text;
    EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&text));
    return text;
}

// The title of a window, up to 255 characters. The buffer starts zeroed, so a window that gives no
// text yields an empty string.
std::wstring WindowText(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, ARRAYSIZE(text));
    return text;
}

using namespace fileops_messages;

// Run is the centre of the fixture: it opens the popup, chooses a command, answers what follows
// and returns a record of each dialog. The tests compare that whole record with the expected one,
// then check the disk, the entries of the list and the clipboard item separately, since an
// operation may get one of them right and another wrong.
class FileOpsTest : public FolderViewTest {
protected:
    // What a dialog or message box showed.
    struct Seen {
        std::wstring caption, text;
        // With this, EXPECT_EQ compares whole vectors of Seen, so a dialog too many, one too few
        // or two in the wrong order fails the test just as a wrong text does.
        bool operator==(const Seen& o) const { return caption == o.caption && text == o.text; }
        friend std::ostream& operator<<(std::ostream& out, const Seen& seen)
        {
            // A narrow stream has no operator for wide strings, so the texts go through
            // PrintToString. It also escapes line breaks, which keeps a failed comparison on one
            // line.
            return out << "{" << testing::PrintToString(seen.caption) << ", " << testing::PrintToString(seen.text)
                       << "}";
        }
    };
    // How one dialog is answered: edit (when not 0) gets typed, then answer.
    struct Step {
        // The identifier of the button to press, such as IDOK or IDNO. Run sends it as a
        // WM_COMMAND, which dialogs and message boxes both take as a press of that button.
        INT_PTR answer;
        // With 0 the typed text is ignored and the dialog keeps what it came up with. That is how
        // a message box is acknowledged: {IDOK, 0, L""}.
        int edit;
        std::wstring typed;
    };

    // Opens the file popup on entry index and chooses command; the dialogs
    // that follow are answered by the steps in turn (any beyond them are
    // cancelled), the first one given a file through its "..." button first
    // when pick is not empty. Returns what each dialog showed.
    std::vector<Seen> Run(int index, UINT command, const std::vector<Step>& steps = {},
                          const std::wstring& pick = L"")
    {
        // Room for eight records, filled by dialog number. Later dialogs are still counted but not
        // recorded: with a count of 2 the result is cut to two records, with a count of 10 it
        // stays at eight.
        std::vector<Seen> seen(8);
        int count = 0;
        // FileMenu runs inside WithPopup, which chooses the command and hands each dialog that
        // follows to the second lambda with its number, counted from 0. Tests that only want to
        // look at the menu pass 0 as the command, so that nothing is chosen.
        const bool popup = WithPopup(
            fileMenu, command, [&] { FileMenu(index); },
            [&](HWND dialog, int number) {
                if (number < static_cast<int>(seen.size()))
                    seen[static_cast<size_t>(number)] = {WindowText(dialog), BoxText(dialog)};
                // The dialog was recorded above before this return, so one that no step foresaw
                // still turns up in the result and fails the comparison.
                if (number >= static_cast<int>(steps.size()))
                    return;
                const Step& step = steps[static_cast<size_t>(number)];
                // Only the first dialog gets the file. The pick comes before the typing, so
                // whatever it leaves in the edit field is replaced by the step's own text.
                if (number == 0 && !pick.empty())
                    Pick(dialog, pick);
                if (step.edit)
                    SetDlgItemTextW(dialog, step.edit, step.typed.c_str());
                // Posted, not sent: this lambda returns before the dialog acts on the answer.
                // Sent, the command and any message box it opens would run inside this call, and
                // the next dialog would have to be answered from within the handler of the one
                // before.
                PostMessageW(dialog, WM_COMMAND, static_cast<WPARAM>(step.answer), 0);
            },
            &count);
        // An EXPECT, because the ASSERT macros return without a value and so can't be used in a
        // function that returns one. The test goes on with whatever was recorded.
        EXPECT_TRUE(popup) << "the file popup showed";
        seen.resize(static_cast<size_t>(count < 8 ? count : 8));
        return seen;
    }

    // What Seen holds for one of the program's own message boxes. They share this caption, by
    // which RunCases also tells them from the dialogs that ask for a name.
    static Seen Message(const wchar_t* text) { return {L"Velk Menu II", text}; }

    // The index of a listed entry, to be passed to Run. The parent entry has index 0, so a real
    // entry must be at 1 or above. A missing name is reported as a failure, but the value found is
    // still returned.
    int Index(const std::wstring& name)
    {
        const int index = IndexOfEntry(name);
        EXPECT_GE(index, 1) << "entry listed";
        return index;
    }

    // Reads the state the popup left in the menu, so it tells something only after the popup was
    // opened for the case in question. GetMenuState answers -1 for a command that is not in the
    // menu, and that has the grey bit set too.
    static bool Greyed(UINT command) { return (GetMenuState(fileMenu, command, MF_BYCOMMAND) & MF_GRAYED) != 0; }

    // Fills the clipboard item directly, without the popup's copy command, so a test can put in a
    // path that couldn't be chosen from a list. The kind goes into param1. The label is not
    // touched: a test that needs one sets it itself or checks the one an operation derives.
    void SetClipboard(const std::wstring& target, int16_t kind)
    {
        CopyText(itemTable[kClipboardItem].target, kTargetChars, target.c_str());
        itemTable[kClipboardItem].param1 = kind;
    }
};

TEST_F(FileOpsTest, PopupOffersWhatTheEntryAndTheClipboardAllow)
{
    const std::wstring folder = MakeFolder(L"shown");
    MakeFile(L"shown\\a.txt");
    ASSERT_TRUE(ShowPimWindow(folder.c_str()));
    struct Case {
        const char* name;
        // -1 opens the popup on no entry, 0 on the parent entry, and 1 is a.txt, the only other
        // entry of the folder.
        int index;
        std::wstring clipboard;
        int16_t kind;
        // The three groups of commands: entry stands for delete, rename and copy, paste for paste
        // and paste shortcut, move for paste & delete. With a folder in the clipboard only the
        // move is offered: {true, false, true} expects paste and paste shortcut grey and the rest
        // enabled.
        bool entry, paste, move;
    } cases[] = {
        {"no entry, empty clipboard", -1, L"", 0, false, false, false},
        {"parent entry", 0, L"", 0, false, false, false},
        {"a file, a file copied", 1, folder + L"\\a.txt", KindFile, true, true, true},
        {"a file, a folder copied", 1, folder, KindFolder, true, false, true},
    };
    for (const Case& c : cases) {
        SetClipboard(c.clipboard, c.kind);
        // Opens the popup and chooses nothing. The checks below then read the grey states from the
        // menu after it has closed.
        Run(c.index, 0);
        EXPECT_EQ(Greyed(ID_FILE_DELETE), !c.entry) << c.name;
        EXPECT_EQ(Greyed(ID_FILE_RENAME), !c.entry) << c.name;
        EXPECT_EQ(Greyed(ID_FILE_COPY), !c.entry) << c.name;
        EXPECT_EQ(Greyed(ID_FILE_PASTE), !c.paste) << c.name;
        EXPECT_EQ(Greyed(ID_FILE_PASTE_SHORTCUT), !c.paste) << c.name;
        EXPECT_EQ(Greyed(ID_FILE_PASTE_DELETE), !c.move) << c.name;
        // Adding a shortcut or a folder needs neither an entry nor a clipboard, so both stay
        // enabled in every case of the table.
        EXPECT_FALSE(Greyed(ID_FILE_ADD_SHORTCUT)) << c.name;
        EXPECT_FALSE(Greyed(ID_FILE_ADD_FOLDER)) << c.name;
    }
}

TEST_F(FileOpsTest, HoldingAnEntryOrTappingBesideThemOpensThePopup)
{
    const std::wstring folder = MakeFolder(L"shown");
    MakeFile(L"shown\\a.txt");
    ASSERT_TRUE(ShowPimWindow(folder.c_str()));
    const LPARAM at = EntryPoint(Index(L"a.txt"));
    // Held: the hold timer opens the popup on the entry; "Копировать".
    const bool held = WithPopup(fileMenu, ID_FILE_COPY, [&] {
        // The button stays down while messages are pumped, since the hold timer can only fire
        // then. Released earlier, this would be a tap. The wait ends when the copy has filled the
        // clipboard target, so the test relies on the clipboard being empty when it gets here.
        SendMessageW(pimList, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PumpUntil([&] { return itemTable[kClipboardItem].target[0] != 0; });
        SendMessageW(pimList, WM_LBUTTONUP, 0, at);
    });
    EXPECT_TRUE(held);
    EXPECT_EQ(std::wstring(itemTable[kClipboardItem].target), folder + L"\\a.txt");
    // The label is the name without its extension: "a.txt" gives "a".
    EXPECT_STREQ(itemTable[kClipboardItem].label, L"a");
    EXPECT_EQ(itemTable[kClipboardItem].param1, KindFile);
    // No hold timer is left running that could open a second popup later.
    EXPECT_EQ(pimHoldTimer, 0u);

    // A tap below the entries: the popup on no entry.
    RECT client;
    GetClientRect(pimList, &client);
    // Half across and five pixels above the lower edge of the list, well below its two entries.
    const bool tapped =
        WithPopup(fileMenu, 0, [&] { TapList(MAKELPARAM(client.right / 2, client.bottom - 5)); });
    EXPECT_TRUE(tapped);
    EXPECT_TRUE(Greyed(ID_FILE_DELETE));
}

// First a tap makes probe.lnk the selected entry, then the popup is opened elsewhere. If an
// operation took its entry from the list's selection and not from the point of the press, the
// checks below would find the commands enabled or the wrong file copied.
TEST_F(FileOpsTest, APressActsOnTheEntryUnderItNeverOnOneTappedBefore)
{
    const std::wstring probe = InstallProbe();
    const std::wstring folder = MakeFolder(L"shown");
    const std::wstring output = Path(L"started.txt");
    const std::wstring shortcut = folder + L"\\probe.lnk";
    WriteProbeShortcut(shortcut, probe, output);
    MakeFile(L"shown\\b.txt");
    ASSERT_TRUE(ShowPimWindow(folder.c_str()));
    const std::vector<Entry> listed = Entries();
    // The parent entry, probe.lnk and b.txt. The rectangle asked for below is that of index 2, the
    // last of them.
    ASSERT_EQ(listed.size(), 3u);
    RECT client, last;
    GetClientRect(pimList, &client);
    // LVM_GETITEMRECT reads from the left field which part of the item is wanted, so it has to be
    // set before the message is sent. LVIR_BOUNDS asks for the whole item.
    last.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(pimList, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&last)));
    const LPARAM below = MAKELPARAM(client.right / 2, client.bottom - 5);
    // If the entries reached down to the point, the press would hit one of them, and the cases
    // below would no longer test the empty part of the list.
    ASSERT_LT(last.bottom, client.bottom - 5) << "the point lies below the entries";

    // The tap opens the shortcut (its program runs) and leaves the entry the
    // list's selection.
    TapList(EntryPoint(IndexOfEntry(L"probe.lnk")));
    // The probe writes the output file, so its appearance shows that the tap went through to the
    // program. Only then is the shortcut certain to have been the entry tapped last.
    ASSERT_TRUE(WaitFor([&] { return Exists(output); })) << "the tapped shortcut was opened";

    struct Case {
        const char* name;
        bool hold;
        LPARAM point;
    } cases[] = {
        {"held below the entries", true, below},
        {"tapped below the entries", false, below},
        {"held on the parent entry", true, EntryPoint(0)},
    };
    for (const Case& c : cases) {
        // Enabled beforehand, so that only the popup's own choice greys them.
        for (UINT command : {ID_FILE_DELETE, ID_FILE_RENAME, ID_FILE_COPY})
            EnableMenuItem(fileMenu, command, MF_BYCOMMAND | MF_ENABLED);
        const bool shown = WithPopup(fileMenu, 0, [&] {
            if (c.hold)
                EXPECT_TRUE(HoldList(c.point)) << c.name;
            else
                TapList(c.point);
        });
        EXPECT_TRUE(shown) << c.name;
        EXPECT_TRUE(Greyed(ID_FILE_DELETE)) << c.name;
        EXPECT_TRUE(Greyed(ID_FILE_RENAME)) << c.name;
        EXPECT_TRUE(Greyed(ID_FILE_COPY)) << c.name;
    }

    // Held on another entry than the one tapped: the popup acts on the held one.
    SetClipboard(L"", 0);
    // Copy is used here because its result names the entry it acted on: b.txt in the clipboard is
    // the held entry, probe.lnk would be the one tapped before.
    const bool copied =
        WithPopup(fileMenu, ID_FILE_COPY, [&] { EXPECT_TRUE(HoldList(EntryPoint(IndexOfEntry(L"b.txt")))); });
    EXPECT_TRUE(copied);
    EXPECT_EQ(std::wstring(itemTable[kClipboardItem].target), folder + L"\\b.txt");
    EXPECT_TRUE(Exists(shortcut));
    // No press changed the list: it has the same entries in the same order as before the tap.
    EXPECT_EQ(Entries(), listed);
}

TEST_F(FileOpsTest, DeletingAFileAsksNothingEvenWhenItIsReadOnly)
{
    const std::wstring folder = MakeFolder(L"shown");
    const std::wstring file = MakeFile(L"shown\\locked.txt");
    MakeFile(L"shown\\b.txt");
    // DeleteFileW refuses a file with this attribute, so the operation has to deal with it before
    // it can delete.
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(ShowPimWindow(folder.c_str()));
    EXPECT_EQ(Run(Index(L"locked.txt"), ID_FILE_DELETE).size(), 0u) << "no question";
    EXPECT_FALSE(Exists(file));
    // The whole list is compared, not just the absence of the deleted name: b.txt must still be
    // there, and the parent entry must stay first.
    EXPECT_EQ(Entries(), (std::vector<Entry>{{kParentText, kImageParent}, {L"b.txt", kImageBlank}}));
}

TEST_F(FileOpsTest, DeletingAFolderAsksOnceAndRemovesEverythingInIt)
{
    const std::wstring folder = MakeFolder(L"shown");
    const std::wstring old = MakeFolder(L"shown\\old");
    MakeFolder(L"shown\\old\\deeper\\deepest");
    MakeFile(L"shown\\old\\a.txt");
    const std::wstring locked = MakeFile(L"shown\\old\\deeper\\locked.txt");
    MakeFile(L"shown\\old\\deeper\\deepest\\z.bin");
    // The read-only file lies two levels down, so the delete has to handle the attribute inside
    // the tree as well as on the entry itself.
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(ShowPimWindow(folder.c_str()));

    // Both answers must give exactly this one question. A second one for the sub-folders or for
    // the read-only file would lengthen the result and fail the comparison.
    const std::vector<Seen> question = {Message(L"Do you want to delete \"old\" and all its files?")};
    EXPECT_EQ(Run(Index(L"old"), ID_FILE_DELETE, {{IDNO, 0, L""}}), question);
    EXPECT_TRUE(Exists(locked)) << "No leaves everything";
    // After No the list is unchanged too: "old" is still at index 1, right behind the parent
    // entry.
    EXPECT_EQ(IndexOfEntry(L"old"), 1);

    EXPECT_EQ(Run(Index(L"old"), ID_FILE_DELETE, {{IDYES, 0, L""}}), question);
    EXPECT_FALSE(Exists(old));
    EXPECT_EQ(Entries(), (std::vector<Entry>{{kParentText, kImageParent}}));
}

TEST_F(FileOpsTest, AFileInUseIsNotDeletedAndSaysSo)
{
    const std::wstring folder = MakeFolder(L"shown");
    const std::wstring file = MakeFile(L"shown\\busy.txt");
    ASSERT_TRUE(ShowPimWindow(folder.c_str()));
    // The share mode 0 keeps others from opening the file, for deletion too, until the handle is
    // closed.
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::vector<Seen> seen = Run(Index(L"busy.txt"), ID_FILE_DELETE, {{IDOK, 0, L""}});
    // Closed straight after the command and before the checks, so the file is free again whatever
    // they find.
    CloseHandle(held);
    EXPECT_EQ(seen, std::vector<Seen>{Message(kDeleteFailed)});
    EXPECT_TRUE(Exists(file));
    EXPECT_EQ(IndexOfEntry(L"busy.txt"), 1);
}

TEST_F(FileOpsTest, RenamingTakesTheNewNameOrSaysWhyNot)
{
    const std::wstring folder = MakeFolder(L"shown");
    MakeFile(L"shown\\other.txt");
    struct Case {
        // The typed names fall into three groups: the unchanged name, which does nothing and says
        // nothing; names that are refused, with the entry left as it was; and one good name. The
        // good one comes last because the checks after the loop look at what it leaves on the
        // disk.
        const wchar_t* typed;
        const wchar_t* message;  // null: none
        const wchar_t* listed;   // the entry's text afterwards
    } cases[] = {
        {L"note.txt", nullptr, L"note.txt"},           // unchanged: nothing
        {L"other.txt", kRenameFailed, L"note.txt"},    // a name that exists
        {L"..\\up.txt", kRenameFailed, L"note.txt"},   // not a name of this folder
        // Names the device cannot hold, whether the platform would refuse
        // them, take them or quietly change them.
        {L"x:y.txt", kRenameFailed, L"note.txt"},
        {L"a*b.txt", kRenameFailed, L"note.txt"},
        {L"a\tb.txt", kRenameFailed, L"note.txt"},
        {L"dot.", kRenameFailed, L"note.txt"},
        {L"trail ", kRenameFailed, L"note.txt"},
        {L"...", kRenameFailed, L"note.txt"},
        {L"memo.txt", nullptr, L"memo.txt"},
    };
    for (const Case& c : cases) {
        DeleteFileW((folder + L"\\memo.txt").c_str());
        // Each round starts from the same two files, note.txt and other.txt. The list is shown
        // again afterwards, so it matches the disk before the index is taken.
        WriteText(folder + L"\\note.txt", "content");
        ASSERT_TRUE(ShowPimWindow(folder.c_str()));
        const int index = Index(L"note.txt");
        // The first step types the name and confirms the rename dialog, the second acknowledges a
        // message if one comes. Where none comes the second step is not used.
        const std::vector<Seen> seen =
            Run(index, ID_FILE_RENAME, {{IDOK, IDC_LINK_LABEL, c.typed}, {IDOK, 0, L""}});
        ASSERT_GE(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, L"Rename File");
        // The rename dialog is the first record and is checked above by its caption. What is left
        // are the messages: none or exactly one.
        std::vector<Seen> messages(seen.begin() + 1, seen.end());
        EXPECT_EQ(messages, c.message ? std::vector<Seen>{Message(c.message)} : std::vector<Seen>{}) << c.listed;
        // The same index is read as before the command: a renamed entry keeps its place in the
        // list and only its text changes.
        EXPECT_EQ(Entries()[static_cast<size_t>(index)].text, c.listed);
        EXPECT_EQ(Listing(folder), (std::vector<std::wstring>{c.listed, L"other.txt"})) << c.listed;
        EXPECT_EQ(selectedItem, -1);
    }
    EXPECT_EQ(Content(folder + L"\\memo.txt"), "content");
    EXPECT_FALSE(Exists(folder + L"\\note.txt"));
    EXPECT_FALSE(Exists(Base() + L"\\up.txt"));
    // Keys runs parallel to Entries. The key of the renamed entry must come from the new name, or
    // a later sort would place it by the old one.
    EXPECT_EQ(Keys()[static_cast<size_t>(IndexOfEntry(L"memo.txt"))], static_cast<LPARAM>(FileKey(L"memo.txt")));
}

TEST_F(FileOpsTest, APastedFileOverwritesItsNamesakeButNeverItself)
{
    const std::wstring from = MakeFolder(L"from");
    const std::wstring to = MakeFolder(L"to");
    MakeFile(L"from\\song.txt", "new");
    MakeFile(L"to\\song.txt", "old");
    ASSERT_TRUE(ShowPimWindow(from.c_str()));
    Run(Index(L"song.txt"), ID_FILE_COPY);
    EXPECT_EQ(std::wstring(itemTable[kClipboardItem].target), from + L"\\song.txt");
    EXPECT_STREQ(itemTable[kClipboardItem].label, L"song");

    // Into its own folder the copy would be the file itself: refused, kept.
    EXPECT_EQ(Run(-1, ID_FILE_PASTE, {{IDOK, 0, L""}}), std::vector<Seen>{Message(kPasteFailed)});
    EXPECT_EQ(Content(from + L"\\song.txt"), "new");

    ASSERT_TRUE(ShowPimWindow(to.c_str()));
    // No dialog at all: the file of the same name in the target folder is overwritten without a
    // question.
    EXPECT_EQ(Run(-1, ID_FILE_PASTE).size(), 0u);
    EXPECT_EQ(Content(to + L"\\song.txt"), "new");
    EXPECT_EQ(Content(from + L"\\song.txt"), "new");
    EXPECT_EQ(IndexOfEntry(L"song.txt"), 1) << "listed again, once";
    // The parent entry and song.txt. Adding the pasted file without looking for the listed one
    // would make it three.
    EXPECT_EQ(Entries().size(), 2u);
    EXPECT_NE(itemTable[kClipboardItem].target[0], 0) << "one copy pastes many times";

    // A clipboard target without a folder cannot be pasted.
    SetClipboard(L"menu.exe", KindFile);
    // "menu.exe" holds no backslash, so there is no source folder to be read from it, and the
    // paste is refused with the ordinary message.
    EXPECT_EQ(Run(-1, ID_FILE_PASTE, {{IDOK, 0, L""}}), std::vector<Seen>{Message(kPasteFailed)});
}

TEST_F(FileOpsTest, PasteAndDeleteMovesAFolderAndEmptiesTheClipboard)
{
    const std::wstring from = MakeFolder(L"from");
    const std::wstring to = MakeFolder(L"to");
    MakeFile(L"from\\album\\track.txt", "t");
    ASSERT_TRUE(ShowPimWindow(from.c_str()));
    Run(Index(L"album"), ID_FILE_COPY);
    EXPECT_EQ(itemTable[kClipboardItem].param1, KindFolder);

    // Not into itself.
    ASSERT_TRUE(ShowPimWindow((from + L"\\album").c_str()));
    // The shown folder is the copied folder itself. Had the move begun, the track checked below
    // would be lost or misplaced.
    EXPECT_EQ(Run(-1, ID_FILE_PASTE_DELETE, {{IDOK, 0, L""}}), std::vector<Seen>{Message(kMoveFailed)});
    EXPECT_TRUE(Exists(from + L"\\album\\track.txt"));

    ASSERT_TRUE(ShowPimWindow(to.c_str()));
    EXPECT_EQ(Run(-1, ID_FILE_PASTE_DELETE).size(), 0u);
    EXPECT_FALSE(Exists(from + L"\\album"));
    EXPECT_EQ(Content(to + L"\\album\\track.txt"), "t");
    EXPECT_EQ(Entries(), (std::vector<Entry>{{kParentText, kImageParent}, {L"album", kImageFolder}}));
    // The old path no longer exists after a move, so the clipboard is emptied. A paste, in
    // contrast, leaves its source in place and keeps the clipboard for the next one.
    EXPECT_EQ(itemTable[kClipboardItem].target[0], 0);

    // A move onto a name that exists fails and keeps the clipboard.
    MakeFile(L"from\\clash.txt", "mine");
    MakeFile(L"to\\clash.txt", "theirs");
    SetClipboard(from + L"\\clash.txt", KindFile);
    // Unlike a paste, a move doesn't overwrite a file of the same name. The file in the target
    // folder keeps its content, and the clipboard stays filled, so the user can try again
    // elsewhere.
    EXPECT_EQ(Run(-1, ID_FILE_PASTE_DELETE, {{IDOK, 0, L""}}), std::vector<Seen>{Message(kMoveFailed)});
    EXPECT_EQ(Content(to + L"\\clash.txt"), "theirs");
    EXPECT_NE(itemTable[kClipboardItem].target[0], 0);
}

TEST_F(FileOpsTest, PastingAShortcutWritesItsTwentyThreeBytesAndReplacesAnOldOne)
{
    const std::wstring folder = MakeFolder(L"links");
    MakeFile(L"links\\pword.lnk", "an older shortcut");
    ASSERT_TRUE(ShowPimWindow(folder.c_str()));
    SetClipboard(L"\\Windows\\pword.exe", KindFile);
    EXPECT_EQ(Run(-1, ID_FILE_PASTE_SHORTCUT).size(), 0u) << "no question";
    EXPECT_EQ(Content(folder + L"\\pword.lnk"), "29#\"\\Windows\\pword.exe\"");
    // Three bytes for 29#, two for the quotes and eighteen for \Windows\pword.exe make 23. A
    // terminator, a line break or wide characters would change the size.
    EXPECT_EQ(ReadBytes(folder + L"\\pword.lnk").size(), 23u);
    // SetClipboard left the label alone, so this one was derived by the paste itself from the name
    // of the target.
    EXPECT_STREQ(itemTable[kClipboardItem].label, L"pword");
    EXPECT_EQ(Entries(), (std::vector<Entry>{{kParentText, kImageParent}, {L"pword.lnk", kImageBlank}}))
        << "listed once";
    EXPECT_EQ(selectedItem, -1);

    // A new one is appended to the list without sorting.
    MakeFile(L"links\\a.txt");
    ASSERT_TRUE(ShowPimWindow(folder.c_str()));
    SetClipboard(L"\\Windows\\calc.exe", KindFile);
    Run(-1, ID_FILE_PASTE_SHORTCUT);
    // The list now holds the parent entry, a.txt, pword.lnk and calc.lnk. Sorted by name, calc.lnk
    // would stand before pword.lnk, so its last place shows that it was appended.
    EXPECT_EQ(Entries().back(), (Entry{L"calc.lnk", kImageBlank}));
    EXPECT_EQ(Keys().back(), static_cast<LPARAM>(FileKey(L"calc.lnk")));
    EXPECT_EQ(Content(folder + L"\\calc.lnk"), "29#\"\\Windows\\calc.exe\"");
}

// The bytes of an ASCII text.
std::string Ascii(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        // A character outside ASCII fails the test but is still narrowed and added, so the
        // comparison that follows also shows where it was.
        EXPECT_LT(c, 128) << "not ASCII";
        out += static_cast<char>(c);
    }
    return out;
}

// A file type bound to an open command for the time of a test.
class TypeBinding {
public:
    // The class name is the extension without its dot, with "file" added: ".abc" gives "abcfile".
    // The default value of the extension's key names that class, and the class's own key holds the
    // open command.
    TypeBinding(const std::wstring& extension, const std::wstring& command)
        : extension_(extension), fileClass_(extension.substr(1) + L"file")
    {
        // The command is written only if the extension's key could be. ok_ is true only when both
        // were, and a test must check it before it relies on the binding.
        ok_ = SetDefault(extension_, fileClass_) && SetDefault(fileClass_ + L"\\shell\\open\\command", command);
    }
    // Removes both keys with all below them, also after a constructor that got only halfway. The
    // extension must therefore be one nothing else uses: an existing type of that name would lose
    // its registration here.
    ~TypeBinding()
    {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, extension_.c_str());
        RegDeleteTreeW(HKEY_CLASSES_ROOT, fileClass_.c_str());
    }
    // A copy would remove the keys in its own destructor while the first object still counts on
    // them.
    TypeBinding(const TypeBinding&) = delete;
    TypeBinding& operator=(const TypeBinding&) = delete;
    bool ok() const { return ok_; }

private:
    static bool SetDefault(const std::wstring& path, const std::wstring& value)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        // The size of a REG_SZ value is given in bytes and includes the terminator: seven
        // characters take (7 + 1) * 2 = 16 bytes.
        const LONG status = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        // Closed before the status is looked at, so the key isn't left open when the write failed.
        RegCloseKey(key);
        return status == ERROR_SUCCESS;
    }

    std::wstring extension_, fileClass_;
    bool ok_ = false;
};

TEST_F(FileOpsTest, ACyrillicShortcutHoldsTheDevicesBytesAndOpensItsDocument)
{
    // The probe stands in for the program of the document's type: it records
    // the command line it is started with.
    const std::wstring probe = InstallProbe();
    const std::wstring output = Path(L"opened.txt");
    // The process id makes the extension unlike that of any other running test process, so
    // removing the binding at the end can't hit a type in use.
    const std::wstring extension = L".velkcp" + std::to_wstring(GetCurrentProcessId());
    // The command holds three quoted parts: the probe, the file it writes and %1, which the shell
    // replaces with the path of the opened document. The quotes keep a path with spaces in one
    // piece.
    const TypeBinding binding(extension, L"\"" + probe + L"\" \"" + output + L"\" \"%1\"");
    ASSERT_TRUE(binding.ok());
    const std::wstring document = MakeFile(L"Заметки" + extension, "a note");
    const std::wstring folder = MakeFolder(L"links");
    ASSERT_TRUE(ShowPimWindow(folder.c_str()));
    SetClipboard(document, KindFile);
    EXPECT_EQ(Run(-1, ID_FILE_PASTE_SHORTCUT).size(), 0u) << "no question, no failure";

    // "Заметки" in code page 1251.
    EXPECT_EQ(Content(folder + L"\\Заметки.lnk"),
              "29#\"" + Ascii(Base()) + "\\\xC7\xE0\xEC\xE5\xF2\xEA\xE8" + Ascii(extension) + "\"");
    const int index = IndexOfEntry(L"Заметки.lnk");
    ASSERT_GE(index, 1);
    TapList(EntryPoint(index));
    // The file may exist before the probe has written to it, so this wait alone doesn't show what
    // was opened. The one below reads it again until it has content.
    ASSERT_TRUE(WaitFor([&] { return Exists(output); })) << "the device shell opened the document";
    std::wstring opened;
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<char> bytes = ReadBytes(output);
        // The probe writes wide characters, so the bytes are taken as wchar_t and their number is
        // halved. An odd last byte of a file still being written is left out.
        opened.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
        return !opened.empty();
    }));
    // The record starts with the output file, not with the probe's own path. The document must
    // come back with its Cyrillic name intact, after the way through the single-byte shortcut
    // file.
    EXPECT_TRUE(opened == L"\"" + output + L"\" \"" + document + L"\"") << "the probe got another path";
}

TEST_F(FileOpsTest, AddingAShortcutTakesTheChosenFileAndTheTypedName)
{
    const std::wstring folder = MakeFolder(L"links");
    const std::wstring program = MakeFile(L"tools\\edit.exe");
    ASSERT_TRUE(ShowPimWindow(folder.c_str()));
    bool picked = false;
    int dialogs = 0;
    WithPopup(
        fileMenu, ID_FILE_ADD_SHORTCUT, [&] { FileMenu(-1); },
        [&](HWND dialog, int number) {
            // The later dialogs are left alone. None is expected, and the count checked below
            // would show one.
            if (number != 0)
                return;
            // Posted, because the button opens a modal picker: sent, the call wouldn't return
            // until the picker had closed, and nobody would be there to answer it.
            PostMessageW(dialog, WM_COMMAND, IDC_LINK_BROWSE, 0);
            HWND picker = nullptr;
            picked = WaitFor([&] { return (picker = modal::FindDialog(thread_, L"Choose file")) != nullptr; });
            if (picked) {
                pickertest::SetName(picker, program);
                pickertest::ClickButton(picker, IDOK);
                // The link dialog is used again only when the picker has gone. Until then it is
                // disabled, and its fields may still be filled from the choice.
                WaitFor([&] { return !IsWindow(picker); });
            }
            SetDlgItemTextW(dialog, IDC_LINK_LABEL, L"Editor");
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        },
        &dialogs);
    EXPECT_TRUE(picked);
    EXPECT_EQ(dialogs, 1) << "the link dialog, its picker driven from it";
    std::string target;
    for (wchar_t c : program)
        target += static_cast<char>(c);
    // The two inputs end up in different places: the typed label names the .lnk file, and the path
    // of the picked file becomes its content.
    EXPECT_EQ(Content(folder + L"\\Editor.lnk"), "29#\"" + target + "\"");
    EXPECT_EQ(IndexOfEntry(L"Editor.lnk"), 1);

    // A name but no file chosen makes no shortcut.
    EXPECT_EQ(Run(-1, ID_FILE_ADD_SHORTCUT, {{IDOK, IDC_LINK_LABEL, L"Empty"}, {IDOK, 0, L""}})[1],
              Message(kShortcutFailed));
    // The label alone was good, so this shows that the missing target stopped the operation before
    // it created the file.
    EXPECT_FALSE(Exists(folder + L"\\Empty.lnk"));
}

TEST_F(FileOpsTest, ShortcutLabelsTheDeviceCannotHoldAreRefused)
{
    const std::wstring folder = MakeFolder(L"links");
    ASSERT_TRUE(ShowPimWindow(folder.c_str()));
    // "Вставить ярлык" names the shortcut after the copied file, up to its
    // last dot.
    struct Case {
        const wchar_t* target;
        // What is left of the name when it is cut at its last dot: "a..exe" gives "a.", which ends
        // in a dot, and "..." gives "..", the name of the parent folder. Neither can name a
        // shortcut file, though the targets themselves are taken for the clipboard.
        const wchar_t* label;
    } cases[] = {
        {L"\\Windows\\a..exe", L"a."},
        {L"\\Windows\\trail .exe", L"trail "},
        {L"\\Windows\\...", L".."},
        {L"\\Windows\\x:y.exe", L"x:y"},
    };
    for (const Case& c : cases) {
        SetClipboard(c.target, KindFile);
        EXPECT_EQ(Run(-1, ID_FILE_PASTE_SHORTCUT, {{IDOK, 0, L""}}), std::vector<Seen>{Message(kShortcutFailed)})
            << c.label;
        // The label is derived even when the shortcut is then refused, which shows that the
        // refusal concerns this very text.
        EXPECT_EQ(std::wstring(itemTable[kClipboardItem].label), c.label);
        EXPECT_EQ(selectedItem, -1);
    }

    // "Добавить ярлык..." with a file chosen and a label typed.
    const std::wstring program = MakeFile(L"tools\\edit.exe");
    bool picked = false;
    std::vector<Seen> messages;
    WithPopup(
        fileMenu, ID_FILE_ADD_SHORTCUT, [&] { FileMenu(-1); },
        [&](HWND dialog, int number) {
            // Whatever follows the link dialog is recorded and acknowledged, so the comparison
            // below catches a second message as well as a missing one.
            if (number > 0) {
                messages.push_back({WindowText(dialog), BoxText(dialog)});
                PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                return;
            }
            PostMessageW(dialog, WM_COMMAND, IDC_LINK_BROWSE, 0);
            HWND picker = nullptr;
            picked = WaitFor([&] { return (picker = modal::FindDialog(thread_, L"Choose file")) != nullptr; });
            if (picked) {
                pickertest::SetName(picker, program);
                pickertest::ClickButton(picker, IDOK);
                WaitFor([&] { return !IsWindow(picker); });
            }
            SetDlgItemTextW(dialog, IDC_LINK_LABEL, L"new?");
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
    EXPECT_TRUE(picked);
    EXPECT_EQ(messages, std::vector<Seen>{Message(kShortcutFailed)});
    // Neither the pasted nor the added shortcuts left a file behind, not even an empty one.
    EXPECT_EQ(Listing(folder), std::vector<std::wstring>{});
    EXPECT_EQ(Entries(), (std::vector<Entry>{{kParentText, kImageParent}}));
}

TEST_F(FileOpsTest, AddingAFolderTakesTheTypedNameAlsoOnCancel)
{
    const std::wstring folder = MakeFolder(L"shown");
    ASSERT_TRUE(ShowPimWindow(folder.c_str()));
    struct Case {
        INT_PTR answer;
        // The name is taken from the edit field whichever button closes the dialog, so "Photos" is
        // made although the answer is IDCANCEL. An empty name makes no folder and gives no
        // message.
        const wchar_t* typed;
        bool made;
        bool refused;  // told with the rename failure message
    } cases[] = {
        {IDOK, L"Music", true, false},
        {IDCANCEL, L"Photos", true, false},
        {IDOK, L"", false, false},
        {IDOK, L"..\\Beside", false, true},
        {IDOK, L"x:y", false, true},
        {IDOK, L"a|b", false, true},
        {IDOK, L"dot.", false, true},
        {IDOK, L"trail ", false, true},
        {IDOK, L"..", false, true},
    };
    for (const Case& c : cases) {
        // The first step fills in the name and gives the case's answer. The second acknowledges
        // the refusal, where there is one.
        const std::vector<Seen> seen =
            Run(-1, ID_FILE_ADD_FOLDER, {{c.answer, IDC_FOLDER_NAME, c.typed}, {IDOK, 0, L""}});
        ASSERT_GE(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, L"Имя каталога");
        const std::vector<Seen> messages(seen.begin() + 1, seen.end());
        EXPECT_EQ(messages, c.refused ? std::vector<Seen>{Message(kRenameFailed)} : std::vector<Seen>{})
            << c.answer;
        if (c.made) {
            EXPECT_TRUE(Exists(folder + L"\\" + c.typed)) << c.answer;
            EXPECT_GE(IndexOfEntry(c.typed), 1) << "listed again";
        }
    }
    // The cases share one folder, so its final content sums them up: the two accepted names and
    // nothing from the refused ones.
    EXPECT_EQ(Listing(folder), (std::vector<std::wstring>{L"Music", L"Photos"}));
    // "..\Beside" would have made a folder next to the shown one.
    EXPECT_FALSE(Exists(Base() + L"\\Beside"));
}

TEST_F(FileOpsTest, TheClipboardIsSharedWithThePage)
{
    const std::wstring folder = MakeFolder(L"shown");
    MakeFile(L"shown\\notes.txt");
    ASSERT_TRUE(ShowPimWindow(folder.c_str()));
    Run(Index(L"notes.txt"), ID_FILE_COPY);
    selectedItem = 0;
    // The page pastes from the same clipboard item the popup copied to. It puts the file into the
    // page item chosen by selectedItem, here the first.
    SendMessageW(mainWindow, WM_COMMAND, ID_ITEM_PASTE, 0);
    EXPECT_EQ(std::wstring(itemTable[0].target), folder + L"\\notes.txt");
    EXPECT_STREQ(itemTable[0].label, L"notes");
    // A page item has its kind in the field kind, while the clipboard item keeps it in param1. The
    // paste has to carry it from one to the other.
    EXPECT_EQ(itemTable[0].kind, KindFile);

    // The other way: a folder link copied on the page moves in the view.
    const std::wstring linked = MakeFolder(L"linked");
    // The first item is turned into a link to a folder. Copied on the page, it must arrive with
    // the kind of a folder, so that the view moves the folder itself.
    itemTable[0].kind = KindFolder;
    CopyText(itemTable[0].target, kTargetChars, linked.c_str());
    selectedItem = 0;
    SendMessageW(mainWindow, WM_COMMAND, ID_ITEM_COPY, 0);
    EXPECT_EQ(Run(-1, ID_FILE_PASTE_DELETE).size(), 0u);
    EXPECT_TRUE(Exists(folder + L"\\linked"));
    EXPECT_FALSE(Exists(linked));
}

TEST_F(FileOpsTest, OperationsOnPathsThatDoNotFitAreRefused)
{
    // An entry whose folder + "\" + name passes 119 characters.
    const std::wstring base = Base();
    // With the backslash the path has base.size() + 1 + 119 - base.size() = 120 characters, one
    // more than the 119 that fit. The subtraction is unsigned, so the base must stay shorter than
    // 119 characters.
    const std::wstring name(119 - base.size(), L'n');
    const std::wstring file = MakeFile(name, "long");
    ASSERT_TRUE(ShowPimWindow(base.c_str()));
    const int index = Index(name);
    SetClipboard(L"", 0);
    Run(index, ID_FILE_COPY);
    EXPECT_EQ(itemTable[kClipboardItem].target[0], 0) << "not copied";
    // The message is the only dialog: the path is refused before anything is asked or typed. The
    // rename below likewise skips its dialog.
    EXPECT_EQ(Run(index, ID_FILE_DELETE, {{IDOK, 0, L""}}), std::vector<Seen>{Message(kDeleteFailed)});
    EXPECT_EQ(Run(index, ID_FILE_RENAME, {{IDOK, 0, L""}}), std::vector<Seen>{Message(kRenameFailed)});
    EXPECT_TRUE(Exists(file));

    // A paste whose destination would not fit.
    const std::wstring deep = MakeFolder(std::wstring(119 - base.size() - 6, L'd'));
    MakeFile(L"short.txt");
    SetClipboard(base + L"\\short.txt", KindFile);
    ASSERT_TRUE(ShowPimWindow(deep.c_str()));
    EXPECT_EQ(Run(-1, ID_FILE_PASTE, {{IDOK, 0, L""}}), std::vector<Seen>{Message(kPasteFailed)});
    EXPECT_EQ(Run(-1, ID_FILE_PASTE_SHORTCUT, {{IDOK, 0, L""}}), std::vector<Seen>{Message(kShortcutFailed)});
}

TEST_F(FileOpsTest, ARefusedCopySaysWhyAndLeavesNothingToPaste)
{
    const std::wstring base = Base();
    const std::wstring earlier = MakeFolder(L"earlier");
    MakeFile(L"earlier\\kept.txt");
    const std::wstring name(119 - base.size(), L'n');
    MakeFile(name, "long");
    ASSERT_TRUE(ShowPimWindow(base.c_str()));
    // A folder copied before.
    SetClipboard(earlier, KindFolder);
    // SetClipboard doesn't set the label, so it is filled here. Otherwise the check that the
    // refused copy empties it would prove nothing.
    CopyText(itemTable[kClipboardItem].label, kLabelChars, L"earlier");

    EXPECT_EQ(Run(Index(name), ID_FILE_COPY, {{IDOK, 0, L""}}), std::vector<Seen>{Message(kCopyTooLong)});
    // The clipboard is emptied, not left as it was. Otherwise a user who missed the message would
    // paste or move the folder copied earlier.
    EXPECT_EQ(itemTable[kClipboardItem].target[0], 0);
    EXPECT_EQ(itemTable[kClipboardItem].label[0], 0);
    Run(-1, 0);
    EXPECT_TRUE(Greyed(ID_FILE_PASTE));
    EXPECT_TRUE(Greyed(ID_FILE_PASTE_DELETE)) << "nothing to move";
    EXPECT_TRUE(Greyed(ID_FILE_PASTE_SHORTCUT));
    EXPECT_EQ(Content(earlier + L"\\kept.txt"), "x");
}

TEST_F(FileOpsTest, FoldersWhosePathsWouldNotFitAreRefusedWithAReason)
{
    const std::wstring base = Base();
    ASSERT_TRUE(ShowPimWindow(base.c_str()));
    // With the base and the backslash this makes a path of 121 characters, above the limit of 119.
    const std::wstring name(120 - base.size(), L'f');
    EXPECT_EQ(Run(-1, ID_FILE_ADD_FOLDER, {{IDOK, IDC_FOLDER_NAME, name}, {IDOK, 0, L""}}),
              (std::vector<Seen>{{L"Имя каталога", L""}, Message(kFolderTooLong)}));
    EXPECT_FALSE(Exists(base + L"\\" + name));

    // A folder shown by a path without its leading backslash whose rebuilt
    // path would pass the buffers: the popup has no folder to work in.
    const std::wstring unrooted = base.substr(1) + L"\\" + std::wstring(119 - base.size(), L'p');
    ASSERT_EQ(unrooted.size(), 119u);
    ASSERT_TRUE(ShowPimWindow(unrooted.c_str()));
    Seen seen;
    // Run expects the popup to show, and here none does: the message comes in its place. So the
    // test waits for a dialog only.
    const bool told = WithDialog([] { FileMenu(-1); },
                                 [&](HWND box) {
                                     seen = {WindowText(box), BoxText(box)};
                                     PostMessageW(box, WM_COMMAND, IDOK, 0);
                                 });
    EXPECT_TRUE(told);
    EXPECT_EQ(seen, Message(kShownFolderTooLong));
}

TEST(DeviceFileName, RefusesWhatTheFileSystemWouldRefuseChangeOrReadAsAPath)
{
    struct Case {
        // Dots and blanks are refused only at the end: "a..b" and " lead" pass, "dot." and "trail
        // " don't. Control characters are refused in three ranges, here 0x1F, 0x7F and 0x85. In
        // those literals the y ends the escape, since it is no hexadecimal digit; a letter from a
        // to f there would be read as part of the number.
        const wchar_t* name;
        bool holds;
    } cases[] = {
        {L"note.txt", true},
        {L"a", true},
        {L".profile", true},
        {L"a..b", true},
        {L" lead", true},
        {L"Заметки 2.txt", true},
        {L"", false},
        {L".", false},
        {L"..", false},
        {L"....", false},
        {L"dot.", false},
        {L"trail ", false},
        {L"x\\y", false},
        {L"x/y", false},
        {L"x:y.txt", false},
        {L"x*y", false},
        {L"x?y", false},
        {L"x\"y", false},
        {L"x<y", false},
        {L"x>y", false},
        {L"x|y", false},
        {L"x\ty", false},
        {L"x\x1Fy", false},
        {L"x\x7Fy", false},
        {L"x\x85y", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDeviceFileName(c.name), c.holds) << testing::PrintToString(std::wstring(c.name));
    EXPECT_FALSE(IsDeviceFileName(nullptr));
}

// ---------------------------------------------------------------- hostile ground

// The commands on hostile ground, each case in a folder of its own (its set,
// furnished alike): the whole device is taken before and after the command,
// and only the change asked for, or none, shows, with the messages the user
// gets. The suite runs alone (run_alone.txt), so that no other test
// changes the device meanwhile.
class HostileFileOps : public FileOpsTest {
protected:
    // The entry text that stands for the parent entry in a case.
    static constexpr const wchar_t* kParent = L"..";

    // The cases are written as positional lists, so the order of these fields counts: a new one
    // belongs at the end, with a default, or the values of the existing cases shift. The paths are
    // relative to the set because its full path is known only when the case runs.
    struct Case {
        std::string name;
        const wchar_t* copied;  // copied through the popup first, below the set (null: none)
        const wchar_t* shown;   // the folder the popup opens in, below the set ("": the set)
        const wchar_t* entry;   // the entry it opens on (null: none; kParent: the parent entry)
        UINT command;
        std::vector<Step> steps;
        std::vector<std::wstring> messages;  // the message boxes that show, in turn
        std::vector<std::string> changes;    // "gone X", "added X" or "changed X", X below the set
        // Put into the clipboard as it is, below the set, with its kind
        // (instead of copied).
        const wchar_t* clipboard = nullptr;
        int16_t kind = KindFile;
        // Before the list is shown.
        std::function<void(const std::wstring& set)> prepare = nullptr;
        // Held open without sharing while the command runs, below the set.
        const wchar_t* held = nullptr;
        // After the list is shown and before the device is taken.
        std::function<void(const std::wstring& set)> afterListing = nullptr;
        // What the clipboard holds afterwards, below the set ("": empty; null:
        // not looked at).
        const wchar_t* clipboardAfter = nullptr;
        // The file the first dialog's picker chooses, below the set (null: none).
        const wchar_t* pick = nullptr;
    };

    // The set of case number: its name is of one length for every case.
    static std::wstring SetName(int number)
    {
        wchar_t name[8];
        // Two digits give one length from set01 to set99. The test on path lengths counts on this:
        // it computes its names from the length of SetName(1).
        swprintf(name, ARRAYSIZE(name), L"set%02d", number);
        return name;
    }

    // What every set holds before its case prepares it.
    static void Furnish(const std::wstring& set)
    {
        // A folder must come before what lies in it, since CreateDirectoryW makes only the last
        // part of a path.
        for (const wchar_t* folder : {L"folder", L"folder\\sub", L"target"})
            ASSERT_TRUE(CreateDirectoryW((set + L"\\" + folder).c_str(), nullptr));
        WriteText(set + L"\\file.txt", "file");
        WriteText(set + L"\\folder\\a.txt", "a");
        WriteText(set + L"\\folder\\sub\\b.txt", "b");
    }

    // Every case goes through the same order: a fresh set, the clipboard, prepare, the listing,
    // afterListing, the first snapshot, the command, the second snapshot. What happens before the
    // first snapshot is not counted as a change, so a case lists only what its command does.
    void RunCases(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A new set for each case, also across several calls in one test. The sets of earlier
            // cases stay on the disk but are the same in both snapshots, so they don't show.
            const std::wstring set = MakeFolder(SetName(++sets_));
            Furnish(set);
            SetClipboard(L"", KindEmpty);
            if (c.copied) {
                const std::wstring copied = set + L"\\" + c.copied;
                // Splits the path into folder and name, as the copy is made through the popup:
                // "folder\a.txt" would show the set's "folder" and copy the entry "a.txt".
                const size_t last = copied.rfind(L'\\');
                ASSERT_TRUE(ShowPimWindow(copied.substr(0, last).c_str()));
                Run(Index(copied.substr(last + 1)), ID_FILE_COPY);
                EXPECT_EQ(std::wstring(itemTable[kClipboardItem].target), copied);
            }
            if (c.clipboard)
                SetClipboard(set + L"\\" + c.clipboard, c.kind);
            // After the copy and before the listing: a case can make the copied file read-only or
            // fill the target folder, and the list still shows the result.
            if (c.prepare)
                c.prepare(set);
            ASSERT_TRUE(ShowPimWindow(c.shown[0] ? (set + L"\\" + c.shown).c_str() : set.c_str()));
            // Now the list is out of date on purpose: it still shows entries that are gone or have
            // become something else.
            if (c.afterListing)
                c.afterListing(set);
            const Snapshot before = TakeSnapshot(L"C:");
            HANDLE held = INVALID_HANDLE_VALUE;
            if (c.held) {
                // Opened after the first snapshot and closed before the second, so neither has to
                // read a file that others can't open.
                held = CreateFileW((set + L"\\" + c.held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
                EXPECT_NE(held, INVALID_HANDLE_VALUE) << "held open";
            }
            // No entry gives -1 and the parent entry 0. Any other name is looked up in the list,
            // which must show it at this point.
            const int index = !c.entry ? -1 : std::wstring(c.entry) == kParent ? 0 : Index(c.entry);
            std::vector<std::wstring> messages;
            // The dialogs that ask for a name have other captions and are left out here, so a case
            // lists only the message boxes its user gets.
            for (const Seen& seen : Run(index, c.command, c.steps, c.pick ? set + L"\\" + c.pick : L""))
                if (seen.caption == L"Velk Menu II")
                    messages.push_back(seen.text);
            if (held != INVALID_HANDLE_VALUE)
                CloseHandle(held);
            EXPECT_EQ(messages, c.messages);
            if (c.clipboardAfter) {
                EXPECT_EQ(std::wstring(itemTable[kClipboardItem].target),
                          c.clipboardAfter[0] ? set + L"\\" + c.clipboardAfter : L"");
            }
            std::vector<std::string> expected;
            for (const std::string& change : c.changes) {
                const size_t space = change.find(' ');
                // Puts the path of the set between the verb and the relative path: "gone
                // \file.txt" becomes "gone ", the set and "\file.txt". Only the first blank
                // divides the two, so names may hold blanks themselves.
                expected.push_back(change.substr(0, space + 1) + Ascii(set) + change.substr(space + 1));
            }
            // A case may list its changes in any readable order. They are sorted for the
            // comparison with what Differences returns.
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Differences(before, TakeSnapshot(L"C:")), expected) << "the device's tree";
            // Nothing of this case's clipboard is left for the next one or for the next test.
            SetClipboard(L"", KindEmpty);
        }
    }

    static std::wstring Question(const wchar_t* name)
    {
        return std::wstring(L"Do you want to delete \"") + name + L"\" and all its files?";
    }

    static void ReadOnly(const std::wstring& path)
    {
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY)) << Ascii(path);
    }

    static inline const Step kOk = {IDOK, 0, L""};
    static inline const Step kYes = {IDYES, 0, L""};

    int sets_ = 0;
};

TEST_F(HostileFileOps, AFolderNeverGoesIntoItselfAndTheParentEntryIsNoFile)
{
    // A case with no steps and no messages is one whose command is grey: choosing it must change
    // nothing. The sources spelled with ".." or "." reach a folder by another name, so a plain
    // comparison of the texts would not see that source and destination overlap. For paste on the
    // parent entry, the new file must land in \target, the shown folder, not one level up.
    RunCases({
        {"move a folder into itself", L"folder", L"folder", nullptr, ID_FILE_PASTE_DELETE, {kOk}, {kMoveFailed}, {}},
        {"move a folder into its own sub-folder", L"folder", L"folder\\sub", nullptr, ID_FILE_PASTE_DELETE, {kOk},
         {kMoveFailed}, {}},
        {"move a folder into the folder it is in", L"folder", L"", nullptr, ID_FILE_PASTE_DELETE, {kOk}, {kMoveFailed},
         {}},
        {"move a folder into its sub-folder, named through \"..\"", nullptr, L"folder\\sub", nullptr,
         ID_FILE_PASTE_DELETE, {kOk}, {kMoveFailed}, {}, L"target\\..\\folder", KindFolder},
        {"copy a file onto itself, named through \"..\"", nullptr, L"", nullptr, ID_FILE_PASTE, {kOk},
         {kPasteFailed}, {}, L"target\\..\\file.txt"},
        {"paste a folder: not offered", L"folder", L"folder\\sub", nullptr, ID_FILE_PASTE, {}, {}, {}},
        {"move a folder named with its closing backslash", nullptr, L"target", nullptr, ID_FILE_PASTE_DELETE, {kOk},
         {kMoveFailed}, {}, L"folder\\", KindFolder},

        {"delete the parent entry: not offered", nullptr, L"target", kParent, ID_FILE_DELETE, {}, {}, {}},
        {"rename the parent entry: not offered", nullptr, L"target", kParent, ID_FILE_RENAME, {}, {}, {}},
        {"copy the parent entry: not offered", nullptr, L"target", kParent, ID_FILE_COPY, {}, {}, {}},
        {"paste on the parent entry: into the shown folder", L"file.txt", L"target", kParent, ID_FILE_PASTE, {}, {},
         {"added \\target\\file.txt"}},
        {"paste & delete on the parent entry: into the shown folder", L"file.txt", L"target", kParent,
         ID_FILE_PASTE_DELETE, {}, {}, {"gone \\file.txt", "added \\target\\file.txt"}},
        {"paste a shortcut on the parent entry: into the shown folder", L"file.txt", L"target", kParent,
         ID_FILE_PASTE_SHORTCUT, {}, {}, {"added \\target\\file.lnk"}},
        {"a new folder on the parent entry: in the shown folder", nullptr, L"target", kParent, ID_FILE_ADD_FOLDER,
         {{IDOK, IDC_FOLDER_NAME, L"made"}}, {}, {"added \\target\\made"}},
        {"move a clipboard that names a parent entry", nullptr, L"target", nullptr, ID_FILE_PASTE_DELETE, {kOk},
         {kMoveFailed}, {}, L"folder\\sub\\..", KindFolder},
        {"move a clipboard that names a folder as \".\"", nullptr, L"target", nullptr, ID_FILE_PASTE_DELETE, {kOk},
         {kMoveFailed}, {}, L"folder\\.", KindFolder},
        {"paste a clipboard that names a parent entry", nullptr, L"target", nullptr, ID_FILE_PASTE, {kOk},
         {kPasteFailed}, {}, L"folder\\sub\\.."},
        {"paste a shortcut to a parent entry", nullptr, L"target", nullptr, ID_FILE_PASTE_SHORTCUT, {kOk},
         {kShortcutFailed}, {}, L"folder\\.."},
    });
}

TEST_F(HostileFileOps, ReservedCharactersAndReadOnlyFiles)
{
    // These names go straight into the clipboard, since no listed entry could have them.
    // "fi?e.txt" and "*.txt" would match file.txt if they were used as search patterns, so an
    // unchanged device shows that they were not. "file.txt." could be read as file.txt by a system
    // that drops the closing dot.
    RunCases({
        {"paste a name with a wildcard", nullptr, L"target", nullptr, ID_FILE_PASTE, {kOk}, {kPasteFailed}, {},
         L"fi?e.txt"},
        {"move a name with a wildcard", nullptr, L"target", nullptr, ID_FILE_PASTE_DELETE, {kOk}, {kMoveFailed}, {},
         L"*.txt"},
        {"paste a shortcut to a name with a wildcard", nullptr, L"target", nullptr, ID_FILE_PASTE_SHORTCUT, {kOk},
         {kShortcutFailed}, {}, L"fi?e.txt"},
        {"paste a name with a colon", nullptr, L"target", nullptr, ID_FILE_PASTE, {kOk}, {kPasteFailed}, {},
         L"file.txt:stream"},
        {"move a name with a colon", nullptr, L"target", nullptr, ID_FILE_PASTE_DELETE, {kOk}, {kMoveFailed}, {},
         L"file.txt:stream"},
        {"paste a name with a trailing dot", nullptr, L"target", nullptr, ID_FILE_PASTE, {kOk}, {kPasteFailed}, {},
         L"file.txt."},

        {"delete a read-only file", nullptr, L"", L"file.txt", ID_FILE_DELETE, {}, {}, {"gone \\file.txt"}, nullptr,
         KindFile, [](const std::wstring& set) { ReadOnly(set + L"\\file.txt"); }},
        {"delete a tree with a read-only file and folder", nullptr, L"", L"folder", ID_FILE_DELETE, {kYes},
         {Question(L"folder")},
         {"gone \\folder", "gone \\folder\\a.txt", "gone \\folder\\sub", "gone \\folder\\sub\\b.txt"},
         nullptr, KindFile,
         [](const std::wstring& set) {
             // Both the file and the folder holding it get the attribute, so the delete has to
             // clear it on folders as well.
             ReadOnly(set + L"\\folder\\sub\\b.txt");
             ReadOnly(set + L"\\folder\\sub");
         }},
        {"move a read-only file", L"file.txt", L"target", nullptr, ID_FILE_PASTE_DELETE, {}, {},
         {"gone \\file.txt", "added \\target\\file.txt"}, nullptr, KindFile,
         [](const std::wstring& set) { ReadOnly(set + L"\\file.txt"); }},
        {"paste over a read-only file", L"file.txt", L"target", nullptr, ID_FILE_PASTE, {kOk}, {kPasteFailed}, {},
         nullptr, KindFile,
         [](const std::wstring& set) {
             // Written first and protected afterwards, since a read-only file can't be opened for
             // writing. The empty list of changes then proves that its content is still "kept".
             WriteText(set + L"\\target\\file.txt", "kept");
             ReadOnly(set + L"\\target\\file.txt");
         }},
        {"move onto a read-only file", L"file.txt", L"target", nullptr, ID_FILE_PASTE_DELETE, {kOk}, {kMoveFailed},
         {}, nullptr, KindFile,
         [](const std::wstring& set) {
             WriteText(set + L"\\target\\file.txt", "kept");
             ReadOnly(set + L"\\target\\file.txt");
         }},
        {"rename a read-only file", nullptr, L"", L"file.txt", ID_FILE_RENAME,
         {{IDOK, IDC_LINK_LABEL, L"renamed.txt"}}, {}, {"gone \\file.txt", "added \\renamed.txt"}, nullptr, KindFile,
         [](const std::wstring& set) { ReadOnly(set + L"\\file.txt"); }},
    });
}

TEST_F(HostileFileOps, FilesInUseAndEntriesThatVanishAfterTheListing)
{
    // Works from the innermost file outwards, because RemoveDirectoryW takes only empty folders.
    const auto removeFolder = [](const std::wstring& set) {
        ASSERT_TRUE(DeleteFileW((set + L"\\folder\\sub\\b.txt").c_str()));
        ASSERT_TRUE(RemoveDirectoryW((set + L"\\folder\\sub").c_str()));
        ASSERT_TRUE(DeleteFileW((set + L"\\folder\\a.txt").c_str()));
        ASSERT_TRUE(RemoveDirectoryW((set + L"\\folder").c_str()));
    };
    // Several of these turn on what stays. With b.txt held open, deleting "folder" takes only
    // a.txt: sub is not empty and so remains, and with it the folder. The user gets one failure
    // message after the question.
    RunCases({
        {"delete a file in use", nullptr, L"", L"file.txt", ID_FILE_DELETE, {kOk}, {kDeleteFailed}, {}, nullptr,
         KindFile, nullptr, L"file.txt"},
        {"delete a tree with a file in use: the rest goes", nullptr, L"", L"folder", ID_FILE_DELETE, {kYes, kOk},
         {Question(L"folder"), kDeleteFailed}, {"gone \\folder\\a.txt"}, nullptr, KindFile, nullptr,
         L"folder\\sub\\b.txt"},
        {"move a file in use", L"file.txt", L"target", nullptr, ID_FILE_PASTE_DELETE, {kOk}, {kMoveFailed}, {},
         nullptr, KindFile, nullptr, L"file.txt"},
        {"copy a file in use", L"file.txt", L"target", nullptr, ID_FILE_PASTE, {kOk}, {kPasteFailed}, {}, nullptr,
         KindFile, nullptr, L"file.txt"},
        {"paste over a file in use", L"file.txt", L"target", nullptr, ID_FILE_PASTE, {kOk}, {kPasteFailed}, {},
         nullptr, KindFile, [](const std::wstring& set) { WriteText(set + L"\\target\\file.txt", "kept"); },
         L"target\\file.txt"},
        {"rename a file in use", nullptr, L"", L"file.txt", ID_FILE_RENAME,
         {{IDOK, IDC_LINK_LABEL, L"renamed.txt"}, kOk}, {kRenameFailed}, {}, nullptr, KindFile, nullptr, L"file.txt"},
        // The open file goes along with its folder, whole.
        {"move a folder holding a file in use", L"folder", L"target", nullptr, ID_FILE_PASTE_DELETE, {}, {},
         {"gone \\folder", "gone \\folder\\a.txt", "gone \\folder\\sub", "gone \\folder\\sub\\b.txt",
          "added \\target\\folder", "added \\target\\folder\\a.txt", "added \\target\\folder\\sub",
          "added \\target\\folder\\sub\\b.txt"},
         nullptr, KindFolder, nullptr, L"folder\\sub\\b.txt"},

        {"delete a folder gone since the listing", nullptr, L"", L"folder", ID_FILE_DELETE, {kYes, kOk},
         {Question(L"folder"), kDeleteFailed}, {}, nullptr, KindFile, nullptr, nullptr, removeFolder},
        {"delete a file gone since the listing", nullptr, L"", L"file.txt", ID_FILE_DELETE, {kOk}, {kDeleteFailed},
         {}, nullptr, KindFile, nullptr, nullptr,
         [](const std::wstring& set) { DeleteFileW((set + L"\\file.txt").c_str()); }},
        {"delete a folder that became a file since the listing", nullptr, L"", L"folder", ID_FILE_DELETE,
         {kYes, kOk}, {Question(L"folder"), kDeleteFailed}, {}, nullptr, KindFile, nullptr, nullptr,
         [&](const std::wstring& set) {
             // The list still shows a folder, so the delete asks its question. It then finds a
             // file of that name, leaves it alone and reports the failure.
             removeFolder(set);
             WriteText(set + L"\\folder", "now a file");
         }},
        {"delete a file that became a folder since the listing", nullptr, L"", L"file.txt", ID_FILE_DELETE, {kOk},
         {kDeleteFailed}, {}, nullptr, KindFile, nullptr, nullptr,
         [](const std::wstring& set) {
             // The reverse: listed as a file, it is deleted without a question. Were it then
             // treated as a folder, inner.txt would go without the user having been asked.
             DeleteFileW((set + L"\\file.txt").c_str());
             CreateDirectoryW((set + L"\\file.txt").c_str(), nullptr);
             WriteText(set + L"\\file.txt\\inner.txt", "inner");
         }},
        {"rename a file gone since the listing", nullptr, L"", L"file.txt", ID_FILE_RENAME,
         {{IDOK, IDC_LINK_LABEL, L"renamed.txt"}, kOk}, {kRenameFailed}, {}, nullptr, KindFile, nullptr, nullptr,
         [](const std::wstring& set) { DeleteFileW((set + L"\\file.txt").c_str()); }},
    });
}

TEST_F(HostileFileOps, AClipboardWhoseSourceWasDeletedAndATreeDeeperThanTheDeletesBound)
{
    const auto removeFile = [](const std::wstring& set) { ASSERT_TRUE(DeleteFileW((set + L"\\file.txt").c_str())); };
    // A chain of folders past the delete's depth, with files along it and a
    // branch beside it: what lies within the depth goes, the chain down to
    // past it stays with all below, and the user is told.
    std::wstring chain = L"deep";
    std::wstring middle;
    // Three levels more than the delete goes down. The names have one letter to keep the path
    // short. The level kept as middle is the tenth, so the depth must be at least seven for it to
    // exist.
    for (int level = 1; level <= kDeleteDepth + 3; ++level) {
        chain += L"\\d";
        if (level == 10)
            middle = chain;
    }
    const std::string mid = Ascii(middle);
    RunCases({
        {"paste a file deleted since it was copied", L"file.txt", L"target", nullptr, ID_FILE_PASTE, {kOk},
         {kPasteFailed}, {}, nullptr, KindFile, nullptr, nullptr, removeFile},
        {"move a file deleted since it was copied", L"file.txt", L"target", nullptr, ID_FILE_PASTE_DELETE, {kOk},
         {kMoveFailed}, {}, nullptr, KindFile, nullptr, nullptr, removeFile},
        {"move a folder deleted since it was copied", L"folder", L"target", nullptr, ID_FILE_PASTE_DELETE, {kOk},
         {kMoveFailed}, {}, nullptr, KindFolder, nullptr, nullptr,
         [](const std::wstring& set) {
             DeleteFileW((set + L"\\folder\\sub\\b.txt").c_str());
             RemoveDirectoryW((set + L"\\folder\\sub").c_str());
             DeleteFileW((set + L"\\folder\\a.txt").c_str());
             // Only the last removal is checked: it fails if anything is left in the folder, and
             // so covers the three before it.
             ASSERT_TRUE(RemoveDirectoryW((set + L"\\folder").c_str()));
         }},
        // A shortcut names a path: it is made to what was copied, as one to a
        // file on a card that is out.
        {"paste a shortcut to a file deleted since it was copied", L"file.txt", L"target", nullptr,
         ID_FILE_PASTE_SHORTCUT, {}, {}, {"added \\target\\file.lnk"}, nullptr, KindFile, nullptr, nullptr, removeFile},

        {"delete a tree deeper than the delete reaches", nullptr, L"", L"deep", ID_FILE_DELETE, {kYes, kOk},
         {Question(L"deep"), kDeleteFailed},
         {"gone \\deep\\top.txt", "gone \\deep\\side", "gone \\deep\\side\\x.txt", "gone \\" + mid + "\\mid.txt"},
         nullptr, KindFile,
         [&](const std::wstring& set) {
             std::wstring path = set;
             // Makes the chain one folder at a time. For "deep\d" the first turn takes the
             // characters 0 to 3, the next starts at 5 and takes "d", then at becomes 7, past the
             // length of 6, and the loop ends.
             for (size_t at = 0; at <= chain.size();) {
                 size_t end = chain.find(L'\\', at);
                 if (end == std::wstring::npos)
                     end = chain.size();
                 path += L"\\" + chain.substr(at, end - at);
                 ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
                 at = end + 1;
             }
             // Lies at the end of the chain, below the reach of the delete. It is not among the
             // expected changes, so it has to survive, while top.txt, x.txt and mid.txt go.
             WriteText(path + L"\\leaf.txt", "leaf");
             WriteText(set + L"\\deep\\top.txt", "top");
             ASSERT_TRUE(CreateDirectoryW((set + L"\\deep\\side").c_str(), nullptr));
             WriteText(set + L"\\deep\\side\\x.txt", "x");
             WriteText(set + L"\\" + middle + L"\\mid.txt", "mid");
         }},
    });
}

TEST_F(HostileFileOps, PathsOfOneHundredEighteenToOneHundredTwentyTwoCharactersFitUpToTheBuffersOrAreRefusedWhole)
{
    // The buffers hold 120 characters with the terminator: paths of up to 119.
    const size_t set = Base().size() + 1 + SetName(1).size();
    // The cases keep plain pointers to these texts. A list doesn't move its elements when it
    // grows, so the pointers stay good; a vector would move its strings, and the short ones would
    // take their characters with them.
    std::list<std::wstring> names;
    const auto keep = [&](const std::wstring& text) { return names.emplace_back(text).c_str(); };
    // Returns a prepare step that writes a file at the given place in the set. It keeps only the
    // pointer, so the text must be one held by keep.
    const auto file = [](const wchar_t* relative) {
        return [relative](const std::wstring& at) {
            const std::wstring path = at + L"\\" + relative;
            const size_t last = path.rfind(L'\\');
            // Makes the one folder the file needs. For a file directly in the set that folder
            // exists already and the call just fails, so its result isn't checked.
            CreateDirectoryW(path.substr(0, last).c_str(), nullptr);
            WriteText(path, "long");
        };
    };
    std::vector<Case> cases;
    for (size_t length = 118; length <= 122; ++length) {
        const bool fits = length <= 119;
        // An entry of the set whose path is length characters long.
        const std::wstring entry(length - set - 1, L'e');
        const std::string e = Ascii(entry);
        const wchar_t* name = keep(entry);
        // A folder of the set in which a name of eight characters makes a
        // path of that length.
        const std::wstring holder(length - set - 1 - 1 - 8, L'h');
        const std::string h = Ascii(holder);
        const wchar_t* shown = keep(holder);
        const wchar_t* entryInHolder = keep(holder + L"\\file.txt");
        const wchar_t* folderEntry = keep(entry + L"\\inner.txt");
        const std::string trace = std::to_string(length) + " characters";

        // The step that presses OK is for the refusal. Where the path fits, no dialog comes and
        // the step isn't used.
        cases.push_back({"delete a file, " + trace, nullptr, L"", name, ID_FILE_DELETE, {kOk},
                         fits ? std::vector<std::wstring>{} : std::vector<std::wstring>{kDeleteFailed},
                         fits ? std::vector<std::string>{"gone \\" + e} : std::vector<std::string>{}, nullptr,
                         KindFile, file(name)});
        // A folder that fits is asked about, one that doesn't is refused at once, without the
        // question. Inside it, \inner.txt adds ten characters: at 119 the file's path has 129 and
        // still has to be deleted.
        cases.push_back({"delete a folder, " + trace, nullptr, L"", name, ID_FILE_DELETE, {fits ? kYes : kOk},
                         {fits ? Question(name) : std::wstring(kDeleteFailed)},
                         fits ? std::vector<std::string>{"gone \\" + e, "gone \\" + e + "\\inner.txt"}
                              : std::vector<std::string>{},
                         nullptr, KindFile, file(folderEntry)});
        // The old and the new name have the same length, so both paths fit or neither does. In the
        // second case the message is the first box; it has no edit field, so the text typed into
        // it goes nowhere.
        cases.push_back({"rename a file, " + trace, nullptr, shown, L"file.txt", ID_FILE_RENAME,
                         {{IDOK, IDC_LINK_LABEL, L"new1.txt"}, kOk},
                         fits ? std::vector<std::wstring>{} : std::vector<std::wstring>{kRenameFailed},
                         fits ? std::vector<std::string>{"gone \\" + h + "\\file.txt", "added \\" + h + "\\new1.txt"}
                              : std::vector<std::string>{},
                         nullptr, KindFile, file(entryInHolder)});
        // Copying changes nothing on the disk, so this case looks at the clipboard: the full path
        // where it fits, empty where it doesn't.
        cases.push_back({"copy a file, " + trace, nullptr, L"", name, ID_FILE_COPY, {kOk},
                         fits ? std::vector<std::wstring>{} : std::vector<std::wstring>{kCopyTooLong}, {}, nullptr,
                         KindFile, file(name), nullptr, nullptr, fits ? name : L""});
        // The source path is short, so the length of the destination alone decides.
        cases.push_back({"paste a file, " + trace, L"file.txt", shown, nullptr, ID_FILE_PASTE, {kOk},
                         fits ? std::vector<std::wstring>{} : std::vector<std::wstring>{kPasteFailed},
                         fits ? std::vector<std::string>{"added \\" + h + "\\file.txt"} : std::vector<std::string>{},
                         nullptr, KindFile, [shown](const std::wstring& at) {
                             CreateDirectoryW((at + L"\\" + shown).c_str(), nullptr);
                         }});
        cases.push_back({"move a file, " + trace, L"file.txt", shown, nullptr, ID_FILE_PASTE_DELETE, {kOk},
                         fits ? std::vector<std::wstring>{} : std::vector<std::wstring>{kMoveFailed},
                         fits ? std::vector<std::string>{"gone \\file.txt", "added \\" + h + "\\file.txt"}
                              : std::vector<std::string>{},
                         nullptr, KindFile, [shown](const std::wstring& at) {
                             CreateDirectoryW((at + L"\\" + shown).c_str(), nullptr);
                         }});
        cases.push_back({"paste a shortcut, " + trace, L"file.txt", shown, nullptr, ID_FILE_PASTE_SHORTCUT, {kOk},
                         fits ? std::vector<std::wstring>{} : std::vector<std::wstring>{kShortcutFailed},
                         fits ? std::vector<std::string>{"added \\" + h + "\\file.lnk"} : std::vector<std::string>{},
                         nullptr, KindFile, [shown](const std::wstring& at) {
                             CreateDirectoryW((at + L"\\" + shown).c_str(), nullptr);
                         }});
        // The typed label "file" becomes file.lnk, eight characters again. The picked file is the
        // set's own file.txt, whose path is short, so the refusal can only come from the path of
        // the new shortcut.
        cases.push_back({"a new shortcut, " + trace, nullptr, shown, nullptr, ID_FILE_ADD_SHORTCUT,
                         {{IDOK, IDC_LINK_LABEL, L"file"}, kOk},
                         fits ? std::vector<std::wstring>{} : std::vector<std::wstring>{kShortcutFailed},
                         fits ? std::vector<std::string>{"added \\" + h + "\\file.lnk"} : std::vector<std::string>{},
                         nullptr, KindFile, [shown](const std::wstring& at) {
                             CreateDirectoryW((at + L"\\" + shown).c_str(), nullptr);
                         },
                         nullptr, nullptr, nullptr, L"file.txt"});
        cases.push_back({"a new folder, " + trace, nullptr, L"", nullptr, ID_FILE_ADD_FOLDER,
                         {{IDOK, IDC_FOLDER_NAME, entry}, kOk},
                         fits ? std::vector<std::wstring>{} : std::vector<std::wstring>{kFolderTooLong},
                         fits ? std::vector<std::string>{"added \\" + e} : std::vector<std::string>{}});
    }
    // Nine cases for each of five lengths make 45 sets, within the two digits SetName keeps at one
    // length. The names list must live until this call returns.
    RunCases(cases);
}

}  // namespace
