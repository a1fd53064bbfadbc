// What the device shell's tests on the test device share: the test folder in
// the device with the probe programs, waiting for conditions, reading the
// probe's files, and finding and ending probe processes.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace devicetest {

// Generous: the machine may be small and busy.
constexpr DWORD kWaitMs = 30000;

// The test folder inside the device, one per test process so that test
// programs may run side by side: "\Nand Disk\CoshTest<process id>", and the
// same with the drive "C:".
std::wstring FolderDevice();
std::wstring FolderHost();

// Creates the test folder (and "\Nand Disk" if the device lacks it) and copies
// the probes and the device shell library from the test program's folder.
// False when that fails.
bool PrepareTestFolder();

// Removes the test folder and what is in it (and "\Nand Disk" if
// PrepareTestFolder made it).
void RemoveTestFolder();

// Polls until the condition holds or the time runs out.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = kWaitMs);

bool FileExists(const std::wstring& path);
bool DeleteIfPresent(const std::wstring& path);
bool WriteBytes(const std::wstring& path, const std::string& bytes);

// The whole file as UTF-16 text; false when it cannot be read.
bool ReadText(const std::wstring& path, std::wstring* text);

// Waits for a file that the probe writes and returns its text ("" if none).
std::wstring WaitForText(const std::wstring& path);

// Deletes a probe output file and everything the probe writes beside it.
void DeleteProbeOutput(const std::wstring& output);

// The folder of the running test program, ending in "\".
std::wstring ProgramFolder();

// Running processes whose program is the file name in folder (host spelling).
std::vector<DWORD> ProcessesOf(const std::wstring& folder, const wchar_t* name);

// Ends every probe process (coshprobe.exe, coshspare.exe) of the test folder
// and waits until they are gone.
void EndProbes();

// The visible or hidden unowned top-level window of a process, or null.
HWND MainWindowOf(DWORD processId);

// Starts a program directly (not through the device shell).
bool Start(const std::wstring& program, const std::wstring& parameters, PROCESS_INFORMATION* process);

// Remembers a registry key's default value and puts it back (or removes the
// keys it created) when it goes.
class DefaultValueGuard {
public:
    DefaultValueGuard(HKEY root, const std::wstring& path);
    ~DefaultValueGuard();
    DefaultValueGuard(const DefaultValueGuard&) = delete;
    DefaultValueGuard& operator=(const DefaultValueGuard&) = delete;
    bool Set(const std::wstring& value);
    bool Remove();

private:
    HKEY root_;
    std::wstring path_;
    std::vector<std::wstring> created_;  // keys made here, innermost last
    bool hadValue_ = false;
    DWORD type_ = REG_SZ;
    std::vector<BYTE> data_;
};

}  // namespace devicetest
