// The device's message box, shown on this thread and driven from a second one
// as a user would: every message the programs show, the longest texts and
// names, the keys and the close box, the owner.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "device.h"
#include "message_box.h"
#include "message_box_check.h"
#include "picker_driver.h"

namespace {

using modal::FindDialog;
using modal::WaitFor;

std::string Narrow(const std::wstring& text)
{
    return testing::PrintToString(text);
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[32] = {};
    GetClassNameW(window, name, ARRAYSIZE(name));
    return name;
}

std::wstring WindowText(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, ARRAYSIZE(text));
    return text;
}

// Shows the box on this thread and runs drive on a second thread with it.
// A box that does not show, or that drive leaves open, fails the test and is
// ended, so that no test hangs. Returns what DeviceMessageBox returned.
int Show(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type,
         const std::function<void(HWND box)>& drive)
{
    const DWORD thread = GetCurrentThreadId();
    std::thread driver([&] {
        HWND box = nullptr;
        if (!WaitFor([&] { return (box = FindDialog(thread, caption)) != nullptr; })) {
            ADD_FAILURE() << "the message box \"" << Narrow(caption) << "\" did not show";
            return;
        }
        drive(box);
        if (!WaitFor([&] { return !IsWindow(box); })) {
            ADD_FAILURE() << "the message box is still open";
            for (int id : {IDCANCEL, IDOK, IDNO, IDIGNORE, IDCONTINUE})
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        }
    });
    const int answer = DeviceMessageBox(owner, text.c_str(), caption.c_str(), type);
    driver.join();
    return answer;
}

void Click(HWND box, int id)
{
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

// A key as the keyboard gives it: to the control with the focus.
void PressKey(HWND box, UINT key)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    HWND target = GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info) && info.hwndFocus
                      ? info.hwndFocus
                      : box;
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

struct Message {
    const char* where;
    std::wstring text;
    std::wstring caption;
    UINT type;
    std::vector<int> buttons;
};

const std::wstring kLongName(200, L'x');
const std::wstring kLongSpacedName =
    L"Letters and notes of the summer holidays at the seaside with all the photographs of the children";

std::vector<Message> ProgramsMessages()
{
    const std::vector<int> ok = {IDOK}, yesNo = {IDYES, IDNO};
    return {
        {"home screen: initialise the page files",
         L"Do you want to initialize the page files?\n\"No\" aborts the application.", L"Velk Menu II",
         MB_YESNOCANCEL | MB_TOPMOST, {IDYES, IDNO, IDCANCEL}},
        {"home screen: unreadable repetition", L"BLOB ERROR", L"Velk Menu", MB_OK, ok},
        {"folder view: delete a folder of a long name",
         L"Do you want to delete \"" + kLongName + L"\" and all its files?", L"Velk Menu II",
         MB_YESNO | MB_ICONQUESTION, yesNo},
        {"folder view: delete a folder of a long name with spaces",
         L"Do you want to delete \"" + kLongSpacedName + L"\" and all its files?", L"Velk Menu II",
         MB_YESNO | MB_ICONQUESTION, yesNo},
        {"folder view: delete failed",
         L"Can't delete this file.\nIt may be in use or have a file attribute which prevents deletion.",
         L"Velk Menu II", MB_ICONERROR, ok},
        {"folder view: rename failed",
         L"Can't rename this file.\nIt may be in use or have a file attribute which prevents renaming.",
         L"Velk Menu II", MB_ICONERROR, ok},
        {"folder view: shortcut failed", L"Can't create shortcut", L"Velk Menu II", MB_ICONERROR, ok},
        {"folder view: paste failed", L"Can't complete the paste operation.", L"Velk Menu II", MB_ICONWARNING, ok},
        {"folder view: move failed", L"Can't complete the paste & delete operation.", L"Velk Menu II",
         MB_ICONWARNING, ok},
        {"folder view: copy too long", L"Can't copy this file.\nIts path is too long.", L"Velk Menu II",
         MB_ICONWARNING, ok},
        {"folder view: folder too long", L"Can't create this folder.\nIts path is too long.", L"Velk Menu II",
         MB_ICONERROR, ok},
        {"folder view: shown folder too long", L"Can't work in this folder.\nIts path is too long.",
         L"Velk Menu II", MB_ICONERROR, ok},
        {"assign: page data", L"Can't load the page data", L"assign", MB_OK, ok},
        {"assign: page file", L"Can't write to the page file", L"assign", MB_OK, ok},
        {"assign: page full", L"Page 19 is full: 40 links at most.\nRemove a link to add another.", L"assign", MB_OK,
         ok},
        {"assign: path too long", L"The program's path is too long for a link (119 characters at most).", L"assign",
         MB_OK, ok},
        {"assign: folder link", L"This item is a Directory link assigned on the desktop.\nDo you want to remove the link?",
         L"Velk Menu II", MB_YESNO | MB_ICONQUESTION, yesNo},
        {"buttons: permanent", L"Make changes permanent?", L"Button Mapper", MB_YESNO | MB_ICONQUESTION, yesNo},
        {"extmap: cannot associate", L"Can't associate that file type", L"Velk Menu", MB_OK | MB_ICONEXCLAMATION, ok},
        {"extmap: override",
         L"An association may already exist for this file type.  Do you wish to override it?", L"Velk Menu",
         MB_YESNO | MB_ICONQUESTION, yesNo},
        {"extmap: permanent", L"Make changes permanent?", L"Velk Menu", MB_YESNO | MB_ICONQUESTION, yesNo},
        {"shellpick: no path",
         L"The home screen's full path is missing from the command line, so no menu was changed.\n"
         L"Start this program from the home screen's menu.",
         L"Change Default Menu", MB_OK | MB_ICONEXCLAMATION, ok},
        {"shellpick: failures",
         L"Unable to make the following changes:\n\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Casio\\COShell\\MainMenu\n"
         L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Casio\\COShell\\HardIcon\\07\n"
         L"Do you want to make the changes permanent anyway?",
         L"Change Default Menu", MB_YESNO | MB_ICONQUESTION, yesNo},
        {"shellpick: reset", L"Changes will take place after you reset the device.", L"Change Default Menu", MB_OK,
         ok},
        {"status: failure", L"Error!", L"status", MB_OK, ok},
    };
}

// Each message as a program shows it: inside the work area and centred on it,
// the whole text within its static, the caption, the buttons with their
// texts, the icon where one is asked for; each button gives its own answer.
TEST(DeviceMessageBox, EveryMessageOfTheProgramsFitsTheScreen)
{
    for (const Message& m : ProgramsMessages()) {
        SCOPED_TRACE(m.where);
        const int pressed = m.buttons.back();
        const int answer = Show(nullptr, m.text, m.caption, m.type, [&](HWND box) {
            EXPECT_EQ(L"#32770", ClassOf(box));
            EXPECT_TRUE(boxcheck::FitsTheScreen(box));
            RECT r;
            GetWindowRect(box, &r);
            EXPECT_LE(std::abs(r.left - (kScreenWidth - r.right)), 1) << "centred across the work area";
            EXPECT_LE(std::abs(r.top - (kWorkAreaHeight - r.bottom)), 1) << "centred down the work area";
            EXPECT_EQ(m.text, boxcheck::TextOf(box)) << "shown whole";
            EXPECT_EQ(m.caption, WindowText(box));
            for (int id : m.buttons) {
                HWND button = GetDlgItem(box, id);
                ASSERT_NE(nullptr, button) << "button " << id;
                EXPECT_EQ(msgbox::ButtonText(id), WindowText(button));
            }
            const bool wantsIcon = (m.type & MB_ICONMASK) != 0;
            HWND icon = GetDlgItem(box, msgbox::kIconId);
            EXPECT_EQ(wantsIcon, icon != nullptr && SendMessageW(icon, STM_GETICON, 0, 0) != 0);
            EXPECT_EQ((m.type & MB_TOPMOST) != 0, (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
            Click(box, pressed);
        });
        EXPECT_EQ(pressed, answer);
    }
}

std::wstring Words(size_t count)
{
    std::wstring text;
    for (size_t i = 0; i < count; ++i)
        text += L"word" + std::to_wstring(i) + L" ";
    return text;
}

std::wstring ManyLines(int count, const std::wstring& last)
{
    std::wstring text;
    for (int i = 1; i <= count; ++i)
        text += L"Line " + std::to_wstring(i) + L" of the report\n";
    return text + last;
}

bool StartsWith(const std::wstring& text, const std::wstring& start)
{
    return text.compare(0, start.size(), start) == 0;
}

bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The longest texts, names and captions still keep to the screen: a word
// longer than a line is broken, a text higher than the work area is cut with
// an ellipsis before its last line, which stays whole.
TEST(DeviceMessageBox, LongestTextsAndNamesKeepToTheScreen)
{
    const std::wstring question = L"\nDo you want to make the changes permanent anyway?";
    const std::wstring report = L"Unable to make the following changes:\n\n";
    std::wstring longReport = report;
    while (longReport.size() + question.size() < 1000)
        longReport += L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Casio\\COShell\\HardIcon\\0" +
                      std::to_wstring(longReport.size() % 8) + L"\n";
    longReport.resize(1000 - question.size());
    longReport += question;
    const std::wstring path = L"\\Nand Disk\\My Documents\\" + std::wstring(230, L'y') + L".txt";

    struct Case {
        const char* what;
        std::wstring text, caption;
        UINT type;
        bool cut;
        std::wstring keptEnd;  // when cut: what the text still ends with
    } cases[] = {
        {"a name of 255 characters without a space", std::wstring(255, L'W'), L"Velk Menu II",
         MB_YESNO | MB_ICONQUESTION, false, L""},
        {"a path of 260 characters", L"Can't open \"" + path + L"\".", L"Velk Menu II", MB_OK | MB_ICONERROR, false,
         L""},
        {"a name with ampersands", L"Do you want to delete \"Tom & Jerry && Co\" and all its files?",
         L"Velk Menu II", MB_YESNO | MB_ICONQUESTION, false, L""},
        {"a caption longer than the screen", L"Error!",
         L"A caption of a message box that is far longer than the device's screen is wide", MB_OK, false, L""},
        {"no text and no caption", L"", L"", MB_OK, false, L""},
        {"the longest failure report", longReport, L"Change Default Menu", MB_YESNO | MB_ICONQUESTION, true,
         question},
        {"many lines", ManyLines(60, L"Last line of all."), L"Velk Menu", MB_OKCANCEL, true,
         L"\nLast line of all."},
        {"a text far higher than the screen", Words(2000), L"Velk Menu", MB_OK | MB_ICONINFORMATION, true,
         std::wstring(msgbox::kEllipsis)},
        {"one word far higher than the screen", std::wstring(4000, L'M'), L"Velk Menu", MB_OK, true,
         std::wstring(msgbox::kEllipsis)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty caption is found as any dialog of the thread.
        Show(nullptr, c.text, c.caption, c.type, [&](HWND box) {
            EXPECT_TRUE(boxcheck::FitsTheScreen(box));
            const std::wstring shown = boxcheck::TextOf(box);
            if (!c.cut) {
                EXPECT_EQ(c.text, shown);
            } else {
                EXPECT_LT(shown.size(), c.text.size()) << "cut";
                EXPECT_NE(std::wstring::npos, shown.find(msgbox::kEllipsis));
                EXPECT_TRUE(EndsWith(shown, c.keptEnd)) << Narrow(shown);
                const std::wstring start = shown.substr(0, shown.find(msgbox::kEllipsis));
                EXPECT_TRUE(StartsWith(c.text, start)) << "its start is the text's own";
                RECT r;
                GetWindowRect(box, &r);
                EXPECT_GT(r.bottom - r.top, kWorkAreaHeight - 30) << "as much of it as fits the work area";
            }
            Click(box, IDOK);
            Click(box, IDYES);
        });
    }
}

// Return presses the default button (MB_DEFBUTTONn); Escape and the close box
// answer IDCANCEL where there is a Cancel button, IDOK on a box with OK alone,
// and nothing on the others, whose close box is greyed. Where nothing is
// answered, the box is ended afterwards by a click on its last button, which
// is then the answer.
TEST(DeviceMessageBox, KeysAndCloseBoxAnswerAsTheSystemsBox)
{
    enum Action { Return, Escape, CloseBox };
    struct Case {
        UINT type;
        Action action;
        int answer;
    } cases[] = {
        {MB_OK, Return, IDOK},
        {MB_OK, Escape, IDOK},
        {MB_OK, CloseBox, IDOK},
        {MB_OKCANCEL, Return, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, Return, IDCANCEL},
        {MB_OKCANCEL, Escape, IDCANCEL},
        {MB_OKCANCEL, CloseBox, IDCANCEL},
        {MB_YESNO, Return, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, Return, IDNO},
        {MB_YESNO | MB_DEFBUTTON4, Return, IDYES},  // no fourth button: the first
        {MB_YESNO, Escape, IDNO},                    // nothing, then the click on No
        {MB_YESNO, CloseBox, IDNO},
        {MB_YESNOCANCEL, Return, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, Return, IDCANCEL},
        {MB_YESNOCANCEL, Escape, IDCANCEL},
        {MB_YESNOCANCEL | MB_TOPMOST, CloseBox, IDCANCEL},
        {MB_RETRYCANCEL, Return, IDRETRY},
        {MB_RETRYCANCEL, Escape, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, Return, IDRETRY},
        {MB_ABORTRETRYIGNORE, Escape, IDIGNORE},  // nothing, then the click on Ignore
        {MB_ABORTRETRYIGNORE, CloseBox, IDIGNORE},
    };
    const char* names[] = {"Return", "Escape", "close box"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << std::hex << c.type << ", " << names[c.action]);
        const bool answersEscape = (c.type & MB_TYPEMASK) == MB_OK || (c.type & MB_TYPEMASK) == MB_OKCANCEL ||
                                   (c.type & MB_TYPEMASK) == MB_YESNOCANCEL ||
                                   (c.type & MB_TYPEMASK) == MB_RETRYCANCEL;
        const int last = (c.type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDIGNORE;
        const int answer = Show(nullptr, L"Carry on?", L"Keys", c.type, [&](HWND box) {
            const UINT closeState = GetMenuState(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND);
            EXPECT_EQ(!answersEscape, (closeState & MF_GRAYED) != 0) << "the close box greyed";
            switch (c.action) {
            case Return:
                PressKey(box, VK_RETURN);
                break;
            case Escape:
                PressKey(box, VK_ESCAPE);
                break;
            case CloseBox:
                PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
                break;
            }
            // Taken after the action, so it only counts when the action ended nothing.
            Click(box, last);
        });
        EXPECT_EQ(c.answer, answer);
    }
}

// The owner is disabled while the box shows and enabled again afterwards;
// MB_TASKMODAL without an owner does the same to the thread's windows.
TEST(DeviceMessageBox, OwnerIsDisabledWhileTheBoxShows)
{
    HWND owner = CreateWindowExW(0, L"Static", L"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(nullptr, owner);
    for (bool asOwner : {true, false}) {
        SCOPED_TRACE(asOwner ? "owned" : "task modal");
        bool ownerEnabled = true;
        HWND boxOwner = nullptr;
        const int answer = Show(asOwner ? owner : nullptr, L"Owned", L"Owned box",
                                asOwner ? MB_OKCANCEL : MB_OKCANCEL | MB_TASKMODAL, [&](HWND box) {
                                    ownerEnabled = IsWindowEnabled(owner) != FALSE;
                                    boxOwner = GetWindow(box, GW_OWNER);
                                    Click(box, IDCANCEL);
                                });
        EXPECT_EQ(IDCANCEL, answer);
        EXPECT_FALSE(ownerEnabled) << "disabled meanwhile";
        EXPECT_TRUE(IsWindowEnabled(owner)) << "enabled again";
        if (asOwner) {
            EXPECT_EQ(owner, boxOwner);
        }
    }
    DestroyWindow(owner);
}

// As MessageBoxW: a type it does not know, or an owner that is no window,
// gives 0 and no box.
TEST(DeviceMessageBox, UnknownTypeOrOwnerGivesNoBox)
{
    HWND gone = CreateWindowExW(0, L"Static", L"Gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, gone);
    DestroyWindow(gone);
    EXPECT_EQ(0, DeviceMessageBox(nullptr, L"Text", L"Unknown type", 0x0000000F));
    EXPECT_EQ(0, DeviceMessageBox(gone, L"Text", L"Owner gone", MB_OK));
}

}  // namespace
