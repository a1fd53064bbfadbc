/*
 * Turns a menu choice into a list of registry changes, makes them one at a time and words the
 * question asked when some fail. PlanMenuChoice touches no registry: it builds the list, with the
 * failure line already attached to each SetValue entry. The caller runs the list through
 * ApplyChange, collects the lines of failed changes in a FailureReport and shows its Question.
 * IsNewSystem supplies the flag that selects between program paths with and without a folder.
 */
#include "menu_choice.h"

#include "device.h"
#include "scoped_win.h"

#include <cwchar>

namespace {

// The device's registry ignores the access rights a caller asks for; desktop
// Win32 grants only those asked, so each call asks for what it needs.
constexpr REGSAM kSetAccess = KEY_SET_VALUE;

const wchar_t* const kAppCategory00 = L"SOFTWARE\\Casio\\COShell\\AppCategory\\00";
const wchar_t* const kAppCategory01 = L"SOFTWARE\\Casio\\COShell\\AppCategory\\01";
const wchar_t* const kMainMenu = L"SOFTWARE\\CASIO\\COShell\\MainMenu";
const wchar_t* const kStartup = L"SOFTWARE\\Casio\\COShell\\Startup\\00";
const wchar_t* const kRocketIcon = L"SOFTWARE\\Casio\\COShell\\HardIcon\\07";
const wchar_t* const kToolsIcon = L"SOFTWARE\\Casio\\COShell\\HardIcon\\06";

RegistryChange Set(const wchar_t* key, const std::wstring& name, const std::wstring& data, const std::wstring& line)
{
    return {RegistryChange::SetValue, key, name, data, line};
}

}  // namespace

const wchar_t* ShellName(const wchar_t* shellPath)
{
    const wchar_t* slash = wcsrchr(shellPath, L'\\');
    // "\Shell\home.exe" gives "home.exe"; the result points into the argument and is valid only as
    // long as that buffer.
    return slash ? slash + 1 : nullptr;
}

std::vector<RegistryChange> PlanMenuChoice(const MenuChoice& choice, const wchar_t* shellPath, bool newSystem)
{
    std::vector<RegistryChange> plan;
    const wchar_t* name = ShellName(shellPath);
    if (!name)
        return plan;
    const std::wstring shellName = name;
    const std::wstring path = shellPath;

    const std::wstring categoryLine = L"- Change the app category of " + shellName + L"\n";
    // The value is removed from one category and set in the other: keepRunning takes it out of 01
    // and puts it in 00. The removal has no failure line, as ApplyChange returns true for it in
    // any case.
    plan.push_back({RegistryChange::RemoveValue, choice.keepRunning ? kAppCategory01 : kAppCategory00, L"VELK01",
                    L"", L""});
    plan.push_back(Set(choice.keepRunning ? kAppCategory00 : kAppCategory01, L"VELK01", shellName, categoryLine));

    if (choice.makerMenu) {
        plan.push_back(Set(kMainMenu, L"File", L"menu.exe", L"- Change the Tornado button to the Casio menu\n"));
        plan.push_back(Set(kStartup, L"File", L"menu.exe", L"- Change the startup menu to the Casio menu\n"));
        // With both icon boxes checked the plan has six changes, with neither it has four.
        if (choice.rocketIcon)
            plan.push_back(Set(kRocketIcon, L"File", newSystem ? L"menu.exe" : L"Windows\\menu.exe",
                               L"- Change the Rocket button\n"));
        if (choice.toolsIcon)
            plan.push_back(Set(kToolsIcon, L"File",
                               newSystem ? L"ControlPanel.exe" : L"Program Disk\\ControlPanel.exe",
                               L"- Change the Tools icon\n"));
    } else {
        plan.push_back(Set(kMainMenu, L"File", path, L"- Change the Tornado button\n"));
        plan.push_back(Set(kStartup, L"File", path, L"- Change the startup menu to " + shellName + L"\n"));
        if (choice.rocketIcon)
            plan.push_back(Set(kRocketIcon, L"File", path, L"- Change the Rocket button\n"));
        // With the home screen as the menu, the Tools icon opens menu.exe rather than the control
        // panel.
        if (choice.toolsIcon)
            plan.push_back(Set(kToolsIcon, L"File", newSystem ? L"menu.exe" : L"windows\\menu.exe",
                               L"- Change the Tools icon\n"));
    }
    return plan;
}

bool ApplyChange(const RegistryChange& change)
{
    // A key or value that is already missing is the wanted state, so the results are not checked.
    if (change.action == RegistryChange::RemoveValue) {
        if (const ScopedRegKey key = OpenRegKey(HKEY_LOCAL_MACHINE, change.key.c_str(), kSetAccess))
            RegDeleteValueW(key.get(), change.name.c_str());
        return true;
    }
    HKEY made;
    DWORD disposition;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, change.key.c_str(), 0, const_cast<wchar_t*>(L""),
                        REG_OPTION_NON_VOLATILE, kSetAccess, nullptr, &made, &disposition) != ERROR_SUCCESS)
        return false;
    // made holds a key only after success, so it is wrapped after the check.
    const ScopedRegKey key(made);
    // The data's byte size with its terminator, as a 16-bit count.
    const WORD bytes = static_cast<WORD>((change.data.size() + 1) * sizeof(wchar_t));
    // For "menu.exe", 8 characters and the terminator, bytes is 9 * 2 = 18.
    return RegSetValueExW(key.get(), change.name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(change.data.c_str()), bytes) == ERROR_SUCCESS;
}

FailureReport::FailureReport() : text_(L"Unable to make the following changes:\n\n") {}

void FailureReport::Add(const std::wstring& line)
{
    // Counted apart, since text_ starts with its heading and is never empty.
    ++failures_;
    text_ += line;
    if (text_.size() > kMaxChars)
        text_.resize(kMaxChars);
}

std::wstring FailureReport::Question() const
{
    std::wstring question = text_;
    // This is 50 characters long, so a longer report is cut to 950 to keep the whole within 1,000.
    const std::wstring ending = L"\nDo you want to make the changes permanent anyway?";
    // The question itself always shows, also after a report cut short.
    if (question.size() + ending.size() > kMaxChars)
        question.resize(kMaxChars - ending.size());
    return question + ending;
}

bool IsNewSystem()
{
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    // A failed query counts as an old system, which selects the paths with a folder.
    if (!DeviceGetVersion(&version))
        return false;
    return version.dwMajorVersion >= 4;
}
