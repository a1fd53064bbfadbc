// shellpick: the registry changes for each menu, icon choice and system
// version, the failure report, and the dialog driven with the real template.
// The values touched are saved before each test and put back after it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "device.h"
#include "dialog_script.h"
#include "resource.h"
#include "shellpick_dialog.h"

using namespace dialogscript;
using modal::Popup;
using modal::RunScripted;
using modal::Session;

namespace {

// Both forms of this path appear in the registry: the category values hold only "velkmenu.exe",
// the others the full path.
const wchar_t* const kShellPath = L"\\Nand Disk\\VelkMenu\\velkmenu.exe";

const wchar_t* const kAppCategory00 = L"SOFTWARE\\Casio\\COShell\\AppCategory\\00";
const wchar_t* const kAppCategory01 = L"SOFTWARE\\Casio\\COShell\\AppCategory\\01";
const wchar_t* const kMainMenu = L"SOFTWARE\\CASIO\\COShell\\MainMenu";
const wchar_t* const kStartup = L"SOFTWARE\\Casio\\COShell\\Startup\\00";
const wchar_t* const kRocket = L"SOFTWARE\\Casio\\COShell\\HardIcon\\07";
const wchar_t* const kTools = L"SOFTWARE\\Casio\\COShell\\HardIcon\\06";

struct ValueName {
    const wchar_t* key;
    const wchar_t* name;
};
// The order is relied on: saved_ and the expected values of each RegistryCase are matched to these
// six rows by index. A new row needs a new column in every case.
const ValueName kTouched[] = {{kAppCategory00, L"VELK01"}, {kAppCategory01, L"VELK01"}, {kMainMenu, L"File"},
                              {kStartup, L"File"},         {kRocket, L"File"},          {kTools, L"File"}};

// A REG_SZ value, or "<none>" when it is missing.
std::wstring Value(const wchar_t* keyName, const wchar_t* name)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return L"<none>";
    // The buffer is zeroed and one character is kept out of the size, so text stored without a
    // terminator still ends within it.
    wchar_t data[300] = {};
    DWORD size = sizeof(data) - sizeof(wchar_t), type = 0;
    LONG status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return L"<none>";
    // A value of another type gets its own marker, so it is not mistaken for a missing one.
    return type == REG_SZ ? std::wstring(data) : L"<not text>";
}

DWORD ValueBytes(const wchar_t* keyName, const wchar_t* name)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    DWORD size = 0;
    // With no data buffer the call reports just the stored size in bytes, terminator included.
    RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size);
    RegCloseKey(key);
    return size;
}

void SetValue(const wchar_t* keyName, const wchar_t* name, const std::wstring& data)
{
    HKEY key;
    // The key is created when missing, so the starting values can be set on a system that lacks
    // these keys.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void DeleteValue(const wchar_t* keyName, const wchar_t* name)
{
    HKEY key;
    // The key is opened rather than created, so removing a value never leaves a new key behind.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueW(key, name);
    RegCloseKey(key);
}

class ShellPickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceInitProcess();
        // The values have to be saved before Reset overwrites them.
        for (const ValueName& v : kTouched)
            saved_.push_back(Value(v.key, v.name));
        Reset();
    }
    // Known starting values, so that a row that is not written shows.
    void Reset()
    {
        // An earlier case may have left the version at 3 or 4, so it goes back to 0 before each
        // one.
        DeviceOverrideMajorVersion(0);
        for (const ValueName& v : kTouched)
            SetValue(v.key, v.name, L"before");
        // A new session drops the popups and answers of the last run, so counts start at zero
        // again.
        session = Session();
    }
    void TearDown() override
    {
        DeviceOverrideMajorVersion(0);
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i] == L"<none>")
                DeleteValue(kTouched[i].key, kTouched[i].name);
            else
                SetValue(kTouched[i].key, kTouched[i].name, saved_[i]);
        }
    }

    // Runs the dialog, sets the controls and presses "Принять".
    INT_PTR Apply(const wchar_t* shellPath, bool makerMenu, bool keepRunning, bool rocket, bool tools)
    {
        ShellPickDialog dialog(shellPath);
        return RunScripted(dialog, session, [&](HWND window) {
            // The radio button gets a real click, so that its handler runs. The boxes below are
            // set with CheckDlgButton, which notifies nobody, so the dialog has to read them when
            // it applies.
            Click(window, makerMenu ? IDC_MAKER_MENU : IDC_HOME_SCREEN);
            CheckDlgButton(window, IDC_LOW_MEMORY, keepRunning ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(window, IDC_ROCKET_ICON, rocket ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(window, IDC_TOOLS_ICON, tools ? BST_CHECKED : BST_UNCHECKED);
            // The click returns after the whole apply is done, including the message boxes, which
            // the session answers meanwhile.
            Click(window, IDC_APPLY);
        });
    }

    std::vector<std::wstring> saved_;
    Session session;
};

struct RegistryCase {
    const char* name;
    DWORD major;
    bool makerMenu, keepRunning, rocket, tools;
    // Expected afterwards, in kTouched order.
    std::vector<std::wstring> values;
};

// This has to stay above kCases. Objects at this level are built in the order they stand in the
// file, and the table copies this string.
const std::wstring kPath = kShellPath;
// The first two columns swap with keepRunning: true puts "velkmenu.exe" under category 00 and
// removes 01, false does the reverse. "before" marks an icon that was not chosen and so must not
// be written. Version 3 differs from 4 only in the menu programs, which get a folder in front, as
// in "Windows\menu.exe" for "menu.exe".
const RegistryCase kCases[] = {
    {"home screen, new system, both icons", 4, false, false, true, true,
     {L"<none>", L"velkmenu.exe", kPath, kPath, kPath, L"menu.exe"}},
    {"home screen, old system, both icons, keep running", 3, false, true, true, true,
     {L"velkmenu.exe", L"<none>", kPath, kPath, kPath, L"windows\\menu.exe"}},
    {"maker's menu, old system, both icons", 3, true, false, true, true,
     {L"<none>", L"velkmenu.exe", L"menu.exe", L"menu.exe", L"Windows\\menu.exe", L"Program Disk\\ControlPanel.exe"}},
    {"maker's menu, new system, both icons", 4, true, false, true, true,
     {L"<none>", L"velkmenu.exe", L"menu.exe", L"menu.exe", L"menu.exe", L"ControlPanel.exe"}},
    {"home screen, old system, no icons", 3, false, false, false, false,
     {L"<none>", L"velkmenu.exe", kPath, kPath, L"before", L"before"}},
    {"maker's menu, new system, rocket only", 4, true, true, true, false,
     {L"velkmenu.exe", L"<none>", L"menu.exe", L"menu.exe", L"menu.exe", L"before"}},
};

TEST_F(ShellPickTest, ApplyWritesTheDeviceShellKeysAndShowsOnlyTheResetNotice)
{
    for (const RegistryCase& c : kCases) {
        // Reset comes first because it sets the version to 0, which would undo the override on the
        // next line.
        Reset();
        DeviceOverrideMajorVersion(c.major);
        INT_PTR result = Apply(kShellPath, c.makerMenu, c.keepRunning, c.rocket, c.tools);
        EXPECT_EQ(IDOK, result) << c.name;
        for (size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(c.values[i], Value(kTouched[i].key, kTouched[i].name))
                << c.name << ": " << i << " (" << static_cast<const void*>(kTouched[i].key) << ")";
            // A removed value has no size to compare. For the others the terminator must be stored
            // too: "menu.exe" is 8 characters, so (8 + 1) * 2 = 18 bytes.
            if (c.values[i] != L"<none>") {
                EXPECT_EQ((c.values[i].size() + 1) * 2, ValueBytes(kTouched[i].key, kTouched[i].name)) << c.name;
            }
        }
        // A single popup means that no failure report came before the notice.
        ASSERT_EQ(1u, session.popups.size()) << c.name;
        EXPECT_EQ(L"Changes will take place after you reset the device.", session.popups[0].text);
        EXPECT_EQ(L"Change Default Menu", session.popups[0].caption);
        EXPECT_FALSE(session.popups[0].ownerEnabled);
    }
}

TEST(ShellPickPlan, RowsInOrderWithTheirFailureLines)
{
    MenuChoice choice;  // home screen, both icons
    // The plan is only a list of changes, so its order and wording can be checked without writing
    // to the registry.
    std::vector<RegistryChange> plan = PlanMenuChoice(choice, kShellPath, false);
    ASSERT_EQ(6u, plan.size());
    EXPECT_EQ(RegistryChange::RemoveValue, plan[0].action);
    EXPECT_EQ(kAppCategory00, plan[0].key);
    EXPECT_EQ(L"- Change the app category of velkmenu.exe\n", plan[1].failureLine);
    EXPECT_EQ(L"- Change the Tornado button\n", plan[2].failureLine);
    EXPECT_EQ(L"- Change the startup menu to velkmenu.exe\n", plan[3].failureLine);
    EXPECT_EQ(L"- Change the Rocket button\n", plan[4].failureLine);
    EXPECT_EQ(L"- Change the Tools icon\n", plan[5].failureLine);
    choice.makerMenu = true;
    // Only the Tornado and startup lines name the menu chosen, so those are the two checked again
    // for the maker's menu.
    plan = PlanMenuChoice(choice, kShellPath, false);
    EXPECT_EQ(L"- Change the Tornado button to the Casio menu\n", plan[2].failureLine);
    EXPECT_EQ(L"- Change the startup menu to the Casio menu\n", plan[3].failureLine);
    // A path without a backslash gives an empty plan; the dialog test further down shows what the
    // user sees then.
    EXPECT_TRUE(PlanMenuChoice(choice, L"velkmenu.exe", true).empty());
}

TEST(ShellPickPlan, FailureReportReadsAsOneQuestion)
{
    FailureReport report;
    EXPECT_TRUE(report.Empty());
    report.Add(L"- Change the Tornado button\n");
    report.Add(L"- Change the Tools icon\n");
    EXPECT_FALSE(report.Empty());
    EXPECT_EQ(L"Unable to make the following changes:\n\n- Change the Tornado button\n- Change the Tools icon\n"
              L"\nDo you want to make the changes permanent anyway?",
              report.Question());
    // Each line has 60 characters, so a hundred of them make 6000, far more than the limit of 1000
    // checked below.
    for (int i = 0; i < 100; ++i)
        report.Add(L"- Change the startup menu to a-rather-long-program-name.exe\n");
    std::wstring question = report.Question();
    EXPECT_LE(question.size(), 1000u);
    // The closing question is 50 characters with its line break. Finding it whole at the end shows
    // that the list is shortened and the question never is.
    EXPECT_EQ(L"\nDo you want to make the changes permanent anyway?", question.substr(question.size() - 50));
}

// A volatile key refuses non-volatile sub-keys: Startup made volatile makes the
// startup row fail.
class StartupKeyBreaker {
public:
    StartupKeyBreaker()
    {
        const wchar_t* startup = L"SOFTWARE\\Casio\\COShell\\Startup";
        HKEY source;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, startup, 0, KEY_READ, &source) == ERROR_SUCCESS) {
            HKEY backup;
            if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kBackup, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &backup,
                                nullptr) == ERROR_SUCCESS) {
                // The null subkey copies everything below Startup. The flag is set only after a
                // complete copy, and the destructor restores nothing without it.
                backedUp_ = RegCopyTreeW(source, nullptr, backup) == ERROR_SUCCESS;
                RegCloseKey(backup);
            }
            RegCloseKey(source);
        }
        // The old key must be gone first. RegCreateKeyExW merely opens a key that exists and
        // ignores the volatile option.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, startup);
        HKEY volatileKey;
        broken_ = RegCreateKeyExW(HKEY_LOCAL_MACHINE, startup, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &volatileKey, nullptr) == ERROR_SUCCESS;
        if (broken_)
            RegCloseKey(volatileKey);
    }
    ~StartupKeyBreaker()
    {
        const wchar_t* startup = L"SOFTWARE\\Casio\\COShell\\Startup";
        // The volatile key is deleted before the plain one is made. Otherwise the create call
        // would open it again, and the copy could not put back its sub-keys.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, startup);
        HKEY target;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, startup, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &target, nullptr) ==
            ERROR_SUCCESS) {
            HKEY backup;
            if (backedUp_ && RegOpenKeyExW(HKEY_LOCAL_MACHINE, kBackup, 0, KEY_READ, &backup) == ERROR_SUCCESS) {
                RegCopyTreeW(backup, nullptr, target);
                RegCloseKey(backup);
            }
            RegCloseKey(target);
        }
        // The backup goes last, after it has been copied back.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kBackup);
    }
    bool broken() const { return broken_; }

private:
    static constexpr const wchar_t* kBackup = L"SOFTWARE\\VelkTestBackup\\Startup";
    bool backedUp_ = false;
    bool broken_ = false;
};

TEST_F(ShellPickTest, AFailedChangeIsReportedAndTheOthersStillMade)
{
    for (int answer : {IDNO, IDYES}) {
        // The starting values are written while the key still works, so the breaker backs up
        // "before" and later puts it back.
        Reset();
        std::wstring startupBefore;
        {
            // The inner block sets the breaker's lifetime: the key is restored at its closing
            // brace, before the checks.
            StartupKeyBreaker breaker;
            ASSERT_TRUE(breaker.broken());
            // Two boxes open in turn, so two answers are needed: the first for the failure
            // question, the second for the reset notice. Both rounds expect the same two boxes,
            // whichever way the question is answered.
            session.answers = {answer, IDOK};
            Apply(kShellPath, false, false, true, true);
            // Read while the key is still broken. The 00 sub-key could not be created, so the
            // value is missing, while after the block the old one would be back.
            startupBefore = Value(kStartup, L"File");
        }
        ASSERT_EQ(2u, session.popups.size());
        EXPECT_EQ(L"Unable to make the following changes:\n\n- Change the startup menu to velkmenu.exe\n"
                  L"\nDo you want to make the changes permanent anyway?",
                  session.popups[0].text);
        EXPECT_EQ(L"Change Default Menu", session.popups[0].caption);
        EXPECT_EQ(L"Changes will take place after you reset the device.", session.popups[1].text);
        EXPECT_EQ(L"<none>", startupBefore);
        EXPECT_EQ(kPath, Value(kMainMenu, L"File")) << "the rows after a failure still run";
        EXPECT_EQ(kPath, Value(kRocket, L"File"));
    }
}

TEST_F(ShellPickTest, ACommandLineWithoutABackslashRegistersNothingAndSaysWhy)
{
    std::wstring radioText;
    // With no backslash in the path the plan is empty, so apply has nothing to write. It shows one
    // message and ends the dialog with IDCANCEL.
    ShellPickDialog dialog(L"velkmenu.exe");
    INT_PTR result = RunScripted(dialog, session, [&](HWND window) {
        radioText = WindowText(GetDlgItem(window, IDC_HOME_SCREEN));
        Click(window, IDC_APPLY);
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(L"Nothing Selected!", radioText);
    for (const ValueName& v : kTouched)
        EXPECT_EQ(L"before", Value(v.key, v.name));
    ASSERT_EQ(1u, session.popups.size());
    // Only the telling part of the message is checked, so the rest of its wording may change.
    EXPECT_NE(std::wstring::npos, session.popups[0].text.find(L"no menu was changed"));
    EXPECT_EQ(L"Change Default Menu", session.popups[0].caption);
}

TEST_F(ShellPickTest, StartsWithTheHomeScreenAndBothIconsCheckedAndFollowsTheRadioButtons)
{
    ShellPickDialog dialog(kShellPath);
    std::wstring name, toolsAtStart, toolsMaker, toolsHome;
    // lowMemory starts as true and the others as false, each the opposite of what is expected, so
    // a script that never ran could not pass.
    bool home = false, rocket = false, tools = false, lowMemory = true;
    RunScripted(dialog, session, [&](HWND window) {
        name = WindowText(GetDlgItem(window, IDC_HOME_SCREEN));
        home = IsDlgButtonChecked(window, IDC_HOME_SCREEN) == BST_CHECKED;
        rocket = IsDlgButtonChecked(window, IDC_ROCKET_ICON) == BST_CHECKED;
        tools = IsDlgButtonChecked(window, IDC_TOOLS_ICON) == BST_CHECKED;
        lowMemory = IsDlgButtonChecked(window, IDC_LOW_MEMORY) == BST_CHECKED;
        toolsAtStart = WindowText(GetDlgItem(window, IDC_TOOLS_ICON));
        // The radio clicks also rewrite the label of the tools box, so it is read after each one.
        Click(window, IDC_MAKER_MENU);
        toolsMaker = WindowText(GetDlgItem(window, IDC_TOOLS_ICON));
        Click(window, IDC_HOME_SCREEN);
        toolsHome = WindowText(GetDlgItem(window, IDC_TOOLS_ICON));
    });
    EXPECT_EQ(L"velkmenu.exe", name);
    EXPECT_TRUE(home && rocket && tools);
    EXPECT_FALSE(lowMemory);
    // The starting label comes before a radio button has been clicked. Going back to the home
    // screen does not restore it but sets the text checked last, so the two differ for the same
    // choice.
    EXPECT_EQ(L"Кнопка настроек - обычное меню", toolsAtStart);
    EXPECT_EQ(L"Map the Settings Hard Icon to the Settings Menu", toolsMaker);
    EXPECT_EQ(L"Map the Settings Hard Icon to the Casio Menu", toolsHome);
    for (const ValueName& v : kTouched)
        EXPECT_EQ(L"before", Value(v.key, v.name)) << "closing without Принять changes nothing";
}

}  // namespace
