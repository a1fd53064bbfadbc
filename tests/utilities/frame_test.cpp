// The utilities' dialog frame: placement, icon, message map, default accept and
// cancel, and the modal state while a message box runs over a dialog.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include "dialog_script.h"
#include "template_places.h"
#include "utility_frame.h"

using namespace dialogscript;
using modal::Popup;
using modal::RunScripted;
using modal::Session;

namespace {

constexpr int kButtonA = 1001;  // ids of the template the frame is tried on
constexpr int kButtonB = 1002;

class TryDialog : public UtilityDialog {
public:
    explicit TryDialog(bool setsIcon = true) : UtilityDialog(setsIcon) {}
    // Lets a test compare the icon held by the base class with the one the window reports.
    HICON icon() const { return icon_; }

    void OnA() { ++aClicks; }
    void OnB() { ++bClicks; }
    void OnTick(UINT_PTR id) { ticks.push_back(id); }
    // The handler gives its answer through the pointer. 42 is just a value that could not come
    // from a notification nobody handled, where the result is 0.
    void OnNotified(NMHDR* header, LRESULT* result)
    {
        notifiedFrom = header->idFrom;
        *result = 42;
    }
    // The null caption makes ShowMessage fall back to the program's name. The call returns only
    // once the box has been answered.
    void OnAskSomething() { answer = ShowMessage(L"Anything to say?", nullptr, MB_YESNO); }

    int aClicks = 0, bClicks = 0, initCalls = 0, answer = 0;
    UINT_PTR notifiedFrom = 0;
    std::vector<UINT_PTR> ticks;
    RECT placedAtInit = {};

protected:
    void OnInit() override
    {
        ++initCalls;
        // The rectangle is taken inside OnInit, so it shows whether the frame had placed the
        // window before calling it.
        GetWindowRect(hwnd(), &placedAtInit);
    }
    const MessageMapEntry* MessageMap() const override
    {
        // The map is static because the caller keeps only a pointer to it. It holds member
        // functions and no object, so all dialogs of this class can share it. No length is passed
        // along, so the end entry must stay last.
        static const MessageMapEntry map[] = {
            OnClicked(kButtonA, &TryDialog::OnA),
            OnCommandCode(kButtonB, BN_DOUBLECLICKED, &TryDialog::OnB),
            OnTimerEvent(&TryDialog::OnTick),
            OnNotifyCode(kButtonA, NM_CLICK, &TryDialog::OnNotified),
            kEndOfMessageMap,
        };
        return map;
    }
};

TEST(UtilityFrame, PlacesTheDialogAtTheFixedRectangleBeforeTheUtilitysOwnInit)
{
    TryDialog dialog;
    Session session;
    RECT shown = {};
    RunScripted(dialog, session, [&](HWND window) { GetWindowRect(window, &shown); });
    EXPECT_EQ(1, dialog.initCalls);
    // The same rectangle is expected at initialisation and when shown. With left at -2 and a width
    // of 244, the right edge is at 242.
    for (const RECT& r : {dialog.placedAtInit, shown}) {
        EXPECT_EQ(-2, r.left);
        EXPECT_EQ(0, r.top);
        EXPECT_EQ(244, r.right - r.left);
        EXPECT_EQ(300, r.bottom - r.top);
    }
}

// The template (shellpick's) comes out at the device's dialog units: each
// control where the template puts it, the whole filling the 244 x 300 frame.
TEST(UtilityFrame, TheTemplateIsLaidOutInTheDevicesDialogUnitsAndFillsTheFrame)
{
    TryDialog dialog;
    Session session;
    RunScripted(dialog, session, [&](HWND window) {
        templateplaces::ExpectDevicePlaces(window, UtilityDialog::kTemplateId);
        templateplaces::ExpectTemplateFillsTheFrame(window, UtilityDialog::kTemplateId);
    });
}

TEST(UtilityFrame, SetsIcon128AsBigAndSmallIconUnlessToldNotTo)
{
    // The flag decides only whether the window is given the icon. It is loaded in both cases, so
    // without the flag the window must report null although icon() does not.
    for (bool setsIcon : {true, false}) {
        TryDialog dialog(setsIcon);
        ASSERT_NE(nullptr, dialog.icon()) << "icon 128 is loaded in the constructor";
        Session session;
        HICON big = nullptr, small = nullptr;
        RunScripted(dialog, session, [&](HWND window) {
            big = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
            small = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
        });
        EXPECT_EQ(setsIcon ? dialog.icon() : nullptr, big) << setsIcon;
        EXPECT_EQ(setsIcon ? dialog.icon() : nullptr, small) << setsIcon;
    }
}

TEST(UtilityFrame, DefaultAcceptAndCancelEndTheModalRun)
{
    struct Case {
        int command;
        INT_PTR result;
    } cases[] = {{IDOK, IDOK}, {IDCANCEL, IDCANCEL}};
    // Each command gets a fresh dialog and session, as the run before has ended its dialog.
    for (const Case& c : cases) {
        TryDialog dialog;
        Session session;
        bool closed = false;
        INT_PTR result = RunScripted(dialog, session, [&](HWND window) {
            // The command is sent, not posted, so the dialog has already handled it when the next
            // line looks.
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(c.command, BN_CLICKED), 0);
            // Ending a modal dialog hides it at once but destroys it later. Either sign counts: a
            // window no longer visible, or a handle already cleared.
            closed = !IsWindowVisible(window) || dialog.hwnd() == nullptr;
        });
        EXPECT_EQ(c.result, result) << c.command;
        EXPECT_TRUE(closed) << c.command;
    }
}

TEST(UtilityFrame, MessageMapRoutesByControlAndNotificationCodeAndTimer)
{
    TryDialog dialog;
    Session session;
    LRESULT notifyResult = 0;
    RunScripted(dialog, session, [&](HWND window) {
        Click(window, kButtonA);
        // Button B is mapped for the double click only. If the code were ignored, bClicks would
        // end at 2 instead of 1.
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(kButtonB, BN_CLICKED), 0);  // not in the map
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(kButtonB, BN_DOUBLECLICKED), 0);
        // No timer is started; the message alone, with id 7, exercises the route to OnTick.
        SendMessageW(window, WM_TIMER, 7, 0);
        NMHDR header = {GetDlgItem(window, kButtonA), kButtonA, NM_CLICK};
        // The sender gets the handler's result, which the dialog passes on
        // through DWLP_MSGRESULT.
        notifyResult = SendMessageW(window, WM_NOTIFY, kButtonA, reinterpret_cast<LPARAM>(&header));
        // The code is the one mapped for button A, but it comes from B. notifiedFrom must
        // therefore still name A at the end.
        NMHDR other = {GetDlgItem(window, kButtonB), kButtonB, NM_CLICK};  // not in the map
        SendMessageW(window, WM_NOTIFY, kButtonB, reinterpret_cast<LPARAM>(&other));
    });
    EXPECT_EQ(1, dialog.aClicks);
    EXPECT_EQ(1, dialog.bClicks);
    EXPECT_EQ(std::vector<UINT_PTR>{7}, dialog.ticks);
    EXPECT_EQ(static_cast<UINT_PTR>(kButtonA), dialog.notifiedFrom);
    EXPECT_EQ(42, notifyResult);
}

TEST(UtilityFrame, MessageBoxIsOwnedByTheDialogWhichIsDisabledMeanwhile)
{
    TryDialog dialog;
    Session session;
    // The session answers the message box while OnAskSomething is blocked in it. Without a
    // prepared answer the test could not choose what the dialog receives.
    session.answers = {IDNO};
    bool enabledBefore = false, enabledAfter = false;
    HWND shown = nullptr;
    RunScripted(dialog, session, [&](HWND window) {
        shown = window;
        enabledBefore = IsWindowEnabled(window);
        dialog.OnAskSomething();
        enabledAfter = IsWindowEnabled(window);
    });
    ASSERT_EQ(1u, session.popups.size());
    // The popup was recorded while it was showing, which is why the owner's disabled state can
    // still be checked after the run.
    const Popup& box = session.popups[0];
    EXPECT_TRUE(enabledBefore);
    EXPECT_EQ(shown, box.owner);
    EXPECT_FALSE(box.ownerEnabled) << "the dialog is disabled while the message box shows";
    EXPECT_TRUE(enabledAfter) << "and enabled again when it ends";
    EXPECT_EQ(L"Anything to say?", box.text);
    EXPECT_EQ(UtilityAppName(), box.caption) << "no caption given: the program's name";
    EXPECT_EQ(IDNO, dialog.answer);
}

TEST(UtilityFrame, ApplicationNameIsTheProgramFileWithoutExtension)
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, ARRAYSIZE(path));
    // One past the last backslash is the start of the file name. Cutting at the last dot then
    // leaves earlier dots in the name alone.
    std::wstring expected = wcsrchr(path, L'\\') + 1;
    expected.resize(expected.rfind(L'.'));
    EXPECT_EQ(expected, UtilityAppName());
}

TEST(UtilityFrame, CommandLineIsCopiedCutToItsBuffer)
{
    wchar_t buffer[8];
    // Eight characters hold seven of text and the terminator, so the copy stops after "\Nand D".
    CopyCommandLine(L"\\Nand Disk\\x.vpg", buffer, ARRAYSIZE(buffer));
    EXPECT_STREQ(L"\\Nand D", buffer);
    // Null counts as an empty command line and must overwrite the text left by the first copy.
    CopyCommandLine(nullptr, buffer, ARRAYSIZE(buffer));
    EXPECT_STREQ(L"", buffer);
}

}  // namespace
