// shellpick's registry changes: which of the device shell's keys get which
// program, for the menu chosen, the icon boxes and the system's version.
// No window code here, so that the table is tested on its own.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct MenuChoice {
    bool makerMenu = false;    // the device maker's menu instead of the home screen
    bool keepRunning = false;  // the home screen keeps running when memory is low
    bool rocketIcon = true;    // also map the Rocket hard icon
    bool toolsIcon = true;     // also map the Tools (Settings) hard icon
};

struct RegistryChange {
    enum Action { RemoveValue, SetValue };
    Action action;
    std::wstring key;   // under HKEY_LOCAL_MACHINE
    std::wstring name;  // value name
    std::wstring data;  // REG_SZ data (SetValue)
    std::wstring failureLine;  // the report's line when the change fails
};

// The home screen's file name: the part of its path after the last "\", or
// null when the path has none.
const wchar_t* ShellName(const wchar_t* shellPath);

// The changes in the order they are made.
std::vector<RegistryChange> PlanMenuChoice(const MenuChoice& choice, const wchar_t* shellPath, bool newSystem);

// Makes one change: RemoveValue never fails, SetValue fails when its key
// cannot be created or its value not set.
bool ApplyChange(const RegistryChange& change);

// The report of failed changes; at most 1,000 characters, cut beyond.
class FailureReport {
public:
    FailureReport();
    void Add(const std::wstring& line);
    bool Empty() const { return failures_ == 0; }
    // The whole question asked after a failure.
    std::wstring Question() const;

private:
    static constexpr size_t kMaxChars = 1000;
    std::wstring text_;
    int failures_ = 0;
};

// True on a system of major version 4 or higher.
bool IsNewSystem();
